#pragma once

#include "ODDocument.h"

class ODSpreadsheetContent;
class ODTable;

// An OpenDocument spreadsheet ("ods"): the content holds the tables.
class ODSpreadsheetDocument : public ODDocument {
public:
    ODSpreadsheetDocument();

    ODSpreadsheetContent* content() const;
    // A new table "Sheet<n>"; the document owns it.
    ODTable* addTable();
    void addTable(const Ref<ODTable>& table);
};
