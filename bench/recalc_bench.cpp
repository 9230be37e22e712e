#include "../engine/model/tests/TestNodes.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QApplication>
#include <memory>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSStyle> style = makeRef<TSStyle>();
    explicit Workbook(int rows)
    {
        sheet->setDocument(document.get());
        sheet->setMaxRows(rows + 1);
    }
    ~Workbook() { sheet->close(); }
    TSCell* cell(int column, int row)
    {
        if (TSCell* c = sheet->cellAtColumnIndex(column, row))
            return c;
        auto c = makeRef<TSCell>(style.get());
        sheet->insertCell(c.get(), column, row);
        return c.get();
    }
    Ref<TSExpression> sumOf(std::initializer_list<TSCell*> cells)
    {
        std::vector<Ref<TSExpression>> operands;
        for (TSCell* c : cells)
            operands.push_back(makeRef<TestReference>(c));
        return makeRef<TestSum>(std::move(operands));
    }
};

} // namespace

// One edit of A1 read by N formula cells B1..BN.
static void BM_EditUnderManyReaders(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    TSCell* head = w.cell(0, 0);
    head->setExpression(TSExprNumber::numberWithDouble(1), false);
    for (int i = 0; i < n; ++i)
        w.cell(1, i)->setExpressionWithController(w.sumOf({head}), nullptr);
    double v = 1;
    for (auto _ : state)
        head->setExpression(TSExprNumber::numberWithDouble(++v), false);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EditUnderManyReaders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Editing the head of a chain B(k) = B(k-1).
static void BM_EditChainHead(benchmark::State& state)
{
    const int n = int(state.range(0));
    Workbook w(n);
    TSCell* head = w.cell(0, 0);
    head->setExpression(TSExprNumber::numberWithDouble(1), false);
    TSCell* previous = head;
    for (int i = 0; i < n; ++i) {
        TSCell* c = w.cell(1, i);
        c->setExpressionWithController(w.sumOf({previous}), nullptr);
        previous = c;
    }
    double v = 1;
    for (auto _ : state)
        head->setExpression(TSExprNumber::numberWithDouble(++v), false);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EditChainHead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A running-total fill B(k) = B(k-1) + A(k) in one transaction with the cycle check on.
static void BM_RunningTotalFill(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::unique_ptr<Workbook> w;
    for (auto _ : state) {
        state.PauseTiming();
        w = std::make_unique<Workbook>(n);
        for (int i = 0; i < n; ++i)
            w->cell(0, i)->setExpressionWithController(TSExprNumber::numberWithDouble(i), nullptr);
        state.ResumeTiming();
        auto controller = makeRef<TSChangeController>();
        TSCell* previous = w->cell(0, 0);
        for (int i = 1; i < n; ++i) {
            TSCell* c = w->cell(1, i);
            c->setExpressionWithController(w->sumOf({previous, w->cell(0, i)}), controller.get());
            previous = c;
        }
        controller->fireChanges();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningTotalFill)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

PLENAR_BENCHMARK_APPLICATION_MAIN()
