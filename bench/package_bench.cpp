// Save and reopen of the native package: a sheet of 10,000 and of 100,000 rows × 10 columns
// (numbers, texts and formulas over their neighbours, in 50 styles). Reports the package's
// size and the peak memory each step adds (the resident high-water mark, reset before it).

#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSPackageThumbnail.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <QColor>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "QtBenchMain.h"

namespace {

constexpr int Columns = 10;

using plenarbench::currentResident;
using plenarbench::peakResident;
using plenarbench::resetPeak;
using plenarbench::threadSeconds;

qint64 folderSize(const QString& folder)
{
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();

    explicit Workbook(int rows)
    {
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows - 1);
        sheet->setMaxColumns(Columns - 1);
        std::vector<Ref<TSStyle>> styles;
        for (int i = 0; i < 50; ++i)
            styles.push_back(document->styleManager()->addStyle(
                sheet->defaultStyle()->convertStyleToBackgroundColor(QColor::fromRgb(QRgb(0x203040 + i * 131))).get()));
        for (int r = 0; r < rows; ++r) {
            const QString row = QString::number(r + 1);
            for (int c = 0; c < Columns; ++c) {
                QString text;
                if (c < 4)
                    text = QString::number(r * 0.25 + c);
                else if (c < 7)
                    text = QStringLiteral("text %1 of row %2").arg(c).arg(r);
                else
                    text = QStringLiteral("=A%1+%2%1").arg(row).arg(QChar(u'A' + c - 1));
                sheet->setCellContent(text, c, r);
                sheet->setStyle(styles[std::size_t(r * 7 + c) % styles.size()].get(), c, r, false);
            }
        }
    }
    ~Workbook() { document->close(); }
};

void BM_SaveAndReopenPackage(benchmark::State& state)
{
    Workbook book(int(state.range(0)));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.plenar"));
    double save = 0;
    double open = 0;
    double saveCpu = 0;
    double openCpu = 0;
    double savePeak = 0;
    double openPeak = 0;
    double openKept = 0; // what the loaded workbook itself holds
    qint64 size = 0;
    for (auto _ : state) {
        resetPeak();
        double base = currentResident();
        auto start = std::chrono::steady_clock::now();
        double cpu = threadSeconds();
        if (!book.document->writeToPath(path, QString(), false, nullptr))
            state.SkipWithError("save failed");
        save += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        saveCpu += threadSeconds() - cpu;
        savePeak = std::max(savePeak, peakResident() - base);
        size = folderSize(path);

        resetPeak();
        base = currentResident();
        start = std::chrono::steady_clock::now();
        cpu = threadSeconds();
        Ref<TSDocument> read = TSDocument::documentAtPath(path, QString(), nullptr);
        open += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        openCpu += threadSeconds() - cpu;
        openPeak = std::max(openPeak, peakResident() - base);
        openKept = std::max(openKept, currentResident() - base);
        if (!read)
            state.SkipWithError("reopen failed");
        else
            read->close();
        read = nullptr;
        QDir(path).removeRecursively();
    }
    state.counters["save_s"] = benchmark::Counter(save, benchmark::Counter::kAvgIterations);
    state.counters["open_s"] = benchmark::Counter(open, benchmark::Counter::kAvgIterations);
    state.counters["save_cpu_s"] = benchmark::Counter(saveCpu, benchmark::Counter::kAvgIterations);
    state.counters["open_cpu_s"] = benchmark::Counter(openCpu, benchmark::Counter::kAvgIterations);
    state.counters["save_peak_MB"] = savePeak / 1e6;
    state.counters["open_peak_MB"] = openPeak / 1e6;
    state.counters["open_kept_MB"] = openKept / 1e6;
    state.counters["package_MB"] = double(size) / 1e6;
}

// What one cell costs once its package is open: a sheet of rows × 10 numeric constants, or
// of a number column A and nine columns of formulas =A<row>+1, saved, then opened in a fresh
// process (this program with --open-package), so that no memory freed here hides the cost.
// Reports the peak and the kept resident size the open adds, per cell; subtract a one-row
// sheet's figures for the fixed part.
void BM_OpenPackagePerCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool formulas = state.range(1) != 0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Cells.plenar"));
    {
        Ref<TSDocument> document = makeRef<TSDocument>();
        auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows - 1);
        sheet->setMaxColumns(Columns - 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < Columns; ++c)
                sheet->setCellContent(formulas && c > 0 ? QStringLiteral("=A%1+1").arg(r + 1) : QString::number(r * 0.25 + c), c, r);
        if (!document->writeToPath(path, QString(), false, nullptr))
            state.SkipWithError("save failed");
        document->close();
    }
    plenarbench::setPerCellCounters(state, plenarbench::openFiguresOfChild(state, "--open-package", path), double(rows) * Columns);
}

// The child of BM_OpenPackagePerCell: opens the package and prints what it cost.
int openPackageAndReport(const QString& path)
{
    // Held until the process ends, so that what it keeps is measured.
    Ref<TSDocument> read;
    return plenarbench::reportOpen([&] {
        read = TSDocument::documentAtPath(path, QString(), nullptr);
        return bool(read);
    });
}

// The preview of a sheet whose first cell holds a text of 2.5 million characters: only what
// the page shows of it is drawn.
void BM_ThumbnailOfLongText(benchmark::State& state)
{
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    document->addSheet(sheet.get());
    sheet->setCellExpression(TSExprString::stringWithString(QString(2'500'000, u'x')).get(), 0, 0, false);
    sheet->cellAtColumnIndex(0, 0)->stringLayoutRect();
    for (auto _ : state)
        benchmark::DoNotOptimize(TSPackageThumbnail::thumbnail(document.get()));
    document->close();
}

} // namespace

BENCHMARK(BM_ThumbnailOfLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPackagePerCell)
    ->ArgsProduct({{1, 10'000, 100'000}, {0, 1}})
    ->ArgNames({"rows", "formulas"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SaveAndReopenPackage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return plenarbench::runWithChildMode(argc, argv, "--open-package", openPackageAndReport);
}
