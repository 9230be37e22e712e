#pragma once

class PLCommandRegistry;

// Sort: the rows or columns of the selected range by several keys chosen in a dialog.
class PLSortCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);
};
