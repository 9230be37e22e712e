#include "TSParser.h"

#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFormulaBuilder.h"
#include "TSFormulaSyntax.h"
#include "TSLocale.h"
#include "TSReferenceFactory.h"
#include "TSSheet.h"

#include <QHash>
#include <typeinfo>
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
    // Most numbers of formulas and stored values are plain, which the one pass reads alike.
    return guarded([&] {
        if (Ref<TSExpression> plain = m_literals.parsePlainNumber(text))
            return plain;
        return m_literals.parseNumber(text);
    });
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
        if (Ref<TSExpression> plain = m_literals.parsePlainNumber(examined))
            return plain;
        if (Ref<TSExprDate> iso = TSLiteralReader::parseISODate(examined, dateOffsetOfSheet(sheet)))
            return iso;
        if (m_literals.canBeDateOrTime(examined))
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

namespace {

// Inline arrays ({1;2;3}) have no node here: read as bare words they gave wrong numbers, so
// a formula holding a brace outside its quoted texts is not read at all.
bool hasBraceOutsideQuotes(const QString& text)
{
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'{' || c == u'}') {
            return true;
        }
    }
    return false;
}

bool isReferenceCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'$' || c == u'#' || c == u'!' || c == u':' || c == u'.' || c == u'_';
}

// A reference that an edit broke is written with "#REF!" where its sheet, column, row or
// corner was (#REF!#REF!, A#REF!, #REF!B5, Sheet2!#REF!#REF!:B4): each such reference,
// range or sheet-qualified name reads as the one broken-reference value.
QString collapseBrokenReferences(const QString& text)
{
    constexpr QStringView Broken = u"#REF!";
    if (!text.contains(Broken, Qt::CaseInsensitive))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // The end of the quoted text opened at `open`, one past its closing quote; a doubled
    // quote ('Bob''s', "a""b") is one character of the text.
    auto quotedEnd = [&](qsizetype open) {
        qsizetype k = open + 1;
        while (k < n && (text[k] != text[open] || (k + 1 < n && text[k + 1] == text[open]))) {
            if (text[k] == text[open])
                ++k;
            ++k;
        }
        return std::min(k + 1, n);
    };
    // The "!" of the operator != ends a reference (#REF!!=A1).
    auto inReference = [&](qsizetype k) {
        return isReferenceCharacter(text[k]) && !(text[k] == u'!' && k + 1 < n && text[k + 1] == u'=');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const bool quotedSheet = c == u'\'' && quotedEnd(i) < n && text[quotedEnd(i)] == u'!';
        if (c == u'"' || (c == u'\'' && !quotedSheet)) {
            const qsizetype end = quotedEnd(i);
            out += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        if (!quotedSheet && !inReference(i)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n) {
            if (text[j] == u'\'') {
                const qsizetype end = quotedEnd(j);
                if (end >= n || text[end] != u'!')
                    break;
                j = end;
            } else if (inReference(j)) {
                ++j;
            } else {
                break;
            }
        }
        const QStringView run = QStringView(text).mid(i, j - i);
        if (run.contains(Broken, Qt::CaseInsensitive))
            out += Broken;
        else
            out += run;
        i = j;
    }
    return out;
}

} // namespace

TSParseResult TSParser::parseFormula(const QString& text, TSSheet* sheet, bool withBraket, bool shouldExpression,
                                     int nesting) const
{
    if (nesting > MaximumNesting)
        return {};
    if (nesting == 0 && hasBraceOutsideQuotes(text))
        return {};
    TSFormulaSyntax syntax(*this, sheet, nesting);
    return syntax.parse(nesting == 0 ? collapseBrokenReferences(text) : text, withBraket, shouldExpression);
}

namespace {

bool isClass(const TSFunctionClass* function, const char* className)
{
    return function->className() == QLatin1String(className);
}

// A range reference whose first and last rows are the same row.
bool isOneRowRange(const TSExpression* node)
{
    return node->archiveClassName() == QLatin1String("TSExprRangeReference") && node->isMatrix()
        && node->matrixSize().height == 1;
}

bool isText(const TSExpression* node)
{
    try {
        return node->isString();
    } catch (...) {
        return false;
    }
}

} // namespace

Ref<TSExpression> TSParser::appleWorksMatch(TSExprList* list, TSFunctionClass::Factory match) const
{
    // MATCH(a; b; c [; d]) is INDEX(c; MATCH(a; b [; d])).
    Ref<TSExprList> matchList = makeRef<TSExprList>();
    matchList->addExpression(list->expressionAtIndex(0));
    matchList->addExpression(list->expressionAtIndex(1));
    if (list->count() > 3)
        matchList->addExpression(list->expressionAtIndex(3));
    const Ref<TSExpression> matchCall = match(matchList.get());
    if (!matchCall)
        return nullptr;

    Ref<TSExprList> indexList = makeRef<TSExprList>();
    TSExpression* result = list->expressionAtIndex(2);
    indexList->addExpression(result);
    if (isOneRowRange(result))
        indexList->addExpression(TSExprNumber::numberWithDouble(1.0).get());
    indexList->addExpression(matchCall.get());
    const TSFunctionClass* index = TSFunctionRegistry::functionWithClassName(QStringLiteral("TSFuncIndex"));
    if (!index || !index->factory())
        return TSExprFuncNotAvailable::functionNotAvailableWithName(index ? index->intName() : QStringLiteral("INDEX"), indexList.get());
    return index->factory()(indexList.get());
}

void TSParser::convertBareWords(TSExprList* list) const
{
    // A bare word is a text node of its own (a string literal is a quote around one).
    for (int i = 0; i < list->count(); ++i) {
        TSExpression* argument = list->expressionAtIndex(i);
        if (typeid(*argument) != typeid(TSExprString))
            continue;
        const QString word = static_cast<TSExprString*>(argument)->string();
        if (TSExprBoolean* boolean = TSExprBoolean::booleanWithString(word, m_locale))
            list->replaceExpressionAtIndex(i, boolean);
        else
            list->replaceExpressionAtIndex(i, formulaBuilder()->wrapper(TSFormulaBuilder::Wrapper::Quote, argument).get());
    }
}

void TSParser::adjustAddress(TSExprList* list)
{
    // The reference type 0 is the absolute type 1.
    if (list->count() > 2) {
        auto* type = dynamic_cast<TSExprNumber*>(list->expressionAtIndex(2));
        if (type && type->value() == 0.0)
            list->replaceExpressionAtIndex(2, TSExprNumber::numberWithDouble(1.0).get());
    }
    // A text in fourth place is the sheet name: the reference style goes before it.
    if (list->count() == 4 && isText(list->expressionAtIndex(3)))
        list->insertExpression(TSExprBoolean::booleanTrue(), 3);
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

    // Formulas written for other programs, taken as they are.
    const QString localeType = m_locale.value(TSLocaleType).toString();
    if (list && list->count() >= 3 && isClass(function, "TSFuncMatch") && localeType == QLatin1String("AppleWorks")) {
        Ref<TSExpression> call = appleWorksMatch(list.get(), factory);
        return call ? TSParseResult{call, depth + 2} : TSParseResult{};
    }
    // The older OpenDocument form names the sheet in fourth place, without a reference
    // style; a fourth argument that is not a text is the style itself.
    if (list && list->count() == 4 && isClass(function, "TSFuncAddress") && localeType == QLatin1String("OpenDocument")) {
        convertBareWords(list.get());
        if (isText(list->expressionAtIndex(3))) {
            list->insertExpression(TSExprBoolean::booleanTrue(), 3);
            Ref<TSExpression> call = factory(list.get());
            return call ? TSParseResult{call, depth} : TSParseResult{};
        }
    }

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
    if (list) {
        convertBareWords(list.get());
        if (isClass(function, "TSFuncAddress"))
            adjustAddress(list.get());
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
