/*
 * Carries text with placeholders between a document and compact JSON, through a Content that holds
 * plain text and a list of runs. On the way out fromDocument collects the runs and encode writes
 * them; on the way in decode checks the data and insert puts it at a cursor. Run positions count
 * from the start of the content's text, and runs are in ascending order without overlap; text
 * outside them has no placeholder properties. Placeholder ids are not part of the data, so insert
 * gives out new ones.
 */
#include "PLPlaceholderArchive.h"

#include "PLPlaceholderTextView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <cmath>

namespace {

const QString FormatName = QStringLiteral("plenar-placeholder-text");
constexpr qsizetype MaximumData = 4 * 1024 * 1024;
constexpr qsizetype MaximumName = 256;

// decode refuses the whole data for a kind that is not listed here, while encode writes any kind,
// so a new kind must be added to this set to be read back.
bool knownKind(const QString& kind)
{
    static const QSet<QString> kinds = {PLPlaceholderTextView::ParameterKind, QStringLiteral("page-number"),
                                        QStringLiteral("page-count"), QStringLiteral("date-time"),
                                        QStringLiteral("date-pattern")};
    return kinds.contains(kind);
}

// JSON numbers arrive as doubles: 3.0 gives 3, while 2.5, -1 and 2e9 give nothing, as does a
// missing key. The upper limit also keeps the conversion to int in range.
std::optional<int> integer(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 0 || number > 1e9)
        return std::nullopt;
    return int(number);
}

PLPlaceholderArchive::Run runOf(const QTextCharFormat& format, int start, int length)
{
    PLPlaceholderArchive::Run run;
    run.start = start;
    run.length = length;
    run.placeholder = format.property(PLPlaceholderTextView::PlaceholderProperty).toString();
    run.parameter = format.property(PLPlaceholderTextView::ParameterNameProperty).toString();
    run.optional = format.property(PLPlaceholderTextView::OptionalParameterProperty).toBool();
    // A format without its own foreground would still report a valid black, which would then be
    // stored as if it had been chosen.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        run.color = format.foreground().color();
    return run;
}

} // namespace

QByteArray PLPlaceholderArchive::encode(const Content& content)
{
    QJsonArray runs;
    for (const Run& run : content.runs) {
        // Fields at their default are left out; decode leaves the same defaults in a Run when
        // their keys are absent.
        QJsonObject object{{QStringLiteral("start"), run.start}, {QStringLiteral("length"), run.length}};
        if (!run.placeholder.isEmpty())
            object.insert(QStringLiteral("placeholder"), run.placeholder);
        if (!run.parameter.isEmpty())
            object.insert(QStringLiteral("parameter"), run.parameter);
        if (run.optional)
            object.insert(QStringLiteral("optional"), true);
        // HexRgb gives the seven characters, # and six digits, that decode insists on;
        // transparency is not kept.
        if (run.color.isValid())
            object.insert(QStringLiteral("color"), run.color.name(QColor::HexRgb));
        runs.append(object);
    }
    const QJsonObject root{{QStringLiteral("format"), FormatName},
                           {QStringLiteral("version"), Version},
                           {QStringLiteral("text"), content.text},
                           {QStringLiteral("runs"), runs}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<PLPlaceholderArchive::Content> PLPlaceholderArchive::decode(const QByteArray& data)
{
    // The size is checked before parsing, so oversized data costs no parsing work.
    if (data.isEmpty() || data.size() > MaximumData)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    static const QSet<QString> rootKeys = {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("text"), QStringLiteral("runs")};
    // An unknown key refuses everything, so adding a field means extending these key sets as well.
    for (const QString& key : root.keys())
        if (!rootKeys.contains(key))
            return std::nullopt;
    if (root.value(QStringLiteral("format")).toString() != FormatName || integer(root.value(QStringLiteral("version"))) != Version
        || !root.value(QStringLiteral("text")).isString() || !root.value(QStringLiteral("runs")).isArray())
        return std::nullopt;
    Content content;
    content.text = root.value(QStringLiteral("text")).toString();
    static const QSet<QString> runKeys = {QStringLiteral("start"), QStringLiteral("length"), QStringLiteral("placeholder"),
                                          QStringLiteral("parameter"), QStringLiteral("optional"), QStringLiteral("color")};
    // The end of the previous run. A run may start there but not before: after one at 3 of length
    // 4, the next may start at 7 but not at 6.
    int end = 0;
    for (const QJsonValue& value : root.value(QStringLiteral("runs")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        for (const QString& key : object.keys())
            if (!runKeys.contains(key))
                return std::nullopt;
        const auto start = integer(object.value(QStringLiteral("start")));
        const auto length = integer(object.value(QStringLiteral("length")));
        // In a text of 10, a run at 8 of length 3 would end at 11 and is refused. insert relies on
        // these bounds and on the order.
        if (!start || !length || *length == 0 || *start < end || qsizetype(*start) + *length > content.text.size())
            return std::nullopt;
        Run run;
        run.start = *start;
        run.length = *length;
        end = *start + *length;
        // The remaining keys may be absent, but one that is present with a wrong type or value
        // refuses the whole data.
        if (object.contains(QStringLiteral("placeholder"))) {
            const QJsonValue kind = object.value(QStringLiteral("placeholder"));
            if (!kind.isString() || !knownKind(kind.toString()))
                return std::nullopt;
            run.placeholder = kind.toString();
        }
        if (object.contains(QStringLiteral("parameter"))) {
            const QJsonValue name = object.value(QStringLiteral("parameter"));
            if (!name.isString() || name.toString().size() > MaximumName)
                return std::nullopt;
            run.parameter = name.toString();
        }
        if (object.contains(QStringLiteral("optional"))) {
            const QJsonValue optional = object.value(QStringLiteral("optional"));
            if (!optional.isBool())
                return std::nullopt;
            run.optional = optional.toBool();
        }
        if (object.contains(QStringLiteral("color"))) {
            const QString name = object.value(QStringLiteral("color")).toString();
            // The length and # tests are needed because Qt also accepts names such as red and
            // short forms such as #abc. A value that is not a string reads as empty and fails the
            // length test.
            if (name.size() != 7 || !name.startsWith(u'#') || !QColor::isValidColorName(name))
                return std::nullopt;
            run.color = QColor::fromString(name);
        }
        content.runs.append(run);
    }
    return content;
}

PLPlaceholderArchive::Content PLPlaceholderArchive::fromDocument(const QTextDocument& document, int start, int end)
{
    Content content;
    // The cursor's constructor wants a non-const document; here it only selects and reads.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    content.text = cursor.selection().toPlainText();
    QVariant lastId;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The fragment is cut to the selection: one from 5 to 12 in a selection from 8 to 20
            // gives a run at 0 of length 4.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            Run run = runOf(format, from - start, to - from);
            if (run.placeholder.isEmpty() && run.parameter.isEmpty() && !run.optional && !run.color.isValid())
                continue;
            const QVariant id = format.property(PLPlaceholderTextView::PlaceholderIdProperty);
            // Qt splits a placeholder into several fragments where other formatting changes inside
            // it, so touching pieces that agree in every stored field are joined again. Comparing
            // the ids keeps two neighbouring placeholders of the same kind apart.
            if (!content.runs.isEmpty()) {
                Run& previous = content.runs.last();
                if (previous.start + previous.length == run.start && id == lastId && previous.placeholder == run.placeholder
                    && previous.parameter == run.parameter && previous.optional == run.optional && previous.color == run.color) {
                    previous.length += run.length;
                    continue;
                }
            }
            lastId = id;
            content.runs.append(run);
        }
    return content;
}

void PLPlaceholderArchive::insert(QTextCursor& cursor, const Content& content)
{
    // The edit block makes the removal and all the insertions a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The surrounding formatting is kept, but the placeholder properties and colour are cleared;
    // otherwise text inserted beside a placeholder would take on its properties.
    QTextCharFormat plain = cursor.charFormat();
    for (int property : {int(PLPlaceholderTextView::PlaceholderProperty), int(PLPlaceholderTextView::PlaceholderIdProperty),
                         int(PLPlaceholderTextView::ParameterNameProperty), int(PLPlaceholderTextView::OptionalParameterProperty),
                         int(QTextFormat::ForegroundBrush)})
        plain.clearProperty(property);
    // How much of the text has been inserted. With a text of 10 and one run at 3 of length 4, 0 to
    // 3 goes in plain, 3 to 7 with the run's format, and 7 to 10 plain after the loop.
    int at = 0;
    for (const Run& run : content.runs) {
        if (run.start > at)
            cursor.insertText(content.text.mid(at, run.start - at), plain);
        QTextCharFormat format = plain;
        if (!run.placeholder.isEmpty()) {
            format.setProperty(PLPlaceholderTextView::PlaceholderProperty, run.placeholder);
            // A fresh id for each run keeps repeated pastes of the same content distinct from each
            // other and from the source.
            format.setProperty(PLPlaceholderTextView::PlaceholderIdProperty, PLPlaceholderTextView::newPlaceholderId());
        }
        if (!run.parameter.isEmpty())
            format.setProperty(PLPlaceholderTextView::ParameterNameProperty, run.parameter);
        if (run.optional)
            format.setProperty(PLPlaceholderTextView::OptionalParameterProperty, true);
        if (run.color.isValid())
            format.setForeground(run.color);
        cursor.insertText(content.text.mid(run.start, run.length), format);
        at = run.start + run.length;
    }
    if (at < content.text.size())
        cursor.insertText(content.text.mid(at), plain);
    cursor.endEditBlock();
}
