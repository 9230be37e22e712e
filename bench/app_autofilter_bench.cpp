// The autofilter and the sheet commands on long sheets: applying a filter to every data row,
// building a column's sorted value list (and the searchable list the pop-up shows for it),
// each with few and with as many distinct values as rows; and deleting a sheet of 100,000
// rows from a shown document and undoing it.

#include "AppController.h"
#include "PLAutofilterCommands.h"
#include "PLAutofilterValueList.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLSheetCommands.h"
#include "QtBenchMain.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSStringAndValue.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <map>

namespace {

// A header row, then `rows` data rows: a text of `distinct` kinds in A, a number in B.
TSSheet* dataSheet(int rows, int distinct)
{
    static std::map<std::pair<int, int>, Ref<TSSheet>> made;
    Ref<TSSheet>& sheet = made[{rows, distinct}];
    if (!sheet) {
        sheet = makeRef<TSSheet>(QStringLiteral("Data"));
        sheet->setMaxRows(rows);
        sheet->setCellContent(QStringLiteral("Name"), 0, 0);
        sheet->setCellContent(QStringLiteral("Value"), 1, 0);
        for (int r = 1; r <= rows; ++r) {
            // Spread so that equal values are not neighbours.
            const int kind = int((std::int64_t(r) * 7919) % distinct);
            sheet->setCellContent(QStringLiteral("v%1").arg(kind), 0, r);
            sheet->setCellContent(QString::number(kind), 1, r);
        }
    }
    return sheet.get();
}

void setCounters(benchmark::State& state, int rows)
{
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

} // namespace

// Two conditions, switched between two values each time, so that every pass changes rows.
static void BM_ApplyFilter(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TSSheet* sheet = dataSheet(rows, int(state.range(1)));
    const _TSPointRange range{{0, 0}, {1, rows}};
    const std::int64_t a = sheet->columnAtIndex(0)->hashId();
    const std::int64_t b = sheet->columnAtIndex(1)->hashId();
    using Filter = PLAutofilterCommands::Filter;
    int round = 0;
    for (auto _ : state) {
        const QString kind = QString::number(round++ % 2);
        PLAutofilterCommands::applyFilters(sheet, range, {Filter{b, Filter::NonEmpty, {}}, Filter{a, Filter::Value, QStringLiteral("v") + kind}});
    }
    PLAutofilterCommands::applyFilters(sheet, range, {});
    setCounters(state, rows);
}
BENCHMARK(BM_ApplyFilter)->Args({10000, 1000})->Args({100000, 1000})->Args({100000, 100000})->Unit(benchmark::kMillisecond);

static void BM_ValueList(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TSSheet* sheet = dataSheet(rows, int(state.range(1)));
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<TSStringAndValue> values = PLAutofilterCommands::valueList(sheet, 0, 1, rows, false);
        count = values.size();
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["values"] = double(count);
    setCounters(state, rows);
}
BENCHMARK(BM_ValueList)->Args({10000, 1000})->Args({100000, 1000})->Args({10000, 10000})->Args({100000, 100000})->Unit(benchmark::kMillisecond);

// Numbers sort as numbers.
static void BM_NumberValueList(benchmark::State& state)
{
    const int rows = int(state.range(0));
    TSSheet* sheet = dataSheet(rows, int(state.range(1)));
    for (auto _ : state) {
        const QList<TSStringAndValue> values = PLAutofilterCommands::valueList(sheet, 1, 1, rows, false);
        benchmark::DoNotOptimize(values.data());
    }
    setCounters(state, rows);
}
BENCHMARK(BM_NumberValueList)->Args({10000, 10000})->Args({100000, 100000})->Unit(benchmark::kMillisecond);

// The searchable list of the pop-up, made from every distinct value.
static void BM_PopUpValueList(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const QList<TSStringAndValue> values = PLAutofilterCommands::valueList(dataSheet(rows, int(state.range(1))), 0, 1, rows, false);
    QStringList titles;
    for (const TSStringAndValue& value : values)
        titles.append(value.string().toString());
    for (auto _ : state) {
        PLAutofilterValueList list(titles);
        list.resize(240, 300);
        benchmark::DoNotOptimize(list.shownCount());
    }
    setCounters(state, int(titles.size()));
}
BENCHMARK(BM_PopUpValueList)->Args({10000, 10000})->Args({100000, 100000})->Unit(benchmark::kMillisecond);

// Deleting a sheet of 100,000 filled rows from a shown document, and undoing that.
static void BM_DeleteAndUndoSheet(benchmark::State& state)
{
    const int rows = int(state.range(0));
    AppController::initialize();
    UserDefaults::standard().setValue(QStringLiteral("Sheets"), 2);
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    document->mainWindow()->resize(900, 700);
    document->mainWindow()->show();
    QCoreApplication::processEvents();
    TSSheet* sheet = document->document()->sheetAtIndex(1);
    sheet->setMaxRows(rows);
    for (int r = 0; r < rows; ++r) {
        sheet->setCellContent(QString::number(r), 0, r);
        sheet->setCellContent(QStringLiteral("t%1").arg(r % 97), 1, r);
    }
    document->undoManager()->removeAllActions();
    document->setCurrentSheet(sheet);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        PLSheetCommands::removeSheet(document, sheet);
        document->noteEventEnded();
        document->undo();
        document->noteEventEnded();
    }
    if (document->document()->count() != 2 || sheet->cellContentAtColumnIndex(0, rows - 1) != QString::number(rows - 1))
        state.SkipWithError("the sheet did not come back whole");
    setCounters(state, rows);
    document->close();
}
BENCHMARK(BM_DeleteAndUndoSheet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return plenarbench::runWithApplication(argc, argv);
}
