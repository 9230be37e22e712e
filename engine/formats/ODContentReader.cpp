#include "ODContentReader.h"

#include "ODLoader.h"
#include "TSXMLElement.h"

#include <QDebug>

#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

namespace {

const QString Spreadsheet = QStringLiteral("office:spreadsheet");
const QString Body = QStringLiteral("office:body");
const QString AutomaticStyles = QStringLiteral("office:automatic-styles");
const QString TableName = QStringLiteral("table:table");
const QString TableRow = QStringLiteral("table:table-row");
const QString TableColumn = QStringLiteral("table:table-column");
const QString TableCell = QStringLiteral("table:table-cell");
const QString CoveredCell = QStringLiteral("table:covered-table-cell");
const QString HeaderRows = QStringLiteral("table:table-header-rows");
const QString Annotation = QStringLiteral("office:annotation");

// Events travel in batches, and the reader runs at most this many batches ahead, so that
// memory follows the batches, not the file.
constexpr std::size_t BatchSize = 256;
constexpr std::size_t MaximumBatches = 8;
// The inflated bytes go to the parse in pieces of about this size, as many at most ahead.
constexpr qsizetype PieceSize = 256 * 1024;
constexpr std::size_t MaximumPieces = 8;

// Thrown into the parse when the caller gives up.
struct Stopped : std::exception {
    const char* what() const noexcept override { return "the import was given up"; }
};

// Groups that hold rows or columns of their table.
bool isRowGroup(const QString& name)
{
    return name == HeaderRows || name == QLatin1String("table:table-rows") || name == QLatin1String("table:table-row-group");
}

bool isColumnGroup(const QString& name)
{
    return name == QLatin1String("table:table-header-columns") || name == QLatin1String("table:table-columns")
        || name == QLatin1String("table:table-column-group");
}

// A number in the plain form files write ("-12.5", "3E-05"), read straight from the text;
// false for anything else, which the general reader takes.
bool readPlainNumber(QStringView text, double& number)
{
    char buffer[64];
    const qsizetype length = text.size();
    if (length == 0 || length >= qsizetype(sizeof buffer))
        return false;
    qsizetype i = 0;
    if (text[0] == u'-')
        buffer[i++] = '-';
    const auto copyDigits = [&] {
        const qsizetype begin = i;
        while (i < length && text[i] >= u'0' && text[i] <= u'9') {
            buffer[i] = char(text[i].unicode());
            ++i;
        }
        return int(i - begin);
    };
    if (copyDigits() == 0)
        return false;
    if (i < length && text[i] == u'.') {
        buffer[i++] = '.';
        if (copyDigits() == 0)
            return false;
    }
    if (i < length && (text[i] == u'e' || text[i] == u'E')) {
        buffer[i++] = 'e';
        if (i < length && (text[i] == u'-' || text[i] == u'+')) {
            buffer[i] = char(text[i].unicode());
            ++i;
        }
        if (copyDigits() == 0)
            return false;
    }
    if (i != length)
        return false;
    const auto [end, error] = std::from_chars(buffer, buffer + length, number);
    return error == std::errc() && end == buffer + length && std::isfinite(number);
}

// The number of a value text: the plain form directly, anything else through the general reader.
std::optional<double> numberOfValue(const QString& text)
{
    double number = 0.0;
    if (readPlainNumber(text, number))
        return number;
    bool ok = false;
    number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

ODCellRun::ValueKind valueKindOf(const QString& type, const QString& dateValue)
{
    using Kind = ODCellRun::ValueKind;
    if (type == QLatin1String("float"))
        return Kind::Float;
    if (type == QLatin1String("currency"))
        return Kind::Currency;
    if (type == QLatin1String("percentage"))
        return Kind::Percentage;
    if (type == QLatin1String("date"))
        return dateValue.contains(u'T') ? Kind::DateTime : Kind::Date;
    if (type == QLatin1String("time"))
        return Kind::Time;
    return Kind::Other;
}

// Whether a cell's content comes from its text: not when a formula or a value gives it.
bool cellTakesText(const TSXMLElement* cell)
{
    // One pass over the attributes: this runs for every cell element.
    QString type;
    bool value = false, dateValue = false, timeValue = false;
    for (const auto& [name, text] : cell->attributes()) {
        if (name == QLatin1String("table:formula"))
            return false;
        if (name == QLatin1String("office:value-type"))
            type = text.toString();
        else if (name == QLatin1String("office:value"))
            value = true;
        else if (name == QLatin1String("office:date-value"))
            dateValue = true;
        else if (name == QLatin1String("office:time-value"))
            timeValue = true;
    }
    if (type == QLatin1String("float") || type == QLatin1String("currency") || type == QLatin1String("percentage"))
        return !value;
    if (type == QLatin1String("date"))
        return !dateValue;
    if (type == QLatin1String("time"))
        return !timeValue;
    return true;
}

bool isElement(const Ref<TSXMLNode>& node)
{
    return node->kind() == TSXMLNode::Element;
}

// The text of a cell's children: paragraphs joined by line ends, "text:s" as blanks. Notes
// are left out: they are the cell's comment, not its text.
void gatherText(const TSXMLNode* node, QString& text)
{
    if (node->kind() == TSXMLNode::Text) {
        text += static_cast<const TSXMLText*>(node)->text();
        if (text.isNull())
            text = QLatin1String("");
        return;
    }
    const auto* element = static_cast<const TSXMLElement*>(node);
    const QString& name = element->name();
    if (name == Annotation)
        return;
    if (name == QLatin1String("text:p") && !text.isNull())
        text += u'\n';
    else if (name == QLatin1String("text:s"))
        text += QString(std::clamp(ODLoader::intFromString(element->valueForAttribute(QStringLiteral("text:c")), 1), 0, 1024), u' ');
    else if (name == QLatin1String("text:tab"))
        text += u'\t';
    else if (name == QLatin1String("text:line-break"))
        text += u'\n';
    for (const Ref<TSXMLNode>& child : element->elements())
        gatherText(child.get(), text);
    if (text.isNull())
        text = QLatin1String("");
}

// The blank the XML reader makes of white space between a cell's elements (pretty-printed
// packages): a cell's text lives in its paragraphs, so it is no part of it.
bool isLayoutBlank(const TSXMLNode* node)
{
    return node->kind() == TSXMLNode::Text && static_cast<const TSXMLText*>(node)->text() == QLatin1String(" ");
}

// A note's paragraphs without its author and date.
QString annotationText(const TSXMLElement* annotation)
{
    QString text;
    for (const Ref<TSXMLNode>& child : annotation->elements()) {
        if (!isElement(child))
            continue;
        const QString& name = static_cast<const TSXMLElement*>(child.get())->name();
        if (name.startsWith(QLatin1String("dc:")) || name.startsWith(QLatin1String("meta:")))
            continue;
        gatherText(child.get(), text);
    }
    return text;
}

ODCellRun readCell(const TSXMLElement* element)
{
    ODCellRun cell;
    cell.repeat = std::max(1, ODLoader::intFromString(element->valueForAttribute(QStringLiteral("table:number-columns-repeated")), 1));
    if (element->name() == CoveredCell) {
        cell.covered = true;
        return cell;
    }
    QString valueType;
    QString dateValue;
    for (const auto& [name, value] : element->attributes()) {
        if (name == QLatin1String("table:formula"))
            cell.formula = value.toString();
        else if (name == QLatin1String("office:value-type"))
            valueType = value.toString();
        else if (name == QLatin1String("table:style-name"))
            cell.styleName = value.toString();
        else if (name == QLatin1String("table:number-columns-spanned"))
            cell.columnsSpanned = std::max(1, ODLoader::intFromString(value.toString(), 1));
        else if (name == QLatin1String("table:number-rows-spanned"))
            cell.rowsSpanned = std::max(1, ODLoader::intFromString(value.toString(), 1));
        else if (name == QLatin1String("office:date-value"))
            dateValue = value.toString();
    }
    using Kind = ODCellRun::ValueKind;
    // The date attribute as written decides the format, formula or not.
    cell.kind = valueKindOf(valueType, dateValue);
    if (cell.formula.isNull()) {
        if (cell.kind == Kind::Float || cell.kind == Kind::Currency || cell.kind == Kind::Percentage) {
            cell.value = element->valueForAttribute(QStringLiteral("office:value"));
            if (!cell.value.isNull())
                cell.number = numberOfValue(cell.value);
        } else if (cell.kind == Kind::Date || cell.kind == Kind::DateTime) {
            cell.value = dateValue;
        } else if (cell.kind == Kind::Time) {
            cell.value = element->valueForAttribute(QStringLiteral("office:time-value"));
        }
    }
    const bool needsText = cell.formula.isNull() && cell.value.isNull();
    for (const Ref<TSXMLNode>& child : element->elements()) {
        if (isElement(child) && static_cast<TSXMLElement*>(child.get())->name() == Annotation) {
            cell.comment = annotationText(static_cast<TSXMLElement*>(child.get()));
            if (cell.comment.isNull())
                cell.comment = QLatin1String("");
        } else if (needsText && !isLayoutBlank(child.get())) {
            gatherText(child.get(), cell.text);
        }
    }
    return cell;
}

// The row's attributes and cells; other children are reported and left out.
ODRowRecord readRow(const TSXMLElement* element)
{
    ODRowRecord row;
    row.styleName = element->valueForAttribute(QStringLiteral("table:style-name"));
    row.defaultCellStyleName = element->valueForAttribute(QStringLiteral("table:default-cell-style-name"));
    row.extra = std::max(0, ODLoader::intFromString(element->valueForAttribute(QStringLiteral("table:number-rows-repeated")), 1) - 1);
    for (const Ref<TSXMLNode>& child : element->elements()) {
        if (!isElement(child))
            continue;
        const auto* cell = static_cast<const TSXMLElement*>(child.get());
        if (cell->name() != TableCell && cell->name() != CoveredCell) {
            qWarning().noquote() << QStringLiteral("Unsupported element:%1!").arg(cell->name());
            continue;
        }
        row.cells.push_back(readCell(cell));
        row.hasContent = row.hasContent || row.cells.back().hasContent();
    }
    return row;
}

} // namespace

ODContentReader::ODContentReader(Source source)
    : m_source(std::move(source))
{
    // The parser's global state is set up once, before any thread parses.
    xmlInitParser();
    m_inflater = std::thread([this] { inflate(); });
    m_thread = std::thread([this] { run(); });
}

ODContentReader::~ODContentReader()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
    if (m_inflater.joinable())
        m_inflater.join();
}

bool ODContentReader::next(std::vector<ODContentEvent>& events)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_batches.empty() || m_finished; });
    if (m_batches.empty()) {
        events.clear();
        return false;
    }
    events = std::move(m_batches.front());
    m_batches.pop_front();
    m_changed.notify_all();
    return true;
}

bool ODContentReader::succeeded() const
{
    std::lock_guard lock(m_mutex);
    return m_finished && m_succeeded && !m_stopped;
}

void ODContentReader::stop()
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return;
    m_stopped = true;
    m_changed.notify_all();
}

// The inflating thread: pieces of the member, in order, until the parse has had enough.
void ODContentReader::inflate()
{
    Piece piece;
    const auto send = [this](Piece& next) {
        std::unique_lock lock(m_piecesMutex);
        m_piecesChanged.wait(lock, [this] { return m_pieces.size() < MaximumPieces || m_parseEnded; });
        if (m_parseEnded)
            return false;
        m_pieces.push_back(std::exchange(next, {}));
        m_piecesChanged.notify_all();
        return true;
    };
    bool readToEnd = false;
    try {
        readToEnd = m_source([&](const char* bytes, qsizetype length, float progress) {
            if (piece.bytes.isEmpty())
                piece.bytes.reserve(PieceSize + length);
            piece.bytes.append(bytes, length);
            piece.progress = progress;
            return piece.bytes.size() < PieceSize || send(piece);
        });
        if (readToEnd && !piece.bytes.isEmpty())
            readToEnd = send(piece);
    } catch (const std::exception& exception) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: %1").arg(QString::fromLocal8Bit(exception.what()));
        readToEnd = false;
    }
    std::lock_guard lock(m_piecesMutex);
    m_inflated = true;
    m_readToEnd = readToEnd;
    m_piecesChanged.notify_all();
}

// The next piece for the parse; false once the member has been handed out whole.
bool ODContentReader::takeBytes(QByteArray& bytes, float& progress)
{
    std::unique_lock lock(m_piecesMutex);
    m_piecesChanged.wait(lock, [this] { return !m_pieces.empty() || m_inflated; });
    if (m_pieces.empty())
        return false;
    bytes = std::move(m_pieces.front().bytes);
    progress = m_pieces.front().progress;
    m_pieces.pop_front();
    m_piecesChanged.notify_all();
    return true;
}

void ODContentReader::run()
{
    bool succeeded = false;
    try {
        TSXMLLoader reader(this);
        QByteArray bytes;
        float progress = 0.0f;
        bool parsing = true;
        while (parsing && takeBytes(bytes, progress))
            parsing = reader.addData(bytes.constData(), bytes.size(), progress);
        bool readToEnd;
        {
            std::lock_guard lock(m_piecesMutex);
            // The inflater stops at its next piece when the parse has ended early.
            m_parseEnded = true;
            m_piecesChanged.notify_all();
            readToEnd = m_inflated && m_readToEnd && parsing;
        }
        // A member that cannot be read to its end gives no workbook, without a parse error.
        if (readToEnd || reader.hasFailed())
            succeeded = reader.finish() != nullptr;
    } catch (const std::exception& exception) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: %1").arg(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: unknown exception");
    }
    m_automaticStyles = nullptr;
    std::unique_lock lock(m_mutex);
    if (!m_pending.empty())
        m_batches.push_back(std::exchange(m_pending, {}));
    m_succeeded = succeeded;
    m_finished = true;
    m_changed.notify_all();
}

void ODContentReader::add(ODContentEvent::Kind kind, Ref<TSXMLElement> element)
{
    ODContentEvent& event = m_pending.emplace_back();
    event.kind = kind;
    event.element = std::move(element);
    event.progress = m_progress;
}

// Only called as an element begins: an element that has just ended is still in its parent
// until then, and its references must not be counted on two threads at once.
void ODContentReader::publish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_batches.size() < MaximumBatches || m_stopped; });
    if (m_stopped)
        throw Stopped();
    m_batches.push_back(std::exchange(m_pending, {}));
    m_changed.notify_all();
}

void ODContentReader::stopIfAsked() const
{
    if (m_stopped.load(std::memory_order_relaxed))
        throw Stopped();
}

// --- The structure of the content

void ODContentReader::elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open)
{
    stopIfAsked();
    if (m_pending.size() >= BatchSize)
        publish();
    const QString& name = element->name();
    if (name == Spreadsheet) {
        if (!m_spreadsheetBegun && open.size() == 2 && open[1]->name() == Body) {
            m_spreadsheetBegun = true;
            add(ODContentEvent::SpreadsheetBegun, std::move(m_automaticStyles));
        }
        return;
    }
    if (name == TableName && m_spreadsheetBegun && open.size() == 3 && open.back()->name() == Spreadsheet) {
        m_table = element;
        // The table goes on growing here: the caller gets its attributes alone.
        add(ODContentEvent::TableBegun, TSXMLElement::XMLElementWithName(name, element->attributes()));
    }
}

bool ODContentReader::keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>& open)
{
    if (!m_table)
        return true;
    if (element->name() == TableCell) {
        m_textlessCell = cellTakesText(element) ? nullptr : element;
        return !m_textlessCell;
    }
    if (!m_textlessCell)
        return true;
    // Inside such a cell only its note keeps its text.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it == m_textlessCell)
            return false;
        if ((*it)->name() == Annotation || (*it)->name() == TableRow)
            return true;
    }
    return true;
}

// The nearest enclosing element that is not a row (column) group must be the table.
bool ODContentReader::inTable(const std::vector<TSXMLElement*>& open, bool rows) const
{
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (*it == m_table)
            return true;
        if (!(rows ? isRowGroup((*it)->name()) : isColumnGroup((*it)->name())))
            return false;
    }
    return false;
}

bool ODContentReader::elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>& open, float progress)
{
    m_progress = progress;
    if (element == m_textlessCell)
        m_textlessCell = nullptr;
    const QString& name = element->name();
    if (!m_table) {
        // The content's own styles, taken out for the caller when the body begins.
        if (!m_spreadsheetBegun && !m_automaticStyles && open.size() == 1 && name == AutomaticStyles) {
            m_automaticStyles = element;
            return true;
        }
        return false;
    }
    if (name == TableRow && inTable(open, true)) {
        add(ODContentEvent::Row);
        m_pending.back().row = readRow(element);
        return true;
    }
    if (name == HeaderRows) {
        add(ODContentEvent::HeaderRowsEnded);
        return false;
    }
    if (name == TableColumn && inTable(open, false)) {
        add(ODContentEvent::Column, Ref<TSXMLElement>(element));
        return true;
    }
    if (element == m_table) {
        m_table = nullptr;
        add(ODContentEvent::TableEnded);
        return true;
    }
    return false;
}
