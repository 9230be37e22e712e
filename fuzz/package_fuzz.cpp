// libFuzzer entry point over the native package reader (see CMakeLists.txt here for how to
// build and run it; the normal build replays the corpus in corpus/package as a test). The
// input is a "content.xml"; when it holds a NUL byte, what follows the first one is the
// "archiv". Without one, the archive of a workbook of two sheets ("Sheet1" and "Data") is
// used, so that mutations of the content reach the sheets. A null workbook is an expected
// answer; a crash, a hang or a sanitizer report is a fault.

#include "KeyedArchiver.h"
#include "TSDocument.h"
#include "TSLoader.h"
#include "TSSheet.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

volatile std::size_t sink = 0;

QByteArray standardArchive()
{
    auto document = makeRef<TSDocument>();
    document->addSheet(makeRef<TSSheet>(QStringLiteral("Sheet1")).get());
    document->addSheet(makeRef<TSSheet>(QStringLiteral("Data")).get());
    KeyedArchiver archiver;
    archiver.encodeInt32(10400, QStringLiteral("version"));
    archiver.encodeObject(document.get(), QStringLiteral("document"));
    QByteArray archive = archiver.finishEncoding();
    document->close();
    return archive;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray fallback = standardArchive();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray content = split < 0 ? input : input.left(split);
    const QByteArray archive = split < 0 ? fallback : input.mid(split + 1);

    TSLoader loader;
    // Repeat counts and indexes may ask for any number of cells: small limits keep every
    // input quick.
    loader.setMaximumCells(20000);
    loader.setMaximumIndex(4096);
    QVariantMap error;
    if (Ref<TSDocument> document = loader.loadWithData(archive, content, &error)) {
        for (const Ref<TSSheet>& sheet : document->sheets())
            sink = sink + std::size_t(sheet->usedRows() + sheet->usedColumns());
        document->close();
    }
    return 0;
}
