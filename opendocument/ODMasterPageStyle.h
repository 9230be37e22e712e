#pragma once

#include "ODStyle.h"

class ODPageLayoutStyle;

// "style:master-page": a named page that refers to its page layout, nothing more.
class ODMasterPageStyle : public ODStyle {
public:
    // Named as given, with a new default page layout.
    explicit ODMasterPageStyle(const QString& name);
    ~ODMasterPageStyle() override;
    // A master page named "Default".
    static Ref<ODMasterPageStyle> defaultStyle();

    ODPageLayoutStyle* pageLayoutStyle() const { return m_pageLayoutStyle.get(); }
    // Writes the layout's current name, also when the same layout is set again.
    void setPageLayoutStyle(const Ref<ODPageLayoutStyle>& layout);

private:
    Ref<ODPageLayoutStyle> m_pageLayoutStyle;
};
