#pragma once

#include "PLEditView.h"

#include <optional>

class QKeyEvent;

// The key table of the sheet: which key with which modifiers sends which edit-view action.
class PLKeyBindings {
public:
    static std::optional<PLEditView::Action> actionForKey(const QKeyEvent& event);
    // Keys that type into running cell input (Shift+Space is a space there).
    static bool yieldsToInput(PLEditView::Action action);
    // Navigation commits running cell input first; the page keys go to the view directly.
    static bool commitsInput(PLEditView::Action action);
};
