#include "GraphicTestSupport.h"
#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSImageObject.h"
#include "TSPDFObject.h"
#include "TSResource.h"
#include "TSResourceManager.h"
#include "TSStroke.h"

#include <QBuffer>
#include <QMimeData>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A PDF whose pages are red above and blue below, of the given size in points.
QByteArray twoColourPDF(const QSizeF& size, int pages = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, size.width(), size.height() / 2), Qt::red);
        painter.fillRect(QRectF(0, size.height() / 2, size.width(), size.height() / 2), Qt::blue);
    }
    painter.end();
    return bytes;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage drawn(TSGraphicObject& graphic, int width, int height)
{
    QImage image = whiteImage(width, height);
    FakeGraphicView view;
    QPainter painter(&image);
    graphic.drawContentInView(painter, view);
    return image;
}

} // namespace

TEST(TSNamedGraphic, KindFollowsTheFirstBytes)
{
    // One white pixel.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90400000000002c00000000010001000002024401003b");
    ASSERT_TRUE(gif.startsWith("GIF8"));
    struct Case {
        QByteArray data;
        bool pdf;
    } cases[] = {{twoColourPDF(QSizeF(200, 100)), true}, {"%PDF-2.0\n%%EOF", false}, {gif, false}, {"%PD", false},
                 {"%PDF-1.4 but no document", false}};
    for (const Case& c : cases) {
        Ref<TSResource> resource = TSResource::resourceWithPath("file", c.data);
        Ref<TSNamedGraphic> graphic = TSNamedGraphic::graphicObjectNamed("file", resource.get());
        ASSERT_TRUE(graphic);
        EXPECT_EQ(dynamic_cast<TSPDFObject*>(graphic.get()) != nullptr, c.pdf) << c.data.left(8).toStdString();
        EXPECT_EQ(graphic->fileInfo(), "file");
        EXPECT_EQ(graphic->resource(), resource.get());
        EXPECT_TRUE(graphic->isConstrainProportions());
        EXPECT_TRUE(graphic->canHaveStroke() && graphic->canFlipHorizontally() && graphic->canFlipVertically());
    }
    Ref<TSNamedGraphic> gifGraphic = TSNamedGraphic::graphicObjectNamed("a.gif", TSResource::resourceWithPath("a.gif", gif).get());
    EXPECT_EQ(gifGraphic->frame(), QRectF(0, 0, 1, 1));
}

TEST(TSImageObject, SizeIsOnePointPerPixelOfTheLargestRepresentation)
{
    // 300 × 200 points at 288 dpi are 1200 × 800 pixels.
    QImage dense(1200, 800, QImage::Format_RGB32);
    dense.fill(Qt::gray);
    dense.setDotsPerMeterX(qRound(288 / 0.0254));
    dense.setDotsPerMeterY(qRound(288 / 0.0254));
    auto graphic = makeRef<TSImageObject>("dense", nullptr, dense);
    EXPECT_EQ(graphic->imageSize(), QSizeF(1200, 800));
    EXPECT_EQ(graphic->frame(), QRectF(0, 0, 1200, 800));
    EXPECT_TRUE(graphic->isOriginalSize());
    EXPECT_EQ(graphic->stroke()->type(), TSStroke::None);
    EXPECT_EQ(graphic->opacity(), 1.0f);

    // At 36 dpi each pixel covers two points: the points win.
    QImage sparse(50, 40, QImage::Format_RGB32);
    sparse.setDotsPerMeterX(qRound(36 / 0.0254));
    sparse.setDotsPerMeterY(qRound(36 / 0.0254));
    graphic->setImage(sparse);
    EXPECT_NEAR(graphic->imageSize().width(), 100, 0.1);
    EXPECT_NEAR(graphic->imageSize().height(), 80, 0.1);
}

TEST(TSImageObject, OpacityFadesThePictureNotItsOutline)
{
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    Ref<TSResource> resource = TSResource::resourceWithPath("red.png", pngOf(red));
    Ref<TSNamedGraphic> graphic = TSNamedGraphic::graphicObjectNamed("red.png", resource.get());
    graphic->setFrame(QRectF(10, 10, 40, 40));
    graphic->setOpacity(0.5f);
    graphic->stroke()->setType(TSStroke::Solid);
    graphic->stroke()->setLineWidth(2);
    const QImage image = drawn(*graphic, 60, 60);
    const QColor inside = image.pixel(30, 30);
    EXPECT_EQ(inside.red(), 255);
    EXPECT_NEAR(inside.green(), 128, 3);
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(Qt::black));

    graphic->setFlippedHorizontally(true);
    EXPECT_NEAR(QColor(drawn(*graphic, 60, 60).pixel(30, 30)).green(), 128, 3);
}

TEST(TSImageObject, ALargePictureIsScaledOnceForTheScreen)
{
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    auto graphic = makeRef<TSImageObject>("big", nullptr, big);
    graphic->setFrame(QRectF(0, 0, 100, 50));
    const QImage first = drawn(*graphic, 100, 50);
    EXPECT_EQ(first.pixel(50, 25), QColor(Qt::blue).rgb());
    EXPECT_EQ(first.pixel(99, 49), QColor(Qt::blue).rgb());
}

TEST(TSPDFObject, PageSizeUprightDrawingAndFlips)
{
    Ref<TSResource> resource = TSResource::resourceWithPath("a4.pdf", twoColourPDF(QSizeF(595, 842)));
    Ref<TSPDFObject> pdf = TSPDFObject::pdfObjectWithName("a4.pdf", resource.get());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pdfPage(), 1);
    EXPECT_NEAR(pdf->frame().width(), 595, 0.5);
    EXPECT_NEAR(pdf->frame().height(), 842, 0.5);
    EXPECT_TRUE(pdf->isConstrainProportions());

    pdf->setFrame(QRectF(0, 0, 60, 80));
    QImage image = drawn(*pdf, 60, 80);
    EXPECT_EQ(QColor(image.pixel(30, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(30, 70)), QColor(Qt::blue));
    pdf->setFlippedVertically(true);
    image = drawn(*pdf, 60, 80);
    EXPECT_EQ(QColor(image.pixel(30, 10)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(30, 70)), QColor(Qt::red));
}

TEST(TSPDFObject, VectorsGoToPDFOutput)
{
    Ref<TSResource> resource = TSResource::resourceWithPath("p.pdf", twoColourPDF(QSizeF(100, 100)));
    Ref<TSPDFObject> pdf = TSPDFObject::pdfObjectWithName("p.pdf", resource.get());
    ASSERT_TRUE(pdf);
    const QByteArray output = pdf->dataWithPDF();
    ASSERT_TRUE(output.startsWith("%PDF-1."));
    // Drawn back, the exported page shows the same halves.
    Ref<TSPDFObject> again = TSPDFObject::pdfObjectWithName("out.pdf", TSResource::resourceWithPath("out.pdf", output).get());
    ASSERT_TRUE(again);
    again->setFrame(QRectF(0, 0, 50, 50));
    const QImage image = drawn(*again, 50, 50);
    EXPECT_EQ(QColor(image.pixel(25, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(25, 40)), QColor(Qt::blue));
    EXPECT_TRUE(pdf->dataWithEPS().startsWith("%!PS-Adobe"));
    EXPECT_TRUE(pdf->dataWithTIFF().startsWith("II") || pdf->dataWithTIFF().startsWith("MM"));
}

TEST(TSPDFObject, AMissingPageDrawsNothingAndTheClipboardGetsTheWholeFile)
{
    const QByteArray bytes = twoColourPDF(QSizeF(100, 100), 2);
    Ref<TSResource> resource = TSResource::resourceWithPath("two.pdf", bytes);
    Ref<TSPDFObject> pdf = TSPDFObject::pdfObjectWithName("two.pdf", resource.get());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 2);
    pdf->setPDFPage(2);
    std::unique_ptr<QMimeData> mime(pdf->mimeDataForPasteboard());
    EXPECT_EQ(mime->data(TSGraphicObject::PDFMimeType), bytes);
    pdf->setPDFPage(5);
    pdf->setFrame(QRectF(0, 0, 40, 40));
    const QImage image = drawn(*pdf, 40, 40);
    EXPECT_EQ(image.pixel(20, 20), QColor(Qt::white).rgb());
    EXPECT_EQ(pdf->originalSize(), QSizeF(40, 40));
}

TEST(TSNamedGraphic, ArchivesKeepTheResourceAndTheCopySharesIt)
{
    QImage green(8, 6, QImage::Format_RGB32);
    green.fill(Qt::green);
    auto manager = makeRef<TSResourceManager>();
    Ref<TSResource> image = manager->addResource(TSResource::resourceWithPath("/pictures/g.png", pngOf(green)).get());
    Ref<TSResource> pdfBytes = manager->addResource(TSResource::resourceWithPath("/doc/p.pdf", twoColourPDF(QSizeF(30, 20), 3)).get());
    Ref<TSNamedGraphic> picture = TSNamedGraphic::graphicObjectNamed("g.png", image.get());
    Ref<TSNamedGraphic> page = TSNamedGraphic::graphicObjectNamed("p.pdf", pdfBytes.get());
    static_cast<TSPDFObject*>(page.get())->setPDFPage(3);
    picture->setFrame(QRectF(5, 5, 16, 12));

    Ref<TSGraphicObject> copy = picture->copy();
    EXPECT_EQ(static_cast<TSNamedGraphic*>(copy.get())->resource(), image.get());
    EXPECT_EQ(static_cast<TSImageObject*>(copy.get())->image().cacheKey(), static_cast<TSImageObject*>(picture.get())->image().cacheKey());
    EXPECT_EQ(static_cast<TSPDFObject*>(page->copy().get())->pdfPage(), 3);

    QTemporaryDir package;
    ASSERT_TRUE(manager->saveResourcesAtPath(package.path()));
    KeyedArchiver archiver;
    archiver.encodeObject(picture.get(), "picture");
    archiver.encodeObject(page.get(), "page");
    archiver.encodeObject(manager.get(), "store");
    const QByteArray data = archiver.finishEncoding();

    KeyedUnarchiver unarchiver(data);
    auto* store = unarchiver.decodeObjectOfClass<TSResourceManager>("store");
    auto* decodedPicture = unarchiver.decodeObjectOfClass<TSImageObject>("picture");
    auto* decodedPage = unarchiver.decodeObjectOfClass<TSPDFObject>("page");
    ASSERT_TRUE(store && decodedPicture && decodedPage);
    ASSERT_TRUE(store->loadResourcesAtPath(package.path()));
    EXPECT_EQ(decodedPicture->resource(), store->resources()[0].get());
    EXPECT_EQ(decodedPicture->name(), "g.png");
    EXPECT_EQ(decodedPicture->frame(), QRectF(5, 5, 16, 12));
    EXPECT_EQ(decodedPicture->image().size(), QSize(8, 6));
    EXPECT_EQ(decodedPage->pdfPage(), 3);
    EXPECT_EQ(decodedPage->pageCount(), 3);
    EXPECT_NEAR(decodedPage->originalSize().width(), 30, 0.5);

    // Without a name the archive has none, and neither has the graphic read from it.
    picture->setName(QString());
    Ref<TSGraphicObject> unnamed = TSGraphicObject::graphicObjectWithData(picture->pasteboardData());
    ASSERT_TRUE(unnamed);
    EXPECT_TRUE(unnamed->fileInfo().isNull());
}
