// The page layout on screen and when printing: which row lies under a point between pages,
// and where the pages, their cells, repeated rows, headers and outlines land.

#include "GoldenImage.h"
#include "PaintFixture.h"
#include "PrintTestSupport.h"
#include "TSHeaderFooterText.h"
#include "TSPlaceholderString.h"
#include "TSPrintView.h"
#include "TSRange.h"
#include "TSView.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>

namespace {

struct PageLayout : PaintFixture {
    TSView view;
    PageLayout()
    {
        sheet->setPrintInfo(letterWithInchMargins().get());
        sheet->setDefaultColumnWidth(75.0f);
        view.setDataSource(sheet.get());
        view.setMode(1);
    }
    ~PageLayout() override { view.setDataSource(nullptr); }

    // The view's units (0, 0) to (width, height) at one pixel each.
    QImage screen(int width, int height, TSRectF rect = {})
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        view.drawRect(painter, rect.isEmpty() ? TSRectF{0, 0, float(width), float(height)} : rect);
        return image;
    }
};

// Rows of 15 points, 43 to a page: page 0 from 5 with row 0 at 77, page 1 from 805 with its
// first row at 877.
TEST_F(PageLayout, RowLookupBetweenPages)
{
    struct Case {
        const char* where;
        float y;
        int answer;   // exactly NO
        int exactly;  // exactly YES
        int next;     // written when not on a row
    };
    const Case cases[] = {
        {"on row 1", 100.0f, 1, 1, -99},
        {"first-page inset", 3.0f, -1, NSNotFound, 0},
        {"first top margin", 50.0f, -1, NSNotFound, 0},
        {"last row of page 0", 76.0f + 43 * 15.0f, 42, 42, -99},
        {"bottom margin of page 0", 790.0f, 43, NSNotFound, 43},
        {"gap between pages", 801.0f, 43, NSNotFound, 43},
        {"top margin of page 1", 850.0f, 43, NSNotFound, 43},
        {"first row of page 1", 880.0f, 43, 43, -99},
        {"below the last row", 1.0e7f, 255, NSNotFound, 256},
    };
    for (const Case& c : cases) {
        int previous = -99, next = -99;
        EXPECT_EQ(view.rowAtPointLayout({100.0f, c.y}, false), c.answer) << c.where;
        EXPECT_EQ(view.rowAtPointLayout({100.0f, c.y}, true, &previous, &next), c.exactly) << c.where;
        EXPECT_EQ(next, c.next) << c.where;
        EXPECT_EQ(previous, c.next == -99 ? -99 : c.next - 1) << c.where;
    }

    // A hidden row starts no page, even with a page break: row 43 moves up onto page 0.
    sheet->setRowPageBreak(true, 20);
    sheet->setRowHidden(true, 20);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 380.0f}, false), 21);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 76.0f + 43 * 15.0f}, false), 43);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 880.0f}, false), 44);
    sheet->setRowHidden(false, 20);
    sheet->setRowPageBreak(false, 20);

    // A row taller than the page gets a page of its own, measured as the paper less the
    // top margin; the next row starts the page after.
    sheet->setRowHeight(1000.0f, 5);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 877.0f + 700.0f}, false), 5);
    int previous = 0, next = 0;
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 1600.0f}, true, &previous, &next), NSNotFound);
    EXPECT_EQ(next, 6);
    EXPECT_EQ(previous, 5);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 1605.0f + 72.0f + 1.0f}, false), 6);

    view.setDataSource(nullptr);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 100.0f}, false), -1);
    EXPECT_EQ(view.rowAtPointLayout({100.0f, 100.0f}, true, &previous, &next), NSNotFound);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(previous, -1);
}

TEST_F(PageLayout, PagesLieOnTheDeskWithTheirCells)
{
    sheet->setCellBackgroundColor(Qt::red, 1, 44);
    sheet->setHeader(pageNumberText());
    sheet->setHeaderMargin(30.0f);
    for (int r = 0; r < 4; ++r) {
        text(0, r, QStringLiteral("Region %1").arg(r + 1));
        number(1, r, 250.75 * (r + 1));
    }
    number(8, 60, 1);
    const QImage image = screen(1300, 1000);
    if (qEnvironmentVariableIsSet("PLENAR_KEEP_PAGE_LAYOUT"))
        image.save(qEnvironmentVariable("PLENAR_KEEP_PAGE_LAYOUT"));
    const QColor desk = image.pixelColor(2, 2);
    EXPECT_EQ(image.pixelColor(620, 300), desk) << "the gap between page columns";
    EXPECT_EQ(image.pixelColor(300, 800), desk) << "the gap between page rows";
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white)) << "the paper's margin";
    EXPECT_EQ(image.pixelColor(700, 30), QColor(Qt::white)) << "page 2 across";
    // B45: the second row of the second page down.
    EXPECT_EQ(image.pixelColor(5 + 72 + 75 + 30, 877 + 15 + 7), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(5 + 72 + 75 + 30, 877 + 7), QColor(Qt::red));
    // Redrawing part of the view paints the same pixels there.
    const TSRectF part{100, 850, 300, 120};
    const QImage again = screen(1300, 1000, part);
    EXPECT_EQ(again.copy(110, 860, 280, 100), image.copy(110, 860, 280, 100));
}

TEST_F(PageLayout, RepeatedRowsHeadEveryLaterPage)
{
    sheet->setCellBackgroundColor(Qt::blue, -1, 0);
    sheet->setRepeatRowRangeFromPoint({0, 0}, {sheet->maxColumns(), 0});
    const QImage image = screen(700, 1700);
    // In place on the first page, above the cells of the second, which start 15 lower.
    EXPECT_EQ(image.pixelColor(200, 77 + 7), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(200, 877 + 7), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(200, 877 + 15 + 7), QColor(Qt::blue));
    EXPECT_EQ(view.yPointForRow(43), 877.0f + 15.0f);
}

TEST_F(PageLayout, HeadersShowUnlessEditedInPlace)
{
    sheet->setHeader(AttributedString(QStringLiteral("HEADER HEADER HEADER"),
                                      {{QStringLiteral("NSFont"), QFont(QStringLiteral("DejaVu Sans"), 14)}}));
    sheet->setHeaderMargin(30.0f);
    auto inkInBand = [](const QImage& image) {
        int dark = 0;
        for (int y = 36; y < 60; ++y)
            for (int x = 80; x < 300; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inkInBand(screen(700, 200)), 50);
    view.setHidingHeaderFooterRect({77.0f, 35.0f, 468.0f, 20.0f});
    EXPECT_EQ(inkInBand(screen(700, 200)), 0);
}

// The laid-out header keeps its fonts and knows its placeholder runs by a format property.
TEST(HeaderFooterText, MarksPlaceholderRuns)
{
    QTextDocument document;
    TSHeaderFooterText::setText(document, pageNumberText(), 300.0);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Page # of #"));
    EXPECT_EQ(document.textWidth(), 300.0);
    QStringList kinds;
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_EQ(format.font().family(), QStringLiteral("DejaVu Sans"));
        kinds << format.property(TSHeaderFooterText::PlaceholderProperty).toString();
    }
    EXPECT_EQ(kinds, (QStringList{QString(), TSPageNumberPlaceholder, QString(), TSPageCountPlaceholder}));
    EXPECT_EQ(TSHeaderFooterText::placeholderKind(QVariantMap{{TSPlaceholderAttributeName, TSDateTimePlaceholder}}),
              TSDateTimePlaceholder);
    EXPECT_TRUE(TSHeaderFooterText::placeholderKind(QVariant(3)).isEmpty());
}

TEST(HeaderFooterText, PlaceholderSettingsComeBackFromAnEdit)
{
    // A date keeps its styles, locale and update flag through the editor's text; a page
    // number stays the bare kind it was.
    const QVariantMap date{{TSPlaceholderAttributeName, TSDateTimePlaceholder}, {QStringLiteral("date-style"), 3},
                           {QStringLiteral("time-style"), 1}, {QStringLiteral("locale-id"), QStringLiteral("de_DE")},
                           {QStringLiteral("auto-update"), 1}};
    AttributedString text(QStringLiteral("On "));
    text.append(AttributedString(QStringLiteral("5. Januar 2027"), {{TSPlaceholderAttributeName, date}}));
    text.append(AttributedString(QStringLiteral(", page ")));
    text.append(AttributedString(QStringLiteral("#"), {{TSPlaceholderAttributeName, TSPageNumberPlaceholder}}));
    QTextDocument document;
    TSHeaderFooterText::setText(document, text, 300.0);
    const AttributedString back = TSHeaderFooterText::textOf(document);
    EXPECT_EQ(back.string(), text.string());
    AttributedString::Range run;
    EXPECT_EQ(TSPlaceholderString::placeholder(back, TSDateTimePlaceholder, 0, &run).toMap(), date);
    EXPECT_EQ(run.location, 3);
    EXPECT_EQ(TSPlaceholderString::placeholder(back, TSPageNumberPlaceholder, 0, &run), QVariant(TSPageNumberPlaceholder));
    // The date's text is rewritten on reopening because its flag survived.
    AttributedString reopened = back;
    EXPECT_EQ(TSMutablePlaceholderString::replaceAllDateTimePlaceholderWithAutoUpdate(reopened, 1, QDateTime::currentDateTime()), 1);
}

TEST_F(PageLayout, PrintingDrawsOnlyThePrintedCells)
{
    // Nothing used: a printed page stays blank, not even grid or paper.
    TSPrintView print(sheet.get());
    QImage blank(612, 792, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage page = blank;
    {
        QPainter painter(&page);
        print.drawRect(painter, {0, 0, 612, 792});
    }
    EXPECT_EQ(page, blank);

    sheet->setCellBackgroundColor(Qt::green, 0, 0);
    text(0, 0, QStringLiteral("x"));
    print.setDataSource(nullptr);
    print.setDataSource(sheet.get());
    page = renderedPage(print, 1);
    // The first page's cells start at the margins, with no inset.
    EXPECT_EQ(page.pixelColor(72 + 40, 72 + 10), QColor(Qt::green));
    EXPECT_EQ(page.pixelColor(72 + 40, 72 + 20), QColor(Qt::white));
}

// The whole look on screen: paper, grid, a print range that starts its own pages (outline,
// page numbers only on its pages), a repeated row, header and footer, and a selection
// that runs over a page boundary, open where it continues. PLENAR_UPDATE_GOLDEN=1 writes
// the rendering anew.
TEST_F(PageLayout, MatchesTheCommittedRendering)
{
    sheet->setHeader(pageNumberText());
    sheet->setHeaderMargin(30.0f);
    sheet->setPageNumbersContinued(false);
    sheet->setFooterMargin(30.0f);
    sheet->setFooter(AttributedString(QStringLiteral("Plenar ledger"), {{QStringLiteral("NSFont"), QFont(QStringLiteral("DejaVu Sans"), 9)}}));
    sheet->setCellBackgroundColor(QColor(200, 230, 255), -1, 0);
    text(1, 0, QStringLiteral("Heading"));
    sheet->setRepeatRowRangeFromPoint({0, 0}, {sheet->maxColumns(), 0});
    for (int r = 2; r < 60; r += 3) {
        text(1, r, QStringLiteral("Item %1").arg(r));
        number(2, r, r * 12.5);
    }
    sheet->setPrintRangeFromPoint({1, 2}, {7, 50});
    view.setSelectionFrom({2, 40}, {3, 48});
    const QImage image = screen(1300, 1800);
    const QString path = goldenFolder() + QStringLiteral("/page-layout.png");
    if (updatingGolden()) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    EXPECT_LT(differingShare(image, golden), 0.004);
}

} // namespace
