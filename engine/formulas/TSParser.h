#pragma once

#include "RefCounted.h"
#include "TSFunctionRegistry.h"
#include "TSLiteralReader.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class TSExprList;
class TSExpression;
class TSFormulaBuilder;
class TSReferenceFactory;
class TSSheet;

// A parse result with the depth of its tree (a literal is 1), so that nested parses can keep
// the whole tree within TSParser::MaximumDepth.
struct TSParseResult {
    Ref<TSExpression> node;
    int depth = 0;
    explicit operator bool() const { return bool(node); }
};

// Turns text into expression trees for one locale dictionary: what a user types into a
// cell, the body of a formula, a number, a date or a time. Every entry point answers null
// when the text is not of the kind asked for; none raises, whatever the input.
//
// A parser is built once and then only read while it parses; like the nodes it makes, it
// serves one thread at a time. The shared parsers per locale identifier are made safely from
// any thread.
class TSParser : public RefCounted {
public:
    explicit TSParser(const QVariantMap& locale);
    ~TSParser() override;

    // The shared parser of a locale identifier, made on first request from
    // TSLocale::localeWithLocaleIdentifier and kept for the process. Safe from any thread.
    static TSParser* parserWithLocaleIdentifier(const QString& identifier);

    // Nesting of brackets and function calls beyond which a formula does not parse.
    static constexpr int MaximumNesting = 100;
    // Depth of a formula tree (operator chains included) beyond which it does not parse.
    static constexpr int MaximumDepth = 1000;

    // --- Function table ------------------------------------------------------------------
    // Name to function; formulas look names up in upper case.
    const TSFunctionTable& functions() const { return m_functions; }
    void setFunctions(const TSFunctionTable& functions) { m_functions = functions; }
    // The built-in functions under their names for the parser's locale.
    void initFunctions();

    // A copy of the locale dictionary the parser was made for.
    QVariantMap locale() const { return m_locale; }

    // Length limit of number texts (digits 1 to 9 beyond it refuse the number); -1: none.
    int maxSignificantDigitsForNumbers() const { return m_literals.maxSignificantDigitsForNumbers(); }
    void setMaxSignificantDigitsForNumbers(int limit) { m_literals.setMaxSignificantDigitsForNumbers(limit); }
    // The reader of numbers, dates and times for the parser's locale.
    const TSLiteralReader& literalReader() const { return m_literals; }

    // --- Node makers ---------------------------------------------------------------------
    // The interior nodes; TSFormulaBuilder::standardBuilder() unless set.
    TSFormulaBuilder* formulaBuilder() const;
    void setFormulaBuilder(TSFormulaBuilder* builder) { m_builder = builder; }
    // References; TSReferenceFactory::defaultFactory() unless set.
    TSReferenceFactory* referenceFactory() const;
    void setReferenceFactory(TSReferenceFactory* factory) { m_referenceFactory = factory; }

    // --- Entry points --------------------------------------------------------------------
    // Cell input: forced text, formula, date or time, number, boolean, error or text. Null
    // only for null or empty text; input that is nothing else is text as typed.
    Ref<TSExpression> parseExpression(const QString& text, TSSheet* sheet) const;
    // The body of a formula (the text after "="). withBraket wraps the result in a bracket;
    // shouldExpression lets a final word be a reference and reads criteria such as >=5.
    Ref<TSExpression> parseExpression(const QString& text, TSSheet* sheet, bool withBraket,
                                      bool shouldExpression) const;
    // A number, percentage or number in exponent form.
    Ref<TSExpression> parseNumber(const QString& text) const;
    // A date and/or time as typed into a cell (the whole text must be one).
    Ref<TSExpression> parseDate(const QString& text, double dateOffset) const;
    // A date and/or time at the start of a text (what follows the last field is ignored).
    Ref<TSExpression> parseDateFromString(const QString& text, double dateOffset) const;

    // 1 to 12 for the first month whose full name in the parser's locale begins with the
    // text (ignoring case); 0 when none does, also for empty text.
    int monthFromString(const QString& text) const { return m_literals.monthFromString(text); }

    // --- Used by the formula syntax ------------------------------------------------------
    TSParseResult parseFormula(const QString& text, TSSheet* sheet, bool withBraket, bool shouldExpression,
                               int nesting) const;
    // The node of a call: the function's node, "#NAME?" for an unknown or unavailable
    // function, "#ARG!" for an argument list it refuses, null when its check raises. Bare
    // words among the arguments become truth values or texts; MATCH in AppleWorks formulas
    // and ADDRESS are adapted to the engine's forms.
    // `parameter` is a list (TSExprList) for two or more arguments, the argument for one,
    // null for none.
    TSParseResult parseFunction(const QString& name, const TSParseResult& parameter) const;

private:
    // The rewrites and conversions of call building.
    Ref<TSExpression> appleWorksMatch(TSExprList* list, TSFunctionClass::Factory match) const;
    void convertBareWords(TSExprList* list) const;
    static void adjustAddress(TSExprList* list);

    Ref<TSExpression> parseCellInput(const QString& text, TSSheet* sheet) const;

    QVariantMap m_locale;
    TSLiteralReader m_literals;
    TSFunctionTable m_functions;
    TSFormulaBuilder* m_builder = nullptr;
    TSReferenceFactory* m_referenceFactory = nullptr;
};
