// Opening native packages of many merged blocks and of many sheets: 2,000 and 20,000 blocks
// of 2 × 2 cells on one sheet, and 2,000 and 20,000 sheets of one cell each. Both must grow
// linearly: the larger size should take about ten times the smaller one's time.

#include "KeyedArchiver.h"
#include "TSDocument.h"
#include "TSLoader.h"
#include "TSSheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

#include "QtBenchMain.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A package of the given sheets' archive and content.
void writePackage(const QString& path, TSDocument* document, const QByteArray& content)
{
    QDir().mkdir(path);
    KeyedArchiver archiver;
    archiver.encodeInt32(TSLoader::NewestVersion, QStringLiteral("version"));
    archiver.encodeObject(document, QStringLiteral("document"));
    writeFile(path + QStringLiteral("/archiv"), archiver.finishEncoding());
    writeFile(path + QStringLiteral("/content.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document>" + content + "</Document>");
}

void open(benchmark::State& state, const QString& path)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QVariantMap error;
        Ref<TSDocument> document = TSLoader::documentWithPath(path, nullptr, &error);
        if (!document) {
            state.SkipWithError(error.value(QStringLiteral("reason")).toString().toUtf8().constData());
            return;
        }
        document->close();
        document = nullptr;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["open_s"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

// Blocks of 2 × 2 in ten columns of blocks, one row of blocks after the other.
void BM_OpenMergedBlocks(benchmark::State& state)
{
    const int blocks = int(state.range(0));
    const int across = 10;
    const int rows = (blocks + across - 1) / across * 2;
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Blocks"));
    sheet->setMaxRows(rows - 1);
    sheet->setMaxColumns(across * 2 - 1);
    document->addSheet(sheet.get());
    QByteArray content = "<Sheet Name=\"Blocks\">";
    for (int b = 0; b < blocks; b += across) {
        content += "<Row Index=\"" + QByteArray::number(b / across * 2) + "\">";
        for (int k = 0; k < across && b + k < blocks; ++k)
            content += "<Cell Index=\"" + QByteArray::number(k * 2) + "\" Width=\"2\" Height=\"2\" Type=\"number\">"
                       + QByteArray::number(b + k) + "</Cell>";
        content += "</Row>";
    }
    content += "</Sheet>";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Blocks.plenar"));
    writePackage(path, document.get(), content);
    document->close();
    open(state, path);
}

// One block of side × side cells, its anchor holding a number.
void BM_OpenOneLargeBlock(benchmark::State& state)
{
    const int side = int(state.range(0));
    Ref<TSDocument> document = makeRef<TSDocument>();
    auto sheet = makeRef<TSSheet>(QStringLiteral("Block"));
    sheet->setMaxRows(side - 1);
    sheet->setMaxColumns(side - 1);
    document->addSheet(sheet.get());
    const QByteArray content = "<Sheet Name=\"Block\"><Row><Cell Width=\"" + QByteArray::number(side) + "\" Height=\""
                               + QByteArray::number(side) + "\" Type=\"number\">1</Cell></Row></Sheet>";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Block.plenar"));
    writePackage(path, document.get(), content);
    document->close();
    open(state, path);
}

void BM_OpenSheets(benchmark::State& state)
{
    const int sheets = int(state.range(0));
    Ref<TSDocument> document = makeRef<TSDocument>();
    QByteArray content;
    for (int s = 0; s < sheets; ++s) {
        const QByteArray name = "Sheet" + QByteArray::number(s + 1);
        document->addSheet(makeRef<TSSheet>(QString::fromLatin1(name)).get());
        content += "<Sheet Name=\"" + name + "\"><Row><Cell Type=\"number\">" + QByteArray::number(s) + "</Cell></Row></Sheet>";
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Sheets.plenar"));
    writePackage(path, document.get(), content);
    document->close();
    open(state, path);
}

} // namespace

BENCHMARK(BM_OpenMergedBlocks)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenOneLargeBlock)->Arg(500)->Arg(1581)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenSheets)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

PLENAR_BENCHMARK_APPLICATION_MAIN();
