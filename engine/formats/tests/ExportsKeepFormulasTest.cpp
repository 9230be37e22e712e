// Every workbook at hand (the shared sample files and the project's own test files),
// exported as OpenDocument and as Excel 97 and read back through Plenar's own readers: each
// formula comes back as a formula, unless the export's warnings name its cell. Excel files
// exported as Excel again are compared formula by formula in TSXLSExportRoundTripTest.
// A formula that comes back as a text our own parser cannot read either fails as well: the
// user would find the cell turned to text after opening what Plenar wrote.

#include "ODLoader.h"
#include "SharedData.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSODFExporter.h"
#include "TSParser.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"

#include "WorkbookDump.h"
#include "XLSExportSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <map>
#include <set>
#include <tuple>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// A cell by sheet position, column and row.
using Position = std::tuple<int, int, int>;

std::string positionName(const Position& at)
{
    const auto [sheet, column, row] = at;
    return (QString::number(sheet) + u'!' + TSColumn::stringForIndex(column) + TSRow::stringForIndex(row)).toStdString();
}

struct CellWarnings : TSLoaderProtocol {
    const TSDocument* document = nullptr;
    std::set<Position> cells;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) override
    {
        if (document && sheet && column && row)
            cells.insert({document->indexOfSheet(sheet), column->index(), row->index()});
    }
};

// The formulas of a workbook by cell, within the columns and rows a format can hold.
std::map<Position, QString> formulasOf(const TSDocument* document, int columns, int rows)
{
    std::map<Position, QString> formulas;
    for (int s = 0; s < document->count(); ++s) {
        const TSSheet* sheet = document->sheetAtIndex(s);
        const _TSPoint used = sheet->usedColumnsRows();
        for (int r = 0; r <= std::min(used.row, rows - 1); ++r)
            for (int c = 0; c <= std::min(used.column, columns - 1); ++c)
                if (const TSCell* cell = sheet->cellAtColumnIndex(c, r); formatstest::isFormula(cell))
                    formulas.emplace(Position{s, c, r}, cell->content());
    }
    return formulas;
}

// The shared sample workbooks; under the sanitizers, which run them many times slower, those
// under 300 KB (35 of the 40: the release build reads them all).
QStringList sharedWorkbooks()
{
    QStringList paths;
    const QDir shared(plenartest::sharedData(QStringLiteral("data/xls")));
    const QStringList names = shared.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!Sanitized || QFileInfo(shared.filePath(names[i])).size() < 300 * 1024)
            paths << shared.filePath(names[i]);
    return paths;
}

// Every workbook among the project's own test files.
QStringList ownWorkbooks()
{
    QStringList paths;
    QDirIterator own(QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data"),
                     {QStringLiteral("*.xls"), QStringLiteral("*.ods"), QStringLiteral("*.fods"), QStringLiteral("*.plenar")},
                     QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (own.hasNext())
        paths << own.next();
    paths.sort();
    return paths;
}

enum class Format { OpenDocument, Excel };

// Whether a text that reads as a formula ("=...") is one the engine's parser cannot read.
bool parserRefuses(TSParser& parser, const QString& text, TSSheet* sheet)
{
    if (!text.startsWith(u'=') || !sheet)
        return false;
    const Ref<TSExpression> expression = parser.parseExpression(text, sheet);
    return !expression || dynamic_cast<const TSExprString*>(expression.get());
}

struct Tally {
    int workbooks = 0;
    int formulas = 0;
    int warned = 0;
    int changed = 0; // come back as formulas of another text
    QStringList examples;
};

// Exports each workbook, reads the export back and fails for each formula that comes back
// as a value without a warning naming its cell, or as a formula text our parser refuses.
Tally checkExports(const QStringList& paths, Format format)
{
    Tally tally;
    QTemporaryDir folder;
    const bool excel = format == Format::Excel;
    auto parser = makeRef<TSParser>(TSLocale::internalLocale());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QVariantMap error;
        TSLoaderProtocol quiet;
        Ref<TSDocument> original = TSDocument::documentAtPath(path, QString(), &quiet, &error);
        if (!original)
            continue; // a damaged sample: the readers' own tests cover it
        ++tally.workbooks;
        CellWarnings warnings;
        warnings.document = original.get();
        Ref<TSDocument> back;
        if (excel) {
            auto exporter = makeRef<TSXLSExporter>(original.get(), &warnings);
            const QByteArray bytes = exporter->createExcelDocument();
            if (bytes.isEmpty()) {
                ADD_FAILURE() << "export failed: " << exporter->exportError().value(TSLoaderProtocol::Reason).toString().toStdString();
                original->close();
                continue;
            }
            back = makeRef<TSXLSLoader>()->documentWithData(bytes, nullptr, &error);
        } else {
            const QString exported = folder.filePath(QString::number(tally.workbooks) + QStringLiteral(".ods"));
            if (!TSODFExporter::exportDocument(original.get(), exported, &warnings, &error)) {
                ADD_FAILURE() << "export failed: " << error.value(TSLoaderProtocol::Reason).toString().toStdString();
                original->close();
                continue;
            }
            back = ODLoader::documentWithPath(exported, nullptr);
        }
        if (!back) {
            ADD_FAILURE() << "the export does not read back";
            original->close();
            continue;
        }
        // Excel 97 holds 256 columns and 65,536 rows; OpenDocument every position Plenar has.
        const std::map<Position, QString> formulas = excel ? formulasOf(original.get(), 256, 65536)
                                                          : formulasOf(original.get(), INT_MAX, INT_MAX);
        const std::map<Position, QString> read = formulasOf(back.get(), INT_MAX, INT_MAX);
        int lost = 0;
        for (const auto& [cell, formula] : formulas) {
            ++tally.formulas;
            if (warnings.cells.count(cell)) {
                ++tally.warned;
                continue;
            }
            const auto found = read.find(cell);
            if (found == read.end()) {
                const auto [sheet, column, row] = cell;
                const QString again = sheet < back->count() ? back->sheetAtIndex(sheet)->cellContentAtColumnIndex(column, row) : QString();
                const bool refused = sheet < back->count() && parserRefuses(*parser, again, back->sheetAtIndex(sheet));
                if (lost++ < 5)
                    ADD_FAILURE() << positionName(cell) << " " << formula.toStdString()
                                  << (refused ? " came back as a formula text the parser cannot read: " : " came back as the value ")
                                  << again.toStdString() << (refused ? "" : " without a warning");
            } else if (found->second != formula) {
                if (tally.changed++ < 8)
                    tally.examples << QFileInfo(path).fileName() + u' ' + QString::fromStdString(positionName(cell)) + u' '
                                          + formula + QStringLiteral(" => ") + found->second;
            }
        }
        EXPECT_EQ(lost, 0) << "formulas turned to values or unreadable texts without a warning";
        back->close();
        original->close();
    }
    return tally;
}

void report(const char* what, const Tally& tally)
{
    std::cout << what << ": " << tally.formulas << " formulas in " << tally.workbooks << " workbooks, " << tally.warned
              << " replaced by their values and named in the warnings, " << tally.changed
              << " read back as formulas of another text\n";
    for (const QString& example : tally.examples)
        std::cout << "  changed: " << example.left(200).toStdString() << '\n';
}

} // namespace

TEST(ExportsKeepFormulas, OwnTestFilesThroughOpenDocument)
{
    const Tally tally = checkExports(ownWorkbooks(), Format::OpenDocument);
    EXPECT_GT(tally.workbooks, 10);
    report("own files as .ods", tally);
}

TEST(ExportsKeepFormulas, SharedSamplesThroughOpenDocument)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    const Tally tally = checkExports(sharedWorkbooks(), Format::OpenDocument);
    EXPECT_GT(tally.formulas, 0);
    report(Sanitized ? "the shared samples under 300 KB as .ods" : "the shared samples as .ods", tally);
}

// The Excel files as Excel again are TSXLSExportRoundTripTest's: here the other workbooks.
TEST(ExportsKeepFormulas, OwnOpenDocumentAndPlenarFilesThroughExcel)
{
    if (!xlsexport::perlWithModule())
        GTEST_SKIP() << "perl with Spreadsheet::WriteExcel (libspreadsheet-writeexcel-perl) is not installed";
    QStringList paths = ownWorkbooks();
    paths.removeIf([](const QString& path) { return path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive); });
    const Tally tally = checkExports(paths, Format::Excel);
    EXPECT_GE(tally.workbooks, 3);
    report("own .ods and .plenar files as .xls", tally);
}
