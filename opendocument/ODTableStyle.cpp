#include "ODTableStyle.h"

#include "ODMasterPageStyle.h"

ODTableStyle::ODTableStyle(const QString& name)
    : ODStyle(name, QStringLiteral("table"))
{
    setMasterPageStyle(ODMasterPageStyle::defaultStyle());
}

ODTableStyle::~ODTableStyle() = default;

Ref<ODTableStyle> ODTableStyle::defaultStyle()
{
    auto style = makeRef<ODTableStyle>(QStringLiteral("ta"));
    style->setProperty(QStringLiteral("true"), QStringLiteral("table:display"));
    return style;
}

QString ODTableStyle::propertiesName() const
{
    return QStringLiteral("style:table-properties");
}

void ODTableStyle::setMasterPageStyle(const Ref<ODMasterPageStyle>& masterPage)
{
    m_masterPageStyle = masterPage;
    if (masterPage)
        setAttribute(masterPage->styleName(), QStringLiteral("style:master-page-name"));
}
