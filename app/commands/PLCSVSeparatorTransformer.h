#pragma once

#include "PLStringTableTransformer.h"

// "CSVSeparatorTransformer": the field separator of delimited text as the user reads it; a
// tab shows as "Tab", a blank as "Space", any other separator as itself.
class PLCSVSeparatorTransformer : public PLStringTableTransformer {
public:
    PLCSVSeparatorTransformer();
};
