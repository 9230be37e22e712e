// The keyed archive of a chart view (inside the workbook file) and the registration of the
// chart classes with the unarchiver.
#include "CKChartView.h"

#include "CKArchiveForms.h"
#include "CKChartData.h"
#include "CKColorScheme.h"
#include "ObjectVariant.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QtMath>

namespace {
const QString frameKey = QStringLiteral("NSFrame");
const QString flippedKey = QStringLiteral("flipped");
const QString chartTypeKey = QStringLiteral("chartType");
const QString axisMinimumKey = QStringLiteral("axisMinimum");
const QString axisMaximumKey = QStringLiteral("axisMaximum");
const QString axisStepsKey = QStringLiteral("axisSteps");
const QString backgroundColorKey = QStringLiteral("backgroundColor");
const QString colorShemeKey = QStringLiteral("colorSheme");
const QString showCategoryLabelsKey = QStringLiteral("showCategoryLabels");
const QString categoryLabelAttributesKey = QStringLiteral("categoryLabelAttributes");
const QString showXGridlinesKey = QStringLiteral("showXGridlines");
const QString showValueLabelsKey = QStringLiteral("showValueLabels");
const QString showZeroValueLabelKey = QStringLiteral("showZeroValueLabel");
const QString valueLabelFormatKey = QStringLiteral("valueLabelFormat");
const QString valueLabelAttributesKey = QStringLiteral("valueLabelAttributes");
const QString showYGridlinesKey = QStringLiteral("showYGridlines");
const QString showZeroLineKey = QStringLiteral("showZeroLine");
const QString showValuesKey = QStringLiteral("showValues");
const QString showValuesAsPercentagesKey = QStringLiteral("showValuesAsPercentages");
const QString valueFormatKey = QStringLiteral("valueFormat");
const QString valueAttributesKey = QStringLiteral("valueAttributes");
const QString pieChartRotationKey = QStringLiteral("pieChartRotation");
const QString highToLowKey = QStringLiteral("drawAreaCategoriesHighToLow");
const QString dataSourceKey = QStringLiteral("dataSource");

QVariant archivedNumber(CKValue v)
{
    return v ? QVariant(*v) : QVariant();
}

// A view's frame as the platform writes rectangles: "{{x, y}, {w, h}}".
QString frameText(const QSizeF& size)
{
    return QStringLiteral("{{0, 0}, {%1, %2}}").arg(size.width()).arg(size.height());
}

QSizeF frameSizeFromText(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("-?[0-9]+(?:\\.[0-9]*)?(?:[eE][-+]?[0-9]+)?"));
    QList<double> values;
    for (auto it = numbers.globalMatch(text); it.hasNext();)
        values.append(it.next().captured().toDouble());
    if (values.size() != 4 || !(values[2] >= 0 && values[3] >= 0 && values[2] < 1e6 && values[3] < 1e6))
        return QSizeF();
    return QSizeF(values[2], values[3]);
}

// Registered once, when the library loads.
[[maybe_unused]] const bool chartClassesRegistered = (CKChartView::registerArchiveClasses(), true);
} // namespace

void CKChartView::registerArchiveClasses()
{
    KeyedUnarchiver::registerClass(QStringLiteral("CKChartView"), []() -> Codable* { return new CKChartView; });
    KeyedUnarchiver::registerClass(QStringLiteral("CKChartData"), []() -> Codable* { return new CKChartData; });
}

QStringList CKChartView::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("NSView"), QStringLiteral("NSResponder"), QStringLiteral("NSObject")};
}

void CKChartView::encodeWithCoder(KeyedArchiver& coder) const
{
    // What the base view keeps of itself: its frame.
    coder.encodeString(frameText(m_frameSize), frameKey);

    m_archiveForms.clear();
    auto encodeAttributes = [&](const CKTextAttributes& attributes, const QString& key) {
        coder.encodePropertyList(archivedTextAttributes(attributes, m_archiveForms), key);
    };
    coder.encodeBool(m_flipped, flippedKey);
    coder.encodeInt32(m_chartType, chartTypeKey);
    coder.encodePropertyList(archivedNumber(m_axisMinimum), axisMinimumKey);
    coder.encodePropertyList(archivedNumber(m_axisMaximum), axisMaximumKey);
    coder.encodeInt32(m_axisSteps, axisStepsKey);
    if (m_backgroundColor.isValid()) {
        auto color = makeRef<ArchivedColor>(m_backgroundColor);
        m_archiveForms.push_back(color);
        coder.encodeObject(color.get(), backgroundColorKey);
    }
    coder.encodeInt32(m_colorSheme, colorShemeKey);
    coder.encodeBool(m_showCategoryLabels, showCategoryLabelsKey);
    encodeAttributes(m_categoryLabelAttributes, categoryLabelAttributesKey);
    coder.encodeBool(m_showXGridlines, showXGridlinesKey);
    coder.encodeBool(m_showValueLabels, showValueLabelsKey);
    coder.encodeBool(m_showZeroValueLabel, showZeroValueLabelKey);
    coder.encodeString(m_valueLabelFormat, valueLabelFormatKey);
    encodeAttributes(m_valueLabelAttributes, valueLabelAttributesKey);
    coder.encodeBool(m_showYGridlines, showYGridlinesKey);
    coder.encodeBool(m_showZeroLine, showZeroLineKey);
    coder.encodeBool(m_showValues, showValuesKey);
    coder.encodeBool(m_showValuesAsPercentages, showValuesAsPercentagesKey);
    coder.encodeString(m_valueFormat, valueFormatKey);
    encodeAttributes(m_valueAttributes, valueAttributesKey);
    coder.encodeInt32(m_pieChartRotation, pieChartRotationKey);
    coder.encodeBool(m_drawAreaCategoriesHighToLow, highToLowKey);
    coder.encodeObject(m_dataSource.get(), dataSourceKey);
}

void CKChartView::initWithCoder(KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(frameKey))
        m_frameSize = frameSizeFromText(coder.decodeString(frameKey));
    initDefaults();

    // Through the setters, in the order written; the layouts they trigger find no grid
    // until the last step.
    setFlipped(coder.decodeBool(flippedKey));
    setChartType(coder.decodeInt32(chartTypeKey));
    setAxisMinimum(numberFromArchive(coder.decodePropertyList(axisMinimumKey)));
    setAxisMaximum(numberFromArchive(coder.decodePropertyList(axisMaximumKey)));
    setAxisSteps(coder.decodeInt32(axisStepsKey));
    const bool hasBackground = coder.containsValueForKey(backgroundColorKey);
    if (hasBackground) {
        // Another library's colour class would not be ours to read; it counts as none.
        auto* color = dynamic_cast<ArchivedColor*>(coder.decodeObject(backgroundColorKey));
        setBackgroundColor(color ? color->color() : QColor());
    }
    setColorSheme(coder.decodeInt32(colorShemeKey));
    // A pie written without a background keeps the look of its scheme around it.
    if (!hasBackground && m_chartType == CKPieChart)
        setBackgroundColor(m_chartBackgroundColor);
    setShowCategoryLabels(coder.decodeBool(showCategoryLabelsKey));
    if (coder.containsValueForKey(categoryLabelAttributesKey))
        setCategoryLabelAttributes(textAttributesFromArchive(coder.decodePropertyList(categoryLabelAttributesKey)));
    setShowXGridlines(coder.decodeBool(showXGridlinesKey));
    setShowValueLabels(coder.decodeBool(showValueLabelsKey));
    setShowZeroValueLabel(coder.decodeBool(showZeroValueLabelKey));
    if (coder.containsValueForKey(valueLabelFormatKey))
        setValueLabelFormat(coder.decodeString(valueLabelFormatKey));
    if (coder.containsValueForKey(valueLabelAttributesKey))
        setValueLabelAttributes(textAttributesFromArchive(coder.decodePropertyList(valueLabelAttributesKey)));
    setShowYGridlines(coder.decodeBool(showYGridlinesKey));
    setShowZeroLine(coder.decodeBool(showZeroLineKey));
    setShowValues(coder.decodeBool(showValuesKey));
    setShowValuesAsPercentages(coder.decodeBool(showValuesAsPercentagesKey));
    if (coder.containsValueForKey(valueFormatKey))
        setValueFormat(coder.decodeString(valueFormatKey));
    if (coder.containsValueForKey(valueAttributesKey))
        setValueAttributes(textAttributesFromArchive(coder.decodePropertyList(valueAttributesKey)));
    setPieChartRotation(coder.decodeInt32(pieChartRotationKey));
    if (coder.containsValueForKey(highToLowKey))
        m_drawAreaCategoriesHighToLow = coder.decodeBool(highToLowKey);
    createFormatter();
    if (!m_frameSize.isEmpty()) {
        QScopedValueRollback<bool> guard(m_adoptingWidgetSize, true);
        resize(qCeil(m_frameSize.width()), qCeil(m_frameSize.height()));
    }
    setDataSource(dynamic_cast<CKChartData*>(coder.decodeObject(dataSourceKey)));
}
