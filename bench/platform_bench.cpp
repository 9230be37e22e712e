// The platform layer's hot paths: observer lists (the dependency graph of recalculation
// runs on them) and keyed archives (clipboard blocks of many cells).
#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct Counter : Observer {
    std::int64_t told = 0;
    void observeValueForKey(ObservationKey, Observable*, ObservationPhase, void*) override { ++told; }
};

struct Subject : Observable {};

void BM_DeliverValue(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    Subject subject;
    std::vector<Counter> observers(n);
    for (Counter& o : observers)
        subject.addObserver(&o, ObservationKey::value());
    for (auto _ : state)
        subject.didChangeValueForKey(ObservationKey::value());
    std::int64_t told = 0;
    for (const Counter& o : observers)
        told += o.told;
    state.counters["told"] = benchmark::Counter(double(told), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(told);
}
BENCHMARK(BM_DeliverValue)->Arg(1)->Arg(100)->Arg(100000);

// Adds n observers of one object and removes them again in random order.
void BM_AddRemoveRandom(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    std::vector<Counter> observers(n);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    for (auto _ : state) {
        Subject subject;
        for (Counter& o : observers)
            subject.addObserver(&o, ObservationKey::value());
        for (std::size_t i : order)
            subject.removeObserver(&observers[i], ObservationKey::value());
        benchmark::DoNotOptimize(subject.hasObservers());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddRemoveRandom)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

struct Item : RefCounted, Codable {
    QString text;
    double number = 0;
    Ref<Item> style; // shared by many items
    QString archiveClassName() const override { return QStringLiteral("BenchItem"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeString(text, QStringLiteral("text"));
        coder.encodeDouble(number, QStringLiteral("number"));
        coder.encodeObject(style.get(), QStringLiteral("style"));
    }
    void initWithCoder(KeyedUnarchiver& coder) override
    {
        text = coder.decodeString(QStringLiteral("text"));
        number = coder.decodeDouble(QStringLiteral("number"));
        style = coder.decodeObjectOfClass<Item>(QStringLiteral("style"));
    }
};

struct Block : RefCounted, Codable {
    std::vector<Ref<Item>> items;
    QString archiveClassName() const override { return QStringLiteral("BenchBlock"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        QList<const Codable*> list;
        for (const Ref<Item>& i : items)
            list.append(i.get());
        coder.encodeObjectArray(list, QStringLiteral("items"));
    }
    void initWithCoder(KeyedUnarchiver& coder) override
    {
        for (Codable* c : coder.decodeObjectArray(QStringLiteral("items")))
            items.push_back(Ref<Item>(dynamic_cast<Item*>(c)));
    }
};

Ref<Block> makeBlock(std::size_t n)
{
    static const bool registered = [] {
        KeyedUnarchiver::registerClass(QStringLiteral("BenchItem"), []() -> Codable* { return new Item; });
        KeyedUnarchiver::registerClass(QStringLiteral("BenchBlock"), []() -> Codable* { return new Block; });
        return true;
    }();
    (void)registered;
    auto style = makeRef<Item>();
    auto block = makeRef<Block>();
    for (std::size_t i = 0; i < n; ++i) {
        auto item = makeRef<Item>();
        item->text = QStringLiteral("cell %1").arg(i);
        item->number = double(i) * 0.5;
        item->style = style;
        block->items.push_back(item);
    }
    return block;
}

void BM_ArchiveWrite(benchmark::State& state)
{
    const Ref<Block> block = makeBlock(std::size_t(state.range(0)));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray data = KeyedArchiver::archivedData(block.get());
        bytes += data.size();
    }
    state.SetBytesProcessed(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArchiveWrite)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State& state)
{
    const QByteArray data = KeyedArchiver::archivedData(makeBlock(std::size_t(state.range(0))).get());
    for (auto _ : state) {
        Ref<RefCounted> root(dynamic_cast<RefCounted*>(KeyedUnarchiver::unarchiveRoot(data)));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * data.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ArchiveRead)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
