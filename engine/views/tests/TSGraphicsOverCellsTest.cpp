// One picture of a sheet page with an image, a PDF page and a chart over its cells, the
// graphics drawn in the sheet's order: kept as a PNG when PLENAR_RENDER_DIR names a folder.

#include "GraphicTestSupport.h"
#include "QtTestPrinters.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSDocument.h"
#include "TSNormalDrawing.h"
#include "TSNamedGraphic.h"
#include "TSResource.h"
#include "TSResourceManager.h"
#include "TSShadow.h"
#include "TSSheet.h"
#include "TSStroke.h"
#include "UndoManager.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QRadialGradient>
#include <gtest/gtest.h>

namespace {

// Makes the PNG in memory, so the test needs no image file beside it. The size of 160 by 120 is
// the same as the frame the graphic gets later, which keeps the picture unstretched.
QByteArray picture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    // The radius is the distance from the centre to a corner, the root of 80² + 60² = 100, so the
    // blue end colour is reached right at the corners.
    QRadialGradient sky(80, 60, 100);
    sky.setColorAt(0, QColor(255, 220, 120));
    sky.setColorAt(1, QColor(40, 110, 200));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(30, 140, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(-40, 80, 240, 100));
    // The painter is still in scope, so painting is ended by hand before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfPage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dpi one painter unit is one point, so the 150 by 100 rectangle below covers the page.
    // The empty margins put the origin at the paper's corner.
    writer.setResolution(72);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(150, 100), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, 150, 100), QColor(255, 255, 240));
    painter.setPen(QPen(QColor(180, 0, 0), 2));
    painter.drawRect(QRectF(5, 5, 140, 90));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    painter.drawText(QRectF(5, 5, 140, 90), Qt::AlignCenter, QStringLiteral("PDF page"));
    return bytes;
}

} // namespace

TEST(TSGraphicsOverCells, ImagePDFPageAndChartOnOneSheet)
{
    // Declared before the document, which is handed its address, so it is destroyed after the
    // document's reference.
    UndoManager undo;
    auto document = makeRef<TSDocument>();
    document->setUndoManager(&undo);
    auto sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    document->addSheet(sheet.get());
    const char* months[] = {"Jan", "Feb", "Mar", "Apr"};
    sheet->setCellContent("Month", 0, 0);
    sheet->setCellContent("North", 1, 0);
    sheet->setCellContent("South", 2, 0);
    // Row 0 holds the headings, hence months[r - 1]. North rises 17, 24, 31, 38 while South falls
    // 35, 30, 25, 20.
    for (int r = 1; r <= 4; ++r) {
        sheet->setCellContent(months[r - 1], 0, r);
        sheet->setCellContent(QString::number(10 + 7 * r), 1, r);
        sheet->setCellContent(QString::number(40 - 5 * r), 2, r);
    }

    TSResourceManager* store = document->resourceManager();
    // The bytes are passed in along with the path; the test itself writes no file there.
    Ref<TSNamedGraphic> image = TSNamedGraphic::graphicObjectNamed(
        "landscape.png", store->addResource(TSResource::resourceWithPath("/tmp/landscape.png", picture()).get()).get());
    image->setFrame(QRectF(250, 20, 160, 120));
    image->setShadow(true);
    Ref<TSNamedGraphic> pdf = TSNamedGraphic::graphicObjectNamed(
        "note.pdf", store->addResource(TSResource::resourceWithPath("/tmp/note.pdf", pdfPage()).get()).get());
    pdf->setFrame(QRectF(40, 110, 150, 100));
    pdf->stroke()->setType(TSStroke::Dashed);
    pdf->stroke()->setColor(QColor(0, 90, 160));
    auto chart = makeRef<TSChart>();
    chart->setFrame(QRectF(220, 170, 240, 160));
    chart->setFirstRowAsLabel(true);
    chart->setFirstColumnAsLabel(true);
    chart->setRowsAsCategories(true);
    // Columns 0 to 2 and rows 0 to 4. With the first row and column taken as labels, the numbers
    // come from columns 1 and 2, rows 1 to 4.
    chart->setChartDataRange(makeRef<TSChartDataRange>(sheet.get(), 0, 0, 2, 4).get());
    chart->stroke()->setType(TSStroke::Solid);
    chart->setShadow(true);
    // The casts give the braced list a single element type, without which it could not be deduced.
    for (TSGraphicObject* graphic : {static_cast<TSGraphicObject*>(image.get()), static_cast<TSGraphicObject*>(pdf.get()),
                                     static_cast<TSGraphicObject*>(chart.get())})
        sheet->addGraphicObject(graphic);

    FakeGraphicView view;
    view.zoom = 1.5;
    // 480 by 360 points at zoom 1.5. Changing the zoom means changing this size too.
    QImage page = whiteImage(720, 540);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(view.zoom, view.zoom);
        TSNormalDrawing::View cells;
        cells.sheetWidth = TSNormalDrawing::sheetWidth(*sheet);
        cells.sheetHeight = TSNormalDrawing::sheetHeight(*sheet);
        // The cells take their scale from this field and the graphics from the fake view, so both
        // must match the painter's scale.
        cells.scaleFactor = float(view.zoom);
        cells.hideSelection = true;
        TSNormalDrawing::drawRectNormal(painter, *sheet, QRectF(0, 0, 480, 360), cells);
        // Runs after the cells are drawn, so the graphics cover them; the image's handles come
        // last, on top.
        for (const Ref<TSGraphicObject>& graphic : sheet->graphicObjects())
            graphic->drawContentInView(painter, view);
        image->drawHandlesInView(painter, view);
    }
    // The picture, the PDF page's red frame and the chart's background are where they belong.
    EXPECT_GT(qBlue(page.pixel(int(270 * 1.5), int(30 * 1.5))), 100);
    // The page starts at x = 40 and its frame line is centred 5 further in and 2 wide, so it
    // covers 44 to 46 and x = 45 hits solid red.
    EXPECT_EQ(qRed(page.pixel(int(45 * 1.5), int(150 * 1.5))), 180);
    EXPECT_EQ(page.pixel(int(225 * 1.5), int(250 * 1.5)), QColor(Qt::white).rgb());
    // An unset variable reads as empty, so an ordinary run leaves no file. The result of save is
    // not checked, and a bad folder does not fail the test.
    if (const QByteArray folder = qgetenv("PLENAR_RENDER_DIR"); !folder.isEmpty())
        page.save(QDir(QString::fromLocal8Bit(folder)).filePath("graphics-over-cells.png"));
    sheet->close();
    document->close();
}
