#pragma once

#include "ODObject.h"

// "style:text-properties" of a cell style: font, size, weight, slant and colour.
class ODStyleTextProperties : public ODObject {
public:
    ODStyleTextProperties();

    void setFontName(const QString& family);
    void setFontSize(float points);
    // 0 removes the weight, 1 is "bold", other values are written as numbers (700).
    void setFontWeight(unsigned weight);
    // 1 "italic", 2 "oblique", other values remove the slant.
    void setFontStyle(unsigned style);
    void setColor(const QColor& color);
};
