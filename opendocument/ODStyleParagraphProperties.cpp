#include "ODStyleParagraphProperties.h"

ODStyleParagraphProperties::ODStyleParagraphProperties()
    : ODObject(QStringLiteral("style:paragraph-properties"))
{
}

void ODStyleParagraphProperties::setTextAlign(int alignment)
{
    static const char* const values[] = {"start", "end", "left", "right", "center", "justify"};
    if (alignment >= 0 && alignment < int(std::size(values)))
        setAttribute(QLatin1String(values[alignment]), QStringLiteral("fo:text-align"));
    else
        removeAttributeForName(QStringLiteral("fo:text-align"));
}
