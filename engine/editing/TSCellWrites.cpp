/*
 * Swaps expressions into cells while keeping the old ones, then turns the batch into one undo
 * action and one recalculation. Callers write any number of cells and then finish. The undo
 * closure runs the same path on a new object, so replaying it registers the opposite action.
 */
#include "TSCellWrites.h"

#include "TSCell.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <algorithm>

TSCellWrites::TSCellWrites(TSSheet* sheet) : m_sheet(sheet) {}

TSCellWrites::~TSCellWrites()
{
    registerUndo();
}

void TSCellWrites::write(TSCell* cell, TSExpression* expression)
{
    m_old.emplace_back(cell, cell->expression());
    cell->setExpressionWithController(expression, nullptr);
    m_recalculation.add(cell);
}

void TSCellWrites::registerUndo()
{
    // The flag makes the destructor's call after finish do nothing, so a batch is registered once.
    if (m_registered || m_old.empty())
        return;
    m_registered = true;
    UndoManager* manager = m_sheet->undoManager();
    if (!manager || !manager->isUndoRegistrationEnabled())
        return;
    // Last written first, so that a cell written twice gets its first old expression back.
    TSBlockRecalculation::SavedExpressions old(m_old.rbegin(), m_old.rend());
    Ref<TSSheet> sheet(m_sheet);
    manager->registerUndo(m_sheet, [sheet, old] {
        TSCellWrites writes(sheet.get());
        for (const auto& [cell, expression] : old)
            writes.write(cell.get(), expression.get());
        writes.finish();
    });
}

void TSCellWrites::finish()
{
    // Registered before fire, so the undo already exists if fire raises.
    registerUndo();
    UndoManager* manager = m_sheet->undoManager();
    const bool replaying = manager && (manager->isUndoing() || manager->isRedoing());
    TSDocument* document = m_sheet->document();
    m_recalculation.fire(!replaying, document ? document->locale() : QVariantMap());
}
