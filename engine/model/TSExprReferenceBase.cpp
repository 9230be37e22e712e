#include "TSExprReferenceBase.h"

#include "TSCell.h"
#include "TSChangeController.h"
#include "TSDocument.h"
#include "TSSheet.h"

TSExprReferenceBase::~TSExprReferenceBase()
{
    setSheetReference(false);
}

void TSExprReferenceBase::setSheetReference(bool sheetReference)
{
    if (sheetReference != m_nodeFlags.sheetReference && sheet()) {
        if (m_nodeFlags.sheetReference)
            sheet()->removeObserver(this, ObservationKey::name_());
        else
            sheet()->addObserver(this, ObservationKey::name_());
    }
    m_nodeFlags.sheetReference = sheetReference;
}

void TSExprReferenceBase::setCell(TSExpression* cell)
{
    m_cell = cell && cell->isCell() ? static_cast<TSCell*>(cell) : nullptr;
}

void TSExprReferenceBase::addObserver(TSExpression* cell)
{
    if (!cell)
        return;
    Observable::addObserver(cell, ObservationKey::description());
    Observable::addObserver(cell, ObservationKey::value());
}

void TSExprReferenceBase::removeObserver(TSExpression* cell)
{
    if (!cell)
        return;
    Observable::removeObserver(cell, ObservationKey::description());
    Observable::removeObserver(cell, ObservationKey::value());
}

void TSExprReferenceBase::triggerChanges()
{
    announceChange(TSChangeController::openTransaction());
}

UndoManager* TSExprReferenceBase::undoManager() const
{
    TSSheet* s = sheet();
    return s ? s->undoManager() : nullptr;
}

TSSheet* TSExprReferenceBase::namedSheet(QString& text, TSSheet* sheet)
{
    const qsizetype bang = text.indexOf(u'!');
    if (bang < 0 || !sheet)
        return sheet;
    const QString name = text.left(bang);
    text = text.mid(bang + 1);
    if (TSDocument* document = sheet->document())
        return document->sheetWithName(name);
    return sheet->name().compare(name, Qt::CaseInsensitive) == 0 ? sheet : nullptr;
}
