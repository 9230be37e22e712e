/*
 * Turns points, rectangles, cells and a view's selection into text and back. The parse functions
 * take the whole text or refuse it, and write to their result only on success. storeView writes
 * the keys that applySelection reads, and applySelection checks the cells against the sheet's
 * limits before it touches the view.
 */
#include "PLViewSettings.h"

#include "PLEditView.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Keeps six significant digits, so 1234567 is written as 1.23457e+06 and the lost digits do not
// come back; the exponent form is one that Number reads.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Holds exactly one capturing group, the inner ones being (?:...), so the point pattern captures 1
// and 2 and the rectangle pattern 1 to 4.
const QString Number = QStringLiteral(R"(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*)");

} // namespace

QString PLViewSettings::pointString(QPointF point)
{
    return QStringLiteral("{%1, %2}").arg(number(point.x()), number(point.y()));
}

bool PLViewSettings::parsePoint(const QString& text, QPointF* point)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{%1,%1\}\s*$)").arg(Number));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (point)
        *point = QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
    return true;
}

QString PLViewSettings::rectString(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

bool PLViewSettings::parseRect(const QString& text, QRectF* rect)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*\{%1,%1\}\s*,\s*\{%1,%1\}\s*\}\s*$)").arg(Number));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (rect)
        *rect = QRectF(match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                       match.captured(4).toDouble());
    return true;
}

QString PLViewSettings::cellString(_TSPoint point)
{
    return QStringLiteral("%1,%2").arg(point.column).arg(point.row);
}

_TSPoint PLViewSettings::parseCell(const QString& text)
{
    // Empty parts are kept by split: "3," gives two parts and fails at the second number, while
    // "1,2,3" fails by its count.
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return TSNotFoundPoint;
    bool okColumn = false;
    bool okRow = false;
    const int column = parts[0].trimmed().toInt(&okColumn);
    const int row = parts[1].trimmed().toInt(&okRow);
    if (!okColumn || !okRow)
        return TSNotFoundPoint;
    return {column, row};
}

bool PLViewSettings::applySelection(PLEditView* view, const QVariantMap& settings, const TSSheet* sheet)
{
    if (!view || !sheet || !settings.contains(SelectionFrom) || !settings.contains(SelectionTo) || !settings.contains(SelectionCurrent))
        return false;
    // In from and to, -1 stands for a whole line: with 99 as the last row, a to of "3,-1" ends at
    // column 3, row 99. The current cell must be a real one, so -1 is refused there.
    const _TSPoint from = parseCell(settings.value(SelectionFrom).toString());
    const _TSPoint to = parseCell(settings.value(SelectionTo).toString());
    const _TSPoint current = parseCell(settings.value(SelectionCurrent).toString());
    const int columns = sheet->maxColumns();
    const int rows = sheet->maxRows();
    auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    // A stored file may say anything: only a selection on the sheet reaches drawing.
    const bool valid = within(from.column, -1, columns) && within(from.row, -1, rows) && within(to.column, -1, columns)
        && within(to.row, -1, rows) && from.column <= to.column && from.row <= to.row && within(current.column, 0, columns)
        && within(current.row, 0, rows);
    // A current cell that parseCell could not read is turned down without a warning.
    if (!valid) {
        if (current != TSNotFoundPoint)
            qWarning().noquote() << QStringLiteral("Error: invalid selection saved!");
        return false;
    }
    // to holds real indexes: a whole-line corner reaches the sheet's end.
    const _TSPoint end{to.column < 0 ? columns : to.column, to.row < 0 ? rows : to.row};
    view->setSelectionFrom(from, end);
    view->selection()->setCurrent(current);
    return true;
}

void PLViewSettings::storeView(const PLEditView* view, QVariantMap* settings)
{
    // Both pointers must be valid, as neither is checked; keys already in the dictionary are
    // overwritten.
    const TSSelection* selection = view->selection();
    settings->insert(ViewMode, view->mode());
    settings->insert(SelectionFrom, cellString(selection->from()));
    settings->insert(SelectionTo, cellString(selection->to()));
    settings->insert(SelectionCurrent, cellString(selection->current()));
}
