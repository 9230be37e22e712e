#pragma once

class PLCommandRegistry;
class PLDocument;

// The workbook's library of named styles and the styles drawer that lists them, and the
// application's style clipboard: Copy Style and Paste Style.
class PLNamedStyleCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // Copy Style: the current cell's style goes to the application's style clipboard.
    static void copyStyle(PLDocument* document);
    // Paste Style: the held style onto the selection, one undo step "Paste Style".
    static void pasteStyle(PLDocument* document);
    // The row chosen in the styles drawer's table; -1 while it has none (the drawer does not
    // list the library yet).
    static int selectedStylesTableRow(PLDocument* document);
};
