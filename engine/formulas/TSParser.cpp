#include "TSParser.h"

#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprString.h"
#include "TSFormulaBuilder.h"
#include "TSFormulaSyntax.h"
#include "TSLocale.h"
#include "TSReferenceFactory.h"
#include "TSSheet.h"

#include <QHash>
#include <mutex>

namespace {

// Every entry point answers null instead of passing an exception on.
template <typename Parse>
auto guarded(Parse parse) -> decltype(parse())
{
    try {
        return parse();
    } catch (...) {
        return {};
    }
}

bool isInputBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

double dateOffsetOfSheet(const TSSheet* sheet)
{
    return sheet && sheet->document() ? sheet->document()->dateOffset() : TSDocument::DefaultDateOffset;
}

} // namespace

TSParser::TSParser(const QVariantMap& locale)
    : m_locale(locale)
    , m_literals(locale)
{
    initFunctions();
}

TSParser::~TSParser() = default;

TSParser* TSParser::parserWithLocaleIdentifier(const QString& identifier)
{
    static std::mutex mutex;
    static QHash<QString, Ref<TSParser>> parsers;
    std::lock_guard lock(mutex);
    Ref<TSParser>& parser = parsers[identifier];
    if (!parser)
        parser = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier(identifier));
    return parser.get();
}

void TSParser::initFunctions()
{
    setFunctions(TSFunctionRegistry::functionTableWithLocale(m_locale));
}

TSFormulaBuilder* TSParser::formulaBuilder() const
{
    return m_builder ? m_builder : &TSFormulaBuilder::standardBuilder();
}

TSReferenceFactory* TSParser::referenceFactory() const
{
    return m_referenceFactory ? m_referenceFactory : TSReferenceFactory::defaultFactory();
}

Ref<TSExpression> TSParser::parseExpression(const QString& text, TSSheet* sheet) const
{
    return guarded([&] { return parseCellInput(text, sheet); });
}

Ref<TSExpression> TSParser::parseExpression(const QString& text, TSSheet* sheet, bool withBraket,
                                            bool shouldExpression) const
{
    return guarded([&] { return parseFormula(text, sheet, withBraket, shouldExpression, 0).node; });
}

Ref<TSExpression> TSParser::parseNumber(const QString& text) const
{
    return guarded([&] { return m_literals.parseNumber(text); });
}

Ref<TSExpression> TSParser::parseDate(const QString& text, double dateOffset) const
{
    return guarded([&]() -> Ref<TSExpression> { return m_literals.parseDate(text, dateOffset); });
}

Ref<TSExpression> TSParser::parseDateFromString(const QString& text, double dateOffset) const
{
    return guarded([&]() -> Ref<TSExpression> { return m_literals.parseDateFromString(text, dateOffset); });
}

Ref<TSExpression> TSParser::parseCellInput(const QString& text, TSSheet* sheet) const
{
    if (text.isEmpty())
        return nullptr;
    if (text.front() == u'\'') {
        Ref<TSExprString> forced = TSExprString::stringWithString(text.mid(1));
        forced->setQuoted(true);
        return forced;
    }
    qsizetype start = 0;
    while (start < text.size() && isInputBlank(text[start]))
        ++start;
    const bool formula = start < text.size() && text[start] == u'=';
    const QString examined = formula ? text.mid(start + 1) : text;
    if (examined.isEmpty())
        return TSExprString::stringWithString(text);

    if (containsDecimalDigit(examined)) {
        if (Ref<TSExprDate> date = m_literals.parseDate(examined, dateOffsetOfSheet(sheet)))
            return date;
        if (Ref<TSExpression> number = m_literals.parseNumber(examined))
            return number;
    }
    if (formula) {
        if (TSParseResult parsed = parseFormula(examined, sheet, false, true, 0))
            return parsed.node;
    } else {
        if (TSExprBoolean* boolean = TSExprBoolean::booleanWithString(examined, m_locale))
            return boolean;
        if (TSExprError* error = TSExprError::expressionWithErrorString(examined))
            return error;
    }
    return TSExprString::stringWithString(text);
}

TSParseResult TSParser::parseFormula(const QString& text, TSSheet* sheet, bool withBraket, bool shouldExpression,
                                     int nesting) const
{
    if (nesting > MaximumNesting)
        return {};
    TSFormulaSyntax syntax(*this, sheet, nesting);
    return syntax.parse(text, withBraket, shouldExpression);
}

TSParseResult TSParser::parseFunction(const QString& name, const TSParseResult& parameter) const
{
    const QString upperName = name.toUpper();
    Ref<TSExprList> list = dynamic_cast<TSExprList*>(parameter.node.get());
    int depth = parameter.depth + 1;
    if (parameter.node && !list) {
        list = TSExprList::createWithExpression(parameter.node);
        ++depth;
    }
    if (depth > MaximumDepth)
        return {};

    const TSFunctionClass* function = m_functions.value(upperName);
    const TSFunctionClass::Factory factory = function ? function->factory() : nullptr;
    if (!factory)
        return {TSExprFuncNotAvailable::functionNotAvailableWithName(upperName, list.get()), depth};
    if (const TSFunctionClass::Validator validator = function->validator()) {
        bool accepted = false;
        try {
            accepted = validator(list.get());
        } catch (...) {
            return {};
        }
        if (!accepted)
            return {TSExprWrongNumberOfArguments::wrongNumberOfArgumentsWithName(upperName, list.get()), depth};
    }
    Ref<TSExpression> call = factory(list.get());
    if (!call)
        return {};
    return {call, depth};
}

namespace {
// Text typed into a sheet goes through its workbook's parser.
const bool contentParserInstalled = [] {
    TSSheet::setContentParser([](const QString& text, TSSheet* sheet) -> Ref<TSExpression> {
        TSDocument* document = sheet ? sheet->document() : nullptr;
        TSParser* parser = document ? document->parser() : TSParser::parserWithLocaleIdentifier(QString());
        return parser->parseExpression(text, sheet);
    });
    return true;
}();
} // namespace
