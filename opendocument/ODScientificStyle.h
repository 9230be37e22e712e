#pragma once

#include "ODNumberStyle.h"

// A "number:number-style" whose number child is "number:scientific-number".
class ODScientificStyle : public ODNumberStyle {
public:
    ODScientificStyle();
    Ref<ODNumberStyle> newInstance() const override;
};
