#pragma once

#include "ODStyle.h"

// A style of family "table-row": the row height and whether readers may fit it.
class ODRowStyle : public ODStyle {
public:
    explicit ODRowStyle(const QString& name);
    // "ro"
    static Ref<ODRowStyle> defaultStyle();

    QString propertiesName() const override;
    void setHeight(float points);
    void setUseOptimalRowHeight(bool optimal);
    // A page starts at the row: "fo:break-before" is "page"; false removes it.
    void setBreakBefore(bool pageBreak);
};
