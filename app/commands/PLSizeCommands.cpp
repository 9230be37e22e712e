#include "PLSizeCommands.h"

#include "PLDocument.h"
#include "PLEditView.h"
#include "PLLocalizedFormat.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

PLSizeCommands* PLSizeCommands::of(PLDocument* document)
{
    if (auto* found = document->findChild<PLSizeCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PLSizeCommands(document);
}

PLSizeCommands::PLSizeCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

QString PLSizeCommands::selectionText() const
{
    const PLEditView* view = m_document->editView();
    return view && view->selection() ? view->selection()->string() : QString();
}

template <typename Change>
void PLSizeCommands::run(const QString& name, Change change)
{
    PLEditView* view = m_document->editView();
    if (!view || !view->sheet() || !view->selection())
        return;
    TSSheet* sheet = view->sheet();
    TSSelection* selection = view->selection();
    m_document->perform([&] {
        m_document->snapshotCellSelection();
        change(sheet, selection);
        UndoManager* undo = m_document->undoManager();
        if (undo && undo->groupingLevel() > 0) {
            m_document->snapshotCellSelection();
            undo->setActionName(name);
        }
    });
}

void PLSizeCommands::setColumnWidth(float width)
{
    run(PLLocalizedFormat(QStringLiteral("Width at %@"), selectionText()), [width](TSSheet*, TSSelection* s) { s->setColumnWidth(width); });
}

void PLSizeCommands::setColumnHidden(bool hidden)
{
    run(PLLocalizedFormat(QStringLiteral("Change Hidden at %@"), selectionText()), [hidden](TSSheet*, TSSelection* s) { s->setColumnHidden(hidden); });
}

void PLSizeCommands::setColumnWidthAtIndex(float width, int column)
{
    run(PLLocalizedFormat(QStringLiteral("Width at column %@"), TSColumn::stringForIndex(column)),
        [width, column](TSSheet* sheet, TSSelection*) { sheet->setColumnWidth(width, column); });
}

void PLSizeCommands::setColumnHiddenAtIndex(bool hidden, int column)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Column %@"), TSColumn::stringForIndex(column)),
        [hidden, column](TSSheet* sheet, TSSelection*) { sheet->setColumnHidden(hidden, column); });
}

void PLSizeCommands::setRowHeight(float height)
{
    run(PLLocalizedFormat(QStringLiteral("Height at %@"), selectionText()), [height](TSSheet*, TSSelection* s) {
        s->setAutomaticRowHeight(false);
        s->setRowHeight(height);
    });
}

void PLSizeCommands::setRowHidden(bool hidden)
{
    run(PLLocalizedFormat(QStringLiteral("Change Hidden at %@"), selectionText()), [hidden](TSSheet*, TSSelection* s) { s->setRowHidden(hidden); });
}

void PLSizeCommands::setRowHeightAtIndex(float height, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Height at row %@"), TSRow::stringForIndex(row)), [height, row](TSSheet* sheet, TSSelection*) {
        sheet->setAutomaticRowHeight(false, row);
        sheet->setRowHeight(height, row);
    });
}

void PLSizeCommands::setRowHiddenAtIndex(bool hidden, int row)
{
    run(PLLocalizedFormat(QStringLiteral("Hide Row %@"), TSRow::stringForIndex(row)),
        [hidden, row](TSSheet* sheet, TSSelection*) { sheet->setRowHidden(hidden, row); });
}
