#pragma once

#include "ODStyle.h"

// "style:page-layout": paper size, orientation and margins of a sheet.
class ODPageLayoutStyle : public ODStyle {
public:
    explicit ODPageLayoutStyle(const QString& name);
    // A layout named "pm" until the automatic styles of styles.xml name it pm1, pm2 ...
    static Ref<ODPageLayoutStyle> defaultStyle();

    QString propertiesName() const override;

    void setPageWidth(float points);
    void setPageHeight(float points);
    // 1 portrait, 2 landscape; other values change nothing.
    void setPrintOrientation(unsigned orientation);
    void setMarginTop(float points);
    void setMarginBottom(float points);
    void setMarginLeft(float points);
    void setMarginRight(float points);
};
