/*
 * Checks the arithmetic behind dragging a graphic: resizing by a handle, moving across pages and
 * finding the handle at a point. A handle number is a sum of edge bits, 1 top, 2 bottom, 4 left
 * and 8 right, so 10 is the bottom-right corner. beginResize makes the state that every following
 * resizeStep takes, and a step may switch the handle in it when an edge crosses the opposite one.
 */
#include "PLGraphicGeometry.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

bool finite(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

TEST(GraphicGeometry, ResizesByEdgesAndCornersWithAndWithoutFixedProportions)
{
    // The frame is twice as wide as high, so with a fixed ratio 20 more in width gives 10 more in
    // height, shared as 5 above and 5 below when a side edge is dragged.
    const QRectF frame(10, 10, 100, 50);
    const struct {
        const char* what;
        int handle;
        bool constrained;
        QPointF step;
        QRectF result;
        int handleAfter;
    } cases[] = {
        {"right edge", 8, false, {20, 0}, {10, 10, 120, 50}, 8},
        {"right edge keeps the ratio around the centre", 8, true, {20, 0}, {10, 5, 120, 60}, 8},
        {"top edge keeps the ratio around the centre", 1, true, {0, -10}, {0, 0, 120, 60}, 1},
        {"left edge past the right one turns into a right edge", 4, false, {110, 0}, {110, 10, 10, 50}, 8},
        {"bottom edge past the top one turns into a top edge", 2, false, {0, -60}, {10, 0, 100, 10}, 1},
        {"left edge onto the right one stops at the minimum", 4, false, {100, 0}, {109, 10, 1, 50}, 4},
        {"bottom-right corner", 10, false, {20, 10}, {10, 10, 120, 60}, 10},
        {"bottom-right corner keeps the ratio", 10, true, {40, 0}, {10, 10, 140, 70}, 10},
        {"top-left corner with the ratio crosses the fixed corner", 5, true, {150, 0}, {110, 10, 100, 50}, 9},
        {"bottom-right corner across the fixed one", 10, false, {-150, -100}, {-40, -40, 50, 50}, 10},
        {"bottom-left corner onto the fixed one", 6, false, {100, -50}, {110, 10, 1, 1}, 6},
        {"bottom-left corner with the ratio onto the fixed one", 6, true, {100, -50}, {108, 10, 2, 1}, 6},
    };
    for (const auto& c : cases) {
        // Each case needs fresh state because a step can change the handle: a left edge moved by
        // 110 from x 10 lands at 120, past the right edge at 110, and goes on as handle 8.
        PLGraphicGeometry::Resize resize = PLGraphicGeometry::beginResize(frame, c.handle, c.constrained);
        const QRectF result = PLGraphicGeometry::resizeStep(resize, frame, c.step.x(), c.step.y());
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(resize.handle, c.handleAfter) << c.what;
    }
}

TEST(GraphicGeometry, NoFrameEverGetsAZeroOrEndlessSize)
{
    // A drag through the opposite edge and back, step by step, with fixed proportions.
    for (int handle : {4, 8, 1, 2, 5, 9, 6, 10}) {
        QRectF frame(0, 0, 40, 20);
        PLGraphicGeometry::Resize resize = PLGraphicGeometry::beginResize(frame, handle, true);
        for (double step : {-10.0, -10.0, -10.0, -10.0, -10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0}) {
            // The sign makes a negative step shrink the frame whichever edge is held. It follows
            // the starting handle, not resize.handle, so the pointer keeps its direction after the
            // edges cross.
            frame = PLGraphicGeometry::resizeStep(resize, frame, (handle & 12) ? step * ((handle & 4) ? -1 : 1) : 0.0,
                                                  (handle & 3) ? step * ((handle & 1) ? -1 : 1) : 0.0);
            ASSERT_TRUE(finite(frame)) << handle;
            EXPECT_GE(frame.width(), PLGraphicGeometry::MinimumSize) << handle;
            EXPECT_GE(frame.height(), PLGraphicGeometry::MinimumSize) << handle;
        }
    }
    // A frame stored without size still resizes to a finite one.
    PLGraphicGeometry::Resize resize = PLGraphicGeometry::beginResize(QRectF(0, 0, 0, 0), 8, true);
    // With no ratio to keep the result is square, and it is centred on y 0.5, the middle of a
    // frame one point high.
    EXPECT_EQ(PLGraphicGeometry::resizeStep(resize, QRectF(0, 0, 0, 0), 10, 0), QRectF(0, -4.5, 10, 10));
}

TEST(GraphicGeometry, MovesKeepTheGraphicUnderThePointerAcrossPages)
{
    const QRectF first(5, 5, 600, 800);
    const struct {
        QRectF pointPage;
        QPointF translation;
        QSizeF pageDelta;
    } cases[] = {
        {QRectF(), {7, 3}, {0, 0}},
        {QRectF(613, 5, 600, 800), {7 - 608, 3}, {1, 0}},
        {QRectF(5, 813, 600, 800), {7, 3 - 808}, {0, 1}},
        {QRectF(-603, 5, 600, 800), {7 + 608, 3}, {-1, 0}},
    };
    for (const auto& c : cases) {
        QSizeF delta;
        // The translation is relative to the new page. The page on the right starts 608 further
        // on, so a pointer step of 7 becomes 7 - 608 = -601 with one page added; an empty page
        // rectangle changes no page.
        EXPECT_EQ(PLGraphicGeometry::moveStep({100, 100}, {107, 103}, first, c.pointPage, &delta), c.translation);
        EXPECT_EQ(delta, c.pageDelta);
    }
}

TEST(GraphicGeometry, HandlesAreSixScreenPointsAtEveryZoom)
{
    const QRectF frame(100, 100, 80, 40);
    const struct {
        QPointF point;
        double scale;
        int handle;
    } cases[] = {
        {{100, 100}, 1.0, 5}, {{140, 100}, 1.0, 1}, {{180, 100}, 1.0, 9}, {{100, 120}, 1.0, 4}, {{180, 120}, 1.0, 8},
        {{100, 140}, 1.0, 6}, {{140, 140}, 1.0, 2}, {{182.9, 142.9}, 1.0, 10}, {{183.1, 140}, 1.0, 0},
        {{140, 120}, 1.0, 0}, {{181.4, 141.4}, 2.0, 10}, {{181.6, 140}, 2.0, 0},
    };
    // A handle reaches 3 points from its centre at scale 1 but 1.5 at scale 2, so there 181.4
    // still hits the corner at 180 and 181.6 misses.
    for (const auto& c : cases)
        EXPECT_EQ(PLGraphicGeometry::handleAt(frame, c.point, c.scale), c.handle) << c.point.x() << "," << c.point.y() << " at " << c.scale;
}
