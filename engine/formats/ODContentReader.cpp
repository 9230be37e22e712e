#include "ODContentReader.h"

#include "ODLoader.h"
#include "TSXMLElement.h"

#include <QDebug>

#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <exception>
#include <utility>

namespace {

const QString Spreadsheet = QStringLiteral("office:spreadsheet");
const QString Body = QStringLiteral("office:body");
const QString AutomaticStyles = QStringLiteral("office:automatic-styles");
const QString TableName = QStringLiteral("table:table");
const QString CalculationSettings = QStringLiteral("table:calculation-settings");
const QString NullDate = QStringLiteral("table:null-date");
const QString TableRow = QStringLiteral("table:table-row");
const QString TableColumn = QStringLiteral("table:table-column");
const QString HeaderRows = QStringLiteral("table:table-header-rows");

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

// A number in the plain form files write ("-12.5", "3E-05"), read straight from the bytes;
// false for anything else, which the general reader takes.
bool readPlainNumber(std::string_view text, double& number)
{
    const std::size_t length = text.size();
    if (length == 0 || length >= 64)
        return false;
    std::size_t i = 0;
    if (text[0] == '-')
        ++i;
    const auto digits = [&] {
        const std::size_t begin = i;
        while (i < length && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - begin;
    };
    if (digits() == 0)
        return false;
    if (i < length && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < length && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != length)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + length, number);
    return error == std::errc() && end == text.data() + length && std::isfinite(number);
}

// The number of a value text through the general reader.
std::optional<double> numberOfText(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

ODCellRun::ValueKind valueKindOf(const char* type, const char* dateValue)
{
    using Kind = ODCellRun::ValueKind;
    if (!type)
        return Kind::Other;
    if (std::strcmp(type, "float") == 0)
        return Kind::Float;
    if (std::strcmp(type, "currency") == 0)
        return Kind::Currency;
    if (std::strcmp(type, "percentage") == 0)
        return Kind::Percentage;
    if (std::strcmp(type, "date") == 0)
        return dateValue && std::strchr(dateValue, 'T') ? Kind::DateTime : Kind::Date;
    if (std::strcmp(type, "time") == 0)
        return Kind::Time;
    if (std::strcmp(type, "boolean") == 0)
        return Kind::Boolean;
    return Kind::Other;
}

bool isNamed(const char* name, const char* expected)
{
    return std::strcmp(name, expected) == 0;
}

bool startsWith(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

int intAttribute(const TSXMLRawElement& element, const char* name, int defaultValue)
{
    return ODLoader::intFromString(element.text(name), defaultValue);
}

// A cell element's attributes.
ODCellRun readCell(const TSXMLRawElement& element)
{
    ODCellRun cell;
    cell.repeat = std::max(1, intAttribute(element, "table:number-columns-repeated", 1));
    if (isNamed(element.name(), "table:covered-table-cell")) {
        cell.covered = true;
        return cell;
    }
    const char* type = nullptr;
    const char* dateValue = nullptr;
    const char* value = nullptr;
    const char* timeValue = nullptr;
    const char* booleanValue = nullptr;
    for (int i = 0, n = element.count(); i < n; ++i) {
        const char* name = element.attributeName(i);
        const char* text = element.attributeValue(i);
        if (!text)
            text = "";
        if (isNamed(name, "table:formula"))
            cell.formula = element.textOfValue(text);
        else if (isNamed(name, "office:value-type"))
            type = text;
        else if (isNamed(name, "table:style-name"))
            cell.styleName = element.textOfValue(text);
        else if (isNamed(name, "table:number-columns-spanned"))
            cell.columnsSpanned = std::max(1, ODLoader::intFromString(element.textOfValue(text), 1));
        else if (isNamed(name, "table:number-rows-spanned"))
            cell.rowsSpanned = std::max(1, ODLoader::intFromString(element.textOfValue(text), 1));
        else if (isNamed(name, "office:date-value"))
            dateValue = text;
        else if (isNamed(name, "office:value"))
            value = text;
        else if (isNamed(name, "office:time-value"))
            timeValue = text;
        else if (isNamed(name, "office:boolean-value"))
            booleanValue = text;
    }
    using Kind = ODCellRun::ValueKind;
    // The date attribute as written decides the format, formula or not.
    cell.kind = valueKindOf(type, dateValue);
    if (!cell.formula.isNull())
        return cell;
    if (cell.kind == Kind::Float || cell.kind == Kind::Currency || cell.kind == Kind::Percentage) {
        if (!value)
            return cell;
        cell.hasValue = true;
        double number = 0.0;
        if (readPlainNumber(value, number)) {
            cell.number = number;
        } else {
            // Not a plain number: the text decides, and stands for itself when it is none.
            cell.value = element.textOfValue(value);
            cell.number = numberOfText(cell.value);
        }
    } else if (cell.kind == Kind::Date || cell.kind == Kind::DateTime) {
        if (dateValue) {
            cell.hasValue = true;
            cell.value = element.textOfValue(dateValue);
        }
    } else if (cell.kind == Kind::Time) {
        if (timeValue) {
            cell.hasValue = true;
            cell.value = element.textOfValue(timeValue);
        }
    } else if (cell.kind == Kind::Boolean) {
        if (booleanValue) {
            cell.hasValue = true;
            cell.value = element.textOfValue(booleanValue);
        }
    }
    return cell;
}

// What a paragraph mark or a space element adds to the text gathered so far.
void beginTextElement(const TSXMLRawElement& element, QString& text)
{
    const char* name = element.name();
    if (isNamed(name, "text:p")) {
        if (!text.isNull())
            text += u'\n';
    } else if (isNamed(name, "text:s")) {
        text += QString(std::clamp(intAttribute(element, "text:c", 1), 0, 1024), u' ');
    } else if (isNamed(name, "text:tab")) {
        text += u'\t';
    } else if (isNamed(name, "text:line-break")) {
        text += u'\n';
    }
}

void appendRun(QString& text, const QString& run)
{
    text += run;
    if (text.isNull())
        text = QLatin1String("");
}

} // namespace

ODContentReader::ODContentReader(Source source)
    : m_source(std::move(source))
    , m_pieces(MaximumPieces)
    , m_batches(MaximumBatches)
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
    if (m_batches.take(events))
        return true;
    events.clear();
    return false;
}

bool ODContentReader::succeeded() const
{
    return m_batches.complete();
}

void ODContentReader::stop()
{
    m_batches.abandon();
}

// The inflating thread: pieces of the member, in order, until the parse has had enough.
void ODContentReader::inflate()
{
    Piece piece;
    bool readToEnd = false;
    try {
        readToEnd = m_source([&](const char* bytes, qsizetype length, float progress) {
            if (piece.bytes.isEmpty())
                piece.bytes.reserve(PieceSize + length);
            piece.bytes.append(bytes, length);
            piece.progress = progress;
            return piece.bytes.size() < PieceSize || m_pieces.put(std::exchange(piece, {}));
        });
        if (readToEnd && !piece.bytes.isEmpty())
            readToEnd = m_pieces.put(std::exchange(piece, {}));
    } catch (...) {
        TSXMLLoader::reportFailure(std::current_exception());
        readToEnd = false;
    }
    m_pieces.finish(readToEnd);
}

void ODContentReader::run()
{
    bool succeeded = false;
    try {
        TSXMLLoader reader(this);
        Piece piece;
        bool parsing = true;
        while (parsing && m_pieces.take(piece))
            parsing = reader.addData(piece.bytes.constData(), piece.bytes.size(), piece.progress);
        // The inflater stops at its next piece when the parse has ended early.
        m_pieces.abandon();
        // A member that cannot be read to its end gives no workbook, without a parse error.
        if ((parsing && m_pieces.complete()) || reader.hasFailed())
            succeeded = reader.finish() != nullptr;
        // Handed over with the last batch.
        m_refusal = reader.refusal();
    } catch (...) {
        TSXMLLoader::reportFailure(std::current_exception());
    }
    m_automaticStyles = nullptr;
    if (!m_pending.empty())
        m_batches.put(std::exchange(m_pending, {}));
    m_batches.finish(succeeded);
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
    if (!m_batches.put(std::exchange(m_pending, {})))
        throw Stopped();
}

void ODContentReader::stopIfAsked() const
{
    if (m_batches.abandoned())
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
    if (name == NullDate && m_spreadsheetBegun && open.size() == 4 && open[2]->name() == Spreadsheet
        && open.back()->name() == CalculationSettings) {
        add(ODContentEvent::NullDate, TSXMLElement::XMLElementWithName(name, element->attributes()));
        return;
    }
    if (name == TableName && m_spreadsheetBegun && open.size() == 3 && open.back()->name() == Spreadsheet) {
        m_table = element;
        // The table goes on growing here: the caller gets its attributes alone.
        add(ODContentEvent::TableBegun, TSXMLElement::XMLElementWithName(name, element->attributes()));
    }
}

bool ODContentReader::keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>&)
{
    // The text between a row's cells is layout.
    return !m_table || element->name() != TableRow;
}

bool ODContentReader::readsContent(const TSXMLElement* element, const std::vector<TSXMLElement*>& open)
{
    if (!m_table || element->name() != TableRow || !inTable(open, true))
        return false;
    m_row = {};
    m_frames.clear();
    m_cell = nullptr;
    return true;
}

// A row's cells as their elements come: the cell's text from its paragraphs (line ends between
// them, "text:s" as blanks), its note apart as its comment without author and date.
bool ODContentReader::contentStarted(const TSXMLRawElement& element)
{
    const char* name = element.name();
    if (m_frames.empty()) {
        const bool cell = isNamed(name, "table:table-cell");
        if (!cell && !isNamed(name, "table:covered-table-cell")) {
            qWarning().noquote() << QStringLiteral("Unsupported element:%1!").arg(QString::fromUtf8(name));
            m_frames.push_back(Frame::Skipped);
            return false;
        }
        m_cell = &m_row.cells.emplace_back(readCell(element));
        if (!cell) {
            m_frames.push_back(Frame::Skipped);
            return false;
        }
        m_frames.push_back(Frame::Cell);
        return m_cell->formula.isNull() && !m_cell->hasValue;
    }
    const bool annotation = isNamed(name, "office:annotation");
    switch (m_frames.back()) {
    case Frame::Cell:
        if (annotation) {
            m_cell->comment = QString();
            m_frames.push_back(Frame::Note);
            return false;
        }
        if (m_cell->formula.isNull() && !m_cell->hasValue) {
            beginTextElement(element, m_cell->text);
            m_frames.push_back(Frame::Text);
            return true;
        }
        break;
    case Frame::Note:
        // Only the note's elements count, and not its author and date.
        if (startsWith(name, "dc:") || startsWith(name, "meta:"))
            break;
        beginTextElement(element, m_cell->comment);
        m_frames.push_back(Frame::NoteText);
        return true;
    case Frame::Text:
    case Frame::NoteText:
        if (annotation)
            break;
        beginTextElement(element, m_frames.back() == Frame::Text ? m_cell->text : m_cell->comment);
        m_frames.push_back(m_frames.back());
        return true;
    case Frame::Skipped:
        break;
    }
    m_frames.push_back(Frame::Skipped);
    return false;
}

void ODContentReader::contentText(const QString& text)
{
    if (m_frames.empty() || !m_cell)
        return;
    switch (m_frames.back()) {
    case Frame::Cell:
        // The blank between a cell's elements is layout, not text.
        if (text != QLatin1String(" "))
            appendRun(m_cell->text, text);
        break;
    case Frame::Text:
        appendRun(m_cell->text, text);
        break;
    case Frame::NoteText:
        appendRun(m_cell->comment, text);
        break;
    case Frame::Note:
    case Frame::Skipped:
        break;
    }
}

void ODContentReader::contentEnded()
{
    if (m_frames.empty())
        return;
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    switch (frame) {
    case Frame::Text:
        if (m_cell->text.isNull())
            m_cell->text = QLatin1String("");
        break;
    case Frame::NoteText:
    case Frame::Note:
        if (m_cell->comment.isNull())
            m_cell->comment = QLatin1String("");
        break;
    case Frame::Cell:
    case Frame::Skipped:
        break;
    }
    if (m_frames.empty() && m_cell) {
        m_row.hasContent = m_row.hasContent || m_cell->hasContent();
        m_cell = nullptr;
    }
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
        ODRowRecord& row = m_pending.back().row;
        row = std::move(m_row);
        m_row = {};
        row.styleName = element->valueForAttribute(QStringLiteral("table:style-name"));
        row.defaultCellStyleName = element->valueForAttribute(QStringLiteral("table:default-cell-style-name"));
        row.extra = std::max(0, ODLoader::intFromString(element->valueForAttribute(QStringLiteral("table:number-rows-repeated")), 1) - 1);
        const QString visibility = element->valueForAttribute(QStringLiteral("table:visibility"));
        row.collapsed = visibility == QLatin1String("collapse") || visibility == QLatin1String("filter");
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
