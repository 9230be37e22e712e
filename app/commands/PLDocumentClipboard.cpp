// The Edit menu's clipboard commands on the cells of the active view; their graphic halves
// are PLClipboardCommands'.

#include "PLDocument.h"

#include "Exception.h"
#include "PLClipboardCommands.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLCopyFormsDialog.h"
#include "PLLocalizedFormat.h"
#include "PLPasteChoicesDialog.h"
#include "PLTextField.h"
#include "TSPasteboard.h"
#include "TSPasteboardData.h"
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
    // The command is invoked by name, so the field's widget has to offer an invokable method
    // called exactly that. Even without a field the function returns true, which keeps the command
    // from falling through to the cells during input.
    if (PLTextField* field = document->inputField())
        QMetaObject::invokeMethod(field->widget(), command);
    return true;
}

} // namespace

// The common gate of the cell commands: null without a view, for an empty selection, and on a
// locked sheet. Copying goes through it as well, so on a locked sheet copy() turns to the
// graphics.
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
    // During input the answer is yes without a look at the pasteboard, since the text field will
    // receive the command.
    if (isInputRunning())
        return true;
    TSSelection* selection = clipboardSelection();
    return selection && selection->canPaste();
}

bool PLDocument::canPasteSpecial() const
{
    // Paste Special has no counterpart in the text field, so it is unavailable while a cell is
    // being edited.
    TSSelection* selection = isInputRunning() ? nullptr : clipboardSelection();
    return selection && selection->canPasteContentAndStyle();
}

void PLDocument::copy()
{
    if (forwardToInput(this, "copy"))
        return;
    if (TSSelection* selection = clipboardSelection())
        perform([selection] { selection->copyAsInternal(); });
    else
        perform([this] { PLClipboardCommands::copyGraphic(this); });
}

void PLDocument::cut()
{
    if (forwardToInput(this, "cut"))
        return;
    TSSelection* selection = clipboardSelection();
    if (!selection) {
        perform([this] { PLClipboardCommands::cutGraphic(this); });
        return;
    }
    perform([this, selection] {
        selection->cut();
        // A step is named only while an undo group is open.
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
    // Cell data first; what did not paste into cells may still be a graphic.
    const bool cellData = !TSPasteboard::generalPasteboard()
                               ->availableTypeFromArray({TSPasteboardData::MimeType, TSPasteboard::StringType, TSPasteboard::TabularTextType})
                               .isNull();
    // Without cell data on the pasteboard the selection is left null, which skips both cell
    // branches and leads straight to the graphics.
    TSSelection* selection = cellData ? clipboardSelection() : nullptr;
    // What would fall past the end of a fixed-size sheet is asked about first, as the
    // insertions do.
    if (selection && selection->pasteWouldBeCut()) {
        // The selection is looked up again inside the callback, because the question may be
        // answered after it has changed. This branch returns either way, so a declined paste does
        // not go on to the graphics.
        runWithLossWarning(pasteLossWarning(), [this] {
            if (TSSelection* target = clipboardSelection())
                if (pasteCells(QStringLiteral("Paste at %@"), [target] { target->paste(); }))
                    updateInspector();
        });
        return;
    }
    // pasteCells returns false when no undo group was left open by the paste; the pasteboard is
    // then tried as a graphic.
    if (selection && pasteCells(QStringLiteral("Paste at %@"), [selection] { selection->paste(); })) {
        updateInspector();
        return;
    }
    perform([this] { PLClipboardCommands::pasteGraphics(this); });
}

PLDocument::LossWarning PLDocument::pasteLossWarning(bool blockOnly)
{
    LossWarning warning;
    warning.title = warning.pluralTitle =
        QStringLiteral("You will lose the content that lies past the last row or column of the sheet when you paste here!");
    warning.button = warning.pluralButton = blockOnly ? QStringLiteral("Paste Special") : QStringLiteral("Paste");
    // Evaluated when called, against the selection of that moment, and not once when the warning
    // is built.
    warning.loses = [this, blockOnly] {
        const TSSelection* target = clipboardSelection();
        return target && target->pasteWouldBeCut(blockOnly);
    };
    return warning;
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
        // The choices are copied out now, because the warning below may be answered when the
        // dialog is no longer there to ask.
        const bool content = dialog->isPasteContent();
        const bool values = dialog->isPasteValues();
        const bool comment = dialog->isPasteComment();
        const bool style = dialog->isPasteStyle();
        const bool keep = dialog->isKeepReferences();
        // After the dialog: what would fall past the sheet's end is asked about first.
        QPointer<PLDocument> guard(this);
        // Passing true makes the loss test look at the block only, and the button reads "Paste
        // Special". The guard covers a document that goes away before the answer.
        runWithLossWarning(pasteLossWarning(true), [guard, content, values, comment, style, keep] {
            TSSelection* target = guard ? guard->clipboardSelection() : nullptr;
            if (target)
                guard->pasteCells(QStringLiteral("Paste Special at %@"), [=] {
                    target->pasteContent(content, values, comment, style, keep);
                });
        });
    });
}

void PLDocument::copySpecial()
{
    // The same test runs again when the dialog ends, since the selection may have become unusable
    // in between.
    if (isInputRunning() || !clipboardSelection())
        return;
    auto* dialog = new PLCopyFormsDialog(mainWindow());
    runSheet(dialog, [this, dialog](int code) {
        // Copying changes nothing in the workbook: no undo step, no name.
        if (TSSelection* selection = code == 1 ? clipboardSelection() : nullptr)
            selection->copyTypes(dialog->pasteboardTypes(), dialog->textFormat());
    });
}

// Runs the given paste inside perform, names the undo group after the cells, and reports whether a
// group was open afterwards. Callers use that result to decide whether to update the inspector or
// try something else.
bool PLDocument::pasteCells(const QString& actionName, const std::function<void()>& paste)
{
    TSSelection* selection = clipboardSelection();
    if (!selection)
        return false;
    // The alert's Undo takes back the whole paste: the group gets its name also when the
    // paste ends in a cycle.
    const auto name = [this, selection](const QString& format) {
        // The string is built after the paste has run, so the name shows the selection as the
        // paste left it.
        if (m_undoManager && m_undoManager->groupingLevel() > 0) {
            snapshotCellSelection();
            m_undoManager->setActionName(PLLocalizedFormat(format, selection->string()));
        }
    };
    bool pasted = false;
    perform([&] {
        try {
            paste();
        } catch (...) {
            name(QStringLiteral("Paste at %@"));
            // Rethrown so that perform still sees the failure; catching it here serves only to
            // name the group first.
            throw;
        }
        // An open group is taken as the sign that the paste registered a change. If paste()
        // throws, this line is skipped and the flag stays false.
        pasted = m_undoManager && m_undoManager->groupingLevel() > 0;
        name(actionName);
    });
    return pasted;
}
