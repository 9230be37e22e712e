#pragma once

#include "TSAccessibilityHeader.h"

// The page footer text of a sheet, read as a text area.
class TSAccessibilityFooter final : public TSAccessibilityHeader {
public:
    TSAccessibilityFooter(TSSizeF page, TSView* view) : TSAccessibilityHeader(page, view, true) {}
};
