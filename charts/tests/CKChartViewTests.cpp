#include "CKChartTestSupport.h"
#include "CKColorScheme.h"

#include <gtest/gtest.h>

namespace {
void expectColor(const QColor& c, double r, double g, double b)
{
    EXPECT_NEAR(c.redF(), r, 1e-4);
    EXPECT_NEAR(c.greenF(), g, 1e-4);
    EXPECT_NEAR(c.blueF(), b, 1e-4);
    EXPECT_EQ(c.alphaF(), 1.0);
}

// Whether the view laid out again: the grid is changed behind its back (setData tells no
// observer), so only a new layout shows the new values in the shapes.
class LayoutProbe {
public:
    explicit LayoutProbe(CKChartView& view) : m_view(view)
    {
        m_grid = makeGrid({{1, 2, 3}});
        view.setChartType(CKLineChart);
        view.setDataSource(m_grid);
    }
    bool laidOutAfter(const std::function<void()>& change)
    {
        const QPainterPath before = m_view.bezierPaths().value(0).value(0);
        m_grid->setData({{m_next, m_next + 1, m_next - 1}});
        m_next += 1;
        change();
        return m_view.bezierPaths().value(0).value(0) != before;
    }

private:
    CKChartView& m_view;
    Ref<CKChartData> m_grid;
    double m_next = 5;
};
} // namespace

TEST(CKChartView, Defaults)
{
    CKChartView view(QRectF(0, 0, 100, 80));
    EXPECT_EQ(view.frameSize(), QSizeF(100, 80));
    EXPECT_EQ(view.chartType(), 0);
    EXPECT_EQ(view.colorSheme(), 1);
    ASSERT_EQ(view.colorMap().size(), 6);
    expectColor(view.colorMap()[0], 0.1647, 0.2588, 0.4117);
    expectColor(view.chartBackgroundColor(), 0.9098, 0.9333, 0.9647);
    EXPECT_FALSE(view.backgroundColor().isValid());
    EXPECT_TRUE(view.isShowTitle());
    for (bool flag : {view.isFlipped(), view.isShowCategoryLabels(), view.isShowXGridlines(), view.isShowValueLabels(),
                      view.isShowZeroValueLabel(), view.isShowYGridlines(), view.isShowZeroLine(), view.isShowValues(),
                      view.isShowValuesAsPercentages(), view.isDrawAreaCategoriesHighToLow()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(view.valueLabelFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(view.valueFormat(), QStringLiteral("0"));
    EXPECT_FALSE(view.axisMinimum());
    EXPECT_FALSE(view.axisMaximum());
    EXPECT_EQ(view.axisSteps(), 0);
    EXPECT_EQ(view.pieChartRotation(), 0);
    EXPECT_EQ(view.dataSource(), nullptr);
    EXPECT_TRUE(view.bezierPaths().isEmpty());

    EXPECT_EQ(view.titleAttributes().font.family(), QStringLiteral("Lucida Grande"));
    EXPECT_TRUE(view.titleAttributes().font.bold());
    EXPECT_EQ(view.titleAttributes().font.pointSizeF(), 10);
    EXPECT_EQ(view.titleAttributes().color, CKColorScheme::darkGray());
    for (const CKTextAttributes& a : {view.valueLabelAttributes(), view.categoryLabelAttributes(), view.valueAttributes()}) {
        EXPECT_EQ(a.font.pointSizeF(), 9);
        EXPECT_FALSE(a.font.bold());
        EXPECT_EQ(a.color, CKColorScheme::gray());
    }
}

TEST(CKChartView, ColourSchemes)
{
    CKChartView view;
    view.setColorSheme(9);
    EXPECT_EQ(view.colorSheme(), 9);
    expectColor(view.colorMap()[0], 0.1647, 0.2588, 0.4117);
    // The same number again does nothing, even though scheme 1's colours are shown.
    view.setColorSheme(4);
    view.setColorSheme(9);
    view.setColorSheme(9);
    expectColor(view.colorMap()[0], 0.2471, 0.1608, 0.3294);
    view.setColorSheme(8);
    expectColor(view.colorMap()[3], 1, 0.498, 0);
    expectColor(view.chartBackgroundColor(), 0.95, 0.95, 0.95);
    view.setColorSheme(1);
    expectColor(view.colorMap()[5], 0.698, 0.7647, 0.8784);

    for (int s = 1; s <= 8; ++s) {
        const CKColorScheme scheme = CKColorScheme::scheme(s);
        EXPECT_EQ(scheme.colorMap.size(), 6) << s;
        EXPECT_TRUE(scheme.background.isValid()) << s;
    }
    EXPECT_TRUE(CKColorScheme::scheme(0).colorMap.isEmpty());

    // Series indexes wrap around the map.
    EXPECT_EQ(view.colorForSeries(7), view.colorMap()[1]);
    EXPECT_EQ(view.colorForSeries(12), view.colorMap()[0]);
}

TEST(CKChartView, PropertiesByKey)
{
    CKChartView view;
    const std::pair<const char*, QVariant> changes[] = {
        {"chartType", 5}, {"colorSheme", 3}, {"axisMinimum", -2.5}, {"axisMaximum", 40.0}, {"axisSteps", 8},
        {"pieChartRotation", 30}, {"showCategoryLabels", true}, {"showXGridlines", true}, {"showValueLabels", true},
        {"showYGridlines", true}, {"showZeroLine", true}, {"showValues", true}, {"showValuesAsPercentages", true},
        {"flipped", true}, {"showTitle", false}, {"showZeroValueLabel", true}, {"valueLabelFormat", QStringLiteral("0.00")},
        {"valueFormat", QStringLiteral("#,##0")}, {"backgroundColor", QColor(Qt::red)},
    };
    for (const auto& [key, value] : changes) {
        EXPECT_TRUE(view.setProperty(key, value)) << key;
        EXPECT_EQ(view.property(key), value) << key;
    }
    EXPECT_EQ(view.chartType(), 5);
    EXPECT_EQ(view.axisMinimum(), CKValue(-2.5));
    EXPECT_TRUE(view.isShowValuesAsPercentages());

    // An empty value clears an axis override.
    view.setProperty("axisMinimum", QVariant());
    EXPECT_FALSE(view.axisMinimum());
    EXPECT_FALSE(view.property("axisMinimum").isValid());

    CKTextAttributes attributes(QFont(QStringLiteral("DejaVu Sans"), 12), Qt::blue);
    view.setProperty("valueAttributes", QVariant::fromValue(attributes));
    EXPECT_EQ(view.valueAttributes(), attributes);
}

TEST(CKChartView, WhatLaysOutAgain)
{
    CKChartView view(QRectF(0, 0, 200, 100));
    LayoutProbe probe(view);
    EXPECT_TRUE(probe.laidOutAfter([&] { view.setFrameSize(QSizeF(210, 100)); }));
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setFrameSize(QSizeF(210, 100)); }));
    EXPECT_TRUE(probe.laidOutAfter([&] { view.setAxisMinimum(-1.0); }));
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setAxisMinimum(-1.0); }));
    EXPECT_TRUE(probe.laidOutAfter([&] { view.setFlipped(true); }));
    EXPECT_TRUE(probe.laidOutAfter([&] { view.setShowYGridlines(true); }));
    EXPECT_TRUE(probe.laidOutAfter([&] { view.setValueLabelFormat(QStringLiteral("0")); }));
    // Colours and the zero line only repaint.
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setShowZeroLine(true); }));
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setBackgroundColor(Qt::yellow); }));
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setColorSheme(2); }));
    EXPECT_FALSE(probe.laidOutAfter([&] { view.setChartType(view.chartType()); }));
}

TEST(CKChartView, FollowsTheValuesOfItsGrid)
{
    CKChartView view(QRectF(0, 0, 200, 100));
    auto first = makeGrid({{1, 2}});
    view.setChartType(CKColumnChart);
    view.setDataSource(first);
    const QRectF before = view.bezierPaths()[0][0].boundingRect();
    first->setValue(1.5, 0, 0);
    EXPECT_NE(view.bezierPaths()[0][0].boundingRect(), before);

    // A replaced grid is no longer followed.
    view.setDataSource(makeGrid({{1, 2}}));
    const QRectF current = view.bezierPaths()[0][0].boundingRect();
    first->setValue(0.5, 0, 0);
    EXPECT_EQ(view.bezierPaths()[0][0].boundingRect(), current);
    EXPECT_EQ(first->observerCount(CKChartData::valuesKey()), 0u);

    // Detaching keeps the last shapes until the next layout.
    view.setDataSource(nullptr);
    EXPECT_EQ(view.bezierPaths().size(), 2);
    view.layoutChart();
    EXPECT_TRUE(view.bezierPaths().isEmpty());
}

TEST(CKChartView, ShownAsAWidgetItFollowsItsSize)
{
    CKChartView view;
    view.setChartType(CKColumnChart);
    view.setDataSource(makeGrid({{1, 2}}));
    view.resize(220, 140);
    view.show();
    EXPECT_EQ(view.frameSize(), QSizeF(220, 140));
    EXPECT_DOUBLE_EQ(view.chartBounds().width(), 218);
    // Fractional frames keep their size.
    view.setFrameSize(QSizeF(150.5, 90.25));
    EXPECT_EQ(view.frameSize(), QSizeF(150.5, 90.25));
    EXPECT_EQ(view.size(), QSize(151, 91));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
}
