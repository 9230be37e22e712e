#pragma once

#include "TSTypes.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// The coloured ranges an edit view tints, kept under a key ("Formula" for the references of
// the current cell's formula, "Chart" for the data ranges of the selected charts). Each
// marker is read into its four corners once, when it is added, so that the tint asked for
// every drawn cell only compares numbers.
class PLRangeMarkers {
public:
    struct Marker {
        QString text; // "from column,from row,to column,to row"
        QColor color; // stored opaque
        // NSNotFound in all four when the text does not hold exactly four numbers.
        int fromColumn = 0;
        int fromRow = 0;
        int toColumn = 0;
        int toRow = 0;
        bool covers(int column, int row) const;
        bool isValid() const { return fromColumn != NSNotFound; }
        _TSPointRange range() const { return {{fromColumn, fromRow}, {toColumn, toRow}}; }
    };

    static constexpr float TintAlpha = 0.45f;

    bool isEmpty() const { return m_markers.isEmpty(); }
    // Adds a marker under the key (the key is made when missing); returns it.
    const Marker& add(_TSPointRange range, const QColor& color, const QString& key);
    // Empties the key's list, keeping the key; returns the markers it held.
    QList<Marker> clear(const QString& key);
    // Replaces everything with a dictionary of key -> list of {"marker": text, "color": QColor}.
    void setDictionary(const QVariantMap& dictionary);
    QVariantMap dictionary() const;
    QStringList keys() const { return m_markers.keys(); }
    const QList<Marker> markers(const QString& key) const { return m_markers.value(key); }

    // The tint of a cell: the colour of the first covering marker in the last key (in key
    // order) that has one, with the tint's alpha; invalid for none. A column below 0 stands
    // for the whole row.
    QColor tintAt(int column, int row) const;

    static Marker parse(const QString& text, const QColor& color);

private:
    QMap<QString, QList<Marker>> m_markers;
};
