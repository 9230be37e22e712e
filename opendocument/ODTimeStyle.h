#pragma once

#include "ODDateStyle.h"

// "number:time-style": a date pattern made of hours, minutes, seconds and texts.
class ODTimeStyle : public ODDateStyle {
public:
    ODTimeStyle();
};
