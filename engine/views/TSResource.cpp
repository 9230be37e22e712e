#include "TSResource.h"

#include "TSResourceManager.h"

#include <QBuffer>
#include <QImageReader>
#include "TSPDFDocument.h"

namespace {

const QString KeyResourceManager = QStringLiteral("resourceManager");
const QString KeyPath = QStringLiteral("path");

} // namespace

TSResource::~TSResource() = default;

QSizeF TSResource::pointSize(const QImage& image)
{
    const double dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
    const double pointsPerMeter = 72.0 / 0.0254;
    return {dpmX > 0 ? image.width() * pointsPerMeter / dpmX : double(image.width()),
            dpmY > 0 ? image.height() * pointsPerMeter / dpmY : double(image.height())};
}

Ref<TSResource> TSResource::resourceWithPath(const QString& path, const QByteArray& data)
{
    Ref<TSResource> resource = makeRef<TSResource>();
    resource->m_path = path;
    resource->m_data = data;
    return resource;
}

void TSResource::setPath(const QString& path)
{
    m_path = path;
    if (m_resourceManager)
        m_resourceManager->resourceChanged();
}

void TSResource::setData(const QByteArray& data)
{
    m_data = data;
    if (m_resourceManager)
        m_resourceManager->resourceChanged();
}

QImage TSResource::image()
{
    if (m_imageRead)
        return m_image;
    m_imageRead = true;
    QBuffer buffer(&m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size starts from the first representation's points; a representation with more
    // pixels than that (in either direction) gives its pixels, and is the one shown.
    QSizeF size;
    QImage chosen;
    for (int index = 0;; ++index) {
        QImage representation = reader.read();
        if (representation.isNull())
            break;
        if (chosen.isNull()) {
            size = pointSize(representation);
            chosen = representation;
        }
        if (representation.width() > size.width() || representation.height() > size.height()) {
            size = QSizeF(representation.size());
            chosen = representation;
        }
        if (!reader.jumpToNextImage() || index > 256)
            break;
    }
    if (!chosen.isNull() && !size.isEmpty()) {
        // The resolution that makes the chosen pixels cover `size` points.
        chosen.setDotsPerMeterX(qRound(chosen.width() * (72.0 / 0.0254) / size.width()));
        chosen.setDotsPerMeterY(qRound(chosen.height() * (72.0 / 0.0254) / size.height()));
    }
    m_image = chosen;
    return m_image;
}

void TSResource::setImage(const QImage& image)
{
    m_image = image;
    m_imageRead = true;
}

std::shared_ptr<TSPDFDocument> TSResource::pdfDocument()
{
    if (!m_pdfDocument)
        m_pdfDocument = TSPDFDocument::documentWithData(m_data);
    return m_pdfDocument;
}

void TSResource::setPDFDocument(std::shared_ptr<TSPDFDocument> document)
{
    m_pdfDocument = std::move(document);
}

void TSResource::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_resourceManager)
        coder.encodeObject(m_resourceManager, KeyResourceManager);
    if (!m_path.isNull())
        coder.encodeString(m_path, KeyPath);
}

void TSResource::initWithCoder(KeyedUnarchiver& coder)
{
    // The manager is not taken from here: the manager that lists this resource links it,
    // so that no resource points at a manager that does not hold it.
    m_path = coder.decodeString(KeyPath);
}

namespace {
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSResource"), []() -> Codable* { return new TSResource; });
    return true;
}();
} // namespace
