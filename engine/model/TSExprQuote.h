#pragma once

#include "TSExprWrapper.h"

// A text in double quotes inside a formula. The child is a TSExprString holding the characters
// between the quotes exactly as typed, every quote inside written twice; the text value has
// them single.
//
// Used as another kind of value, the text is read as a literal of the workbook's locale: a
// truth value in the workbook's language counts as that boolean, a number or percentage as
// its number, and a date or time as its serial day number. It is never read as a formula and
// never binds a reference. Text that is no literal keeps the answers of text ("#VALUE!" as a
// number).
class TSExprQuote : public TSExprWrapper {
public:
    using TSExprWrapper::TSExprWrapper;
    static Ref<TSExprQuote> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprQuote>(expression); }
    Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const override { return makeRef<TSExprQuote>(expression); }

    // The child's text with every doubled quote made single.
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    QDateTime dateValue() const override;

protected:
    const Wrap& texts() const override;

private:
    // The literal the child's raw text reads as, or nullptr; only asked when the child is text.
    Ref<TSExpression> literal() const;
};
