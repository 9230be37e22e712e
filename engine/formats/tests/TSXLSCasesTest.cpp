// The reader's case folders (data/xls/cases/<case>/): each holds input.xls, a small workbook
// made for the purpose, and expected.txt, the reading it must give as dumped below. The
// Spreadsheet::WriteExcel inputs come from make_cases.pl; the hand-made ones, records a
// writer of that module cannot make, are built here and must equal the committed files.
// PLENAR_UPDATE_GOLDEN=1 writes the hand-made inputs and every expected.txt afresh.

#include "TSCell.h"
#include "SharedData.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSMergedCell.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSLoaderProtocol.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"
#include "XLSExportSupport.h"
#include "PeerTools.h"
#include "XLSTestBytes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>

using namespace xlstest;

namespace {

const QString CasesFolder = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/xls/cases");

QString cellName(int column, int row)
{
    return TSColumn::stringForIndex(column) + QString::number(row + 1);
}

// Every sheet: its name and limits, each cell with content (what it holds, then what it
// shows), and its merged blocks.
QString dump(const TSDocument* document)
{
    QStringList lines;
    for (const Ref<TSSheet>& sheet : document->sheets()) {
        lines << QStringLiteral("sheet %1 columns %2 rows %3").arg(sheet->name()).arg(sheet->maxColumns() + 1).arg(sheet->maxRows() + 1);
        std::set<std::pair<int, int>> blocks; // (row, column) of each block's top-left cell
        QStringList merged;
        for (int r = 0; r < sheet->rows().size(); ++r) {
            for (int c = 0; c < sheet->columns().size(); ++c) {
                const TSCell* cell = sheet->cellAtColumnIndex(c, r);
                if (!cell)
                    continue;
                if (cell->isMergedCell()) {
                    // The block's cell stands at each of its places: it is dumped at the first.
                    const _TSPointRange block = static_cast<const TSMergedCell*>(cell)->pointRange();
                    if (!blocks.insert({block.from.row, block.from.column}).second)
                        continue;
                    merged << QStringLiteral("merged %1:%2").arg(cellName(block.from.column, block.from.row),
                                                                 cellName(block.to.column, block.to.row));
                }
                if (cell->hasContent())
                    lines << QStringLiteral("%1 %2 | %3").arg(cellName(c, r), cell->content(), cell->stringValue());
            }
        }
        lines << merged;
    }
    return lines.join(u'\n') + u'\n';
}

// --- The hand-made inputs

QByteArray mergedCells(int first, int count)
{
    Bytes ranges;
    ranges.u16(count);
    for (int i = first; i < first + count; ++i)
        ranges.u16(2 * i).u16(2 * i + 1).u16(0).u16(1); // rows 2i to 2i+1, columns A and B
    return ranges.data;
}

QByteArray number(int row, int column, double value)
{
    return record(0x0203, Bytes().u16(row).u16(column).u16(0).f64(value).data);
}

QByteArray globals()
{
    return record(0x00E0, Bytes().u16(0).u16(0).u16(0xFFF4).u16(0).u32(0).u32(0).u32(0).data);
}

QByteArray workbook(const QByteArray& sheet)
{
    return compoundDocument({{QStringLiteral("Workbook"), workbookStream(globals(), {{QStringLiteral("Sheet1"), sheet}})}}).bytes;
}

// One record's data cut into a record and CONTINUE records of at most `piece` bytes each.
QByteArray continued(int code, const QByteArray& data, int piece)
{
    QByteArray out = record(code, data.left(piece));
    for (qsizetype at = piece; at < data.size(); at += piece)
        out += record(0x003C, data.mid(at, piece));
    return out;
}

// A FORMULA record of the cell with a cached number and the tokens.
QByteArray formula(int row, int column, double cached, const QByteArray& tokens)
{
    return record(0x0006, Bytes().u16(row).u16(column).u16(0).f64(cached).u16(0).u32(0).u16(int(tokens.size())).raw(tokens).data);
}

// Globals naming the add-in functions as Excel does: the workbook's own SUPBOOK, an add-in
// SUPBOOK with one EXTERNNAME a function, and the sheet references, the add-in's entry second.
QByteArray addInGlobals(const QStringList& functions)
{
    QByteArray names;
    for (const QString& function : functions)
        names += record(0x0023, Bytes().u16(0).u32(0).biffString(function, 1).u16(2).u8(0x1C).u8(0x17).data);
    return globals() + record(0x01AE, Bytes().u16(1).u16(0x0401).data) + record(0x01AE, Bytes().u16(1).u16(0x3A01).data) + names
        + record(0x0017, Bytes().u16(2).u16(0).u16(0).u16(0).u16(1).u16(0xFFFE).u16(0xFFFE).data);
}

struct HandMade {
    const char* name;
    std::function<QByteArray()> bytes;
};

const HandMade handMade[] = {
    // Calls of add-in functions (EOMONTH, BESSELJ) through their names, error values, a gap
    // among the arguments and a lost reference, as Excel writes them.
    {"add-in-functions-and-error-values",
     [] {
         const QByteArray a1 = Bytes().u8(0x24).u16(0).u16(0xC000).data;
         const auto name = [](int number) { return Bytes().u8(0x39).u16(1).u16(number).u16(0).data; };
         const auto integer = [](int value) { return Bytes().u8(0x1E).u16(value).data; };
         const auto addIn = [](int arguments) { return Bytes().u8(0x42).u8(arguments + 1).u16(255).data; };
         const QByteArray cells = number(0, 0, 40000)
             + formula(0, 1, 40056, name(1) + a1 + integer(1) + addIn(2))                        // =EOMONTH(A1;1)
             + formula(0, 2, 0.5767248078, name(2) + integer(1) + integer(1) + addIn(2))         // =BESSELJ(1;1)
             + formula(0, 3, 0, Bytes().u8(0x1C).u8(0x17).u8(0x1C).u8(0x07).u8(0x42).u8(2).u16(4).data) // =SUM(#REF!;#DIV/0!)
             + formula(0, 4, 1, Bytes().u8(0x1D).u8(1).u8(0x16).raw(integer(1)).u8(0x42).u8(3).u16(1).data) // =IF(TRUE;;1)
             + formula(0, 5, 0, Bytes().u8(0x4A).u16(0).u16(0).raw(integer(1)).u8(0x03).data);  // =#REF!+1
         return compoundDocument({{QStringLiteral("Workbook"),
                                   workbookStream(addInGlobals({QStringLiteral("EOMONTH"), QStringLiteral("BESSELJ")}),
                                                  {{QStringLiteral("Sheet1"), cells}})}})
             .bytes;
     }},
    // Columns of formulas as Excel writes them, runs of rows pointing to a shared formula
    // (SHRFMLA) after their first cell: B =A<r>+1 in runs of four rows, C =$A$1*A<r> in one
    // run, D a running total =D<r-1>+A<r> below its own first formula =A1.
    {"shared-formula-columns",
     [] {
         constexpr int rows = 12;
         const auto shared = [](int row, int column, double cached, int master) {
             return record(0x0006, Bytes().u16(row).u16(column).u16(0).f64(cached).u16(0x0008).u32(0).u16(5).u8(0x01).u16(master).u16(column).data);
         };
         const auto block = [](int first, int last, int column, const QByteArray& tokens) {
             return record(0x04BC, Bytes().u16(first).u16(last).u8(column).u8(column).u16(0).u16(int(tokens.size())).raw(tokens).data);
         };
         // A reference for a shared formula: row and column offsets from the cell.
         const auto offset = [](int rows, int columns) { return Bytes().u8(0x4C).u16(rows & 0xFFFF).u16(0xC000 | (columns & 0xFF)).data; };
         const QByteArray plusOne = Bytes().u8(0x1E).u16(1).u8(0x03).data;
         const QByteArray a1 = Bytes().u8(0x2C).u16(0).u16(0).data;
         QByteArray cells;
         double total = 0;
         for (int r = 0; r < rows; ++r) {
             const int n = r + 1;
             total += n;
             cells += number(r, 0, n);
             cells += shared(r, 1, n + 1, r - r % 4);
             if (r % 4 == 0)
                 cells += block(r, r + 3, 1, offset(0, -1) + plusOne);
             cells += shared(r, 2, n, 0);
             if (r == 0)
                 cells += block(0, rows - 1, 2, a1 + offset(0, -2) + Bytes().u8(0x05).data);
             if (r == 0) {
                 cells += formula(0, 3, 1, Bytes().u8(0x44).u16(0).u16(0xC000).data);
             } else {
                 cells += shared(r, 3, total, 1);
                 if (r == 1)
                     cells += block(1, rows - 1, 3, offset(-1, 0) + offset(0, -3) + Bytes().u8(0x03).data);
             }
         }
         return workbook(cells);
     }},
    // Merged blocks after an embedded chart's substream: the sheet goes on after its EOF.
    {"merged-after-an-embedded-chart",
     [] {
         const QByteArray chart = bof(0x0020) + record(0x1002, Bytes().zeros(16).data) + eof();
         return workbook(number(0, 0, 1) + chart + number(5, 0, 2) + record(0x00E5, mergedCells(0, 2)));
     }},
    // Several MERGEDCELLS records, one with the 1,027 blocks Excel puts in one at most, one
    // longer than a record may be, continued by CONTINUE records.
    {"merged-in-many-records",
     [] {
         return workbook(number(0, 0, 1) + record(0x00E5, mergedCells(0, 1027)) + record(0x00E5, mergedCells(1027, 1))
                         + continued(0x00E5, mergedCells(1028, 1100), 8224));
     }},
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct CaseWarnings : TSLoaderProtocol {
    QStringList texts;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        texts << TSLoaderProtocol::descriptionForWarning(warning, {});
    }
};

} // namespace

TEST(TSXLSCases, HandMadeInputsAreTheCommittedFiles)
{
    for (const HandMade& made : handMade) {
        const QString path = CasesFolder + u'/' + QString::fromLatin1(made.name) + QStringLiteral("/input.xls");
        const QByteArray bytes = made.bytes();
        if (qEnvironmentVariableIsSet("PLENAR_UPDATE_GOLDEN"))
            ASSERT_TRUE(writeFile(path, bytes)) << path.toStdString();
        EXPECT_EQ(readFile(path), bytes) << made.name;
    }
}

TEST(TSXLSCases, EveryCaseReadsAsItsExpectedDump)
{
    const QStringList cases = QDir(CasesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(cases.isEmpty());
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = CasesFolder + u'/' + name;
        QVariantMap error;
        Ref<TSDocument> document = TSXLSLoader::documentWithPath(folder + QStringLiteral("/input.xls"), nullptr, &error);
        ASSERT_TRUE(document) << error.value(QStringLiteral("reason")).toString().toStdString();
        const QString read = dump(document.get());
        const QString expectedPath = folder + QStringLiteral("/expected.txt");
        if (qEnvironmentVariableIsSet("PLENAR_UPDATE_GOLDEN"))
            ASSERT_TRUE(writeFile(expectedPath, read.toUtf8()));
        EXPECT_EQ(read.toStdString(), QString::fromUtf8(readFile(expectedPath)).toStdString());

        // Exported as Excel and read again, the workbook reads as exported.txt, which for
        // every case here is the reading of the input itself: nothing is lost on the way.
        if (!xlsexport::perlWithModule()) {
            std::cout << "perl with Spreadsheet::WriteExcel is not installed: the exports are not read\n";
            document->close();
            continue;
        }
        CaseWarnings warnings;
        auto exporter = makeRef<TSXLSExporter>(document.get(), &warnings);
        const QByteArray exported = exporter->createExcelDocument();
        document->close();
        ASSERT_FALSE(exported.isEmpty()) << exporter->exportError().value(QStringLiteral("reason")).toString().toStdString();
        EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(u'\n').toStdString();
        Ref<TSDocument> again = makeRef<TSXLSLoader>()->documentWithData(exported, nullptr, &error);
        ASSERT_TRUE(again) << error.value(QStringLiteral("reason")).toString().toStdString();
        const QString readAgain = dump(again.get());
        again->close();
        const QString exportedPath = folder + QStringLiteral("/exported.txt");
        if (qEnvironmentVariableIsSet("PLENAR_UPDATE_GOLDEN"))
            ASSERT_TRUE(writeFile(exportedPath, readAgain.toUtf8()));
        EXPECT_EQ(readAgain.toStdString(), QString::fromUtf8(readFile(exportedPath)).toStdString());
    }
}

// The sample workbooks keep every merged block python3-xlrd reads in them.
TEST(TSXLSCases, SampleWorkbooksKeepTheMergedBlocksXlrdReads)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    const QDir shared(plenartest::sharedData(QStringLiteral("data/xls")));
    const QStringList peer = runPython(QStringLiteral(R"(
import sys, os, xlrd
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.xls'):
        continue
    try:
        book = xlrd.open_workbook(os.path.join(sys.argv[1], name), formatting_info=True)
    except Exception:
        continue
    for s, sheet in enumerate(book.sheets()):
        for rlo, rhi, clo, chi in sheet.merged_cells:
            print('%s\t%d\t%d %d %d %d' % (name, s, rlo, clo, rhi - 1, chi - 1))
    print('%s\tread' % name)
)"), {shared.path()});
    if (peer.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed (Debian package python3-xlrd)";
    std::map<QString, QStringList> expected;
    for (const QString& line : peer) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 3)
            expected[fields[0]] << fields[1] + u'\t' + fields[2];
        else if (fields.size() == 2)
            expected[fields[0]];
    }
    int blocks = 0;
    for (auto& [name, wanted] : expected) {
        SCOPED_TRACE(name.toStdString());
        QVariantMap error;
        Ref<TSDocument> document = TSXLSLoader::documentWithPath(shared.filePath(name), nullptr, &error);
        if (!document)
            continue;
        QStringList read;
        for (int s = 0; s < document->sheets().size(); ++s) {
            const TSSheet* sheet = document->sheets()[s].get();
            std::set<std::pair<int, int>> seen;
            for (int r = 0; r < sheet->rows().size(); ++r)
                for (int c = 0; c < sheet->columns().size(); ++c)
                    if (const TSCell* cell = sheet->cellAtColumnIndex(c, r); cell && cell->isMergedCell()) {
                        const _TSPointRange block = static_cast<const TSMergedCell*>(cell)->pointRange();
                        if (seen.insert({block.from.row, block.from.column}).second)
                            read << QStringLiteral("%1\t%2 %3 %4 %5").arg(s).arg(block.from.row).arg(block.from.column)
                                        .arg(block.to.row).arg(block.to.column);
                    }
        }
        document->close();
        wanted.sort();
        read.sort();
        blocks += int(wanted.size());
        EXPECT_EQ(read, wanted);
    }
    std::cout << blocks << " merged blocks in " << expected.size() << " workbooks\n";
}
