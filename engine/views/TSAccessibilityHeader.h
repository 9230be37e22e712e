#pragma once

#include "TSAccessibilityElement.h"
#include "TSViewGeometry.h"

// The page header text of a sheet, read as a text area. TSAccessibilityFooter reads the footer.
class TSAccessibilityHeader : public TSAccessibilityElement {
public:
    TSAccessibilityHeader(TSSizeF page, TSView* view) : TSAccessibilityHeader(page, view, false) {}

    Kind kind() const override { return m_footer ? Kind::PageFooter : Kind::PageHeader; }
    // Which page the node was made for; no answer depends on it.
    TSSizeF page() const { return m_page; }
    QString text() const;

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    TSAccessibilityElement* parentElement() const override;

protected:
    TSAccessibilityHeader(TSSizeF page, TSView* view, bool footer);

private:
    TSSizeF m_page;
    bool m_footer;
};
