#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSpellChecker.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// A cell drawn offscreen into a white image, in a pinned font.
struct CellDrawing : CellSheetFixture {
    static constexpr int Width = 120;
    static constexpr int Height = 24;

    CellDrawing()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(11.0);
        sheet->setCellFont(font, -1, -1);
        sheet->createColumnAtIndex(0)->setWidth(Width);
        sheet->createRowAtIndex(0)->setHeight(Height);
        undo.removeAllActions();
    }
    QImage render(TSCell* cell, bool print, QRectF frame = QRectF(0, 0, Width, Height))
    {
        QImage image(Width + 20, Height + 10, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell->drawCell(painter, QRectF(0, 0, Width, Height), frame, print);
        painter.end();
        return image;
    }
    static int countPixels(const QImage& image, bool (*test)(QColor))
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += test(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }
    static bool isRed(QColor c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; }
    static bool isInk(QColor c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }
    // The first and last column (or row) holding ink, -1 for none.
    static std::pair<int, int> inkSpan(const QImage& image, bool rows)
    {
        const int lines = rows ? image.height() : image.width();
        const int across = rows ? image.width() : image.height();
        int first = -1, last = -1;
        for (int i = 0; i < lines; ++i)
            for (int k = 0; k < across; ++k)
                if (isInk(rows ? image.pixelColor(k, i) : image.pixelColor(i, k))) {
                    if (first < 0)
                        first = i;
                    last = i;
                    break;
                }
        return {first, last};
    }
    static std::pair<int, int> inkColumns(const QImage& image) { return inkSpan(image, false); }
    static std::pair<int, int> inkRows(const QImage& image) { return inkSpan(image, true); }
};

} // namespace

TEST_F(CellDrawing, SpellingMarksShowOnScreenOnly)
{
    if (!TSSpellChecker::shared().hasLanguage(QStringLiteral("en_US")))
        GTEST_SKIP() << "no en_US hunspell dictionary installed";
    sheet->setCellSpellCheckerLanguage(QStringLiteral("en_US"), -1, 0);
    text(0, 0, QStringLiteral("teh cat"));
    TSCell* typo = cell(0, 0);
    typo->buildAttributedString();
    ASSERT_FALSE(typo->misspelledRanges().isEmpty());

    const QImage screen = render(typo, false);
    const QImage printed = render(typo, true);
    EXPECT_GT(countPixels(screen, isRed), 10);
    EXPECT_EQ(countPixels(printed, isRed), 0);
    // The same text at the same place in both.
    EXPECT_GT(countPixels(printed, isInk), 0);
    EXPECT_EQ(inkColumns(screen), inkColumns(printed));

    // A correctly spelled text has no marks, even on screen.
    text(0, 0, QStringLiteral("the cat"));
    cell(0, 0)->buildAttributedString();
    EXPECT_EQ(countPixels(render(cell(0, 0), false), isRed), 0);
}

TEST_F(CellDrawing, AlignmentPlacesTheTextAndTheFrameClipsIt)
{
    text(0, 0, QStringLiteral("Wide text here"));
    TSCell* cell0 = cell(0, 0);
    sheet->setCellHorizontalAlignment(0, 0, 0);
    const auto [leftFirst, leftLast] = inkColumns(render(cell0, true));
    // Left: 2 pt from the left edge (the glyph's own side bearing may add a pixel).
    EXPECT_GE(leftFirst, 2);
    EXPECT_LE(leftFirst, 4);

    sheet->setCellHorizontalAlignment(1, 0, 0);
    const auto [rightFirst, rightLast] = inkColumns(render(cell(0, 0), true));
    // Right: ends 1 pt left of the right edge.
    EXPECT_LE(rightLast, Width - 1);
    EXPECT_GE(rightLast, Width - 4);
    EXPECT_NEAR(rightLast - rightFirst, leftLast - leftFirst, 1); // sub-pixel placement

    sheet->setCellHorizontalAlignment(2, 0, 0);
    const auto [centreFirst, centreLast] = inkColumns(render(cell(0, 0), true));
    EXPECT_LE(std::abs((centreFirst + centreLast) - Width), 3);

    // The frame cuts what lies beyond it.
    const auto [clippedFirst, clippedLast] = inkColumns(render(cell(0, 0), true, QRectF(0, 0, Width / 2.0, Height)));
    EXPECT_EQ(clippedFirst, centreFirst);
    EXPECT_LT(clippedLast, Width / 2);
}

TEST_F(CellDrawing, VerticalAlignmentKeepsTheTextInsideTheInsets)
{
    text(0, 0, QStringLiteral("Top"));
    sheet->setCellVerticalAlignment(0, 0, 0);
    const auto [topFirst, topLast] = inkRows(render(cell(0, 0), true));
    sheet->setCellVerticalAlignment(2, 0, 0);
    const auto [bottomFirst, bottomLast] = inkRows(render(cell(0, 0), true));
    ASSERT_GE(topFirst, 0);
    // The same glyphs, lower down; the bottom text ends 1 pt above the bottom inset.
    EXPECT_GT(bottomFirst, topFirst);
    EXPECT_NEAR(bottomLast - bottomFirst, topLast - topFirst, 1);
    EXPECT_LE(bottomLast, Height - 2);
}

TEST_F(CellDrawing, LongTextsDrawLikeTheirVisibleBeginning)
{
    QString words;
    for (int i = 0; words.size() < 300; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    QString more;
    while (more.size() < 200000)
        more += QStringLiteral("more text ");
    // Drawn with and without `middle`, which only runs on where the cell cannot show it.
    struct Case {
        const char* what;
        QString head;
        QString middle;
        QString end;
        bool wraps;
    };
    const Case cases[] = {
        {"one line", words, more, QString(), false},
        {"one line without spaces", QString(300, u'x'), QString(200000, u'x'), QString(), false},
        // Unwrapped texts show line breaks as spaces, but a line separator still breaks.
        {"a long line above a short one", words, more, QChar(QChar::LineSeparator) + QStringLiteral("last"), false},
        {"wrapped", words, more, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet->setCellVerticalAlignment(0, 0, 0);
        sheet->setCellAutomaticLineBreak(c.wraps, 0, 0);
        text(0, 0, c.head + c.end);
        const QImage shown = render(cell(0, 0), true);
        text(0, 0, c.head + c.middle + c.end);
        const QImage whole = render(cell(0, 0), true);
        EXPECT_GT(countPixels(whole, isInk), 20);
        EXPECT_EQ(whole, shown);
    }
}
