#pragma once

#include <QColor>

// The platform's control colours, fixed so that every desktop theme draws the same sheet:
// selection frames and fills, marquees and outlines of both drawing modes.
struct TSControlColors {
    static QColor alternateSelectedControlColor(qreal alpha) { return QColor::fromRgbF(0.02f, 0.46f, 0.84f, float(alpha)); }
    static QColor selectedControlColor(qreal alpha) { return QColor::fromRgbF(0.70f, 0.84f, 1.0f, float(alpha)); }
    static QColor grayColor(qreal alpha) { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, float(alpha)); }
    static QColor lightGrayColor(qreal alpha)
    {
        return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, float(alpha));
    }
};
