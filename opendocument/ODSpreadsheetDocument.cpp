#include "ODSpreadsheetDocument.h"

#include "ODSpreadsheetContent.h"
#include "ODTable.h"

namespace {
const QString SpreadsheetType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
} // namespace

ODSpreadsheetDocument::ODSpreadsheetDocument()
    : ODDocument(makeRef<ODSpreadsheetContent>(), SpreadsheetType, SpreadsheetType)
{
}

ODSpreadsheetContent* ODSpreadsheetDocument::content() const
{
    return static_cast<ODSpreadsheetContent*>(ODDocument::content());
}

ODTable* ODSpreadsheetDocument::addTable()
{
    return content()->addTable();
}

void ODSpreadsheetDocument::addTable(const Ref<ODTable>& table)
{
    content()->addTable(table);
}
