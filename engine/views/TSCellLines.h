#pragma once

class TSLine;

// The twelve border lines that meet around one cell, read top to bottom: the two vertical
// lines coming down into its top corners, the horizontal line through its top edge (left
// neighbour, own, right neighbour), its two vertical sides, the line through its bottom edge
// and the two vertical lines leaving its bottom corners. The lines are the styles' shared
// objects; the value owns none of them.
struct _TSCellLines {
    TSLine* aboveLeftLine = nullptr;
    TSLine* aboveRightLine = nullptr;
    TSLine* leftTopLine = nullptr;
    TSLine* topLine = nullptr;
    TSLine* rightTopLine = nullptr;
    TSLine* leftLine = nullptr;
    TSLine* rightLine = nullptr;
    TSLine* leftBottomLine = nullptr;
    TSLine* bottomLine = nullptr;
    TSLine* rightBottomLine = nullptr;
    TSLine* belowLeftLine = nullptr;
    TSLine* belowRightLine = nullptr;
};
