#pragma once

#include "TSAccessibilityLineHeader.h"

// One row number in the row header.
class TSAccessibilityRowHeader final : public TSAccessibilityLineHeader {
public:
    TSAccessibilityRowHeader(int row, TSView* view) : TSAccessibilityLineHeader(row, view, false) {}
    int row() const { return index(); }
};
