#pragma once

#include "TSNamedGraphic.h"

#include <QImage>
#include <memory>

class TSPDFDocument;

// One page of an embedded PDF document on a sheet, drawn as vector graphics wherever the
// painter takes them; its natural size is the page's size.
class TSPDFObject : public TSNamedGraphic {
public:
    TSPDFObject();
    ~TSPDFObject() override;
    // Null when the resource holds no readable PDF document.
    static Ref<TSPDFObject> pdfObjectWithName(const QString& name, TSResource* resource);
    TSPDFObject(const QString& name, TSResource* resource, std::shared_ptr<TSPDFDocument> document);

    // A decoded graphic takes its resource's document once the bytes are there.
    TSPDFDocument* pdfDocument() const;
    void setPDFDocument(std::shared_ptr<TSPDFDocument> document);
    // From 1.
    int pdfPage() const { return m_pdfPage; }
    void setPDFPage(int page);
    int pageCount() const;

    // The page's size in points; the frame's size for a page the document lacks.
    QSizeF originalSize() const override;
    // A page the document lacks draws nothing (and says so in the log, once).
    void drawGraphicInRect(QPainter& painter, const QRectF& rect) override;
    // The whole file, whatever page is shown.
    QMimeData* mimeDataForPasteboard() override;

    QString archiveClassName() const override { return QStringLiteral("TSPDFObject"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    Ref<TSGraphicObject> makeEmpty() const override;
    void copyGraphicTo(TSGraphicObject* copy) const override;

private:
    void takeResourceDocument() const;
    bool pageExists() const;

    mutable std::shared_ptr<TSPDFDocument> m_pdfDocument;
    mutable bool m_fromResource = false;
    int m_pdfPage = 1;
    int m_reportedMissingPage = 0;
    // The page rendered for the device pixels it last covered on screen.
    QImage m_rendered;
    QTransform m_renderedFor;
    int m_renderedPage = 0;
};
