#include "TSExprWrapper.h"

#include "AttributedString.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSLocaleEntry.h"

namespace {

TSExpression* childOrNone(TSExpression* expression)
{
    return expression ? expression : TSExprNone::noneExpression();
}

} // namespace

TSExprWrapper::TSExprWrapper(TSExpression* expression)
    : m_expression(childOrNone(expression))
{
}

TSExprWrapper::~TSExprWrapper() = default;

void TSExprWrapper::setExpression(TSExpression* expression)
{
    m_expression = childOrNone(expression);
}

QString TSExprWrapper::wrapString() const
{
    const char* wrap = texts().wrapString;
    return wrap ? QString::fromUtf8(wrap) : QString();
}

const TSExprWrapper::Wrap& TSExprWrapper::texts() const
{
    static const Wrap texts{"TSExprWrapper", nullptr, nullptr};
    return texts;
}

bool TSExprWrapper::isMatrix() const
{
    return m_expression->isMatrix();
}

_TSSize TSExprWrapper::matrixSize() const
{
    return m_expression->matrixSize();
}

Ref<TSExpression> TSExprWrapper::expressionAtMatrixX(int x, int y) const
{
    const Ref<TSExpression> element = m_expression->expressionAtMatrixX(x, y);
    if (!element)
        return nullptr;
    Ref<TSExprWrapper> wrapper = makeWrapper(element.get());
    // The element reads the workbook's settings (date offset, locale) as this node does.
    wrapper->setSheet(sheet());
    return wrapper;
}

bool TSExprWrapper::isTransient() const
{
    return m_expression->isTransient();
}

bool TSExprWrapper::needUpdate() const
{
    return m_expression->needUpdate();
}

bool TSExprWrapper::containsReference() const
{
    return m_expression->containsReference();
}

bool TSExprWrapper::isString() const
{
    return m_expression->isString();
}

QString TSExprWrapper::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return m_expression->stringValueWithLocaleIdentifier(localeIdentifier);
}

bool TSExprWrapper::isBoolean() const
{
    return m_expression->isBoolean();
}

bool TSExprWrapper::booleanValue() const
{
    return m_expression->booleanValue();
}

bool TSExprWrapper::isNumber() const
{
    return m_expression->isNumber();
}

double TSExprWrapper::doubleValue() const
{
    return m_expression->doubleValue();
}

bool TSExprWrapper::isTime() const
{
    return m_expression->isTime();
}

bool TSExprWrapper::isDate() const
{
    return m_expression->isDate();
}

QDateTime TSExprWrapper::dateValue() const
{
    return m_expression->dateValue();
}

void TSExprWrapper::setCell(TSExpression* cell)
{
    TSExpression::setCell(cell);
    m_expression->setCell(cell);
}

void TSExprWrapper::addObserver(TSExpression* cell)
{
    m_expression->addObserver(cell);
}

void TSExprWrapper::updateReference()
{
    m_expression->updateReference();
}

void TSExprWrapper::removeObserver(TSExpression* cell)
{
    m_expression->removeObserver(cell);
}

QString TSExprWrapper::descriptionWithLocale(const QVariantMap& locale) const
{
    const QString child = m_expression->descriptionWithLocale(locale);
    const char* spoken = texts().spoken;
    if (spoken && isUniversalAccessLocale(locale))
        return QString::fromUtf8(spoken).arg(child);
    const QString wrap = wrapString();
    if (wrap.isEmpty())
        return child;
    if (wrap.size() == 1)
        return wrap + child;
    return wrap.at(0) + child + wrap.at(1);
}

void TSExprWrapper::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    if (texts().spoken && isUniversalAccessLocale(locale)) {
        TSExpression::appendAttributedDescription(into, locale);
        return;
    }
    const QString wrap = wrapString();
    if (!wrap.isEmpty())
        appendOwnText(into, wrap.left(1));
    m_expression->appendAttributedDescription(into, locale);
    if (wrap.size() > 1)
        appendOwnText(into, wrap.mid(1, 1));
}

bool TSExprWrapper::containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression) const
{
    return TSExpression::containsExpressionKindOfClass(test, expression) || m_expression->containsExpressionKindOfClass(test, expression);
}

void TSExprWrapper::appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const
{
    TSExpression::appendExpressionsKindOfClass(test, into);
    m_expression->appendExpressionsKindOfClass(test, into);
}

Ref<TSExpression> TSExprWrapper::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    if (this == old)
        return replacement;
    const Ref<TSExpression> child = m_expression->replaceExpression(old, replacement);
    if (child.get() == m_expression.get())
        return Ref<TSExpression>(this);
    return makeWrapper(child.get());
}

QStringList TSExprWrapper::archiveClassChain() const
{
    QStringList chain = TSExpression::archiveClassChain();
    chain.prepend(QStringLiteral("TSExprWrapper"));
    const QString kind = QString::fromLatin1(texts().className);
    if (kind != chain.constFirst())
        chain.prepend(kind);
    return chain;
}

void TSExprWrapper::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObject(m_expression.get(), QStringLiteral("expression"));
}

void TSExprWrapper::initWithCoder(KeyedUnarchiver& coder)
{
    DecodingScope scope(this);
    setExpression(decodeChild(coder, QStringLiteral("expression")).get());
}

// --- Kinds ---------------------------------------------------------------------------------

const TSExprWrapper::Wrap& TSExprBracket::texts() const
{
    static const Wrap texts{"TSExprBracket", "()", "left parenthesis %1 right parenthesis"};
    return texts;
}

double TSExprMinus::doubleValue() const
{
    return -expression()->doubleValue();
}

bool TSExprMinus::plainNumber(double& value) const
{
    if (!expression()->plainNumber(value))
        return false;
    value = -value;
    return true;
}

QDateTime TSExprMinus::dateValue() const
{
    return TSExpression::dateValue();
}

const TSExprWrapper::Wrap& TSExprMinus::texts() const
{
    static const Wrap texts{"TSExprMinus", "-", "minus %1"};
    return texts;
}

const TSExprWrapper::Wrap& TSExprPlus::texts() const
{
    static const Wrap texts{"TSExprPlus", "+", "plus %1"};
    return texts;
}

double TSExprPercent::doubleValue() const
{
    const double value = expression()->doubleValue();
    return value == 0.0 ? value : value / 100.0;
}

bool TSExprPercent::plainNumber(double& value) const
{
    if (!expression()->plainNumber(value))
        return false;
    if (value != 0.0)
        value /= 100.0;
    return true;
}

QString TSExprPercent::descriptionWithLocale(const QVariantMap& locale) const
{
    return expression()->descriptionWithLocale(locale) + QLatin1Char('%');
}

void TSExprPercent::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    expression()->appendAttributedDescription(into, locale);
    appendOwnText(into, QStringLiteral("%"));
}

QString TSExprPercent::content() const
{
    // A typed percentage (5%) is a value; the percentage of anything else is a formula.
    if (dynamic_cast<const TSExprNumber*>(expression()))
        return literalContent();
    return TSExprWrapper::content();
}

const TSExprWrapper::Wrap& TSExprPercent::texts() const
{
    static const Wrap texts{"TSExprPercent", " %", nullptr};
    return texts;
}
