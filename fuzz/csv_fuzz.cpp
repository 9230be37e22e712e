// libFuzzer entry point over the CSV import (see CMakeLists.txt here for how to build and run
// it; the normal build replays the corpus in corpus/csv as a test). The first byte of the
// input picks the encoding, the separator and the size of the pieces; the rest are the file's
// bytes. Decoding and scanning piece by piece must give exactly what they give at once, and
// the whole load must end without a fault; a file that does not decode is an expected answer.

#include "TSCSVLoader.h"
#include "TSCSVScanner.h"
#include "TSCSVSettings.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSTextCodec.h"
#include "UserDefaults.h"

#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr quint32 Encodings[] = {
    TSTextCodec::UTF8,         TSTextCodec::ASCII,           TSTextCodec::ISOLatin1,
    TSTextCodec::Unicode,      TSTextCodec::UTF16LittleEndian, TSTextCodec::UTF16BigEndian,
    TSTextCodec::ShiftJIS,     TSTextCodec::JapaneseEUC,     TSTextCodec::NonLossyASCII,
    TSTextCodec::MacOSRoman,   TSTextCodec::Symbol,          TSTextCodec::NEXTSTEP,
    TSTextCodec::WindowsCP1252, TSTextCodec::ISOLatin2,      TSTextCodec::WindowsCP1251,
    TSTextCodec::WindowsCP1250,
};
constexpr char16_t Separators[] = {u',', u';', u'\t', u'|'};

using Field = std::tuple<int, int, QString>;

struct Fields : TSCSVScanner::Handler {
    std::vector<Field> fields;
    std::vector<int> rows;
    void field(const QString& text, int column, int row) override { fields.emplace_back(column, row, text); }
    void rowEnded(int count) override { rows.push_back(count); }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text of the bytes decoded at once, or in pieces of `piece` bytes; null when they do not
// decode.
QString decode(QByteArrayView bytes, quint32 encoding, qsizetype piece)
{
    TSTextCodec codec(encoding);
    QString text;
    qsizetype offset = 0;
    do {
        const qsizetype length = std::min(piece, bytes.size() - offset);
        if (!codec.toUnicode(bytes.sliced(offset, length), offset + length == bytes.size(), &text))
            return QString();
        offset += length;
    } while (offset < bytes.size());
    return text.isNull() ? QStringLiteral("") : text;
}

Fields scan(QStringView text, QChar separator, const QString& lineEnd, qsizetype piece, int previewRows)
{
    Fields fields;
    TSCSVScanner scanner(separator, lineEnd, &fields, previewRows);
    for (qsizetype offset = 0; offset < text.size(); offset += piece)
        if (!scanner.feed(text.sliced(offset, std::min(piece, text.size() - offset))))
            break;
    scanner.finish();
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    // The encoding travels as a user default: a file of this run's own, not the user's.
    static QTemporaryDir defaults;
    UserDefaults::setStoragePath(defaults.filePath(QStringLiteral("defaults")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const quint32 encoding = Encodings[choice % std::size(Encodings)];
    const QChar separator(Separators[(choice >> 4) % std::size(Separators)]);
    const qsizetype piece = 1 + (choice >> 6) * 3;
    const int previewRows = choice & 0x08 ? 3 : -1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Decoding: a character split between pieces comes out whole, and a failure is a failure
    // whichever way the bytes come.
    const QString whole = decode(bytes, encoding, qMax<qsizetype>(1, bytes.size()));
    const QString pieces = decode(bytes, encoding, piece);
    check(whole.isNull() == pieces.isNull());
    check(whole == pieces);

    if (!whole.isNull()) {
        TSCSVScanner::LineEndDetector detector;
        detector.feed(whole);
        TSCSVScanner::LineEndDetector piecewise;
        for (qsizetype offset = 0; offset < whole.size(); offset += piece)
            piecewise.feed(QStringView(whole).sliced(offset, std::min(piece, whole.size() - offset)));
        check(detector.lineEnd() == piecewise.lineEnd());
        check(detector.lineCount() == piecewise.lineCount());
        const Fields once = scan(whole, separator, detector.lineEnd(), qMax<qsizetype>(1, whole.size()), previewRows);
        const Fields split = scan(whole, separator, detector.lineEnd(), piece, previewRows);
        check(once.fields == split.fields);
        check(once.rows == split.rows);
    }

    // The whole load, as a file of these bytes opens.
    static quint32 setEncoding = 0;
    if (std::exchange(setEncoding, encoding) != encoding)
        UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(encoding));
    auto loader = makeRef<TSCSVLoader>();
    loader->setColumnDelimiter(QString(separator));
    loader->setCellBudget(20000);
    if (Ref<TSDocument> document = loader->documentWithData(bytes.toByteArray(), nullptr, previewRows))
        document->close();
    return 0;
}
