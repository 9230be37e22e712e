// What one cell of an Excel 97 workbook costs once it is open: a sheet of rows × 10 columns,
// opened in a fresh process (this program with --open-xls), so that no memory freed here hides
// the cost, as BM_OpenPackagePerCell measures a package. Reports the peak and the kept resident
// size the open adds, per cell; subtract a one-row workbook's figures for the fixed part.
//
// Three shapes of the same sheet, written here record by record:
//   0 numbers:  ten columns of numbers;
//   1 formulas: a number in A and nine formulas =A<row>+1 with their cached results, each in
//               a FORMULA record of its own, as Spreadsheet::WriteExcel and most converters
//               write them;
//   2 shared:   the same formulas as Excel writes them: each column's run of 32 rows is a
//               shared formula (SHRFMLA) whose cells point to its first one.
// An Excel 97 sheet holds at most 65,536 rows.
#include "../engine/formats/tests/XLSTestBytes.h"
#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXLSLoader.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using xlstest::Bytes;
using xlstest::record;

constexpr int Columns = 10;
constexpr int SharedRun = 32;

enum Shape { Numbers = 0, Formulas = 1, Shared = 2 };

// Cells use the workbook's one cell format, XF 1 (locked, General), as writers give them.
constexpr int CellFormat = 1;

QByteArray number(int column, int row, double value)
{
    return record(0x0203, Bytes().u16(row).u16(column).u16(CellFormat).f64(value));
}

QByteArray formula(int column, int row, double result, const QByteArray& tokens, int flags)
{
    return record(0x0006,
                  Bytes().u16(row).u16(column).u16(CellFormat).f64(result).u16(flags).u32(0).u16(int(tokens.size())).raw(tokens));
}

QByteArray extendedFormat(int protection)
{
    return record(0x00E0, Bytes().u16(0).u16(0).u16(protection).u16(0).u32(0).u32(0).u32(0));
}

// The workbook of `rows` rows in `shape`, made once per run (or kept in PLENAR_BENCH_INPUTS).
QString workbook(int rows, Shape shape)
{
    static const char* names[] = {"numbers", "formulas", "shared"};
    const QString path = plenarbench::inputDir().filePath(QStringLiteral("cells-%1-%2.xls").arg(rows).arg(names[shape]));
    if (QFile::exists(path))
        return path;
    const QByteArray plusOne = Bytes().u8(0x1E).u16(1).u8(0x03);
    QByteArray cells;
    cells.reserve(qsizetype(rows) * 400);
    for (int r = 0; r < rows; ++r) {
        cells += number(0, r, r * 0.25);
        for (int c = 1; c < Columns; ++c) {
            if (shape == Numbers) {
                cells += number(c, r, r * 0.25 + c);
            } else if (shape == Formulas) {
                // =A<row>+1: a relative reference to A of the row.
                cells += formula(c, r, r * 0.25 + 1, Bytes().u8(0x44).u16(r).u16(0xC000).data + plusOne, 0);
            } else {
                const int master = r - r % SharedRun;
                cells += formula(c, r, r * 0.25 + 1, Bytes().u8(0x01).u16(master).u16(c).data, 0x0008);
                if (r == master) {
                    // The run's formula: A of the same row, c columns to the left.
                    const QByteArray tokens = Bytes().u8(0x4C).u16(0).u16(0xC000 | ((-c) & 0xFF)).data + plusOne;
                    const int last = std::min(master + SharedRun, rows) - 1;
                    cells += record(0x04BC, Bytes().u16(master).u16(last).u8(c).u8(c).u16(0).u16(int(tokens.size())).raw(tokens));
                }
            }
        }
    }
    const QByteArray stream = xlstest::workbookStream(extendedFormat(0xFFF4) + extendedFormat(0x0001), {{QStringLiteral("Data"), cells}});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xlstest::compoundDocument({{QStringLiteral("Workbook"), stream}}, 12).bytes) < 0)
        return {};
    return path;
}

void BM_OpenXLSPerCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QString path = workbook(rows, Shape(state.range(1)));
    if (path.isEmpty()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    plenarbench::setPerCellCounters(state, plenarbench::openFiguresOfChild(state, "--open-xls", path), double(rows) * Columns);
}

// The child of BM_OpenXLSPerCell: opens the workbook and prints what it cost.
int openXLSAndReport(const QString& path)
{
    // Held until the process ends, so that what it keeps is measured.
    Ref<TSDocument> read;
    return plenarbench::reportOpen([&] {
        QVariantMap error;
        read = TSXLSLoader::documentWithPath(path, nullptr, &error);
        return bool(read) && read->firstSheet()->usedColumns() == Columns;
    });
}

} // namespace

BENCHMARK(BM_OpenXLSPerCell)
    ->ArgsProduct({{1, 10'000, 65'536}, {Numbers, Formulas, Shared}})
    ->ArgNames({"rows", "shape"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    return plenarbench::runWithChildMode(argc, argv, "--open-xls", openXLSAndReport);
}
