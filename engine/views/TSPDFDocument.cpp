/*
 * Wraps a Poppler document: loads it from bytes, reports page sizes, draws pages through a painter
 * or into an image, and converts a first page to EPS. An instance comes from documentWithData(),
 * which refuses bytes without a usable page, so the other methods use m_document without a null
 * check. Page indexes are checked on each call, and a bad one gives an empty result or false.
 */
#include "TSPDFDocument.h"

#include <QPainter>
#include <QTemporaryFile>
#include <QtMath>
#include <poppler-qt6.h>

TSPDFDocument::TSPDFDocument() = default;
// Defined here because destroying the unique_ptr needs the complete Poppler::Document, which the
// header merely declares.
TSPDFDocument::~TSPDFDocument() = default;

std::shared_ptr<TSPDFDocument> TSPDFDocument::documentWithData(const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    // A locked document still needs its password, so it is refused like an unreadable one.
    if (!document || document->isLocked() || document->numPages() < 1)
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    std::shared_ptr<TSPDFDocument> made(new TSPDFDocument);
    made->m_document = std::move(document);
    return made;
}

int TSPDFDocument::pageCount() const
{
    return m_document->numPages();
}

QSizeF TSPDFDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        return QSizeF();
    std::unique_ptr<Poppler::Page> page = m_document->page(index);
    return page ? page->pageSizeF() : QSizeF();
}

bool TSPDFDocument::drawPage(int index, QPainter& painter) const
{
    if (index < 0 || index >= pageCount())
        return false;
    std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return false;
    // The backend is a setting of the whole document, and renderPage() selects another one, so it
    // is set before each drawing.
    m_document->setRenderBackend(Poppler::Document::QPainterBackend);
    return page->renderToPainter(&painter, 72.0, 72.0);
}

QImage TSPDFDocument::renderPage(int index, double xResolution, double yResolution) const
{
    if (index < 0 || index >= pageCount())
        return QImage();
    std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return QImage();
    m_document->setRenderBackend(Poppler::Document::SplashBackend);
    return page->renderToImage(xResolution, yResolution);
}

QByteArray TSPDFDocument::encapsulatedPostScript(const QByteArray& pdf, const QSizeF& size)
{
    std::unique_ptr<Poppler::Document> document = pdf.isEmpty() ? nullptr : Poppler::Document::loadFromData(pdf);
    if (!document || document->numPages() < 1)
        return QByteArray();
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    std::unique_ptr<Poppler::PSConverter> converter = document->psConverter();
    converter->setOutputDevice(&file);
    // The converter counts pages from 1, unlike the page indexes used elsewhere in this class.
    converter->setPageList({1});
    converter->setPSOptions(Poppler::PSConverter::PrintToEPS);
    // The paper size is in whole points, so it is rounded up to keep the page's edge: 100.2
    // becomes 101.
    converter->setPaperWidth(qCeil(size.width()));
    converter->setPaperHeight(qCeil(size.height()));
    if (!converter->convert())
        return QByteArray();
    file.flush();
    // Writing leaves the position at the end, from where readAll() would return nothing.
    file.seek(0);
    return file.readAll();
}
