#pragma once

#include "TSReferenceFactory.h"

// The references formulas make in the model: TSExprReference and TSExprRangeReference,
// bound to the rows, columns and cells of the sheets of a workbook. Installed as the
// parsers' default factory when the library loads.
class TSSheetReferenceFactory : public TSReferenceFactory {
public:
    TSSheet* sheetWithName(TSSheet* formulaSheet, const QString& name) const override;
    TSSheet* findSheetName(TSSheet* formulaSheet, const QString& name) const override;
    Ref<TSExpression> createReference(TSSheet* sheet, const TSReferencePosition& position,
                                      bool sheetReference) override;
    Ref<TSExpression> createRange(TSSheet* sheet, const TSReferencePosition& from, const TSReferencePosition& to,
                                  bool sheetReference) override;
    bool referenceParts(const TSExpression* node, TSReferenceParts* parts) const override;

    static TSSheetReferenceFactory* sharedFactory();
};
