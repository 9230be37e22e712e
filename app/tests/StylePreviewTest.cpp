/*
 * Compares rendered pixels of the style preview and the table header strip with expected colours,
 * and checks the preview's repainting and its colour drag. Most pixel checks go through helpers
 * that build a style with a given background, render it off screen at a small fixed size and
 * compare channels within a tolerance. The drag test hands the preview's own mime data to a colour
 * well by sending it the drag and drop events directly, so no real mouse drag is involved.
 */
#include "PLColorWell.h"
#include "PLStylePreview.h"
#include "PLTableHeaderView.h"
#include "TSPatternedLine.h"
#include "TSStyle.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tolerance applies to red, green and blue separately and alpha is ignored. With the default
// of 2, a red of 200 accepts 198 to 202.
bool near(QRgb pixel, QColor expected, int tolerance = 2)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QImage swatch(TSStyle* style, QSize size = QSize(40, 30))
{
    // The widget is never shown: grab() renders it at the given size, and the image outlives the
    // local preview.
    PLStylePreview preview;
    preview.resize(size);
    preview.setStyle(style);
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

Ref<TSStyle> filled(QColor background)
{
    TSStyle plain;
    return plain.convertStyleToBackgroundColor(background);
}

class PaintCountingPreview : public PLStylePreview {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Counted before the base class draws, so the count rises for a repaint whatever the style
        // makes it draw.
        ++paints;
        PLStylePreview::paintEvent(event);
    }
};

} // namespace

// The background fills the swatch inside a white margin; lines are the style's own, and only
// the sides it has.
TEST(StylePreview, DrawsTheBackgroundInsideAWhiteMarginWithTheStylesOwnLines)
{
    const QColor red(200, 30, 30);
    TSLine* black = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
    Ref<TSStyle> boxed = filled(red);
    // Each conversion is called on the style the previous one returned, so the four sides add up
    // on one style with the red background.
    boxed = boxed->convertStyleToTopLine(black)->convertStyleToLeftLine(black)->convertStyleToRightLine(black)->convertStyleToBottomLine(black);
    Ref<TSStyle> topOnly = filled(red)->convertStyleToTopLine(black);
    Ref<TSStyle> plain = filled(red);

    // Without a style the preview must still paint itself, white from corner to corner.
    const QImage none = swatch(nullptr);
    for (QPoint p : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)})
        EXPECT_TRUE(near(none.pixel(p), Qt::white)) << p.x() << "," << p.y();

    struct Case {
        const char* name;
        // A borrowed pointer: the Refs declared above keep the styles alive while the cases run.
        TSStyle* style;
        bool top, left, right, bottom;
    };
    const Case cases[] = {
        {"no lines", plain.get(), false, false, false, false},
        {"boxed", boxed.get(), true, true, true, true},
        {"top only", topOnly.get(), true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = swatch(c.style);
        // The margin stays white all round.
        for (int x = 0; x < 40; ++x)
            for (int y : {0, 1, 28, 29})
                ASSERT_TRUE(near(image.pixel(x, y), Qt::white)) << x << "," << y;
        for (int y = 0; y < 30; ++y)
            for (int x : {0, 1, 38, 39})
                ASSERT_TRUE(near(image.pixel(x, y), Qt::white)) << x << "," << y;
        EXPECT_TRUE(near(image.pixel(20, 15), red));
        EXPECT_TRUE(near(image.pixel(5, 5), red));
        // A side is black along its run where the style has it, the fill where it has none.
        auto side = [&](bool present, QPoint p) {
            // The wider tolerance of 20 allows for some blending at a line's edge, yet still tells
            // black from the fill's red of 200.
            EXPECT_TRUE(near(image.pixel(p), present ? QColor(Qt::black) : red, 20)) << p.x() << "," << p.y();
        };
        // With a margin of 2 pixels on a 40 by 30 swatch, the lines lie at rows 2 and 27 and
        // columns 2 and 37. The sample points keep away from the corners, where a neighbouring
        // side's line would be hit instead.
        for (int x : {8, 20, 32}) {
            side(c.top, QPoint(x, 2));
            side(c.bottom, QPoint(x, 27));
        }
        for (int y : {8, 15, 22}) {
            side(c.left, QPoint(2, y));
            side(c.right, QPoint(37, y));
        }
    }
}

TEST(StylePreview, RedrawsOnlyForAnotherStyle)
{
    Ref<TSStyle> one = filled(Qt::yellow), two = filled(Qt::green);
    PaintCountingPreview preview;
    preview.resize(40, 30);
    preview.setStyle(one.get());
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY_WITH_TIMEOUT(preview.paints > 0, 5000);
    // Paints still pending from showing the window must be done before the baseline is taken, or
    // they would be counted against setting the same style again.
    QCoreApplication::processEvents();
    const int before = preview.paints;
    preview.setStyle(one.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.paints, before);
    preview.setStyle(two.get());
    EXPECT_EQ(preview.style(), two.get());
    QTRY_VERIFY_WITH_TIMEOUT(preview.paints > before, 5000);
    EXPECT_TRUE(near(preview.grab().toImage().pixel(20, 15), Qt::green));
}

// The drag carries the background as a standard colour drag, which a colour well takes as
// its choice; a drag of anything else it refuses.
TEST(StylePreview, TheBackgroundDragsOntoAColorWell)
{
    PLStylePreview preview;
    // Without a style there is no background to drag, so the result is null.
    EXPECT_EQ(preview.dragMimeData(), nullptr);
    Ref<TSStyle> blue = filled(QColor(20, 40, 220));
    preview.setStyle(blue.get());
    // The caller owns the returned data, and it has to outlive the enter and drop events below,
    // which only point to it.
    const std::unique_ptr<QMimeData> data(preview.dragMimeData());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-color")));
    EXPECT_EQ(qvariant_cast<QColor>(data->colorData()), QColor(20, 40, 220));
    EXPECT_EQ(PLStylePreview::DragActions, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);

    PLColorWell well;
    // Set before the spy exists, so a signal from this call could not be counted as the drop's
    // choice.
    well.setColor(Qt::red);
    QSignalSpy chosen(&well, &PLColorWell::colorChosen);
    QMimeData text;
    // The text happens to name a colour, but it is plain text and not colour data, so the well
    // must refuse it.
    text.setText(QStringLiteral("blue"));
    QDragEnterEvent refused(QPoint(5, 5), PLStylePreview::DragActions, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QDragEnterEvent enter(QPoint(5, 5), PLStylePreview::DragActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), PLStylePreview::DragActions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(qvariant_cast<QColor>(chosen.at(0).at(0)), QColor(20, 40, 220));
    EXPECT_EQ(well.color(), QColor(20, 40, 220));
}

// The strip's greys: a dark top row, a light row under it, grey sides, and between them a
// gradient that darkens downwards.
TEST(TableHeaderView, DrawsTheGreyStripWithItsFourLines)
{
    PLTableHeaderView header;
    header.resize(120, PLTableHeaderView::Height);
    const QImage image = header.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    ASSERT_EQ(h, 17);
    auto grey = [](float level) { return QColor::fromRgbF(level, level, level); };
    // The top row's grey runs the full width, corners included, which is why the side columns are
    // checked from row 1 down.
    for (int x = 0; x < w; ++x)
        ASSERT_TRUE(near(image.pixel(x, 0), grey(0.568f), 1)) << x;
    for (int y = 1; y < h; ++y) {
        ASSERT_TRUE(near(image.pixel(0, y), grey(0.745f), 1)) << y;
        ASSERT_TRUE(near(image.pixel(w - 1, y), grey(0.745f), 1)) << y;
    }
    for (int x = 1; x < w - 1; ++x)
        ASSERT_TRUE(near(image.pixel(x, 1), grey(0.972f), 1)) << x;
    EXPECT_TRUE(near(image.pixel(60, 2), grey(0.94f), 4));
    EXPECT_TRUE(near(image.pixel(60, h - 1), grey(0.812f), 4));
    // Starts at 3 because each row is compared with the one above, and the gradient begins at row
    // 2 under the light line. Equal neighbours are allowed: the fall from about 240 to 207 is
    // spread over 14 steps and may round to the same grey. The strict comparison after the loop
    // rules out a flat strip.
    for (int y = 3; y < h; ++y) {
        EXPECT_LE(qGray(image.pixel(60, y)), qGray(image.pixel(60, y - 1))) << y;
        // Each row is one grey across.
        EXPECT_EQ(image.pixel(1, y), image.pixel(w - 2, y)) << y;
    }
    EXPECT_LT(qGray(image.pixel(60, h - 1)), qGray(image.pixel(60, 2)));
}
