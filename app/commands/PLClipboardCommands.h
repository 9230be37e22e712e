#pragma once

class PLCommandRegistry;

// The Edit menu's clipboard commands: cut, copy, paste, paste special and copy special of
// the active view's cells (PLDocumentClipboard.cpp, beside this file, holds their work and
// their dialogs), duplicate of whole columns or rows, and select all.
class PLClipboardCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
};
