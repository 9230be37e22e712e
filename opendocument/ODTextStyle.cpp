#include "ODTextStyle.h"

ODTextStyle::ODTextStyle()
    : ODDataStyle(QStringLiteral("number:text-style"))
{
    root()->addChild(makeRef<ODXMLElement>(QStringLiteral("number:text-content")));
}
