#include "ODCurrencyStyle.h"

namespace {
const QString SymbolName = QStringLiteral("number:currency-symbol");
} // namespace

ODCurrencyStyle::ODCurrencyStyle()
    : ODNumberStyle(QStringLiteral("number:currency-style"), QStringLiteral("number:number"))
{
    setSuffixText(QStringLiteral(" "));
    currencySymbolElement();
}

Ref<ODNumberStyle> ODCurrencyStyle::newInstance() const
{
    return makeRef<ODCurrencyStyle>();
}

ODXMLElement* ODCurrencyStyle::currencySymbolElement()
{
    if (ODXMLElement* element = elementWithName(SymbolName))
        return element;
    auto element = makeRef<ODXMLElement>(SymbolName);
    root()->addChild(element);
    return element.get();
}

QString ODCurrencyStyle::currencySymbol() const
{
    const ODXMLElement* element = elementWithName(SymbolName);
    return element ? element->stringValue() : QString();
}

void ODCurrencyStyle::setCurrencySymbol(const QString& symbol)
{
    ODXMLElement* element = currencySymbolElement();
    element->removeAllChildren();
    if (!symbol.isEmpty())
        element->addChild(makeRef<ODXMLText>(symbol));
}
