#pragma once

#include "PLNumberFormatter.h"

#include <QAbstractSpinBox>
#include <optional>

// A length field with its stepper: the number in the user's unit by the field's format, or
// an empty field while the selection's values differ. A typed value counts when editing
// ends (Return, Tab, leaving the field), a step at once; text that is no number brings back
// what was shown.
class PLLengthField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit PLLengthField(QWidget* parent = nullptr);

    std::optional<double> value() const { return m_value; }
    void setValue(std::optional<double> value);
    void setFormatter(const PLNumberFormatter& formatter);
    // The format and the step of the user's unit ("0.## cm", 0.04), taken afresh.
    void followMeasurementUnits();
    const PLNumberFormatter& formatter() const { return m_formatter; }
    void setIncrement(double increment) { m_increment = increment; }
    double increment() const { return m_increment; }
    void setRange(double minimum, double maximum);
    double maximum() const { return m_maximum; }
    // The text part, where the user types.
    QLineEdit* editor() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

signals:
    // The user gave a new value (in the unit).
    void valueEdited(double value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void commitText();
    void showValue();
    double bounded(double value) const;

    PLNumberFormatter m_formatter;
    std::optional<double> m_value;
    double m_increment = 1.0;
    double m_minimum = 0.0;
    double m_maximum = 1.0e6;
};
