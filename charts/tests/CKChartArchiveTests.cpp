// Keyed archives of grids and chart views: round trips, and archives written by hand to
// stand for older or damaged files.
#include "CKArchiveForms.h"
#include "CKChartTestSupport.h"
#include "CKColorScheme.h"
#include "Exception.h"
#include "KeyedArchiver.h"
#include "ObjectVariant.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// An object that archives under another class's name exactly the keys a test gives.
class HandWritten : public Codable {
public:
    HandWritten(QString className, std::function<void(KeyedArchiver&)> keys) : m_className(std::move(className)), m_keys(std::move(keys)) {}
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver& coder) const override { m_keys(coder); }
    void initWithCoder(KeyedUnarchiver&) override {}

private:
    QString m_className;
    std::function<void(KeyedArchiver&)> m_keys;
};

Ref<CKChartData> unarchiveGrid(const QByteArray& data)
{
    return Ref<CKChartData>(dynamic_cast<CKChartData*>(KeyedUnarchiver::unarchiveRoot(data)));
}

std::unique_ptr<CKChartView> unarchiveView(const QByteArray& data)
{
    Codable* root = KeyedUnarchiver::unarchiveRoot(data);
    auto* view = dynamic_cast<CKChartView*>(root);
    if (!view)
        delete root;
    return std::unique_ptr<CKChartView>(view);
}

std::unique_ptr<CKChartView> handWrittenView(const std::function<void(KeyedArchiver&)>& keys)
{
    HandWritten archive(QStringLiteral("CKChartView"), keys);
    return unarchiveView(KeyedArchiver::archivedData(&archive));
}

QColor colorOfView(CKChartView& view, QPoint at)
{
    return renderView(view).pixelColor(at);
}
} // namespace

TEST(CKChartArchive, GridKeepsSizeAndValuesButNotTitleOrLabels)
{
    auto grid = makeGrid({{1.5, gap, -3}, {0, 7, 1e12}});
    grid->setTitle(QStringLiteral("Title"));
    grid->setLabel(QStringLiteral("A"), 0);
    auto copy = unarchiveGrid(KeyedArchiver::archivedData(grid.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size(), (_CKSize{3, 2}));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(copy->valueAtColumn(c, r), grid->valueAtColumn(c, r)) << c << "," << r;
    EXPECT_TRUE(copy->title().isNull());
    EXPECT_TRUE(copy->columnLabels().isEmpty());
}

TEST(CKChartArchive, DecodedRowsFitTheSize)
{
    // A damaged file: a short row, an overlong row, an extra row, and entries that are
    // not numbers.
    HandWritten archive(QStringLiteral("CKChartData"), [](KeyedArchiver& coder) {
        coder.encodeInt32(3, QStringLiteral("size.columns"));
        coder.encodeInt32(2, QStringLiteral("size.rows"));
        coder.encodePropertyList(QVariantList{QVariantList{1.0}, QVariantList{2, QStringLiteral("x"), 4.0, 5.0},
                                              QVariantList{9.0, 9.0, 9.0}},
                                 QStringLiteral("data"));
    });
    auto grid = unarchiveGrid(KeyedArchiver::archivedData(&archive));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->size(), (_CKSize{3, 2}));
    EXPECT_EQ(grid->valueAtColumn(0, 0), CKValue(1.0));
    EXPECT_FALSE(grid->valueAtColumn(1, 0));
    EXPECT_EQ(grid->valueAtColumn(0, 1), CKValue(2.0));
    EXPECT_FALSE(grid->valueAtColumn(1, 1));
    EXPECT_EQ(grid->valueAtColumn(2, 1), CKValue(4.0));
    EXPECT_DOUBLE_EQ(grid->sumForDataAbsolute(false), 7.0);

    // Laid out and drawn as any other grid.
    CKChartView view(QRectF(0, 0, 200, 120));
    for (int kind : {CKPieChart, CKLineChart, CKAreaChart, CKStackedAreaChart, CKColumnChart, CKStackedColumnChart}) {
        view.setChartType(kind);
        view.setDataSource(grid);
        EXPECT_FALSE(view.bezierPaths().isEmpty()) << kind;
        EXPECT_FALSE(renderView(view).isNull());
    }

    HandWritten huge(QStringLiteral("CKChartData"), [](KeyedArchiver& coder) {
        coder.encodeInt32(1 << 30, QStringLiteral("size.columns"));
        coder.encodeInt32(1 << 30, QStringLiteral("size.rows"));
    });
    try {
        unarchiveGrid(KeyedArchiver::archivedData(&huge));
        ADD_FAILURE() << "an absurd grid size was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), KeyedUnarchiver::ExceptionName);
    }
}

TEST(CKChartArchive, ViewRoundTrip)
{
    CKChartView view(QRectF(0, 0, 320, 200));
    view.setFlipped(true);
    view.setChartType(CKColumnChart);
    view.setAxisMinimum(-5.0);
    view.setAxisSteps(5);
    view.setBackgroundColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    view.setColorSheme(4);
    view.setShowCategoryLabels(true);
    view.setCategoryLabelAttributes(CKTextAttributes(testFont(11, true), QColor(10, 20, 30)));
    view.setShowXGridlines(true);
    view.setShowValueLabels(true);
    view.setShowZeroValueLabel(true);
    view.setValueLabelFormat(QStringLiteral("#,##0.00"));
    view.setShowYGridlines(true);
    view.setShowZeroLine(true);
    view.setShowValues(true);
    view.setShowValuesAsPercentages(true);
    view.setValueFormat(QStringLiteral("0.0"));
    view.setPieChartRotation(30);
    // Neither the title flag nor the title attributes are archived.
    view.setShowTitle(false);
    view.setTitleAttributes(CKTextAttributes(testFont(20), Qt::red));
    view.setDataSource(makeGrid({{1, 2, gap}, {3, -4, 5}}));

    auto copy = unarchiveView(KeyedArchiver::archivedData(&view));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->frameSize(), QSizeF(320, 200));
    EXPECT_TRUE(copy->isFlipped());
    EXPECT_EQ(copy->chartType(), CKColumnChart);
    EXPECT_EQ(copy->axisMinimum(), CKValue(-5.0));
    EXPECT_FALSE(copy->axisMaximum());
    EXPECT_EQ(copy->axisSteps(), 5);
    EXPECT_EQ(copy->backgroundColor(), view.backgroundColor());
    EXPECT_EQ(copy->colorSheme(), 4);
    EXPECT_EQ(copy->colorMap(), view.colorMap());
    EXPECT_EQ(copy->pieChartRotation(), 30);
    EXPECT_TRUE(copy->isShowCategoryLabels());
    EXPECT_EQ(copy->categoryLabelAttributes().font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(copy->categoryLabelAttributes().font.pointSizeF(), 11);
    EXPECT_TRUE(copy->categoryLabelAttributes().font.bold());
    EXPECT_EQ(copy->categoryLabelAttributes().color, QColor(10, 20, 30));
    EXPECT_EQ(copy->valueLabelAttributes().color, view.valueLabelAttributes().color);
    EXPECT_EQ(copy->valueAttributes().font.pointSizeF(), 9);
    for (bool flag : {copy->isShowXGridlines(), copy->isShowValueLabels(), copy->isShowZeroValueLabel(),
                      copy->isShowYGridlines(), copy->isShowZeroLine(), copy->isShowValues(),
                      copy->isShowValuesAsPercentages()})
        EXPECT_TRUE(flag);
    EXPECT_EQ(copy->valueLabelFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(copy->valueFormat(), QStringLiteral("0.0"));
    EXPECT_TRUE(copy->isShowTitle());
    EXPECT_EQ(copy->titleAttributes().font.family(), QStringLiteral("Lucida Grande"));

    // The grid comes along, and the view is laid out from it.
    ASSERT_TRUE(copy->dataSource());
    EXPECT_EQ(copy->dataSource()->valueAtColumn(1, 1), CKValue(-4.0));
    EXPECT_FALSE(copy->dataSource()->valueAtColumn(2, 0));
    EXPECT_EQ(copy->chartBounds(), view.chartBounds());
    ASSERT_EQ(copy->bezierPaths().size(), view.bezierPaths().size());
    EXPECT_EQ(copy->bezierPaths()[1][0], view.bezierPaths()[1][0]);
}

TEST(CKChartArchive, PieWithoutBackgroundTakesTheSchemeColour)
{
    CKChartView pie(QRectF(0, 0, 100, 100));
    pie.setChartType(CKPieChart);
    pie.setColorSheme(4);
    auto copy = unarchiveView(KeyedArchiver::archivedData(&pie));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->backgroundColor(), CKColorScheme::scheme(4).background);

    CKChartView line(QRectF(0, 0, 100, 100));
    line.setChartType(CKLineChart);
    copy = unarchiveView(KeyedArchiver::archivedData(&line));
    EXPECT_FALSE(copy->backgroundColor().isValid());
}

TEST(CKChartArchive, MissingKeysKeepTheDefaults)
{
    auto view = handWrittenView([](KeyedArchiver& coder) { coder.encodeInt32(CKLineChart, QStringLiteral("chartType")); });
    ASSERT_TRUE(view);
    EXPECT_EQ(view->chartType(), CKLineChart);
    // No scheme number reads as 0, which keeps scheme 1's colours.
    EXPECT_EQ(view->colorSheme(), 0);
    EXPECT_EQ(view->colorMap(), CKColorScheme::scheme(1).colorMap);
    EXPECT_EQ(view->valueLabelFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(view->valueFormat(), QStringLiteral("0"));
    EXPECT_EQ(view->valueAttributes().font.pointSizeF(), 9);
    EXPECT_FALSE(view->isDrawAreaCategoriesHighToLow());
    EXPECT_EQ(view->dataSource(), nullptr);
}

TEST(CKChartArchive, AreasHighToLow)
{
    // Three equal series: the one painted last shows.
    auto grid = makeGrid({{5, 5}, {5, 5}, {5, 5}});
    auto archive = [&](bool highToLow) {
        return handWrittenView([&](KeyedArchiver& coder) {
            coder.encodeString(QStringLiteral("{{0, 0}, {120, 80}}"), QStringLiteral("NSFrame"));
            coder.encodeInt32(CKAreaChart, QStringLiteral("chartType"));
            coder.encodeInt32(1, QStringLiteral("colorSheme"));
            coder.encodeBool(highToLow, QStringLiteral("drawAreaCategoriesHighToLow"));
            coder.encodeObject(grid.get(), QStringLiteral("dataSource"));
        });
    };
    auto lowToHigh = archive(false);
    auto highToLow = archive(true);
    ASSERT_TRUE(lowToHigh && highToLow);
    EXPECT_EQ(lowToHigh->frameSize(), QSizeF(120, 80));
    EXPECT_TRUE(highToLow->isDrawAreaCategoriesHighToLow());
    EXPECT_EQ(colorOfView(*lowToHigh, QPoint(60, 40)).rgb(), lowToHigh->colorForSeries(2).rgb());
    EXPECT_EQ(colorOfView(*highToLow, QPoint(60, 40)).rgb(), highToLow->colorForSeries(0).rgb());
}

TEST(CKChartArchive, Colours)
{
    CKChartView view(QRectF(0, 0, 50, 50));
    view.setBackgroundColor(QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(unarchiveView(KeyedArchiver::archivedData(&view))->backgroundColor(), view.backgroundColor());

    auto backgroundFrom = [](int space, const QString& key, const QByteArray& components) {
        auto decoded = handWrittenView([&](KeyedArchiver& coder) {
            HandWritten color(QStringLiteral("NSColor"), [&](KeyedArchiver& c) {
                c.encodeInt(space, QStringLiteral("NSColorSpace"));
                c.encodeData(components, key);
            });
            coder.encodeObject(&color, QStringLiteral("backgroundColor"));
        });
        return decoded ? decoded->backgroundColor() : QColor(Qt::magenta);
    };
    // Grey written in a white colour space.
    EXPECT_EQ(backgroundFrom(3, QStringLiteral("NSWhite"), QByteArray("0.5\0", 4)), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(backgroundFrom(2, QStringLiteral("NSRGB"), QByteArray("1 0 0")), QColor(Qt::red));
    // Damaged components read as no colour.
    EXPECT_FALSE(backgroundFrom(1, QStringLiteral("NSRGB"), QByteArray("nonsense")).isValid());
    EXPECT_FALSE(backgroundFrom(9, QStringLiteral("NSRGB"), QByteArray("1 0 0")).isValid());
}
