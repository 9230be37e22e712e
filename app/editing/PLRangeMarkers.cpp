/*
 * Keeps coloured cell ranges under string keys and answers which tint a cell gets. Ranges come in
 * singly through add or all at once through setDictionary, and both go through parse, so a
 * marker's text and corners come from the same source. tintAt then scans the stored corners.
 */
#include "PLRangeMarkers.h"

#include <QStringList>

// Both corners are inclusive, and from must not exceed to, or nothing is covered. A negative
// column tests the row alone.
bool PLRangeMarkers::Marker::covers(int column, int row) const
{
    if (!isValid() || row < fromRow || row > toRow)
        return false;
    return column < 0 || (column >= fromColumn && column <= toColumn);
}

// The order is column before row: "1,2,3,4" covers columns 1 to 3 and rows 2 to 4. Any other
// number of parts leaves the marker invalid but still keeps its text and colour.
PLRangeMarkers::Marker PLRangeMarkers::parse(const QString& text, const QColor& color)
{
    Marker marker;
    marker.text = text;
    marker.color = color;
    marker.color.setAlphaF(1.0f);
    const QStringList parts = text.split(QLatin1Char(','));
    int values[4] = {NSNotFound, NSNotFound, NSNotFound, NSNotFound};
    if (parts.size() == 4)
        for (int i = 0; i < 4; ++i)
            values[i] = parts[i].trimmed().toInt();
    marker.fromColumn = values[0];
    marker.fromRow = values[1];
    marker.toColumn = values[2];
    marker.toRow = values[3];
    return marker;
}

const PLRangeMarkers::Marker& PLRangeMarkers::add(_TSPointRange range, const QColor& color, const QString& key)
{
    const QString text = QStringLiteral("%1,%2,%3,%4").arg(range.from.column).arg(range.from.row).arg(range.to.column).arg(range.to.row);
    QList<Marker>& list = m_markers[key];
    list.append(parse(text, color));
    // The reference holds only until this key's list changes again.
    return list.last();
}

QList<PLRangeMarkers::Marker> PLRangeMarkers::clear(const QString& key)
{
    auto found = m_markers.find(key);
    if (found == m_markers.end())
        return {};
    QList<Marker> removed;
    // The swap leaves an empty list behind, so keys() still names the key and isEmpty() stays
    // false.
    removed.swap(*found);
    return removed;
}

void PLRangeMarkers::setDictionary(const QVariantMap& dictionary)
{
    m_markers.clear();
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        // The key is made even when its value holds no entries.
        QList<Marker>& list = m_markers[it.key()];
        for (const QVariant& entry : it.value().toList()) {
            const QVariantMap map = entry.toMap();
            list.append(parse(map.value(QStringLiteral("marker")).toString(), map.value(QStringLiteral("color")).value<QColor>()));
        }
    }
}

QVariantMap PLRangeMarkers::dictionary() const
{
    QVariantMap dictionary;
    for (auto it = m_markers.begin(); it != m_markers.end(); ++it) {
        QVariantList list;
        for (const Marker& marker : it.value())
            list.append(QVariantMap{{QStringLiteral("marker"), marker.text}, {QStringLiteral("color"), marker.color}});
        dictionary.insert(it.key(), list);
    }
    return dictionary;
}

QColor PLRangeMarkers::tintAt(int column, int row) const
{
    QColor found;
    for (const QList<Marker>& list : m_markers)
        for (const Marker& marker : list)
            if (marker.covers(column, row)) {
                found = marker.color;
                // This leaves only the inner loop, so a later key still overrides: where "Chart"
                // and "Formula" both cover a cell, "Formula" wins.
                break;
            }
    if (found.isValid())
        found.setAlphaF(TintAlpha);
    return found;
}
