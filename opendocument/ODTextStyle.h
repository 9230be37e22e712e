#pragma once

#include "ODDataStyle.h"

// "number:text-style": the cell shows its content as text ("@" in other spreadsheets).
class ODTextStyle : public ODDataStyle {
public:
    ODTextStyle();
};
