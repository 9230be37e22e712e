/*
 * Runs a drawing callback on a painter over memory and returns the result as PDF, EPS or TIFF
 * bytes. EPS is converted from the PDF, so both keep the drawing's vectors, while TIFF is painted
 * separately into pixels. An empty size gives empty bytes without the callback being run.
 */
#include "TSOffscreenRendering.h"

#include "TSPDFDocument.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

QByteArray TSOffscreenRendering::pdf(const QSizeF& size, const Drawing& draw)
{
    if (size.isEmpty())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The PDF is completed when painting ends, so the block destroys the painter and then the
        // writer before the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Plenar"));
        // Exactly the drawing's size: no snapping to a standard paper that is close by.
        const bool wide = size.width() > size.height();
        // QPageSize gets the upright size and the landscape layout turns it back: a 300 by 200
        // drawing is passed as 200 by 300.
        const QPageSize page(wide ? size.transposed() : size, QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(page, wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        draw(painter);
    }
    return bytes;
}

QByteArray TSOffscreenRendering::eps(const QSizeF& size, const Drawing& draw)
{
    return TSPDFDocument::encapsulatedPostScript(pdf(size, draw), size);
}

QByteArray TSOffscreenRendering::tiff(const QSizeF& size, const Drawing& draw)
{
    const QSize pixels(int(std::ceil(size.width())), int(std::ceil(size.height())));
    if (pixels.isEmpty())
        return QByteArray();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be filled before painting.
    image.fill(Qt::transparent);
    // 72 dots per inch: one pixel per point.
    image.setDotsPerMeterX(2835);
    // 72 / 0.0254 m is 2834.6, rounded to 2835.
    image.setDotsPerMeterY(2835);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "TIFF"))
        return QByteArray();
    return bytes;
}
