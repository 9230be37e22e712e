#pragma once

#include "TSTypes.h"

#include <QColor>
#include <QList>
#include <QString>

class AttributedString;
class TSSheet;

// How the formula bar colours a cell's content: each distinct reference of a formula in a
// colour of its own (the n-th new one takes entry n of an eleven-colour table, darkened),
// marked on the shown sheet in that colour, function names in dark grey. Without
// "showReferences" single references are purple and ranges blue, and nothing is marked.
class PLFormulaColors {
public:
    struct Run {
        int start = 0;
        int length = 0;
        QColor color;
    };
    struct Marker {
        _TSPointRange range;
        QColor color;
    };
    struct Result {
        QString text;
        QList<Run> runs;
        QList<Marker> markers;
    };

    // The content's runs (from TSCell::attributedContent); markers only for references into
    // `sheet`.
    static Result color(const AttributedString& content, bool showReferences, const TSSheet* sheet);
    // Entry n mod 11 of the table for n >= 0, purple below; darkened.
    static QColor colorForReference(int n);
    // The colour at 0.65 of its red, green and blue, its alpha kept.
    static QColor foregroundColor(const QColor& color);
};
