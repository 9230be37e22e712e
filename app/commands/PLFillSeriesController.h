#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TSExpression;
class TSSelection;

// The fill series dialog: the direction, the kind of series, its date unit and the start
// value, increment and end value, pre-filled from the selection's own cells where they
// already begin a series. Fill ends it with 1, Cancel with 0.
class PLFillSeriesController : public QDialog {
    Q_OBJECT
public:
    enum Direction { Up = 0, Down = 1, Left = 2, Right = 3 };
    enum Type { Linear = 0, Growth = 1, Date = 2, NoSeries = 3 };

    explicit PLFillSeriesController(QWidget* parent = nullptr);
    ~PLFillSeriesController() override;

    // Chooses the direction and pre-fills the fields; null only lets the selection go.
    void setSelection(TSSelection* selection);
    TSSelection* selection() const { return m_selection.get(); }

    int fill() const;
    int type() const;
    int dateUnit() const;
    // An empty field, or text that is no number (nor date, for the start and end), reads
    // as none; dates as the workbook's day numbers.
    std::optional<double> startValue() const;
    std::optional<double> increment() const;
    std::optional<double> endValue() const;

    // Empty, or a number or date (the increment: a number only).
    bool validateStartValue() const;
    bool validateIncrement() const;
    bool validateEndValue() const;
    bool isStartValueEnabled() const { return m_startValueEnabled; }

    QButtonGroup* fillMatrix() const { return m_fillMatrix; }
    QButtonGroup* typeMatrix() const { return m_typeMatrix; }
    QButtonGroup* dateUnitMatrix() const { return m_dateUnitMatrix; }
    QLabel* dateUnitLable() const { return m_dateUnitLable; }
    QLineEdit* startValueTextField() const { return m_startValueTextField; }
    QLineEdit* incrementTextField() const { return m_incrementTextField; }
    QLineEdit* endValueTextField() const { return m_endValueTextField; }
    QPushButton* fillButton() const { return m_fillButton; }

private:
    void changeType();
    void controlTextDidChange(QLineEdit* field);
    // The constant the field's text is as cell input on the selection's sheet; null for
    // empty text, a formula or nothing the parser reads.
    Ref<TSExpression> parsed(const QLineEdit* field) const;
    std::optional<double> value(const QLineEdit* field, bool datesToo) const;
    bool validate(const QLineEdit* field, bool datesToo) const;
    void preFill();
    void focusIncrement();

    QButtonGroup* m_fillMatrix;
    QButtonGroup* m_typeMatrix;
    QButtonGroup* m_dateUnitMatrix;
    QLabel* m_dateUnitLable;
    QLineEdit* m_startValueTextField;
    QLineEdit* m_incrementTextField;
    QLineEdit* m_endValueTextField;
    QPushButton* m_fillButton;
    Ref<TSSelection> m_selection;
    bool m_startValueEnabled = true;
    bool m_startValueValid = true;
    bool m_incrementValid = true;
    bool m_endValueValid = true;
};
