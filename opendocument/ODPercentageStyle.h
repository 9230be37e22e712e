#pragma once

#include "ODNumberStyle.h"

// "number:percentage-style": a number followed by a "%" text.
class ODPercentageStyle : public ODNumberStyle {
public:
    ODPercentageStyle();
    Ref<ODNumberStyle> newInstance() const override;
};
