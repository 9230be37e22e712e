#include "CKChartView.h"

#include "CKChartData.h"
#include "CKColorScheme.h"
#include "CKNumberFormatter.h"
#include "CKValueScale.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QtMath>

namespace {
CKTextAttributes labelAttributes()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPointSizeF(9);
    return CKTextAttributes(font, CKColorScheme::gray());
}

CKTextAttributes defaultTitleAttributes()
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPointSizeF(10);
    font.setBold(true);
    return CKTextAttributes(font, CKColorScheme::darkGray());
}

// Number-or-nothing properties travel as a QVariant holding a double, or an invalid one.
CKValue valueFromVariant(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return v.isValid() && !v.isNull() && ok ? CKValue(d) : CKValue();
}

QVariant variantFromValue(CKValue v)
{
    return v ? QVariant(*v) : QVariant();
}
} // namespace

CKChartView::CKChartView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    m_frameSize = frame.size().expandedTo(QSizeF(0, 0));
    if (!frame.isEmpty()) {
        QScopedValueRollback<bool> guard(m_adoptingWidgetSize, true);
        setGeometry(QRect(frame.topLeft().toPoint(), QSize(qCeil(m_frameSize.width()), qCeil(m_frameSize.height()))));
    }
    initDefaults();
}

CKChartView::~CKChartView()
{
    setDataSource(nullptr);
}

void CKChartView::initDefaults()
{
    setShowTitle(true);
    setValueLabelFormat(QStringLiteral("0.0"));
    setValueFormat(QStringLiteral("0"));
    setTitleAttributes(defaultTitleAttributes());
    setValueLabelAttributes(labelAttributes());
    setCategoryLabelAttributes(labelAttributes());
    setValueAttributes(labelAttributes());
    // Forces the colours of scheme 1 in, whatever number was stored before.
    m_colorSheme = -1;
    setColorSheme(1);
    createFormatter();
    m_drawAreaCategoriesHighToLow = false;
}

void CKChartView::redisplay()
{
    update();
}

// --- frame

void CKChartView::setFrameSize(const QSizeF& size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    {
        QScopedValueRollback<bool> guard(m_adoptingWidgetSize, true);
        resize(std::max(0, qCeil(size.width())), std::max(0, qCeil(size.height())));
    }
    layoutChart();
}

void CKChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sizes set through setFrameSize() may be fractional; only outside resizes count.
    if (!m_adoptingWidgetSize && event->size() != QSize(qCeil(m_frameSize.width()), qCeil(m_frameSize.height())))
        setFrameSize(QSizeF(event->size()));
}

void CKChartView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawRect(painter, event->rect());
}

// --- properties

#define CK_SET_AND_LAYOUT(member, value) \
    do {                                 \
        if (member == (value))           \
            return;                      \
        member = (value);                \
        layoutChart();                   \
    } while (false)

#define CK_SET_AND_REDISPLAY(member, value) \
    do {                                    \
        if (member == (value))              \
            return;                         \
        member = (value);                   \
        redisplay();                        \
    } while (false)

void CKChartView::setFlipped(bool flipped) { CK_SET_AND_LAYOUT(m_flipped, flipped); }
void CKChartView::setChartType(int chartType) { CK_SET_AND_LAYOUT(m_chartType, chartType); }
void CKChartView::setAxisMinimum(CKValue minimum) { CK_SET_AND_LAYOUT(m_axisMinimum, minimum); }
void CKChartView::setAxisMaximum(CKValue maximum) { CK_SET_AND_LAYOUT(m_axisMaximum, maximum); }
void CKChartView::setAxisSteps(int steps) { CK_SET_AND_LAYOUT(m_axisSteps, steps); }
void CKChartView::setBackgroundColor(const QColor& color) { CK_SET_AND_REDISPLAY(m_backgroundColor, color); }
void CKChartView::setChartBackgroundColor(const QColor& color) { CK_SET_AND_REDISPLAY(m_chartBackgroundColor, color); }
void CKChartView::setShowTitle(bool show) { CK_SET_AND_LAYOUT(m_showTitle, show); }
void CKChartView::setTitleAttributes(const CKTextAttributes& a) { CK_SET_AND_LAYOUT(m_titleAttributes, a); }
void CKChartView::setShowCategoryLabels(bool show) { CK_SET_AND_LAYOUT(m_showCategoryLabels, show); }
void CKChartView::setCategoryLabelAttributes(const CKTextAttributes& a) { CK_SET_AND_LAYOUT(m_categoryLabelAttributes, a); }
void CKChartView::setShowXGridlines(bool show) { CK_SET_AND_LAYOUT(m_showXGridlines, show); }
void CKChartView::setShowValueLabels(bool show) { CK_SET_AND_LAYOUT(m_showValueLabels, show); }
void CKChartView::setShowZeroValueLabel(bool show) { CK_SET_AND_LAYOUT(m_showZeroValueLabel, show); }
void CKChartView::setValueLabelFormat(const QString& format) { CK_SET_AND_LAYOUT(m_valueLabelFormat, format); }
void CKChartView::setValueLabelAttributes(const CKTextAttributes& a) { CK_SET_AND_LAYOUT(m_valueLabelAttributes, a); }
void CKChartView::setShowYGridlines(bool show) { CK_SET_AND_LAYOUT(m_showYGridlines, show); }
void CKChartView::setShowZeroLine(bool show) { CK_SET_AND_REDISPLAY(m_showZeroLine, show); }
void CKChartView::setShowValues(bool show) { CK_SET_AND_LAYOUT(m_showValues, show); }
void CKChartView::setShowValuesAsPercentages(bool show) { CK_SET_AND_LAYOUT(m_showValuesAsPercentages, show); }
void CKChartView::setValueFormat(const QString& format) { CK_SET_AND_LAYOUT(m_valueFormat, format); }
void CKChartView::setValueAttributes(const CKTextAttributes& a) { CK_SET_AND_LAYOUT(m_valueAttributes, a); }
void CKChartView::setPieChartRotation(int degrees) { CK_SET_AND_LAYOUT(m_pieChartRotation, degrees); }

#undef CK_SET_AND_LAYOUT
#undef CK_SET_AND_REDISPLAY

QVariant CKChartView::axisMinimumVariant() const { return variantFromValue(m_axisMinimum); }
void CKChartView::setAxisMinimumVariant(const QVariant& v) { setAxisMinimum(valueFromVariant(v)); }
QVariant CKChartView::axisMaximumVariant() const { return variantFromValue(m_axisMaximum); }
void CKChartView::setAxisMaximumVariant(const QVariant& v) { setAxisMaximum(valueFromVariant(v)); }

void CKChartView::setColorSheme(int scheme)
{
    if (scheme == m_colorSheme)
        return;
    m_colorSheme = scheme;
    redisplay();
    if (!CKColorScheme::exists(scheme))
        return;
    const CKColorScheme colors = CKColorScheme::scheme(scheme);
    setColorMap(colors.colorMap);
    setChartBackgroundColor(colors.background);
}

QColor CKChartView::colorForSeries(int index) const
{
    const int n = int(m_colorMap.size());
    if (n == 0)
        return QColor(Qt::black);
    return m_colorMap.at(((index % n) + n) % n);
}

void CKChartView::setFormatter(std::unique_ptr<CKNumberFormatter> formatter)
{
    m_formatter = std::move(formatter);
}

void CKChartView::createFormatter()
{
    // Nothing sets a locale of the view's own, so this is the user's current locale.
    setFormatter(std::make_unique<CKNumberFormatter>(m_localeIdentifier));
}

// --- data source

void CKChartView::setDataSource(CKChartData* data)
{
    if (data == m_dataSource.get())
        return;
    if (m_dataSource)
        m_dataSource->removeObserver(this, CKChartData::valuesKey());
    m_dataSource = data;
    if (m_dataSource) {
        m_dataSource->addObserver(this, CKChartData::valuesKey());
        layoutChart();
    }
}

void CKChartView::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    if (key == CKChartData::valuesKey() && object == m_dataSource.get() && phase == ObservationPhase::Did)
        layoutChart();
}

CKValueRange CKChartView::valueRange() const
{
    return CKValueRange::forData(*m_dataSource, m_chartType, m_axisMinimum, m_axisMaximum);
}
