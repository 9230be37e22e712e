/*
 * Turns cell positions from formulas into live reference and range expressions bound to a sheet,
 * and takes such expressions apart again into sheet, indexes and fixed flags. A sheet name is
 * looked up in the workbook of the formula's sheet, or compared with that sheet's own name when it
 * has no workbook. The sheet found can then go to the create methods, which answer null when given
 * none. The class adds no fields, and one shared instance is installed as the default factory
 * during static initialisation.
 */
#include "TSSheetReferenceFactory.h"

#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSRow.h"
#include "TSSheet.h"

TSSheet* TSSheetReferenceFactory::sheetWithName(TSSheet* formulaSheet, const QString& name) const
{
    if (!formulaSheet)
        return nullptr;
    if (TSDocument* document = formulaSheet->document())
        return document->sheetWithName(name);
    // Outside a workbook a sheet can only refer to itself by name, and case is ignored: "sheet1"
    // finds "Sheet1".
    return formulaSheet->name().compare(name, Qt::CaseInsensitive) == 0 ? formulaSheet : nullptr;
}

TSSheet* TSSheetReferenceFactory::findSheetName(TSSheet* formulaSheet, const QString& name) const
{
    TSDocument* document = formulaSheet ? formulaSheet->document() : nullptr;
    if (!document)
        return sheetWithName(formulaSheet, name);
    // Works in two steps: the document first gives the name as stored, then the sheet under that
    // name. A null string means no match.
    const QString stored = document->findSheetName(name);
    return stored.isNull() ? nullptr : document->sheetWithName(stored);
}

Ref<TSExpression> TSSheetReferenceFactory::createReference(TSSheet* sheet, const TSReferencePosition& position,
                                                           bool sheetReference)
{
    if (!sheet)
        return nullptr;
    auto reference =
        makeRef<TSExprReference>(sheet, position.column, position.fixedColumn, position.row, position.fixedRow);
    if (sheetReference)
        reference->setSheetReference(true);
    return reference;
}

Ref<TSExpression> TSSheetReferenceFactory::createRange(TSSheet* sheet, const TSReferencePosition& from,
                                                       const TSReferencePosition& to, bool sheetReference)
{
    if (!sheet)
        return nullptr;
    auto range = makeRef<TSExprRangeReference>(sheet, from.column, from.fixedColumn, from.row, from.fixedRow, to.column,
                                               to.fixedColumn, to.row, to.fixedRow);
    if (sheetReference)
        range->setSheetReference(true);
    return range;
}

bool TSSheetReferenceFactory::referenceParts(const TSExpression* node, TSReferenceParts* parts) const
{
    if (const auto* reference = dynamic_cast<const TSExprReference*>(node)) {
        // Without both a row and a column there is no index to report, so the answer is false and
        // the caller's parts stay untouched.
        if (!reference->row() || !reference->column())
            return false;
        // A single cell fills both ends with the same position, so callers can treat it as a range
        // of one.
        const TSReferencePosition position{reference->column()->index(), reference->isFixedColumn(),
                                           reference->row()->index(), reference->isFixedRow()};
        *parts = {false, reference->sheet(), reference->isSheetReference(), position, position};
        return true;
    }
    if (const auto* range = dynamic_cast<const TSExprRangeReference*>(node)) {
        if (!range->fromColumn() || !range->fromRow() || !range->toColumn() || !range->toRow())
            return false;
        *parts = {true,
                  range->sheet(),
                  range->isSheetReference(),
                  {range->fromColumn()->index(), range->isFromFixedColumn(), range->fromRow()->index(),
                   range->isFromFixedRow()},
                  {range->toColumn()->index(), range->isToFixedColumn(), range->toRow()->index(),
                   range->isToFixedRow()}};
        return true;
    }
    // A null node ends here too, since both casts give null for it.
    return false;
}

TSSheetReferenceFactory* TSSheetReferenceFactory::sharedFactory()
{
    // Kept for the process: parsers may use it until the very end.
    static TSSheetReferenceFactory* const factory = new TSSheetReferenceFactory;
    return factory;
}

namespace {
// Formulas typed into sheets make live references.
const bool defaultFactoryInstalled = [] {
    // A factory set earlier is kept. The constant exists only so that its initialiser runs.
    if (!TSReferenceFactory::defaultFactory())
        TSReferenceFactory::setDefaultFactory(TSSheetReferenceFactory::sharedFactory());
    return true;
}();
} // namespace
