#include "TSImageObject.h"

#include "TSResource.h"

#include <QBuffer>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>

TSImageObject::TSImageObject() = default;

TSImageObject::TSImageObject(const QString& name, TSResource* resource, const QImage& image)
{
    initDefaults();
    setName(name);
    setResource(resource);
    setImage(image);
    setConstrainProportions(true);
    setFrame(QRectF(QPointF(0, 0), m_imageSize));
}

Ref<TSImageObject> TSImageObject::imageObjectWithName(const QString& name, TSResource* resource)
{
    return makeRef<TSImageObject>(name, resource, resource ? resource->image() : QImage());
}

void TSImageObject::takeResourceImage() const
{
    if (!m_fromResource || !resource() || resource()->data().isEmpty())
        return;
    m_fromResource = false;
    const_cast<TSImageObject*>(this)->setImage(resource()->image());
}

const QImage& TSImageObject::image() const
{
    takeResourceImage();
    return m_image;
}

QSizeF TSImageObject::imageSize() const
{
    takeResourceImage();
    return m_imageSize;
}

void TSImageObject::setImage(const QImage& image)
{
    m_fromResource = false;
    if (image.cacheKey() == m_image.cacheKey() && !image.isNull())
        return;
    m_image = image;
    m_scaled = QImage();
    if (image.isNull())
        return;
    // Placed one point per pixel when the pixels outnumber the points.
    QSizeF size = TSResource::pointSize(image);
    if (image.width() > size.width() || image.height() > size.height())
        size = QSizeF(image.size());
    m_imageSize = size;
}

void TSImageObject::drawGraphicInRect(QPainter& painter, const QRectF& r)
{
    takeResourceImage();
    if (m_image.isNull() || r.isEmpty())
        return;
    painter.save();
    if (isFlippedHorizontally() || isFlippedVertically()) {
        const QPointF centre = r.center();
        painter.translate(centre);
        painter.scale(isFlippedHorizontally() ? -1 : 1, isFlippedVertically() ? -1 : 1);
        painter.translate(-centre);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setOpacity(painter.opacity() * opacity());
    const QTransform& world = painter.combinedTransform();
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // On screen a large picture is scaled down once for the pixels it covers, not on every
    // repaint; printing and PDF get the picture itself.
    if (raster && world.type() <= QTransform::TxScale) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QSize pixels = (world.mapRect(r).size() * dpr).toSize().expandedTo(QSize(1, 1));
        if (pixels.width() * 3 < m_image.width() * 2 || pixels.height() * 3 < m_image.height() * 2) {
            if (m_scaled.size() != pixels || m_scaledFrom != m_image.cacheKey()) {
                m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_scaledFrom = m_image.cacheKey();
            }
            painter.drawImage(r, m_scaled, QRectF(m_scaled.rect()));
            painter.restore();
            return;
        }
    }
    painter.drawImage(r, m_image, QRectF(m_image.rect()));
    painter.restore();
}

QMimeData* TSImageObject::mimeDataForPasteboard()
{
    auto* mime = new QMimeData;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image = resource() ? resource()->image() : m_image;
    image.save(&buffer, "TIFF");
    mime->setData(TIFFMimeType, bytes);
    return mime;
}

Ref<TSGraphicObject> TSImageObject::makeEmpty() const
{
    Ref<TSImageObject> graphic = makeRef<TSImageObject>();
    graphic->initDefaults();
    return graphic;
}

void TSImageObject::copyGraphicTo(TSGraphicObject* copy) const
{
    TSNamedGraphic::copyGraphicTo(copy);
    auto* image = static_cast<TSImageObject*>(copy);
    image->m_image = m_image;
    image->m_imageSize = m_imageSize;
    image->m_fromResource = m_fromResource;
}

void TSImageObject::initWithCoder(KeyedUnarchiver& coder)
{
    TSNamedGraphic::initWithCoder(coder);
    // The picture comes from the resource once its bytes are read (see image()); the frame
    // stays as archived.
    m_fromResource = resource() != nullptr;
}

namespace {
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSImageObject"), []() -> Codable* { return new TSImageObject; });
    return true;
}();
} // namespace
