#pragma once

#include "RefCounted.h"

#include <vector>

class TSMergedCell;
class TSSheet;

// How merged blocks follow the rows and columns a sheet inserts and removes; the sheet's line
// operations call these at the points where blocks must grow or shrink.
namespace TSSheetMergedLines {

// The blocks a removed line leaves smaller (kept) and those made of that line alone (gone).
struct Release {
    std::vector<Ref<TSMergedCell>> kept;
    std::vector<Ref<TSMergedCell>> gone;
};

// A block spanning the new line at `index` (present in the line before and ending after it)
// is stored into the new line's slots.
void extendIntoRow(TSSheet* sheet, int index);
// The same for `count` new rows from `index` on.
void extendIntoRows(TSSheet* sheet, int index, int count);
void extendIntoColumn(TSSheet* sheet, int index);
// Called before the line at `index` leaves: blocks that outlive it move their corner or anchor
// to the neighbouring line inside the block, with undo. The row release also takes the kept
// blocks out of the row, so that the row's own cell removal leaves their formulas alone.
Release releaseFromRow(TSSheet* sheet, int index);
Release releaseFromColumn(TSSheet* sheet, int index);

} // namespace TSSheetMergedLines
