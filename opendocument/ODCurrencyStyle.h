#pragma once

#include "ODNumberStyle.h"

// "number:currency-style": a number, a space and the currency symbol.
class ODCurrencyStyle : public ODNumberStyle {
public:
    ODCurrencyStyle();
    Ref<ODNumberStyle> newInstance() const override;

    // The first "number:currency-symbol" child, created and appended when absent.
    ODXMLElement* currencySymbolElement();
    QString currencySymbol() const;
    // An empty text leaves the symbol element empty.
    void setCurrencySymbol(const QString& symbol);
};
