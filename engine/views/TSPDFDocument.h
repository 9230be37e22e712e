#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <memory>

class QPainter;
namespace Poppler {
class Document;
}

// A PDF document read from bytes, as far as graphics need one: its pages' sizes and their
// drawing, as vectors into any painter or as a picture. The PDF library stays behind this
// class (its names clash with the engine's).
class TSPDFDocument {
public:
    ~TSPDFDocument();
    // Null when the bytes are no readable PDF document.
    static std::shared_ptr<TSPDFDocument> documentWithData(const QByteArray& data);

    int pageCount() const;
    // In points; empty for a page the document lacks (pages count from 0 here).
    QSizeF pageSize(int index) const;
    // The page with one unit per point from the painter's origin, as vectors.
    bool drawPage(int index, QPainter& painter) const;
    // The page as a picture at the given resolution.
    QImage renderPage(int index, double xResolution, double yResolution) const;

    // The first page of a PDF as encapsulated PostScript; empty when it cannot be made.
    static QByteArray encapsulatedPostScript(const QByteArray& pdf, const QSizeF& size);

private:
    TSPDFDocument();
    std::unique_ptr<Poppler::Document> m_document;
};
