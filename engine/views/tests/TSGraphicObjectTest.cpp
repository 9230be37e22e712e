/*
 * Checks a sheet graphic from its data to its pixels: default values, archive round trips and
 * copies, placement and redraw margins, then drawing with shadow, stroke, page clip and handles.
 * The tests build their own graphics, so they share no state and can run in any order. A
 * FakeGraphicView supplies the page rectangle, page offset, zoom and handle scale, and records the
 * rectangles it is asked to invalidate. The drawing tests paint onto a white image inside an inner
 * block, so the painter has finished before pixels are read.
 */
#include "GraphicTestSupport.h"
#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSShadow.h"
#include "TSStroke.h"

#include <gtest/gtest.h>

namespace {

Ref<FilledGraphic> placed(const QRectF& frame)
{
    auto graphic = makeRef<FilledGraphic>();
    graphic->setFrame(frame);
    return graphic;
}

// The shadow's darkness along the row through the graphic's centre, from its right edge on.
QList<int> profileRight(const QImage& image, int edge, int y, int length, int step)
{
    // Entry i holds the sample (i + 1) * step pixels past the edge. With edge 120 and step 2 the
    // first is read at x = 122 and the sixteenth at x = 152.
    QList<int> values;
    for (int d = 1; d <= length; ++d)
        values << darkness(image, edge + d * step, y);
    return values;
}

} // namespace

TEST(TSGraphicObject, DefaultsAndMissingArchiveKeys)
{
    auto graphic = makeRef<FilledGraphic>();
    // A new graphic has a stroke object whose type is None, not a null stroke. The assertion stops
    // the test before the next line would dereference null.
    ASSERT_TRUE(graphic->stroke());
    EXPECT_EQ(graphic->stroke()->type(), TSStroke::None);
    EXPECT_EQ(graphic->opacity(), 1.0f);
    EXPECT_TRUE(graphic->isVisible());
    EXPECT_FALSE(graphic->isShadow());

    // An archive that holds only a frame: every other field reads as zero, NO or none.
    auto plain = makeRef<TSGraphicObject>();
    // The first half goes through the graphic's own encoder, so the default opacity of 1 is in the
    // archive and comes back.
    plain->setFrame(QRectF(1, 2, 3, 4));
    QByteArray data = KeyedArchiver::archivedData(plain.get());
    Ref<TSGraphicObject> decoded = TSGraphicObject::graphicObjectWithData(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frame(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(decoded->opacity(), 1.0f);

    // Writes its archive under the class name TSGraphicObject, so the decoder builds a real
    // graphic from data that has just the "frame" key. Its own initWithCoder has nothing to do.
    struct FrameOnly : Codable {
        QString archiveClassName() const override { return QStringLiteral("TSGraphicObject"); }
        void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeString("{{5, 6}, {7, 8}}", "frame"); }
        void initWithCoder(KeyedUnarchiver&) override {}
    } frameOnly;
    decoded = TSGraphicObject::graphicObjectWithData(KeyedArchiver::archivedData(&frameOnly));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frame(), QRectF(5, 6, 7, 8));
    // A missing key does not fall back to the constructor's default: opacity is 1 on a new graphic
    // but 0 here. The stroke is null too, so users of a decoded graphic cannot count on having
    // one.
    EXPECT_EQ(decoded->opacity(), 0.0f);
    EXPECT_FALSE(decoded->isVisible());
    EXPECT_EQ(decoded->stroke(), nullptr);
    EXPECT_EQ(decoded->page(), QSizeF(0, 0));
    EXPECT_EQ(TSGraphicObject::graphicObjectWithData("not an archive"), nullptr);
}

TEST(TSGraphicObject, ArchiveRoundTripAndUserData)
{
    auto graphic = placed(QRectF(10.5, 20, 30, 40));
    graphic->setPage(QSizeF(2, 3));
    graphic->setShadow(true);
    // Keep this after setShadow(true), since settings are known to exist once the shadow has been
    // switched on.
    graphic->shadowSettings()->setAngle(45);
    graphic->stroke()->setType(TSStroke::Dashed);
    graphic->stroke()->setLineWidth(2);
    graphic->setOpacity(0.75f);
    graphic->setFlippedVertically(true);
    graphic->setConstrainProportions(true);
    QByteArray data = KeyedArchiver::archivedData(graphic.get());
    // Key names appear as readable bytes in the archive, so a byte search tells whether the key
    // was written. Empty user data leaves no key behind.
    EXPECT_FALSE(data.contains("userData"));
    graphic->setUserData({{"link", 7}});
    data = KeyedArchiver::archivedData(graphic.get());
    EXPECT_TRUE(data.contains("userData"));

    Ref<TSGraphicObject> decoded = TSGraphicObject::graphicObjectWithData(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->page(), QSizeF(2, 3));
    EXPECT_EQ(decoded->frame(), QRectF(10.5, 20, 30, 40));
    EXPECT_TRUE(decoded->isShadow());
    EXPECT_EQ(decoded->shadowSettings()->angle(), 45);
    EXPECT_EQ(decoded->stroke()->dashPattern(), (QList<qreal>{6, 6}));
    // 0.75 has an exact binary form, so the float can be compared for equality after the round
    // trip.
    EXPECT_EQ(decoded->opacity(), 0.75f);
    EXPECT_TRUE(decoded->isFlippedVertically());
    EXPECT_FALSE(decoded->isFlippedHorizontally());
    EXPECT_TRUE(decoded->isConstrainProportions());
    EXPECT_EQ(decoded->userData().value("link").toInt(), 7);

    // A copy takes everything but the user data, with its own stroke and shadow.
    Ref<TSGraphicObject> copy = graphic->copy();
    // The source still holds the "link" entry at this point, so an empty map shows that copying
    // left it out.
    EXPECT_TRUE(copy->userData().isEmpty());
    EXPECT_EQ(copy->frame(), graphic->frame());
    // This compares pointers, the next line values: the copy looks the same, yet a later change to
    // its stroke must not reach the source.
    EXPECT_NE(copy->stroke(), graphic->stroke());
    EXPECT_EQ(copy->stroke()->dashPattern(), graphic->stroke()->dashPattern());
    EXPECT_NE(copy->shadowSettings(), graphic->shadowSettings());
    EXPECT_EQ(copy->shadowSettings()->angle(), 45);
    EXPECT_TRUE(copy->isShadow());
}

TEST(TSGraphicObject, ShadowSettingsAppearOnceAndStay)
{
    auto graphic = makeRef<FilledGraphic>();
    graphic->setShadow(true);
    ASSERT_TRUE(graphic->shadowSettings());
    EXPECT_EQ(graphic->shadowSettings()->blur(), 10.0f);
    EXPECT_EQ(graphic->shadowSettings()->offset(), 6);
    EXPECT_EQ(graphic->shadowSettings()->angle(), 315);
    // Object identity is what counts here. Switching the shadow off keeps the settings object, so
    // an angle or blur the user chose is still there when it is switched on again.
    TSShadow* settings = graphic->shadowSettings();
    graphic->setShadow(false);
    EXPECT_EQ(graphic->shadowSettings(), settings);
    graphic->setShadow(true);
    EXPECT_EQ(graphic->shadowSettings(), settings);
}

TEST(TSGraphicObject, PlacementHandlesAndInvalidation)
{
    FakeGraphicView view;
    view.pageRect = QRectF(100, 200, 600, 800);
    auto graphic = placed(QRectF(10.7, 20.2, 30, 40));
    // The origin loses its fraction and is not rounded: 100 + 10.7 gives 110, where rounding would
    // give 111. The size is left as it is.
    EXPECT_EQ(graphic->frameInView(view), QRectF(110, 220, 30, 40));
    view.pageOffset = QPointF(5, 7);
    EXPECT_EQ(graphic->frameInView(view), QRectF(115, 227, 30, 40));

    // The points run row by row from the top left, skipping the centre. Top ones are moved down by
    // 0.05 and right ones moved left by 0.05, while the left and bottom edges stay exact.
    EXPECT_EQ(TSGraphicObject::handlePoints(QRectF(100, 200, 40, 60), QSizeF(1, 1)),
              (QList<QPointF>{{100, 200.05}, {120, 200.05}, {139.95, 200.05}, {100, 230}, {139.95, 230}, {100, 260},
                              {120, 260}, {139.95, 260}}));
    // The scale applies before the 0.05 shift: 200 * 2 + 0.05 is 400.05, not 400.1.
    EXPECT_EQ(TSGraphicObject::handlePoints(QRectF(100, 200, 40, 60), QSizeF(2, 2)).first(), QPointF(200, 400.05));

    // Outline 4 wide (3) plus shadow offset 6 and blur 10: 19, more than the handles' 5 / 0.5.
    graphic->stroke()->setType(TSStroke::Solid);
    graphic->stroke()->setLineWidth(4);
    graphic->setShadow(true);
    view.zoom = 0.5;
    view.pageOffset = QPointF();
    graphic->setNeedsDisplayInView(view, true);
    ASSERT_EQ(view.invalidated.size(), 1);
    // The margin of 19 goes on all four sides, giving (91, 201, 68, 78). The rectangle stays in
    // page units and is not multiplied by the zoom of 0.5.
    EXPECT_EQ(view.invalidated[0], QRectF(110 - 19, 220 - 19, 30 + 38, 40 + 38));
    graphic->setShadow(false);
    // Without the shadow the handles' 5 / 0.5 = 10 exceeds the outline's 4 / 2 + 1 = 3, so the
    // larger one wins. With handles off, 3 remains.
    EXPECT_EQ(graphic->displayMargin(0.5, true), 10.0f);
    EXPECT_EQ(graphic->displayMargin(0.5, false), 3.0f);
    // The line width is still 4, but type None takes it out of the sum and leaves a margin of 1.
    graphic->stroke()->setType(TSStroke::None);
    EXPECT_EQ(graphic->displayMargin(1.0, false), 1.0f);
}

TEST(TSGraphicObject, TranslateMovesFramesAndOnlyAskedPages)
{
    QList<Ref<TSGraphicObject>> graphics{placed(QRectF(1, 1, 5, 5)), placed(QRectF(2, 2, 5, 5))};
    graphics[1]->setPage(QSizeF(1, 0));
    TSGraphicObject::translateGraphics(graphics, 3, 4, QSizeF(0, 0));
    EXPECT_EQ(graphics[0]->frame().topLeft(), QPointF(4, 5));
    EXPECT_EQ(graphics[1]->page(), QSizeF(1, 0));
    // The page step is added to the page a graphic is on, not assigned: (1, 0) plus (1, 2) gives
    // (2, 2).
    TSGraphicObject::translateGraphics(graphics, 0, 0, QSizeF(1, 2));
    EXPECT_EQ(graphics[0]->page(), QSizeF(1, 2));
    EXPECT_EQ(graphics[1]->page(), QSizeF(2, 2));
}

TEST(TSGraphicObject, ShadowScalesWithTheZoomAndStaysWithItsGraphic)
{
    // Angle 0: the shadow falls to the right, so its profile right of the graphic shows both
    // the offset and the blur.
    auto graphic = placed(QRectF(20, 20, 40, 40));
    graphic->setShadow(true);
    graphic->shadowSettings()->setAngle(0);
    auto plain = placed(QRectF(20, 100, 40, 40));

    FakeGraphicView view;
    QImage one = whiteImage(200, 200);
    {
        QPainter painter(&one);
        graphic->drawContentInView(painter, view);
        plain->drawContentInView(painter, view);
    }
    view.zoom = 2.0;
    QImage two = whiteImage(400, 400);
    {
        QPainter painter(&two);
        // The painter's scale and view.zoom have to agree, because the drawing code gets the zoom
        // from the view.
        painter.scale(2, 2);
        graphic->drawContentInView(painter, view);
    }
    EXPECT_EQ(one.pixel(40, 40), QColor(Qt::blue).rgb());
    EXPECT_EQ(two.pixel(80, 80), QColor(Qt::blue).rgb());
    const QList<int> near = profileRight(one, 60, 40, 16, 1);
    // Edge, row and step are doubled along with the zoom, so entry d is the same sheet point in
    // both lists: x = 61 in one is x = 122 in two.
    const QList<int> far = profileRight(two, 120, 80, 16, 2);
    for (int d = 0; d < 16; ++d)
        EXPECT_NEAR(near[d], far[d], 12) << d;
    // Index 5 is x = 66, the graphic's edge at 60 plus the offset of 6. Index 15 is x = 76, a
    // further 10 out, where the blur has faded.
    EXPECT_GT(near[5], 40); // the shadow is there, six points out
    EXPECT_LT(near[15], near[5]);
    // Above the first graphic nothing is cast at angle 0 beyond the blur, and the second
    // graphic, drawn after it, has no shadow at all.
    for (int d = 1; d <= 12; ++d)
        EXPECT_EQ(darkness(one, 60 + d, 120), 0) << d;
    EXPECT_EQ(darkness(one, 40, 145), 0);
}

TEST(TSGraphicObject, PageLayoutClipsToThePageAndStrokeIsDrawnOver)
{
    FakeGraphicView view;
    view.pageRect = QRectF(0, 0, 50, 50);
    view.clipToPages = true;
    auto graphic = placed(QRectF(30, 30, 40, 40));
    graphic->stroke()->setType(TSStroke::Solid);
    graphic->stroke()->setColor(Qt::red);
    graphic->stroke()->setLineWidth(1);
    QImage image = whiteImage(100, 100);
    {
        QPainter painter(&image);
        graphic->drawContentInView(painter, view);
    }
    EXPECT_EQ(image.pixel(40, 40), QColor(Qt::blue).rgb());
    // (55, 55) lies inside the graphic, which spans 30 to 70, but outside the 50 by 50 page, so
    // the clip must leave it white.
    EXPECT_EQ(image.pixel(55, 55), QColor(Qt::white).rgb());
    // Column 30 is the first one of the blue fill. Full red rules out fill showing through the
    // stroke, and low blue rules out bare white.
    EXPECT_EQ(QColor(image.pixel(30, 40)).red(), 255);
    EXPECT_LT(QColor(image.pixel(30, 40)).blue(), 128);
}

TEST(TSGraphicObject, HandlesAreSixPixelsAtEveryZoom)
{
    auto graphic = placed(QRectF(20, 20, 40, 40));
    FakeGraphicView view;
    QImage image = whiteImage(100, 100);
    {
        QPainter painter(&image);
        graphic->drawHandlesInView(painter, view);
    }
    // The top-left handle: outlined from 17 to 23, white inside.
    EXPECT_EQ(image.pixel(17, 17), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(20, 20), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(23, 20), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(25, 20), QColor(Qt::white).rgb());

    view.handles = QSizeF(2, 2);
    QImage zoomed = whiteImage(200, 200);
    {
        QPainter painter(&zoomed);
        painter.scale(2, 2);
        graphic->drawHandlesInView(painter, view);
    }
    // At scale 2 the corner is at pixel 40, so an outline at 37 means still 3 pixels each way. A
    // handle that grew with the zoom would reach from 34 to 46 and be white here.
    EXPECT_EQ(zoomed.pixel(37, 40), QColor(Qt::black).rgb());
    EXPECT_EQ(zoomed.pixel(40, 40), QColor(Qt::white).rgb());
    EXPECT_EQ(zoomed.pixel(45, 40), QColor(Qt::white).rgb());
}
