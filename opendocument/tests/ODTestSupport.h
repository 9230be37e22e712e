#pragma once

#include "ODXMLNode.h"
#include "QtTestPrinters.h"

#include <QString>

// The element as compact XML text, without the declaration, for comparisons in tests.
inline QString xmlText(const ODXMLElement* element)
{
    QString text = QString::fromUtf8(element->documentData());
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    if (end >= 0)
        text = text.mid(end + 2);
    return text.trimmed();
}

