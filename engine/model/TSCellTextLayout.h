#pragma once

#include <QtGlobal>
#include <memory>

class QTextLayout;
class TSCell;

// The cell's display text laid out in its container, for measuring (`calc`) or drawing; only
// its first `length` characters when `length` is not negative, for drawings that show no
// more of a long text than that.
std::unique_ptr<QTextLayout> layoutCellText(TSCell& cell, bool calc, qsizetype length = -1);
