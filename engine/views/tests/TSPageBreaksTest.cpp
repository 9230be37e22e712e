// Where normal mode shows page breaks, checked against the plain walk from the area's first
// line that the kept table stands in for.

#include "PrintInfo.h"
#include "TSColumn.h"
#include "TSPageBreaks.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

namespace {

using Axis = TSPageBreaks::Axis;

// Every line takes its size off the room left; one that leaves less than nothing, or that
// carries a break, starts a page; past the repeated lines later pages are narrower.
std::vector<int> walk(const TSSheet& sheet, Axis axis)
{
    const bool columns = axis == Axis::Columns;
    const PrintInfo& info = sheet.printInfo() ? *sheet.printInfo() : *PrintInfo::sharedPrintInfo();
    const QSizeF paper = info.scaledPaperSize();
    float page = columns ? float(paper.width()) - (info.leftMargin() + info.rightMargin())
                         : float(paper.height()) - (info.topMargin() + info.bottomMargin());
    const TSPageBreaks::Area area = TSPageBreaks(axis).area(sheet);
    const TSRange* repeat = columns ? static_cast<const TSRange*>(sheet.repeatColumnHeader()) : sheet.repeatRowHeader();
    const int repeatTo = repeat ? (columns ? repeat->toColumnIndex() : repeat->toRowIndex()) : -1;
    bool narrowed = false;
    float remaining = page;
    std::vector<int> breaks;
    for (int i = area.first; i <= area.last; ++i) {
        if (!narrowed && repeatTo >= 0 && i > repeatTo) {
            const int from = std::max(columns ? repeat->fromColumnIndex() : repeat->fromRowIndex(), 0);
            page -= columns ? sheet.widthFromColumnIndex(from, repeatTo) : sheet.heightFromRowIndex(from, repeatTo);
            narrowed = true;
        }
        const bool hidden = columns ? (sheet.columnAtIndex(i) ? sheet.columnAtIndex(i)->isHidden() : false)
                                    : (sheet.rowAtIndex(i) ? sheet.rowAtIndex(i)->isHidden() : false);
        if (hidden)
            continue;
        const bool flagged = columns ? (sheet.columnAtIndex(i) && sheet.columnAtIndex(i)->isPageBreak())
                                     : (sheet.rowAtIndex(i) && sheet.rowAtIndex(i)->isPageBreak());
        const float size = columns ? sheet.columnWidthAtIndex(i) : sheet.rowHeightAtIndex(i);
        remaining -= size;
        if (remaining < 0.0f || flagged) {
            breaks.push_back(i);
            remaining = page - size;
        }
    }
    return breaks;
}

std::vector<int> table(TSPageBreaks& breaks, const TSSheet& sheet, int from, int to)
{
    std::vector<int> out;
    breaks.breaksBetween(sheet, from, to, out);
    return out;
}

struct PageBreaks : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSPageBreaks rows{Axis::Rows};
    TSPageBreaks columns{Axis::Columns};

    PageBreaks()
    {
        sheet->setMaxRows(4999);
        sheet->setMaxColumns(299);
        // Uneven sizes, lines taller than a page, hidden lines (one of them flagged), flags.
        for (int r = 0; r < 5000; r += 7)
            sheet->setRowHeight(float(15 + r % 11), r);
        sheet->setRowHeight(700.0f, 333);
        sheet->setRowHeight(650.0f, 334);
        for (int r : {90, 91, 92, 2000})
            sheet->setRowHidden(true, r);
        for (int r : {91, 400, 401, 2500})
            sheet->setRowPageBreak(true, r);
        for (int c = 0; c < 300; c += 3)
            sheet->setColumnWidth(float(40 + c % 50), c);
        sheet->setColumnWidth(500.0f, 20);
        sheet->setColumnHidden(true, 7);
        sheet->setColumnPageBreak(true, 12);
    }
    ~PageBreaks() override { sheet->close(); }

    void expectWalk(const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(table(rows, *sheet, 0, sheet->maxRows()), walk(*sheet, Axis::Rows));
        EXPECT_EQ(table(columns, *sheet, 0, sheet->maxColumns()), walk(*sheet, Axis::Columns));
    }
};

} // namespace

TEST_F(PageBreaks, MatchTheWalkFromTheFirstLine)
{
    expectWalk("plain");
    ASSERT_FALSE(walk(*sheet, Axis::Rows).empty());

    sheet->setRepeatRowHeader(TSRowRange::rangeFromPoint({-1, 0}, {-1, 2}, sheet.get()).get());
    sheet->setRepeatColumnHeader(TSColumnRange::rangeFromPoint({0, -1}, {1, -1}, sheet.get()).get());
    expectWalk("repeated lines");

    sheet->setPrintRangeFromPoint({5, 100}, {250, 3800});
    expectWalk("print range past the repeated lines");

    // Changes after a lookup are noticed.
    sheet->setRowHeight(40.0f, 150);
    sheet->setColumnHidden(true, 30);
    sheet->setRowPageBreak(true, 3000);
    expectWalk("changed geometry");

    // A hidden row shown again, and hidden rows up to the area's end where a page overflows.
    sheet->setRowHidden(false, 2000);
    for (int r = 3700; r <= 3800; ++r)
        sheet->setRowHidden(true, r);
    expectWalk("hidden up to the last row");
}

TEST_F(PageBreaks, ALookupFarDownAgreesWithOneFromTheTop)
{
    const std::vector<int> all = walk(*sheet, Axis::Rows);
    // A fresh table asked only for the last rows, then for a stretch above them.
    const std::vector<int> tail = table(rows, *sheet, 4900, 4999);
    std::vector<int> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [](int r) { return r >= 4900; });
    EXPECT_EQ(tail, expected);
    expected.clear();
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [](int r) { return r >= 300 && r <= 420; });
    EXPECT_EQ(table(rows, *sheet, 300, 420), expected);
    // The tall rows each take a page of their own, and the flagged rows start one.
    for (int r : {333, 334, 335, 400, 401})
        EXPECT_NE(std::find(expected.begin(), expected.end(), r), expected.end()) << r;
}
