#pragma once

class PLCommandRegistry;

// The commands on whole sheets: insert, delete, rename, duplicate and size, the dynamic size
// and lock flags, and moving to the previous or next sheet.
class PLSheetCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
};
