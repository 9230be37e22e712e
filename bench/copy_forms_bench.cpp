// The HTML and LaTeX copies of a long block of 4 columns, every fourth row with a border and
// every tenth text wider than its column: both must grow linearly (10k -> 100k rows about
// x10); "bytes" is the size of the text made.

#include "TSDocument.h"
#include "TSPatternedLine.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

struct Block {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("S"));
    Ref<TSSelection> selection;
    explicit Block(int rows)
    {
        document->setUndoManager(&undo);
        document->addSheet(sheet.get());
        sheet->setMaxRows(rows + 10);
        undo.disableUndoRegistration();
        TSLine* line = TSPatternedLine::patternedLineForLineStyle(1, Qt::black);
        for (int r = 0; r < rows; ++r) {
            sheet->setCellContent(r % 10 == 0 ? QStringLiteral("a text much wider than its column & more") : QString::number(r), 0, r);
            sheet->setCellContent(QString::number(r * 2), 1, r);
            if (r % 3 == 0)
                sheet->setCellContent(QStringLiteral("x_%1").arg(r), 3, r);
            if (r % 4 == 0)
                sheet->setCellBottomLine(line, 1, r);
        }
        selection = TSSelection::selectionWithRange(sheet.get(), {0, 0}, {3, rows - 1});
    }
    ~Block()
    {
        selection = nullptr;
        document->close();
    }
};

template <QString (TSSelection::*text)() const>
void run(benchmark::State& state)
{
    const int n = int(state.range(0));
    Block block(n);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString out = (block.selection.get()->*text)();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

static void BM_CopyAsHTML(benchmark::State& state)
{
    run<&TSSelection::stringWithHTML>(state);
}
BENCHMARK(BM_CopyAsHTML)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_CopyAsLaTeX(benchmark::State& state)
{
    run<&TSSelection::stringWithLaTeX>(state);
}
BENCHMARK(BM_CopyAsLaTeX)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

PLENAR_BENCHMARK_APPLICATION_MAIN()
