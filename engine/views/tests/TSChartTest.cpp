/*
 * Checks how a chart turns a cell range into a grid of values for its chart view, and when it
 * builds that grid again. The ChartSheet fixture gives each test a fresh document with one sheet;
 * a test fills cells through put, hands the chart a range and reads the grid back through at and
 * labels. Cell edits reach the chart without a further call, so tests change a cell and look
 * again, while CountingChart tells how often and on which thread the grid was built. Later tests
 * cover copies, number formats, archiving and, by comparing pixels, drawing.
 */
#include "CKChartData.h"
#include "CKChartView.h"
#include "GraphicTestSupport.h"
#include "KeyedArchiver.h"
#include "QtTestPrinters.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSNumberFormatter.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Counts its rebuilds and the values it saw.
class CountingChart : public TSChart {
public:
    int builds = 0;
    std::thread::id builtOn;
    // Counts first and then runs the real build, so the chart behaves as a plain TSChart and its
    // values can be checked along with the count.
    void buildChartData() override
    {
        ++builds;
        builtOn = std::this_thread::get_id();
        TSChart::buildChartData();
    }
};

struct ChartSheet : ::testing::Test {
    // Declared before the document, which is given its bare address: members are destroyed in
    // reverse order, so the undo manager outlives the document.
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Data"));

    ChartSheet()
    {
        document->setUndoManager(&undo);
        document->addSheet(sheet.get());
    }
    ~ChartSheet() override
    {
        // The sheet is closed while its document is still open; the archive test keeps the same
        // order for its own pair.
        sheet->close();
        document->close();
    }
    // Takes the column before the row, both from 0, and treats the text as typed content: "=1/0"
    // becomes a formula and "TRUE" a boolean.
    void put(int c, int r, const QString& text) { sheet->setCellContent(text, c, r); }
    // Columns A to C, rows 1 to 4: the value 10 × row + column.
    void fillThreeByFour()
    {
        // Each value names its own cell, so a wrong row or column shows in the number: 12 can only
        // come from row index 1, column index 2.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                put(c, r, QString::number(10 * r + c));
    }
    Ref<TSChartDataRange> range(int c0, int r0, int c1, int r1)
    {
        return makeRef<TSChartDataRange>(sheet.get(), c0, r0, c1, r1);
    }
    // The column and row are those of the chart's grid, not of the sheet; they differ once label
    // cells are taken off or rows become the categories. The chart must have data, as the pointer
    // is not checked.
    static CKValue at(TSChart& chart, int column, int row) { return chart.chartData()->valueAtColumn(column, row); }
    static QStringList labels(TSChart& chart)
    {
        QStringList texts;
        for (int c = 0; c < chart.chartData()->size().columns; ++c)
            texts << chart.chartData()->labelForColumn(c);
        return texts;
    }
};

} // namespace

TEST_F(ChartSheet, ColumnsAreCategoriesRowsAreSeries)
{
    fillThreeByFour();
    auto chart = makeRef<TSChart>();
    // Without a range there is no grid at all, rather than an empty one.
    EXPECT_EQ(chart->chartData(), nullptr);
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    ASSERT_TRUE(chart->chartData());
    EXPECT_EQ(chart->chartData()->size(), (_CKSize{3, 4}));
    EXPECT_EQ(labels(*chart), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(at(*chart, 2, 1), 12.0);
    EXPECT_EQ(chart->chartView()->dataSource(), chart->chartData());

    chart->setRowsAsCategories(true);
    // The grid is transposed: four sheet rows become its columns. The value 12, found at (2, 1)
    // before, is now at (1, 2).
    EXPECT_EQ(chart->chartData()->size(), (_CKSize{4, 3}));
    EXPECT_EQ(labels(*chart), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(at(*chart, 1, 2), 12.0);
    chart->setSeriesHighToLow(true); // reverses the rows, which are now the categories
    // The last sheet row comes first, so its column A value 10 × 3 + 0 = 30 stands at the origin.
    // With no label cells the labels number the positions and stay in ascending order.
    EXPECT_EQ(at(*chart, 0, 0), 30.0);
    EXPECT_EQ(labels(*chart).first(), "0");

    chart->setRowsAsCategories(false);
    chart->setSeriesHighToLow(false);
    // Now the sheet columns run backwards: the origin shows column C of the first row, 10 × 0 + 2
    // = 2.
    chart->setCategoriesHighToLow(true);
    EXPECT_EQ(at(*chart, 0, 0), 2.0);
    EXPECT_EQ(labels(*chart).first(), "0");
}

TEST_F(ChartSheet, LabelsTitleAndGaps)
{
    put(0, 0, "Sales");
    put(1, 0, "North");
    put(2, 0, "South");
    put(0, 1, "2024");
    put(1, 1, "5");
    put(2, 1, "text");
    put(0, 2, "2025");
    put(1, 2, "=1/0");
    put(2, 2, "TRUE");
    put(1, 3, "7"); // row 4 has no label cell
    auto chart = makeRef<TSChart>();
    chart->setFirstRowAsLabel(true);
    chart->setFirstColumnAsLabel(true);
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    // Three columns and four rows, less the label column and the label row, leave 2 by 3. Grid
    // position (0, 0) is therefore sheet cell (1, 1), the 5.
    EXPECT_EQ(chart->chartData()->size(), (_CKSize{2, 3}));
    EXPECT_EQ(chart->chartData()->title(), "Sales");
    EXPECT_EQ(labels(*chart), (QStringList{"North", "South"}));
    EXPECT_EQ(at(*chart, 0, 0), 5.0);
    EXPECT_EQ(at(*chart, 1, 0), std::nullopt); // text
    EXPECT_EQ(at(*chart, 0, 1), std::nullopt); // error
    EXPECT_EQ(at(*chart, 1, 1), 1.0);          // a boolean counts by its number
    EXPECT_EQ(at(*chart, 1, 2), std::nullopt); // empty
    EXPECT_EQ(at(*chart, 0, 2), 7.0);

    chart->setRowsAsCategories(true);
    // The labels now come from the first sheet column. Its fourth cell is empty but keeps its
    // place with an empty label, so labels and values stay in step.
    EXPECT_EQ(labels(*chart), (QStringList{"2024", "2025", QString()}));

    // A number in the corner gives no title; its row and column still label.
    put(0, 0, "1");
    EXPECT_TRUE(chart->chartData()->title().isEmpty());
    // Still two label lines taken off, now seen with rows as categories: three rows by two
    // columns. The chart picked up the new corner cell with no call from the test.
    EXPECT_EQ(chart->chartData()->size(), (_CKSize{3, 2}));

    // A range that leaves no data column gives an empty grid, not a failure.
    chart->setChartDataRange(range(0, 0, 0, 3).get());
    EXPECT_EQ(chart->chartData()->size().rows * chart->chartData()->size().columns, 0);
    chart->setChartDataRange(nullptr);
    EXPECT_EQ(chart->chartData(), nullptr);
    // The view must let go of the grid too, or it would go on drawing data the chart no longer
    // has.
    EXPECT_EQ(chart->chartView()->dataSource(), nullptr);
}

TEST_F(ChartSheet, OneRebuildPerTransactionWithFinalValues)
{
    fillThreeByFour();
    auto chart = makeRef<CountingChart>();
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    // Setting the range costs exactly one build; the later counts in this test start from here.
    ASSERT_EQ(chart->builds, 1);
    chart->setFirstRowAsLabel(false); // unchanged: no rebuild
    EXPECT_EQ(chart->builds, 1);

    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(nullptr);
    {
        TSChangeController::OpenTransaction open(controller.get());
        // Fills row by row: i = 0 to 2 go to the first row as 100 to 102, i = 3 and 4 to the
        // second as 103 and 104. All five cells lie inside the chart's range.
        for (int i = 0; i < 5; ++i)
            sheet->createCellAtColumnIndex(i % 3, i / 3)
                ->setExpressionWithController(TSExprNumber::numberWithDouble(100 + i).get(), controller.get());
        // Five changes are made but the transaction is still open, so the chart has not been
        // rebuilt for a half-written state.
        EXPECT_EQ(chart->builds, 1);
    }
    controller->fireChanges();
    EXPECT_EQ(chart->builds, 2);
    // The fifth and last value, at column 1, row 1, is present, so the single rebuild ran after
    // the final change and not after the first.
    EXPECT_EQ(at(*chart, 1, 1), 104.0);

    // Outside a transaction each change rebuilds at once.
    put(0, 3, "42");
    EXPECT_EQ(chart->builds, 3);
    EXPECT_EQ(at(*chart, 0, 3), 42.0);
    // Cells outside the range leave the chart alone.
    put(5, 5, "1");
    EXPECT_EQ(chart->builds, 3);
}

TEST_F(ChartSheet, ARebuildAskedByAnotherThreadRunsOnTheMainThread)
{
    fillThreeByFour();
    auto chart = makeRef<CountingChart>();
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    const int before = chart->builds;
    std::thread worker([&] { put(1, 1, "99"); });
    // Joining first means the edit is finished and the counter can be read here without a data
    // race.
    worker.join();
    // The cell has changed but the rebuild is only waiting: nothing was built on the worker, and
    // this thread has not yet run its event loop.
    EXPECT_EQ(chart->builds, before);
    // Handles the waiting events on this thread, which is what lets the rebuild happen.
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->builds, before + 1);
    EXPECT_EQ(chart->builtOn, std::this_thread::get_id());
    EXPECT_EQ(at(*chart, 1, 1), 99.0);
}

TEST_F(ChartSheet, ACopyIsIndependent)
{
    fillThreeByFour();
    auto chart = makeRef<TSChart>();
    chart->setFrame(QRectF(0, 0, 300, 200));
    chart->chartView()->setChartType(CKLineChart);
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    // The returned reference keeps the copy alive; the cast pointer below only borrows it.
    Ref<TSGraphicObject> copied = chart->copy();
    auto* copy = dynamic_cast<TSChart*>(copied.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->chartView(), chart->chartView());
    EXPECT_EQ(copy->chartView()->chartType(), CKLineChart);
    EXPECT_EQ(copy->chartView()->frameSize(), QSizeF(300, 200));
    EXPECT_NE(copy->valueFormatter(), chart->valueFormatter());
    // Two range objects with the same bounds: sharing one would let a change made through one
    // chart move the other.
    EXPECT_NE(copy->chartDataRange(), chart->chartDataRange());
    EXPECT_EQ(copy->chartDataRange()->fromColumn(), chart->chartDataRange()->fromColumn());
    copy->setRowsAsCategories(true);
    EXPECT_FALSE(chart->isRowsAsCategories());
    EXPECT_EQ(chart->chartData()->size(), (_CKSize{3, 4}));
    // Both charts still watch the same sheet, so one edit reaches both. The cell at the origin
    // keeps its place when the grid is transposed, so (0, 0) is right for the copy as well,
    // although its rows are now categories.
    put(0, 0, "-5");
    EXPECT_EQ(at(*chart, 0, 0), -5.0);
    EXPECT_EQ(at(*copy, 0, 0), -5.0);
    EXPECT_EQ(copy->pasteboardType(), TessarelChartPasteboardType);
    EXPECT_FALSE(copy->canHaveOpacity());
    EXPECT_EQ(chart->fileInfo(), "Chart: A1:C4");
}

TEST_F(ChartSheet, FormatsReachTheChartView)
{
    auto chart = makeRef<TSChart>();
    EXPECT_EQ(chart->chartView()->valueLabelFormat(), chart->valueLabelFormatter()->formatString());
    EXPECT_TRUE(chart->chartView()->isShowZeroValueLabel());
    chart->valueLabelFormatter()->setZeroFormat(TSNumberFormatter::ZeroEmpty);
    // Called for its effect, so the result is dropped: the view is expected to have the new zero
    // setting once the string has been asked for.
    chart->valueLabelFormatter()->formatString();
    EXPECT_FALSE(chart->chartView()->isShowZeroValueLabel());
    chart->valueFormatter()->setDecimals(4);
    // Fetched before the comparison, because C++ does not fix the order in which the two arguments
    // of a call are evaluated and the view must be read afterwards.
    const QString pattern = chart->valueFormatter()->formatString();
    EXPECT_EQ(chart->chartView()->valueFormat(), pattern);
}

TEST_F(ChartSheet, ALoadedChartDrawsItsArchivedGridUntilItWakes)
{
    fillThreeByFour();
    auto chart = makeRef<TSChart>();
    chart->setFrame(QRectF(10, 10, 200, 150));
    chart->setFirstRowAsLabel(true);
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    sheet->addGraphicObject(chart.get());
    const QByteArray data = KeyedArchiver::archivedData(sheet.get());

    Codable* root = KeyedUnarchiver::unarchiveRoot(data);
    Ref<TSSheet> loaded(dynamic_cast<TSSheet*>(root));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->graphicObjects().size(), 1);
    auto* decoded = dynamic_cast<TSChart*>(loaded->graphicObjects()[0].get());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isFirstRowAsLabel());
    // Between loading and waking, the range waits in decodedChartDataRange and the chart has no
    // active one, yet the view already has a grid to draw.
    EXPECT_EQ(decoded->chartDataRange(), nullptr);
    ASSERT_TRUE(decoded->decodedChartDataRange());
    EXPECT_EQ(decoded->decodedChartDataRange()->sheet(), loaded.get());
    ASSERT_TRUE(decoded->chartView()->dataSource());
    // The first row went to labels, so grid row 1 is sheet row index 2: 10 × 2 + 2 = 22.
    EXPECT_EQ(decoded->chartView()->dataSource()->valueAtColumn(2, 1), 22.0);
    EXPECT_EQ(decoded->chartView()->frameSize(), QSizeF(200, 150));

    auto other = makeRef<TSDocument>();
    // The loaded sheet joins a document and gets one new value before the chart wakes, so the
    // rebuilt grid can be told apart from the archived one.
    other->addSheet(loaded.get());
    loaded->setCellContent("7", 2, 2);
    decoded->awakeFromLoad();
    EXPECT_EQ(decoded->decodedChartDataRange(), nullptr);
    ASSERT_TRUE(decoded->chartData());
    EXPECT_EQ(decoded->chartData()->size(), (_CKSize{3, 3}));
    EXPECT_EQ(decoded->chartData()->valueAtColumn(2, 1), 7.0);
    // This cell held 12 in the archived sheet but has no value in the loaded one. An empty result
    // shows that waking reads the live cells and does not keep the old grid.
    EXPECT_EQ(decoded->chartData()->valueAtColumn(2, 0), std::nullopt);
    // The fixture closes only its own sheet and document, so this pair is closed here.
    loaded->close();
    other->close();
}

TEST_F(ChartSheet, DrawsTheChartInItsFrame)
{
    fillThreeByFour();
    auto chart = makeRef<TSChart>();
    chart->setFrame(QRectF(20, 20, 200, 150));
    chart->setColor(QColor(250, 250, 200));
    chart->setChartDataRange(range(0, 0, 2, 3).get());
    FakeGraphicView view;
    QImage image = whiteImage(260, 200);
    {
        // The painter lives in its own block so that it has finished with the image before pixels
        // are read.
        QPainter painter(&image);
        chart->drawContentInView(painter, view);
    }
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(22, 22), QColor(250, 250, 200).rgb());
    int coloured = 0;
    // Covers just the frame: x from 20 up to 20 + 200, y from 20 up to 20 + 150.
    for (int y = 20; y < 170; ++y)
        for (int x = 20; x < 220; ++x) {
            // A saturation above 80 leaves out white, greys and black text. The background has 50
            // / 250 × 255 = 51 and would fall out by that alone.
            const QColor c = image.pixel(x, y);
            coloured += c.saturation() > 80 && c != QColor(250, 250, 200);
        }
    EXPECT_GT(coloured, 500); // the columns
}

namespace {

// Draws the chart at its own origin, the way a sheet view inside a window draws it.
class ChartWidget : public QWidget {
public:
    ChartWidget(TSChart* chart, QWidget* parent) : QWidget(parent), m_chart(chart) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_chart->drawContentInView(painter, m_view);
    }

private:
    // Borrowed: the chart must outlive the widget's last paint.
    TSChart* m_chart;
    FakeGraphicView m_view;
};

} // namespace

TEST_F(ChartSheet, TheShadowFollowsTheChartWhereverItsViewLiesInTheWindow)
{
    fillThreeByFour();
    for (int type : {CKColumnChart, CKPieChart}) {
        SCOPED_TRACE(type);
        auto chart = makeRef<TSChart>();
        chart->setFrame(QRectF(10, 10, 220, 160));
        chart->setChartDataRange(range(0, 0, 2, 3).get());
        chart->chartView()->setChartType(type);
        // Declared after the chart, so it is destroyed first, and it deletes the view as its
        // child.
        QWidget window;
        window.resize(520, 420);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        auto* view = new ChartWidget(chart.get(), &window);
        // The chart's frame of 220 by 160 at (10, 10) leaves ten points free on each side of this
        // 240 by 180 view, which gives a shadow room to fall inside it.
        view->setGeometry(180, 150, 240, 180);
        const QImage alone = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage inWindow = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The loops below take one pixel per point and would compare the wrong places at another
        // scale.
        ASSERT_EQ(alone.size(), QSize(240, 180));
        int differing = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x) {
                // The same point in both pictures: the window's copy is shifted by the view's
                // position, (180, 150).
                const QColor a = alone.pixel(x, y), b = inWindow.pixel(180 + x, 150 + y);
                // Adds 1 when the three channel differences together exceed 24, so slight rounding
                // in the drawing passes while a displaced shadow does not.
                differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
            }
        EXPECT_EQ(differing, 0);
        // Nothing of the chart, its shadow least of all, lands outside its view.
        int outside = 0;
        for (int y = 0; y < inWindow.height(); ++y)
            for (int x = 0; x < inWindow.width(); ++x)
                if (!view->geometry().contains(x, y))
                    outside += inWindow.pixel(x, y) != QColor(Qt::white).rgb();
        EXPECT_EQ(outside, 0);
    }
}
