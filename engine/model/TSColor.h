#pragma once

#include <QColor>

// Colours of the model. The no-fill colour is one shared opaque white: a style whose
// background equals it paints and writes no background.
class TSColor {
public:
    static const QColor& clearColor();
};
