// Off-screen renderings: a copied selection as PDF, EPS and TIFF, a graphic alone, and the
// package thumbnail's first page.

#include "GraphicTestSupport.h"
#include "PaintFixture.h"
#include "PrintTestSupport.h"
#include "TSGraphicObjectView.h"
#include "TSPDFDocument.h"
#include "TSPackageThumbnail.h"
#include "TSQuickLookThumbnailView.h"
#include "TSRange.h"
#include "TSRawView.h"
#include "TSSelection.h"

#include <QRegularExpression>

namespace {

struct Offscreen : PaintFixture {
    Offscreen()
    {
        sheet->setDefaultColumnWidth(75.0f);
        sheet->setPrintInfo(letterWithInchMargins().get());
        document->addSheet(sheet.get());
    }
    ~Offscreen() override { document->close(); }
};

TEST_F(Offscreen, ASelectionCopiesAsPDFEPSAndTIFFOfItsCellsSize)
{
    sheet->setCellBackgroundColor(Qt::red, 3, 5);
    number(3, 5, 7);
    Ref<TSSelection> selection = TSSelection::selectionWithRange(sheet.get(), {3, 5}, {4, 7});
    TSRawView view(selection.get());
    EXPECT_EQ(view.frame(), (TSRectF{0, 0, 153, 48}));

    const std::shared_ptr<TSPDFDocument> pdf = TSPDFDocument::documentWithData(view.dataWithPDF());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 1);
    EXPECT_EQ(pdf->pageSize(0), QSizeF(153, 48));

    const QByteArray eps = view.dataWithEPS();
    EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF"));
    const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("%%BoundingBox: (\\d+) (\\d+) (\\d+) (\\d+)"))
                                            .match(QString::fromLatin1(eps));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_EQ(box.captured(3).toInt() - box.captured(1).toInt(), 153);
    EXPECT_EQ(box.captured(4).toInt() - box.captured(2).toInt(), 48);

    const QImage tiff = QImage::fromData(view.dataWithTIFF(), "TIFF");
    ASSERT_FALSE(tiff.isNull());
    EXPECT_EQ(tiff.size(), QSize(153, 48));
    // Transparent around and between the cells; the first cell 2 points in from the corner.
    EXPECT_EQ(qAlpha(tiff.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(tiff.pixel(120, 30)), 0);
    EXPECT_EQ(tiff.pixelColor(40, 8), QColor(Qt::red));
    EXPECT_EQ(tiff.pixelColor(2, 2), QColor(Qt::red));
}

TEST_F(Offscreen, AGraphicCopiesAtItsFrameSizeWhereverItSits)
{
    Ref<FilledGraphic> graphic = makeRef<FilledGraphic>(Qt::blue);
    graphic->setFrame(QRectF(300, 400, 50, 30));
    TSGraphicObjectView view(graphic.get());
    const std::shared_ptr<TSPDFDocument> pdf = TSPDFDocument::documentWithData(view.dataWithPDF());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageSize(0), QSizeF(50, 30));
    // A size close to a standard paper keeps its own measure.
    graphic->setFrame(QRectF(0, 0, 611, 791));
    EXPECT_EQ(TSPDFDocument::documentWithData(graphic->dataWithPDF())->pageSize(0), QSizeF(611, 791));
    graphic->setFrame(QRectF(300, 400, 50, 30));
    const QImage tiff = QImage::fromData(view.dataWithTIFF(), "TIFF");
    EXPECT_EQ(tiff.size(), QSize(50, 30));
    EXPECT_EQ(tiff.pixelColor(25, 15), QColor(Qt::blue));
    EXPECT_TRUE(view.dataWithEPS().contains("%%BoundingBox"));
    view.setGraphicObject(nullptr);
    EXPECT_TRUE(view.dataWithPDF().isEmpty());
}

TEST_F(Offscreen, TheThumbnailIsTheFirstPageOfThePrintRange)
{
    sheet->setCellBackgroundColor(Qt::blue, 0, 0);
    number(0, 0, 1);
    sheet->setCellBackgroundColor(Qt::red, 0, 50);
    number(0, 50, 2);
    TSQuickLookThumbnailView page(sheet.get());
    EXPECT_EQ(page.rectForPage(7), (TSRectF{0, 0, 612, 792}));

    // A1 lies at the margins less the 5 points the preview cuts off.
    const double scale = 512.0 / 792.0;
    auto at = [&](const QImage& image, double x, double y) { return image.pixelColor(int(x * scale), int(y * scale)); };
    QImage image = TSPackageThumbnail::thumbnail(document.get());
    ASSERT_EQ(image.size(), QSize(396, 512));
    EXPECT_EQ(at(image, 67 + 37, 67 + 7), QColor(Qt::blue));

    sheet->setPrintRangeFromPoint({0, 50}, {3, 60});
    image = TSPackageThumbnail::thumbnail(document.get());
    EXPECT_EQ(at(image, 67 + 37, 67 + 7), QColor(Qt::red));
    bool blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue = blue || image.pixelColor(x, y) == QColor(Qt::blue);
    EXPECT_FALSE(blue);
}

} // namespace
