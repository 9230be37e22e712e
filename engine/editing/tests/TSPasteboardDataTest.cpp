// The clipboard block: what it copies of a sheet, its archive, and how clipboard data from
// outside is checked before anything is built from it.

#include "EditingFixture.h"

#include "Exception.h"
#include "KeyedArchiver.h"
#include "TSColumn.h"
#include "TSExpression.h"
#include "TSMergedCell.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardColumn.h"
#include "TSPasteboardData.h"
#include "TSPasteboardMergedCell.h"
#include "TSPasteboardRow.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <QColor>
#include <functional>

namespace {

// Reads blocks through the fixture's selection but with explicit corners, so a test need not
// select anything first.
struct PasteboardData : EditingFixture {
    Ref<TSPasteboardData> block(int fc, int fr, int tc, int tr, int mode = 0)
    {
        return selection->pasteboardDataWithMode(mode, {fc, fr}, {tc, tr});
    }
};

// Gives null for an ordinary cell, which lets a test check the kind and reach the merged cell's
// own methods in one expression.
TSPasteboardMergedCell* merged(TSPasteboardCell* cell)
{
    return cell->isMergedCell() ? static_cast<TSPasteboardMergedCell*>(cell) : nullptr;
}

} // namespace

// Takes a sheet that nothing was written to, so the counts below come from the range alone and
// empty cells must have their slots too.
TEST_F(PasteboardData, AWholeNewSheetRoundTripsUnderItsKeys)
{
    Ref<TSPasteboardData> data = block(-1, -1, 25, 255);
    EXPECT_EQ(data->columns().size(), 26);
    EXPECT_EQ(data->rows().size(), 256);
    // 26 columns times 256 rows. The -1 corner marks whole rows and columns and adds no line of
    // its own.
    EXPECT_EQ(data->cells().size(), 6656);
    ASSERT_TRUE(data->isWellFormed());

    const QByteArray archive = data->archivedData();
    Ref<TSPasteboardData> back = TSPasteboardData::pasteboardDataWithData(archive);
    ASSERT_TRUE(back);
    // The -1 has to survive the archive as it is; turned into 0, the block would no longer tell a
    // whole sheet from a plain range.
    EXPECT_EQ(back->from(), (_TSPoint{-1, -1}));
    EXPECT_EQ(back->to(), (_TSPoint{25, 255}));
    EXPECT_EQ(back->cells().size(), 6656);
    EXPECT_EQ(back->sheetname(), QStringLiteral("Sheet1"));

    // The corner is stored as text under "zero" (a binary property list keeps both as ASCII).
    EXPECT_TRUE(archive.contains("zero"));
    EXPECT_TRUE(archive.contains("-1,-1"));
    // This searches the raw bytes, so no text in the archive may contain the word, the sheet's
    // name included.
    EXPECT_FALSE(archive.contains("from"));
}

TEST_F(PasteboardData, CellsKeepFormulaValueStyleAndComment)
{
    // One row holds the four kinds of cell: a literal, a formula giving an error, a formula with a
    // comment and a cell with only a style.
    number(0, 0, 42);
    sheet->setCellContent(QStringLiteral("=1/0"), 1, 0);
    sheet->setCellContent(QStringLiteral("=A1*2"), 2, 0);
    sheet->setCellComment(QStringLiteral("note"), 2, 0);
    sheet->setCellBackgroundColor(QColor(Qt::red), 3, 0); // a cell for its style alone
    sheet->setColumnWidth(80, 1);
    sheet->setColumnHidden(true, 1);

    Ref<TSPasteboardData> data = block(0, 0, 3, 0, 1);
    ASSERT_EQ(data->cells().size(), 4);
    TSPasteboardCell* literal = data->cellAt(0, 0);
    // A literal is its own value, so both getters must give the same object; for a formula the two
    // differ.
    EXPECT_EQ(literal->expression(), literal->value());
    EXPECT_EQ(literal->value()->doubleValue(), 42.0);
    EXPECT_EQ(data->cellAt(1, 0)->value()->stringValueWithLocaleIdentifier({}), QStringLiteral("#DIV/0!"));
    // The block carries the computed result, 42 * 2, beside the formula.
    EXPECT_EQ(data->cellAt(2, 0)->value()->doubleValue(), 84.0);
    EXPECT_EQ(data->cellAt(2, 0)->comment(), QStringLiteral("note"));
    EXPECT_EQ(data->cellAt(3, 0)->value(), nullptr) << "a styled empty cell has no value to paste";
    EXPECT_EQ(data->cellAt(3, 0)->style()->backgroundColor(), QColor(Qt::red));
    EXPECT_NE(data->cellAt(3, 0)->style(), cell(3, 0)->style()) << "a private copy";
    // The block starts at column 0, so its column 1 is also the sheet's column 1, the one made 80
    // wide and hidden above.
    EXPECT_EQ(data->columns()[1]->width(), 80.0f);
    EXPECT_TRUE(data->columns()[1]->isHidden());

    Ref<TSPasteboardData> back = TSPasteboardData::pasteboardDataWithData(data->archivedData());
    ASSERT_TRUE(back);
    // The block was made with mode 1 rather than the helper's default 0, so a mode lost in the
    // archive would show here.
    EXPECT_EQ(back->mode(), 1);
    EXPECT_EQ(back->cellAt(2, 0)->comment(), QStringLiteral("note"));
    EXPECT_EQ(back->cellAt(2, 0)->value()->doubleValue(), 84.0);
    // Only the presence of the formula is checked after reading, not its text.
    ASSERT_TRUE(back->cellAt(2, 0)->expression());
    EXPECT_EQ(back->cellAt(3, 0)->style()->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(back->columns()[1]->width(), 80.0f);
    EXPECT_TRUE(back->columns()[1]->isHidden());
}

TEST_F(PasteboardData, MergedBlocksGiveAnAnchorAndCoveredSlots)
{
    number(1, 1, 5);
    // The merge covers columns 1 to 2 and rows 1 to 2, with its content at the top left, where the
    // 5 was written.
    sheet->mergeCellsFrom({1, 1}, {2, 2}, {1, 1});
    Ref<TSPasteboardData> whole = block(0, 0, 2, 2);
    TSPasteboardMergedCell* anchor = merged(whole->cellAt(1, 1));
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->numberOfColumns(), 2);
    EXPECT_EQ(anchor->numberOfRows(), 2);
    // The three slots of the 2 by 2 merge other than its anchor.
    for (auto [i, j] : {std::pair{2, 1}, {1, 2}, {2, 2}})
        EXPECT_TRUE(merged(whole->cellAt(i, j)) && merged(whole->cellAt(i, j))->isCoveredSlot()) << i << "," << j;

    // This block starts at column 2, leaving the anchor at (1, 1) outside. Its slots (0, 0) and
    // (0, 1) are the sheet's (2, 1) and (2, 2), both covered; slot (1, 0) is (3, 1), beyond the
    // merge.
    Ref<TSPasteboardData> cut = block(2, 1, 3, 2);
    EXPECT_TRUE(merged(cut->cellAt(0, 0))->isCoveredSlot());
    EXPECT_TRUE(merged(cut->cellAt(0, 1))->isCoveredSlot());
    EXPECT_FALSE(cut->cellAt(1, 0)->isMergedCell());
}

// --- Clipboard data from outside

namespace {

// Writes whatever a test wants under the block's class name and keys.
struct CraftedBlock : Codable {
    // The default corners describe two columns by one row, so a matching block needs two columns,
    // one row and two cells.
    QString zero = QStringLiteral("0,0");
    QString to = QStringLiteral("1,0");
    // Plain pointers that own nothing: what they point to must live until the archive has been
    // written.
    QList<const Codable*> columns, rows, cells;
    // The archive names the engine's class, so reading it builds a real TSPasteboardData and runs
    // that class's checks.
    QString archiveClassName() const override { return QStringLiteral("TSPasteboardData"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeString(zero, QStringLiteral("zero"));
        coder.encodeString(to, QStringLiteral("to"));
        coder.encodeObjectArray(columns, QStringLiteral("columns"));
        coder.encodeObjectArray(rows, QStringLiteral("rows"));
        coder.encodeObjectArray(cells, QStringLiteral("cells"));
        coder.encodeInt32(0, QStringLiteral("mode"));
    }
    // Nothing to read, since the archive never names this type.
    void initWithCoder(KeyedUnarchiver&) override {}
};

// A class the engine knows but a block never holds.
struct Foreign : Codable {
    QString name;
    explicit Foreign(QString n) : name(std::move(n)) {}
    QString archiveClassName() const override { return name; }
    // No fields are written; the class name alone is what the reader has to refuse.
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver&) override {}
};

} // namespace

// Each case starts from a block that is accepted and spoils one thing, so a refusal can be put
// down to that one change.
TEST_F(PasteboardData, MalformedBlocksAreRefusedAndWriteNothing)
{
    Ref<TSPasteboardColumn> column = TSPasteboardColumn::pasteboardColumnWithColumn(sheet->defaultColumn());
    Ref<TSPasteboardRow> row = TSPasteboardRow::pasteboardRowWithRow(sheet->defaultRow());
    number(0, 0, 7);
    Ref<TSPasteboardCell> full = TSPasteboardCell::pasteboardCellWithCell(cell(0, 0));
    // The negative width is set on a real column and copied into the block's form, so only the
    // number is wrong and not the kind of object.
    auto wide = makeRef<TSColumn>(-5.0f);
    Ref<TSPasteboardColumn> negative = TSPasteboardColumn::pasteboardColumnWithColumn(wide.get());
    Foreign sheetObject(QStringLiteral("TSSheet"));
    Foreign document(QStringLiteral("TSDocument"));

    // Fills the lists to match the default corners. The same column and the same cell stand in
    // twice, as sharing an object between slots is allowed.
    const auto good = [&](CraftedBlock& b) {
        b.columns = {column.get(), column.get()};
        b.rows = {row.get()};
        b.cells = {full.get(), full.get()};
    };
    struct Case {
        const char* name;
        std::function<void(CraftedBlock&)> craft;
    };
    const std::vector<Case> cases{
        {"from after to", [&](CraftedBlock& b) { good(b); b.zero = QStringLiteral("2,0"); }},
        {"damaged corner", [&](CraftedBlock& b) { good(b); b.to = QStringLiteral("x"); }},
        {"below -1", [&](CraftedBlock& b) { good(b); b.zero = QStringLiteral("-2,0"); }},
        {"beyond any sheet", [&](CraftedBlock& b) { good(b); b.to = QStringLiteral("1,2000000000"); }},
        {"one cell short", [&](CraftedBlock& b) { good(b); b.cells.pop_back(); }},
        {"one column short", [&](CraftedBlock& b) { good(b); b.columns.pop_back(); }},
        {"a row too many", [&](CraftedBlock& b) { good(b); b.rows.append(row.get()); }},
        {"a null cell", [&](CraftedBlock& b) { good(b); b.cells[1] = nullptr; }},
        {"a column among the cells", [&](CraftedBlock& b) { good(b); b.cells[1] = column.get(); }},
        {"a cell among the rows", [&](CraftedBlock& b) { good(b); b.rows[0] = full.get(); }},
        {"a negative width", [&](CraftedBlock& b) { good(b); b.columns[0] = negative.get(); }},
        {"a sheet among the cells", [&](CraftedBlock& b) { good(b); b.cells[0] = &sheetObject; }},
        {"a document among the columns", [&](CraftedBlock& b) { good(b); b.columns[0] = &document; }},
    };
    {
        // Without this control, a mistake in the crafting itself would have every case refused and
        // the test would pass for the wrong reason.
        CraftedBlock control;
        good(control);
        ASSERT_TRUE(TSPasteboardData::pasteboardDataWithData(KeyedArchiver::archivedData(&control)))
            << "the unchanged craft is a block";
    }
    for (const Case& c : cases) {
        CraftedBlock crafted;
        c.craft(crafted);
        QByteArray archive;
        // Only the writing is guarded. Reading happens outside the try, so a bad block must be
        // refused with a null result; an exception thrown there would fail the test.
        try {
            archive = KeyedArchiver::archivedData(&crafted);
        } catch (const Exception&) {
            continue; // not even writable
        }
        EXPECT_FALSE(TSPasteboardData::pasteboardDataWithData(archive)) << c.name;
    }
    // Two failures before any block is looked at: bytes that are no archive, and a proper archive
    // whose root is a row.
    EXPECT_FALSE(TSPasteboardData::pasteboardDataWithData(QByteArray("not an archive")));
    EXPECT_FALSE(TSPasteboardData::pasteboardDataWithData(KeyedArchiver::archivedData(row.get()))) << "not a block at the root";

    // A block that does not hold together writes nothing when handed to the engine directly.
    auto broken = makeRef<TSPasteboardData>(_TSPoint{0, 0}, _TSPoint{1, 1}, nullptr, nullptr, nullptr,
                                            QList<Ref<TSPasteboardColumn>>{column, column}, QList<Ref<TSPasteboardRow>>{row, row},
                                            QList<Ref<TSPasteboardCell>>{full}, 0, QStringLiteral("Sheet1"));
    select(3, 3, 3, 3);
    // This skips the reader and its checks. The corners (0, 0) to (1, 1) call for four cells and
    // the block has one, so the paste has to notice the mismatch itself.
    selection->pastePasteboardData(broken.get(), true, true, true, true, 0, false, {3, 3}, {3, 3});
    // A 2 by 2 paste at (3, 3) would reach (4, 4). Both ends must still have no cell at all, which
    // also rules out a partial write at the first slot.
    EXPECT_EQ(cell(3, 3), nullptr);
    EXPECT_EQ(cell(4, 4), nullptr);
}
