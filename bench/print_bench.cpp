// PDF export of a 100,000-row sheet of numbers and texts, 51 rows of 12.5 points to a Letter
// page with one-inch margins: 1,961 pages. The whole job, and one page drawn near the start
// and near the end of the job: the two should cost the same, so that the job is linear in
// its pages.

#include "PrintInfo.h"
#include "QtBenchMain.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSPrintOperation.h"
#include "TSPrintPass.h"
#include "TSPrintView.h"
#include "TSSheet.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100'000;

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Ledger"));

    Workbook()
    {
        document->addSheet(sheet.get());
        Ref<PrintInfo> info = makeRef<PrintInfo>();
        info->setPaperSize(QSizeF(612, 792));
        info->setTopMargin(72);
        info->setBottomMargin(72);
        sheet->setPrintInfo(info.get());
        sheet->setMaxRows(Rows - 1);
        sheet->setDefaultRowHeight(12.5f);
        sheet->setDefaultColumnWidth(75.0f);
        for (int r = 0; r < Rows; ++r) {
            sheet->setCellExpression(TSExprString::stringWithString(QStringLiteral("Item %1").arg(r)).get(), 0, r, false);
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r * 1.25).get(), 1, r, false);
            sheet->setCellExpression(TSExprNumber::numberWithDouble(r % 97).get(), 2, r, false);
        }
    }
};

Workbook& workbook()
{
    static Workbook* book = new Workbook;
    return *book;
}

void BM_ExportPDF(benchmark::State& state)
{
    Workbook& book = workbook();
    int pages = 0;
    for (auto _ : state) {
        TSPrintView view(book.sheet.get());
        int location = 0;
        view.knowsPageRange(&location, &pages);
        const QByteArray pdf = TSPrintOperation::dataWithPDF(view);
        benchmark::DoNotOptimize(pdf.size());
    }
    state.counters["pages"] = pages;
    state.counters["per_page_ms"] =
        benchmark::Counter(double(pages) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(2);

// One page of the job drawn into a PDF, the job's print pass open.
void BM_DrawPage(benchmark::State& state)
{
    Workbook& book = workbook();
    const int page = int(state.range(0));
    TSPrintPass pass;
    TSPrintView view(book.sheet.get());
    int location = 0, pages = 0;
    view.knowsPageRange(&location, &pages);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (auto _ : state) {
        const TSRectF rect = view.rectForPage(page);
        painter.save();
        painter.translate(-rect.x, -rect.y);
        view.drawRect(painter, rect);
        painter.restore();
        writer.newPage();
    }
    painter.end();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DrawPage)->Arg(1)->Arg(1000)->Arg(1961)->Unit(benchmark::kMicrosecond);

} // namespace

PLENAR_BENCHMARK_APPLICATION_MAIN()
