#include "TSEscaping.h"
#include "TSLocale.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Cell texts of a copied column: most plain, some with markup, umlauts or LaTeX specials.
QStringList cellTexts(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 4) {
        case 0: texts << QStringLiteral("Plain text %1").arg(i); break;
        case 1: texts << QStringLiteral("M\u00FCller & S\u00F6hne <%1>").arg(i); break;
        case 2: texts << QStringLiteral("50% of $%1_x {a}").arg(i); break;
        default: texts << QStringLiteral("C:\\path\\%1 ~ ^").arg(i); break;
        }
    }
    return texts;
}

} // namespace

// Printers ask for the Default locale on every number they write: a lookup, never a build.
static void BM_DefaultLocaleLookup(benchmark::State& state)
{
    TSLocale::defaultLocale();
    for (auto _ : state)
        benchmark::DoNotOptimize(&TSLocale::defaultLocale());
}
BENCHMARK(BM_DefaultLocaleLookup);

static void BM_LocaleWithIdentifierLookup(benchmark::State& state)
{
    const QString identifier = QStringLiteral("de_DE");
    TSLocale::localeWithLocaleIdentifier(identifier);
    for (auto _ : state)
        benchmark::DoNotOptimize(&TSLocale::localeWithLocaleIdentifier(identifier));
}
BENCHMARK(BM_LocaleWithIdentifierLookup);

static void BM_EncodeHTMLEntities(benchmark::State& state)
{
    const QStringList texts = cellTexts(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& text : texts)
            benchmark::DoNotOptimize(TSHTMLString::stringWithEncodedHTMLEntities(text, true));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_EncodeHTMLEntities)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

static void BM_DecodeHTMLEntities(benchmark::State& state)
{
    QStringList texts = cellTexts(int(state.range(0)));
    for (QString& text : texts)
        text = TSHTMLString::stringWithEncodedHTMLEntities(text, true);
    for (auto _ : state) {
        for (const QString& text : texts)
            benchmark::DoNotOptimize(TSHTMLString::stringWithDecodedHTMLEntities(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_DecodeHTMLEntities)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

static void BM_EscapeLaTeXCharacters(benchmark::State& state)
{
    const QStringList texts = cellTexts(int(state.range(0)));
    for (auto _ : state) {
        for (const QString& text : texts)
            benchmark::DoNotOptimize(TSLaTeXString::stringWithEscapedLaTeXCharacters(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(BM_EscapeLaTeXCharacters)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
