// libFuzzer entry point over the metadata importer (see CMakeLists.txt here for how to build
// and run it; the normal build replays the corpus in corpus/importer as a test). The input is a
// "content.xml"; when it holds a NUL byte, what follows the first one is the "archiv". Without
// one, an archive of a workbook whose user data holds every property and the search-index
// setting 3 is used, so that mutations of the content reach the cell text. A failed import is
// an expected answer; a crash, a hang, a leak or a sanitizer report is a fault.

#include "KeyedArchiver.h"
#include "PlenarImporter.h"
#include "PlenarMetadataImporter.h"
#include "TSDocumentMetadataProxy.h"

#include <QBuffer>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

volatile std::size_t sink = 0;

void count(void*, const char*, const char*, size_t length)
{
    sink = sink + length;
}

void countList(void*, const char*, const char* const*, const size_t* lengths, size_t items)
{
    for (size_t i = 0; i < items; ++i)
        sink = sink + lengths[i];
}

QByteArray standardArchive()
{
    TSDocumentMetadataProxy document;
    document.setUserData({{QStringLiteral("author"), QStringLiteral("Ada")},
                          {QStringLiteral("title"), QStringLiteral("Plan")},
                          {QStringLiteral("keywords"), QStringLiteral("a  b")},
                          {QStringLiteral("comments"), QStringLiteral("Draft")},
                          {QStringLiteral("spotlight"), 3}});
    KeyedArchiver archiver;
    archiver.encodeInt32(10400, QStringLiteral("version"));
    archiver.encodeObject(&document, QStringLiteral("document"));
    return archiver.finishEncoding();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray fallback = standardArchive();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    QByteArray content = split < 0 ? input : input.left(split);
    const QByteArray archive = split < 0 ? fallback : input.mid(split + 1);

    PlenarMetadataAttributes attributes{nullptr, count, countList, count};
    PlenarImporter importer(QStringLiteral("/fuzz.plenar"), QStringLiteral(PlenarImporterContentType), &attributes);
    // As GetMetadataForFile runs the steps, over the bytes at hand.
    bool archiveRead = false;
    try {
        archiveRead = importer.extractMetadataFromArchiveData(archive);
    } catch (const std::exception&) {
    }
    if (archiveRead && (importer.spotlightSearch() & 2)) {
        QBuffer device(&content);
        device.open(QIODevice::ReadOnly);
        sink = sink + std::size_t(importer.parseMetadataFromContentDevice(device));
    }
    return 0;
}
