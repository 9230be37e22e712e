/*
 * Stands in for one sheet in a list, answering its name and handing a new name to the rename
 * command, so the sheet is never written to directly here.
 */
#include "PLSheetProxy.h"

#include "PLDocument.h"
#include "PLInspectorController.h"
#include "PLSheetCommands.h"
#include "TSSheet.h"
#include "UndoManager.h"

PLSheetProxy::PLSheetProxy(TSSheet* sheet)
    : m_sheet(sheet)
{
}

PLSheetProxy::~PLSheetProxy() = default;

void PLSheetProxy::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
}

QString PLSheetProxy::name() const
{
    return m_sheet ? m_sheet->name() : QString();
}

void PLSheetProxy::setName(const QString& name)
{
    PLDocument* document = PLInspectorController::sharedInstance().currentDocument();
    if (!document || document->isClosed() || !m_sheet)
        return;
    TSSheet* sheet = m_sheet.get();
    document->perform([document, sheet, &name] {
        // A null result leaves the undo action unnamed, as does a rename that registered no
        // change. The name is captured by reference, so it has to outlive this block.
        const QString renamed = PLSheetCommands::renameSheet(document, sheet, name);
        if (!renamed.isNull() && document->changeRegistered())
            document->undoManager()->setActionName(PLSheetCommands::renameUndoName(renamed));
    });
}

bool PLSheetProxy::isEqual(const TSSheet* sheet) const
{
    return sheet && sheet == m_sheet.get();
}

bool PLSheetProxy::isEqual(const QString* name) const
{
    return name && m_sheet && name == &m_sheet->name();
}
