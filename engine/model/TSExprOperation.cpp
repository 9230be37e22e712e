#include "TSExprOperation.h"

#include "AttributedString.h"
#include "TSExprComparison.h"
#include "TSExprError.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSLocaleEntry.h"

#include <cmath>

namespace {

TSExpression* operandOrNone(TSExpression* expression)
{
    return expression ? expression : TSExprNone::noneExpression();
}

// The text an operand adds to a concatenation.
QString joinedText(const TSExpression* operand, const QString& localeIdentifier)
{
    if (operand->isString() || operand->isBoolean())
        return operand->stringValueWithLocaleIdentifier(localeIdentifier);
    if (operand->isEmpty())
        return QString();
    if (dynamic_cast<const TSExprNumber*>(operand))
        return operand->descriptionWithLocale(operand->documentLocale());
    return TSExprNumber::descriptionWithLocale(operand->documentLocale(), operand->doubleValue());
}

// Both operands' plain numbers, read in the order the typed values read them. The result is
// plain only when finite: otherwise the typed values raise.
bool plainOperands(const TSExpression* first, const TSExpression* second, double& a, double& b)
{
    return first->plainNumber(a) && second->plainNumber(b);
}

} // namespace

TSExprOperation::TSExprOperation(TSExpression* leftExpression, TSExpression* rightExpression)
    : m_left(operandOrNone(leftExpression))
    , m_right(operandOrNone(rightExpression))
{
}

TSExprOperation::~TSExprOperation() = default;

void TSExprOperation::setLeftExpression(TSExpression* expression)
{
    m_left = operandOrNone(expression);
}

void TSExprOperation::setRightExpression(TSExpression* expression)
{
    m_right = operandOrNone(expression);
}

QString TSExprOperation::operant() const
{
    const char* symbol = texts().symbol;
    return symbol ? QString::fromUtf8(symbol) : QString();
}

QString TSExprOperation::operantWithLocale(const QVariantMap& locale) const
{
    const char* spoken = texts().spoken;
    if (spoken && isUniversalAccessLocale(locale))
        return QString::fromUtf8(spoken);
    return operant();
}

double TSExprOperation::finiteResult(double value)
{
    if (!std::isfinite(value))
        TSExprValueRange::sharedInstance()->raiseException();
    return value;
}

bool TSExprOperation::isTime() const
{
    return m_left->isTime() && m_right->isTime();
}

bool TSExprOperation::isMatrix() const
{
    const bool left = m_left->isMatrix();
    const bool right = m_right->isMatrix();
    if (left && right)
        return m_left->matrixSize() == m_right->matrixSize();
    return left || right;
}

_TSSize TSExprOperation::matrixSize() const
{
    if (!isMatrix())
        return TSZeroSize;
    return m_left->isMatrix() ? m_left->matrixSize() : m_right->matrixSize();
}

Ref<TSExpression> TSExprOperation::expressionAtMatrixX(int x, int y) const
{
    const _TSSize size = matrixSize();
    if (size.width < 1 || size.height < 1)
        return Ref<TSExpression>(const_cast<TSExprOperation*>(this));
    const Ref<TSExpression> left = m_left->isMatrix() ? m_left->expressionAtMatrixX(x, y) : m_left;
    const Ref<TSExpression> right = m_right->isMatrix() ? m_right->expressionAtMatrixX(x, y) : m_right;
    Ref<TSExprOperation> element = makeOperation(left.get(), right.get());
    // The element reads the workbook's settings (date offset, locale) as this node does.
    element->setSheet(sheet());
    return element;
}

bool TSExprOperation::isTransient() const
{
    return m_left->isTransient() || m_right->isTransient();
}

bool TSExprOperation::needUpdate() const
{
    return m_left->needUpdate() || m_right->needUpdate();
}

bool TSExprOperation::containsReference() const
{
    return m_left->containsReference() || m_right->containsReference();
}

void TSExprOperation::setCell(TSExpression* cell)
{
    TSExpression::setCell(cell);
    m_left->setCell(cell);
    m_right->setCell(cell);
}

void TSExprOperation::addObserver(TSExpression* cell)
{
    m_left->addObserver(cell);
    m_right->addObserver(cell);
}

void TSExprOperation::updateReference()
{
    m_left->updateReference();
    m_right->updateReference();
}

void TSExprOperation::removeObserver(TSExpression* cell)
{
    m_left->removeObserver(cell);
    m_right->removeObserver(cell);
}

QString TSExprOperation::descriptionWithLocale(const QVariantMap& locale) const
{
    return m_left->descriptionWithLocale(locale) + operantWithLocale(locale) + m_right->descriptionWithLocale(locale);
}

void TSExprOperation::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    m_left->appendAttributedDescription(into, locale);
    appendOwnText(into, operantWithLocale(locale));
    m_right->appendAttributedDescription(into, locale);
}

bool TSExprOperation::containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression) const
{
    return TSExpression::containsExpressionKindOfClass(test, expression) || m_left->containsExpressionKindOfClass(test, expression)
        || m_right->containsExpressionKindOfClass(test, expression);
}

void TSExprOperation::appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const
{
    TSExpression::appendExpressionsKindOfClass(test, into);
    m_left->appendExpressionsKindOfClass(test, into);
    m_right->appendExpressionsKindOfClass(test, into);
}

Ref<TSExpression> TSExprOperation::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    if (this == old)
        return replacement;
    const Ref<TSExpression> left = m_left->replaceExpression(old, replacement);
    const Ref<TSExpression> right = m_right->replaceExpression(old, replacement);
    if (left.get() == m_left.get() && right.get() == m_right.get())
        return Ref<TSExpression>(this);
    return makeOperation(left.get(), right.get());
}

QStringList TSExprOperation::archiveClassChain() const
{
    QStringList chain = TSExpression::archiveClassChain();
    chain.prepend(QStringLiteral("TSExprOperation"));
    if (dynamic_cast<const TSExprComparison*>(this))
        chain.prepend(QStringLiteral("TSExprComparison"));
    const QString kind = QString::fromLatin1(texts().className);
    if (kind != chain.constFirst())
        chain.prepend(kind);
    return chain;
}

void TSExprOperation::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObject(m_left.get(), QStringLiteral("leftExpression"));
    coder.encodeObject(m_right.get(), QStringLiteral("rightExpression"));
}

void TSExprOperation::initWithCoder(KeyedUnarchiver& coder)
{
    DecodingScope scope(this);
    setLeftExpression(decodeChild(coder, QStringLiteral("leftExpression")).get());
    setRightExpression(decodeChild(coder, QStringLiteral("rightExpression")).get());
}

// --- Arithmetic ----------------------------------------------------------------------------

double TSExprAdd::doubleValue() const
{
    const double left = leftExpression()->doubleValue();
    return finiteResult(left + rightExpression()->doubleValue());
}

bool TSExprAdd::plainNumber(double& value) const
{
    double left = 0.0;
    double right = 0.0;
    if (!plainOperands(leftExpression(), rightExpression(), left, right))
        return false;
    value = left + right;
    return std::isfinite(value);
}

const TSExprOperation::Operator& TSExprAdd::texts() const
{
    static const Operator texts{"TSExprAdd", "+", " plus "};
    return texts;
}

double TSExprSub::doubleValue() const
{
    const double left = leftExpression()->doubleValue();
    return finiteResult(left - rightExpression()->doubleValue());
}

bool TSExprSub::plainNumber(double& value) const
{
    double left = 0.0;
    double right = 0.0;
    if (!plainOperands(leftExpression(), rightExpression(), left, right))
        return false;
    value = left - right;
    return std::isfinite(value);
}

const TSExprOperation::Operator& TSExprSub::texts() const
{
    static const Operator texts{"TSExprSub", "-", " minus "};
    return texts;
}

double TSExprMul::doubleValue() const
{
    const double left = leftExpression()->doubleValue();
    return finiteResult(left * rightExpression()->doubleValue());
}

bool TSExprMul::plainNumber(double& value) const
{
    double left = 0.0;
    double right = 0.0;
    if (!plainOperands(leftExpression(), rightExpression(), left, right))
        return false;
    value = left * right;
    return std::isfinite(value);
}

const TSExprOperation::Operator& TSExprMul::texts() const
{
    static const Operator texts{"TSExprMul", "*", " multiplied by "};
    return texts;
}

double TSExprDiv::doubleValue() const
{
    const double divisor = rightExpression()->doubleValue();
    if (divisor == 0.0)
        TSExprDivisionNull::sharedInstance()->raiseException();
    return finiteResult(leftExpression()->doubleValue() / divisor);
}

bool TSExprDiv::plainNumber(double& value) const
{
    double divisor = 0.0;
    double dividend = 0.0;
    if (!plainOperands(rightExpression(), leftExpression(), divisor, dividend))
        return false;
    if (divisor == 0.0)
        return false;
    value = dividend / divisor;
    return std::isfinite(value);
}

const TSExprOperation::Operator& TSExprDiv::texts() const
{
    static const Operator texts{"TSExprDiv", "/", " divided by "};
    return texts;
}

double TSExprPow::doubleValue() const
{
    const double exponent = rightExpression()->doubleValue();
    return finiteResult(std::pow(leftExpression()->doubleValue(), exponent));
}

bool TSExprPow::plainNumber(double& value) const
{
    double exponent = 0.0;
    double base = 0.0;
    if (!plainOperands(rightExpression(), leftExpression(), exponent, base))
        return false;
    value = std::pow(base, exponent);
    return std::isfinite(value);
}

const TSExprOperation::Operator& TSExprPow::texts() const
{
    static const Operator texts{"TSExprPow", "^", " to the power of "};
    return texts;
}

// --- Concatenation -------------------------------------------------------------------------

double TSExprConcat::doubleValue() const
{
    TSExprWrongDataType::sharedInstance()->raiseException();
}

bool TSExprConcat::booleanValue() const
{
    TSExprWrongDataType::sharedInstance()->raiseException();
}

QString TSExprConcat::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QString left = joinedText(leftExpression(), localeIdentifier);
    return left + joinedText(rightExpression(), localeIdentifier);
}

const TSExprOperation::Operator& TSExprConcat::texts() const
{
    static const Operator texts{"TSExprConcat", "&", " ampersand "};
    return texts;
}
