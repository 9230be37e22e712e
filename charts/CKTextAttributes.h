#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QSizeF>

class QPainter;
class QPointF;
class QString;

// The font and colour a chart draws a kind of label with. Font sizes are in view units
// (points): a 9-point font is 9 units tall at any painter scale. A default-made value
// draws in the application font, in black.
struct CKTextAttributes {
    QFont font;
    QColor color;

    CKTextAttributes() = default;
    CKTextAttributes(const QFont& f, const QColor& c) : font(f), color(c) {}
    friend bool operator==(const CKTextAttributes& a, const CKTextAttributes& b)
    {
        return a.font == b.font && a.color == b.color;
    }

    // The font set up to measure and draw in view units.
    QFont viewFont() const;
    // Advance width and line height of a one-line text.
    QSizeF sizeOfString(const QString& text) const;
    // Draws one line of text whose line box starts at origin: its top-left corner in a
    // flipped (y-down) coordinate system, its bottom-left corner in a y-up one.
    void drawString(QPainter& painter, const QString& text, const QPointF& origin, bool flipped) const;
};

Q_DECLARE_METATYPE(CKTextAttributes)
