#pragma once

#include "TSAccessibilityLineHeader.h"

// One column's letters in the column header.
class TSAccessibilityColumnHeader final : public TSAccessibilityLineHeader {
public:
    TSAccessibilityColumnHeader(int column, TSView* view) : TSAccessibilityLineHeader(column, view, true) {}
    int column() const { return index(); }
};
