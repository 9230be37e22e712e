#include "PLKeyBindings.h"

#include <QKeyEvent>

// The keys of Linux spreadsheets:
//   arrows                 one cell (Meta: move the selected block, Meta+Ctrl: whole lines)
//   Shift+arrows           extend the selection
//   Ctrl+arrows            to the edge of the data: the last filled cell of a run, else the
//                          next filled cell, else the sheet's edge (Shift extends)
//   Alt+arrows             to the first or last row or column (Shift extends)
//   Shift+Space            select the current rows, Ctrl+Space the current columns
//   Home / End             to the first or last column of the row
//   Ctrl+Home / Ctrl+End   to A1 / the last cell of the used area, as on every Linux
//                          spreadsheet (Shift extends); the column-wise moves stay on Ctrl+Up/Down
//   Page Up / Page Down    by a screenful (Meta moves a range along); Alt: scroll only
//   Tab, Shift+Tab, Return, Shift+Return, keypad Enter
// The view reads the modifiers it was last given, so the actions here name only the key.
std::optional<PLEditView::Action> PLKeyBindings::actionForKey(const QKeyEvent& event)
{
    using A = PLEditView::Action;
    const Qt::KeyboardModifiers m = event.modifiers() & ~Qt::KeypadModifier;
    const bool shift = m & Qt::ShiftModifier;
    const bool command = m & PLEditView::CommandKey;
    const bool option = m & PLEditView::OptionKey;
    // Meta+arrows move the selected cells: the view reads Meta (and Ctrl) on the plain step.
    const bool meta = m & PLEditView::ControlKey;
    auto pick = [&](A plain, A extend, A word, A wordExtend, A end, A endExtend) {
        if (meta)
            return shift ? extend : plain;
        if (command)
            return shift ? wordExtend : word;
        if (option)
            return shift ? endExtend : end;
        return shift ? extend : plain;
    };
    switch (event.key()) {
    case Qt::Key_Right:
        return pick(A::MoveRight, A::MoveRightAndModifySelection, A::MoveWordRight, A::MoveWordRightAndModifySelection,
                    A::MoveToEndOfLine, A::MoveToEndOfLineAndModifySelection);
    case Qt::Key_Left:
        return pick(A::MoveLeft, A::MoveLeftAndModifySelection, A::MoveWordLeft, A::MoveWordLeftAndModifySelection,
                    A::MoveToBeginningOfLine, A::MoveToBeginningOfLineAndModifySelection);
    case Qt::Key_Down:
        return pick(A::MoveDown, A::MoveDownAndModifySelection, A::MoveToEndOfParagraph, A::MoveParagraphForwardAndModifySelection,
                    A::MoveToEndOfDocument, A::MoveToEndOfDocumentAndModifySelection);
    case Qt::Key_Up:
        return pick(A::MoveUp, A::MoveUpAndModifySelection, A::MoveToBeginningOfParagraph, A::MoveParagraphBackwardAndModifySelection,
                    A::MoveToBeginningOfDocument, A::MoveToBeginningOfDocumentAndModifySelection);
    case Qt::Key_Home:
        if (command)
            return shift ? A::MoveToFirstCellAndModifySelection : A::MoveToFirstCell;
        return shift ? A::MoveToBeginningOfLineAndModifySelection : A::MoveToBeginningOfLine;
    case Qt::Key_End:
        if (command)
            return shift ? A::MoveToLastUsedCellAndModifySelection : A::MoveToLastUsedCell;
        return shift ? A::MoveToEndOfLineAndModifySelection : A::MoveToEndOfLine;
    case Qt::Key_PageUp:
        return option ? A::ScrollPageUp : A::PageUp;
    case Qt::Key_PageDown:
        return option ? A::ScrollPageDown : A::PageDown;
    case Qt::Key_Tab:
        return shift ? A::InsertBacktab : A::InsertTab;
    case Qt::Key_Backtab:
        return A::InsertBacktab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return A::InsertNewline;
    case Qt::Key_Space:
        if (shift && !command && !option && !meta)
            return A::SelectRows;
        if (command && !shift && !option && !meta)
            return A::SelectColumns;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool PLKeyBindings::yieldsToInput(PLEditView::Action action)
{
    return action == PLEditView::Action::SelectRows || action == PLEditView::Action::SelectColumns;
}

bool PLKeyBindings::commitsInput(PLEditView::Action action)
{
    using A = PLEditView::Action;
    return action != A::PageUp && action != A::PageDown && action != A::ScrollPageUp && action != A::ScrollPageDown;
}
