// Normal and page-layout geometry of the sheet views, against table cases and against the
// index-by-index walks they replace.

#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSNormalLayout.h"
#include "TSPageAxis.h"
#include "TSPageLayout.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// US letter paper in points with the same margin on four sides. A margin of 72 leaves 612 - 144 =
// 468 points across and 792 - 144 = 648 down, the numbers behind the page checks below.
Ref<PrintInfo> letter(float margin)
{
    Ref<PrintInfo> info = makeRef<PrintInfo>();
    info->setPaperSize(QSizeF(612, 792));
    info->setLeftMargin(margin);
    info->setRightMargin(margin);
    info->setTopMargin(margin);
    info->setBottomMargin(margin);
    return info;
}

// Both layouts read one sheet. Tests change that sheet after a layout has already answered, so
// anything a layout keeps between lookups must follow the sheet.
struct SheetGeometry : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSNormalLayout normal;
    TSPageLayout layout;

    SheetGeometry()
    {
        sheet->setPrintInfo(letter(72).get());
        normal.setDataSource(sheet.get());
        layout.setDataSource(sheet.get());
    }
    ~SheetGeometry() override { sheet->close(); }
};

// --- The walks as the view states them, one index at a time

int plainLineAtOffset(const TSViewDataSource& s, bool columns, float offset, bool exactly, int limit)
{
    // Sums in float and from index 0 on purpose: the random test compares with exact equality.
    float edge = 0.0f;
    // A negative offset, or NaN, for which each comparison is false, never enters the loop and
    // counts as not found. A line of zero size is never the answer, since it cannot push the edge
    // past the offset.
    for (int i = 0; offset >= edge && i < limit; ++i) {
        edge += columns ? s.columnWidthAtIndex(i) : s.rowHeightAtIndex(i);
        // Strictly greater, so a shared edge belongs to the later line: with widths of 75, offset
        // 75 passes column 0 and gives column 1.
        if (edge > offset)
            return i;
    }
    // Without exactly the answer is -1 both before the first line and past the limit.
    return exactly ? NSNotFound : -1;
}

float plainEdge(const TSViewDataSource& s, TSPageAxis::Orientation o, bool print, int index)
{
    if (index < 0)
        return 0.0f;
    const TSPageAxis::Params p = TSPageAxis::paramsFor(s, o, print);
    TSPageAxis::State st = TSPageAxis::initialState(p);
    // Steps through each line up to and including the index, because page breaks and repeated
    // lines before it decide where it lands.
    for (int i = 0; i <= index; ++i)
        TSPageAxis::step(s, o, p, st, i);
    // After a step the edge is the line's far side; taking off its size gives the near side.
    return st.edge - st.size;
}

// The hit test walk: the room as the placement takes it, an over-wide line hit-tested up
// to the paper's edge.
int plainLineAt(const TSViewDataSource& s, TSPageAxis::Orientation o, float c, bool exactly, int* previous, int* next)
{
    const TSPageAxis::Params p = TSPageAxis::paramsFor(s, o, false);
    TSPageAxis::State st = TSPageAxis::initialState(p);
    // Answers for a point that is on no line: it lies between before - 1 and before. On a hit the
    // two outputs are left as the caller set them.
    auto notOn = [&](int before, int answer) {
        *next = before;
        *previous = before - 1;
        return exactly ? NSNotFound : answer;
    };
    float x = st.edge;
    for (int i = 0; i <= p.last; ++i) {
        // For the first line this is the area ahead of the grid, reported as -1 with next 0 and
        // previous -1.
        if (c < x)
            return notOn(i, i == 0 ? -1 : i);
        const bool newPage = TSPageAxis::step(s, o, p, st, i);
        // The step above still had to run for a hidden line, to keep the page state right, but no
        // point can hit it.
        if (TSPageAxis::lineAt(s, o, i).hidden)
            continue;
        // With paper of 612 and a margin of 72, a column 700 wide can be hit over 540 points only.
        const float w = std::min(st.size, p.paper - p.margin);
        if (newPage) {
            // A new page moves the position forward rather than adding to it. For a page at 625
            // with a margin of 72 the first line starts at 697, or at 847 when 150 points of
            // repeated columns stand before it.
            x = st.page + p.margin;
            if (st.repeated > 0.0f)
                x = x + st.repeated;
            // The gap, the margin and the repeated lines all lie before the new page's first own
            // line, so a point there reports that line as next.
            if (c < x)
                return notOn(i, i);
        }
        if (c < x + w)
            return i;
        x = x + w;
    }
    return notOn(p.last + 1, p.last);
}

float plainSnap(const TSViewDataSource& s, TSPageAxis::Orientation o, float proposed)
{
    const TSPageAxis::Params p = TSPageAxis::paramsFor(s, o, false);
    // Ahead of the first line the view scrolls fully back, so that the margin and desk before it
    // come into sight.
    if (proposed < plainEdge(s, o, false, 0))
        return 0.0f;
    TSPageAxis::State st = TSPageAxis::initialState(p);
    float left = st.edge;
    for (int i = 0; i <= p.last; ++i) {
        const bool newPage = TSPageAxis::step(s, o, p, st, i);
        left = st.edge - st.size;
        // Must be asked before the test below. A proposal of 600 lies ahead of column 6 at 697 on
        // the page at 625 and gives 620; the next test would also accept it and give 697.
        if (newPage && proposed <= left)
            return st.page - 5.0f;
        // Here the far edge still belongs to the line: with column 0 from 77 to 152, a proposal of
        // 152 gives 77.
        if (proposed <= st.edge)
            return left;
    }
    // Past the end the last line's near edge is kept.
    return left;
}

TSRectF plainPageRectAtPointNormal(const TSViewDataSource& s, TSPointF pt, TSSizeF* page)
{
    const QSizeF paper = s.printInfo()->scaledPaperSize();
    const PrintInfo& pi = *s.printInfo();
    // The room between the margins, which decides how many whole columns go on a page.
    const float W = float(paper.width()) - (pi.leftMargin() + pi.rightMargin());
    const float H = float(paper.height()) - (pi.topMargin() + pi.bottomMargin());
    *page = {TSNoPage, TSNoPage};
    int start = 0;
    float x0 = 0.0f, w = 0.0f, pc = 0.0f;
    bool found = false;
    // A point left of the sheet never enters the loop, and the walk ends once the columns run out.
    while (pt.x >= x0 && start <= s.maxColumns()) {
        // Answers with the last column that goes on the page and puts the width those columns take
        // into w, which may be less than W.
        const int answer = s.columnForWidth(W, start, true, true, &w);
        const float x1 = x0 + w;
        start = answer + 1;
        // A point on the shared edge stays with the earlier page. For x = 460 the first page ends
        // at 450, so the walk goes on to the second, from 450 to 900.
        if (x1 >= pt.x) {
            found = true;
            break;
        }
        pc += 1.0f;
        x0 = x1;
    }
    if (!found)
        return {};
    start = 0;
    float y0 = 0.0f, h = 0.0f, pr = 0.0f;
    // Same walk downwards. The page numbers are stored only when both directions succeed, so a
    // miss in either leaves TSNoPage in both.
    while (pt.y >= y0 && start <= s.maxRows()) {
        const int answer = s.rowForHeight(H, start, true, true, &h);
        const float y1 = y0 + h;
        start = answer + 1;
        if (y1 >= pt.y) {
            *page = {pc, pr};
            return {x0, y0, w, h};
        }
        pr += 1.0f;
        y0 = y1;
    }
    return {};
}

} // namespace

TEST_F(SheetGeometry, NormalEdgesAndPointLookups)
{
    sheet->setColumnWidth(30, 1);
    sheet->setColumnHidden(true, 2);
    EXPECT_EQ(normal.xPointForColumn(0), 0.0f);
    EXPECT_EQ(normal.xPointForColumn(-5), 0.0f);
    // 75 for column 0, 30 for column 1 and nothing for the hidden column 2.
    EXPECT_EQ(normal.xPointForColumn(3), 105.0f);

    // The near edge belongs to a column and the far edge to the next visible one: 104.9 is still
    // column 1, while 105 skips the hidden column 2 and gives 3.
    struct Case {
        float x;
        bool exactly;
        int column;
    } cases[] = {{74.9f, true, 0}, {75.0f, true, 1}, {-0.1f, true, NSNotFound}, {-0.1f, false, -1},
                 {104.9f, true, 1}, {105.0f, true, 3}, {NAN, true, NSNotFound}};
    for (const Case& c : cases)
        EXPECT_EQ(normal.columnAtPoint({c.x, 0.0f}, c.exactly), c.column) << c.x;
    // Past the last column the default width goes on.
    const float end = sheet->widthFromColumnIndex(0, sheet->maxColumns());
    // The column after the last starts at end. Ten default widths and one point further is ten
    // columns on, hence 1 + 10.
    EXPECT_EQ(normal.columnAtPoint({end + 75.0f * 10 + 1.0f, 0.0f}, true), sheet->maxColumns() + 11);
    // 1,500,001 is below 2^24, so a float holds it exactly and the one point past the edge is not
    // lost.
    EXPECT_EQ(normal.rowAtPoint({0.0f, 15.0f * 100000 + 1.0f}, true), 100000);
}

TEST_F(SheetGeometry, NothingLiesPastTheGridWhenTheDefaultSizeIsZero)
{
    sheet->setDefaultColumnWidth(0);
    // 26 columns of 10 make a grid of 260 points, so 259 is in the last column and 261 is past it.
    // With no default width, no further column could ever reach that point; an inexact lookup
    // falls back to column 25.
    for (int c = 0; c <= sheet->maxColumns(); ++c)
        sheet->setColumnWidth(10, c);
    EXPECT_EQ(normal.columnAtPoint({259.0f, 0.0f}, true), 25);
    EXPECT_EQ(normal.columnAtPoint({261.0f, 0.0f}, true), NSNotFound);
    EXPECT_EQ(normal.columnAtPoint({261.0f, 0.0f}, false), 25);
}

TEST_F(SheetGeometry, NormalPages)
{
    TSSizeF page;
    // 468 points across: six columns of 75 per page.
    TSRectF r = normal.pageRectAtPoint({460.0f, 10.0f}, &page);
    EXPECT_EQ(page, (TSSizeF{1.0f, 0.0f}));
    EXPECT_EQ(r.x, 450.0f);
    EXPECT_EQ(r.width, 450.0f);
    EXPECT_EQ(normal.pageRectAtPoint({-1.0f, 10.0f}, &page), TSRectF{});
    EXPECT_EQ(page.width, TSNoPage);

    TSPointF offset;
    r = normal.pageRectForPage({0.0f, 0.0f}, &offset);
    EXPECT_EQ(r.origin(), (TSPointF{0.0f, 0.0f}));
    // The offset leads from the first cell's corner back to the paper's corner, one margin up and
    // left.
    EXPECT_EQ(offset, (TSPointF{-72.0f, -72.0f}));
    r = normal.pageRectForPage({2.0f, 1.0f});
    EXPECT_EQ(r.x, 900.0f);
    // A page before the first has no columns to add up, so it gets the full 468 between the
    // margins instead of the 450 that six columns take.
    EXPECT_EQ(normal.pageRectForPage({-1.0f, 0.0f}).width, 468.0f);
    // Two steps of 620, the same step as from 625 to 1245 in the page layout: 612 of paper and 8
    // between pages.
    EXPECT_EQ(normal.xPointForPage({2.0f, 0.0f}), 1240.0f);

    // A proposed origin inside a cell snaps to its corner.
    const TSRectF snapped = normal.adjustScroll({100.0f, 20.0f, 500.0f, 300.0f});
    EXPECT_EQ(snapped.origin(), (TSPointF{75.0f, 15.0f}));
}

TEST_F(SheetGeometry, PageLayoutPlacesColumnsOnPages)
{
    EXPECT_EQ(layout.xPointForPage({1.0f, 0.0f}), 625.0f);
    EXPECT_EQ(layout.xPointForPage({2.0f, 0.0f}), 1245.0f);
    // Five points of desk and the 72 margin. Six columns end at 527 and a seventh would need 602,
    // past the 545 where the right margin starts, so column 6 moves to 625 + 72 = 697.
    EXPECT_EQ(layout.xPointForColumn(0), 77.0f);
    EXPECT_EQ(layout.xPointForColumn(5), 77.0f + 5 * 75.0f);
    EXPECT_EQ(layout.xPointForColumn(6), 697.0f);
    EXPECT_EQ(layout.yPointForRow(0), 77.0f);

    // A page break starts a new page although the column would fit.
    sheet->setColumnPageBreak(true, 3);
    EXPECT_EQ(layout.xPointForColumn(3), 697.0f);
    // Taken out again so that the next check has six columns on the first page and column 6
    // opening the second.
    sheet->setColumnPageBreak(false, 3);

    // The repeated columns stand first on every later page.
    sheet->setRepeatColumnRangeFromPoint({0, 0}, {1, sheet->maxRows()});
    EXPECT_EQ(layout.xPointForColumn(6), 697.0f + 150.0f);
}

TEST_F(SheetGeometry, PageLayoutPointLookups)
{
    int previous = 0, next = 0;
    // In the gap between page column 0 and 1.
    EXPECT_EQ(layout.columnAtPoint({620.0f, 100.0f}, true, &previous, &next), NSNotFound);
    // The paper of page column 0 ends at 5 + 612 = 617 and the next starts at 625, so 620 is on
    // neither and the neighbours are columns 5 and 6.
    EXPECT_EQ(next, 6);
    EXPECT_EQ(previous, 5);
    EXPECT_EQ(layout.columnAtPoint({620.0f, 100.0f}, false), 6);
    // Left of the first column.
    EXPECT_EQ(layout.columnAtPoint({50.0f, 100.0f}, true, &previous, &next), NSNotFound);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(layout.columnAtPoint({50.0f, 100.0f}, false), -1);
    // Column 6 runs from 697 to 772.
    EXPECT_EQ(layout.columnAtPoint({700.0f, 100.0f}, true), 6);

    layout.setPages({3.0f, 3.0f});
    TSSizeF page;
    // The page's corner is at (5, 5), and a point exactly on it does not yet count as inside; one
    // point further does.
    EXPECT_EQ(layout.pageRectAtPoint({5.0f, 5.0f}, &page), TSRectF{});
    EXPECT_EQ(layout.pageRectAtPoint({6.0f, 6.0f}, &page), (TSRectF{5.0f, 5.0f, 612.0f, 792.0f}));
    EXPECT_EQ(page, (TSSizeF{0.0f, 0.0f}));
    EXPECT_EQ(layout.pageRectAtPoint({620.0f, 6.0f}, &page), TSRectF{});
    // The proposal lies ahead of the first column at 77, which gives 0 and not a cell corner.
    EXPECT_EQ(layout.adjustScroll({2.0f, 2.0f, 100.0f, 100.0f}).origin(), (TSPointF{0.0f, 0.0f}));
    // Into the gap before page column 1: five points of desk before the page.
    EXPECT_EQ(layout.adjustScroll({600.0f, 2.0f, 100.0f, 100.0f}).x, 620.0f);
}

TEST_F(SheetGeometry, PrintingPlacesTheFirstPageAtItsMarginToo)
{
    layout.setPrint(true);
    // Printing has no desk and no gap: 72 instead of 77, the second page at 612 instead of 625,
    // and column 6 at 684 instead of 697.
    EXPECT_EQ(layout.xPointForColumn(0), 72.0f);
    EXPECT_EQ(layout.xPointForPage({1.0f, 0.0f}), 612.0f);
    EXPECT_EQ(layout.xPointForColumn(6), 612.0f + 72.0f);
}

// Mixed sizes, hidden lines, page breaks, repeated lines and a print range: every kept
// lookup gives what the walk from index 0 gives.
TEST(SheetGeometryRandom, CachedLookupsMatchTheWalks)
{
    // A fixed seed gives the same sheets on each run, so a failure can be repeated. The
    // distributions are left to the library, so another standard library may draw other sheets.
    std::mt19937 random(20261217);
    for (int round = 0; round < 6; ++round) {
        Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Random"));
        // Margins of 36, 54 and 72 in turn.
        sheet->setPrintInfo(letter(36.0f + 18.0f * (round % 3)).get());
        // The limits are the last indexes, so the loops below run up to and including 60 and 900.
        sheet->setMaxColumns(60);
        sheet->setMaxRows(900);
        std::uniform_int_distribution<int> pick(0, 99);
        for (int c = 0; c <= 60; ++c) {
            const int p = pick(random);
            // The one draw picks the case: about 25 in 100 columns get a width of their own, 5 are
            // hidden, 3 start a page and 2 are wider than the paper. The quarter points are exact
            // in a float.
            if (p < 25)
                sheet->setColumnWidth(float(5 + pick(random) * 3) + 0.25f * (p % 4), c);
            else if (p < 30)
                sheet->setColumnHidden(true, c);
            else if (p < 33)
                sheet->setColumnPageBreak(true, c);
            else if (p < 35)
                sheet->setColumnWidth(700.0f, c); // wider than a page
        }
        for (int r = 0; r <= 900; ++r) {
            const int p = pick(random);
            if (p < 20)
                sheet->setRowHeight(float(3 + pick(random)) + 0.5f * (p % 3), r);
            else if (p < 26)
                sheet->setRowHidden(true, r);
            else if (p < 28)
                sheet->setRowPageBreak(true, r);
        }
        // The features overlap by round: 0 and 2 have none of the three, 1 has repeated rows and
        // columns, 3 and 5 repeated rows with a print range, and 4 repeated columns with a print
        // range.
        if (round % 2)
            sheet->setRepeatRowRangeFromPoint({0, 2}, {sheet->maxColumns(), 4});
        if (round % 3 == 1)
            sheet->setRepeatColumnRangeFromPoint({1, 0}, {2, sheet->maxRows()});
        if (round >= 3)
            sheet->setPrintRangeFromPoint({3, 40}, {20, 900});

        TSNormalLayout normal;
        normal.setDataSource(sheet.get());
        TSPageLayout layout;
        layout.setDataSource(sheet.get());
        using O = TSPageAxis::Orientation;
        const float width = sheet->maxWidth();
        const float height = sheet->maxHeight();
        // Reaches 20 points ahead of the grid and 200 past it, so misses on both sides are drawn
        // too.
        std::uniform_real_distribution<float> xs(-20.0f, width + 200.0f), ys(-20.0f, height + 200.0f);
        for (int i = 0; i < 200; ++i) {
            const float x = xs(random), y = ys(random);
            // Past the grid the walk goes on at the default size; the limit of 2^20 lines merely
            // ends it. Columns are looked up exactly and rows inexactly, to cover both answers.
            ASSERT_EQ(normal.columnAtPoint({x, y}, true), plainLineAtOffset(*sheet, true, x, true, 1 << 20)) << x;
            ASSERT_EQ(normal.rowAtPoint({x, y}, false), plainLineAtOffset(*sheet, false, y, false, 1 << 20)) << y;
            TSSizeF page, plainPage;
            ASSERT_EQ(normal.pageRectAtPoint({x, y}, &page), plainPageRectAtPointNormal(*sheet, {x, y}, &plainPage));
            ASSERT_EQ(page, plainPage);
        }
        const float layoutWidth = layout.xPointForColumn(60) + 800.0f;
        const float layoutHeight = layout.yPointForRow(900) + 800.0f;
        std::uniform_real_distribution<float> lx(-20.0f, layoutWidth), ly(-20.0f, layoutHeight);
        for (int i = 0; i < 250; ++i) {
            const float x = lx(random), y = ly(random);
            // Reset for each point. A hit leaves the walk's outputs alone, so the layout must
            // leave its own alone as well for the comparisons to hold.
            int p1 = 0, n1 = 0, p2 = 0, n2 = 0;
            const bool exactly = i % 2;
            ASSERT_EQ(layout.columnAtPoint({x, y}, exactly, &p1, &n1), plainLineAt(*sheet, O::Columns, x, exactly, &p2, &n2))
                << round << " x " << x;
            ASSERT_EQ(p1, p2);
            ASSERT_EQ(n1, n2);
            ASSERT_EQ(layout.rowAtPoint({x, y}, exactly, &p1, &n1), plainLineAt(*sheet, O::Rows, y, exactly, &p2, &n2))
                << round << " y " << y;
            ASSERT_EQ(p1, p2);
            ASSERT_EQ(n1, n2);
            ASSERT_EQ(layout.adjustScroll({x, y, 10.0f, 10.0f}).origin(),
                      (TSPointF{plainSnap(*sheet, O::Columns, x), plainSnap(*sheet, O::Rows, y)}))
                << round << " " << x << " " << y;
        }
        // Goes one past the last column, where the position must still agree.
        for (int c = 0; c <= 61; ++c)
            ASSERT_EQ(layout.xPointForColumn(c), plainEdge(*sheet, O::Columns, false, c)) << c;
        // The walk starts again from row 0 for each row asked, so a sample of rows keeps the time
        // down.
        for (int r = 0; r <= 901; r += 7)
            ASSERT_EQ(layout.yPointForRow(r), plainEdge(*sheet, O::Rows, false, r)) << r;
        // Switched on a layout that has just answered for the screen, so positions kept from
        // before must not be reused.
        layout.setPrint(true);
        for (int r = 0; r <= 901; r += 5)
            ASSERT_EQ(layout.yPointForRow(r), plainEdge(*sheet, O::Rows, true, r)) << r;
        // There is no fixture here, so each round closes its own sheet.
        sheet->close();
    }
}
