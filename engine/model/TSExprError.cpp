#include "TSExprError.h"

#include "AttributedString.h"
#include "Exception.h"
#include "ObjectVariant.h"
#include "TSExprList.h"
#include "TSProcessShared.h"

#include <array>

namespace {

template <typename T>
Ref<T> makeWithUserInfo(const QVariantMap& userInfo)
{
    Ref<T> node = makeRef<T>();
    node->setUserInfo(userInfo);
    return node;
}

// The values both lookups search, in this order; the generic value stands twice, for the
// two kinds without a shared value of their own.
const std::array<TSExprError*, 9>& lookupList()
{
    static const std::array<TSExprError*, 9> list{
        TSExprBrokenReference::sharedInstance(), TSExprDivisionNull::sharedInstance(),
        TSExprError::sharedInstance(),           TSExprError::sharedInstance(),
        TSExprNotAvailable::sharedInstance(),    TSExprNullError::sharedInstance(),
        TSExprWrongDataType::sharedInstance(),   TSExprWrongName::sharedInstance(),
        TSExprValueRange::sharedInstance(),
    };
    return list;
}

} // namespace

TSExprError::TSExprError() = default;

TSExprError::~TSExprError() = default;

TSExprError* TSExprError::sharedInstance()
{
    static TSExprError* const shared = keepForProcess(new TSExprError);
    return shared;
}

const TSExprError::Texts& TSExprError::texts() const
{
    static const Texts texts{"TSExprError", "#ERROR!", "UnknownError", "Unknown error!"};
    return texts;
}

QString TSExprError::errorString() const
{
    return QString::fromLatin1(texts().errorString);
}

QString TSExprError::exceptionName() const
{
    return QString::fromLatin1(texts().exceptionName);
}

QString TSExprError::reason() const
{
    return QString::fromLatin1(texts().reason);
}

QVariantMap TSExprError::userInfo() const
{
    QVariantMap info = m_userInfo;
    info.insert(TSExprErrorKey, objectVariant(const_cast<TSExprError*>(this)));
    return info;
}

void TSExprError::setUserInfo(const QVariantMap& userInfo)
{
    m_userInfo = userInfo;
}

void TSExprError::raiseException() const
{
    throw Exception(exceptionName(), reason(), userInfo());
}

TSExprError* TSExprError::expressionWithName(const QString& exceptionName)
{
    for (TSExprError* node : lookupList())
        if (node->exceptionName() == exceptionName)
            return node;
    return TSExprNotAvailable::sharedInstance();
}

TSExprError* TSExprError::expressionWithErrorString(const QString& errorString)
{
    // Every error text begins with "#"; the texts are compared as they are stored.
    if (!errorString.startsWith(u'#'))
        return nullptr;
    for (TSExprError* node : lookupList())
        if (errorString == QLatin1StringView(node->texts().errorString))
            return node;
    return nullptr;
}

TSExprError* TSExprError::errorFromException(const Exception& exception)
{
    return variantObject<TSExprError>(exception.userInfo().value(TSExprErrorKey));
}

TSExprError* TSExprError::error() const
{
    return const_cast<TSExprError*>(this);
}

bool TSExprError::isString() const
{
    raiseException();
}

QString TSExprError::stringValueWithLocaleIdentifier(const QString&) const
{
    raiseException();
}

bool TSExprError::isNumber() const
{
    raiseException();
}

double TSExprError::doubleValue() const
{
    raiseException();
}

bool TSExprError::booleanValue() const
{
    raiseException();
}

bool TSExprError::isDate() const
{
    raiseException();
}

QDateTime TSExprError::dateValue() const
{
    raiseException();
}

QString TSExprError::descriptionWithLocale(const QVariantMap&) const
{
    return errorString();
}

QString TSExprError::content() const
{
    return literalContent();
}

QStringList TSExprError::archiveClassChain() const
{
    QStringList chain = TSExpression::archiveClassChain();
    chain.prepend(QStringLiteral("TSExprError"));
    const QString kind = QString::fromLatin1(texts().className);
    if (kind != chain.constFirst())
        chain.prepend(kind);
    return chain;
}

// --- Kinds with a shared value -------------------------------------------------------------

TSExprBrokenReference* TSExprBrokenReference::sharedInstance()
{
    static TSExprBrokenReference* const shared = keepForProcess(new TSExprBrokenReference);
    return shared;
}

const TSExprError::Texts& TSExprBrokenReference::texts() const
{
    static const Texts texts{"TSExprBrokenReference", "#REF!", "BrokenReference", "Broken reference!"};
    return texts;
}

TSExprWrongDataType* TSExprWrongDataType::sharedInstance()
{
    static TSExprWrongDataType* const shared = keepForProcess(new TSExprWrongDataType);
    return shared;
}

Ref<TSExprWrongDataType> TSExprWrongDataType::wrongDataTypeWithUserInfo(const QVariantMap& userInfo)
{
    return makeWithUserInfo<TSExprWrongDataType>(userInfo);
}

const TSExprError::Texts& TSExprWrongDataType::texts() const
{
    static const Texts texts{"TSExprWrongDataType", "#VALUE!", "WrongDataType", "Wrong data type!"};
    return texts;
}

TSExprDivisionNull* TSExprDivisionNull::sharedInstance()
{
    static TSExprDivisionNull* const shared = keepForProcess(new TSExprDivisionNull);
    return shared;
}

const TSExprError::Texts& TSExprDivisionNull::texts() const
{
    static const Texts texts{"TSExprDivisionNull", "#DIV/0!", "DivisionNull", "Division Null!"};
    return texts;
}

TSExprValueRange* TSExprValueRange::sharedInstance()
{
    static TSExprValueRange* const shared = keepForProcess(new TSExprValueRange);
    return shared;
}

Ref<TSExprValueRange> TSExprValueRange::valueRangeWithUserInfo(const QVariantMap& userInfo)
{
    return makeWithUserInfo<TSExprValueRange>(userInfo);
}

const TSExprError::Texts& TSExprValueRange::texts() const
{
    static const Texts texts{"TSExprValueRange", "#NUM!", "ValueRange", "Wrong range overflow!"};
    return texts;
}

TSExprNullError* TSExprNullError::sharedInstance()
{
    static TSExprNullError* const shared = keepForProcess(new TSExprNullError);
    return shared;
}

const TSExprError::Texts& TSExprNullError::texts() const
{
    static const Texts texts{"TSExprNullError", "#NULL!", "Null", "Areas do not intersect!"};
    return texts;
}

TSExprWrongName* TSExprWrongName::sharedInstance()
{
    static TSExprWrongName* const shared = keepForProcess(new TSExprWrongName);
    return shared;
}

Ref<TSExprWrongName> TSExprWrongName::wrongNameWithUserInfo(const QVariantMap& userInfo)
{
    return makeWithUserInfo<TSExprWrongName>(userInfo);
}

const TSExprError::Texts& TSExprWrongName::texts() const
{
    static const Texts texts{"TSExprWrongName", "#NAME?", "WrongName", "Wrong function or range name!"};
    return texts;
}

TSExprNotAvailable* TSExprNotAvailable::sharedInstance()
{
    static TSExprNotAvailable* const shared = keepForProcess(new TSExprNotAvailable);
    return shared;
}

Ref<TSExprNotAvailable> TSExprNotAvailable::notAvailableWithUserInfo(const QVariantMap& userInfo)
{
    return makeWithUserInfo<TSExprNotAvailable>(userInfo);
}

const TSExprError::Texts& TSExprNotAvailable::texts() const
{
    static const Texts texts{"TSExprNotAvailable", "#N/A!", "NotAvailable", "Argument not available!"};
    return texts;
}

// --- Kinds made per call -----------------------------------------------------------------

TSExprCallError::TSExprCallError(const QString& name, TSExprList* parameter)
    : m_name(name)
    , m_parameter(parameter)
{
}

TSExprCallError::~TSExprCallError() = default;

void TSExprCallError::setParameter(TSExprList* parameter)
{
    m_parameter = parameter;
}

QString TSExprCallError::reason() const
{
    return TSExprError::reason().arg(m_name);
}

QString TSExprCallError::descriptionWithLocale(const QVariantMap& locale) const
{
    if (!m_parameter)
        return m_name + QStringLiteral("()");
    return m_name + QLatin1Char('(') + m_parameter->descriptionWithLocale(locale) + QLatin1Char(')');
}

void TSExprCallError::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    appendOwnText(into, m_name + QLatin1Char('('));
    if (m_parameter)
        m_parameter->appendAttributedDescription(into, locale);
    appendOwnText(into, QStringLiteral(")"));
}

QString TSExprCallError::content() const
{
    return TSExpression::content();
}

void TSExprCallError::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeObject(m_parameter.get(), QStringLiteral("parameter"));
}

void TSExprCallError::initWithCoder(KeyedUnarchiver& coder)
{
    DecodingScope scope(this);
    m_name = coder.decodeString(QStringLiteral("name"));
    const Ref<TSExpression> parameter = decodeChild(coder, QStringLiteral("parameter"));
    m_parameter = dynamic_cast<TSExprList*>(parameter.get());
    if (parameter && !m_parameter)
        throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("The \"parameter\" of %1 is not an argument list").arg(archiveClassName()));
}

TSExprFuncNotAvailable::TSExprFuncNotAvailable(const QString& name, TSExprList* parameter)
    : TSExprCallError(name, parameter)
{
}

Ref<TSExprFuncNotAvailable> TSExprFuncNotAvailable::functionNotAvailableWithName(const QString& name, TSExprList* parameter)
{
    return makeRef<TSExprFuncNotAvailable>(name, parameter);
}

const TSExprError::Texts& TSExprFuncNotAvailable::texts() const
{
    static const Texts texts{"TSExprFuncNotAvailable", "#NAME?", "FunctionNotAvailable", "The function '%1' is not available!"};
    return texts;
}

TSExprWrongNumberOfArguments::TSExprWrongNumberOfArguments(const QString& name, TSExprList* parameter)
    : TSExprCallError(name, parameter)
{
}

Ref<TSExprWrongNumberOfArguments> TSExprWrongNumberOfArguments::wrongNumberOfArgumentsWithName(const QString& name,
                                                                                             TSExprList* parameter)
{
    return makeRef<TSExprWrongNumberOfArguments>(name, parameter);
}

const TSExprError::Texts& TSExprWrongNumberOfArguments::texts() const
{
    static const Texts texts{"TSExprWrongNumberOfArguments", "#ARG!", "WrongNumberOfArguments",
                             "The function '%1' has a wrong number of arguments!"};
    return texts;
}
