// A sheet with borders, fills, a merged block, overflowing and wrapped texts and a page break,
// drawn at one, 1.333 and two pixels a point and compared with committed renderings.
// PLENAR_UPDATE_GOLDEN=1 writes the renderings anew instead of comparing.

#include "PaintFixture.h"
#include "TSColor.h"
#include "GoldenImage.h"
#include "TSNormalDrawing.h"
#include "TSPatternedLine.h"
#include "TSStyle.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct SheetRendering : PaintFixture {
    SheetRendering()
    {
        sheet->setMaxColumns(7);
        sheet->setMaxRows(19);
        TSLine* thin = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
        TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, QColor(150, 0, 0));
        TSLine* dashed = TSPatternedLine::patternedLineForLineStyle(5, Qt::blue);
        TSLine* doubled = TSPatternedLine::patternedLineForLineStyle(13, Qt::black);

        text(0, 0, QStringLiteral("Quarterly figures overflow to the right"));
        text(0, 1, QStringLiteral("North"));
        number(1, 1, 1250.5);
        number(2, 1, 98765432109876.0);
        text(3, 1, QStringLiteral("x"));
        text(0, 2, QStringLiteral("South"));
        number(1, 2, -42);
        for (int c = 0; c < 3; ++c) {
            sheet->setCellTopLine(thin, c, 1);
            sheet->setCellBottomLine(thick, c, 2);
            sheet->setCellLeftLine(thin, c, 1);
            sheet->setCellLeftLine(thin, c, 2);
            sheet->setCellRightLine(dashed, c, 1);
            sheet->setCellRightLine(dashed, c, 2);
        }
        sheet->setCellBackgroundColor(QColor(255, 240, 200), 1, 1);
        sheet->setCellBackgroundColor(QColor(200, 230, 255), -1, 4);
        text(1, 4, QStringLiteral("Row colour"));

        text(4, 3, QStringLiteral("Merged and centred"));
        sheet->setCellHorizontalAlignment(TSStyle::Center, 4, 3);
        sheet->setCellVerticalAlignment(TSStyle::Middle, 4, 3);
        sheet->mergeCellsFrom({4, 3}, {5, 5}, {4, 3});
        sheet->setCellBackgroundColor(QColor(220, 255, 220), 4, 3);
        sheet->setCellTopLine(doubled, 4, 3);

        text(0, 7, QStringLiteral("A wrapped text keeps to its cell over lines"));
        sheet->setCellAutomaticLineBreak(true, 0, 7);
        sheet->setRowHeight(45.0f, 7);
        text(3, 8, QStringLiteral("Right-aligned spills left"));
        sheet->setCellHorizontalAlignment(TSStyle::Right, 3, 8);
        sheet->setColumnWidth(40.0f, 6);
        sheet->setDefaultStyleAtColumnIndex(sheet->defaultStyle()->convertStyleToBackgroundColor(QColor(245, 245, 245)).get(), 6);
        sheet->setRowPageBreak(true, 12);
        sheet->setColumnPageBreak(true, 5);
    }

    QImage render(float zoom) const
    {
        TSNormalDrawing::View view;
        view.sheetWidth = TSNormalDrawing::sheetWidth(*sheet);
        view.sheetHeight = TSNormalDrawing::sheetHeight(*sheet);
        view.scaleFactor = zoom;
        view.current = {1, 2};
        view.from = {1, 1};
        view.to = {2, 2};
        view.isRange = true;
        const QSize size(int(std::ceil(view.sheetWidth * zoom)) + 20, int(std::ceil(view.sheetHeight * zoom)) + 20);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromRgbF(0.671f, 0.695f, 0.73f));
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        TSNormalDrawing::drawRectNormal(painter, *sheet, QRectF(0, 0, size.width() / zoom, size.height() / zoom), view);
        return image;
    }
};

} // namespace

TEST_F(SheetRendering, MatchesTheCommittedRenderingsAtZoomOneAndTwo)
{
    const QString folder = goldenFolder();
    const bool update = updatingGolden();
    // A point as one pixel, as 100 % draws it on a 96-dpi screen (grid and borders on
    // fractional edges), and as two pixels.
    const struct {
        const char* name;
        float scale;
    } cases[] = {{"sheet-zoom1", 1.0f}, {"sheet-96dpi", 96.0f / 72.0f}, {"sheet-zoom2", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = render(c.scale);
        const QString path = folder + QStringLiteral("/%1.png").arg(QLatin1String(c.name));
        if (update) {
            QDir().mkpath(folder);
            ASSERT_TRUE(image.save(path));
            continue;
        }
        const QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        // Text rasterisation may move a few glyph edges between font versions.
        EXPECT_LT(differingShare(image.convertToFormat(QImage::Format_ARGB32), golden.convertToFormat(QImage::Format_ARGB32)),
                  0.004);
    }
}
