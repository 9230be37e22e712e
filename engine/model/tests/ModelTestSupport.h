#pragma once

// Locale dictionaries and stand-in nodes shared by the model tests.

#include "TSChangeController.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExpression.h"
#include "TSLocaleEntry.h"

#include "QtTestPrinters.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <ostream>

inline void PrintTo(const QDateTime& date, std::ostream* out)
{
    *out << date.toString(Qt::ISODateWithMs).toStdString();
}

namespace modeltest {

// The dictionary formulas are stored with.
inline const QVariantMap& internalLocale()
{
    return TSLocale::internalLocale();
}

// A German dictionary as the locale dictionaries make one for "de_DE".
inline QVariantMap germanLocale()
{
    return {
        {TSLocaleType, "de_DE"},
        {TSArgumentSeparator, ";"},
        {TSDateSeparator, "."},
        {TSTimeSeparator, ":"},
        {TSMillisecondSeparator, ","},
        {NSDecimalSeparator, ","},
        {NSThousandsSeparator, "."},
        {NSDateTimeOrdering, "DMYH"},
        {NSShortDateFormatString, "%d.%m.%Y"},
        {NSShortTimeDateFormatString, "%d.%m.%Y %H:%M:%S"},
        {NSTimeFormatString, "[##]:%M:%S"},
        {TSMinusSign, "-"},
        {TSNegativePrefix, "-"},
        {TSNegativeSuffix, ""},
        {TSTwoDigitsYear, 29},
        {TSLocalizeFunctions, "YES"},
    };
}

// A user dictionary with a 12-hour time format.
inline QVariantMap twelveHourLocale(const QString& timeFormat)
{
    QVariantMap locale = internalLocale();
    locale[TSLocaleType] = "en_US";
    locale[NSShortTimeDateFormatString] = "%m/%d/%Y %I:%M:%S %p";
    locale[NSTimeFormatString] = timeFormat;
    return locale;
}

// A node with one fixed reading, for the kinds no class of this layer provides yet.
class StandIn : public TSExpression {
public:
    enum Kind { Empty, EmptyCell };
    explicit StandIn(Kind kind) : m_kind(kind) {}
    bool isEmpty() const override { return true; }
    // An empty cell also reads as the number 0.
    bool isNumber() const override { return m_kind == EmptyCell; }
    double doubleValue() const override { return m_kind == EmptyCell ? 0.0 : TSExpression::doubleValue(); }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }
    QString descriptionWithLocale(const QVariantMap&) const override { return QString(); }

private:
    Kind m_kind;
};

// child + 1: an operation that asks its operand for a number.
class PlusOne : public TSExpression {
public:
    explicit PlusOne(TSExpression* child) : m_child(child) {}
    bool isNumber() const override { return true; }
    double doubleValue() const override { return m_child->doubleValue() + 1.0; }

private:
    Ref<TSExpression> m_child;
};

// a / b, raising the shared "#DIV/0!" for a zero divisor.
class Quotient : public TSExpression {
public:
    Quotient(double a, double b) : m_a(a), m_b(b) {}
    bool isNumber() const override { return true; }
    double doubleValue() const override
    {
        if (m_b == 0.0)
            TSExprDivisionNull::sharedInstance()->raiseException();
        return m_a / m_b;
    }

private:
    double m_a, m_b;
};

// An argument list of number literals.
inline Ref<TSExprList> argumentList(std::initializer_list<double> values)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (double v : values)
        list->addExpression(TSExprNumber::numberWithDouble(v).get());
    return list;
}

// A cell as far as the relay sees one: it registers with the controller and is evaluated.
class StubCell : public TSExpression {
public:
    explicit StubCell(QString name) : m_name(std::move(name)) {}
    bool isCell() const override { return true; }
    void executeExpression() override { ++executions; }
    Ref<TSChangeController> makeChangeController() override
    {
        return controllerFactory ? controllerFactory() : TSExpression::makeChangeController();
    }
    // This cell reads `source` (a reference or another cell).
    void readFrom(TSExpression* source) { source->Observable::addObserver(this, ObservationKey::value()); }
    QString descriptionWithLocale(const QVariantMap&) const override { return m_name; }

    int executions = 0;
    std::function<Ref<TSChangeController>()> controllerFactory;

private:
    QString m_name;
};

// A reference inside a formula: it relays changes of its target; its trigger is the target.
class StubReference : public TSExpression {
public:
    explicit StubReference(TSExpression* target) : m_target(target)
    {
        target->Observable::addObserver(this, ObservationKey::value());
    }
    ~StubReference() override { m_target->Observable::removeObserver(this); }
    TSExpression* trigger() override { return m_target; }
    QString descriptionWithLocale(const QVariantMap&) const override { return QStringLiteral("ref"); }

private:
    TSExpression* m_target;
};

} // namespace modeltest
