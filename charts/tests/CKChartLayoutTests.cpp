#include "CKChartTestSupport.h"
#include "CKNumberFormatter.h"
#include "CKValueScale.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
std::unique_ptr<CKChartView> plainView(int kind, QSizeF size = QSizeF(300, 200))
{
    auto view = std::make_unique<CKChartView>(QRectF(QPointF(0, 0), size));
    pinFonts(*view);
    view->setFlipped(true);
    view->setChartType(kind);
    return view;
}

double labelWidth(const CKChartView& view, const QString& text)
{
    return view.valueLabelAttributes().sizeOfString(text).width();
}

// The y at which a flipped plot puts a stacked total.
double totalY(const CKChartView& view, double total)
{
    const CKValueRange range = CKValueRange::forData(*view.dataSource(), view.chartType(), view.axisMinimum(), view.axisMaximum());
    return CKValueScale(view.chartBounds(), range, view.isFlipped(), false).yForTotal(total);
}
} // namespace

TEST(CKChartLayout, ValueLabelsReserveTheirWidthAndHalfTheirHeight)
{
    auto view = plainView(CKLineChart);
    view->setAxisSteps(4);
    view->setShowValueLabels(true);
    view->setDataSource(makeGrid({{0, 40, 100}}));

    const double widest = labelWidth(*view, QStringLiteral("100.0"));
    EXPECT_GT(widest, labelWidth(*view, QStringLiteral("75.0")));
    EXPECT_DOUBLE_EQ(view->valueLabelWidth(), widest);
    const double th = view->valueLabelAttributes().sizeOfString(QStringLiteral("0.0")).height();
    const QRectF plot = view->chartBounds();
    EXPECT_DOUBLE_EQ(plot.x(), widest + 9);
    EXPECT_DOUBLE_EQ(plot.width(), 300 - (widest + 9));
    // Flipped: half of the top label above, half of the bottom label below the plot.
    EXPECT_DOUBLE_EQ(plot.y(), th / 2);
    EXPECT_DOUBLE_EQ(plot.height(), 200 - th);

    // Not flipped, the bottom label's half moves the origin instead.
    view->setFlipped(false);
    EXPECT_DOUBLE_EQ(view->chartBounds().y(), th / 2);
    EXPECT_DOUBLE_EQ(view->chartBounds().height(), 200 - th);

    // Category labels make room at the bottom anyway.
    view->setFlipped(true);
    view->setShowCategoryLabels(true);
    EXPECT_DOUBLE_EQ(view->chartBounds().height(), 200 - th / 2);

    // Without value labels a 2-unit margin remains.
    view->setShowCategoryLabels(false);
    view->setShowValueLabels(false);
    EXPECT_EQ(view->valueLabelWidth(), 0.0);
    EXPECT_EQ(view->chartBounds(), QRectF(2, 0, 298, 200));
}

TEST(CKChartLayout, AxisLabelTextsFollowTheFormat)
{
    CKNumberFormatter formatter(QStringLiteral("en_US"));
    formatter.setFormat(QStringLiteral("0.0"));
    QStringList texts;
    for (int i = 0; i <= 4; ++i)
        texts << formatter.stringFromNumber(i * 25.0);
    EXPECT_EQ(texts.join(u' '), QStringLiteral("0.0 25.0 50.0 75.0 100.0"));
    formatter.setFormat(QStringLiteral("0'%'"));
    EXPECT_EQ(formatter.stringFromNumber(25), QStringLiteral("25%"));
    formatter.setFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(formatter.stringFromNumber(-1234.5), QStringLiteral("-1,234.50"));
    // A pattern ICU cannot read leaves the formatter as it was.
    formatter.setFormat(QStringLiteral("0.0.0'"));
    EXPECT_EQ(formatter.format(), QStringLiteral("#,##0.00"));

    CKNumberFormatter german(QStringLiteral("de_DE"));
    german.setFormat(QStringLiteral("0.0"));
    EXPECT_EQ(german.stringFromNumber(2.5), QStringLiteral("2,5"));
}

TEST(CKChartLayout, CategoryLabelsOfPointKindsFitAtThePlotEdges)
{
    auto view = plainView(CKLineChart);
    view->setShowCategoryLabels(true);
    auto grid = makeGrid({{1, 2, 3}});
    const QString first = QStringLiteral("A rather long first label");
    const QString last = QStringLiteral("End");
    grid->setLabel(first, 0);
    grid->setLabel(last, 2);
    view->setDataSource(grid);

    const QSizeF firstSize = view->categoryLabelAttributes().sizeOfString(first);
    const QSizeF lastSize = view->categoryLabelAttributes().sizeOfString(last);
    const QRectF plot = view->chartBounds();
    EXPECT_DOUBLE_EQ(view->categoryLabelHeight(), firstSize.height());
    // The plot started 2 units in; the first label's half plus 1 pushes it further.
    EXPECT_DOUBLE_EQ(plot.x(), firstSize.width() / 2 + 1);
    EXPECT_DOUBLE_EQ(plot.right(), 300 - lastSize.width() / 2 - 4);
    EXPECT_DOUBLE_EQ(plot.height(), 200 - (firstSize.height() + 7));

    // Column kinds centre labels in slots and keep the edges.
    view->setChartType(CKColumnChart);
    EXPECT_DOUBLE_EQ(view->chartBounds().x(), 2);
    EXPECT_DOUBLE_EQ(view->chartBounds().width(), 298);
}

TEST(CKChartLayout, TitleRoomKeepsTheFarEdge)
{
    auto view = plainView(CKColumnChart);
    auto grid = makeGrid({{1, 2}});
    grid->setTitle(QStringLiteral("Sales"));
    view->setDataSource(grid);
    const double t = view->titleAttributes().sizeOfString(QStringLiteral("Sales")).height();
    EXPECT_DOUBLE_EQ(view->chartBounds().y(), t + 6);
    EXPECT_DOUBLE_EQ(view->chartBounds().bottom(), 200);
    view->setShowTitle(false);
    EXPECT_DOUBLE_EQ(view->chartBounds().y(), 0);
}

TEST(CKChartLayout, ValueRanges)
{
    struct Case {
        const char* name;
        int kind;
        Ref<CKChartData> grid;
        double minimum, maximum;
    };
    const Case cases[] = {
        {"positive data starts at 0", CKLineChart, makeGrid({{2, 5}}), 0, 5},
        {"negative data ends at 0", CKColumnChart, makeGrid({{-2, -5}}), -5, 0},
        {"stacked area: the run of the second value alone", CKStackedAreaChart, makeGrid({{5}, {-3}}), -3, 5},
        {"stacked area: runs of consecutive series", CKStackedAreaChart, makeGrid({{-2}, {5}, {-4}, {gap}, {-1}}), -5, 3},
        {"stacked column: sums of each sign", CKStackedColumnChart, makeGrid({{3, 1}, {-2, -6}, {4, 2}}), -6, 7},
    };
    for (const Case& c : cases) {
        const CKValueRange range = CKValueRange::forData(*c.grid, c.kind, CKValue(), CKValue());
        EXPECT_DOUBLE_EQ(range.minimum, c.minimum) << c.name;
        EXPECT_DOUBLE_EQ(range.maximum, c.maximum) << c.name;
    }
    const CKValueRange overridden = CKValueRange::forData(*makeGrid({{1}}), CKLineChart, CKValue(-4), CKValue(9));
    EXPECT_EQ(overridden.minimum, -4);
    EXPECT_EQ(overridden.maximum, 9);
    EXPECT_EQ((CKValueRange{0, 0}).span(), 1.0);
}

TEST(CKChartLayout, StackedAreaRangeMatchesEveryRunOfSeries)
{
    // The linear scan finds the same extremes as summing every run k … r.
    QRandomGenerator random(7);
    for (int trial = 0; trial < 50; ++trial) {
        const int rows = 1 + int(random.bounded(8));
        const int columns = 1 + int(random.bounded(4));
        auto grid = makeRef<CKChartData>(_CKSize{columns, rows});
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                grid->setValue(random.bounded(5) == 0 ? CKValue() : CKValue(double(random.bounded(21)) - 10), c, r);
        double least = 0, greatest = 0;
        for (int c = 0; c < columns; ++c) {
            for (int k = 0; k < rows; ++k) {
                double sum = 0;
                for (int r = k; r < rows; ++r) {
                    sum += grid->valueAtColumn(c, r).value_or(0);
                    least = std::min(least, sum);
                    if (k == 0)
                        greatest = std::max(greatest, sum);
                }
            }
        }
        const CKValueRange range = CKValueRange::forData(*grid, CKStackedAreaChart, CKValue(), CKValue());
        EXPECT_EQ(range.minimum, least) << trial;
        EXPECT_EQ(range.maximum, greatest) << trial;
    }
}

TEST(CKChartLayout, StackedColumnSegments)
{
    auto view = plainView(CKStackedColumnChart);
    view->setDataSource(makeGrid({{3}, {-2}, {4}}));
    const auto& paths = view->bezierPaths();
    ASSERT_EQ(paths.size(), 1);
    ASSERT_EQ(paths[0].size(), 3);
    // Entry j is series R − 1 − j; each path starts at its segment's start.
    const double starts[] = {0, 0, 3};
    const double ends[] = {3, -2, 7};
    for (int series = 0; series < 3; ++series) {
        const QPainterPath& p = paths[0][2 - series];
        ASSERT_EQ(p.elementCount(), 5) << series;
        EXPECT_NEAR(p.elementAt(0).y, totalY(*view, starts[series]), 1e-9) << series;
        EXPECT_NEAR(p.elementAt(1).y, totalY(*view, ends[series]), 1e-9) << series;
    }
    // The bar: half a slot of room each side, x₀ = x + b / 2.
    const QRectF plot = view->chartBounds();
    const double bar = plot.width() / 2;
    EXPECT_DOUBLE_EQ(paths[0][0].elementAt(0).x, plot.x() + bar / 2);
    EXPECT_DOUBLE_EQ(paths[0][0].elementAt(2).x, plot.x() + bar / 2 + bar);
}

TEST(CKChartLayout, ColumnsBelowAnAxisMinimumAreOmitted)
{
    auto view = plainView(CKColumnChart);
    view->setAxisMinimum(10.0);
    view->setDataSource(makeGrid({{5}, {15}, {20}}));
    const auto& bars = view->bezierPaths()[0];
    ASSERT_EQ(bars.size(), 3);
    EXPECT_TRUE(bars[2].isEmpty()); // series 0
    const QRectF b15 = bars[1].boundingRect();
    const QRectF b20 = bars[0].boundingRect();
    const QRectF plot = view->chartBounds();
    // Range 10 … 20; the bars rise from the base line by 5 and 10 units.
    EXPECT_DOUBLE_EQ(b15.bottom(), plot.bottom() - 2);
    EXPECT_NEAR(b15.height(), (plot.height() - 4) * 5 / 10, 1e-9);
    EXPECT_NEAR(b20.height(), (plot.height() - 4) * 10 / 10, 1e-9);
    // Three bars of width b share a category with half a bar each side.
    const double bar = plot.width() / 4;
    EXPECT_DOUBLE_EQ(b15.left(), plot.x() + bar / 2 + bar);
}

TEST(CKChartLayout, LinesJoinPresentNeighbours)
{
    auto view = plainView(CKLineChart);
    view->setShowXGridlines(true);
    view->setDataSource(makeGrid({{1, gap, 3}}));
    ASSERT_EQ(view->bezierPaths().size(), 1);
    const QPainterPath& line = view->bezierPaths()[0][0];
    ASSERT_EQ(line.elementCount(), 2);
    const QRectF plot = view->chartBounds();
    EXPECT_DOUBLE_EQ(line.elementAt(0).x, plot.x() + 2);
    EXPECT_DOUBLE_EQ(line.elementAt(1).x, plot.right() - 2);
    // All positive: 0 is the base line, 2 units above the plot's bottom.
    EXPECT_NEAR(line.elementAt(1).y, plot.bottom() - 2 - (plot.height() - 4), 1e-9);
    EXPECT_NEAR(line.elementAt(0).y, plot.bottom() - 2 - (plot.height() - 4) / 3, 1e-9);
}

TEST(CKChartLayout, OneCategorySpansThePlot)
{
    for (int kind : {CKLineChart, CKAreaChart, CKStackedAreaChart}) {
        auto view = plainView(kind);
        view->setDataSource(makeGrid({{4}}));
        ASSERT_EQ(view->bezierPaths().size(), 1) << kind;
        const QList<QPainterPath>& shapes = view->bezierPaths()[0];
        const QPainterPath& line = kind == CKLineChart ? shapes[0] : shapes[1];
        const QRectF plot = view->chartBounds();
        const QRectF extent = line.boundingRect();
        EXPECT_DOUBLE_EQ(extent.left(), plot.left()) << kind;
        EXPECT_DOUBLE_EQ(extent.right(), plot.right()) << kind;
        EXPECT_EQ(extent.height(), 0) << kind;
        if (kind != CKLineChart) {
            // The fill is the band from the line down to the base line.
            const QRectF band = shapes[0].boundingRect();
            EXPECT_DOUBLE_EQ(band.bottom(), plot.bottom() - 2) << kind;
            EXPECT_DOUBLE_EQ(band.width(), plot.width()) << kind;
        }
    }
}

TEST(CKChartLayout, AreasReachTheBaseLineAndStackFromTheTop)
{
    auto view = plainView(CKStackedAreaChart);
    view->setDataSource(makeGrid({{1, 2, 1}, {2, gap, 2}}));
    const auto& pairs = view->bezierPaths();
    ASSERT_EQ(pairs.size(), 2);
    const QRectF plot = view->chartBounds();
    // The top series (running totals 3, 2, 3) comes first; with series 0 present at
    // every category, it keeps a point where series 1 is missing.
    const QPainterPath& top = pairs[0][1];
    ASSERT_EQ(top.elementCount(), 3);
    EXPECT_NEAR(top.elementAt(1).y, totalY(*view, 2), 1e-9);
    EXPECT_NEAR(top.elementAt(2).y, totalY(*view, 3), 1e-9);
    const QRectF fill = pairs[1][0].boundingRect();
    EXPECT_DOUBLE_EQ(fill.bottom(), plot.bottom() - 2);
}

TEST(CKChartLayout, AllZeroDataUsesARangeOfOne)
{
    auto view = plainView(CKColumnChart);
    view->setDataSource(makeGrid({{0, 0}}));
    const auto& paths = view->bezierPaths();
    ASSERT_EQ(paths.size(), 2);
    const QRectF bar = paths[0][0].boundingRect();
    EXPECT_DOUBLE_EQ(bar.top(), view->chartBounds().bottom() - 2);
    EXPECT_TRUE(std::isfinite(bar.top()));
}

TEST(CKChartLayout, MissingOrEmptyGrids)
{
    auto view = plainView(CKLineChart);
    view->layoutChart();
    EXPECT_TRUE(view->bezierPaths().isEmpty());
    EXPECT_TRUE(view->chartBounds().isNull());

    view->setDataSource(makeRef<CKChartData>(_CKSize{3, 0}));
    EXPECT_TRUE(view->bezierPaths().isEmpty());
    EXPECT_EQ(view->chartBounds(), QRectF(2, 0, 298, 200));

    // A tiny view still lays out; drawing clips what falls outside.
    view->setDataSource(makeGrid({{1, 2}}));
    view->setFrameSize(QSizeF(3, 3));
    EXPECT_EQ(view->bezierPaths().size(), 1);
    EXPECT_FALSE(renderView(*view).isNull());
}
