#include "ODCoveredTableCell.h"

ODCoveredTableCell::ODCoveredTableCell()
    : ODTableCell(QStringLiteral("table:covered-table-cell"))
{
}
