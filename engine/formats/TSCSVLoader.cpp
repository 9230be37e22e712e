#include "TSCSVLoader.h"

#include "Exception.h"
#include "TSCSVScanner.h"
#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSLoaderProtocol.h"
#include "TSParser.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextCodec.h"
#include "TSTextFormatter.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPair>
#include <algorithm>
#include <functional>

namespace {

// Bytes read and decoded per step.
constexpr qint64 ChunkSize = 1 << 20;

// Files open through the workbook's reader dispatch by extension "csv" and the CSV type.
const bool readerRegistered = [] {
    TSDocument::setReader(QStringLiteral("TSCSVLoader"), [](const QString& path, QVariantMap*) {
        return TSCSVLoader::documentWithPath(path, nullptr, -1);
    });
    return true;
}();

bool hasLeadingZeros(const QString& text)
{
    if (text.size() < 2 || text[0] != u'0')
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

enum class ValueFormat { Text, Time, Date, Percent, Scientific };

} // namespace

// Styles converted to one format, by source style and format: a file of a million dates
// shares one date style.
struct TSCSVLoader::StyleCache {
    QHash<QPair<const TSStyle*, int>, Ref<TSStyle>> styles;
    // The sources stay alive while their conversions are listed.
    QList<Ref<TSStyle>> sources;

    TSStyle* converted(TSStyle* source, ValueFormat kind)
    {
        const QPair<const TSStyle*, int> key{source, int(kind)};
        if (const auto found = styles.constFind(key); found != styles.cend())
            return found->get();
        Ref<TSFormatter> format;
        switch (kind) {
        case ValueFormat::Text:
            format = TSTextFormatter::formatter();
            break;
        case ValueFormat::Time:
            format = TSDateFormatter::formatterWithDateStyle(0, 2);
            break;
        case ValueFormat::Date:
            format = TSDateFormatter::formatter();
            break;
        case ValueFormat::Percent:
            format = TSPercentFormatter::formatter();
            break;
        case ValueFormat::Scientific:
            format = TSScientificFormatter::formatter();
            break;
        }
        Ref<TSStyle> style = source->convertStyleToFormat(format.get());
        sources.append(Ref<TSStyle>(source));
        styles.insert(key, style);
        return style.get();
    }
};

// Hands the scanner's fields and rows to the loader.
class TSCSVLoader::Builder : public TSCSVScanner::Handler {
public:
    Builder(TSCSVLoader* loader, qint64 lines)
        : m_loader(loader)
        , m_lines(double(std::max<qint64>(lines, 1)))
    {
    }
    void field(const QString& text, int column, int row) override { m_loader->setCellContent(text, column, row); }
    void rowEnded(int rows) override { m_loader->setProgress(float(rows / m_lines * 0.9)); }

private:
    TSCSVLoader* m_loader;
    double m_lines;
};

TSCSVLoader::TSCSVLoader()
    : m_columnDelimiter(TSCSVSettings::separator())
    , m_document(makeRef<TSDocument>())
    , m_sheet(makeRef<TSSheet>())
    , m_styles(std::make_unique<StyleCache>())
{
    m_document->addSheet(m_sheet.get());
    m_document->parser()->setMaxSignificantDigitsForNumbers(15);
}

TSCSVLoader::~TSCSVLoader() = default;

TSDocument* TSCSVLoader::document() const
{
    return m_document.get();
}

void TSCSVLoader::setDocument(TSDocument* document)
{
    m_document = document;
}

TSSheet* TSCSVLoader::sheet() const
{
    return m_sheet.get();
}

void TSCSVLoader::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
}

Ref<TSDocument> TSCSVLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, int previewRows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return nullptr;
    auto loader = makeRef<TSCSVLoader>();
    loader->setDelegate(delegate);
    if (!loader->loadDevice(&file, previewRows)) {
        loader->document()->close();
        return nullptr;
    }
    return loader->finishDocument();
}

Ref<TSDocument> TSCSVLoader::documentWithData(const QByteArray& data, TSLoaderProtocol* delegate, int previewRows)
{
    setDelegate(delegate);
    if (!loadStringData(data, previewRows)) {
        m_document->close();
        return nullptr;
    }
    return finishDocument();
}

Ref<TSDocument> TSCSVLoader::documentWithString(QStringView text, TSLoaderProtocol* delegate, int previewRows)
{
    setDelegate(delegate);
    loadString(text, previewRows);
    return finishDocument();
}

Ref<TSDocument> TSCSVLoader::finishDocument()
{
    // Later editing takes numbers of any length; the sheet ends where the data ends.
    m_document->parser()->setMaxSignificantDigitsForNumbers(-1);
    if (!m_sheet->columns().isEmpty())
        m_sheet->setMaxColumns(int(m_sheet->columns().size()) - 1);
    if (!m_sheet->rows().isEmpty())
        m_sheet->setMaxRows(int(m_sheet->rows().size()) - 1);
    return m_document;
}

bool TSCSVLoader::loadStringData(const QByteArray& data, int previewRows)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return loadDevice(&buffer, previewRows);
}

namespace {

// Decodes the device's bytes chunk by chunk and hands each piece of text on; false when the
// bytes do not decode or the receiver wants no more.
bool decodeDevice(QIODevice* device, quint32 encoding, const std::function<bool(QStringView)>& receive)
{
    TSTextCodec codec(encoding);
    if (!codec.isValid())
        return false;
    QString text;
    for (;;) {
        const QByteArray bytes = device->read(ChunkSize);
        const bool last = bytes.isEmpty() || device->atEnd();
        text.clear();
        if (!codec.toUnicode(bytes, last, &text))
            return false;
        if (!receive(text) || last)
            return true;
    }
}

} // namespace

bool TSCSVLoader::loadDevice(QIODevice* device, int previewRows)
{
    const quint32 encoding = TSCSVSettings::encoding();
    // A first pass decodes everything once: bytes that do not decode make no document, and
    // the line end holds for the whole text.
    TSCSVScanner::LineEndDetector detector;
    const bool decodes = decodeDevice(device, encoding, [&detector](QStringView text) {
        detector.feed(text);
        return true;
    });
    if (!decodes || !device->seek(0))
        return false;

    const QString separator = m_columnDelimiter.isEmpty() ? QStringLiteral(",") : m_columnDelimiter;
    Builder builder(this, detector.lineCount());
    TSCSVScanner scanner(separator[0], detector.lineEnd(), &builder, previewRows);
    if (!decodeDevice(device, encoding, [&scanner](QStringView text) { return scanner.feed(text); }))
        return false;
    scanner.finish();
    setProgress(1.0f);
    return true;
}

bool TSCSVLoader::loadString(QStringView text, int previewRows)
{
    if (text.isEmpty())
        return true;
    TSCSVScanner::LineEndDetector detector;
    detector.feed(text);
    const QString separator = m_columnDelimiter.isEmpty() ? QStringLiteral(",") : m_columnDelimiter;
    Builder builder(this, detector.lineCount());
    TSCSVScanner scanner(separator[0], detector.lineEnd(), &builder, previewRows);
    scanner.feed(text);
    scanner.finish();
    setProgress(1.0f);
    return true;
}

void TSCSVLoader::setCellContent(const QString& text, int column, int row)
{
    TSSheet* sheet = m_sheet.get();
    // The sheet grows in steps, not cell by cell.
    while (column > sheet->maxColumns())
        sheet->setMaxColumns(sheet->maxColumns() + 26);
    while (row > sheet->maxRows())
        sheet->setMaxRows(sheet->maxRows() + 256);
    TSCell* cell = sheet->cellAtColumnIndex(column, row);
    if (!cell && text.isEmpty())
        return;
    if (hasLeadingZeros(text)) {
        cell = sheet->createCellAtColumnIndex(column, row);
        TSStyle* style = cell->style() ? cell->style() : sheet->defaultStyle();
        cell->setStyle(m_styles->converted(style, ValueFormat::Text));
    }
    try {
        // A field's own leading apostrophe is text, not the typist's mark that forces text.
        sheet->setCellContent(text.startsWith(u'\'') ? u'\'' + text : text, column, row);
    } catch (const Exception&) {
        // A formula the workbook refuses (a cycle among the file's cells) stays as its text,
        // and the rest of the file still loads.
        sheet->setCellExpression(TSExprString::stringWithString(text).get(), column, row, false);
    }
    cell = sheet->cellAtColumnIndex(column, row);
    if (!cell || !cell->style() || !dynamic_cast<TSStandardFormatter*>(cell->style()->format()))
        return;
    // A value the general format would show as a plain number keeps the form it was
    // written in.
    const TSExpression* value = cell->expression();
    ValueFormat kind;
    if (dynamic_cast<const TSExprTime*>(value))
        kind = ValueFormat::Time;
    else if (dynamic_cast<const TSExprDate*>(value))
        kind = ValueFormat::Date;
    else if (dynamic_cast<const TSExprPercent*>(value))
        kind = ValueFormat::Percent;
    else if (dynamic_cast<const TSExprScientific*>(value))
        kind = ValueFormat::Scientific;
    else
        return;
    cell->setStyle(m_styles->converted(cell->style(), kind));
}

void TSCSVLoader::setProgress(float progress)
{
    if (m_delegate)
        m_delegate->setProgress(progress);
}
