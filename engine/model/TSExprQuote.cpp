#include "TSExprQuote.h"

#include "TSDateSerial.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSLiteralReader.h"

namespace {

const QString DoubledQuote = QStringLiteral("\"\"");
const QString Quote = QStringLiteral("\"");

} // namespace

QString TSExprQuote::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    QString text = expression()->stringValueWithLocaleIdentifier(localeIdentifier);
    if (text.contains(DoubledQuote))
        text.replace(DoubledQuote, Quote);
    return text;
}

Ref<TSExpression> TSExprQuote::literal() const
{
    const TSLiteralReader reader(documentLocale());
    Ref<TSExpression> value = reader.parseLiteral(expression()->stringValueWithLocaleIdentifier(QString()), dateOffset());
    if (value)
        value->setSheet(sheet());
    return value;
}

bool TSExprQuote::isBoolean() const
{
    if (!expression()->isString())
        return expression()->isBoolean();
    if (TSExprBoolean::booleanWithString(stringValueWithLocaleIdentifier(QString()), documentLocale()))
        return true;
    return expression()->isBoolean();
}

bool TSExprQuote::booleanValue() const
{
    if (expression()->isString()) {
        if (TSExprBoolean* boolean = TSExprBoolean::booleanWithString(stringValueWithLocaleIdentifier(QString()), documentLocale()))
            return boolean->booleanValue();
    }
    return expression()->booleanValue();
}

bool TSExprQuote::isNumber() const
{
    if (!expression()->isString())
        return expression()->isNumber();
    if (Ref<TSExpression> value = literal())
        return value->isNumber();
    return expression()->isNumber();
}

double TSExprQuote::doubleValue() const
{
    if (!expression()->isString())
        return expression()->doubleValue();
    const double offset = dateOffset();
    const TSLiteralReader reader(documentLocale());
    if (Ref<TSExprDate> date = reader.parseDateFromString(expression()->stringValueWithLocaleIdentifier(QString()), offset))
        return doubleValueWithDateOffset(date->date(), offset);
    if (Ref<TSExpression> value = literal())
        return value->doubleValue();
    return expression()->doubleValue();
}

QDateTime TSExprQuote::dateValue() const
{
    return TSExpression::dateValue();
}

const TSExprWrapper::Wrap& TSExprQuote::texts() const
{
    static const Wrap texts{"TSExprQuote", "\"\"", "quote %1 quote"};
    return texts;
}
