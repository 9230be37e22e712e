#pragma once

#include "ODObject.h"

// "style:paragraph-properties" of a cell style: the text alignment.
class ODStyleParagraphProperties : public ODObject {
public:
    ODStyleParagraphProperties();

    // 0 start, 1 end, 2 left, 3 right, 4 center, 5 justify; other values remove it.
    void setTextAlign(int alignment);
};
