#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QTextLayout;
class TSCell;

// The cell's display text laid out in its container, for measuring (`calc`) or drawing; only
// its first `length` characters when `length` is not negative, for drawings that show no
// more of a long text than that. A non-null `text` is laid out in place of the display text,
// with its attributes.
std::unique_ptr<QTextLayout> layoutCellText(TSCell& cell, bool calc, qsizetype length = -1,
                                            const QString& text = QString());
