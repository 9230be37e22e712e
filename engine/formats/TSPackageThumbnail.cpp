/*
 * Renders the first page of a document into an opaque RGB image, or returns a null image where
 * there is nothing to draw. The picture size comes from the page's proportions, and the painter is
 * then scaled so that the page, in its own units, fills the image. A print range, when set, stands
 * in for the whole sheet as the view's source.
 */
#include "TSPackageThumbnail.h"

#include "TSDocument.h"
#include "TSPrintPass.h"
#include "TSQuickLookThumbnailView.h"
#include "TSRange.h"
#include "TSSelection.h"
#include "TSSheet.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

void TSPackageThumbnail::scaledSize(double width, double height, int* scaledWidth, int* scaledHeight)
{
    // A page of 595 by 842 becomes round(595 * 512 / 842) = 362 by 512; a very thin strip would
    // round to 0, hence the minimum of 1.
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
    // The page is drawn by a view, which only a widget application has.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    TSSheet* sheet = document ? document->firstVisibleSheet() : nullptr;
    if (!sheet)
        return {};

    TSPrintPass pass;
    // Declared outside the branch because `source` is a plain pointer and the view draws from it
    // until the end.
    Ref<TSSelection> printed;
    TSViewDataSource* source = sheet;
    if (const TSPrintRange* range = sheet->printRange()) {
        printed = TSSelection::selectionWithRange(sheet, range->from(), range->to());
        source = printed.get();
    }
    TSQuickLookThumbnailView view(source);
    const TSRectF page = view.rectForPage(1);
    if (page.width < 1.0f || page.height < 1.0f)
        return {};

    int width = 0;
    int height = 0;
    scaledSize(page.width, page.height, &width, &height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.setScaleFactor(float(width) / page.width);
    // Each axis has its own factor, since rounding makes 362 / 595 and 512 / 842 differ slightly.
    painter.scale(width / page.width, height / page.height);
    view.drawRect(painter, page);
    painter.end();
    return image;
}
