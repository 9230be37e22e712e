#pragma once

#include "RefCounted.h"

#include <vector>

class ODStyle;
class ODTableRow;

// The rows of a table made one at a time while the content is written, so that a large
// sheet never stands whole as a tree. The table asks once for the styles the rows use, then
// for the rows, each once.
class ODTableRowSource {
public:
    virtual ~ODTableRowSource() = default;
    // The distinct row and cell styles of all the rows, in the order the rows of a tree
    // would offer them to the style lists: row by row, the row's style, then its cells'.
    virtual std::vector<Ref<ODStyle>> stylesInOrder() = 0;
    // The next row, or null after the last.
    virtual Ref<ODTableRow> nextRow() = 0;
};
