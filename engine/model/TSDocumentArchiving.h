#pragma once

class TSDocument;

// Whether the workbook's own archive is being written on this thread: a sheet refers back to
// its workbook only inside that archive, and writes the null object when archived alone.
namespace TSDocumentArchiving {
bool isArchiving(const TSDocument* document);
} // namespace TSDocumentArchiving
