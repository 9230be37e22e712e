/*
 * Shows one page of a PDF inside a graphic's frame, as vectors or, on an unrotated raster painter,
 * through a cached image. The document is either handed in or, after decoding, fetched from the
 * resource on first use by way of pdfDocument(). Code that reads m_pdfDocument directly does so
 * after pageExists(), which triggers that fetch and also proves the document non-null. The cached
 * image is keyed by scale and page and has to be dropped when the document changes.
 */
#include "TSPDFObject.h"

#include "TSResource.h"

#include <QDebug>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include "TSPDFDocument.h"

#include <cmath>

namespace {
const QString KeyPDFPage = QStringLiteral("pdfPage");
} // namespace

TSPDFObject::TSPDFObject() = default;
TSPDFObject::~TSPDFObject() = default;

TSPDFObject::TSPDFObject(const QString& name, TSResource* resource, std::shared_ptr<TSPDFDocument> document)
{
    initDefaults();
    setName(name);
    setResource(resource);
    m_pdfDocument = std::move(document);
    setConstrainProportions(true);
    m_pdfPage = 1;
    // Comes last because originalSize() needs both the document and the page number; without them
    // it would return the current frame's size.
    setFrame(QRectF(QPointF(0, 0), originalSize()));
}

Ref<TSPDFObject> TSPDFObject::pdfObjectWithName(const QString& name, TSResource* resource)
{
    std::shared_ptr<TSPDFDocument> document = resource ? resource->pdfDocument() : nullptr;
    if (!document || document->pageCount() < 1)
        return nullptr;
    return makeRef<TSPDFObject>(name, resource, std::move(document));
}

// While the resource has no data the flag stays set, so a later call tries again. Once data is
// there the flag is cleared before parsing, so bytes that yield no document are not parsed again
// at each call.
void TSPDFObject::takeResourceDocument() const
{
    if (!m_fromResource || !resource() || resource()->data().isEmpty())
        return;
    m_fromResource = false;
    m_pdfDocument = resource()->pdfDocument();
}

TSPDFDocument* TSPDFObject::pdfDocument() const
{
    takeResourceDocument();
    return m_pdfDocument.get();
}

void TSPDFObject::setPDFDocument(std::shared_ptr<TSPDFDocument> document)
{
    // Without this a decoded graphic would later replace the given document with its resource's.
    m_fromResource = false;
    m_pdfDocument = std::move(document);
    // The cache key holds scale and page but not the document, so the old image would still seem
    // to match.
    m_rendered = QImage();
}

void TSPDFObject::setPDFPage(int page)
{
    m_pdfPage = page;
    m_rendered = QImage();
}

int TSPDFObject::pageCount() const
{
    TSPDFDocument* document = pdfDocument();
    return document ? document->pageCount() : 0;
}

bool TSPDFObject::pageExists() const
{
    return m_pdfPage >= 1 && m_pdfPage <= pageCount();
}

QSizeF TSPDFObject::originalSize() const
{
    if (!pageExists())
        return frame().size();
    // The crop box, which is what a page's art box is unless the page sets one: the PDF
    // library shows no other box.
    return m_pdfDocument->pageSize(m_pdfPage - 1);
}

void TSPDFObject::drawGraphicInRect(QPainter& painter, const QRectF& r)
{
    if (r.isEmpty())
        return;
    if (!pageExists()) {
        // Drawing repeats often, so the last reported page number is remembered; choosing a
        // different missing page is logged anew.
        if (m_reportedMissingPage != m_pdfPage) {
            m_reportedMissingPage = m_pdfPage;
            qWarning().noquote() << QStringLiteral("TSPDFObject %1: page %2 is not in the document (%3 pages)")
                                        .arg(name()).arg(m_pdfPage).arg(pageCount());
        }
        return;
    }
    const QSizeF size = m_pdfDocument->pageSize(m_pdfPage - 1);
    if (size.isEmpty())
        return;

    painter.save();
    // The page fills the rectangle, upright unless flipped.
    QTransform place;
    // The steps apply to a page point from the last to the first: scale to the rectangle's size,
    // centre on the origin, mirror, move into place. For a 100 by 50 page in a 200 by 100
    // rectangle at (10, 20), the corner (0, 0) goes to (-100, -50) and then to (10, 20); flipped
    // horizontally it lands at (210, 20).
    place.translate(r.center().x(), r.center().y());
    place.scale(isFlippedHorizontally() ? -1 : 1, isFlippedVertically() ? -1 : 1);
    place.translate(-r.width() / 2, -r.height() / 2);
    place.scale(r.width() / size.width(), r.height() / size.height());
    painter.setTransform(place, true);
    // Set after the transform, so the clip is in page units; intersecting keeps any clip the
    // caller has set.
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);

    const QTransform world = painter.combinedTransform();
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // Rotated or sheared painters take the vector path, as do devices that are not raster, such as
    // a PDF writer.
    if (raster && world.type() <= QTransform::TxScale) {
        // On screen the page is rendered once for the pixels it covers, then blitted.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QTransform scaleOnly = QTransform::fromScale(world.m11() * dpr, world.m22() * dpr);
        if (m_rendered.isNull() || m_renderedFor != scaleOnly || m_renderedPage != m_pdfPage) {
            // A mirrored page has a negative scale but needs a positive resolution; the mirroring
            // itself comes from the painter's transform in drawImage(). With scale 2 and a device
            // pixel ratio of 2 the resolution is 288, so a page 100 points wide is rendered 400
            // pixels wide.
            const qreal xres = 72.0 * std::abs(world.m11()) * dpr, yres = 72.0 * std::abs(world.m22()) * dpr;
            m_rendered = m_pdfDocument->renderPage(m_pdfPage - 1, xres, yres);
            m_renderedFor = scaleOnly;
            m_renderedPage = m_pdfPage;
        }
        painter.drawImage(QRectF(QPointF(0, 0), size), m_rendered, QRectF(m_rendered.rect()));
    } else {
        m_pdfDocument->drawPage(m_pdfPage - 1, painter);
    }
    painter.restore();
}

// The object keeps no pointer to the returned data, so the caller must pass on its ownership or
// delete it.
QMimeData* TSPDFObject::mimeDataForPasteboard()
{
    auto* mime = new QMimeData;
    mime->setData(PDFMimeType, resource() ? resource()->data() : QByteArray());
    return mime;
}

Ref<TSGraphicObject> TSPDFObject::makeEmpty() const
{
    Ref<TSPDFObject> graphic = makeRef<TSPDFObject>();
    graphic->initDefaults();
    return graphic;
}

// The copy must be a TSPDFObject, as makeEmpty() creates, or the cast is invalid. Both graphics
// share one document, and the flag goes along so that a copy made before the fetch can still do
// its own. The rendered image is not copied and is made again on drawing.
void TSPDFObject::copyGraphicTo(TSGraphicObject* copy) const
{
    TSNamedGraphic::copyGraphicTo(copy);
    auto* pdf = static_cast<TSPDFObject*>(copy);
    pdf->m_pdfDocument = m_pdfDocument;
    pdf->m_fromResource = m_fromResource;
    pdf->m_pdfPage = m_pdfPage;
}

void TSPDFObject::encodeWithCoder(KeyedArchiver& coder) const
{
    TSNamedGraphic::encodeWithCoder(coder);
    // The page number is all this class adds to the archive; the document is recovered from the
    // resource.
    coder.encodeInt32(m_pdfPage, KeyPDFPage);
}

void TSPDFObject::initWithCoder(KeyedUnarchiver& coder)
{
    TSNamedGraphic::initWithCoder(coder);
    // Asked after the base class has decoded. The document is not parsed here but on first use,
    // since the resource's bytes may arrive later.
    m_fromResource = resource() != nullptr;
    m_pdfPage = coder.decodeInt32(KeyPDFPage);
}

namespace {
// Runs during static initialisation, so the class name found in an archive can be turned into an
// object; it must equal archiveClassName().
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPDFObject"), []() -> Codable* { return new TSPDFObject; });
    return true;
}();
} // namespace
