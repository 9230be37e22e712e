// The Edit menu's clipboard commands on the cells of the active view.

#include "PLDocument.h"

#include "Exception.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLCopyFormsDialog.h"
#include "PLLocalizedFormat.h"
#include "PLPasteChoicesDialog.h"
#include "PLTextField.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace {

// While a cell is being edited the commands belong to its text field.
bool forwardToInput(PLDocument* document, const char* command)
{
    if (!document->isInputRunning())
        return false;
    if (PLTextField* field = document->inputField())
        QMetaObject::invokeMethod(field->widget(), command);
    return true;
}

} // namespace

TSSelection* PLDocument::clipboardSelection() const
{
    PLEditView* view = editView();
    TSSelection* selection = view ? view->selection() : nullptr;
    if (!selection || selection->isEmpty() || !selection->sheet() || selection->sheet()->isLocked())
        return nullptr;
    return selection;
}

bool PLDocument::canCopyCells() const
{
    return isInputRunning() || clipboardSelection();
}

bool PLDocument::canPasteCells() const
{
    if (isInputRunning())
        return true;
    TSSelection* selection = clipboardSelection();
    return selection && selection->canPaste();
}

bool PLDocument::canPasteSpecial() const
{
    TSSelection* selection = isInputRunning() ? nullptr : clipboardSelection();
    return selection && selection->canPasteContentAndStyle();
}

void PLDocument::copy()
{
    if (forwardToInput(this, "copy"))
        return;
    if (TSSelection* selection = clipboardSelection())
        perform([selection] { selection->copyAsInternal(); });
}

void PLDocument::cut()
{
    if (forwardToInput(this, "cut"))
        return;
    TSSelection* selection = clipboardSelection();
    if (!selection)
        return;
    perform([this, selection] {
        selection->cut();
        if (m_undoManager && m_undoManager->groupingLevel() > 0) {
            snapshotCellSelection();
            m_undoManager->setActionName(PLLocalizedFormat(QStringLiteral("Cut at %@"), selection->string()));
        }
    });
}

void PLDocument::paste()
{
    if (forwardToInput(this, "paste"))
        return;
    TSSelection* selection = clipboardSelection();
    if (!selection || !selection->canPaste())
        return;
    pasteCells(QStringLiteral("Paste at %@"), [selection] { selection->paste(); });
}

void PLDocument::pasteSpecial()
{
    if (!canPasteSpecial())
        return;
    auto* dialog = new PLPasteChoicesDialog(mainWindow());
    runSheet(dialog, [this, dialog](int code) {
        TSSelection* selection = code == 1 ? clipboardSelection() : nullptr;
        if (!selection)
            return;
        const bool content = dialog->isPasteContent();
        const bool values = dialog->isPasteValues();
        const bool comment = dialog->isPasteComment();
        const bool style = dialog->isPasteStyle();
        const bool keep = dialog->isKeepReferences();
        pasteCells(QStringLiteral("Paste Special at %@"), [=] {
            selection->pasteContent(content, values, comment, style, keep);
        });
    });
}

void PLDocument::copySpecial()
{
    if (isInputRunning() || !clipboardSelection())
        return;
    auto* dialog = new PLCopyFormsDialog(mainWindow());
    runSheet(dialog, [this, dialog](int code) {
        // Copying changes nothing in the workbook: no undo step, no name.
        if (TSSelection* selection = code == 1 ? clipboardSelection() : nullptr)
            selection->copyTypes(dialog->pasteboardTypes(), dialog->textFormat());
    });
}

void PLDocument::pasteCells(const QString& actionName, const std::function<void()>& paste)
{
    TSSelection* selection = clipboardSelection();
    if (!selection)
        return;
    // The alert's Undo takes back the whole paste: the group gets its name also when the
    // paste ends in a cycle.
    const auto name = [this, selection](const QString& format) {
        if (m_undoManager && m_undoManager->groupingLevel() > 0) {
            snapshotCellSelection();
            m_undoManager->setActionName(PLLocalizedFormat(format, selection->string()));
        }
    };
    perform([&] {
        try {
            paste();
        } catch (...) {
            name(QStringLiteral("Paste at %@"));
            throw;
        }
        name(actionName);
    });
}
