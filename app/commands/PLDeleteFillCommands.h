#pragma once

class PLCommandRegistry;
class PLDocument;

// The commands that clear or remove cells and fill a range from its edge: the Delete
// submenu (all, content, format, comment), Delete Cells with shift left or up, Delete
// Column(s) and Delete Row(s), the four Fill commands and Fill Series.
class PLDeleteFillCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // The first row (column) copied over the others, guarded: a fill that closes a cycle
    // gets the circular-reference alert, whose Undo takes the whole fill back.
    static void fillDown(PLDocument* document);
    static void fillUp(PLDocument* document);
    static void fillRight(PLDocument* document);
    static void fillLeft(PLDocument* document);
    static void deleteColumn(PLDocument* document);
    static void deleteRow(PLDocument* document);
};
