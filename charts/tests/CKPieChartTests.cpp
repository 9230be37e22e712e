#include "CKChartTestSupport.h"
#include "CKColorScheme.h"
#include "CKLabelPlacer.h"
#include "CKNumberFormatter.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>

namespace {
std::unique_ptr<CKChartView> pieView(QSizeF size = QSizeF(200, 200))
{
    auto view = std::make_unique<CKChartView>(QRectF(QPointF(0, 0), size));
    pinFonts(*view);
    view->setFlipped(true);
    view->setChartType(CKPieChart);
    return view;
}

// A point inside the pie at a clock angle in the slices' y-up frame (0 = 3 o'clock,
// 90 = 12 o'clock), half a radius out.
QPointF at(const CKChartView& view, double degrees)
{
    const double r = view.radius() / 2;
    return QPointF(r * std::cos(qDegreesToRadians(degrees)), r * std::sin(qDegreesToRadians(degrees)));
}

// Which slice holds the point, -1 when none.
int sliceAt(const CKChartView& view, double degrees)
{
    const auto& slices = view.bezierPaths();
    for (int i = 0; i < slices.size(); ++i)
        if (slices[i][0].contains(at(view, degrees)))
            return i;
    return -1;
}

// The label placement as first written: every label against every earlier one.
int naivePush(const std::vector<QRectF>& placed, QRectF& rect, const QPointF& step)
{
    int k = 0;
    for (const QRectF& other : placed)
        while (CKLabelPlacer::intersects(rect, other)) {
            rect.translate(step);
            ++k;
        }
    return k;
}
} // namespace

TEST(CKPieChart, SlicesRunClockwiseFromTwelve)
{
    auto view = pieView();
    view->setDataSource(makeGrid({{1, 1, 2}}));
    ASSERT_EQ(view->bezierPaths().size(), 3);
    EXPECT_DOUBLE_EQ(view->radius(), 100 - 10);
    // Slice 0 from 12 to 3 o'clock, slice 1 on to 6 o'clock, slice 2 back to 12.
    EXPECT_EQ(sliceAt(*view, 85), 0);
    EXPECT_EQ(sliceAt(*view, 45), 0);
    EXPECT_EQ(sliceAt(*view, 5), 0);
    EXPECT_EQ(sliceAt(*view, -5), 1);
    EXPECT_EQ(sliceAt(*view, -85), 1);
    EXPECT_EQ(sliceAt(*view, -95), 2);
    EXPECT_EQ(sliceAt(*view, 180), 2);
    EXPECT_EQ(sliceAt(*view, 95), 2);

    // Rotation 90 moves slice 0's start to 3 o'clock.
    view->setPieChartRotation(90);
    EXPECT_EQ(sliceAt(*view, -5), 0);
    EXPECT_EQ(sliceAt(*view, -85), 0);
    EXPECT_EQ(sliceAt(*view, -95), 1);
    EXPECT_EQ(sliceAt(*view, 95), 2);
    EXPECT_EQ(sliceAt(*view, 5), 2);
}

TEST(CKPieChart, NegativeValuesCountByTheirSize)
{
    auto view = pieView();
    view->setDataSource(makeGrid({{-2, 2}}));
    EXPECT_EQ(sliceAt(*view, 80), 0);
    EXPECT_EQ(sliceAt(*view, -80), 0);
    EXPECT_EQ(sliceAt(*view, 100), 1);
    EXPECT_EQ(sliceAt(*view, -100), 1);
}

TEST(CKPieChart, WholeDiscs)
{
    auto view = pieView();
    // One category is a full disc in colour entry 0.
    view->setDataSource(makeGrid({{3}, {4}}));
    for (double a : {90.0, 0.0, -90.0, 180.0, 91.0})
        EXPECT_EQ(sliceAt(*view, a), 0) << a;
    // A slice that holds the whole total is a full disc too, not an empty one.
    view->setDataSource(makeGrid({{0, 5, 0}}));
    for (double a : {90.0, 0.0, -90.0, 180.0})
        EXPECT_EQ(sliceAt(*view, a), 1) << a;

    const QImage image = renderView(*view);
    const QColor inside = image.pixelColor(100, 140);
    const QColor expected = view->colorForSeries(1);
    EXPECT_NEAR(inside.redF(), expected.redF(), 0.02);
    EXPECT_NEAR(inside.blueF(), expected.blueF(), 0.02);
}

TEST(CKPieChart, ZeroTotalDrawsNoSlicesOrLabels)
{
    auto view = pieView();
    view->setShowValues(true);
    view->setShowValuesAsPercentages(true);
    for (auto grid : {makeGrid({{0, gap, 0}}), makeGrid({{0}})}) {
        view->setDataSource(grid);
        EXPECT_TRUE(view->pieChartValueOffsets().isEmpty());
        for (const auto& slice : view->bezierPaths())
            EXPECT_TRUE(slice[0].isEmpty());
        // Only the background: every pixel has the scheme's colour.
        const QImage image = renderView(*view);
        const QRgb background = view->chartBackgroundColor().rgba();
        int other = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                other += image.pixel(x, y) != background;
        EXPECT_EQ(other, 0);
    }
}

TEST(CKPieChart, PercentageLabelsSitOutsideTheirSlices)
{
    auto view = pieView(QSizeF(240, 240));
    view->setShowValues(true);
    view->setShowValuesAsPercentages(true);
    view->setDataSource(makeGrid({{1, 3}}));
    EXPECT_DOUBLE_EQ(view->radius(), 120 - 10 - 5);
    EXPECT_EQ(view->pieChartValueOffsets(), (QList<int>{0, 0}));
    EXPECT_EQ(view->formatter().format(), QStringLiteral("0'%'"));
    EXPECT_EQ(view->formatter().stringFromNumber(25), QStringLiteral("25%"));

    // 25% points to 1:30 and 75% to 7:30 on the screen: there are label pixels (not
    // background, not slice) just outside the circle in those directions only.
    const QImage image = renderView(*view);
    const QRgb background = view->chartBackgroundColor().rgba();
    auto inkNear = [&](double clockDegrees) {
        const double radians = qDegreesToRadians(clockDegrees);
        const QPointF centre(120, 120);
        const QPointF anchor = centre + (view->radius() + 14) * QPointF(std::sin(radians), -std::cos(radians));
        int ink = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -14; dx <= 14; ++dx) {
                const QColor c = image.pixelColor(int(anchor.x()) + dx, int(anchor.y()) + dy);
                ink += c.rgba() != background && std::abs(c.red() - c.blue()) < 12 && c.red() < 200;
            }
        return ink;
    };
    EXPECT_GT(inkNear(45), 10);
    EXPECT_GT(inkNear(225), 10);
    EXPECT_EQ(inkNear(135), 0);
    EXPECT_EQ(inkNear(315), 0);
}

TEST(CKPieChart, CollidingLabelsArePushedAndThePieShrinks)
{
    auto view = pieView();
    view->setShowValues(true);
    auto grid = makeRef<CKChartData>(_CKSize{40, 1});
    for (int c = 0; c < 40; ++c)
        grid->setValue(c < 30 ? 1.0 : 20.0, c, 0);
    view->setDataSource(grid);
    const QList<int> offsets = view->pieChartValueOffsets();
    ASSERT_EQ(offsets.size(), 40);
    EXPECT_GT(*std::max_element(offsets.begin(), offsets.end()), 0);
    EXPECT_LT(view->radius(), 100 - 10 - 5);
    EXPECT_GE(view->radius(), 2);

    // Labels that can never fit leave the pie at radius 2.
    auto crowded = makeRef<CKChartData>(_CKSize{300, 1});
    for (int c = 0; c < 300; ++c)
        crowded->setValue(1.0, c, 0);
    view->setDataSource(crowded);
    EXPECT_DOUBLE_EQ(view->radius(), 2);
    EXPECT_EQ(view->pieChartValueOffsets().size(), 300);

    view->setShowValues(false);
    EXPECT_TRUE(view->pieChartValueOffsets().isEmpty());
}

TEST(CKPieChart, BucketedPlacementMatchesThePairwiseOne)
{
    QRandomGenerator random(11);
    for (int trial = 0; trial < 20; ++trial) {
        CKLabelPlacer placer(trial % 2 ? 16.0 : 5.0);
        std::vector<QRectF> placed;
        for (int i = 0; i < 200; ++i) {
            const double angle = random.bounded(360.0);
            const QPointF step(std::cos(angle), std::sin(angle));
            const QRectF start(random.bounded(80.0) - 40, random.bounded(80.0) - 40, 10 + random.bounded(30.0),
                               8 + random.bounded(6.0));
            QRectF a = start, b = start;
            const int k = placer.push(a, step);
            const int expected = naivePush(placed, b, step);
            ASSERT_EQ(k, expected) << trial << " " << i;
            ASSERT_EQ(a, b) << trial << " " << i;
            placer.add(a);
            placed.push_back(b);
        }
    }
}

TEST(CKPieChart, DrawingWithoutShapesDrawsNothing)
{
    auto view = pieView();
    auto grid = makeRef<CKChartData>(_CKSize{0, 1});
    grid->setTitle(QStringLiteral("Nothing"));
    view->setDataSource(grid);
    const QImage image = renderView(*view);
    EXPECT_EQ(image.pixel(100, 5), view->chartBackgroundColor().rgba());
    EXPECT_EQ(image.pixel(100, 100), view->chartBackgroundColor().rgba());
}
