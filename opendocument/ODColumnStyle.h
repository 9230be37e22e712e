#pragma once

#include "ODStyle.h"

// A style of family "table-column": the column width.
class ODColumnStyle : public ODStyle {
public:
    explicit ODColumnStyle(const QString& name);
    // "co"
    static Ref<ODColumnStyle> defaultStyle();

    QString propertiesName() const override;
    void setWidth(float points);
    // A page starts at the column: "fo:break-before" is "page"; false removes it.
    void setBreakBefore(bool pageBreak);
};
