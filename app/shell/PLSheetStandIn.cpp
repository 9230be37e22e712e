/*
 * Paints a read-only grid straight from the sheet's own sizes and cell values. setSheet keeps a
 * reference and asks for a repaint; each paint then works out afresh which lines fit in the widget
 * and draws headers, grid lines and texts from those two lists. Without a sheet only the two
 * header strips appear.
 */
#include "PLSheetStandIn.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int RowHeaderWidth = 40;
constexpr int ColumnHeaderHeight = 18;

} // namespace

PLSheetStandIn::PLSheetStandIn(QWidget* parent)
    : QWidget(parent)
{
    // The palette fill is the white behind the cells; paintEvent itself fills only the header
    // strips.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::NoFocus);
}

PLSheetStandIn::~PLSheetStandIn() = default;

void PLSheetStandIn::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
    update();
}

void PLSheetStandIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor headerFill(0xee, 0xee, 0xee);
    const QColor gridColor(0xd8, 0xd8, 0xd8);
    painter.fillRect(0, 0, width(), ColumnHeaderHeight, headerFill);
    painter.fillRect(0, 0, RowHeaderWidth, height(), headerFill);
    if (!m_sheet)
        return;
    const TSSheet& sheet = *m_sheet;
    // Visible columns and rows from the top left, in the sheet's sizes.
    QList<QPair<int, QRect>> columns;
    // Stops at the widget's right edge, so a paint costs what is visible, not what the sheet
    // holds. With widths 80 and 60 the columns start at x = 40 and 120.
    for (int c = 0, x = RowHeaderWidth; c <= sheet.maxColumns() && x < width(); ++c) {
        const int w = int(sheet.columnWidthAtIndex(c));
        // A column without width takes no space and is left out, but the others keep their own
        // index, so the letters skip it.
        if (w <= 0)
            continue;
        columns.append({c, QRect(x, 0, w, ColumnHeaderHeight)});
        x += w;
    }
    QList<QPair<int, QRect>> rows;
    for (int r = 0, y = ColumnHeaderHeight; r <= sheet.maxRows() && y < height(); ++r) {
        const int h = int(sheet.rowHeightAtIndex(r));
        if (h <= 0)
            continue;
        rows.append({r, QRect(0, y, RowHeaderWidth, h)});
        y += h;
    }
    painter.setPen(Qt::black);
    for (const auto& [c, rect] : columns)
        painter.drawText(rect, Qt::AlignCenter, TSColumn::stringForIndex(c));
    for (const auto& [r, rect] : rows)
        painter.drawText(rect, Qt::AlignCenter, TSRow::stringForIndex(r));
    painter.setPen(gridColor);
    for (const auto& [c, rect] : columns)
        painter.drawLine(rect.right(), 0, rect.right(), height());
    for (const auto& [r, rect] : rows)
        painter.drawLine(0, rect.bottom(), width(), rect.bottom());
    painter.setPen(Qt::black);
    for (const auto& [r, rowRect] : rows) {
        for (const auto& [c, columnRect] : columns) {
            const TSCell* cell = sheet.cellAtColumnIndex(c, r);
            if (!cell)
                continue;
            const QString text = cell->stringValue();
            if (text.isEmpty())
                continue;
            // Joins the column's horizontal extent with the row's vertical one, leaving two pixels
            // free on either side of the text.
            const QRect box(columnRect.left() + 2, rowRect.top(), columnRect.width() - 4, rowRect.height());
            const int alignment = cell->horizontalAlignment();
            const Qt::Alignment horizontal = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(box, int(horizontal | Qt::AlignVCenter), text);
        }
    }
}
