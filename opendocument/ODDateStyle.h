#pragma once

#include "ODDataStyle.h"

// "number:date-style", built from a Unicode date pattern ("dd.MM.yyyy") element by element.
class ODDateStyle : public ODDataStyle {
public:
    ODDateStyle();

    // A time style when the pattern has no day, weekday, month, quarter, year or week
    // field, else a date style; either way filled from the pattern.
    static Ref<ODDateStyle> styleWithFormatString(const QString& pattern);

    // Appends one element per field or text of the pattern, in pattern order.
    void setFormatString(const QString& pattern);
    void setAutomaticOrder(bool automaticOrder);
    // 1 marks a format that readers show in the user's language; others remove the mark.
    void setFormatSource(unsigned source);

protected:
    explicit ODDateStyle(const QString& rootName);

private:
    void appendText(const QString& text);
};
