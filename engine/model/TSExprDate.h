#pragma once

#include "TSExpression.h"

// A date literal, possibly with a time of day. It answers as a number through the
// workbook's serial day numbers (read through the sheet at each call) and prints with the
// locale's short date format, or its short date-and-time format when the time of day is
// not midnight; the internal locale, and a literal typed with a fraction of a second, add
// the milliseconds without trailing zeros.
class TSExprDate : public TSExpression {
public:
    explicit TSExprDate(const QDateTime& date = QDateTime());
    static Ref<TSExprDate> dateWithCalendarDate(const QDateTime& date);

    const QDateTime& date() const { return m_date; }
    void setDate(const QDateTime& date) { m_date = date; }
    bool hasMilliseconds() const { return m_hasMilliseconds; }
    void setHasMilliseconds(bool hasMilliseconds) { m_hasMilliseconds = hasMilliseconds; }

    bool isResult() const override { return true; }
    bool isReusable() const override { return true; }
    bool isDate() const override { return true; }
    bool isNumber() const override { return true; }
    double doubleValue() const override;
    QDateTime dateValue() const override { return m_date; }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString content() const override;

    QStringList archiveClassChain() const override;
    // "date" (a date object) and "hasMilliseconds"; a time uses the same keys.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    // The locale's separator before fractions of a second, and whether F gets one.
    static QString millisecondSeparator(const QVariantMap& locale);
    bool printsMilliseconds(const QVariantMap& locale) const;

private:
    QDateTime m_date;
    bool m_hasMilliseconds = false;
};

// A time of day (a serial number from 0 to 1) or a duration (any serial number). It prints
// with the locale's time format, whose elapsed-hour codes "[#]", "[##]", "[*]" and "[**]"
// show the total hours (so 1.5 days prints 36:00:00), and with a leading "-" when negative.
class TSExprTime : public TSExprDate {
public:
    explicit TSExprTime(const QDateTime& date = QDateTime());
    static Ref<TSExprTime> dateWithCalendarDate(const QDateTime& date);

    bool isTime() const override { return true; }
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    // Always a new time node, so that a rewritten tree does not share the literal.
    Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement) override;

    QStringList archiveClassChain() const override;
};
