#include "TSCell.h"
#include "TSDocument.h"
#include "FormulaGroupsSupport.h"
#include "TSFormulaGroup.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"
#include "UndoManager.h"
#include "XLSExportSupport.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

// An Excel workbook's column of formulas that differ only in where their relative references
// lie is read as one shared formula, whether the file gives each cell a FORMULA record of its
// own or, as Excel writes them, points runs of cells to a shared formula (SHRFMLA): each cell
// prints, evaluates, recalculates, edits, moves, undoes and saves as its own formula would.
using namespace xlstest;

namespace {

constexpr int Rows = 40;
// Excel's shared formulas cover a run of rows; these are short so that a column holds several.
constexpr int RunRows = 8;
constexpr int Columns = 5;

// One token of a formula as the tests write it: a reference, a whole number or an operator.
struct Token {
    enum Kind { Reference, Fixed, Number, Operator } kind;
    int column = 0;
    int row = 0;
};
Token ref(int column, int row) { return {Token::Reference, column, row}; }
Token fixed(int column, int row) { return {Token::Fixed, column, row}; }
Token number(int value) { return {Token::Number, value, 0}; }
Token op(int code) { return {Token::Operator, code, 0}; }
constexpr int Add = 0x03, Multiply = 0x05, Minus = 0x13, Bracket = 0x15;

struct Formula {
    QString text;
    std::vector<Token> tokens;
    double result;
    // The one of its column that is not the column's formula at its place.
    bool odd = false;
};

// Column A numbers; B =A<r>+1; C a running total =C<r-1>+A<r> below its first =A1; D a fixed
// reference =$A$1*B<r>; E a formula that breaks the run halfway.
Formula formulaAt(int column, int r)
{
    const int n = r + 1;
    switch (column) {
    case 1:
        return {QStringLiteral("=A%1+1").arg(n), {ref(0, r), number(1), op(Add)}, n + 1.0};
    case 2:
        if (r == 0)
            return {QStringLiteral("=A1"), {ref(0, 0)}, 1, true};
        return {QStringLiteral("=C%1+A%2").arg(n - 1).arg(n), {ref(2, r - 1), ref(0, r), op(Add)}, n * (n + 1) / 2.0};
    case 3:
        return {QStringLiteral("=$A$1*B%1").arg(n), {fixed(0, 0), ref(1, r), op(Multiply)}, n + 1.0};
    default:
        if (r == Rows / 2)
            return {QStringLiteral("=A%1*2").arg(n), {ref(0, r), number(2), op(Multiply)}, 2.0 * n, true};
        return {QStringLiteral("=(-A%1+2)").arg(n), {ref(0, r), op(Minus), number(2), op(Add), op(Bracket)}, 2.0 - n};
    }
}

// The formula's tokens for the cell at (column, row): plain references, or for a shared
// formula references whose relative parts are offsets from the cell.
QByteArray tokensOf(const Formula& formula, int column, int row, bool shared)
{
    Bytes bytes;
    for (const Token& token : formula.tokens) {
        switch (token.kind) {
        case Token::Reference:
            if (shared)
                bytes.u8(0x4C).u16((token.row - row) & 0xFFFF).u16(0xC000 | ((token.column - column) & 0xFF));
            else
                bytes.u8(0x44).u16(token.row).u16(0xC000 | token.column);
            break;
        case Token::Fixed:
            bytes.u8(shared ? 0x4C : 0x44).u16(token.row).u16(token.column);
            break;
        case Token::Number:
            bytes.u8(0x1E).u16(token.column);
            break;
        case Token::Operator:
            bytes.u8(token.column);
            break;
        }
    }
    return bytes;
}

QByteArray formulaRecord(int column, int row, double result, const QByteArray& tokens, int flags, int format)
{
    return record(0x0006, Bytes().u16(row).u16(column).u16(format).f64(result).u16(flags).u32(0).u16(int(tokens.size())).raw(tokens));
}

enum class Shape { OwnRecords, SharedRuns };

// The sheet "Data" as an Excel workbook of that shape, with the results a spreadsheet caches:
// its cells in the workbook's one cell format, as writers give them, or in none (XF 0 with no
// XF record, which places no cell before the formulas come).
// `stale` is added to every cached result, as a workbook saved without calculating caches
// results its numbers no longer give.
QByteArray workbookBytes(Shape shape, int rows = Rows, bool formats = true, double stale = 0)
{
    const int format = formats ? 1 : 0;
    QByteArray cells;
    for (int r = 0; r < rows; ++r) {
        cells += record(0x0203, Bytes().u16(r).u16(0).u16(format).f64(r + 1));
        for (int c = 1; c < Columns; ++c) {
            const Formula formula = formulaAt(c, r);
            if (shape == Shape::OwnRecords || formula.odd) {
                cells += formulaRecord(c, r, formula.result + stale, tokensOf(formula, c, r, false), 0, format);
                continue;
            }
            // The run's first cell of the column's formula is its master; the odd cell inside a
            // run keeps a record of its own.
            int master = r - r % RunRows;
            while (formulaAt(c, master).odd)
                ++master;
            cells += formulaRecord(c, r, formula.result + stale, Bytes().u8(0x01).u16(master).u16(c), 0x0008, format);
            if (r == master) {
                const QByteArray tokens = tokensOf(formula, c, r, true);
                const int last = std::min(r - r % RunRows + RunRows, rows) - 1;
                cells += record(0x04BC, Bytes().u16(r).u16(last).u8(c).u8(c).u16(0).u16(int(tokens.size())).raw(tokens));
            }
        }
    }
    const auto xf = [](int protection) { return record(0x00E0, Bytes().u16(0).u16(0).u16(protection).u16(0).u32(0).u32(0).u32(0)); };
    const QByteArray globals = formats ? xf(0xFFF4) + xf(0x0001) : QByteArray();
    return compoundDocument({{QStringLiteral("Workbook"), workbookStream(globals, {{QStringLiteral("Data"), cells}})}}).bytes;
}

// What every cell of the sheet shows and holds, row by row.
QStringList snapshot(TSSheet* sheet) { return formatstest::cellsSnapshot(sheet, Rows + 2, Columns); }

const std::vector<std::pair<const char*, Shape>> Shapes{
    {"a FORMULA record for each cell", Shape::OwnRecords},
    {"shared formulas in runs, as Excel writes them", Shape::SharedRuns},
};

// The workbook read from each shape beside the one typed in, whose formulas are each cell's
// own.
class XLSFormulaGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        plain = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        plain->addSheet(sheet.get());
        for (int r = 0; r < Rows; ++r) {
            sheet->setCellContent(QString::number(r + 1), 0, r);
            for (int c = 1; c < Columns; ++c)
                sheet->setCellContent(formulaAt(c, r).text, c, r);
        }
        expected = snapshot(sheet.get());
        plain->setUndoManager(&plainUndo);
    }
    void TearDown() override
    {
        if (read)
            read->close();
        plain->close();
    }
    // The workbook of that shape read afresh.
    void open(Shape shape)
    {
        if (read)
            read->close();
        read = nullptr;
        undo = std::make_unique<UndoManager>();
        QVariantMap error;
        read = makeRef<TSXLSLoader>()->documentWithData(workbookBytes(shape), nullptr, &error);
        ASSERT_TRUE(read) << error.value(QStringLiteral("reason")).toString().toStdString();
        read->setUndoManager(undo.get());
        sheet_ = read->sheetAtIndex(0);
    }
    // Applies `change` as one undo group to the workbook read and to the one typed in: both
    // show the same, and undo brings back what was read.
    void changeAndUndo(const std::function<void(TSSheet*)>& change)
    {
        formatstest::changeBothAndUndo(sheet_, *undo, plain->sheetAtIndex(0), plainUndo, change, snapshot, expected);
    }

    QTemporaryDir folder;
    QStringList expected;
    std::unique_ptr<UndoManager> undo;
    UndoManager plainUndo;
    Ref<TSDocument> plain;
    Ref<TSDocument> read;
    TSSheet* sheet_ = nullptr;
};

TEST_F(XLSFormulaGroups, ARunOfOneShapeSharesOneFormulaAndReadsAsItsOwn)
{
    for (const auto& [name, shape] : Shapes) {
        SCOPED_TRACE(name);
        open(shape);
        EXPECT_EQ(snapshot(sheet_), expected);
        // The relative, running and fixed columns share down the whole column, across the
        // file's runs; the broken one on each side of the odd cell.
        for (int c : {1, 2, 3, 4}) {
            const TSFormulaGroup* group = sheet_->cellAtColumnIndex(c, 5)->formulaGroup();
            ASSERT_NE(group, nullptr) << c;
            EXPECT_EQ(sheet_->cellAtColumnIndex(c, 1)->formulaGroup(), group) << c;
        }
        for (int c : {1, 2, 3})
            EXPECT_EQ(sheet_->cellAtColumnIndex(c, Rows - 1)->formulaGroup(), sheet_->cellAtColumnIndex(c, 5)->formulaGroup()) << c;
        EXPECT_EQ(sheet_->cellAtColumnIndex(2, 0)->formulaGroup(), nullptr);
        EXPECT_EQ(sheet_->cellAtColumnIndex(4, Rows / 2)->formulaGroup(), nullptr);
        ASSERT_NE(sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup(), nullptr);
        EXPECT_NE(sheet_->cellAtColumnIndex(4, 0)->formulaGroup(), sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup());
        // Sharing is the reader's: a formula typed afterwards is the cell's own.
        sheet_->setCellContent(QStringLiteral("=A4+1"), 1, Rows);
        EXPECT_EQ(sheet_->cellAtColumnIndex(1, Rows)->formulaGroup(), nullptr);
        EXPECT_FALSE(read->sharesFormulas());
    }
}

// A column longer than the sheet's first rows, which the reader grows as it goes, stays one
// group, with its cells in a format or in none.
TEST_F(XLSFormulaGroups, ALongColumnStaysOneGroupAsTheSheetGrows)
{
    constexpr int Tall = 700;
    for (const auto& [name, shape] : Shapes)
        for (const bool formats : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (formats ? ", in a format" : ", in none"));
            QVariantMap error;
            Ref<TSDocument> tall = makeRef<TSXLSLoader>()->documentWithData(workbookBytes(shape, Tall, formats), nullptr, &error);
            ASSERT_TRUE(tall);
            TSSheet* sheet = tall->sheetAtIndex(0);
            const TSFormulaGroup* group = sheet->cellAtColumnIndex(1, 1)->formulaGroup();
            ASSERT_NE(group, nullptr);
            for (int r : {0, 255, 256, 511, 512, Tall - 1}) {
                EXPECT_EQ(sheet->cellAtColumnIndex(1, r)->formulaGroup(), group) << r;
                EXPECT_EQ(sheet->cellContentAtColumnIndex(1, r), QStringLiteral("=A%1+1").arg(r + 1)) << r;
            }
            sheet->setCellContent(QStringLiteral("1000"), 0, 600);
            EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 600), 1001);
            EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(3, 600), 1001);
            tall->close();
        }
}

// A cell of a shared formula shows the number its file cached, as a cell with a formula
// record of its own does, until what it reads changes.
TEST_F(XLSFormulaGroups, CachedNumbersShowUntilWhatTheyReadChanges)
{
    for (const auto& [name, shape] : Shapes) {
        SCOPED_TRACE(name);
        QVariantMap error;
        Ref<TSDocument> stale = makeRef<TSXLSLoader>()->documentWithData(workbookBytes(shape, Rows, true, 1000), nullptr, &error);
        ASSERT_TRUE(stale);
        TSSheet* sheet = stale->sheetAtIndex(0);
        for (int r : {0, 5, RunRows, Rows - 1})
            for (int c = 1; c < Columns; ++c)
                EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(c, r), formulaAt(c, r).result + 1000) << c << "," << r;
        sheet->setCellContent(QStringLiteral("20"), 0, 5);
        EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 5), 21);
        EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(4, 5), -18);
        EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 6), formulaAt(1, 6).result + 1000);
        stale->close();
    }
}

// Every change is made to the workbook read and to the one typed in alike.
TEST_F(XLSFormulaGroups, ChangesRecalculateMoveAndUndoAsTheCellsOwnFormulas)
{
    const std::vector<std::pair<const char*, std::function<void(TSSheet*)>>> changes{
        {"a value read by one member and by the running total", [](TSSheet* s) { s->setCellContent(QStringLiteral("100"), 0, 9); }},
        {"the value every fixed reference reads", [](TSSheet* s) { s->setCellContent(QStringLiteral("3"), 0, 0); }},
        {"a value emptied", [](TSSheet* s) { s->removeCellAtColumnIndex(0, 3); }},
        {"a text where a number was", [](TSSheet* s) { s->setCellContent(QStringLiteral("x"), 0, 7); }},
        {"a member edited, then what the others read",
         [](TSSheet* s) {
             s->setCellContent(QStringLiteral("=A1*10"), 1, 5);
             s->setCellContent(QStringLiteral("7"), 0, 6);
             s->setCellContent(QStringLiteral("8"), 0, 5);
         }},
        {"a member of the running total emptied", [](TSSheet* s) { s->removeCellAtColumnIndex(2, 10); }},
        {"rows put in across a run's edge",
         [](TSSheet* s) {
             s->insertRowsAtIndex(RunRows - 1, 2);
             s->setCellContent(QStringLiteral("50"), 0, RunRows + 2);
         }},
        {"rows taken out", [](TSSheet* s) { s->removeRowsAtIndex(2, 3); }},
        {"the first row taken out", [](TSSheet* s) { s->removeRowsAtIndex(0, 1); }},
        {"a whole recalculation", [](TSSheet* s) { s->recalculate(nullptr); }},
    };
    for (const auto& [shapeName, shape] : Shapes)
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(testing::Message() << shapeName << ": " << name);
            open(shape);
            changeAndUndo(change);
        }
}

// Saved as a package and exported to Excel again, the workbook reads back the same.
TEST_F(XLSFormulaGroups, TheWorkbookSavedAgainReadsTheSame)
{
    for (const auto& [name, shape] : Shapes) {
        SCOPED_TRACE(name);
        open(shape);
        const QString package = folder.filePath(QStringLiteral("Again.plenar"));
        ASSERT_TRUE(read->writeToPath(package, QString(), false, nullptr));
        Ref<TSDocument> second = TSDocument::documentAtPath(package, QString(), nullptr);
        ASSERT_TRUE(second);
        EXPECT_EQ(snapshot(second->sheetAtIndex(0)), expected);
        second->close();
        if (!xlsexport::perlWithModule())
            continue;
        const QString excel = folder.filePath(QStringLiteral("Again.xls"));
        QVariantMap error;
        ASSERT_TRUE(TSXLSExporter::exportDocument(read.get(), excel, nullptr, &error));
        Ref<TSDocument> third = TSXLSLoader::documentWithPath(excel, nullptr, &error);
        ASSERT_TRUE(third);
        EXPECT_EQ(snapshot(third->sheetAtIndex(0)), expected);
        // Exporting read each member where it stands: the groups are still whole.
        EXPECT_NE(sheet_->cellAtColumnIndex(1, 5)->formulaGroup(), nullptr);
        third->close();
    }
}

} // namespace
