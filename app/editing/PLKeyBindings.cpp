#include "PLKeyBindings.h"

#include <QKeyEvent>

// The table follows the original platform's bindings with its modifiers read as
// Command → Ctrl, Option → Alt, Control → Meta:
//   arrows                 one cell (Meta: move the selected block, Meta+Ctrl: whole lines)
//   Shift+arrows           extend the selection
//   Alt+arrows             to the next non-empty cell along the row or column (Shift extends)
//   Ctrl+arrows            to the first or last row or column (Shift extends)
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
    auto pick = [&](A plain, A extend, A word, A wordExtend, A end, A endExtend) {
        if (command)
            return shift ? endExtend : end;
        if (option)
            return shift ? wordExtend : word;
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
    default:
        return std::nullopt;
    }
}

bool PLKeyBindings::commitsInput(PLEditView::Action action)
{
    using A = PLEditView::Action;
    return action != A::PageUp && action != A::PageDown && action != A::ScrollPageUp && action != A::ScrollPageDown;
}
