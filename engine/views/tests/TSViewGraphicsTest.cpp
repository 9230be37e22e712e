// The sheet view's graphics layer: the sheet's floating graphics over its cells.

#include "GraphicTestSupport.h"
#include "TSSheet.h"
#include "TSView.h"

#include <gtest/gtest.h>

namespace {

struct ViewGraphics : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSView view;

    ViewGraphics() { view.setDataSource(sheet.get()); }
    ~ViewGraphics() override
    {
        view.setDataSource(nullptr);
        sheet->close();
    }
    Ref<FilledGraphic> add(const QRectF& frame, QColor colour)
    {
        auto graphic = makeRef<FilledGraphic>(colour);
        graphic->setStroke(nullptr);
        graphic->setFrame(frame);
        sheet->addGraphicObject(graphic.get());
        return graphic;
    }
    QImage draw(const TSRectF& dirty, QImage image = whiteImage(400, 300))
    {
        QPainter painter(&image);
        view.drawRect(painter, dirty);
        return image;
    }
    QPoint centre(const TSGraphicObject& graphic) const
    {
        return graphic.frameInView(view.graphicView()).center().toPoint();
    }
};

} // namespace

TEST_F(ViewGraphics, VisibleGraphicsDrawOverTheCellsInTheirOrder)
{
    // Frames count from the paper's corner: in normal mode the grid starts at the margins.
    auto below = add(QRectF(100, 100, 80, 40), Qt::blue);
    auto above = add(QRectF(140, 110, 80, 40), Qt::red);
    auto hidden = add(QRectF(100, 200, 60, 30), Qt::green);
    hidden->setVisible(false);
    EXPECT_EQ(below->frameInView(view.graphicView()), QRectF(28, 10, 80, 40));

    const QImage image = draw({0, 0, 400, 300});
    EXPECT_EQ(image.pixelColor(centre(*below) - QPoint(20, 0)), QColor(Qt::blue));
    // Where they overlap the later one is on top.
    EXPECT_EQ(image.pixelColor(QPoint(100, 30)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(centre(*hidden)), QColor(Qt::white));

    // In page layout each graphic sits on its page.
    view.setMode(1);
    const QImage layout = draw({0, 0, 400, 300});
    const QPoint onPage = centre(*below) - QPoint(20, 0);
    EXPECT_GT(onPage.y(), 90);
    EXPECT_EQ(layout.pixelColor(onPage), QColor(Qt::blue));
}

TEST_F(ViewGraphics, RedrawingTheShadowAloneDrawsTheGraphicAgain)
{
    auto graphic = add(QRectF(100, 100, 80, 40), Qt::blue);
    graphic->setShadow(true);
    // The default shadow falls to the lower right, past the frame's right edge at 108.
    const QImage image = draw({110, 15, 20, 30});
    EXPECT_LT(qGray(image.pixel(111, 40)), 245);
    // Far from the graphic nothing of it is drawn.
    EXPECT_EQ(draw({300, 200, 40, 40}).pixelColor(310, 210), QColor(Qt::white));
}
