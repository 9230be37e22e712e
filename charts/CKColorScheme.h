#pragma once

#include <QColor>
#include <QList>

// The eight built-in colour schemes of charts: six series colours (the darkest first in
// schemes 1 to 7) and the fill of the plot rectangle.
struct CKColorScheme {
    QList<QColor> colorMap;
    QColor background;

    static constexpr int first = 1;
    static constexpr int last = 8;
    static bool exists(int number) { return number >= first && number <= last; }
    // The scheme of that number; an empty map and an invalid background outside 1 to 8.
    static CKColorScheme scheme(int number);

    // The named greys charts draw axes, texts and shadows in.
    static QColor darkGray() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }
    static QColor gray() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
    static QColor lightGray() { return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3); }
};
