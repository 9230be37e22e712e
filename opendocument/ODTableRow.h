#pragma once

#include "ODObject.h"

#include <vector>

class ODAutomaticStyles;
class ODCellStyle;
class ODRowStyle;
class ODStylesList;
class ODTableCell;

// "table:table-row": a row with its style and its cells in add order.
class ODTableRow : public ODObject {
public:
    ODTableRow();
    ~ODTableRow() override;

    ODRowStyle* style() const { return m_style.get(); }
    void setStyle(const Ref<ODRowStyle>& style);
    void setHeight(float points);
    void setUseOptimalRowHeight(bool optimal);
    void setBreakBefore(bool pageBreak);
    // Equal rows written once: greater than 1 writes the count, otherwise it is removed.
    void setRowsRepeated(int count);
    // A hidden row: "table:visibility" is "collapse".
    void setCollapsed(bool collapsed);
    // What its cells that name no style show, in place of their column's; null for theirs.
    void setDefaultCellStyle(const Ref<ODCellStyle>& style);

    const std::vector<Ref<ODTableCell>>& cells() const { return m_cells; }
    // A new cell, appended; the row owns it.
    ODTableCell* addCell();
    ODTableCell* addCoveredCell();
    void addCell(const Ref<ODTableCell>& cell);

    void compileStyles(ODStylesList* styles);
    void compileAutomaticStyles(ODAutomaticStyles* automaticStyles);

private:
    Ref<ODRowStyle> m_style;
    Ref<ODCellStyle> m_defaultCellStyle;
    std::vector<Ref<ODTableCell>> m_cells;
};
