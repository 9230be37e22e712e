#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A left-to-right reader of numbers and literal pieces in a text. Before each read it skips
// white space and newlines; a read that fails leaves the position where it was.
class TSTextScanner {
public:
    explicit TSTextScanner(QStringView text, QChar decimalSeparator = u'.');

    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }
    QStringView text() const { return m_text; }
    // The text from the position on, skipped characters included.
    QStringView rest() const { return m_text.mid(m_position); }

    // True when nothing but skipped characters remains.
    bool isAtEnd() const;
    void skipBlanks();
    // An optional sign and decimal digits; a value beyond the int range saturates and
    // sets overflowed().
    bool scanInt(int* value);
    bool overflowed() const { return m_overflowed; }
    // An optional sign, digits with an optional decimal separator and fraction, and an
    // exponent when one with digits follows ("1e" reads 1 and stops before the "e").
    bool scanDouble(double* value);
    // The literal text (not empty), compared exactly.
    bool scanString(QStringView literal);
    // A run of decimal digits, without skipping blanks first; empty when there is none.
    QStringView scanDigits();
    // The value scanDouble() gives for the characters it collected: "[-]digits[.digits]
    // [e[-]digits]" with "." for the decimal separator.
    static double valueOfCollected(QByteArrayView number);

private:
    QStringView m_text;
    QChar m_decimalSeparator;
    qsizetype m_position = 0;
    bool m_overflowed = false;
};
