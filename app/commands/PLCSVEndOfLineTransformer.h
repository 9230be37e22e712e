#pragma once

#include "PLStringTableTransformer.h"

// "CSVEndOfLineTransformer": the line end CSV export writes, as "LF", "CR LF" or "CR".
class PLCSVEndOfLineTransformer : public PLStringTableTransformer {
public:
    PLCSVEndOfLineTransformer();
};
