#pragma once

#include "TSExpression.h"

// The missing operand or argument: it prints as nothing, so a formula with a gap prints
// with nothing in its place. A comparison whose left operand is this node is a criterion.
class TSExprNone : public TSExpression {
public:
    static TSExprNone* noneExpression();

    bool isReusable() const override { return true; }
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    // Shared by every workbook and never reads its sheet.
    void setSheet(TSSheet*) override {}

    QStringList archiveClassChain() const override;
};
