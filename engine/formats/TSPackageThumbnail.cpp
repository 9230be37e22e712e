#include "TSPackageThumbnail.h"

#include "PrintInfo.h"
#include "TSCellPainter.h"
#include "TSDocument.h"
#include "TSRange.h"
#include "TSSheet.h"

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

    const QRectF block(0.0, 0.0, sheet->widthFromColumnIndex(firstColumn, lastColumn),
                       sheet->heightFromRowIndex(firstRow, lastRow));
    TSCellPainter::drawCellsInRect(painter, *sheet, block, firstRow, lastRow, firstColumn, lastColumn,
                                   float(width / paper.width()), false, true, nullptr);
    painter.end();
    return image;
}
