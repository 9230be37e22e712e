#pragma once

#include "ODTableCell.h"

// "table:covered-table-cell": a cell hidden under a merged block, with a style of its own.
class ODCoveredTableCell : public ODTableCell {
public:
    ODCoveredTableCell();
};
