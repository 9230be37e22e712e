#include "Exception.h"
#include "ODLoader.h"
#include "TSCSVLoader.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprString.h"
#include "FormulaGroupsSupport.h"
#include "TSFormulaGroup.h"
#include "TSFormulaGroups.h"
#include "TSODFExporter.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A column of formulas that differ only in where their relative references lie is read as one
// shared formula, from a package, OpenDocument and CSV alike: each cell prints, evaluates,
// recalculates, edits, moves, saves and undoes as the cell's own formula would.
namespace {

constexpr int Rows = 40;
constexpr int Columns = 6;
// A31 reads B31, whose =A31+1 would read A31 back: refused as typed, kept as its text.
constexpr int CycleRow = 30;

// Column A numbers; B =A<r>+1; C a running total =C<r-1>+A<r> below its first =A1; D a fixed
// reference =$A$1*B<r>; E a formula that breaks the run halfway, reading the row below; F
// a sum of rows below, then numbers every third row, each followed by two formulas doubling
// the cell above.
QString contentAt(int column, int row)
{
    const int n = row + 1;
    switch (column) {
    case 0:
        return row == CycleRow ? QStringLiteral("=B%1").arg(n) : QString::number(n);
    case 1:
        return QStringLiteral("=A%1+1").arg(n);
    case 2:
        return row == 0 ? QStringLiteral("=A1") : QStringLiteral("=C%1+A%2").arg(n - 1).arg(n);
    case 3:
        return QStringLiteral("=$A$1*B%1").arg(n);
    case 4:
        return row == Rows / 2 ? QStringLiteral("=A%1*2").arg(n + 1) : QStringLiteral("=(-A%1+2)").arg(n);
    default:
        if (row == 0)
            return QStringLiteral("=SUM(A2:A5)");
        return row % 3 == 0 ? QString::number(n * 10) : QStringLiteral("=F%1*2").arg(n - 1);
    }
}

// As typed, row by row; a formula the workbook refuses stays its text, as a reader keeps it.
void fill(TSSheet* sheet)
{
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            try {
                sheet->setCellContent(contentAt(c, r), c, r);
            } catch (const Exception&) {
                sheet->setCellExpression(TSExprString::stringWithString(contentAt(c, r)).get(), c, r, false);
            }
        }
}

// The file a user would have of the same cells: each cell as typed, a row per line.
bool writeCsv(TSDocument*, const QString& path)
{
    QString text;
    for (int r = 0; r < Rows; ++r) {
        QStringList fields;
        for (int c = 0; c < Columns; ++c)
            fields << contentAt(c, r);
        text += fields.join(u',') + u'\n';
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

Ref<TSDocument> readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto loader = makeRef<TSCSVLoader>();
    loader->setColumnDelimiter(QStringLiteral(","));
    return loader->documentWithData(file.readAll(), nullptr, -1);
}

// The formats whose readers share formulas, each written and read by its own writer and reader;
// a CSV file read is saved again as a workbook, as the program saves it.
struct Reader {
    const char* name;
    const char* extension;
    bool (*write)(TSDocument* document, const QString& path);
    Ref<TSDocument> (*read)(const QString& path);
    const Reader* savedAs = nullptr;
};

const Reader Readers[] = {
    {"package", "plenar", [](TSDocument* d, const QString& p) { return d->writeToPath(p, QString(), false, nullptr); },
     [](const QString& p) { return TSDocument::documentAtPath(p, QString(), nullptr); }},
    {"OpenDocument", "ods", [](TSDocument* d, const QString& p) { return TSODFExporter::exportDocument(d, p, nullptr, nullptr); },
     [](const QString& p) { return ODLoader::documentWithPath(p, nullptr); }},
    {"CSV", "csv", writeCsv, readCsv, &Readers[0]},
};

// What every cell of the sheet shows and holds, row by row.
QStringList snapshot(TSSheet* sheet) { return formatstest::cellsSnapshot(sheet, Rows + 2, Columns); }

class FormulaGroups : public ::testing::TestWithParam<Reader> {
protected:
    void SetUp() override
    {
        plain = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        plain->addSheet(sheet.get());
        fill(sheet.get());
        expected = snapshot(sheet.get());
        path = folder.filePath(QStringLiteral("Groups.") + QLatin1String(GetParam().extension));
        ASSERT_TRUE(GetParam().write(plain.get(), path));
        plain->setUndoManager(&plainUndo);
        reopen();
    }
    // The workbook read afresh, its groups whole.
    void reopen()
    {
        if (read)
            read->close();
        read = nullptr;
        undo = std::make_unique<UndoManager>();
        read = GetParam().read(path);
        ASSERT_TRUE(read);
        // Sharing ends with the read.
        ASSERT_FALSE(read->sharesFormulas());
        // A CSV sheet ends where its data ends; rows put in would push the last ones out,
        // whoever holds the formulas.
        TSSheet* source = plain->sheetAtIndex(0);
        read->sheetAtIndex(0)->setMaxRows(std::max(read->sheetAtIndex(0)->maxRows(), source->maxRows()));
        read->sheetAtIndex(0)->setMaxColumns(std::max(read->sheetAtIndex(0)->maxColumns(), source->maxColumns()));
        read->setUndoManager(undo.get());
        sheet_ = read->sheetAtIndex(0);
        ASSERT_NE(sheet_->cellAtColumnIndex(1, 5)->formulaGroup(), nullptr);
    }
    void TearDown() override
    {
        if (read)
            read->close();
        plain->close();
    }
    // Applies `change` as one undo group to the workbook read and to the one it was saved
    // from, whose formulas are each cell's own: both show the same, and undo brings back what
    // was read.
    void changeAndUndo(const std::function<void(TSSheet*)>& change)
    {
        formatstest::changeBothAndUndo(sheet_, *undo, plain->sheetAtIndex(0), plainUndo, change, snapshot, expected);
    }

    QTemporaryDir folder;
    QString path;
    QStringList expected;
    std::unique_ptr<UndoManager> undo;
    UndoManager plainUndo;
    Ref<TSDocument> plain;
    Ref<TSDocument> read;
    TSSheet* sheet_ = nullptr;
};

TEST_P(FormulaGroups, ARunOfOneShapeSharesOneFormulaAndReadsAsItsOwn)
{
    EXPECT_EQ(snapshot(sheet_), expected);
    // The relative, the running and the fixed columns share; the broken run shares on each side.
    for (int c : {1, 2, 3, 4}) {
        const TSFormulaGroup* group = sheet_->cellAtColumnIndex(c, 5)->formulaGroup();
        ASSERT_NE(group, nullptr) << c;
        EXPECT_EQ(sheet_->cellAtColumnIndex(c, 1)->formulaGroup(), group) << c;
    }
    for (int c : {1, 2, 3})
        EXPECT_EQ(sheet_->cellAtColumnIndex(c, CycleRow - 1)->formulaGroup(), sheet_->cellAtColumnIndex(c, 5)->formulaGroup()) << c;
    // The refused formula is a text, and the run goes on below it.
    EXPECT_EQ(sheet_->cellAtColumnIndex(1, CycleRow)->formulaGroup(), nullptr);
    ASSERT_NE(sheet_->cellAtColumnIndex(1, Rows - 1)->formulaGroup(), nullptr);
    EXPECT_EQ(sheet_->cellAtColumnIndex(1, Rows - 1)->formulaGroup(), sheet_->cellAtColumnIndex(1, CycleRow + 2)->formulaGroup());
    // The mixed column shares each run of formulas between its numbers.
    const TSFormulaGroup* mixed = sheet_->cellAtColumnIndex(5, 2)->formulaGroup();
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(sheet_->cellAtColumnIndex(5, 1)->formulaGroup(), mixed);
    EXPECT_NE(sheet_->cellAtColumnIndex(5, 5)->formulaGroup(), mixed);
    EXPECT_EQ(sheet_->cellAtColumnIndex(2, 0)->formulaGroup(), nullptr);
    EXPECT_EQ(sheet_->cellAtColumnIndex(4, Rows / 2)->formulaGroup(), nullptr);
    ASSERT_NE(sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup(), nullptr);
    EXPECT_NE(sheet_->cellAtColumnIndex(4, 0)->formulaGroup(), sheet_->cellAtColumnIndex(4, Rows - 1)->formulaGroup());
}

// Every change is made to the workbook read and to its source alike.
TEST_P(FormulaGroups, ChangesRecalculateMoveAndUndoAsTheCellsOwnFormulas)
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
        {"rows put in", [](TSSheet* s) {
             s->insertRowsAtIndex(3, 2);
             s->setCellContent(QStringLiteral("50"), 0, 7);
         }},
        {"rows taken out", [](TSSheet* s) { s->removeRowsAtIndex(2, 3); }},
        {"the first row taken out", [](TSSheet* s) { s->removeRowsAtIndex(0, 1); }},
        {"a whole recalculation", [](TSSheet* s) { s->recalculate(nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        reopen();
        changeAndUndo(change);
    }
}

TEST_P(FormulaGroups, TheWorkbookSavedAgainReadsTheSame)
{
    const Reader& saved = GetParam().savedAs ? *GetParam().savedAs : GetParam();
    const QString again = folder.filePath(QStringLiteral("Again.") + QLatin1String(saved.extension));
    ASSERT_TRUE(saved.write(read.get(), again));
    Ref<TSDocument> second = saved.read(again);
    ASSERT_TRUE(second);
    EXPECT_EQ(snapshot(second->sheetAtIndex(0)), expected);
    second->close();
}

INSTANTIATE_TEST_SUITE_P(Readers, FormulaGroups, ::testing::ValuesIn(Readers),
                         [](const ::testing::TestParamInfo<Reader>& info) { return std::string(info.param.extension); });

// --- Shapes an OpenDocument file gives its formulas

QString odsContent(const QString& tables)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>%1"
               "</office:spreadsheet></office:body></office:document-content>")
        .arg(tables);
}

// Rows `first` to `last`, each row n holding the number n in A and then `cells` ("%1" is n).
QString numberedRows(int first, int last, const QString& cells)
{
    QString out;
    for (int n = first; n <= last; ++n)
        out += QStringLiteral("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"%1\"/>%2"
                              "</table:table-row>")
                   .arg(n)
                   .arg(QString(cells).replace(QLatin1String("%1"), QString::number(n)));
    return out;
}

QString formulaCell(const QString& formula, int repeat = 1)
{
    const QString repeated = repeat > 1 ? QStringLiteral(" table:number-columns-repeated=\"%1\"").arg(repeat) : QString();
    return QStringLiteral("<table:table-cell table:formula=\"%1\"%2/>").arg(formula, repeated);
}

QString sheetTable(const QString& name, const QString& rows)
{
    return QStringLiteral("<table:table table:name=\"%1\">%2</table:table>").arg(name, rows);
}

constexpr int ShapeRows = 12;
constexpr int ShapeColumns = 6;

// Every sheet's cells as they show and hold them (an empty cell as no cell: only a style tells
// them apart).
QStringList workbookSnapshot(TSDocument* document)
{
    QStringList cells;
    for (int s = 0; s < document->count(); ++s) {
        TSSheet* sheet = document->sheetAtIndex(s);
        for (int r = 0; r < ShapeRows; ++r)
            for (int c = 0; c < ShapeColumns; ++c) {
                TSCell* cell = sheet->cellAtColumnIndex(c, r);
                cells << (cell && cell->hasContent() ? cell->content() + u'|' + cell->stringValue() : QStringLiteral("-"));
            }
    }
    return cells;
}

// The same workbook typed cell by cell, each formula its own.
Ref<TSDocument> typedCopy(TSDocument* document)
{
    auto copy = makeRef<TSDocument>();
    for (int s = 0; s < document->count(); ++s)
        copy->addSheet(makeRef<TSSheet>(document->sheetAtIndex(s)->name()).get());
    for (int s = 0; s < document->count(); ++s)
        for (int r = 0; r < ShapeRows; ++r)
            for (int c = 0; c < ShapeColumns; ++c)
                if (TSCell* cell = document->sheetAtIndex(s)->cellAtColumnIndex(c, r))
                    copy->sheetAtIndex(s)->setCellContent(cell->content(), c, r);
    return copy;
}

struct Shape {
    const char* name;
    QString tables;
    // Cells of the first sheet, column and row, and what each holds and shows.
    std::vector<std::tuple<int, int, QString>> cells;
    // Runs of the first sheet that share one formula: column, first and last row.
    std::vector<std::tuple<int, int, int>> shared;
    // Cells of the first sheet that keep a formula of their own.
    std::vector<std::pair<int, int>> own;
};

TEST(FormulaGroupsFromOpenDocument, ShapesReadRecalculateUndoAndSaveAsTheirOwnFormulas)
{
    const std::vector<Shape> shapes{
        {"a column of one formula", sheetTable("S", numberedRows(1, 6, formulaCell("of:=[.A%1]+1"))),
         {{1, 0, "=A1+1|2"}, {1, 5, "=A6+1|7"}},
         {{1, 0, 5}},
         {}},
        {"a column broken by another formula",
         sheetTable("S", numberedRows(1, 3, formulaCell("of:=[.A%1]*2")) + numberedRows(4, 4, formulaCell("of:=[.A%1]+100"))
                             + numberedRows(5, 7, formulaCell("of:=[.A%1]*2"))),
         {{1, 2, "=A3*2|6"}, {1, 3, "=A4+100|104"}, {1, 6, "=A7*2|14"}},
         {{1, 0, 2}, {1, 4, 6}},
         {{1, 3}}},
        {"formulas over another sheet",
         sheetTable("S", numberedRows(1, 5, formulaCell("of:=[Other.A%1]+[.A%1]") + formulaCell("of:=[.A%1]-[$Other.$A$1]")))
             + sheetTable("Other", numberedRows(1, 5, QString())),
         {{1, 0, "=Other!A1+A1|2"}, {1, 4, "=Other!A5+A5|10"}, {2, 4, "=A5-Other!$A$1|4"}},
         {},
         {{1, 2}, {2, 2}}},
        {"a formula repeated across and down",
         sheetTable("S", numberedRows(1, 2, QString())
                             + QStringLiteral("<table:table-row table:number-rows-repeated=\"4\">"
                                              "<table:table-cell office:value-type=\"float\" office:value=\"9\"/>%1%2"
                                              "</table:table-row>")
                                   .arg(formulaCell("of:=[.$A$1]+[.$A$2]", 3), formulaCell("of:=[.A1]*10"))),
         {{1, 2, "=$A$1+$A$2|3"}, {3, 5, "=$A$1+$A$2|3"}, {4, 5, "=A1*10|10"}},
         {{1, 2, 5}, {3, 2, 5}},
         {{4, 3}}},
        {"error literals and errors computed",
         sheetTable("S", numberedRows(1, 4, formulaCell("of:=#N/A") + formulaCell("of:=[.A%1]/0") + formulaCell("of:=[.A%1]+#REF!"))),
         {{1, 0, "#N/A!|#N/A!"}, {2, 3, "=A4/0|#DIV/0!"}, {3, 1, "=A2+#REF!|#REF!"}},
         {{2, 0, 3}},
         {}},
    };
    QTemporaryDir folder;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        auto loader = makeRef<ODLoader>();
        Ref<TSDocument> read = loader->loadWithData(odsContent(shape.tables).toUtf8(), QByteArray());
        ASSERT_TRUE(read);
        UndoManager undo;
        read->setUndoManager(&undo);
        Ref<TSDocument> typed = typedCopy(read.get());
        UndoManager typedUndo;
        typed->setUndoManager(&typedUndo);
        const QStringList expected = workbookSnapshot(typed.get());
        EXPECT_EQ(workbookSnapshot(read.get()), expected);

        TSSheet* sheet = read->sheetAtIndex(0);
        for (const auto& [column, row, held] : shape.cells) {
            TSCell* cell = sheet->cellAtColumnIndex(column, row);
            ASSERT_NE(cell, nullptr) << column << "," << row;
            EXPECT_EQ(cell->content() + u'|' + cell->stringValue(), held) << column << "," << row;
        }
        for (const auto& [column, first, last] : shape.shared) {
            const TSFormulaGroup* group = sheet->cellAtColumnIndex(column, first)->formulaGroup();
            EXPECT_NE(group, nullptr) << column << "," << first;
            for (int r = first; r <= last; ++r)
                EXPECT_EQ(sheet->cellAtColumnIndex(column, r)->formulaGroup(), group) << column << "," << r;
        }
        for (const auto& [column, row] : shape.own)
            EXPECT_EQ(sheet->cellAtColumnIndex(column, row)->formulaGroup(), nullptr) << column << "," << row;

        // A value every shape reads, changed and undone; then a member edited.
        for (TSDocument* document : {read.get(), typed.get()}) {
            document->undoManager()->beginUndoGrouping();
            document->sheetAtIndex(0)->setCellContent(QStringLiteral("50"), 0, 0);
            document->sheetAtIndex(document->count() - 1)->setCellContent(QStringLiteral("7"), 0, 2);
            document->sheetAtIndex(0)->setCellContent(QStringLiteral("=A2*3"), 1, 3);
            document->undoManager()->endUndoGrouping();
        }
        EXPECT_EQ(workbookSnapshot(read.get()), workbookSnapshot(typed.get()));
        undo.undo();
        typedUndo.undo();
        EXPECT_EQ(workbookSnapshot(read.get()), expected);
        read->sheetAtIndex(0)->recalculate(nullptr);
        EXPECT_EQ(workbookSnapshot(read.get()), expected);

        const QString path = folder.filePath(QStringLiteral("Shape.ods"));
        ASSERT_TRUE(TSODFExporter::exportDocument(read.get(), path, nullptr, nullptr));
        Ref<TSDocument> again = ODLoader::documentWithPath(path, nullptr);
        ASSERT_TRUE(again);
        EXPECT_EQ(workbookSnapshot(again.get()), expected);
        again->close();
        typed->close();
        read->close();
    }
}

} // namespace

// A package written by hand: column A the numbers 1 to n, and in the columns from B down
// each row the formula texts of one case, with the results they were saved with. What the
// reader shares, from the text of the cell above or from its tree, each cell shows,
// evaluates and keeps as its own formula read alone would.
namespace {

struct PackageShape {
    const char* name;
    std::vector<std::vector<QString>> rows; // the formula texts from column B, row by row
    // The group of column B row by row: a letter for each group, in the order they begin,
    // '.' for a cell of its own.
    const char* groups;
};

QString resultOf(TSSheet* own, int column, int row)
{
    return own->cellAtColumnIndex(column, row)->stringValue();
}

// The group letters of column B.
std::string groupsOf(TSSheet* sheet, int rows)
{
    std::string letters;
    std::vector<const TSFormulaGroup*> seen;
    for (int r = 0; r < rows; ++r) {
        const TSFormulaGroup* group = sheet->cellAtColumnIndex(1, r)->formulaGroup();
        if (!group) {
            letters += '.';
            continue;
        }
        auto found = std::find(seen.begin(), seen.end(), group);
        if (found == seen.end())
            found = seen.insert(seen.end(), group);
        letters += char('a' + (found - seen.begin()));
    }
    return letters;
}

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The package's cells replaced with the rows given, on its sheet "Data".
bool replaceContent(const QString& path, const QByteArray& rows)
{
    QFile file(path + QStringLiteral("/content.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><Sheet Name=\"Data\">" + rows + "</Sheet></Document>");
    return true;
}

} // namespace

TEST(FormulaGroupShapes, EachCellReadsAsItsOwnFormulaWhateverTheTextAbove)
{
    const std::vector<PackageShape> shapes{
        {"one formula down the column", {{"A1+1"}, {"A2+1"}, {"A3+1"}, {"A4+1"}}, "aaaa"},
        {"the same formula spelled otherwise",
         {{"A1+1"}, {"A2 + 1"}, {"a3+1"}, {"(A4+1)"}, {"A5+1"}, {"A6+1"}}, "aaa.bb"},
        {"the formula changes and changes back",
         {{"A1+1"}, {"A2+1"}, {"A3+2"}, {"A4+2"}, {"A5+1"}, {"A6+1"}}, "aabbcc"},
        {"a text that reads another row than the one above would",
         {{"A1+1"}, {"A2+1"}, {"A2+1"}, {"A4+1"}}, "aa.."},
        {"fixed and mixed references",
         {{"$A$1+A1"}, {"$A$1+A2"}, {"A$1*2+$A3"}, {"A$1*2+$A4"}, {"$A$1+A5"}}, "aabb."},
        {"references to the row above", {{"A1"}, {"A1"}, {"A2"}, {"A3"}}, ".aaa"},
        // Row 4 holds nothing: a reference there is not the broken one the text names.
        {"broken references where the formula above would read a row not there",
         {{"A2+1"}, {"A3+1"}, {"A#REF!+1"}}, "aa."},
        {"formulas a group does not hold", {{"SUM(A1:A1)"}, {"SUM(A2:A2)"}, {"A3+1"}, {"A4+1"}}, "..aa"},
        {"texts beyond Latin-1 beside Latin-1 ones in a row",
         {{"A1&\"é\"", "A1&\"€ \"", "A1+0.5"}, {"A2&\"é\"", "A2&\"€ \"", "A2+0.5"}, {"A3&\"é\"", "A3&\"€ \"", "A3+0.5"}},
         "aaa"},
        {"empty texts", {{"A1&\"\""}, {"A2&\"\""}, {"A3&\"\""}}, "aaa"},
    };
    for (const PackageShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int rows = int(shape.rows.size());
        // Each cell's formula of its own, evaluated.
        Ref<TSDocument> plain = makeRef<TSDocument>();
        auto ownSheet = makeRef<TSSheet>(QStringLiteral("Data"));
        plain->addSheet(ownSheet.get());
        TSSheet* own = ownSheet.get();
        for (int r = 0; r < rows; ++r) {
            own->setCellContent(QString::number(r + 1), 0, r);
            for (std::size_t c = 0; c < shape.rows[r].size(); ++c)
                own->setCellContent(u'=' + shape.rows[r][c], int(c) + 1, r);
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Shapes.plenar"));
        ASSERT_TRUE(plain->writeToPath(path, QString(), false, nullptr));
        // The same cells as the texts stand, each with the result it was saved with.
        QByteArray content;
        for (int r = 0; r < rows; ++r) {
            content += "<Row><Cell Type=\"number\">" + QByteArray::number(r + 1) + "</Cell>";
            for (std::size_t c = 0; c < shape.rows[r].size(); ++c) {
                TSCell* cell = own->cellAtColumnIndex(int(c) + 1, r);
                const char* kind = cell->isError() ? "error" : cell->isString() ? "string" : "number";
                const QString result = cell->isError()    ? cell->error()->exceptionName()
                                       : cell->isString() ? cell->object().stringValue()
                                                          : QString::number(cell->doubleValue());
                content += QByteArray("<Cell ResultType=\"") + kind + "\" Result=\"" + escaped(result) + "\">"
                           + escaped(shape.rows[r][c]) + "</Cell>";
            }
            content += "</Row>";
        }
        ASSERT_TRUE(replaceContent(path, content));

        Ref<TSDocument> read = TSDocument::documentAtPath(path, QString(), nullptr);
        ASSERT_TRUE(read);
        TSSheet* sheet = read->sheetAtIndex(0);
        EXPECT_EQ(groupsOf(sheet, rows), shape.groups);
        const auto compare = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int r = 0; r < rows; ++r)
                for (std::size_t c = 0; c < shape.rows[r].size(); ++c) {
                    const int column = int(c) + 1;
                    TSCell* cell = sheet->cellAtColumnIndex(column, r);
                    ASSERT_NE(cell, nullptr) << r << ' ' << c;
                    EXPECT_EQ(cell->content(), own->cellAtColumnIndex(column, r)->content()) << r << ' ' << c;
                    EXPECT_EQ(cell->stringValue(), resultOf(own, column, r)) << r << ' ' << c;
                }
        };
        compare("as read");
        sheet->recalculate(nullptr);
        own->recalculate(nullptr);
        compare("recalculated");
        // A value the members read changes as it would for the cells' own formulas.
        sheet->setCellContent(QStringLiteral("40"), 0, 1);
        own->setCellContent(QStringLiteral("40"), 0, 1);
        compare("after a change");
        read->close();
        plain->close();
    }
}

// The cells waiting for the reader's second pass come back whole: columns and repeats past
// what one byte holds, long texts, texts beyond Latin-1, empty and missing results.
TEST(FormulaGroupShapes, WaitingCellsComeBackWhole)
{
    const QString longText = QString(150, u'x') + QStringLiteral("\u20ac\u00e9") + QString(150, u'y');
    Ref<TSDocument> plain = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    plain->addSheet(sheet.get());
    sheet->setMaxColumns(400);
    sheet->setCellContent(QStringLiteral("2"), 0, 0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Waiting.plenar"));
    ASSERT_TRUE(plain->writeToPath(path, QString(), false, nullptr));
    plain->close();
    const QByteArray quoted = escaped(u'"' + longText + u'"');
    ASSERT_TRUE(replaceContent(
        path, "<Row><Cell Type=\"number\">2</Cell><Cell ResultType=\"string\" Result=\"" + escaped(longText) + "\">" + quoted
                  + "</Cell><Cell Index=\"200\" Repeat=\"130\" ResultType=\"number\" Result=\"3\">A1+1</Cell>"
                    "<Cell ResultType=\"string\" Result=\"\">A1&amp;\"\"</Cell><Cell>A1*5</Cell></Row>"));
    Ref<TSDocument> read = TSDocument::documentAtPath(path, QString(), nullptr);
    ASSERT_TRUE(read);
    TSSheet* s = read->sheetAtIndex(0);
    ASSERT_NE(s->cellAtColumnIndex(1, 0), nullptr);
    EXPECT_EQ(s->cellAtColumnIndex(1, 0)->content(), QStringLiteral("=\"") + longText + u'"');
    EXPECT_EQ(s->cellAtColumnIndex(1, 0)->stringValue(), longText);
    for (int column : {200, 263, 329}) {
        SCOPED_TRACE(column);
        TSCell* cell = s->cellAtColumnIndex(column, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->content(), "=A1+1");
        EXPECT_EQ(cell->stringValue(), "3");
    }
    EXPECT_EQ(s->cellAtColumnIndex(199, 0), nullptr);
    ASSERT_NE(s->cellAtColumnIndex(330, 0), nullptr);
    EXPECT_EQ(s->cellAtColumnIndex(330, 0)->content(), "=A1&\"\"");
    EXPECT_TRUE(s->cellAtColumnIndex(330, 0)->isString());
    EXPECT_EQ(s->cellAtColumnIndex(330, 0)->stringValue(), "");
    ASSERT_NE(s->cellAtColumnIndex(331, 0), nullptr);
    EXPECT_EQ(s->cellAtColumnIndex(331, 0)->content(), "=A1*5");
    read->close();
}
