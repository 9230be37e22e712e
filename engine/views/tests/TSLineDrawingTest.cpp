#include "TSCellLines.h"
#include "TSLine.h"
#include "TSPatternedBackground.h"
#include "TSPatternedLine.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

namespace {

TSLine* line(int style, QColor color = Qt::black)
{
    return TSPatternedLine::patternedLineForLineStyle(style, color);
}

// Screen drawing into an image in device pixels, one cell from (20.5, 20.5) to (60.5, 40.5):
// the corners a cell at view (21, 21, 40, 20) has at zoom 1.
QImage screen(const _TSCellLines& lines)
{
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TSLine::drawCellLines(painter, lines, QPointF(20.5, 20.5), QPointF(60.5, 40.5), true);
    return image;
}

// Paper drawing: recorded as a picture, then played back into an image.
template <typename Draw>
QImage printed(QSize size, qreal scale, Draw draw)
{
    QPicture picture;
    {
        QPainter recorder(&picture);
        recorder.scale(scale, scale);
        draw(recorder);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture.play(&painter);
    return image;
}

bool ink(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The first and last inked pixel of a row or column of the image.
std::pair<int, int> extent(const QImage& image, int fixed, bool alongX)
{
    int first = -1, last = -1;
    const int n = alongX ? image.width() : image.height();
    for (int i = 0; i < n; ++i)
        if (alongX ? ink(image, i, fixed) : ink(image, fixed, i)) {
            if (first < 0)
                first = i;
            last = i;
        }
    return {first, last};
}

} // namespace

TEST(TSLineDrawing, ScreenThicknessAndCornerCoverage)
{
    // A thick top with a thin left and a thick right: from x0 to x1 + 1, 3 pixels thick.
    _TSCellLines lines;
    lines.topLine = line(12);
    lines.leftLine = line(6);
    lines.rightLine = line(12);
    QImage image = screen(lines);
    EXPECT_EQ(extent(image, 20, true), std::make_pair(20, 61));
    EXPECT_EQ(extent(image, 30, false).first, 19);

    // A medium left side covers x0 - 1.5 ... x0 + 0.5: pixels 19 and 20.
    _TSCellLines medium;
    medium.leftLine = line(8);
    image = screen(medium);
    EXPECT_EQ(extent(image, 30, true), std::make_pair(19, 20));
    EXPECT_EQ(extent(image, 19, false), std::make_pair(20, 40));

    // With medium tops on the cell and its left neighbour the left side starts one lower.
    medium.topLine = line(8);
    medium.leftTopLine = line(8);
    image = screen(medium);
    EXPECT_EQ(extent(image, 19, false).first, 19); // the top band covers the corner
    medium.topLine = nullptr;
    image = screen(medium);
    EXPECT_EQ(extent(image, 19, false).first, 20);
    medium.topLine = line(8);
    medium.leftTopLine = line(6);
    medium.rightLine = line(8);
    image = screen(medium);
    // The right side always starts at y0.
    EXPECT_EQ(extent(image, 59, false).first, 19);
}

TEST(TSLineDrawing, DoubleLinesJoinAtTheCorner)
{
    _TSCellLines lines;
    lines.topLine = line(13);
    lines.leftLine = line(13);
    const QImage image = screen(lines);
    // The inner strokes start one pixel inside, at (x0 + 1, y0 + 1).
    EXPECT_TRUE(ink(image, 21, 21));
    EXPECT_FALSE(ink(image, 20, 21));
    EXPECT_FALSE(ink(image, 21, 20));
    // The outer top stroke starts at x0, the outer left stroke one pixel above y0.
    EXPECT_TRUE(ink(image, 20, 19));
    EXPECT_TRUE(ink(image, 19, 19));
    EXPECT_FALSE(ink(image, 19, 18));
    // Nothing on the edges between the two strokes.
    EXPECT_FALSE(ink(image, 40, 20));
    EXPECT_FALSE(ink(image, 20, 30));
}

TEST(TSLineDrawing, ScreenPatternsRepeatAlongTheLine)
{
    _TSCellLines lines;
    lines.topLine = line(4); // 2 on, 2 off
    const QImage image = screen(lines);
    int on = 0;
    for (int x = 22; x < 58; ++x)
        on += ink(image, x, 20) ? 1 : 0;
    EXPECT_EQ(on, 18);
    EXPECT_NE(ink(image, 24, 20), ink(image, 26, 20));
}

TEST(TSLineDrawing, PrintedDashesTakeTheirPhaseFromTheStart)
{
    // A style-5 bottom side (6 on, 4 off) from x = 103.7: phase 3, so the first dash is 3
    // long. Drawn at 10 pixels per point.
    _TSCellLines lines;
    lines.bottomLine = line(5);
    lines.leftLine = line(6);
    const QImage image = printed(QSize(1700, 600), 10, [&](QPainter& painter) {
        TSLine::drawCellLines(painter, lines, QPointF(103.7, 10), QPointF(163.7, 50));
    });
    auto inkAt = [&](double x) { return ink(image, int(x * 10), 500); };
    EXPECT_TRUE(inkAt(103.7 + 1.5));
    EXPECT_FALSE(inkAt(103.7 + 4.0));
    EXPECT_TRUE(inkAt(103.7 + 8.0));
    EXPECT_FALSE(inkAt(103.7 + 14.0));
    // The solid left side is not dashed by the side drawn before it.
    for (double y : {12.0, 17.0, 25.0, 33.0, 41.0})
        EXPECT_TRUE(ink(image, 1037, int(y * 10))) << y;
}

TEST(TSLineDrawing, PrintedWidthsFollowTheLineType)
{
    const struct {
        int style;
        int pixels; // at 20 pixels per point
    } cases[] = {{6, 5}, {8, 15}, {12, 30}};
    for (const auto& c : cases) {
        _TSCellLines lines;
        lines.topLine = line(c.style);
        const QImage image = printed(QSize(120, 100), 20, [&](QPainter& painter) {
            TSLine::drawCellLines(painter, lines, QPointF(1, 2), QPointF(5, 4));
        });
        const auto [top, bottom] = extent(image, 60, false);
        EXPECT_NEAR(bottom - top + 1, c.pixels, 1) << c.style;
    }
}

TEST(TSLineDrawing, TiesBetweenColoursDoNotDependOnTheOrderLinesWereMade)
{
    TSLine* red10 = line(10, QColor(200, 0, 0));
    TSLine* blue10 = line(10, QColor(0, 0, 200));
    TSLine* blue11 = line(11, QColor(0, 0, 200));
    TSLine* red11 = line(11, QColor(200, 0, 0));
    EXPECT_NE(red10->compare(blue10), 0);
    EXPECT_EQ(red10->compare(blue10), -blue10->compare(red10));
    EXPECT_EQ(red10->compare(blue10), red11->compare(blue11));
    EXPECT_EQ(line(10, QColor(200, 0, 0)), red10);
}

TEST(TSPatternedBackground, SharedFillsPerPatternAndColour)
{
    const QBrush* checker = TSPatternedBackground::patternedBackgroundForPattern(2, Qt::red);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker, TSPatternedBackground::patternedBackgroundForPattern(2, QColor(255, 0, 0)));
    EXPECT_EQ(checker->style(), Qt::TexturePattern);
    const QImage tile = checker->textureImage();
    EXPECT_EQ(tile.size(), QSize(4, 4));
    EXPECT_EQ(tile.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(1, 0).alpha(), 0);
    EXPECT_EQ(tile.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(3, 3), QColor(Qt::red));

    for (int pattern : {1, 7}) {
        const QBrush* plain = TSPatternedBackground::patternedBackgroundForPattern(pattern, Qt::red);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->style(), Qt::SolidPattern);
        EXPECT_EQ(plain->color(), QColor(Qt::red));
    }
    EXPECT_EQ(TSPatternedBackground::patternedBackgroundForPattern(0, Qt::red), nullptr);
}
