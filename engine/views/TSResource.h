#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

class TSPDFDocument;
class TSResourceManager;

// One embedded file of a workbook (the bytes of an inserted picture or PDF document). Its
// bytes live in the package folder "Resources" under `path`, never in the archive; the
// picture made from them is built once, on first request.
class TSResource : public RefCounted, public Codable {
public:
    TSResource() = default;
    ~TSResource() override;
    static Ref<TSResource> resourceWithPath(const QString& path, const QByteArray& data);

    // Before adding: where the file came from; after: its file name in "Resources".
    const QString& path() const { return m_path; }
    void setPath(const QString& path);
    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data);
    // The store that holds it; a link its manager clears when it goes.
    TSResourceManager* resourceManager() const { return m_resourceManager; }
    void setResourceManager(TSResourceManager* manager) { m_resourceManager = manager; }

    // The picture of the bytes as the image reader reads them: its largest representation,
    // with a resolution that gives the size in points the graphic takes. Null when no reader
    // knows the bytes.
    QImage image();
    void setImage(const QImage& image);
    // A picture's size in points: one point per pixel unless it says its resolution.
    static QSizeF pointSize(const QImage& image);
    // The PDF document of the bytes; null when they are none.
    std::shared_ptr<TSPDFDocument> pdfDocument();
    void setPDFDocument(std::shared_ptr<TSPDFDocument> document);

    QString archiveClassName() const override { return QStringLiteral("TSResource"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_path;
    QByteArray m_data;
    TSResourceManager* m_resourceManager = nullptr;
    QImage m_image;
    bool m_imageRead = false;
    std::shared_ptr<TSPDFDocument> m_pdfDocument;
};
