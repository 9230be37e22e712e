#include "CKChartTestSupport.h"
#include "CKColorScheme.h"

#include <QBuffer>
#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Reference pictures of every chart kind at a fixed size and font. The pictures are
// compared per pixel with a tolerance, and a small share of pixels may differ, so that
// antialiasing differences between machines pass. PLENAR_UPDATE_REFERENCES=1 rewrites them.
namespace {
constexpr int channelTolerance = 48;
constexpr double differingShare = 0.01;

QString referencePath(const QString& name)
{
    return QStringLiteral(PLENAR_SOURCE_DIR "/charts/tests/data/%1.png").arg(name);
}

struct Difference {
    int pixels = 0;
    int total = 0;
    int worst = 0;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    d.total = x.width() * x.height();
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int diff = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                       std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            d.worst = std::max(d.worst, diff);
            if (diff > channelTolerance)
                ++d.pixels;
        }
    }
    return d;
}

void expectMatchesReference(CKChartView& view, const QString& name)
{
    const QImage image = renderView(view);
    const QString path = referencePath(name);
    if (qEnvironmentVariableIntValue("PLENAR_UPDATE_REFERENCES") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        return;
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing reference " << path.toStdString();
    ASSERT_EQ(reference.size(), image.size());
    const Difference d = compare(image, reference);
    if (d.pixels > differingShare * d.total) {
        image.save(QDir::temp().filePath(name + QStringLiteral("-actual.png")));
        ADD_FAILURE() << name.toStdString() << ": " << d.pixels << " of " << d.total
                      << " pixels differ (worst channel difference " << d.worst << "); the picture is in "
                      << QDir::temp().filePath(name + QStringLiteral("-actual.png")).toStdString();
    }
}

// The settings of a new chart in the sheet: flipped, four axis steps, labels and lines.
std::unique_ptr<CKChartView> sheetChart(int kind)
{
    auto view = std::make_unique<CKChartView>(QRectF(0, 0, 360, 240));
    pinFonts(*view);
    view->setFlipped(true);
    view->setChartType(kind);
    view->setAxisSteps(4);
    view->setShowCategoryLabels(true);
    view->setShowYGridlines(true);
    view->setShowZeroLine(true);
    view->setShowZeroValueLabel(true);
    view->setShowValueLabels(true);
    return view;
}

Ref<CKChartData> labelled(Ref<CKChartData> grid, const QString& title)
{
    const QStringList names = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                               QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun")};
    for (int c = 0; c < grid->size().columns; ++c)
        grid->setLabel(names.value(c), c);
    grid->setTitle(title);
    return grid;
}
} // namespace

TEST(CKChartRendering, Pie)
{
    auto view = sheetChart(CKPieChart);
    view->setShowValues(true);
    view->setShowValuesAsPercentages(true);
    view->setDataSource(labelled(makeGrid({{30, 20, 15, 25, 10}}), QStringLiteral("Share by month")));
    expectMatchesReference(*view, QStringLiteral("pie"));
}

TEST(CKChartRendering, Line)
{
    auto view = sheetChart(CKLineChart);
    view->setShowXGridlines(true);
    view->setDataSource(labelled(makeGrid({{4, 7, 5, 9, 8, 12}, {2, 3, gap, 6, 4, 5}, {-2, 1, 2, 3, -1, 2}}),
                                 QStringLiteral("Line")));
    expectMatchesReference(*view, QStringLiteral("line"));
}

TEST(CKChartRendering, Area)
{
    auto view = sheetChart(CKAreaChart);
    view->setColorSheme(3);
    view->setDataSource(labelled(makeGrid({{8, 10, 9, 12, 11}, {5, 6, 4, 7, 6}, {2, 3, 1, 3, 2}}), QStringLiteral("Area")));
    expectMatchesReference(*view, QStringLiteral("area"));
}

TEST(CKChartRendering, StackedArea)
{
    auto view = sheetChart(CKStackedAreaChart);
    view->setColorSheme(6);
    view->setShowXGridlines(true);
    view->setDataSource(labelled(makeGrid({{3, 4, 2, 5, 4}, {2, 3, 3, 2, 4}, {1, 2, 4, 3, 2}}), QStringLiteral("Stacked area")));
    expectMatchesReference(*view, QStringLiteral("stacked-area"));
}

TEST(CKChartRendering, Column)
{
    auto view = sheetChart(CKColumnChart);
    view->setColorSheme(8);
    view->setDataSource(labelled(makeGrid({{5, 7, -3, 6}, {4, 2, 5, 8}, {2, 6, 3, gap}}), QStringLiteral("Column")));
    expectMatchesReference(*view, QStringLiteral("column"));
}

TEST(CKChartRendering, StackedColumn)
{
    auto view = sheetChart(CKStackedColumnChart);
    view->setColorSheme(4);
    view->setShowXGridlines(true);
    view->setDataSource(labelled(makeGrid({{3, 5, 2, 4}, {-2, 3, 4, -1}, {4, 2, 3, 5}}), QStringLiteral("Stacked column")));
    expectMatchesReference(*view, QStringLiteral("stacked-column"));
}

TEST(CKChartRendering, ColumnInAViewThatIsNotFlipped)
{
    auto view = sheetChart(CKColumnChart);
    view->setFlipped(false);
    view->setShowXGridlines(true);
    view->setDataSource(labelled(makeGrid({{5, 7, -3}, {4, 2, 5}}), QStringLiteral("Upright")));
    expectMatchesReference(*view, QStringLiteral("column-unflipped"));
}

namespace {
bool isWhite(QRgb p)
{
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// Runs of white pixels along one row of a picture, between two columns.
int whiteRuns(const QImage& image, int y, int from, int to)
{
    int runs = 0;
    bool inRun = false;
    for (int x = from; x < to; ++x) {
        const bool white = isWhite(image.pixel(x, y));
        runs += white && !inRun;
        inRun = white;
    }
    return runs;
}
} // namespace

TEST(CKChartDrawing, Backgrounds)
{
    // Kind 0: the bounds in white, the plot in the scheme's colour, nothing else.
    CKChartView view(QRectF(0, 0, 200, 100));
    view.setDataSource(makeGrid({{1, 2}}));
    QImage image = renderView(view);
    const QRgb plot = view.chartBackgroundColor().rgba();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(image.pixel(x, y), x < 2 ? qRgb(255, 255, 255) : plot) << x << "," << y;
    view.setBackgroundColor(Qt::red);
    EXPECT_EQ(renderView(view).pixel(1, 50), qRgb(255, 0, 0));

    // A pie without its own background shows the scheme's colour over the whole view.
    view.setBackgroundColor(QColor());
    view.setChartType(CKPieChart);
    image = renderView(view);
    EXPECT_EQ(image.pixel(0, 0), plot);
    EXPECT_EQ(image.pixel(199, 99), plot);

    // A line chart without one is white around a tinted plot.
    view.setChartType(CKLineChart);
    image = renderView(view);
    EXPECT_EQ(image.pixel(0, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 2), plot);

    // Without a grid only the backgrounds remain, even while the old shapes are kept.
    for (int kind : {CKLineChart, CKPieChart}) {
        view.setChartType(kind);
        view.setDataSource(makeGrid({{1, 2}}));
        view.setDataSource(nullptr);
        ASSERT_FALSE(view.bezierPaths().isEmpty());
        image = renderView(view);
        EXPECT_EQ(image.pixel(100, 50), plot) << kind;
    }
}

TEST(CKChartDrawing, LinesHaveAWhiteEdgeOnBothSides)
{
    CKChartView view(QRectF(0, 0, 200, 100));
    view.setFlipped(true);
    view.setChartType(CKLineChart);
    view.setAxisMaximum(96.0);
    // 47.5 of 96 lands on y = 98 − 47.5 = 50.5, the middle of pixel row 50.
    view.setDataSource(makeGrid({{47.5}}));
    const QImage image = renderView(view);
    const QColor line = view.colorForSeries(0);
    EXPECT_TRUE(isWhite(image.pixel(100, 48)));
    EXPECT_TRUE(isWhite(image.pixel(100, 52)));
    for (int y = 49; y <= 51; ++y)
        EXPECT_EQ(image.pixelColor(100, y).rgb(), line.rgb()) << y;
    EXPECT_FALSE(isWhite(image.pixel(100, 46)));
    EXPECT_FALSE(isWhite(image.pixel(100, 54)));
}

TEST(CKChartDrawing, VerticalGridlines)
{
    // Column kinds bound their slots (C + 1 lines); point kinds mark each category.
    const std::pair<int, int> cases[] = {{CKColumnChart, 4}, {CKStackedColumnChart, 4}, {CKLineChart, 3},
                                         {CKAreaChart, 3}, {CKStackedAreaChart, 3}};
    for (auto [kind, lines] : cases) {
        CKChartView view(QRectF(0, 0, 300, 200));
        view.setFlipped(true);
        view.setChartType(kind);
        view.setShowXGridlines(true);
        view.setDataSource(makeGrid({{0, 0, 0}}));
        const QImage image = renderView(view);
        EXPECT_EQ(whiteRuns(image, 100, 0, 300), lines + 1) << kind; // and the white margin at the left
    }
}

TEST(CKChartDrawing, AxisGridlinesAndLabelsFollowTheSteps)
{
    CKChartView view(QRectF(0, 0, 300, 200));
    pinFonts(view);
    view.setFlipped(true);
    view.setChartType(CKColumnChart);
    view.setAxisSteps(4);
    view.setShowYGridlines(true);
    view.setDataSource(makeGrid({{0, 100}}));
    // Gridlines at the base line and then every (h − 4) / 4 upward, up to y + 2.
    const QRectF plot = view.chartBounds();
    const QImage image = renderView(view);
    const int x = int(plot.x() + 3);
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.bottom() - 2 - i * (plot.height() - 4) / 4;
        EXPECT_TRUE(isWhite(image.pixel(x, int(std::floor(y))))) << i;
    }
    EXPECT_FALSE(isWhite(image.pixel(x, int(plot.bottom() - 2 - (plot.height() - 4) / 8))));

    // Zero steps: one gridline, one label; nothing breaks.
    view.setAxisSteps(0);
    view.setShowValueLabels(true);
    EXPECT_FALSE(renderView(view).isNull());
    EXPECT_GT(view.valueLabelWidth(), 0);
}

TEST(CKChartRendering, AnyPainterScale)
{
    // Twice the resolution, scaled back down, gives the same picture as the reference.
    auto view = sheetChart(CKColumnChart);
    view->setColorSheme(8);
    view->setDataSource(labelled(makeGrid({{5, 7, -3, 6}, {4, 2, 5, 8}, {2, 6, 3, gap}}), QStringLiteral("Column")));
    QImage large(720, 480, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    {
        QPainter painter(&large);
        painter.scale(2, 2);
        view->drawRect(painter);
    }
    const QImage reference(referencePath(QStringLiteral("column")));
    ASSERT_FALSE(reference.isNull());
    const QImage small = large.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Difference d = compare(small, reference);
    EXPECT_LT(d.pixels, 0.04 * d.total) << d.pixels << " of " << d.total;
}

TEST(CKChartRendering, IntoAPdf)
{
    auto view = sheetChart(CKPieChart);
    view->setShowValues(true);
    view->setDataSource(labelled(makeGrid({{30, 20, 15, 25, 10}}), QStringLiteral("Share by month")));
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(360, 240), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.scale(1200.0 / 72, 1200.0 / 72);
        view->drawRect(painter);
    }
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The shadow is an image in the PDF, the slices and texts are vectors.
    EXPECT_TRUE(pdf.contains("/Image"));
    EXPECT_TRUE(pdf.contains("/Font"));
}
