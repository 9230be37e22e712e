#pragma once

class PLCommandRegistry;
class PLDocument;

// Sort: the rows or columns of the selected range by several keys chosen in a dialog.
class PLSortCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // The sort dialog on the selection, then the sort it describes, as one undo step.
    static void sort(PLDocument* document);
};
