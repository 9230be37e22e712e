#pragma once

#include "RefCounted.h"

class ODSpreadsheetDocument;
class ODTable;

// A two-sheet spreadsheet that uses every kind of value, data style, cell formatting,
// span and page setting the writer knows, for the schema and peer-reader checks.
Ref<ODSpreadsheetDocument> makeSampleDocument();

// Paper size and orientation as given, margins of 1 inch top and bottom, 0.75 inch at the sides.
void setPageLayout(ODTable* table, float width, float height, unsigned orientation);
