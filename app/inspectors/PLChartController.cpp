/*
 * Shows and edits the settings shared by the selected charts. A setting is addressed by a Part and
 * a key: readValue and writeValue turn the pair into a call on the chart, its view or one of its
 * two number formatters. For display, bindings made in the constructor ask whether the charts
 * agree and leave a control blank or mixed if not. For changes, control signals reach setValue or
 * setChartDataRange, which run a document command that changes each chart with its own undo step.
 * The pane is then refreshed, with m_refreshing set so that filling a control is not taken for an
 * edit.
 */
#include "PLChartController.h"

#include "CKChartView.h"
#include "CKTypes.h"
#include "Exception.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLLocalizedFormat.h"
#include "PLObjectController.h"
#include "TSChart.h"
#include "TSChartDataRange.h"
#include "TSDocument.h"
#include "TSExprRangeReference.h"
#include "TSGraphicView.h"
#include "TSNumberFormatter.h"
#include "TSParser.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using Part = PLChartController::Part;

namespace {

// Anything but LabelFormat gets the value formatter, so callers must deal with Chart and View
// first, as the switches in readValue and writeValue do.
TSNumberFormatter* formatterOf(const TSChart* chart, Part part)
{
    return part == Part::LabelFormat ? chart->valueLabelFormatter() : chart->valueFormatter();
}

// An invalid variant means that there is no value: the key is unknown, the chart has no view or
// formatter, or the prefix or suffix is empty. The same key must work in writeValue, since undo
// writes back what was read here.
QVariant readValue(const TSChart* chart, Part part, const QByteArray& key)
{
    switch (part) {
    case Part::Chart:
        if (key == "firstRowAsLabel")
            return chart->isFirstRowAsLabel();
        if (key == "firstColumnAsLabel")
            return chart->isFirstColumnAsLabel();
        if (key == "rowsAsCategories")
            return chart->isRowsAsCategories();
        if (key == "seriesHighToLow")
            return chart->isSeriesHighToLow();
        if (key == "categoriesHighToLow")
            return chart->isCategoriesHighToLow();
        return QVariant();
    case Part::View:
        // For this part the key is the name of a property of the chart view, so a new view setting
        // needs no branch here or in writeValue.
        return chart->chartView() ? chart->chartView()->property(key.constData()) : QVariant();
    case Part::LabelFormat:
    case Part::ValueFormat:
        break;
    }
    const TSNumberFormatter* formatter = formatterOf(chart, part);
    if (!formatter)
        return QVariant();
    // An empty prefix is reported as no value, which lets affix tell it from a real one and show
    // "None".
    if (key == "prefix")
        return formatter->prefix().isEmpty() ? QVariant() : QVariant(formatter->prefix());
    if (key == "suffix")
        return formatter->suffix().isEmpty() ? QVariant() : QVariant(formatter->suffix());
    if (key == "thousandsSeparator")
        return formatter->isThousandsSeparator();
    if (key == "decimals")
        return formatter->decimals();
    if (key == "zeroFormat")
        return formatter->zeroFormat();
    return QVariant();
}

// The counterpart of readValue, without undo or redisplay; changeValue adds both. Unknown keys and
// a chart lacking the view or formatter are passed over silently.
void writeValue(TSChart* chart, Part part, const QByteArray& key, const QVariant& value)
{
    switch (part) {
    case Part::Chart:
        if (key == "firstRowAsLabel")
            chart->setFirstRowAsLabel(value.toBool());
        else if (key == "firstColumnAsLabel")
            chart->setFirstColumnAsLabel(value.toBool());
        else if (key == "rowsAsCategories")
            chart->setRowsAsCategories(value.toBool());
        else if (key == "seriesHighToLow")
            chart->setSeriesHighToLow(value.toBool());
        else if (key == "categoriesHighToLow")
            chart->setCategoriesHighToLow(value.toBool());
        return;
    case Part::View:
        if (chart->chartView())
            chart->chartView()->setProperty(key.constData(), value);
        return;
    case Part::LabelFormat:
    case Part::ValueFormat:
        break;
    }
    TSNumberFormatter* formatter = formatterOf(chart, part);
    if (!formatter)
        return;
    // An invalid variant converts to a null string, so writing "no value" clears the prefix; both
    // the "None" entry and the undo of a first prefix depend on this.
    if (key == "prefix")
        formatter->setPrefix(value.toString());
    else if (key == "suffix")
        formatter->setSuffix(value.toString());
    else if (key == "thousandsSeparator")
        formatter->setThousandsSeparator(value.toBool());
    else if (key == "decimals")
        formatter->setDecimals(value.toInt());
    else if (key == "zeroFormat")
        formatter->setZeroFormat(value.toInt());
    // The chart draws with the pattern the format builds from its settings.
    if (part == Part::LabelFormat)
        chart->updateValueLabelFormat();
    else
        chart->updateValueFormat();
}

// Marks the chart in the document's active edit view; with no document or no edit view nothing is
// marked.
void redisplay(PLDocument* document, const TSChart* chart)
{
    if (PLEditView* view = document ? document->editView() : nullptr)
        chart->setNeedsDisplayInView(view->graphicView(), true);
}

// The selection has not changed, but values inside the selected charts have, so the same graphics
// are set on the context once more.
void reannounceGraphics()
{
    PLInspectorController& context = PLInspectorController::sharedInstance();
    context.setGraphics(context.graphics());
}

// One setting of one chart with its way back; undo and redo come through here again.
void changeValue(QPointer<PLDocument> document, const Ref<TSChart>& chart, Part part, const QByteArray& key, const QVariant& value)
{
    // The old value must be read before the write, as it is what undo restores. Going from 2
    // decimals to 4 registers "set 2"; undo then comes through here with 2, reads 4 and registers
    // "set 4" for redo.
    const QVariant old = readValue(chart.get(), part, key);
    // An unchanged value registers no undo step, so a command that alters nothing leaves none
    // behind. The guarded document pointer becomes null when the document is deleted, and a late
    // call then does nothing.
    if (old == value || !document)
        return;
    // The step holds a Ref to the chart, which keeps it alive for as long as the step may still
    // run.
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(chart.get(), [document, chart, part, key, old] { changeValue(document, chart, part, key, old); });
    writeValue(chart.get(), part, key, value);
    redisplay(document, chart.get());
    reannounceGraphics();
}

// Follows the same course as changeValue for the range object. The undo step holds the old range
// by a Ref, so it outlives its replacement in the chart; a chart that had no range gets null back
// on undo.
void changeDataRange(QPointer<PLDocument> document, const Ref<TSChart>& chart, const Ref<TSChartDataRange>& range)
{
    Ref<TSChartDataRange> old(chart->chartDataRange());
    if (old == range || !document)
        return;
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(chart.get(), [document, chart, old] { changeDataRange(document, chart, old); });
    chart->setChartDataRange(range.get());
    redisplay(document, chart.get());
    reannounceGraphics();
}

QString rangeText(const TSChart* chart, const TSDocument* workbook)
{
    const TSChartDataRange* range = chart->chartDataRange();
    if (!range)
        return QString();
    // With a workbook the text follows that workbook's locale, so chartDataRange compares and
    // displays ranges in this form.
    return workbook ? range->descriptionWithLocale(workbook->locale()) : range->description();
}

} // namespace

// The order here is the order of the pop-up's items, and the constructor pairs it by index with
// the item names. The codes travel as item data, so the rest of the pane does not depend on the
// positions.
const QList<int>& PLChartController::chartTypes()
{
    static const QList<int> types{CKPieChart, CKLineChart, CKAreaChart, CKStackedAreaChart, CKColumnChart, CKStackedColumnChart};
    return types;
}

PLChartController::PLChartController()
{
    // Puts the whole pane under one command's rule: where it does not apply, updateContent makes
    // the bound controls read-only and runCommand drops a change.
    setEditCommand(QStringLiteral("formatGraphics"));
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("chartInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Chart type, data and labels")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* top = new QFormLayout;
    m_kind = new QComboBox(view);
    m_kind->setObjectName(QStringLiteral("chartTypePopUp"));
    // Must keep the order and length of chartTypes(), because the loop below indexes both lists
    // with the same number.
    static const char* const kindNames[] = {"Pie", "Line", "Area", "Stacked Area", "Column", "Stacked Column"};
    for (int i = 0; i < chartTypes().size(); ++i)
        m_kind->addItem(PLLocalizedString(QString::fromLatin1(kindNames[i])), chartTypes()[i]);
    top->addRow(PLLocalizedString(QStringLiteral("Kind:")), m_kind);
    m_scheme = new QComboBox(view);
    m_scheme->setObjectName(QStringLiteral("colorShemePopUp"));
    // The scheme number is stored as item data, and showCode finds the item by it; the position is
    // one less than the number.
    for (int scheme = 1; scheme <= 8; ++scheme)
        m_scheme->addItem(PLLocalizedFormat(QStringLiteral("Scheme %d"), scheme), scheme);
    top->addRow(PLLocalizedString(QStringLiteral("Colors:")), m_scheme);
    m_range = new QLineEdit(view);
    m_range->setObjectName(QStringLiteral("chartDataRangeField"));
    top->addRow(PLLocalizedString(QStringLiteral("Data:")), m_range);
    layout->addLayout(top);

    auto* reading = new QGroupBox(PLLocalizedString(QStringLiteral("Reading")), view);
    auto* readingLayout = new QVBoxLayout(reading);
    m_firstRow = new QCheckBox(PLLocalizedString(QStringLiteral("First row as labels")), reading);
    m_firstRow->setObjectName(QStringLiteral("firstRowAsLabelButton"));
    m_firstColumn = new QCheckBox(PLLocalizedString(QStringLiteral("First column as labels")), reading);
    m_firstColumn->setObjectName(QStringLiteral("firstColumnAsLabelButton"));
    for (QCheckBox* box : {m_firstRow, m_firstColumn}) {
        // The third state shows charts that disagree. Qt's click cycle then runs from unchecked to
        // partial to checked, so a click on an unchecked box arrives as partial, and setFlag turns
        // that into checked.
        box->setTristate(true);
        readingLayout->addWidget(box);
    }
    auto* rowsAs = new QVBoxLayout;
    m_rowsAsSeries = new QRadioButton(PLLocalizedString(QStringLiteral("Rows are series")), reading);
    m_rowsAsCategories = new QRadioButton(PLLocalizedString(QStringLiteral("Rows are categories")), reading);
    auto* rowsChoice = new QButtonGroup(reading);
    // The ids equal the value of rowsAsCategories, 0 for false and 1 for true, which is what the
    // click handler tests with choice == 1.
    rowsChoice->addButton(m_rowsAsSeries, 0);
    rowsChoice->addButton(m_rowsAsCategories, 1);
    rowsAs->addWidget(m_rowsAsSeries);
    rowsAs->addWidget(m_rowsAsCategories);
    readingLayout->addLayout(rowsAs);
    m_seriesOrder = new QComboBox(reading);
    m_seriesOrder->setObjectName(QStringLiteral("seriesOrderControl"));
    m_categoriesOrder = new QComboBox(reading);
    m_categoriesOrder->setObjectName(QStringLiteral("categoriesOrderControl"));
    // Their items say the direction; the pop-ups themselves have no label beside them.
    m_seriesOrder->setAccessibleName(PLLocalizedString(QStringLiteral("Series Order")));
    m_categoriesOrder->setAccessibleName(PLLocalizedString(QStringLiteral("Categories Order")));
    for (QComboBox* order : {m_seriesOrder, m_categoriesOrder}) {
        // Two empty items hold the places, and relabelOrderControls gives them their words. Index
        // 0 stands for false and 1 for true of the "HighToLow" setting.
        order->addItems({QString(), QString()});
        readingLayout->addWidget(order);
    }
    layout->addWidget(reading);

    // --- The pages for pie charts, for charts with axes, and for a mix of both
    m_tabs = new QStackedWidget(view);
    m_tabs->setObjectName(QStringLiteral("labelAndAxisTabView"));
    auto numberField = [](QWidget* parent, int minimum, int maximum) {
        auto* box = new QSpinBox(parent);
        box->setRange(minimum, maximum);
        // Without keyboard tracking, typing 120 reports one change when the entry is finished and
        // not 1, 12 and 120, so it makes one undo step.
        box->setKeyboardTracking(false);
        return box;
    };
    // The item's index is the value itself: 0 is without a separator, 1 with it. The handler reads
    // it by index, hence the fixed order.
    auto separatorPopUp = [](QWidget* parent) {
        auto* box = new QComboBox(parent);
        box->addItem(PLLocalizedString(QStringLiteral("1000")));
        box->addItem(PLLocalizedString(QStringLiteral("1,000")));
        return box;
    };
    auto* pie = new QWidget;
    // The object names of the three pages are the strings that labelsAndAxisTab returns, and the
    // page is picked by comparing them; renaming one on either side leaves the wrong page showing.
    pie->setObjectName(QStringLiteral("Pie"));
    auto* pieForm = new QFormLayout(pie);
    m_rotation = numberField(pie, -360, 360);
    m_rotation->setObjectName(QStringLiteral("rotationField"));
    m_rotation->setSuffix(QStringLiteral(" °"));
    pieForm->addRow(PLLocalizedString(QStringLiteral("Rotation:")), m_rotation);
    m_valuePrefix = new QLineEdit(pie);
    m_valueSuffix = new QLineEdit(pie);
    m_valueSeparator = separatorPopUp(pie);
    m_valueDecimals = numberField(pie, 0, 10);
    pieForm->addRow(PLLocalizedString(QStringLiteral("Value prefix:")), m_valuePrefix);
    pieForm->addRow(PLLocalizedString(QStringLiteral("Value suffix:")), m_valueSuffix);
    pieForm->addRow(PLLocalizedString(QStringLiteral("Separator:")), m_valueSeparator);
    pieForm->addRow(PLLocalizedString(QStringLiteral("Decimals:")), m_valueDecimals);
    auto* axis = new QWidget;
    axis->setObjectName(QStringLiteral("Axis"));
    auto* axisForm = new QFormLayout(axis);
    m_axisMinimum = new QLineEdit(axis);
    m_axisMinimum->setObjectName(QStringLiteral("axisMinimumField"));
    m_axisMaximum = new QLineEdit(axis);
    m_axisMaximum->setObjectName(QStringLiteral("axisMaximumField"));
    m_axisSteps = numberField(axis, 0, 100);
    m_axisSteps->setObjectName(QStringLiteral("axisStepsField"));
    axisForm->addRow(PLLocalizedString(QStringLiteral("Y-axis minimum:")), m_axisMinimum);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Y-axis maximum:")), m_axisMaximum);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Steps:")), m_axisSteps);
    m_labelPrefix = new QLineEdit(axis);
    m_labelSuffix = new QLineEdit(axis);
    m_labelSeparator = separatorPopUp(axis);
    m_labelDecimals = numberField(axis, 0, 10);
    m_labelZero = new QComboBox(axis);
    // The formatter's codes are kept as item data, so this pop-up is read and set by code and not
    // by position like the separators.
    m_labelZero->addItem(PLLocalizedString(QStringLiteral("Show zero")), 0);
    m_labelZero->addItem(PLLocalizedString(QStringLiteral("Hide zero")), TSNumberFormatter::ZeroEmpty);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Label prefix:")), m_labelPrefix);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Label suffix:")), m_labelSuffix);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Separator:")), m_labelSeparator);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Decimals:")), m_labelDecimals);
    axisForm->addRow(PLLocalizedString(QStringLiteral("Zero:")), m_labelZero);
    auto* multi = new QLabel(PLLocalizedString(QStringLiteral("The selected charts are pies and charts with axes.")));
    multi->setObjectName(QStringLiteral("Multi"));
    multi->setWordWrap(true);
    multi->setAlignment(Qt::AlignCenter);
    m_tabs->addWidget(pie);
    m_tabs->addWidget(axis);
    m_tabs->addWidget(multi);
    layout->addWidget(m_tabs);

    m_showButton = new QToolButton(view);
    m_showButton->setObjectName(QStringLiteral("chartShowButton"));
    m_showButton->setText(PLLocalizedString(QStringLiteral("Show")));
    m_showButton->setPopupMode(QToolButton::InstantPopup);
    m_showMenu = new QMenu(m_showButton);
    // Each row gives the item's object name, the chart view's property and the menu text, which
    // also names the undo step. validateShowMenu has its own table from object name to property,
    // so a new row needs an entry there as well.
    static const char* const shows[][3] = {
        {"changeShowCategoryLabels", "showCategoryLabels", "Show Category Labels"},
        {"changeShowXGridlines", "showXGridlines", "Show X-Axis Gridlines"},
        {"changeShowValueLabels", "showValueLabels", "Show Value Labels"},
        {"changeShowYGridlines", "showYGridlines", "Show Y-Axis Gridlines"},
        {"changeShowZeroLine", "showZeroLine", "Show Zero Line"},
        {"changeShowPieValues", "showValues", "Show Pie Values"},
        {"changeShowPieValuesAsPercentages", "showValuesAsPercentages", "Show Pie Values As Percentages"},
    };
    for (const auto& show : shows) {
        QAction* item = m_showMenu->addAction(PLLocalizedString(QString::fromLatin1(show[2])));
        item->setObjectName(QString::fromLatin1(show[0]));
        item->setCheckable(true);
        // The pointers lead to string literals, which live as long as the program, so the handlers
        // may keep them after the constructor ends.
        const char* key = show[1];
        const char* undoName = show[2];
        connect(item, &QAction::triggered, this, [this, item, key, undoName] {
            // The opposite of what the item showed before the click.
            setValue(Part::View, key, item->isChecked(), undoName);
        });
    }
    // The check marks are worked out each time the menu opens and not by a binding.
    connect(m_showMenu, &QMenu::aboutToShow, this, &PLChartController::validateShowMenu);
    m_showButton->setMenu(m_showMenu);
    layout->addWidget(m_showButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
    setView(view);

    // --- Bindings
    auto* bound = controller();
    // chartType gives -1 when the charts differ or there are none; findData then finds no item and
    // the index of -1 leaves the pop-up blank.
    bound->bind(m_kind, [this] {
        const QSignalBlocker block(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(chartType()));
    });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so a refresh
    // cannot write the shown type back to the charts.
    connect(m_kind, &QComboBox::activated, this, [this](int index) { setChartType(m_kind->itemData(index).toInt()); });
    bound->bind(m_scheme, [this] { showCode(m_scheme, agreedValue(Part::View, "colorSheme")); });
    connect(m_scheme, &QComboBox::activated, this, [this](int index) {
        setValue(Part::View, "colorSheme", m_scheme->itemData(index).toInt(), "Color Scheme");
    });
    // Charts with different ranges leave the field empty. setText also clears the modified mark,
    // so this empty text is not sent back as a new range.
    bound->bind(m_range, [this] { m_range->setText(chartDataRange().value_or(QString())); });
    connect(m_range, &QLineEdit::editingFinished, this, [this] {
        // Losing the keyboard also finishes editing, so the modified mark is needed to tell typed
        // text from text that was merely shown.
        if (!m_refreshing && m_range->isModified())
            setChartDataRange(m_range->text());
        // Enter and the later loss of the keyboard each report an end of editing; clearing the
        // mark keeps the second from applying the same text again.
        m_range->setModified(false);
    });
    struct Box {
        QCheckBox* box;
        const char* key;
    };
    for (const Box& each : {Box{m_firstRow, "firstRowAsLabel"}, Box{m_firstColumn, "firstColumnAsLabel"}}) {
        QCheckBox* box = each.box;
        const char* key = each.key;
        bound->bind(box, [this, box, key] {
            const int state = flag(key);
            // flag gives -1 for mixed, 0 for off and 1 for on; any nonzero state that is not
            // negative becomes checked.
            box->setCheckState(state < 0 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
        });
        connect(box, &QCheckBox::clicked, this, [this, box, key] {
            setFlag(key, box->checkState() == Qt::PartiallyChecked ? -1 : box->checkState() == Qt::Checked);
        });
    }
    // While the group is exclusive, Qt will not uncheck its checked button by code, so this
    // binding alone cannot clear the choice in the mixed state; the next one finishes that.
    bound->bind(m_rowsAsSeries, [this] {
        const int state = flag("rowsAsCategories");
        m_rowsAsSeries->setChecked(state == 0);
        relabelOrderControls();
    });
    // Exclusivity has to be lifted before the buttons are unchecked, as Qt otherwise keeps one of
    // them checked. It comes back with the first refresh in which the charts agree.
    bound->bind(m_rowsAsCategories, [this] {
        const int state = flag("rowsAsCategories");
        // Neither choice shows while the charts read their rows differently.
        m_rowsAsCategories->group()->setExclusive(state >= 0);
        m_rowsAsCategories->setChecked(state == 1);
        if (state < 0)
            m_rowsAsSeries->setChecked(false);
    });
    // Reacts to clicks alone; the setChecked calls in the two bindings do not emit idClicked.
    connect(rowsChoice, &QButtonGroup::idClicked, this, [this](int choice) {
        setValue(Part::Chart, "rowsAsCategories", choice == 1, "Rows as Series or Categories");
        relabelOrderControls();
    });
    struct Order {
        QComboBox* box;
        const char* key;
        const char* undoName;
    };
    for (const Order& order : {Order{m_seriesOrder, "seriesHighToLow", "Series Order"},
                               Order{m_categoriesOrder, "categoriesHighToLow", "Categories Order"}}) {
        QComboBox* box = order.box;
        const char* key = order.key;
        const char* undoName = order.undoName;
        bound->bind(box, [this, box, key] {
            const QSignalBlocker block(box);
            // A mixed flag is -1, which as an index leaves the pop-up without a current item.
            box->setCurrentIndex(flag(key));
        });
        connect(box, &QComboBox::activated, this, [this, key, undoName](int index) {
            setValue(Part::Chart, key, index == 1, undoName);
        });
    }
    bound->bind(m_tabs, [this, multi] {
        // Without a chart the mixed page stays, and says nothing.
        multi->setText(charts().isEmpty() ? QString() : PLLocalizedString(QStringLiteral("The selected charts are pies and charts with axes.")));
        const QString tab = labelsAndAxisTab();
        // The pages are searched by name, so their order in the stack does not matter.
        for (int page = 0; page < m_tabs->count(); ++page)
            if (m_tabs->widget(page)->objectName() == tab)
                m_tabs->setCurrentIndex(page);
    });
    struct Bound {
        QLineEdit* field;
        const char* key;
        const char* undoName;
    };
    for (const Bound& each : {Bound{m_axisMinimum, "axisMinimum", "Y-Axis Minimum"}, Bound{m_axisMaximum, "axisMaximum", "Y-Axis Maximum"}}) {
        QLineEdit* field = each.field;
        const char* key = each.key;
        // Shows up to 15 significant digits in the default locale, which is also the first one
        // setAxisBound tries when reading the field. The field is empty when the bounds differ or
        // none is set.
        bound->bind(field, [this, field, key] {
            const std::optional<QVariant> value = axisBound(key);
            field->setText(value ? QLocale().toString(value->toDouble(), 'g', 15) : QString());
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field, key] {
            if (!m_refreshing && field->isModified())
                setAxisBound(key, field->text());
            field->setModified(false);
        });
    }
    struct Number {
        QSpinBox* box;
        Part part;
        const char* key;
        const char* undoName;
    };
    for (const Number& each : {Number{m_axisSteps, Part::View, "axisSteps", "Y-Axis Steps"},
                               Number{m_rotation, Part::View, "pieChartRotation", "Rotation Angle"},
                               Number{m_labelDecimals, Part::LabelFormat, "decimals", "Value Label Format"},
                               Number{m_valueDecimals, Part::ValueFormat, "decimals", "Value Format"}}) {
        QSpinBox* box = each.box;
        const Part part = each.part;
        const char* key = each.key;
        const char* undoName = each.undoName;
        // A spin box cannot be blank, but Qt shows the special text in place of the minimum. For
        // mixed decimals the box is set to 0 and shows a space; for an agreed 0 the special text
        // is empty, which turns it off, and "0" appears.
        bound->bind(box, [this, box, part, key] {
            const QSignalBlocker block(box);
            const std::optional<QVariant> value = agreedValue(part, key);
            box->setSpecialValueText(value ? QString() : QStringLiteral(" "));
            box->setValue(value ? value->toInt() : box->minimum());
        });
        // Unlike activated, valueChanged is also emitted when code sets the value, so the signal
        // blocker in the binding and this test both keep a refresh from writing to the charts.
        connect(box, &QSpinBox::valueChanged, this, [this, part, key, undoName](int value) {
            if (!m_refreshing)
                setValue(part, key, value, undoName);
        });
    }
    struct Affix {
        QLineEdit* field;
        Part part;
        const char* key;
    };
    for (const Affix& each : {Affix{m_labelPrefix, Part::LabelFormat, "prefix"}, Affix{m_labelSuffix, Part::LabelFormat, "suffix"},
                              Affix{m_valuePrefix, Part::ValueFormat, "prefix"}, Affix{m_valueSuffix, Part::ValueFormat, "suffix"}}) {
        QLineEdit* field = each.field;
        const Part part = each.part;
        const char* key = each.key;
        // The field may show the localized "None" or stay empty for differing charts; setAffix
        // understands the first, and the modified test keeps the second from being written.
        bound->bind(field, [this, field, part, key] { field->setText(affix(part, key)); });
        connect(field, &QLineEdit::editingFinished, this, [this, field, part, key] {
            if (!m_refreshing && field->isModified())
                setAffix(part, key, field->text());
            field->setModified(false);
        });
    }
    struct Pop {
        QComboBox* box;
        Part part;
        const char* key;
        const char* undoName;
        // True where the item's index is the boolean value, false where the item data carries a
        // code.
        bool byIndex;
    };
    for (const Pop& each : {Pop{m_labelSeparator, Part::LabelFormat, "thousandsSeparator", "Value Label Format", true},
                            Pop{m_valueSeparator, Part::ValueFormat, "thousandsSeparator", "Value Format", true},
                            Pop{m_labelZero, Part::LabelFormat, "zeroFormat", "Value Label Format", false}}) {
        QComboBox* box = each.box;
        const Part part = each.part;
        const char* key = each.key;
        const char* undoName = each.undoName;
        const bool byIndex = each.byIndex;
        bound->bind(box, [this, box, part, key, byIndex] {
            const std::optional<QVariant> value = agreedValue(part, key);
            const QSignalBlocker block(box);
            if (byIndex)
                box->setCurrentIndex(value ? int(value->toBool()) : -1);
            else
                showCode(box, value);
        });
        connect(box, &QComboBox::activated, this, [this, box, part, key, undoName, byIndex](int index) {
            // A separator pop-up sends true for index 1 and false for index 0, while the zero
            // pop-up sends the code stored with the chosen item.
            setValue(part, key, byIndex ? QVariant(index == 1) : box->itemData(index), undoName);
        });
    }
    // The button has no value to show, but being bound lets the controller enable and disable it
    // together with the other controls.
    bound->bind(m_showButton, [] {});

    // The connection is kept so that close can end it while the pane still exists.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        if (key == PLInspectorController::Key::Graphics || key == PLInspectorController::Key::CurrentDocument)
            updateContent();
    });
    // Comes last, when all the bindings are in place, so that the first refresh fills each
    // control.
    updateContent();
}

// Inside a destructor the call reaches this class's own close, which ends the context connection
// before the members go.
PLChartController::~PLChartController()
{
    if (!m_closed)
        close();
}

QString PLChartController::label() const
{
    return PLLocalizedString(QStringLiteral("Charts"));
}

QIcon PLChartController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorChart"));
}

// Without a selected chart the pane has no content, and the base class then makes the bound
// controls read-only.
QObject* PLChartController::content()
{
    return PLBasisController::content() && !charts().isEmpty() ? this : nullptr;
}

void PLChartController::updateContent()
{
    // The flag spans the whole refresh, bindings included; the handlers of the text fields and
    // spin boxes test it before they write.
    m_refreshing = true;
    PLBasisController::updateContent();
    m_refreshing = false;
}

void PLChartController::close()
{
    // Called by the panel or by the destructor, so a second call must do nothing.
    if (m_closed)
        return;
    m_closed = true;
    disconnect(m_contextConnection);
    PLBasisController::close();
}

// Picks the charts out of the selected graphics and leaves out other objects. The pointers are
// borrowed from the context's list, so callers use them at once or wrap them in a Ref, as setValue
// does.
QList<TSChart*> PLChartController::charts() const
{
    QList<TSChart*> list;
    if (const auto& graphics = inspectorController()->graphics())
        for (const Ref<TSGraphicObject>& graphic : *graphics)
            if (auto* chart = dynamic_cast<TSChart*>(graphic.get()))
                list.append(chart);
    return list;
}

// Nothing is returned both for differing charts and for no charts. An optional holding an invalid
// variant is a third case: the charts agree on having no value. Decimals of 2 and 2 give 2; 2 and
// 0 give nothing.
std::optional<QVariant> PLChartController::agreedValue(Part part, const char* key) const
{
    const QList<TSChart*> list = charts();
    if (list.isEmpty())
        return std::nullopt;
    const QVariant first = readValue(list.first(), part, key);
    for (const TSChart* chart : list)
        if (readValue(chart, part, key) != first)
            return std::nullopt;
    return first;
}

// The common way for a control to change a setting of all selected charts. Each chart goes through
// changeValue, so charts that already have the value are left alone and the others each keep their
// own old value for undo.
void PLChartController::setValue(Part part, const char* key, const QVariant& value, const char* undoName)
{
    const QList<TSChart*> list = charts();
    if (list.isEmpty())
        return;
    runCommand([&](PLDocument* document) {
        for (TSChart* chart : list)
            changeValue(document, Ref<TSChart>(chart), part, key, value);
        // The name is set only when something was registered; otherwise it could land on an
        // earlier, unrelated step.
        if (document->changeRegistered())
            document->undoManager()->setActionName(PLLocalizedString(QString::fromLatin1(undoName)));
    });
    // Also runs when the command was refused, so that the control returns to the value the charts
    // really have.
    updateContent();
}

int PLChartController::chartType() const
{
    const std::optional<QVariant> kind = agreedValue(Part::View, "chartType");
    return kind ? kind->toInt() : -1;
}

void PLChartController::setChartType(int code)
{
    setValue(Part::View, "chartType", code, "Chart Type");
}

// Two pies give "Pie", two line charts "Axis", a pie and a line chart "Multi". With no charts
// neither mark is set and the result is "Multi" as well; the binding then empties that page's
// text.
QString PLChartController::labelsAndAxisTab() const
{
    bool pies = false;
    bool axes = false;
    for (const TSChart* chart : charts())
        (readValue(chart, Part::View, "chartType").toInt() == CKPieChart ? pies : axes) = true;
    if (pies && !axes)
        return QStringLiteral("Pie");
    if (axes && !pies)
        return QStringLiteral("Axis");
    return QStringLiteral("Multi");
}

// Once a range has been found, a later chart without one counts as different. With A1:B4 in each
// chart the result is that text; with A1:B4 followed by no range it is nothing, and the field
// stays empty.
std::optional<QString> PLChartController::chartDataRange() const
{
    const TSDocument* workbook = inspectorController()->document();
    std::optional<QString> found;
    for (const TSChart* chart : charts()) {
        const QString text = rangeText(chart, workbook);
        if (!found) {
            // Charts without a range are passed over until one has a range.
            if (!text.isEmpty())
                found = text;
        } else if (text != *found) {
            return std::nullopt;
        }
    }
    return found;
}

// The text is parsed and checked before any command starts, so text that is not a range changes no
// chart and registers no undo step.
void PLChartController::setChartDataRange(const QString& text)
{
    const QList<TSChart*> list = charts();
    TSDocument* workbook = inspectorController()->document();
    if (list.isEmpty() || !workbook || !workbook->parser())
        return;
    Ref<TSExpression> parsed;
    try {
        // Typed as a formula's body: without "=".
        parsed = workbook->parser()->parseExpression(text, sheet(), false, true);
    } catch (const Exception&) {
        return;
    }
    // Parsing may succeed on any expression, a sum for example; the result must itself be a range
    // reference to serve as chart data.
    const auto* reference = dynamic_cast<const TSExprRangeReference*>(parsed.get());
    if (!reference)
        return;
    Ref<TSChartDataRange> range = TSChartDataRange::chartDataRangeWithRangeReference(reference);
    // The text names its sheet and follows a change of its name.
    range->setSheetReference(true);
    runCommand([&](PLDocument* document) {
        // One new range is passed for all charts, while each undo step recalls the range its own
        // chart had.
        for (TSChart* chart : list)
            changeDataRange(document, Ref<TSChart>(chart), range);
        if (document->changeRegistered()) {
            document->undoManager()->setActionName(PLLocalizedString(QStringLiteral("Chart Data Range")));
            document->updateInspector();
        }
    });
    updateContent();
}

// Gives 1 for on, 0 for off and -1 for charts that differ. With no charts the two order settings
// give -1, which blanks their pop-ups, and the others give 0, which shows the boxes unchecked.
int PLChartController::flag(const char* key) const
{
    if (charts().isEmpty())
        return std::string_view(key).find("HighToLow") != std::string_view::npos ? -1 : 0;
    const std::optional<QVariant> value = agreedValue(Part::Chart, key);
    return value ? int(value->toBool()) : -1;
}

// Serves the two check boxes: a key other than "firstRowAsLabel" is treated as the first column's,
// for the box as well as for the undo name.
void PLChartController::setFlag(const char* key, int state)
{
    if (charts().isEmpty())
        return;
    // A click on the mixed state moves its box on: the user never sets "mixed".
    if (state < 0) {
        QCheckBox* box = std::string_view(key) == "firstRowAsLabel" ? m_firstRow : m_firstColumn;
        // Setting the state by code does not emit clicked, so this does not lead back into the
        // handler.
        box->setCheckState(Qt::Checked);
        state = 1;
    }
    const char* undoName = std::string_view(key) == "firstRowAsLabel" ? "First Row As Label" : "First Column As Label";
    setValue(Part::Chart, key, state == 1, undoName);
}

// Differs from agreedValue in leaving out charts without a set bound: none, 10 and 10 give 10,
// while 10 and 20 give nothing. Values are compared as doubles, so an integer 10 agrees with 10.0.
std::optional<QVariant> PLChartController::axisBound(const char* key) const
{
    // Charts that compute the bound from their data are passed over.
    std::optional<QVariant> found;
    for (const TSChart* chart : charts()) {
        const QVariant value = readValue(chart, Part::View, key);
        if (!value.isValid() || value.isNull())
            continue;
        if (!found)
            found = value;
        else if (!(value.toDouble() == found->toDouble()))
            return std::nullopt;
    }
    return found;
}

// Blank text writes an invalid variant, which axisBound reads as a bound the chart computes
// itself.
void PLChartController::setAxisBound(const char* key, const QString& text)
{
    const QString trimmed = text.trimmed();
    QVariant value;
    if (!trimmed.isEmpty()) {
        bool ok = false;
        // The default locale is tried first, so "2,5" works where the comma is the decimal sign;
        // text it refuses gets a second try in the C notation with a point.
        double number = QLocale().toDouble(trimmed, &ok);
        if (!ok)
            number = trimmed.toDouble(&ok);
        // QString's conversion accepts words such as "inf" and "nan", which are no usable axis
        // bounds. Refused text is replaced by the charts' present value through the refresh.
        if (!ok || !std::isfinite(number)) {
            updateContent();
            return;
        }
        value = number;
    }
    setValue(Part::View, key, value, std::string_view(key) == "axisMinimum" ? "Y-Axis Minimum" : "Y-Axis Maximum");
}

// There are three outcomes: the shared text, the localized "None" when no chart has one, or an
// empty string when they differ. Charts are passed over until one has a text; after that, a
// missing one counts as different, so "$" followed by none gives an empty string.
QString PLChartController::affix(Part part, const char* key) const
{
    std::optional<QString> found;
    for (const TSChart* chart : charts()) {
        const QVariant value = readValue(chart, part, key);
        if (!found) {
            if (!value.isNull())
                found = value.toString();
        } else if (value.toString() != *found || value.isNull()) {
            return QString();
        }
    }
    return found.value_or(PLLocalizedString(QStringLiteral("None")));
}

// The comparison uses the same localized word that affix displays, so leaving "None" in the field
// means no prefix or suffix. The undo name depends on the formatter and is the same for both ends.
void PLChartController::setAffix(Part part, const char* key, const QString& text)
{
    // "None" takes the prefix or suffix away.
    const QVariant value = text == PLLocalizedString(QStringLiteral("None")) ? QVariant() : QVariant(text);
    setValue(part, key, value, part == Part::LabelFormat ? "Value Label Format" : "Value Format");
}

void PLChartController::validateShowMenu()
{
    const QList<TSChart*> list = charts();
    // The menu's items are not bound controls, so the rule of the pane's command is asked for them
    // here.
    const bool changes = applies(editCommand());
    for (QAction* item : m_showMenu->actions()) {
        item->setEnabled(changes);
        // Without charts the check marks stay as they were; only the enabled state is refreshed.
        if (list.isEmpty())
            continue;
        // The first chart decides, whatever the others show.
        static const QHash<QString, const char*> keys{
            {QStringLiteral("changeShowCategoryLabels"), "showCategoryLabels"},
            {QStringLiteral("changeShowXGridlines"), "showXGridlines"},
            {QStringLiteral("changeShowValueLabels"), "showValueLabels"},
            {QStringLiteral("changeShowYGridlines"), "showYGridlines"},
            {QStringLiteral("changeShowZeroLine"), "showZeroLine"},
            {QStringLiteral("changeShowPieValues"), "showValues"},
            {QStringLiteral("changeShowPieValuesAsPercentages"), "showValuesAsPercentages"},
        };
        // Setting the mark by code does not emit triggered, so opening the menu changes no chart.
        // A property that is absent converts to false and shows no mark.
        item->setChecked(readValue(list.first(), Part::View, keys.value(item->objectName())).toBool());
    }
}

// Needed whenever rowsAsCategories may have changed, since it swaps the directions in which series
// and categories run. Charts that differ are worded as if their rows were series.
void PLChartController::relabelOrderControls()
{
    // The order controls read in the direction the rows are read.
    const bool categories = flag("rowsAsCategories") == 1;
    // The first index is 1 when rows are categories, the second is the pop-up's index. With rows
    // as categories, item 1 reads "series right to left" and "categories bottom to top".
    const char* const series[2][2] = {{"series top to bottom", "series bottom to top"}, {"series left to right", "series right to left"}};
    const char* const kinds[2][2] = {{"categories left to right", "categories right to left"}, {"categories top to bottom", "categories bottom to top"}};
    for (int segment = 0; segment < 2; ++segment) {
        m_seriesOrder->setItemText(segment, PLLocalizedString(QString::fromLatin1(series[categories][segment])));
        m_categoriesOrder->setItemText(segment, PLLocalizedString(QString::fromLatin1(kinds[categories][segment])));
    }
}

// Selects an item by its stored code. Both a missing value and a code that no item carries end in
// index -1, a blank pop-up.
void PLChartController::showCode(QComboBox* box, const std::optional<QVariant>& value)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(value ? box->findData(value->toInt()) : -1);
}
