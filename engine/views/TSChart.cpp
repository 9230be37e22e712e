/*
 * Turns a range of sheet cells into a grid of numbers and labels and draws it through a chart
 * view. A new range or a changed flag leads to buildChartData, which fills a fresh grid and hands
 * it to the view. Cell changes arrive by observation, wait on the range's change controller so
 * that one transaction causes one rebuild, and are passed to the main thread when needed. The two
 * number formatters are observed as well, and the view's formats follow them. On loading, the
 * decoded range is set aside until awakeFromLoad.
 */
#include "TSChart.h"

#include "CKChartData.h"
#include "CKChartView.h"
#include "TSChangeController.h"
#include "TSChartDataRange.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSExpression.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMimeData>
#include <QPainter>
#include <QThread>

namespace {
// Written by encodeWithCoder and looked up by initWithCoder: changing a name makes charts already
// stored lose that field on loading.
const QString KeyChartView = QStringLiteral("chartView");
const QString KeyValueLabelFormatter = QStringLiteral("valueLabelFormatter");
const QString KeyValueFormatter = QStringLiteral("valueFormatter");
const QString KeyChartDataRange = QStringLiteral("chartDataRange");
const QString KeyFirstRowAsLabel = QStringLiteral("firstRowAsLabel");
const QString KeyFirstColumnAsLabel = QStringLiteral("firstColumnAsLabel");
const QString KeyRowsAsCategories = QStringLiteral("rowsAsCategories");
const QString KeySeriesHighToLow = QStringLiteral("seriesHighToLow");
const QString KeyCategoriesHighToLow = QStringLiteral("categoriesHighToLow");

std::unique_ptr<CKChartView> defaultChartView()
{
    auto view = std::make_unique<CKChartView>(QRectF());
    view->setFlipped(true);
    view->setChartType(CKColumnChart);
    view->setAxisSteps(4);
    view->setShowCategoryLabels(true);
    view->setShowYGridlines(true);
    view->setShowZeroLine(true);
    view->setShowZeroValueLabel(true);
    view->setShowValueLabels(true);
    view->setColorSheme(1);
    return view;
}

// The text of a label cell; null when there is no cell or it has no content.
QString labelText(TSExpression* expression)
{
    if (!expression || expression->isEmpty())
        return QString();
    QString text = expression->stringValueWithLocaleIdentifier(QString());
    return text.isEmpty() ? QString() : text;
}

// Text, error and empty cells are gaps; everything else is charted by its number.
CKValue chartValue(TSExpression* expression)
{
    if (!expression || expression->isEmpty() || expression->isString() || expression->isError())
        return std::nullopt;
    // A value that cannot be read as a number becomes a gap, so one such cell does not stop the
    // whole grid from being built.
    try {
        return expression->doubleValue();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool onMainThread()
{
    // Without an application there is no event loop to post to, so the calling thread then counts
    // as the main one.
    QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace

TSChart::TSChart() : m_alive(std::make_shared<std::atomic<bool>>(true))
{
    initDefaults();
    m_chartView = defaultChartView();
    setValueLabelFormatter(TSNumberFormatter::formatterWithDecimals(2, true).get());
    setValueFormatter(TSNumberFormatter::formatterWithDecimals(2, true).get());
    updateValueLabelFormat();
    updateValueFormat();
}

TSChart::~TSChart()
{
    *m_alive = false;
    // The controller and the observed objects were given this chart's plain address, so it has to
    // leave their lists before it goes. The range is dropped without setChartDataRange, which
    // would run buildChartData.
    if (m_queuedOn)
        m_queuedOn->removeGraphicObject(this);
    m_decodedChartDataRange = nullptr;
    if (m_chartDataRange)
        m_chartDataRange->Observable::removeObserver(this);
    m_chartDataRange = nullptr;
    if (m_chartView)
        m_chartView->setDataSource(nullptr);
    m_chartData = nullptr;
    setValueLabelFormatter(nullptr);
    setValueFormatter(nullptr);
}

void TSChart::setChartView(std::unique_ptr<CKChartView> view)
{
    m_chartView = std::move(view);
}

void TSChart::setChartData(CKChartData* data)
{
    m_chartData = data;
}

void TSChart::setDecodedChartDataRange(TSChartDataRange* range)
{
    m_decodedChartDataRange = range;
}

void TSChart::setValueLabelFormatter(TSNumberFormatter* formatter)
{
    // Setting the same formatter again must not add a second observation. For another one the old
    // observation ends before the reference to the old formatter is given up.
    if (formatter == m_valueLabelFormatter.get())
        return;
    if (m_valueLabelFormatter)
        m_valueLabelFormatter->removeObserver(this, TSNumberFormatter::textAttributesForNegativeValuesKey());
    m_valueLabelFormatter = formatter;
    if (formatter)
        formatter->addObserver(this, TSNumberFormatter::textAttributesForNegativeValuesKey());
}

void TSChart::setValueFormatter(TSNumberFormatter* formatter)
{
    if (formatter == m_valueFormatter.get())
        return;
    if (m_valueFormatter)
        m_valueFormatter->removeObserver(this, TSNumberFormatter::textAttributesForNegativeValuesKey());
    m_valueFormatter = formatter;
    if (formatter)
        formatter->addObserver(this, TSNumberFormatter::textAttributesForNegativeValuesKey());
}

void TSChart::setChartDataRange(TSChartDataRange* range)
{
    if (range == m_chartDataRange.get())
        return;
    if (m_chartDataRange)
        m_chartDataRange->Observable::removeObserver(this, ObservationKey::value());
    m_chartDataRange = range;
    if (range)
        range->Observable::addObserver(this, ObservationKey::value());
    buildChartData();
}

void TSChart::setFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    buildChartData();
}

void TSChart::setFirstRowAsLabel(bool flag) { setFlag(m_firstRowAsLabel, flag); }
void TSChart::setFirstColumnAsLabel(bool flag) { setFlag(m_firstColumnAsLabel, flag); }
void TSChart::setRowsAsCategories(bool flag) { setFlag(m_rowsAsCategories, flag); }
void TSChart::setSeriesHighToLow(bool flag) { setFlag(m_seriesHighToLow, flag); }
void TSChart::setCategoriesHighToLow(bool flag) { setFlag(m_categoriesHighToLow, flag); }

void TSChart::buildChartData()
{
    // With a corner of the range missing, chart and view are both left without data rather than
    // with the grid of an earlier range.
    if (!m_chartDataRange || !m_chartDataRange->fromColumn() || !m_chartDataRange->toColumn()
        || !m_chartDataRange->fromRow() || !m_chartDataRange->toRow()) {
        setChartData(nullptr);
        if (m_chartView)
            m_chartView->setDataSource(nullptr);
        return;
    }
    TSChartDataRange* range = m_chartDataRange.get();
    const int fc = m_firstColumnAsLabel ? 1 : 0, fr = m_firstRowAsLabel ? 1 : 0;
    const int c0 = range->fromColumn()->index(), c1 = range->toColumn()->index();
    const int r0 = range->fromRow()->index(), r1 = range->toRow()->index();
    // Data columns and rows without the label ones, not below zero. Columns 1 to 4 and rows 1 to 6
    // with both label flags give n 3 and m 5, and a grid of 3 by 5, or 5 by 3 when rows are the
    // categories.
    const int n = std::max(0, c1 - c0 + 1 - fc), m = std::max(0, r1 - r0 + 1 - fr);

    Ref<CKChartData> grid = makeRef<CKChartData>();
    try {
        grid->setSize(m_rowsAsCategories ? _CKSize{m, n} : _CKSize{n, m});
    } catch (const std::exception& exception) {
        qWarning().noquote() << QStringLiteral("TSChart: the range is too large to chart (%1 × %2)").arg(n).arg(m);
        grid->setSize({0, 0});
    }
    const _CKSize size = grid->size();
    // Guards the loop against a grid of another size, as after the fallback above: no cell is read
    // then, and the view gets the empty grid.
    const bool fits = size.columns == (m_rowsAsCategories ? m : n) && size.rows == (m_rowsAsCategories ? n : m);
    // With both flags set the corner cell is neither label nor data; a text there becomes the
    // title, anything else is ignored.
    if (fc && fr) {
        Ref<TSExpression> corner = range->expressionAtMatrixX(0, 0);
        if (corner && !corner->isEmpty() && corner->isString())
            grid->setTitle(corner->stringValueWithLocaleIdentifier(QString()));
    }
    for (int i = 0; fits && i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            Ref<TSExpression> e = range->expressionAtMatrixX(j + fc, i + fr);
            // The reversing flags mirror the position in the grid and leave the reading order
            // alone: with n 3, j 0 goes to ci 2 and j 2 to ci 0. Labels use the same index and so
            // stay with their values.
            const int ci = m_categoriesHighToLow ? n - 1 - j : j;
            const int ri = m_seriesHighToLow ? m - 1 - i : i;
            if (m_rowsAsCategories)
                grid->setValue(chartValue(e.get()), ri, ci);
            else
                grid->setValue(chartValue(e.get()), ci, ri);
            // A label is set once per category, while the first data row or column is read.
            // Without a label row or column its text is the index, counted from 0.
            if (!m_rowsAsCategories && i == 0)
                grid->setLabel(fr ? labelText(range->expressionAtMatrixX(j + fc, 0).get()) : QString::number(ci), ci);
            else if (m_rowsAsCategories && j == 0)
                grid->setLabel(fc ? labelText(range->expressionAtMatrixX(0, i + fr).get()) : QString::number(ri), ri);
        }
    }
    setChartData(grid.get());
    if (m_chartView)
        m_chartView->setDataSource(grid.get());
}

void TSChart::updateValueLabelFormat()
{
    if (!m_chartView || !m_valueLabelFormatter)
        return;
    m_chartView->setValueLabelFormat(m_valueLabelFormatter->formatString());
    m_chartView->setShowZeroValueLabel(m_valueLabelFormatter->zeroFormat() != TSNumberFormatter::ZeroEmpty);
}

void TSChart::updateValueFormat()
{
    if (m_chartView && m_valueFormatter)
        m_chartView->setValueFormat(m_valueFormatter->formatString());
}

void TSChart::rebuildOnMainThread()
{
    if (onMainThread()) {
        buildChartData();
        return;
    }
    // One rebuild waits at a time; it reads the cells as they are when it runs.
    if (m_rebuildPosted.exchange(true))
        return;
    // The copy held by the queued call keeps the flag alive after the chart is gone, so the call
    // can find that out before it touches `this`.
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this, alive] {
        if (!*alive)
            return;
        // Reset before the build, so that a change arriving while the cells are read posts another
        // rebuild.
        m_rebuildPosted = false;
        buildChartData();
    }, Qt::QueuedConnection);
}

void TSChart::updateByChanges()
{
    // The wait in the controller's queue is over; forgetting the controller lets the next cell
    // change queue the chart again.
    m_queuedOn = nullptr;
    rebuildOnMainThread();
}

void TSChart::rangeChanged()
{
    TSChangeController* controller = m_chartDataRange ? m_chartDataRange->changeController() : nullptr;
    if (!controller) {
        rebuildOnMainThread();
        return;
    }
    // Once per transaction, however many of the range's cells it changes.
    if (m_queuedOn.get() == controller && controller->graphicObjects().contains(this))
        return;
    if (m_queuedOn && m_queuedOn.get() != controller)
        m_queuedOn->removeGraphicObject(this);
    m_queuedOn = controller;
    controller->addGraphicObject(this);
}

void TSChart::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    if (phase != ObservationPhase::Did)
        return;
    // The pointers are compared as Observable, since with several base classes the address of that
    // part can differ from the object's own.
    if (key == ObservationKey::value() && m_chartDataRange && object == static_cast<Observable*>(m_chartDataRange.get())) {
        rangeChanged();
    } else if (key == TSNumberFormatter::textAttributesForNegativeValuesKey()) {
        if (m_valueLabelFormatter && object == static_cast<Observable*>(m_valueLabelFormatter.get()))
            updateValueLabelFormat();
        else if (m_valueFormatter && object == static_cast<Observable*>(m_valueFormatter.get()))
            updateValueFormat();
    }
}

void TSChart::setFrame(const QRectF& frame)
{
    TSGraphicObject::setFrame(frame);
    if (m_chartView)
        m_chartView->setFrameSize(frame.size());
}

void TSChart::drawGraphicInRect(QPainter& painter, const QRectF& rect)
{
    if (!m_chartView)
        return;
    painter.save();
    painter.translate(rect.topLeft());
    m_chartView->drawRect(painter, rect);
    painter.restore();
}

QColor TSChart::color() const
{
    return m_chartView ? m_chartView->backgroundColor() : QColor();
}

void TSChart::setColor(const QColor& color)
{
    if (m_chartView)
        m_chartView->setBackgroundColor(color);
}

QString TSChart::fileInfo() const
{
    const QString range = m_chartDataRange ? m_chartDataRange->descriptionWithLocale(TSLocale::defaultLocale()) : QString();
    return QStringLiteral("%1: %2").arg(QCoreApplication::translate("TSChart", "Chart"), range);
}

void TSChart::awakeFromLoad()
{
    if (!m_decodedChartDataRange)
        return;
    // setChartDataRange reads the cells at once, so the range is set here and not in
    // initWithCoder. A second call finds none waiting and does nothing.
    Ref<TSChartDataRange> range = m_decodedChartDataRange;
    setChartDataRange(range.get());
    m_decodedChartDataRange = nullptr;
}

QMimeData* TSChart::mimeDataForPasteboard()
{
    QMimeData* mime = TSGraphicObject::mimeDataForPasteboard();
    mime->setData(PDFMimeType, dataWithPDF());
    mime->setData(TIFFMimeType, dataWithTIFF());
    return mime;
}

Ref<TSGraphicObject> TSChart::makeEmpty() const
{
    return makeRef<TSChart>();
}

void TSChart::copyGraphicTo(TSGraphicObject* copy) const
{
    auto* chart = static_cast<TSChart*>(copy);
    // The copy's own chart view, through its archive (with the grid it archives).
    if (m_chartView) {
        Codable* view = KeyedUnarchiver::unarchiveRoot(KeyedArchiver::archivedData(m_chartView.get()));
        // The unarchived object has to be owned here: the copy takes over a chart view, and an
        // object of another class is deleted.
        if (auto* chartView = dynamic_cast<CKChartView*>(view))
            chart->setChartView(std::unique_ptr<CKChartView>(chartView));
        else
            delete view;
    }
    TSGraphicObject::copyGraphicTo(copy);
    // Copied, so that a format changed later in one chart leaves the other alone.
    if (m_valueLabelFormatter)
        chart->setValueLabelFormatter(static_cast<TSNumberFormatter*>(m_valueLabelFormatter->copy().get()));
    if (m_valueFormatter)
        chart->setValueFormatter(static_cast<TSNumberFormatter*>(m_valueFormatter->copy().get()));
    // The flags come before the range: as long as the copy has none, their rebuilds read no cells,
    // and setting the range then builds the grid once with all flags in place.
    chart->setFirstRowAsLabel(m_firstRowAsLabel);
    chart->setFirstColumnAsLabel(m_firstColumnAsLabel);
    chart->setRowsAsCategories(m_rowsAsCategories);
    chart->setSeriesHighToLow(m_seriesHighToLow);
    chart->setCategoriesHighToLow(m_categoriesHighToLow);
    chart->setChartDataRange(TSChartDataRange::chartDataRangeWithRangeReference(m_chartDataRange.get()).get());
}

void TSChart::encodeWithCoder(KeyedArchiver& coder) const
{
    TSGraphicObject::encodeWithCoder(coder);
    coder.encodeObject(m_chartView.get(), KeyChartView);
    coder.encodeObject(m_valueLabelFormatter.get(), KeyValueLabelFormatter);
    coder.encodeObject(m_valueFormatter.get(), KeyValueFormatter);
    // A chart stored before awakeFromLoad has run still holds its range as the decoded one;
    // writing that keeps it from getting lost.
    coder.encodeObject(m_chartDataRange ? m_chartDataRange.get() : m_decodedChartDataRange.get(), KeyChartDataRange);
    coder.encodeBool(m_firstRowAsLabel, KeyFirstRowAsLabel);
    coder.encodeBool(m_firstColumnAsLabel, KeyFirstColumnAsLabel);
    coder.encodeBool(m_rowsAsCategories, KeyRowsAsCategories);
    coder.encodeBool(m_seriesHighToLow, KeySeriesHighToLow);
    coder.encodeBool(m_categoriesHighToLow, KeyCategoriesHighToLow);
}

void TSChart::initWithCoder(KeyedUnarchiver& coder)
{
    TSGraphicObject::initWithCoder(coder);
    // Set directly, since the setters would run buildChartData on each change.
    m_firstRowAsLabel = coder.decodeBool(KeyFirstRowAsLabel);
    m_firstColumnAsLabel = coder.decodeBool(KeyFirstColumnAsLabel);
    m_rowsAsCategories = coder.decodeBool(KeyRowsAsCategories);
    m_seriesHighToLow = coder.decodeBool(KeySeriesHighToLow);
    m_categoriesHighToLow = coder.decodeBool(KeyCategoriesHighToLow);
    // When the archive yields no view, the default one from the constructor stays.
    if (auto* chartView = coder.decodeObjectOfClass<CKChartView>(KeyChartView)) {
        chartView->setFrameSize(frame().size());
        setChartView(std::unique_ptr<CKChartView>(chartView));
    }
    setValueLabelFormatter(coder.decodeObjectOfClass<TSNumberFormatter>(KeyValueLabelFormatter));
    setValueFormatter(coder.decodeObjectOfClass<TSNumberFormatter>(KeyValueFormatter));
    setDecodedChartDataRange(coder.decodeObjectOfClass<TSChartDataRange>(KeyChartDataRange));
}

namespace {
// Runs during static initialisation and gives the unarchiver a way to make a chart from the class
// name in an archive.
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSChart"), []() -> Codable* { return new TSChart; });
    return true;
}();
} // namespace
