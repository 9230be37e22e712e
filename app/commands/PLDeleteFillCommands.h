#pragma once

class PLCommandRegistry;
class PLDocument;
class QString;

// The commands that clear or remove cells and fill a range from its edge: the Delete
// submenu (all, content, format, comment), Delete Cells with shift left or up, Delete
// Column(s) and Delete Row(s), the four Fill commands, Fill Series and Go To.
class PLDeleteFillCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // Values and formulas of the selected cells go; comments and styles stay.
    static void deleteContent(PLDocument* document);

    // The first row (column) copied over the others, guarded: a fill that closes a cycle
    // gets the circular-reference alert, whose Undo takes the whole fill back.
    static void fillDown(PLDocument* document);
    static void fillUp(PLDocument* document);
    static void fillRight(PLDocument* document);
    static void fillLeft(PLDocument* document);
    // The selected lines removed; a dynamic-size sheet shrinks, and the selection is
    // brought back inside it.
    static void deleteColumn(PLDocument* document);
    static void deleteRow(PLDocument* document);
    // The fill series dialog, then the series it describes over the selection.
    static void fillSeries(PLDocument* document);
    // The Go To dialog, then the cell or range it names selected and scrolled into view.
    static void select(PLDocument* document);
    // The end of Go To: with code 1 the text is read as a reference; anything else selects
    // nothing. Neither the sheet switch nor the selection is recorded for undo.
    static void selectSheetDidEnd(PLDocument* document, int returnCode, const QString& text);
};
