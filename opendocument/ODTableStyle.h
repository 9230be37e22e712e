#pragma once

#include "ODStyle.h"

class ODMasterPageStyle;

// A style of family "table": names the master page of its table.
class ODTableStyle : public ODStyle {
public:
    // Named as given, with a new default master page.
    explicit ODTableStyle(const QString& name);
    ~ODTableStyle() override;
    // "ta", shown ("table:display" "true").
    static Ref<ODTableStyle> defaultStyle();

    QString propertiesName() const override;

    ODMasterPageStyle* masterPageStyle() const { return m_masterPageStyle.get(); }
    // Writes the master page's current name, also when the same page is set again.
    void setMasterPageStyle(const Ref<ODMasterPageStyle>& masterPage);

private:
    Ref<ODMasterPageStyle> m_masterPageStyle;
};
