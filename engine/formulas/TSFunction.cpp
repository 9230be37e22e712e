/*
 * Gives function nodes their shared behaviour: they own an argument list, read arguments from it
 * in typed form, and raise errors that name the call and the argument. The typed accessors and
 * validators reach the list through expressionAtIndex, which also covers a call without arguments.
 * Questions about the tree, observers, descriptions and archiving are mostly passed on to the
 * list. Criterion texts are parsed once and kept in m_criteria, a cache that setParameter empties
 * and setCell keeps on the right sheet. Tree rewrites build a new node through makeFunction, which
 * the concrete classes override.
 */
#include "TSFunction.h"

#include "AttributedString.h"
#include "Exception.h"
#include "KeyedArchiver.h"
#include "ObjectVariant.h"
#include "StringTable.h"
#include "TSExprComparison.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExpressionMatrix.h"
#include "TSLiteralReader.h"
#include "TSLocale.h"
#include "TSLocaleEntry.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

using MakeComparison = Ref<TSExpression> (*)(TSExpression* right);

// Fits the two-operand factory of a comparison class to MakeComparison, so that the table below
// can hold plain function pointers. The left side is the none expression, a place for the value
// that is tested later.
template <typename T>
Ref<TSExpression> comparisonWith(TSExpression* right)
{
    return T::operationWithLeftExpression(TSExprNone::noneExpression(), right);
}

// The comparison operator a criterion text starts with, longest first.
struct CriterionOperator {
    const char16_t* text;
    MakeComparison make;
};
// The first matching prefix wins, so the order counts: with ">" ahead of ">=", the text ">=10"
// would become a greater-than whose operand is "=10".
const CriterionOperator CriterionOperators[] = {
    {u">=", comparisonWith<TSExprGreaterThanOrEqual>},
    {u"<=", comparisonWith<TSExprLessThanOrEqual>},
    {u"<>", comparisonWith<TSExprNotEqual>},
    {u"!=", comparisonWith<TSExprNotEqual>},
    {u"=", comparisonWith<TSExprEqual>},
    {u">", comparisonWith<TSExprGreaterThan>},
    {u"<", comparisonWith<TSExprLessThan>},
};

// What a criterion text reads as, or nullptr when it reads as plain text.
Ref<TSExpression> criterionWithString(const QString& text, const TSLiteralReader& reader, double dateOffset)
{
    // Spaces around the text and after the operator do not matter: " >= 10 " gives the operator
    // ">=" and the operand "10".
    const QString trimmed = text.trimmed();
    for (const CriterionOperator& op : CriterionOperators) {
        const QStringView opText(op.text);
        if (!trimmed.startsWith(opText))
            continue;
        const QString operand = trimmed.mid(opText.size()).trimmed();
        // An operator with nothing after it is plain text. The search ends here, so ">=" is not
        // tried again as ">" with the operand "=".
        if (operand.isEmpty())
            return nullptr;
        Ref<TSExpression> literal = reader.parseLiteral(operand, dateOffset);
        // An operand that is no literal is compared as text: "<>abc" becomes a not-equal with the
        // string "abc" on its right.
        if (!literal)
            literal = TSExprString::stringWithString(operand);
        return op.make(literal.get());
    }
    return reader.parseLiteral(trimmed, dateOffset);
}

} // namespace

TSFunction::TSFunction(TSExprList* parameter)
    : m_parameter(parameter)
{
}

// Defined here, where TSExprList is a complete type; the header only declares it.
TSFunction::~TSFunction() = default;

QString TSFunction::functionNameWithLocale(const QString& intName, const QVariantMap& locale)
{
    // Both switches must be on, the global setting and the dictionary entry. A dictionary without
    // the entry gives an empty string, which is not "YES", and so the internal name.
    if (TSLocale::localizeFunctions() && locale.value(TSLocalizeFunctions).toString() == QLatin1String("YES"))
        return StringTable::localizedString(QStringLiteral("Functions"), intName);
    return intName;
}

Ref<TSFunction> TSFunction::makeFunction(TSExprList* parameter) const
{
    // The base can only make a plain TSFunction. A concrete class overrides this through
    // TS_FUNCTION_CLASS, otherwise replaceExpression would turn its node into a bare base node.
    return makeRef<TSFunction>(parameter);
}

void TSFunction::setParameter(TSExprList* parameter)
{
    // Setting the same list again changes nothing and keeps the criteria already read.
    if (parameter == m_parameter.get())
        return;
    m_parameter = parameter;
    // The entries are keyed by argument index and so belong to the old list.
    m_criteria.reset();
}

int TSFunction::count() const
{
    return m_parameter ? m_parameter->count() : 0;
}

TSExpression* TSFunction::expressionAtIndex(int index) const
{
    // Only the null list is handled here; an index outside an existing list is left to the list
    // itself.
    if (!m_parameter)
        throw Exception(Exception::RangeError, QStringLiteral("%1 - Invalid index:%2 (no arguments)").arg(archiveClassName()).arg(index));
    return m_parameter->expressionAtIndex(index);
}

// --- Argument accessors

double TSFunction::doubleValueAtIndex(int index) const
{
    const TSExpression* argument = expressionAtIndex(index);
    // Asked before the number test, which would otherwise turn an error that is no number into a
    // quiet 0.
    if (argument->isError())
        raiseErrorOf(argument);
    if (argument->isEmpty() || !argument->isNumber())
        return 0.0;
    return argument->doubleValue();
}

QList<double> TSFunction::doubleValuesAtIndex(int index, bool notEmpty, bool onlyNumber) const
{
    const QList<Ref<TSExpression>> members = expressionsAtIndex(index);
    QList<double> values;
    values.reserve(members.size());
    for (const Ref<TSExpression>& member : members) {
        // Stands ahead of both filters, so that neither flag can drop an error. With both flags
        // set, the members 3, empty, "x" and 5 give 3 and 5.
        if (member->isError())
            raiseErrorOf(member.get());
        if (notEmpty && member->isEmpty())
            continue;
        if (onlyNumber && !member->isNumber())
            continue;
        values.append(member->doubleValue());
    }
    return values;
}

QString TSFunction::stringValueAtIndex(int index, const QString& localeIdentifier) const
{
    const TSExpression* argument = expressionAtIndex(index);
    const QString text = argument->stringValueWithLocaleIdentifier(localeIdentifier);
    // Tests for null and not for empty, so an empty text that is not null is still returned as a
    // text.
    if (!text.isNull()) {
        if (argument->isString() || argument->isBoolean())
            return text;
        // A node that has a text but is neither text nor boolean is written from its number, not
        // from the text it shows: a value shown as "1,234.50" gives "1234.5".
        return QString::number(argument->doubleValue(), 'g', QLocale::FloatingPointShortest);
    }
    if (argument->isNumber())
        return TSExprNumber::descriptionWithLocale(TSLocale::defaultLocale(), argument->doubleValue());
    return QString();
}

QList<Ref<TSExpression>> TSFunction::expressionsAtIndex(int index) const
{
    return expressionAtIndex(index)->allExpressions();
}

QList<Ref<TSExpression>> TSFunction::numberExpressionsAtIndex(int index) const
{
    QList<Ref<TSExpression>> members = expressionsAtIndex(index);
    // Filters by exclusion and not by isNumber, so the caller still has to deal with errors and
    // empty members.
    members.removeIf([](const Ref<TSExpression>& member) { return member->isString() || member->isBoolean(); });
    return members;
}

Ref<TSExpression> TSFunction::criteriaAtIndex(int index) const
{
    TSExpression* argument = expressionAtIndex(index);
    if (!argument->isString())
        return Ref<TSExpression>(argument);
    // Read on every call, because the text is part of the cache key: a referenced cell may show
    // another criterion than last time.
    const QString text = argument->stringValueWithLocaleIdentifier(QString());
    if (!m_criteria)
        m_criteria = std::make_unique<QList<Criterion>>();
    for (const Criterion& criterion : *m_criteria) {
        // An entry with a null node records that the text was read and is plain text. "abc" is
        // therefore parsed once, and later calls return the argument itself.
        if (criterion.index == index && criterion.text == text)
            return criterion.node ? criterion.node : Ref<TSExpression>(argument);
    }
    Ref<TSExpression> node = criterionWithString(text, TSLiteralReader(documentLocale()), dateOffset());
    // The parsed node is not part of the argument tree, so it has to be given the sheet
    // separately, here and again in setCell.
    if (node)
        node->setSheet(sheet());
    // One entry per argument: a text that changes replaces the one read before.
    m_criteria->removeIf([index](const Criterion& criterion) { return criterion.index == index; });
    m_criteria->append({index, text, node});
    return node ? node : Ref<TSExpression>(argument);
}

Ref<TSExpressionMatrix> TSFunction::expressionMatrixAtIndex(int index) const
{
    TSExpression* argument = expressionAtIndex(index);
    if (argument->isMatrix())
        return argument->expressionMatrix();
    // Wrapping a single value lets callers walk a range and a plain argument with the same code.
    return TSExpressionMatrix::expressionMatrixWithSize(_TSSize{1, 1}, {Ref<TSExpression>(argument)});
}

// --- Validators

QVariantMap TSFunction::errorUserInfo(int index) const
{
    QVariantMap info;
    info.insert(QStringLiteral("class"), archiveClassName());
    info.insert(QStringLiteral("object"), objectVariant(const_cast<TSFunction*>(this)));
    // A negative index stands for an error of the call as a whole, as finiteResult raises it; such
    // an error names no argument.
    if (index >= 0) {
        info.insert(QStringLiteral("index"), index);
        // The index may point past the last argument. It is still reported, but looking up the
        // argument would raise a range error in place of the one being built.
        if (index < count())
            info.insert(QStringLiteral("parameter"), objectVariant(m_parameter->expressionAtIndex(index)));
    }
    return info;
}

void TSFunction::raiseErrorOf(const TSExpression* node)
{
    // A node can count as an error without having an error object to give; the shared error is
    // raised then, so this never returns.
    TSExprError* error = node->error();
    (error ? error : TSExprError::sharedInstance())->raiseException();
}

void TSFunction::raiseWrongDataTypeAtIndex(int index) const
{
    TSExprWrongDataType::wrongDataTypeWithUserInfo(errorUserInfo(index))->raiseException();
}

void TSFunction::raiseValueRangeAtIndex(int index) const
{
    TSExprValueRange::valueRangeWithUserInfo(errorUserInfo(index))->raiseException();
}

void TSFunction::raiseNotAvailableAtIndex(int index) const
{
    TSExprNotAvailable::notAvailableWithUserInfo(errorUserInfo(index))->raiseException();
}

double TSFunction::finiteResult(double value) const
{
    // The result belongs to no single argument, hence the index -1.
    if (!std::isfinite(value))
        raiseValueRangeAtIndex(-1);
    return value;
}

void TSFunction::checkForNumberAtIndex(int index) const
{
    if (expressionAtIndex(index)->isString())
        raiseWrongDataTypeAtIndex(index);
}

void TSFunction::checkForNumberNotZeroIndex(int index) const
{
    // Text is refused first, before its numeric value is asked for. The test for zero after it is
    // exact: 1e-300 passes, while -0.0 is refused like 0.
    checkForNumberAtIndex(index);
    if (expressionAtIndex(index)->doubleValue() == 0.0)
        raiseValueRangeAtIndex(index);
}

void TSFunction::checkForValidNumberAtIndex(int index, int from, int to) const
{
    checkForNumberAtIndex(index);
    // The range applies to the truncated number: for 1 to 7, 7.9 passes as 7 and 0.9 fails as 0.
    // For a range starting at 0, -0.5 passes as 0.
    const int value = truncatedInt(expressionAtIndex(index)->doubleValue());
    if (value < from || value > to)
        raiseValueRangeAtIndex(index);
}

void TSFunction::checkForMatrixAtIndex(int index) const
{
    if (!expressionAtIndex(index)->isMatrix())
        raiseWrongDataTypeAtIndex(index);
}

int TSFunction::truncatedInt(double value)
{
    // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
    // undefined for NaN and for values outside the int range. With the limits in place, 3.9 gives
    // 3, -3.9 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

bool TSFunction::hasArgumentCount(const TSExprList* parameter, int from, int to)
{
    // A null list fails even when from is 0, so a function that may be called without arguments
    // has to test for null itself.
    return parameter && parameter->count() >= from && parameter->count() <= to;
}

TSParameterDescriptions TSFunction::numberParameters(std::initializer_list<const char*> names)
{
    TSParameterDescriptions descriptions;
    for (const char* name : names)
        descriptions.append(TSParameterDescription(TSParameterDescription::Number, QString::fromLatin1(name)));
    return descriptions;
}

// --- Expression protocol

bool TSFunction::isTransient() const
{
    // A call without arguments answers false, here and in the two questions below.
    return m_parameter && m_parameter->isTransient();
}

bool TSFunction::needUpdate() const
{
    return m_parameter && m_parameter->needUpdate();
}

bool TSFunction::containsReference() const
{
    return m_parameter && m_parameter->containsReference();
}

void TSFunction::setCell(TSExpression* cell)
{
    TSExpression::setCell(cell);
    if (m_parameter)
        m_parameter->setCell(cell);
    // The cached criteria hang outside the argument list, so the call above does not reach them.
    // The sheet is read after the base has taken the new cell.
    if (m_criteria) {
        for (const Criterion& criterion : *m_criteria) {
            if (criterion.node)
                criterion.node->setSheet(sheet());
        }
    }
}

void TSFunction::addObserver(TSExpression* cell)
{
    // The function node registers nothing for itself; observation happens in the arguments.
    if (m_parameter)
        m_parameter->addObserver(cell);
}

void TSFunction::removeObserver(TSExpression* cell)
{
    if (m_parameter)
        m_parameter->removeObserver(cell);
}

void TSFunction::updateReference()
{
    if (!m_parameter)
        return;
    for (const Ref<TSExpression>& argument : m_parameter->expressions())
        argument->updateReference();
}

void TSFunction::scheduleUpdateReference() const
{
    QCoreApplication* application = QCoreApplication::instance();
    // A request is dropped while one is pending, so several requests in one event lead to a single
    // update. Without an application object nothing is scheduled.
    if (m_nodeFlags.updateScheduled || !application)
        return;
    // The pending call keeps the node alive until it has run.
    Ref<TSFunction> self(const_cast<TSFunction*>(this));
    self->m_nodeFlags.updateScheduled = true;
    // A queued call runs from the event loop even when it is made on the application's own thread,
    // so the evaluation that asked has returned by then.
    QMetaObject::invokeMethod(
        application,
        [self] {
            // Cleared before the update, so that a request made while updateReference runs queues
            // a new call and is not lost.
            self->m_nodeFlags.updateScheduled = false;
            self->updateReference();
        },
        Qt::QueuedConnection);
}

QString TSFunction::descriptionWithLocale(const QVariantMap& locale) const
{
    const QString name = functionNameWithLocale(functionIntName(), locale);
    const QString arguments = m_parameter ? m_parameter->descriptionWithLocale(locale) : QString();
    if (isUniversalAccessLocale(locale))
        return QStringLiteral(" function %1(%2)").arg(name, arguments);
    return name + u'(' + arguments + u')';
}

void TSFunction::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    if (isUniversalAccessLocale(locale)) {
        TSExpression::appendAttributedDescription(into, locale);
        return;
    }
    appendOwnText(into, functionNameWithLocale(functionIntName(), locale) + u'(');
    if (m_parameter)
        m_parameter->appendAttributedDescription(into, locale);
    appendOwnText(into, QStringLiteral(")"));
}

QList<Ref<TSExpression>> TSFunction::getAllExpressions() const
{
    return m_parameter && m_parameter->count() > 0 ? m_parameter->allExpressions() : QList<Ref<TSExpression>>();
}

bool TSFunction::containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression) const
{
    // The node itself is tested before its arguments, so the outermost match is the one reported.
    if (TSExpression::containsExpressionKindOfClass(test, expression))
        return true;
    return m_parameter && m_parameter->count() > 0 && m_parameter->containsExpressionKindOfClass(test, expression);
}

void TSFunction::appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const
{
    // The node comes before its arguments in the collected list, as the outer call stands before
    // the inner ones.
    TSExpression::appendExpressionsKindOfClass(test, into);
    if (m_parameter)
        m_parameter->appendExpressionsKindOfClass(test, into);
}

Ref<TSExpression> TSFunction::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    if (this == old)
        return replacement;
    if (!m_parameter)
        return Ref<TSExpression>(this);
    const Ref<TSExpression> list = m_parameter->replaceExpression(old, replacement);
    // The same list coming back means nothing was replaced below, and the node is kept along with
    // its cached criteria. Otherwise a new node is made, which starts with no criteria.
    if (list.get() == m_parameter.get())
        return Ref<TSExpression>(this);
    auto* arguments = dynamic_cast<TSExprList*>(list.get());
    // What comes back need not be an argument list. It then becomes the only argument of a new
    // list, because makeFunction takes nothing else.
    Ref<TSExprList> wrapped = arguments ? Ref<TSExprList>(arguments) : TSExprList::createWithExpression(list.get());
    return makeFunction(wrapped.get());
}

QStringList TSFunction::archiveClassChain() const
{
    // The class macros put their own name in front of this: a SUM node gives TSFuncSum,
    // TSFuncMath, TSFunction and then the names of the expression base.
    return QStringList{className()} + TSExpression::archiveClassChain();
}

void TSFunction::encodeWithCoder(KeyedArchiver& coder) const
{
    // The criteria are not stored, since they can be read again from the argument texts.
    coder.encodeObject(m_parameter.get(), QStringLiteral("parameter"));
}

void TSFunction::initWithCoder(KeyedUnarchiver& coder)
{
    DecodingScope scope(this);
    const Ref<TSExpression> parameter = decodeChild(coder, QStringLiteral("parameter"));
    auto* list = dynamic_cast<TSExprList*>(parameter.get());
    // A missing parameter is accepted as a call without arguments; only an object of another class
    // is refused, before anything is set.
    if (parameter && !list)
        throw Exception(KeyedUnarchiver::ExceptionName,
                        QStringLiteral("The \"parameter\" of %1 is not an argument list").arg(archiveClassName()));
    setParameter(list);
}

// --- Comparators

int ascendingSort(const TSExpression* first, const TSExpression* second, void*)
{
    return first->compareDoubleValues(second);
}

int descendingSort(const TSExpression* first, const TSExpression* second, void*)
{
    // Swaps the operands to reverse the order: for 3 and 5 this gives 1, where ascendingSort gives
    // -1.
    return second->compareDoubleValues(first);
}
