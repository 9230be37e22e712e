/*
 * Holds an optional number and derives the text from it; typed text comes back through commitText
 * when editing ends, while steps change the number directly. These two paths send valueEdited and
 * setValue does not, so filling the field from the selection is not taken for an edit.
 */
#include "PLLengthField.h"

#include "PLUnitFormatter.h"

#include <QLineEdit>
#include <algorithm>

PLLengthField::PLLengthField(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(this, &QAbstractSpinBox::editingFinished, this, &PLLengthField::commitText);
}

void PLLengthField::setValue(std::optional<double> value)
{
    // Stored without bounding; the range applies to steps and typed text.
    m_value = value;
    showValue();
}

void PLLengthField::setFormatter(const PLNumberFormatter& formatter)
{
    m_formatter = formatter;
    showValue();
}

// The stored number is not converted, so after a change of unit the caller has to set the value
// again.
void PLLengthField::followMeasurementUnits()
{
    const PLUnitFormatter& units = PLUnitFormatter::shared();
    m_increment = units.stepperIncrement();
    setFormatter(PLNumberFormatter(units.fieldFormat()));
}

void PLLengthField::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // Keeps the maximum from falling below the minimum, which std::clamp in bounded requires.
    m_maximum = std::max(minimum, maximum);
}

double PLLengthField::bounded(double value) const
{
    return std::clamp(value, m_minimum, m_maximum);
}

void PLLengthField::showValue()
{
    lineEdit()->setText(m_value ? m_formatter.stringFromNumber(*m_value) : QString());
}

void PLLengthField::stepBy(int steps)
{
    // From a mixed selection the steps start at the least value.
    const double from = m_value.value_or(m_minimum);
    // With 1.00 and a step of 0.04, three steps up give 1.12.
    const double to = bounded(from + steps * m_increment);
    m_value = to;
    showValue();
    emit valueEdited(to);
}

QAbstractSpinBox::StepEnabled PLLengthField::stepEnabled() const
{
    if (!isEnabled() || isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    const double value = m_value.value_or(m_minimum);
    // With differing values a step up stays possible even if the range is a single number.
    if (value < m_maximum || !m_value)
        enabled |= StepUpEnabled;
    if (value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

// Invalid is not returned, since that would make the field refuse the keystroke.
QValidator::State PLLengthField::validate(QString& input, int&) const
{
    // Anything may be typed on the way; what ends up no number is given back at the end.
    return input.trimmed().isEmpty() || m_formatter.numberFromString(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void PLLengthField::fixup(QString& input) const
{
    if (!m_formatter.numberFromString(input))
        input = m_value ? m_formatter.stringFromNumber(*m_value) : QString();
}

void PLLengthField::commitText()
{
    const QString text = lineEdit()->text();
    const QString shown = m_value ? m_formatter.stringFromNumber(*m_value) : QString();
    // Leaving an untouched field must change nothing: 1.2345 shown as 1.23 would otherwise be read
    // back as 1.23, losing digits.
    if (text == shown)
        return;
    const std::optional<double> typed = m_formatter.numberFromString(text);
    if (!typed) {
        showValue();
        return;
    }
    m_value = bounded(*typed);
    // Shows the bounded number: 2000000 typed under the default maximum becomes 1000000.
    showValue();
    emit valueEdited(*m_value);
}
