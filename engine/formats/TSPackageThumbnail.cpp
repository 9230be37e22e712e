#include "TSPackageThumbnail.h"

#include "PrintInfo.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSDocument.h"
#include "TSMergedCell.h"
#include "TSRange.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

void TSPackageThumbnail::scaledSize(double width, double height, int* scaledWidth, int* scaledHeight)
{
    if (height > width) {
        *scaledWidth = int(std::lround(width * LongerSide / height));
        *scaledHeight = LongerSide;
    } else {
        *scaledWidth = LongerSide;
        *scaledHeight = int(std::lround(height * LongerSide / width));
    }
    *scaledWidth = std::max(*scaledWidth, 1);
    *scaledHeight = std::max(*scaledHeight, 1);
}

QImage TSPackageThumbnail::thumbnail(TSDocument* document)
{
    // Text needs fonts, which only a graphical application has.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    TSSheet* sheet = document ? document->firstVisibleSheet() : nullptr;
    if (!sheet)
        return {};

    const PrintInfo fallback;
    const PrintInfo& page = sheet->printInfo() ? *sheet->printInfo() : fallback;
    const QSizeF paper = page.paperSize();
    if (paper.width() < 1.0 || paper.height() < 1.0)
        return {};

    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = sheet->maxColumns();
    int lastRow = sheet->maxRows();
    if (const TSPrintRange* range = sheet->printRange()) {
        firstColumn = std::max(range->fromColumnIndex(), 0);
        firstRow = std::max(range->fromRowIndex(), 0);
        lastColumn = std::min(range->toColumnIndex(), lastColumn);
        lastRow = std::min(range->toRowIndex(), lastRow);
    }
    const float printableWidth = float(paper.width()) - page.leftMargin() - page.rightMargin();
    const float printableHeight = float(paper.height()) - page.topMargin() - page.bottomMargin();
    if (printableWidth > 0.0f)
        lastColumn = std::min(lastColumn, sheet->columnForWidth(printableWidth, firstColumn, true, true));
    if (printableHeight > 0.0f)
        lastRow = std::min(lastRow, sheet->rowForHeight(printableHeight, firstRow, true, true));

    int width = 0;
    int height = 0;
    scaledSize(paper.width(), paper.height(), &width, &height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(width / paper.width(), height / paper.height());
    painter.translate(page.leftMargin(), page.topMargin());
    const QRectF printable(0.0, 0.0, std::max(printableWidth, 0.0f), std::max(printableHeight, 0.0f));
    painter.setClipRect(printable);

    float y = 0.0f;
    for (int r = firstRow; r <= lastRow && y < printable.height(); ++r) {
        const float rowHeight = sheet->rowHeightAtIndex(r);
        if (rowHeight <= 0.0f)
            continue;
        float x = 0.0f;
        for (int c = firstColumn; c <= lastColumn && x < printable.width(); ++c) {
            const float columnWidth = sheet->columnWidthAtIndex(c);
            if (columnWidth <= 0.0f)
                continue;
            TSCell* cell = sheet->cellAtColumnIndex(c, r);
            const QRectF frame(x, y, columnWidth, rowHeight);
            x += columnWidth;
            if (!cell)
                continue;
            QRectF cellRect = frame;
            if (cell->isMergedCell()) {
                auto* merged = static_cast<TSMergedCell*>(cell);
                if (merged->fromColumn()->index() != c && c != firstColumn)
                    continue;
                if (merged->fromRow()->index() != r && r != firstRow)
                    continue;
                cellRect.setSize(QSizeF(merged->width(), merged->height()));
            }
            if (const TSStyle* style = cell->style(); style && style->backgroundColor().isValid()
                                                       && style->backgroundColor().alpha() > 0)
                painter.fillRect(cellRect, style->backgroundColor());
            if (!cell->isEmpty())
                cell->drawCell(painter, cellRect, cellRect, true);
        }
        y += rowHeight;
    }
    painter.end();
    return image;
}
