#pragma once

#include "ODObject.h"

class ODAutomaticStyles;
class ODCellStyle;
class ODColumnStyle;

// "table:table-column": a column with its style and the default cell style "Default".
class ODTableColumn : public ODObject {
public:
    ODTableColumn();
    ~ODTableColumn() override;

    ODColumnStyle* style() const { return m_style.get(); }
    void setStyle(const Ref<ODColumnStyle>& style);
    void setWidth(float points);
    void setBreakBefore(bool pageBreak);
    // Equal columns written once: greater than 1 writes the count, otherwise it is removed.
    void setColumnsRepeated(int count);
    // A hidden column: "table:visibility" is "collapse".
    void setCollapsed(bool collapsed);
    // What its cells that name no style show, in place of "Default"; null for "Default".
    void setDefaultCellStyle(const Ref<ODCellStyle>& style);
    ODCellStyle* defaultCellStyle() const { return m_defaultCellStyle.get(); }

    void compileAutomaticStyles(ODAutomaticStyles* automaticStyles);

private:
    Ref<ODColumnStyle> m_style;
    Ref<ODCellStyle> m_defaultCellStyle;
};
