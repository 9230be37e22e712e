#pragma once

#include "ODStyle.h"

// The base of the number, percentage, currency, scientific, date and time styles:
// named "N" until "office:styles" names it N100, N101 ..., without a family.
class ODDataStyle : public ODStyle {
public:
    // Written only for texts of two or more characters, removed otherwise.
    void setLanguage(const QString& language);
    void setCountry(const QString& country);
    QString language() const;
    QString country() const;

protected:
    explicit ODDataStyle(const QString& rootName);
};
