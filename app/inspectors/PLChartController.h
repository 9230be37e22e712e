#pragma once

#include "PLBasisController.h"
#include "RefCounted.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TSChart;

// The Charts pane: kind, data range and its reading, colour scheme, value axis, pie
// rotation, what is drawn, and the number formats of the axis labels and pie values of the
// selected charts. A change goes to every selected chart, each with its own undo record,
// so that one undo puts each chart back to what it had.
class PLChartController : public PLBasisController {
    Q_OBJECT
public:
    // Where a setting lives: the chart, its view, or one of its two number formats.
    enum class Part { Chart, View, LabelFormat, ValueFormat };

    PLChartController();
    ~PLChartController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void updateContent() override;
    void close() override;

    QList<TSChart*> charts() const;
    // The value all selected charts agree on; nothing when they differ or there are none.
    std::optional<QVariant> agreedValue(Part part, const char* key) const;
    // Writes the value to every selected chart and names the step.
    void setValue(Part part, const char* key, const QVariant& value, const char* undoName);

    // --- Keys read and written through the controls
    int chartType() const; // -1 when the kinds differ
    void setChartType(int code);
    // "Pie", "Axis" or "Multi".
    QString labelsAndAxisTab() const;
    std::optional<QString> chartDataRange() const;
    // A range typed without "="; anything that is not a range changes nothing.
    void setChartDataRange(const QString& text);
    // 1, 0, or -1 for mixed; a mixed state set moves its box on to a definite one.
    int flag(const char* key) const;
    void setFlag(const char* key, int state);
    std::optional<QVariant> axisBound(const char* key) const;
    void setAxisBound(const char* key, const QString& text);
    // The text of a format's prefix or suffix; "None" when no chart has one.
    QString affix(Part part, const char* key) const;
    void setAffix(Part part, const char* key, const QString& text);
    // The seven show items and their state, read from the first chart.
    QMenu* showMenu() const { return m_showMenu; }
    void validateShowMenu();

    // The kinds offered, in menu order.
    static const QList<int>& chartTypes();

    QComboBox* chartTypePopUp() const { return m_kind; }
    QComboBox* colorShemePopUp() const { return m_scheme; }
    QLineEdit* chartDataRangeField() const { return m_range; }
    QCheckBox* firstRowAsLabelButton() const { return m_firstRow; }
    QCheckBox* firstColumnAsLabelButton() const { return m_firstColumn; }
    QRadioButton* rowsAsSeriesButton() const { return m_rowsAsSeries; }
    QRadioButton* rowsAsCategoriesButton() const { return m_rowsAsCategories; }
    QComboBox* seriesOrderControl() const { return m_seriesOrder; }
    QComboBox* categoriesOrderControl() const { return m_categoriesOrder; }
    QStackedWidget* labelAndAxisTabView() const { return m_tabs; }
    QLineEdit* axisMinimumField() const { return m_axisMinimum; }
    QLineEdit* axisMaximumField() const { return m_axisMaximum; }
    QSpinBox* axisStepsField() const { return m_axisSteps; }
    QSpinBox* rotationField() const { return m_rotation; }
    QLineEdit* valueLabelPrefixField() const { return m_labelPrefix; }
    QLineEdit* valueLabelSuffixField() const { return m_labelSuffix; }
    QComboBox* valueLabelFormatSeparatorPopUp() const { return m_labelSeparator; }
    QSpinBox* valueLabelDecimalsField() const { return m_labelDecimals; }
    QComboBox* valueLabelFormatZeroFormatPopUp() const { return m_labelZero; }
    QLineEdit* valuePrefixField() const { return m_valuePrefix; }
    QLineEdit* valueSuffixField() const { return m_valueSuffix; }
    QComboBox* valueFormatSeparatorPopUp() const { return m_valueSeparator; }
    QSpinBox* valueDecimalsField() const { return m_valueDecimals; }

private:
    void relabelOrderControls();
    void showCode(QComboBox* box, const std::optional<QVariant>& value);

    QComboBox* m_kind = nullptr;
    QComboBox* m_scheme = nullptr;
    QLineEdit* m_range = nullptr;
    QCheckBox* m_firstRow = nullptr;
    QCheckBox* m_firstColumn = nullptr;
    QRadioButton* m_rowsAsSeries = nullptr;
    QRadioButton* m_rowsAsCategories = nullptr;
    QComboBox* m_seriesOrder = nullptr;
    QComboBox* m_categoriesOrder = nullptr;
    QStackedWidget* m_tabs = nullptr;
    QLineEdit* m_axisMinimum = nullptr;
    QLineEdit* m_axisMaximum = nullptr;
    QSpinBox* m_axisSteps = nullptr;
    QSpinBox* m_rotation = nullptr;
    QLineEdit* m_labelPrefix = nullptr;
    QLineEdit* m_labelSuffix = nullptr;
    QComboBox* m_labelSeparator = nullptr;
    QSpinBox* m_labelDecimals = nullptr;
    QComboBox* m_labelZero = nullptr;
    QLineEdit* m_valuePrefix = nullptr;
    QLineEdit* m_valueSuffix = nullptr;
    QComboBox* m_valueSeparator = nullptr;
    QSpinBox* m_valueDecimals = nullptr;
    QToolButton* m_showButton = nullptr;
    QMenu* m_showMenu = nullptr;
    QMetaObject::Connection m_contextConnection;
    bool m_refreshing = false;
    bool m_closed = false;
};
