#pragma once

#include "RefCounted.h"

// A cell style: shared by many cells and interned per workbook.
class TSStyle : public RefCounted {
public:
    TSStyle() = default;
    ~TSStyle() override = default;
};
