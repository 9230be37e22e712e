#include "ODMasterPageStyle.h"

#include "ODPageLayoutStyle.h"

ODMasterPageStyle::ODMasterPageStyle(const QString& name)
    : ODStyle(QStringLiteral("style:master-page"), name, QString())
{
    setPageLayoutStyle(ODPageLayoutStyle::defaultStyle());
}

ODMasterPageStyle::~ODMasterPageStyle() = default;

Ref<ODMasterPageStyle> ODMasterPageStyle::defaultStyle()
{
    return makeRef<ODMasterPageStyle>(QStringLiteral("Default"));
}

void ODMasterPageStyle::setPageLayoutStyle(const Ref<ODPageLayoutStyle>& layout)
{
    m_pageLayoutStyle = layout;
    if (layout)
        setAttribute(layout->styleName(), QStringLiteral("style:page-layout-name"));
}
