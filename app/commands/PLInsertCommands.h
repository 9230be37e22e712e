#pragma once

class PLCommandRegistry;
class PLDocument;

// The commands that make room in a sheet: Insert Cells with shift right or down, and Insert
// Column(s) and Insert Row(s), which on a fixed-size sheet first warn when content would be
// pushed past its last column or row.
class PLInsertCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // The loss warning, then the insertion.
    static void insertColumn(PLDocument* document);
    static void insertRow(PLDocument* document);
    // As many empty columns as the selection spans, at the current cell's column.
    static void insertColumnsNow(PLDocument* document);
    // As many empty rows as the selection spans, where the selected rows are.
    static void insertRowsNow(PLDocument* document);
};
