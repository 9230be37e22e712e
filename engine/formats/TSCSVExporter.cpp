/*
 * Turns a sheet into delimited text in one pass, whatever the destination: a file, a byte array or
 * a check for characters an encoding would lose. Each public entry hands a device to writeTo,
 * which walks the visible rows and columns of the used area, gathers text and encodes it in
 * batches through one codec. Separator, line end and final line end are read from the settings on
 * each pass, while the encoding can be overridden per exporter. A file is committed only after the
 * whole pass has succeeded.
 */
#include "TSCSVExporter.h"

#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSLoaderProtocol.h"
#include "TSRow.h"
#include "TSSafeFile.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextCodec.h"
#include "TSFormatter.h"

#include <QBuffer>
#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {

// Rows written before their bytes go to the device.
constexpr int RowsPerWrite = 1024;

// A sheet writes itself as CSV through this exporter.
const bool exporterRegistered = [] {
    // Runs during static initialization, so the sheet type has its exporter without anyone calling
    // this code; the bool exists only to trigger the lambda.
    TSSheet::setExporter(TSCSVDocumentType,
                         [](TSSheet* sheet, const QString& path, TSLoaderProtocol* delegate, QVariantMap* error) {
                             return TSCSVExporter::exportSheet(sheet, path, delegate, error);
                         });
    return true;
}();

// Doubles each quote inside the surrounding pair: a"b becomes "a""b".
void appendQuoted(QString& line, const QString& text)
{
    line.append(u'"');
    for (const QChar c : text) {
        if (c == u'"')
            line.append(u'"');
        line.append(c);
    }
    line.append(u'"');
}

// Takes the text as UTF-8 and keeps the characters that another encoding cannot hold.
class LossFinder : public QIODevice {
public:
    // Opens itself at once, because QIODevice::write refuses a device that is not open.
    explicit LossFinder(quint32 encoding) : m_encoding(encoding) { open(QIODevice::WriteOnly); }
    const QString& lost() const { return m_lost; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // The decoder keeps its state between calls, so a UTF-8 sequence split over two writes
        // still decodes.
        const QString text = m_decoder.decode(QByteArrayView(data, size));
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair is tested as one character, since neither half can be encoded
            // alone.
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            check(QStringView(text).mid(i, length));
            i += length - 1;
        }
        return size;
    }

private:
    void check(QStringView character)
    {
        const char32_t key = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
        const auto known = m_holds.constFind(key);
        // A character is held if it survives encoding and decoding unchanged: one written as "?"
        // comes back different, while a real "?" comes back equal. The answer is cached by code
        // point, so the codec runs once per distinct character.
        const bool holds = known != m_holds.constEnd() ? *known
            : *m_holds.insert(key, TSTextCodec::decode(TSTextCodec::encode(character, m_encoding), m_encoding) == character);
        if (!holds && !m_lost.contains(character))
            m_lost += character;
    }

    quint32 m_encoding;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QHash<char32_t, bool> m_holds;
    QString m_lost;
};

} // namespace

TSCSVExporter::TSCSVExporter(TSSheet* sheet, TSLoaderProtocol* delegate)
    : m_delegate(delegate)
    , m_sheet(sheet)
{
}

TSCSVExporter::~TSCSVExporter() = default;

TSSheet* TSCSVExporter::sheet() const
{
    return m_sheet.get();
}

void TSCSVExporter::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
}

bool TSCSVExporter::exportSheet(TSSheet* sheet, const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)
{
    auto exporter = makeRef<TSCSVExporter>(sheet, delegate);
    return exporter->exportToPath(path, error);
}

bool TSCSVExporter::exportToPath(const QString& path, QVariantMap* error)
{
    TSSafeFile file(path);
    // The order matters: commit is reached only when every byte was accepted, so a failed pass
    // leaves an existing file alone.
    if (file.open(QIODevice::WriteOnly) && writeTo(&file) && file.commit())
        return true;
    if (error)
        *error = TSLoaderProtocol::errorWithReason(QStringLiteral("The CSV file could not be written."),
                                                   file.systemError() ? file.failureDetail() : QString());
    return false;
}

QByteArray TSCSVExporter::exportedData()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeTo(&buffer);
    return buffer.data();
}

quint32 TSCSVExporter::encoding() const
{
    return m_encoding.value_or(TSCSVSettings::encoding());
}

QString TSCSVExporter::charactersLostIn(quint32 encoding)
{
    if (!TSTextCodec(encoding).isValid())
        return QString();
    LossFinder finder(encoding);
    // Writing as UTF-8 for this pass lets the finder see the text before anything is lost. The
    // former value is put back afterwards, including "none set", so the default keeps applying.
    const std::optional<quint32> kept = std::exchange(m_encoding, TSTextCodec::UTF8);
    writeTo(&finder);
    m_encoding = kept;
    return finder.lost();
}

bool TSCSVExporter::writeTo(QIODevice* device)
{
    const QString separator = TSCSVSettings::separator();
    const QString lineEnd = TSCSVSettings::endOfLine();
    // Quoting covers every character a reader could take for structure; a backslash too,
    // since unquoted \' and \" are escapes on import.
    const QString triggers = separator + lineEnd + QStringLiteral("\"\r\n\\");
    // Nearly all text is settled by a table lookup; only characters from 128 up are searched for
    // in the trigger string. With ";" as separator, a;b is quoted and a,b is not.
    std::array<bool, 128> asciiTrigger{};
    for (const QChar c : triggers)
        if (c.unicode() < asciiTrigger.size())
            asciiTrigger[c.unicode()] = true;
    const auto needsQuotes = [&](const QString& text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < asciiTrigger.size() ? asciiTrigger[u] : triggers.contains(c))
                return true;
        }
        return false;
    };

    TSTextCodec codec(encoding());
    if (!codec.isValid())
        return false;
    TSSheet* sheet = m_sheet.get();
    // Without a sheet the bounds of -1 keep both loops from running, so the null pointer is never
    // used.
    const _TSPoint used = sheet ? sheet->usedColumnsRows() : _TSPoint{-1, -1};
    // The visible columns of the used area, in order; a null entry has no column object.
    QList<TSColumn*> columns;
    // Runs parallel to the column list, because hidden columns shift positions: with column 1
    // hidden, position 1 stands for column 2.
    QList<int> columnIndexes;
    for (int c = 0; c <= used.column; ++c) {
        TSColumn* column = sheet->columnAtIndex(c);
        if ((column ? column : sheet->defaultColumn())->isHidden())
            continue;
        columns.append(column);
        columnIndexes.append(c);
    }

    QString text;
    bool rowWritten = false;
    int pendingRows = 0;
    const auto flush = [&](bool last) {
        // One codec serves all batches, and only the final call tells it that the text ends. A
        // short or failed write counts as failure.
        const QByteArray bytes = codec.fromUnicode(text, last);
        text.clear();
        pendingRows = 0;
        return device->write(bytes) == bytes.size();
    };
    for (int r = 0; r <= used.row; ++r) {
        TSRow* row = sheet->rowAtIndex(r);
        if ((row ? row : sheet->defaultRow())->isHidden())
            continue;
        // The line end goes before each written row but the first, so hidden rows leave no blank
        // line. A flag is needed because the text is also empty after a flush or an empty first
        // row.
        if (rowWritten)
            text.append(lineEnd);
        rowWritten = true;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            if (k > 0)
                text.append(separator);
            // Read where it stands: a cell kept as its parts is not made to be written.
            const TSRowCells::Entry* entry = row && columns[k] ? row->cells().find(columns[k]->hashId()) : nullptr;
            // The separator is already written, so skipping a cell still leaves its empty field,
            // as in a,,c.
            if (!entry)
                continue;
            const TSRowCells::Parts* parts = entry->parts();
            const TSCell* cell = entry->cell();
            if (cell && cell->isEmpty())
                continue;
            // A merged block's text belongs to its anchor, not to every cell it covers.
            if (cell && cell->isMergedCell() && (cell->point().column != columnIndexes[k] || cell->point().row != r))
                continue;
            const QString display = parts ? parts->shownText(sheet) : cell->stringValue();
            const TSStyle* style = parts ? parts->style() : cell->style();
            const bool textFormat = style && style->format() && style->format()->kind() == TSFormatterKind::Text;
            if (textFormat || needsQuotes(display))
                appendQuoted(text, display);
            else
                text.append(display);
        }
        if (++pendingRows >= RowsPerWrite && !flush(false))
            return false;
    }
    if (TSCSVSettings::endsLastLine())
        text.append(lineEnd);
    // Made even when no text is pending, so that the codec can finish.
    return flush(true);
}
