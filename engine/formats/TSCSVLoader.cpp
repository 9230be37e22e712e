#include "TSCSVLoader.h"
#include "TSRow.h"

#include "Exception.h"
#include "TSCSVScanner.h"
#include "TSCellBudget.h"
#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSChangeController.h"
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
#include <QSet>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <algorithm>
#include <functional>

namespace {

// Bytes read and decoded per step; a preview of a few rows reads in smaller steps.
constexpr qint64 ChunkSize = 1 << 20;
constexpr qint64 PreviewChunkSize = 1 << 16;

// Files open through the workbook's reader dispatch by extension "csv" and the CSV type.
const bool readerRegistered = [] {
    TSDocument::setReader(QStringLiteral("TSCSVLoader"), [](const QString& path, QVariantMap* error) {
        return TSCSVLoader::documentWithPath(path, nullptr, -1, error);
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

// Thrown when a load passes its cell budget; ends the scan.
struct BudgetExceeded {};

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

// Short texts met again share one copy: a column of categories or codes repeats a handful of
// words down every row. Bounded, so that a file of distinct texts keeps no table of them all.
struct TSCSVLoader::SharedTexts {
    static constexpr qsizetype LongestShared = 32;
    static constexpr qsizetype MostShared = 1 << 16;
    QSet<QString> texts;

    QString shared(const QString& text)
    {
        if (text.size() > LongestShared || text.isEmpty())
            return text;
        // A field that begins like a number most often is one: it needs no copy of its text.
        const QChar first = text.front();
        if (first.isDigit() || first == u'-' || first == u'+' || first == u'.')
            return text;
        const auto found = texts.constFind(text);
        if (found != texts.constEnd())
            return *found;
        if (texts.size() < MostShared)
            texts.insert(text);
        return text;
    }
};

// Hands the scanner's fields and rows to the loader.
class TSCSVLoader::Builder : public TSCSVScanner::Handler {
public:
    Builder(TSCSVLoader* loader, qint64 lines)
        : m_loader(loader)
        , m_lines(double(std::max<qint64>(lines, 1)))
        , m_sharing(loader->m_document.get())
    {
    }
    void field(const QString& text, int column, int row) override { m_loader->setCellContent(text, column, row); }
    void rowEnded(int rows) override
    {
        // A finished row keeps its plain numbers light before the next one is read, and is
        // as high as its cells once.
        if (TSRow* row = m_loader->m_sheet->rowAtIndex(rows - 1)) {
            row->compactCells();
            m_loader->m_sheet->growRowHeightToCells(rows - 1);
        }
        m_loader->setProgress(float(rows / m_lines * 0.9));
    }

private:
    TSCSVLoader* m_loader;
    double m_lines;
    // While the rows are read, a column of =A1+1, =A2+1 ... keeps one formula for the run.
    TSDocument::SharingFormulas m_sharing;
};

TSCSVLoader::TSCSVLoader()
    : m_columnDelimiter(TSCSVSettings::separator())
    , m_document(makeRef<TSDocument>())
    , m_sheet(makeRef<TSSheet>())
    , m_styles(std::make_unique<StyleCache>())
    , m_texts(std::make_unique<SharedTexts>())
    , m_cellBudget(TSCellBudget::budget())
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

Ref<TSDocument> TSCSVLoader::documentWithPath(const QString& path, TSLoaderProtocol* delegate, int previewRows,
                                              QVariantMap* error)
{
    const auto fail = [error](const QVariantMap& reason) -> Ref<TSDocument> {
        if (error)
            *error = reason;
        return nullptr;
    };
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return fail(TSLoaderProtocol::errorWithReason(QStringLiteral("The file \"%1\" could not be read.").arg(name),
                                                      file.errorString()));
    if (file.size() == 0)
        return fail(TSLoaderProtocol::errorWithReason(QStringLiteral("The file \"%1\" is empty.").arg(name)));
    auto loader = makeRef<TSCSVLoader>();
    loader->setDelegate(delegate);
    if (!loader->loadDevice(&file, previewRows)) {
        loader->document()->close();
        return fail(loader->error());
    }
    return loader->finishDocument();
}

Ref<TSDocument> TSCSVLoader::documentWithData(const QByteArray& data, TSLoaderProtocol* delegate, int previewRows)
{
    setDelegate(delegate);
    if (data.isEmpty()) {
        m_error = TSLoaderProtocol::errorWithReason(QStringLiteral("The file is empty."));
        m_document->close();
        return nullptr;
    }
    if (!loadStringData(data, previewRows)) {
        m_document->close();
        return nullptr;
    }
    return finishDocument();
}

Ref<TSDocument> TSCSVLoader::documentWithString(QStringView text, TSLoaderProtocol* delegate, int previewRows)
{
    setDelegate(delegate);
    if (!loadString(text, previewRows)) {
        m_document->close();
        return nullptr;
    }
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

// Decodes the device's bytes chunk by chunk and hands each piece of text on until the
// receiver wants no more; false when the bytes do not decode.
bool decodeDevice(QIODevice* device, quint32 encoding, qint64 chunkSize, const std::function<bool(QStringView)>& receive)
{
    TSTextCodec codec(encoding);
    if (!codec.isValid())
        return false;
    QString text;
    for (;;) {
        const QByteArray bytes = device->read(chunkSize);
        const bool last = bytes.isEmpty() || device->atEnd();
        text.clear();
        if (!codec.toUnicode(bytes, last, &text))
            return false;
        if (!receive(text) || last)
            return true;
    }
}

bool isUTF16(quint32 encoding)
{
    return encoding == TSTextCodec::Unicode || encoding == TSTextCodec::UTF16BigEndian
        || encoding == TSTextCodec::UTF16LittleEndian;
}

// UTF-16 without a byte-order mark: text rarely holds a zero byte, while UTF-16 of Latin
// letters has one in every other place.
quint32 utf16WithoutMark(QByteArrayView head)
{
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    const qsizetype pairs = head.size() / 2;
    for (qsizetype i = 0; i < pairs * 2; ++i)
        if (head[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    if (pairs == 0)
        return 0;
    if (oddZeros * 4 >= pairs && evenZeros * 16 <= oddZeros)
        return TSTextCodec::UTF16LittleEndian;
    if (evenZeros * 4 >= pairs && oddZeros * 16 <= evenZeros)
        return TSTextCodec::UTF16BigEndian;
    return 0;
}

} // namespace

bool TSCSVLoader::loadDevice(QIODevice* device, int previewRows)
{
    m_error.clear();
    const quint32 wanted = TSCSVSettings::encoding();
    const QByteArray head = device->peek(4096);
    quint32 encoding = wanted;
    qint64 start = 0;
    QVariantMap warning;
    if (head.startsWith("\xEF\xBB\xBF")) {
        encoding = TSTextCodec::UTF8;
        start = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        encoding = TSTextCodec::UTF16LittleEndian;
        start = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        encoding = TSTextCodec::UTF16BigEndian;
        start = 2;
    } else if (const quint32 utf16 = utf16WithoutMark(head); utf16 && !isUTF16(wanted)) {
        encoding = utf16;
        warning = TSLoaderProtocol::warningWithReason(
            QStringLiteral("The file is not text in the encoding %1.").arg(TSTextCodec::displayName(wanted)),
            QStringLiteral("It was read as %1.").arg(TSTextCodec::displayName(utf16)));
    }
    // A first pass decodes everything once: bytes that do not decode make no document, and
    // the line end holds for the whole text. A preview decodes only the lines it shows (and
    // one more), so that a change of its settings never reads a large file whole.
    const bool preview = previewRows > 0;
    const qint64 chunkSize = preview ? PreviewChunkSize : ChunkSize;
    TSCSVScanner::LineEndDetector detector;
    const auto decodes = [&](quint32 candidate) {
        detector = {};
        return device->seek(start) && decodeDevice(device, candidate, chunkSize, [&](QStringView text) {
                   detector.feed(text);
                   return !preview || detector.lineCount() <= qint64(previewRows) + 1;
               });
    };
    if (!decodes(encoding)) {
        if (encoding != wanted || wanted == TSTextCodec::UTF8 || !decodes(TSTextCodec::UTF8)) {
            m_error = TSLoaderProtocol::errorWithReason(
                QStringLiteral("The file is not text in the encoding %1.").arg(TSTextCodec::displayName(encoding)));
            return false;
        }
        warning = TSLoaderProtocol::warningWithReason(
            QStringLiteral("The file is not text in the encoding %1.").arg(TSTextCodec::displayName(wanted)),
            QStringLiteral("It was read as %1.").arg(TSTextCodec::displayName(TSTextCodec::UTF8)));
        encoding = TSTextCodec::UTF8;
    }
    if (!device->seek(start))
        return false;
    if (!warning.isEmpty() && m_delegate)
        m_delegate->openDocumentWarning(warning);

    const QString separator = m_columnDelimiter.isEmpty() ? QStringLiteral(",") : m_columnDelimiter;
    Builder builder(this, preview ? std::min<qint64>(detector.lineCount(), previewRows) : detector.lineCount());
    TSCSVScanner scanner(separator[0], detector.lineEnd(), &builder, previewRows);
    try {
        const bool decoded = decodeDevice(device, encoding, chunkSize, [&scanner](QStringView text) { return scanner.feed(text); });
        if (decoded)
            scanner.finish();
        endTransaction();
        if (!decoded) {
            // Only a preview meets bytes its first pass did not decode: a quoted field ran
            // past the lines it looked at.
            m_error = TSLoaderProtocol::errorWithReason(
                QStringLiteral("The file is not text in the encoding %1.").arg(TSTextCodec::displayName(encoding)));
            return false;
        }
    } catch (const BudgetExceeded&) {
        endTransaction();
        m_error = TSCellBudget(m_cellBudget).exceededError();
        return false;
    }
    setProgress(1.0f);
    return true;
}

bool TSCSVLoader::loadString(QStringView text, int previewRows)
{
    m_error.clear();
    if (text.isEmpty())
        return true;
    TSCSVScanner::LineEndDetector detector;
    detector.feed(text);
    const QString separator = m_columnDelimiter.isEmpty() ? QStringLiteral(",") : m_columnDelimiter;
    Builder builder(this, detector.lineCount());
    TSCSVScanner scanner(separator[0], detector.lineEnd(), &builder, previewRows);
    try {
        scanner.feed(text);
        scanner.finish();
        endTransaction();
    } catch (const BudgetExceeded&) {
        endTransaction();
        m_error = TSCellBudget(m_cellBudget).exceededError();
        return false;
    }
    setProgress(1.0f);
    return true;
}

void TSCSVLoader::warnColumnLimit()
{
    if (m_columnLimitReported)
        return;
    m_columnLimitReported = true;
    if (m_delegate)
        m_delegate->openDocumentWarningSheet(
            TSLoaderProtocol::warningWithMessage(QStringLiteral("Columns beyond column %@ were not read."), {MaximumColumns}),
            m_sheet.get(), nullptr, nullptr);
}

QString TSCSVLoader::withoutNulCharacters(const QString& text, int column, int row)
{
    QString clean = text;
    clean.remove(QChar(u'\0'));
    if (!m_nulCharactersReported && m_delegate) {
        m_nulCharactersReported = true;
        m_delegate->openDocumentWarningSheet(
            TSLoaderProtocol::warningWithReason(
                QStringLiteral("The file holds NUL characters, which were left out."),
                QStringLiteral("The first was in column %1 of row %2. The file may be damaged, or not be a text file.")
                    .arg(column + 1)
                    .arg(row + 1)),
            m_sheet.get(), nullptr, nullptr);
    }
    return clean;
}

namespace {

// Typed input makes a formula of a text whose first non-blank character is "=" only.
bool isFormulaText(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'=')
            return true;
        if (!c.isSpace())
            return false;
    }
    return false;
}

} // namespace

void TSCSVLoader::setCellContent(const QString& field, int column, int row)
{
    const QString text = field.contains(QChar(u'\0')) ? withoutNulCharacters(field, column, row) : field;
    TSSheet* sheet = m_sheet.get();
    if (column >= MaximumColumns) {
        if (!text.isEmpty())
            warnColumnLimit();
        return;
    }
    // The sheet grows in steps, not cell by cell.
    while (column > sheet->maxColumns())
        sheet->setMaxColumns(sheet->maxColumns() + 26);
    while (row > sheet->maxRows())
        sheet->setMaxRows(sheet->maxRows() + 256);
    TSCell* cell = sheet->cellAtColumnIndex(column, row);
    if (!cell && text.isEmpty())
        return;
    if (!cell && ++m_cellsStored > m_cellBudget)
        throw BudgetExceeded{};
    if (hasLeadingZeros(text)) {
        cell = sheet->createCellAtColumnIndex(column, row);
        TSStyle* style = cell->style() ? cell->style() : sheet->defaultStyle();
        cell->setStyle(m_styles->converted(style, ValueFormat::Text));
    }
    // A field's own leading apostrophe is text, not the typist's mark that forces text.
    const QString content = text.startsWith(u'\'') ? u'\'' + text : m_texts->shared(text);
    if (!m_formulaRead && isFormulaText(content))
        m_formulaRead = true;
    try {
        Ref<TSExpression> expression = sheet->contentExpressionAtColumnIndex(content, column, row);
        // A new plain number or text goes straight into its row as the parts the row would
        // keep, before and after formulas alike. Until a formula is read no cell has a
        // reader, and any other value is evaluated within the load's one transaction.
        if (!cell && expression && (keepPlain(expression.get(), column, row) || (!m_formulaRead && storeUnread(expression.get(), column, row))))
            return;
        sheet->setCellExpression(expression.get(), column, row, false);
        expression = nullptr;
        if (TSCell* written = sheet->cellAtColumnIndex(column, row))
            written->compactContent();
    } catch (const Exception&) {
        // A formula the workbook refuses (a cycle among the file's cells) stays as its text,
        // and the rest of the file still loads.
        sheet->setCellExpression(TSExprString::stringWithString(text).get(), column, row, false);
    }
    convertStyleToValue(column, row);
}

bool TSCSVLoader::keepPlain(TSExpression* expression, int column, int row)
{
    if (!expression->isPlainConstant())
        return false;
    TSSheet* sheet = m_sheet.get();
    TSStyle* style = sheet->styleAtColumnIndex(column, row);
    // A plain constant is a number node or a text node.
    return expression->isNumber()
        ? sheet->keepPlainNumberAtColumnIndex(column, row, style, expression->doubleValue())
        : sheet->keepPlainTextAtColumnIndex(column, row, style, static_cast<TSExprString*>(expression)->string());
}

bool TSCSVLoader::storeUnread(TSExpression* expression, int column, int row)
{
    TSSheet* sheet = m_sheet.get();
    TSCell* cell = sheet->createCellAtColumnIndex(column, row);
    if (!cell)
        return false;
    if (!m_transaction) {
        m_transaction = makeRef<TSChangeController>();
        m_transaction->beginWithObject(nullptr);
        m_transaction->setCheckCircular(false);
    }
    cell->setExpressionWithController(expression, m_transaction.get());
    cell->compactContent();
    convertStyleToValue(column, row);
    return true;
}

void TSCSVLoader::endTransaction()
{
    if (Ref<TSChangeController> transaction = std::move(m_transaction))
        transaction->fireChanges();
}

void TSCSVLoader::convertStyleToValue(int column, int row)
{
    TSCell* cell = m_sheet->cellAtColumnIndex(column, row);
    // A plain number or text is written as it is shown.
    if (!cell || cell->hasPlainConstant() || !cell->style() || !dynamic_cast<TSStandardFormatter*>(cell->style()->format()))
        return;
    // A value the general format would show as a plain number keeps the form it was
    // written in. A shared formula is none of these, and stays shared.
    const TSExpression* value = cell->heldFormula();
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
