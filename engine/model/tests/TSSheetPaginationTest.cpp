#include "PrintTestSupport.h"
#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSPatternedLine.h"
#include "TSPrintPass.h"
#include "TSSizeIndex.h"
#include "TSRange.h"
#include "TSStyle.h"
#include "TestGraphic.h"

#include <QFont>
#include <array>
#include <random>

namespace {

// The band walk index by index, as the pagination states it.
struct Slot {
    float size;
    bool pageBreak;
    bool blocked;
};

std::int64_t literalBands(const std::vector<Slot>& axis, int from, int to, float page, float reserved, std::int64_t bands,
                          TSSizeIndex::Skip skip)
{
    float total = 0.0f;
    for (int i = from; i <= to; ++i)
        total += axis[std::size_t(i)].size;
    float left = page;
    float walked = 0.0f;
    for (int i = from; walked < total && i <= to; ++i) {
        const Slot& s = axis[std::size_t(i)];
        if (skip == TSSizeIndex::Skip::Empty ? !(s.size > 0.0f) : s.blocked)
            continue;
        if (s.size > page) {
            ++bands;
            left = page - reserved;
        } else {
            left -= s.size;
            if (left <= 0.0f || s.pageBreak) {
                ++bands;
                left = page - reserved - s.size;
            }
        }
        walked += s.size;
    }
    return bands;
}

TSSizeIndex indexOf(const std::vector<Slot>& axis, float defaultSize, std::size_t stored)
{
    std::vector<float> sizes;
    std::vector<TSSizeIndex::Index> breaks, blocked;
    for (std::size_t i = 0; i < stored; ++i) {
        sizes.push_back(axis[i].size);
        if (axis[i].pageBreak)
            breaks.push_back(TSSizeIndex::Index(i));
        if (axis[i].blocked)
            blocked.push_back(TSSizeIndex::Index(i));
    }
    TSSizeIndex index;
    index.assign(std::move(sizes), defaultSize, std::move(breaks), std::move(blocked));
    return index;
}

// A Letter page with 72-point margins: 468 x 648 pt to print on.
struct Pagination : CellSheetFixture {
    QFont font{QStringLiteral("DejaVu Sans")};
    Pagination()
    {
        sheet->setPrintInfo(letterWithMargins(72).get());
        font.setPointSizeF(11.0);
        sheet->setCellFont(font, -1, -1);
        sheet->setDefaultRowHeight(15);
        undo.removeAllActions();
    }
    void widths(float width, int count)
    {
        for (int c = 0; c < count; ++c)
            sheet->setColumnWidth(width, c);
    }
    // A text whose laid-out width lies strictly between `low` and `high`.
    void textOfWidth(int c, int r, float low, float high)
    {
        QString value = QStringLiteral("w");
        for (;;) {
            text(c, r, value);
            const qreal width = cell(c, r)->stringLayoutRect().width();
            if (width > low) {
                ASSERT_LT(width, high);
                return;
            }
            value += u'w';
        }
    }
};

// A graphic placed on a given page band.
struct PlacedGraphic : TestGraphic {
    explicit PlacedGraphic(QSizeF band) : placed(band) {}
    QSizeF placed;
    QSizeF page() const override { return placed; }
};

} // namespace

TEST(TSSizeIndexBands, AgreesWithTheLiteralWalk)
{
    std::mt19937 random(1216);
    const float sizes[] = {0.0f, 15.0f, 15.0f, 15.0f, 12.75f, 75.0f, 0.1f, 200.0f, 700.0f};
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + int(random() % 300);
        const float defaultSize = sizes[1 + random() % 7];
        const std::size_t stored = random() % std::size_t(count + 1);
        std::vector<Slot> axis(std::size_t(count), Slot{defaultSize, false, false});
        for (std::size_t i = 0; i < stored; ++i) {
            Slot& s = axis[i];
            // Long stretches of one size, as real sheets have.
            if (i > 0 && random() % 8 != 0)
                s.size = axis[i - 1].size;
            else
                s.size = sizes[random() % std::size(sizes)];
            s.pageBreak = random() % 40 == 0;
            // Hidden rows and columns have no size.
            s.blocked = random() % 30 == 0;
            if (s.blocked)
                s.size = 0.0f;
        }
        const TSSizeIndex index = indexOf(axis, defaultSize, stored);
        const float page = sizes[1 + random() % 8] * float(1 + random() % 20);
        const float reserved = random() % 3 == 0 ? float(random() % 200) : 0.0f;
        const int from = int(random() % std::size_t(count));
        const int to = from + int(random() % std::size_t(count - from));
        for (auto skip : {TSSizeIndex::Skip::Empty, TSSizeIndex::Skip::Blocked})
            ASSERT_EQ(index.countBands(from, to, page, reserved, 1, skip), literalBands(axis, from, to, page, reserved, 1, skip))
                << "round " << round << " page " << page << " reserved " << reserved << " " << from << ".." << to;
    }
}

TEST_F(Pagination, ColumnsFillBands)
{
    const struct {
        float width;
        int lastColumn;
        QSizeF pages;
    } cases[] = {
        {75, 6, {2, 1}},  // six columns fit, the seventh begins the second band
        {75, 5, {1, 1}},
        {78, 5, {2, 1}},  // the sixth fills the band exactly and so begins the next
        {500, 0, {2, 1}}, // wider than the page: a band of its own after an empty one
    };
    for (const auto& c : cases) {
        widths(c.width, 7);
        EXPECT_EQ(sheet->pagesFromColumn(0, c.lastColumn, 0, 0), c.pages) << c.width;
    }
}

TEST_F(Pagination, PageBreaksAndHiddenIndexes)
{
    sheet->setColumnPageBreak(true, 3);
    EXPECT_EQ(sheet->pagesFromColumn(0, 4, 0, 0), QSizeF(2, 1));
    EXPECT_EQ(sheet->pageForColumnIndex(2), 0);
    EXPECT_EQ(sheet->pageForColumnIndex(3), 1);
    sheet->setColumnHidden(true, 3);
    EXPECT_EQ(sheet->pagesFromColumn(0, 4, 0, 0), QSizeF(1, 1));
    EXPECT_EQ(sheet->pageForColumnIndex(4), 0);

    // A row of height 0 that is not hidden keeps its break for the band of a row.
    sheet->setRowHeight(0, 5);
    sheet->setRowPageBreak(true, 5);
    EXPECT_EQ(sheet->pageForRowIndex(6), 1);
    EXPECT_EQ(sheet->pagesFromColumn(0, 0, 0, 6), QSizeF(1, 1));
    sheet->setRowHidden(true, 5);
    EXPECT_EQ(sheet->pageForRowIndex(6), 0);
}

TEST_F(Pagination, NegativeIndexesAndEmptySheets)
{
    for (const auto& block : {std::array{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1}})
        EXPECT_EQ(sheet->pagesFromColumn(block[0], block[1], block[2], block[3]), QSizeF(0, 0));
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(0, 0));
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{-1, -1}));
    EXPECT_EQ(sheet->printPageNumbers(), 0);
    // 26 columns of 75 pt across, 256 rows of 15 pt down.
    EXPECT_EQ(sheet->pagesSizeForSheet(), QSizeF(5, 6));
}

TEST_F(Pagination, RowBandsCountFromTheTop)
{
    // 43 rows of 15 pt fill 645 of 648 pt; row 43 begins band 1, row 86 band 2.
    EXPECT_EQ(sheet->pageForRowIndex(42), 0);
    EXPECT_EQ(sheet->pageForRowIndex(43), 1);
    EXPECT_EQ(sheet->pageForRowIndex(90), 2);
    EXPECT_EQ(sheet->pageForRowIndex(-3), 0);
    sheet->setMaxRows(199999);
    // 129,000 rows: 3000 bands of 43 rows each.
    EXPECT_EQ(sheet->pageForRowIndex(128999), 2999);
    EXPECT_EQ(sheet->pagesFromColumn(0, 0, 0, 128999), QSizeF(1, 3000));
}

TEST_F(Pagination, TextOverflowWidensTheExtent)
{
    widths(75, 5);
    textOfWidth(0, 0, 150, 225); // reaches C when left aligned
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{2, 0}));
    sheet->setCellHorizontalAlignment(TSStyle::Center, 0, 0);
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{1, 0}));
    sheet->setCellHorizontalAlignment(TSStyle::Right, 0, 0);
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{0, 0}));
    sheet->setCellHorizontalAlignment(TSStyle::Left, 0, 0);
    number(1, 0, 4);
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{1, 0}));
}

// Plain numbers and texts kept as their parts are read where they stand: the extent is the
// one their cells give, and no cell is made for it (a large sheet's thumbnail would make
// every one).
TEST_F(Pagination, CellsKeptAsTheirPartsGiveTheExtentWithoutBeingMade)
{
    widths(75, 8);
    text(0, 0, QString(30, u'w'));
    text(0, 1, QStringLiteral("short"));
    text(2, 2, QStringLiteral("\u65e5\u672c\u8a9e").repeated(12));
    number(3, 3, 12345);
    text(4, 4, QStringLiteral("ends in blanks") + QString(40, u' '));
    text(1, 5, QString(30, u'i'));
    text(2, 5, QStringLiteral("next to it"));
    undo.removeAllActions();
    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c < 8; ++c)
            if (TSCell* made = sheet->cellAtColumnIndex(c, r))
                made->compactContent();
    sheet->compactCells();
    const auto unmade = [&] {
        int count = 0;
        for (int r = 0; r <= 5; ++r)
            for (auto it = sheet->rowAtIndex(r)->cells().cbegin(); it != sheet->rowAtIndex(r)->cells().cend(); ++it)
                count += it.isMade() ? 0 : 1;
        return count;
    };
    ASSERT_EQ(unmade(), 7);
    const _TSPoint fromParts = sheet->printColumnsRows();
    const QSizeF pagesFromParts = sheet->pagesSizeToPrint();
    EXPECT_EQ(unmade(), 7);

    for (int r = 0; r <= 5; ++r)
        for (int c = 0; c < 8; ++c)
            sheet->cellAtColumnIndex(c, r);
    ASSERT_EQ(unmade(), 0);
    const _TSPoint fromCells = sheet->printColumnsRows();
    EXPECT_GE(fromCells.column, 4);
    EXPECT_EQ(fromParts, fromCells);
    EXPECT_EQ(pagesFromParts, sheet->pagesSizeToPrint());
}

TEST_F(Pagination, BorderedEmptyCellsCount)
{
    text(0, 0, QStringLiteral("a"));
    sheet->createCellAtColumnIndex(3, 40);
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{0, 0}));
    Ref<TSLine> line = TSPatternedLine::patternedLineForLineStyle(7, QColor());
    sheet->setCellBottomLine(line.get(), 3, 40);
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{3, 40}));
}

TEST_F(Pagination, MergedTextIsMeasuredAgainstItsBlockForPages)
{
    widths(75, 8);
    textOfWidth(0, 0, 150, 225);
    sheet->mergeCellsFrom({0, 0}, {2, 0}, {0, 0});
    // Measured per slot the last column overflows over D and E.
    EXPECT_EQ(sheet->printColumnsRows(), (_TSPoint{4, 0}));
    // The pages measure against the 225-pt block: with 300 pt to print on, columns A..C
    // fit one page and A..E would not.
    auto narrow = letterWithMargins(72);
    narrow->setLeftMargin(156);
    narrow->setRightMargin(156);
    sheet->setPrintInfo(narrow.get());
    EXPECT_EQ(sheet->pagesFromColumn(0, 4, 0, 0), QSizeF(2, 1));
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
}

TEST_F(Pagination, APassKeepsAnswersUntilSomethingChanges)
{
    text(0, 0, QStringLiteral("a"));
    TSPrintPass pass;
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
    text(0, 100, QStringLiteral("b"));
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 3));
    sheet->setRowHeight(200, 150); // below the printed rows
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 3));
    sheet->setRowHeight(600, 50);
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 5));
    sheet->printInfo()->setScaleFactor(0.5f); // not announced: the page size is compared
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 2));
    sheet->removeCellAtColumnIndex(0, 100);
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
}

TEST_F(Pagination, RepeatedColumnsAndRowsTakeRoomOnLaterBands)
{
    sheet->setColumnWidth(100, 0);
    EXPECT_EQ(sheet->pagesFromColumn(0, 9, 0, 0), QSizeF(2, 1));
    sheet->setRepeatColumnRangeFromPoint({0, 0}, {0, 0});
    // 368 pt on the second band: columns 5 to 8.
    EXPECT_EQ(sheet->pagesFromColumn(0, 8, 0, 0), QSizeF(2, 1));
    EXPECT_EQ(sheet->pagesFromColumn(0, 9, 0, 0), QSizeF(3, 1));

    EXPECT_EQ(sheet->pagesFromColumn(0, 0, 0, 120), QSizeF(1, 3));
    sheet->setRepeatRowRangeFromPoint({0, 0}, {0, 4});
    EXPECT_EQ(sheet->pagesFromColumn(0, 0, 0, 120), QSizeF(1, 4));
    // The band of a row counts without them.
    EXPECT_EQ(sheet->pageForRowIndex(120), 2);
}

TEST_F(Pagination, APrintRangeIsWhatPrints)
{
    text(0, 0, QStringLiteral("a"));
    text(0, 200, QStringLiteral("far below"));
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 5));
    sheet->setPrintRangeFromPoint({1, 1}, {9, 4});
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(2, 1));
    // The range follows an inserted row.
    sheet->insertRowAtIndex(0);
    EXPECT_EQ(sheet->printRange()->fromRowIndex(), 2);
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(2, 1));
}

TEST_F(Pagination, VisibleGraphicsPrintOnTheirPages)
{
    auto onFirst = makeRef<PlacedGraphic>(QSizeF(0, 0));
    sheet->addGraphicObject(onFirst.get());
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
    onFirst->setVisible(false);
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(0, 0));
    text(0, 0, QStringLiteral("a"));
    endEvent();
    auto third = makeRef<PlacedGraphic>(QSizeF(2, 0));
    TSPrintPass pass;
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
    sheet->addGraphicObject(third.get());
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(3, 1));
    EXPECT_EQ(sheet->printPageNumbers(), 3);
    endEvent();
    undo.undo(); // silent, and still seen
    EXPECT_EQ(sheet->pagesSizeToPrint(), QSizeF(1, 1));
}
