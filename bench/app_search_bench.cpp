// The toolbar search over 100,000 cells that all hold the text: how soon the first hit is in
// the results table, how long the whole search takes, and the longest time the main thread
// goes without a turn of its event loop meanwhile (the snapshot of the texts is taken there),
// in wall time and in the main thread's own processor time, which a loaded machine leaves
// unchanged.

#include "PLSearchResults.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSearch.h"
#include "TSSearchDelegate.h"
#include "TSSheet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <benchmark/benchmark.h>
#include "QtBenchMain.h"

namespace {

// Receives the search's callbacks and turns each hit into a row of the results model. Its address
// is handed to the search as a raw pointer, so it has to outlive that search; in the benchmark
// below it is declared first and so destroyed last.
struct Listing : TSSearchDelegate {
    PLSearchResults results;
    // Members are built in declaration order, so results must stay above this line. The number is
    // passed with every add().
    unsigned generation = results.restart();
    QEventLoop* loop = nullptr;
    void foundString(const QString& string, TSSheet* sheet, TSColumn* column, TSRow* row, const QString& value,
                     const QString& content) override
    {
        PLSearchHit hit;
        hit.sheet = Ref<TSSheet>(sheet);
        hit.column = Ref<TSColumn>(column);
        hit.row = Ref<TSRow>(row);
        hit.location = sheet->name() + u'!' + TSColumn::stringForIndex(column->index()) + TSRow::stringForIndex(row->index());
        // Only a null value falls back to the content; an empty but non-null value is kept as the
        // context.
        hit.context = value.isNull() ? content : value;
        hit.bold = PLSearchResults::occurrences(hit.context, string);
        results.add(generation, std::move(hit));
    }
    void searchDidFinish(TSSearch*) override
    {
        // Flushed before the loop is told to quit, because the row count is compared as soon as
        // exec() returns.
        results.flush();
        if (loop)
            loop->quit();
    }
};

// Counts only the calling thread, so both ends of a difference must be read on the main thread. 2
// s and 500,000,000 ns give 2500 ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

static void BM_SearchHittingEveryCell(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setDocument(document.get());
    sheet->setMaxRows(rows);
    for (int r = 0; r < rows; ++r)
        sheet->setCellContent(QStringLiteral("needle %1").arg(r), 0, r);
    double firstHit = 0, total = 0, stall = 0, cpuStall = 0;
    for (auto _ : state) {
        Listing listing;
        QEventLoop loop;
        listing.loop = &loop;
        QElapsedTimer clock;
        // Times from the clock are in nanoseconds, the processor times in milliseconds; shown
        // stays -1 until the first row is inserted.
        qint64 shown = -1, lastTurn = 0, longest = 0;
        double lastCpu = 0, longestCpu = 0;
        QObject::connect(&listing.results, &QAbstractItemModel::rowsInserted, &loop, [&] {
            if (shown < 0)
                shown = clock.nsecsElapsed();
        });
        QTimer ticker;
        // A zero interval fires on each pass of the event loop, so the gap between two ticks is
        // the time without a turn: ticks at 3, 5 and 12 ms give 7.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTurn);
            lastTurn = now;
            const double cpu = threadCpuMs();
            longestCpu = std::max(longestCpu, cpu - lastCpu);
            lastCpu = cpu;
        });
        auto search = TSSearch::searchWithString(QStringLiteral("needle"), {sheet}, &listing);
        search->setSearchInValues(true);
        search->setSearchInFormulas(true);
        search->setSearchInComments(true);
        clock.start();
        const double startCpu = threadCpuMs();
        ticker.start();
        search->beginSearchInBackground();
        longest = std::max(longest, clock.nsecsElapsed()); // the first slice, before any turn
        // Restarts the gap here, so that the first tick does not count the starting call again.
        lastTurn = clock.nsecsElapsed();
        lastCpu = threadCpuMs();
        longestCpu = lastCpu - startCpu;
        // quit() has no effect before exec(), so the end of the search must be reported from
        // within this loop.
        loop.exec();
        total += clock.nsecsElapsed() / 1e6;
        firstHit += shown / 1e6;
        stall += longest / 1e6;
        cpuStall += longestCpu;
        if (listing.results.count() != rows)
            state.SkipWithError("hits missing");
    }
    // The counters are means over the iterations: longest stalls of 4, 6 and 8 ms are reported as
    // 6.
    const double n = double(state.iterations());
    state.counters["first_hit_ms"] = firstHit / n;
    state.counters["total_ms"] = total / n;
    state.counters["longest_stall_ms"] = stall / n;
    state.counters["longest_stall_cpu_ms"] = cpuStall / n;
    sheet->close();
}
BENCHMARK(BM_SearchHittingEveryCell)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

PLENAR_BENCHMARK_APPLICATION_MAIN();
