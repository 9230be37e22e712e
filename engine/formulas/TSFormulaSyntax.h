#pragma once

#include "TSParser.h"

#include <QString>
#include <cstdint>
#include <vector>

class TSFormulaBuilder;
class TSReferenceFactory;
class TSSheet;

// One entry of a formula's token list: an operand (a node) or an operator (its text).
struct TSFormulaToken {
    enum class Kind { Operand, Operator };
    Kind kind = Kind::Operand;
    Ref<TSExpression> node;
    // The operator's text, or a bare word's text.
    QString text;
    // A bare word: unparsed text (a name that is no function or reference, stray operator
    // characters, digits followed by letters), held by a plain text node.
    bool bareWord = false;
    // A quoted literal ("abc" or 'abc').
    bool stringLiteral = false;
    // The signs typed before the sheet name of a reference whose sheet the sheet pass settles,
    // outermost first.
    QString signs;
    int depth = 1;

    bool isOperator() const { return kind == Kind::Operator; }
    bool isOperand() const { return kind == Kind::Operand; }
};

using TSFormulaTokens = std::vector<TSFormulaToken>;

// The body of one formula (or of one bracket or argument list in it): a tokenizer that
// walks the text once from left to right, parsing brackets and argument lists through the
// parser again, then eight passes over the tokens, one per precedence level, each joining
// operand-operator-operand triples from left to right.
class TSFormulaSyntax {
public:
    TSFormulaSyntax(const TSParser& parser, TSSheet* sheet, int nesting);

    TSParseResult parse(const QString& text, bool withBraket, bool shouldExpression);

    // The two stages, apart for tests. False: the text is no formula.
    bool tokenize(const QString& text, bool shouldExpression, TSFormulaTokens* tokens);
    bool reduce(TSFormulaTokens* tokens);

    // The characters the tokenizers of this thread have read, looking ahead included: the
    // size of the work, which stays in proportion to the text.
    static std::uint64_t charactersRead();

private:
    enum class Pass { Range, Sheet, Power, Product, Sum, Concatenation, Comparison, List };

    bool readNumber(const QString& text, qsizetype* position, TSFormulaTokens* tokens);
    // The end of the run of number characters from `start`; false for an exponent letter
    // followed by neither sign nor digit.
    bool numberRunEnd(const QString& text, qsizetype start, qsizetype* end);
    qsizetype argumentEnd(const QString& text, qsizetype start, qsizetype end);
    // A ";" (or a "," that is no part of a number) between the arguments of a call.
    bool separatesArguments(QChar c) const;
    // The length of the error value written at the position; 0 when there is none.
    static qsizetype errorLength(const QString& text, qsizetype position);
    bool readBracket(const QString& text, qsizetype* position, bool shouldExpression, TSFormulaTokens* tokens);
    bool readString(const QString& text, qsizetype* position, TSFormulaTokens* tokens);
    bool readIdentifier(const QString& text, qsizetype* position, bool shouldExpression, TSFormulaTokens* tokens);
    bool readReference(const QString& text, qsizetype start, qsizetype end, qsizetype* position,
                       TSFormulaTokens* tokens);
    // The sheet a reference typed now goes to. Resolved: the list ends with the name of that
    // sheet and "!", which the reference takes up; Deferred: with a name no sheet has exactly,
    // left to the sheet pass.
    enum class SheetName { None, Resolved, Deferred };
    TSSheet* referenceSheet(const TSFormulaTokens& tokens, SheetName* named) const;
    TSParseResult makeCell(TSSheet* sheet, QStringView text);
    TSParseResult makeRange(TSSheet* sheet, QStringView text);

    void appendBareWord(TSFormulaTokens* tokens, const QString& text);
    void pushBareWord(TSFormulaTokens* tokens, const QString& text);
    // False when the operand is missing or too deep.
    bool pushOperand(TSFormulaTokens* tokens, TSParseResult operand, bool takesSign);
    void pushOperator(TSFormulaTokens* tokens, const QString& text);
    // Whether a sign at the position, with one already pending, carries on a chain of signs
    // before an operand (=--1) rather than being a stray character.
    bool continuesSigns(const QString& text, qsizetype position);
    // An operand that takes no sign gets the chain's further signs back as text, as they were
    // typed.
    void flushOuterSigns(TSFormulaTokens* tokens);
    TSParseResult wrapSigns(TSParseResult operand, QStringView signs) const;

    bool runPass(Pass pass, TSFormulaTokens* tokens);
    bool join(Pass pass, TSFormulaToken* left, const QString& op, const TSFormulaToken& right,
              const TSFormulaTokens& tokens, std::size_t* next);
    bool joinTime(TSFormulaToken* left, const TSFormulaToken& right, const TSFormulaTokens& tokens, std::size_t* next);
    bool joinSheet(TSFormulaToken* left, const TSFormulaToken& right);
    bool setOperand(TSFormulaToken* token, TSParseResult result);

    const TSParser& m_parser;
    TSFormulaBuilder* m_builder;
    TSReferenceFactory* m_factory;
    TSSheet* m_sheet;
    int m_nesting;
    double m_dateOffset;
    QChar m_decimal;
    QChar m_grouping;
    bool m_hasGrouping = false;
    // The text is a function's argument list.
    bool m_arguments = false;

    // A run of number characters, read once: the arguments of SUM(1,2,3) all start in the
    // run 1,2,3. Its commas; for each comma the last of the chain of commas four apart that
    // it begins (digit groups); for each position the digits before it and the next
    // significant digit and decimal character.
    struct NumberRun {
        qsizetype start = -1;
        qsizetype end = -1;
        std::vector<qsizetype> commas;
        std::vector<std::size_t> chainEnds;
        std::vector<qsizetype> digitsBefore;
        std::vector<qsizetype> nextSignificant;
        std::vector<qsizetype> nextDecimal;
        bool described = false;
    };
    NumberRun m_run;
    void describeRun(const QString& text);
    // The end of the run of signs and blanks that a sign looked through last, or -1.
    qsizetype m_signsEnd = -1;
    // Where the run of words and points looked through for a function name ended.
    qsizetype m_pointsEnd = -1;

    // Tokenizer state.
    bool m_expectOperand = true;
    // The sign next to the operand, and the ones typed before it, outermost first.
    QChar m_sign;
    QString m_outerSigns;
    QChar m_signBeforeSheet;
};
