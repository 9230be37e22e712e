#include "TSFormulaSyntax.h"

#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSFormulaBuilder.h"
#include "TSLocale.h"
#include "TSReferenceFactory.h"
#include "TSReferenceSyntax.h"
#include "TSSharedLiterals.h"
#include "TSSheet.h"
#include "PlenarLog.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

thread_local std::uint64_t charactersReadHere = 0;

using Operator = TSFormulaBuilder::Operator;
using Wrapper = TSFormulaBuilder::Wrapper;

// Characters that stand where an operand is expected are kept as (part of) a bare word.
constexpr QStringView StrayCharacters = u",;)^*/+-<>!=&";
// One-character operators.
constexpr QStringView SingleOperators = u"^*/+-=:;,&";
// What may follow a number run for it to be a number.
constexpr QStringView NumberFollowers = u"^*/+-<>=!:;,&%";
// Where a word ends.
constexpr QStringView WordStops = u",\t\n()^*/+-:.;<>!=&";
constexpr QStringView RangeWordStops = u",\t\n()^*/+-:;<>!=&";
// What may follow an error value for it to be one.
constexpr QStringView ErrorFollowers = u",;)^*/+-<>!=&:%";

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipBlanks(const QString& text, qsizetype i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Whether the operator at `i` (blanks looked through) is the "!" after a sheet name.
bool namesSheet(const QString& text, qsizetype i)
{
    i = skipBlanks(text, i);
    return i < text.size() && text[i] == u'!' && !(i + 1 < text.size() && text[i + 1] == u'=');
}

// The position of the ")" that closes the "(" at `open`, or -1. Quoted stretches hide
// brackets; inside double quotes a doubled quote does not end the stretch.
qsizetype findMatchingBracket(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            ++i;
            while (i < text.size()) {
                if (text[i] == c) {
                    if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            if (i >= text.size())
                return -1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

qsizetype matchingBracket(const QString& text, qsizetype open)
{
    const qsizetype found = findMatchingBracket(text, open);
    charactersReadHere += std::uint64_t((found < 0 ? text.size() : found + 1) - open);
    return found;
}

// Whether a pass handles an operator: most passes by its first character, comparisons by the
// whole token.
bool passHandles(int pass, const QString& op)
{
    switch (pass) {
    case 0:
        return op.startsWith(u':');
    case 1:
        return op.startsWith(u'!') && !op.startsWith(u"!=");
    case 2:
        return op.startsWith(u'^');
    case 3:
        return op.startsWith(u'*') || op.startsWith(u'/');
    case 4:
        return op.startsWith(u'+') || op.startsWith(u'-');
    case 5:
        return op.startsWith(u'&');
    case 6:
        return op == u"=" || op == u"!=" || op == u"<>" || op == u">" || op == u">=" || op == u"<" || op == u"<=";
    case 7:
        return op.startsWith(u';') || op.startsWith(u',');
    default:
        return false;
    }
}

Operator operatorOf(const QString& op)
{
    if (op.startsWith(u'^'))
        return Operator::Power;
    if (op.startsWith(u'*'))
        return Operator::Multiply;
    if (op.startsWith(u'/'))
        return Operator::Divide;
    if (op.startsWith(u'+'))
        return Operator::Add;
    if (op.startsWith(u'-'))
        return Operator::Subtract;
    if (op.startsWith(u'&'))
        return Operator::Concatenate;
    if (op == u"=")
        return Operator::Equal;
    if (op == u"!=" || op == u"<>")
        return Operator::NotEqual;
    if (op == u">")
        return Operator::GreaterThan;
    if (op == u">=")
        return Operator::GreaterThanOrEqual;
    if (op == u"<")
        return Operator::LessThan;
    return Operator::LessThanOrEqual;
}

const TSExprNumber* numberNode(const TSFormulaToken& token)
{
    return token.isOperand() ? dynamic_cast<const TSExprNumber*>(token.node.get()) : nullptr;
}

} // namespace

std::uint64_t TSFormulaSyntax::charactersRead()
{
    return charactersReadHere;
}

bool TSFormulaSyntax::separatesArguments(QChar c) const
{
    // A "," that is the decimal or grouping character starts a number instead.
    return m_arguments && (c == u';' || (c == u',' && c != m_decimal && !(m_hasGrouping && c == m_grouping)));
}

qsizetype TSFormulaSyntax::errorLength(const QString& text, qsizetype position)
{
    // The longest error text at the position (#REF!, #DIV/0!, #N/A! ...) that an operator,
    // a bracket, a blank or the end follows; #REF!A1 is a sheet's name and a cell instead.
    if (text[position] != u'#')
        return 0;
    // No error text is longer than #DIV/0!, #ERROR! or #VALUE!.
    constexpr qsizetype Longest = 7;
    qsizetype end = position + 1;
    while (end < text.size() && end - position < Longest
           && (text[end].isLetterOrNumber() || text[end] == u'/' || text[end] == u'!' || text[end] == u'?'))
        ++end;
    for (; end > position + 1; --end) {
        const QChar last = text[end - 1];
        if (last != u'!' && last != u'?')
            continue;
        const QChar next = end < text.size() ? text[end] : QChar();
        if (!next.isNull() && !isBlank(next) && !ErrorFollowers.contains(next))
            continue;
        if (TSExprError::expressionWithErrorString(text.mid(position, end - position)))
            return end - position;
    }
    return 0;
}

TSFormulaSyntax::TSFormulaSyntax(const TSParser& parser, TSSheet* sheet, int nesting)
    : m_parser(parser)
    , m_builder(parser.formulaBuilder())
    , m_factory(parser.referenceFactory())
    , m_sheet(sheet)
    , m_nesting(nesting)
    , m_dateOffset(sheet && sheet->document() ? sheet->document()->dateOffset() : TSDocument::DefaultDateOffset)
{
    const QVariantMap locale = parser.locale();
    const QString decimal = locale.value(NSDecimalSeparator).toString();
    m_decimal = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    const QString grouping = locale.value(NSThousandsSeparator).toString();
    m_hasGrouping = !grouping.isEmpty();
    if (m_hasGrouping)
        m_grouping = grouping.front();
}

TSParseResult TSFormulaSyntax::parse(const QString& text, bool withBraket, bool shouldExpression)
{
    m_arguments = !withBraket && m_nesting > 0;
    TSFormulaTokens tokens;
    if (!tokenize(text, shouldExpression, &tokens) || !reduce(&tokens))
        return {};
    TSParseResult result{tokens.front().node, tokens.front().depth};
    if (withBraket) {
        result.node = m_builder->wrapper(Wrapper::Bracket, result.node);
        if (!result.node || ++result.depth > TSParser::MaximumDepth)
            return {};
    }
    return result;
}

// --- Tokens -----------------------------------------------------------------------------

void TSFormulaSyntax::pushOperator(TSFormulaTokens* tokens, const QString& text)
{
    m_sign = QChar();
    m_outerSigns.clear();
    TSFormulaToken token;
    token.kind = TSFormulaToken::Kind::Operator;
    token.text = text;
    tokens->push_back(std::move(token));
    m_expectOperand = true;
}

void TSFormulaSyntax::pushBareWord(TSFormulaTokens* tokens, const QString& text)
{
    TSFormulaToken token;
    token.node = Ref<TSExpression>(TSExprString::stringWithString(text));
    token.text = text;
    token.bareWord = true;
    tokens->push_back(std::move(token));
}

void TSFormulaSyntax::appendBareWord(TSFormulaTokens* tokens, const QString& text)
{
    // The word's node takes its text when the tokens are complete: a word that grows one
    // character at a time stays linear.
    if (!tokens->empty() && tokens->back().bareWord)
        tokens->back().text += text;
    else
        pushBareWord(tokens, text);
}

bool TSFormulaSyntax::continuesSigns(const QString& text, qsizetype position)
{
    // Every sign of a chain looks through the same run of signs and blanks: it is read once.
    qsizetype i = m_signsEnd;
    if (i <= position) {
        i = position + 1;
        while (i < text.size() && (isBlank(text[i]) || text[i] == u'-' || text[i] == u'+'))
            ++i;
        charactersReadHere += std::uint64_t(i - position);
        m_signsEnd = i;
    }
    if (i == text.size())
        return false;
    const QChar c = text[i];
    if (isAsciiDigit(c) || c == m_decimal || (m_hasGrouping && c == m_grouping) || c == u'(')
        return true;
    return !StrayCharacters.contains(c) && c != u'"' && c != u'\'';
}

void TSFormulaSyntax::flushOuterSigns(TSFormulaTokens* tokens)
{
    // The first sign of the chain goes with the operand, the others stay in its text.
    if (m_outerSigns.isEmpty())
        return;
    appendBareWord(tokens, (m_outerSigns + m_sign).mid(1));
    m_outerSigns.clear();
}

TSParseResult TSFormulaSyntax::wrapSigns(TSParseResult operand, QStringView signs) const
{
    // A chain of signs deeper than a formula may be is refused before its nodes are made.
    if (operand.depth + signs.size() > TSParser::MaximumDepth)
        return {};
    for (qsizetype i = signs.size() - 1; i >= 0 && operand.node; --i) {
        operand.node = m_builder->wrapper(signs[i] == u'-' ? Wrapper::Minus : Wrapper::Plus, operand.node);
        ++operand.depth;
    }
    return operand;
}

bool TSFormulaSyntax::pushOperand(TSFormulaTokens* tokens, TSParseResult operand, bool takesSign)
{
    if (takesSign && !m_sign.isNull())
        operand = wrapSigns(operand, QStringView(&m_sign, 1));
    operand = wrapSigns(operand, m_outerSigns);
    m_sign = QChar();
    m_outerSigns.clear();
    m_expectOperand = false;
    TSFormulaToken token;
    if (!setOperand(&token, operand))
        return false;
    tokens->push_back(std::move(token));
    return true;
}

bool TSFormulaSyntax::tokenize(const QString& text, bool shouldExpression, TSFormulaTokens* tokens)
{
    m_expectOperand = true;
    m_sign = QChar();
    m_outerSigns.clear();
    m_signBeforeSheet = QChar();
    m_signsEnd = -1;
    m_pointsEnd = -1;
    m_run = {};
    charactersReadHere += std::uint64_t(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const QChar c = text[position];
        if (isBlank(c)) {
            ++position;
            continue;
        }
        if (m_expectOperand) {
            bool read = true;
            if ((c == u'-' || c == u'+') && (m_sign.isNull() || continuesSigns(text, position))) {
                if (!m_sign.isNull())
                    m_outerSigns += m_sign;
                m_sign = c;
                ++position;
            } else if (isAsciiDigit(c) || c == m_decimal || (m_hasGrouping && c == m_grouping)) {
                read = readNumber(text, &position, tokens);
            } else if (c == u'(') {
                read = readBracket(text, &position, shouldExpression, tokens);
            } else if (c == u'#' && QStringView(text).mid(position).startsWith(u"#REF!", Qt::CaseInsensitive)) {
                // A reference an edit broke.
                read = pushOperand(tokens, {Ref<TSExpression>(TSExprBrokenReference::sharedInstance()), 1}, true);
                position += 5;
            } else if (c == u'"' || c == u'\'') {
                read = readString(text, &position, tokens);
            } else if (separatesArguments(c) && m_sign.isNull() && m_outerSigns.isEmpty()) {
                // An argument left out (INDEX(A1:B2;;2), AND(A1;)): the separator follows.
                read = pushOperand(tokens, {TSExprNone::noneExpression(), 1}, false);
            } else if (qsizetype length = errorLength(text, position); length > 0) {
                read = pushOperand(tokens, {TSExprError::expressionWithErrorString(text.mid(position, length)), 1}, true);
                position += length;
            } else if (StrayCharacters.contains(c)) {
                appendBareWord(tokens, QString(c));
                ++position;
            } else {
                read = readIdentifier(text, &position, shouldExpression, tokens);
            }
            if (!read)
                return false;
            continue;
        }
        if (SingleOperators.contains(c)) {
            pushOperator(tokens, QString(c));
            ++position;
        } else if (c == u'<' || c == u'!' || c == u'>') {
            const QChar next = position + 1 < text.size() ? text[position + 1] : QChar();
            if (next == u'=' || (c == u'<' && next == u'>')) {
                pushOperator(tokens, text.mid(position, 2));
                position += 2;
            } else {
                pushOperator(tokens, QString(c));
                ++position;
                // A sign typed before a sheet name belongs to the reference after the "!".
                if (c == u'!')
                    m_sign = std::exchange(m_signBeforeSheet, QChar());
            }
        } else if (c == u'%' && !tokens->back().bareWord) {
            // A percentage of any operand: A1%, (1+2)%, SUM(A1:A3)%.
            TSFormulaToken& operand = tokens->back();
            if (!setOperand(&operand, {m_builder->wrapper(Wrapper::Percent, operand.node), operand.depth + 1}))
                return false;
            ++position;
        } else {
            appendBareWord(tokens, QString(c));
            ++position;
        }
    }
    // An argument left out at the end (AND(A1;)).
    if (m_arguments && m_expectOperand && !tokens->empty() && tokens->back().isOperator()
        && tokens->back().text.size() == 1 && separatesArguments(tokens->back().text.front()) && m_sign.isNull()
        && m_outerSigns.isEmpty() && !pushOperand(tokens, {TSExprNone::noneExpression(), 1}, false))
        return false;
    if (tokens->empty())
        return false;
    for (TSFormulaToken& token : *tokens)
        if (token.bareWord)
            static_cast<TSExprString*>(token.node.get())->setString(token.text);
    // A criterion: an operator with nothing on its left (>=5, *2).
    if (shouldExpression && tokens->size() == 2 && tokens->front().bareWord) {
        TSFormulaToken op;
        op.kind = TSFormulaToken::Kind::Operator;
        op.text = tokens->front().text;
        TSFormulaToken none;
        none.node = TSExprNone::noneExpression();
        (*tokens)[0] = std::move(none);
        tokens->insert(tokens->begin() + 1, std::move(op));
    }
    return true;
}

bool TSFormulaSyntax::readNumber(const QString& text, qsizetype* position, TSFormulaTokens* tokens)
{
    const qsizetype start = *position;
    qsizetype end = start;
    if (!numberRunEnd(text, start, &end))
        return false;
    if (m_arguments)
        end = argumentEnd(text, start, end);
    const qsizetype percent = skipBlanks(text, end);
    if (percent < text.size() && text[percent] == u'%')
        end = percent + 1;
    const qsizetype after = skipBlanks(text, end);
    const QChar follower = after < text.size() ? text[after] : QChar();
    const QString run = text.mid(start, end - start);
    *position = end;

    if (!follower.isNull() && !NumberFollowers.contains(follower)) {
        // Digits that run into a name: the start of a bare word (12abc). The sign waits
        // for an operand.
        flushOuterSigns(tokens);
        appendBareWord(tokens, run);
        return true;
    }
    if (namesSheet(text, end)) {
        flushOuterSigns(tokens);
        pushBareWord(tokens, run);  // a sheet name such as 2007!A1
        m_signBeforeSheet = std::exchange(m_sign, QChar());
        m_expectOperand = false;
        return true;
    }
    const QString number = m_sign == u'-' ? QLatin1Char('-') + run : run;
    // A plus inside a chain prints as typed (-+1); alone it is dropped.
    const bool keepsPlus = m_sign == u'+' && !m_outerSigns.isEmpty();
    if (Ref<TSExpression> node = m_parser.parseNumber(number)) {
        if (TSSharedLiterals* literals = m_sheet ? m_sheet->sharedLiterals() : nullptr)
            node = literals->shared(std::move(node));
        return pushOperand(tokens, {node, m_builder->isWrapper(node) ? 2 : 1}, keepsPlus);
    }
    flushOuterSigns(tokens);
    pushBareWord(tokens, number);
    m_sign = QChar();
    m_expectOperand = false;
    return true;
}

bool TSFormulaSyntax::numberRunEnd(const QString& text, qsizetype start, qsizetype* end)
{
    // The numbers of an argument list start one after the other inside one run: from any of
    // its characters the run ends where it did.
    if (start > m_run.start && start < m_run.end) {
        *end = m_run.end;
        return true;
    }
    qsizetype i = start;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isAsciiDigit(c) || c == m_decimal || (m_hasGrouping && c == m_grouping)) {
            ++i;
            continue;
        }
        if (c == u'e' || c == u'E') {
            ++i;
            if (i == text.size())
                break;
            const QChar next = text[i];
            if (next != u'+' && next != u'-' && !isAsciiDigit(next))
                return false;
            ++i;
            while (i < text.size() && isAsciiDigit(text[i]))
                ++i;
        }
        break;
    }
    charactersReadHere += std::uint64_t(i - start);
    m_run = {};
    m_run.start = start;
    m_run.end = i;
    *end = i;
    return true;
}

void TSFormulaSyntax::describeRun(const QString& text)
{
    if (m_run.described)
        return;
    m_run.described = true;
    const qsizetype length = m_run.end - m_run.start;
    m_run.digitsBefore.assign(std::size_t(length) + 1, 0);
    m_run.nextSignificant.assign(std::size_t(length) + 1, m_run.end);
    m_run.nextDecimal.assign(std::size_t(length) + 1, m_run.end);
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[m_run.start + i];
        if (c == u',')
            m_run.commas.push_back(m_run.start + i);
        m_run.digitsBefore[std::size_t(i) + 1] = m_run.digitsBefore[std::size_t(i)] + (isAsciiDigit(c) ? 1 : 0);
    }
    for (qsizetype i = length - 1; i >= 0; --i) {
        const QChar c = text[m_run.start + i];
        const std::size_t at = std::size_t(i);
        m_run.nextSignificant[at] = c >= u'1' && c <= u'9' ? m_run.start + i : m_run.nextSignificant[at + 1];
        m_run.nextDecimal[at] = c == m_decimal ? m_run.start + i : m_run.nextDecimal[at + 1];
    }
    m_run.chainEnds.resize(m_run.commas.size());
    for (std::size_t k = m_run.commas.size(); k-- > 0;)
        m_run.chainEnds[k] = k + 1 < m_run.commas.size() && m_run.commas[k + 1] == m_run.commas[k] + 4 ? m_run.chainEnds[k + 1] : k;
    charactersReadHere += std::uint64_t(length);
}

// Between arguments a "," that cannot belong to the number before it separates: the run
// gives way at its last "," after which the text is no number, where the part before it is
// one (SUM(1,2,3), ROUND(3.14159,2), IF(A1>5,"big","small")). A run that reads as a
// number whole, 1,234 among them, stays one.
//
// Only parts whose commas a number can hold are read: none, one as the decimal character, or
// digit groups four apart of more than three and fewer than 310 figures. So each argument of
// a long list costs about its own length, not the rest of the list.
qsizetype TSFormulaSyntax::argumentEnd(const QString& text, qsizetype start, qsizetype end)
{
    describeRun(text);
    const auto first = std::lower_bound(m_run.commas.begin(), m_run.commas.end(), start);
    if (first == m_run.commas.end())
        return end;
    const QString sign = m_sign == u'-' ? QStringLiteral("-") : QString();
    const auto isNumber = [&](qsizetype partEnd) {
        charactersReadHere += std::uint64_t(partEnd - start);
        const qsizetype percent = skipBlanks(text, partEnd);
        const bool follows = percent >= text.size() || NumberFollowers.contains(text[percent]);
        return follows && m_parser.parseNumber(sign + text.mid(start, partEnd - start));
    };
    const std::size_t firstComma = std::size_t(first - m_run.commas.begin());
    const std::size_t commas = m_run.commas.size() - firstComma;
    const auto commaAt = [&](std::size_t j) { return m_run.commas[firstComma + j]; };
    const bool groups = m_hasGrouping && m_grouping == u',' && m_decimal != u',';
    const bool decimalComma = m_decimal == u',' && !(m_hasGrouping && m_grouping == u',');
    if (!groups && !decimalComma) {
        if (isNumber(end))
            return end;
        for (std::size_t j = commas; j-- > 0;)
            if (commaAt(j) > start && isNumber(commaAt(j)))
                return commaAt(j);
        return end;
    }

    // The part up to `partEnd` that holds the first `held` commas.
    const std::size_t chain = m_run.chainEnds[firstComma] - firstComma + 1;
    const auto structured = [&](qsizetype partEnd, std::size_t held) {
        if (held == 0)
            return partEnd > start;
        if (decimalComma)
            return held == 1;
        // Groups four apart, at least three characters after the last.
        return held <= chain && partEnd - commaAt(held - 1) - 1 >= 3;
    };
    // The figures before the decimal character of such a part.
    const auto figures = [&](qsizetype partEnd) {
        const qsizetype from = m_run.nextSignificant[std::size_t(start - m_run.start)];
        const qsizetype integerEnd = std::min(partEnd, m_run.nextDecimal[std::size_t(start - m_run.start)]);
        return from >= integerEnd ? qsizetype(0)
                                  : m_run.digitsBefore[std::size_t(integerEnd - m_run.start)]
                - m_run.digitsBefore[std::size_t(from - m_run.start)];
    };
    if (structured(end, commas) && isNumber(end))
        return end;
    std::size_t held = std::min(decimalComma ? std::size_t(1) : chain, commas - 1);
    if (groups && held > 0) {
        // The figures grow with the groups: the longest part under 310 figures, by halving.
        std::size_t low = 0;
        std::size_t high = held;
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (figures(commaAt(middle)) < 310)
                low = middle;
            else
                high = middle - 1;
        }
        for (held = low; held > 0 && figures(commaAt(held)) > 3; --held)
            if (structured(commaAt(held), held) && isNumber(commaAt(held)))
                return commaAt(held);
        held = 0;
    }
    for (;; --held) {
        if (structured(commaAt(held), held) && isNumber(commaAt(held)))
            return commaAt(held);
        if (held == 0)
            return end;
    }
}

bool TSFormulaSyntax::readBracket(const QString& text, qsizetype* position, bool shouldExpression,
                                  TSFormulaTokens* tokens)
{
    const qsizetype close = matchingBracket(text, *position);
    if (close < 0)
        return false;
    const QString inside = text.mid(*position + 1, close - *position - 1);
    TSParseResult result = m_parser.parseFormula(inside, m_sheet, true, shouldExpression, m_nesting + 1);
    if (!result)
        return false;
    *position = close + 1;
    return pushOperand(tokens, result, true);
}

bool TSFormulaSyntax::readString(const QString& text, qsizetype* position, TSFormulaTokens* tokens)
{
    const QChar quote = text[*position];
    QString content;
    qsizetype i = *position + 1;
    for (; i < text.size(); ++i) {
        if (text[i] == quote) {
            if (quote == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                content += QStringLiteral("\"\"");
                ++i;
                continue;
            }
            // Between apostrophes (a sheet name such as 'Bob''s'), a doubled one stands for one.
            if (quote == u'\'' && i + 1 < text.size() && text[i + 1] == u'\'') {
                content += u'\'';
                ++i;
                continue;
            }
            break;
        }
        content += text[i];
    }
    if (i >= text.size())
        return false;
    *position = i + 1;
    if (quote == u'\'') {
        // Both kinds of literal store a double quote doubled.
        QString escaped;
        for (qsizetype j = 0; j < content.size(); ++j) {
            if (content[j] == u'"') {
                escaped += QStringLiteral("\"\"");
                if (j + 1 < content.size() && content[j + 1] == u'"')
                    ++j;
            } else {
                escaped += content[j];
            }
        }
        content = escaped;
    }
    Ref<TSExpression> literal = m_builder->wrapper(Wrapper::Quote, TSExprString::stringWithString(content));
    if (!literal)
        return false;
    // A sign before a sheet name signs the reference after it; any other text keeps its sign.
    const bool sheetName = namesSheet(text, *position);
    if (sheetName)
        m_signBeforeSheet = m_sign;
    if (!pushOperand(tokens, {literal, 2}, !sheetName))
        return false;
    tokens->back().stringLiteral = true;
    return true;
}

bool TSFormulaSyntax::readIdentifier(const QString& text, qsizetype* position, bool shouldExpression,
                                     TSFormulaTokens* tokens)
{
    const qsizetype start = *position;
    qsizetype end = start + 1;
    while (end < text.size() && !WordStops.contains(text[end]))
        ++end;
    // A percentage of a reference or a truth value (A1%, TRUE%) leaves its "%" to the
    // operand after it.
    qsizetype core = end;
    while (core > start + 1 && text[core - 1] == u'%')
        --core;
    TSReferencePosition cell;
    if (core < end
        && (TSReferenceSyntax::readCell(QStringView(text).mid(start, core - start), &cell)
            || TSExprBoolean::booleanWithString(text.mid(start, core - start).trimmed(), m_parser.locale())))
        end = core;
    // A function name may hold points (_XLFN.RRI, STDEV.S). A run of words and points is
    // looked through once: the words after a point within it end where it ends.
    if (end < text.size() && text[end] == u'.' && end >= m_pointsEnd) {
        qsizetype dotted = end;
        while (dotted < text.size() && (text[dotted] == u'.' || !WordStops.contains(text[dotted])))
            ++dotted;
        charactersReadHere += std::uint64_t(dotted - end);
        m_pointsEnd = dotted;
        const qsizetype open = skipBlanks(text, dotted);
        if (open < text.size() && text[open] == u'(' && !QStringView(text).mid(start, dotted - start).contains(u".."))
            end = dotted;
    }
    const QString word = text.mid(start, end - start);

    // A signed truth value (-TRUE) keeps its sign, which a word would drop, and one with a
    // percentage (TRUE%) is an operand for it.
    const qsizetype after = skipBlanks(text, end);
    const QChar next = after < text.size() ? text[after] : QChar();
    if ((!m_sign.isNull() || next == u'%') && next != u'(' && !namesSheet(text, end)
        && (tokens->empty() || !tokens->back().bareWord)) {
        if (TSExprBoolean* boolean = TSExprBoolean::booleanWithString(word.trimmed(), m_parser.locale())) {
            *position = end;
            return pushOperand(tokens, {Ref<TSExpression>(boolean), 1}, true);
        }
    }

    if (end == text.size()) {
        if (shouldExpression && TSReferenceSyntax::isReference(word))
            return readReference(text, start, end, position, tokens);
        flushOuterSigns(tokens);
        appendBareWord(tokens, word);
        m_sign = QChar();
        m_expectOperand = false;
        *position = end;
        return true;
    }

    const qsizetype open = skipBlanks(text, end);
    if (open < text.size() && text[open] == u'(') {
        const qsizetype close = matchingBracket(text, open);
        if (close < 0)
            return false;
        const QString arguments = text.mid(open + 1, close - open - 1);
        TSParseResult parameter;
        if (!arguments.isEmpty()) {
            parameter = m_parser.parseFormula(arguments, m_sheet, false, shouldExpression, m_nesting + 1);
            if (!parameter)
                return false;
        }
        TSParseResult call = m_parser.parseFunction(word.trimmed(), parameter);
        if (!call)
            return false;
        *position = close + 1;
        return pushOperand(tokens, call, true);
    }

    // A word before "!" that is a sheet's name names that sheet, also when it reads as a
    // cell (S2!A1, written so by earlier versions).
    if (!TSReferenceSyntax::isReference(word)
        || (namesSheet(text, end) && m_factory && m_factory->sheetWithName(m_sheet, word.trimmed()))) {
        flushOuterSigns(tokens);
        appendBareWord(tokens, word);
        if (namesSheet(text, end))
            m_signBeforeSheet = m_sign;
        m_sign = QChar();
        m_expectOperand = false;
        *position = end;
        return true;
    }
    return readReference(text, start, end, position, tokens);
}

// --- References -------------------------------------------------------------------------

TSSheet* TSFormulaSyntax::referenceSheet(const TSFormulaTokens& tokens, SheetName* named) const
{
    *named = SheetName::None;
    const std::size_t count = tokens.size();
    if (count < 2 || !m_factory)
        return m_sheet;
    const TSFormulaToken& last = tokens.back();
    const TSFormulaToken& before = tokens[count - 2];
    if (last.isOperator() && last.text == u"!" && (before.bareWord || before.stringLiteral)) {
        const QString name = before.bareWord ? before.text : before.node->stringValueWithLocaleIdentifier(QString());
        if (TSSheet* sheet = m_factory->sheetWithName(m_sheet, name)) {
            *named = SheetName::Resolved;
            return sheet;
        }
        // Left to the sheet pass, which also knows wildcard names.
        *named = SheetName::Deferred;
        return m_sheet;
    }
    TSReferenceParts parts;
    if (last.isOperator() && last.text == u":" && before.isOperand() && m_factory->referenceParts(before.node, &parts))
        return parts.sheet;
    return m_sheet;
}

TSParseResult TSFormulaSyntax::makeCell(TSSheet* sheet, QStringView text)
{
    TSReferencePosition position;
    if (!m_factory || !sheet || !TSReferenceSyntax::readCell(text, &position))
        return {};
    if (position.column < 0 || position.column > sheet->maxColumns() || position.row < 0
        || position.row > sheet->maxRows())
        return {};
    return {m_factory->createReference(sheet, position, sheet != m_sheet), 1};
}

TSParseResult TSFormulaSyntax::makeRange(TSSheet* sheet, QStringView text)
{
    TSReferencePosition from, to;
    if (!m_factory || !sheet || !TSReferenceSyntax::readRange(text, &from, &to))
        return {};
    for (const TSReferencePosition& corner : {from, to})
        if (corner.column < 0 || corner.column > sheet->maxColumns() || corner.row < 0
            || corner.row > sheet->maxRows())
            return {};
    return {m_factory->createRange(sheet, from, to, sheet != m_sheet), 1};
}

bool TSFormulaSyntax::readReference(const QString& text, qsizetype start, qsizetype end, qsizetype* position,
                                    TSFormulaTokens* tokens)
{
    SheetName named = SheetName::None;
    TSSheet* sheet = referenceSheet(*tokens, &named);
    TSParseResult reference;
    *position = end;
    // A range typed in one piece: A1:B2 or A1..B2.
    qsizetype second = -1;
    if (end < text.size() && text[end] == u':')
        second = end + 1;
    else if (QStringView(text).mid(end).startsWith(u".."))
        second = end + 2;
    if (second >= 0) {
        qsizetype secondEnd = second;
        while (secondEnd < text.size() && !RangeWordStops.contains(text[secondEnd]))
            ++secondEnd;
        // A percentage of the range (A1:B2%) leaves its "%" to the operand after it.
        while (secondEnd > second + 1 && text[secondEnd - 1] == u'%')
            --secondEnd;
        if (TSReferenceSyntax::isReference(QStringView(text).mid(second, secondEnd - second))) {
            reference = makeRange(sheet, QStringView(text).mid(start, secondEnd - start));
            if (reference)
                *position = secondEnd;
        }
    }
    if (!reference)
        reference = makeCell(sheet, QStringView(text).mid(start, end - start));
    if (!reference) {
        flushOuterSigns(tokens);
        pushBareWord(tokens, text.mid(start, end - start));
        m_sign = QChar();
        m_expectOperand = false;
        return true;
    }
    if (named == SheetName::Resolved)
        tokens->resize(tokens->size() - 2);
    if (named != SheetName::Deferred)
        return pushOperand(tokens, reference, true);
    // The sheet pass makes the reference again on its sheet, then signs it.
    QString signs = m_outerSigns;
    if (!m_sign.isNull())
        signs += m_sign;
    m_outerSigns.clear();
    if (!pushOperand(tokens, reference, false))
        return false;
    tokens->back().signs = signs;
    return true;
}

// --- Passes -----------------------------------------------------------------------------

bool TSFormulaSyntax::setOperand(TSFormulaToken* token, TSParseResult result)
{
    if (!result.node || result.depth > TSParser::MaximumDepth)
        return false;
    token->kind = TSFormulaToken::Kind::Operand;
    token->node = result.node;
    token->depth = result.depth;
    token->text.clear();
    token->bareWord = false;
    token->stringLiteral = false;
    token->signs.clear();
    return true;
}

bool TSFormulaSyntax::reduce(TSFormulaTokens* tokens)
{
    // TRUE and FALSE among operators are truth values (TRUE*34, A1=FALSE, (TRUE)), not texts;
    // a formula that is one word alone stays that word, and a word before "!" names a sheet.
    if (tokens->size() > 1 || m_nesting > 0) {
        for (std::size_t i = 0; i < tokens->size(); ++i) {
            TSFormulaToken& token = (*tokens)[i];
            if (!token.bareWord || (i + 1 < tokens->size() && (*tokens)[i + 1].text == u"!"))
                continue;
            if (TSExprBoolean* boolean = TSExprBoolean::booleanWithString(token.text.trimmed(), m_parser.locale()))
                setOperand(&token, {Ref<TSExpression>(boolean), 1});
        }
    }
    for (int pass = 0; pass < 8; ++pass)
        if (!runPass(Pass(pass), tokens))
            return false;
    return tokens->size() == 1;
}

bool TSFormulaSyntax::runPass(Pass pass, TSFormulaTokens* tokens)
{
    // Joins in place: the kept tokens are written over the front of the list.
    TSFormulaTokens& list = *tokens;
    std::size_t kept = 0;
    auto keep = [&](std::size_t from) {
        if (++kept != from)
            list[kept] = std::move(list[from]);
    };
    std::size_t i = 1;
    while (i + 1 < list.size() && list[i].isOperator()) {
        if (passHandles(int(pass), list[i].text)) {
            std::size_t next = i + 2;
            if (!join(pass, &list[kept], list[i].text, list[i + 1], list, &next))
                return false;
            i = next;
        } else {
            keep(i);
            keep(i + 1);
            i += 2;
        }
    }
    for (; i < list.size(); ++i)
        keep(i);
    list.resize(std::min(list.size(), kept + 1));
    return true;
}

bool TSFormulaSyntax::join(Pass pass, TSFormulaToken* left, const QString& op, const TSFormulaToken& right,
                           const TSFormulaTokens& tokens, std::size_t* next)
{
    const int depth = std::max(left->depth, right.depth) + 1;
    switch (pass) {
    case Pass::Range: {
        if (numberNode(*left) && numberNode(right))
            return joinTime(left, right, tokens, next);
        TSReferenceParts from, to;
        if (!m_factory || !m_factory->referenceParts(left->node, &from) || from.isRange
            || !m_factory->referenceParts(right.node, &to) || to.isRange)
            return false;
        qCDebug(plenarLog, "TODO: optimize the parsing of range references!");
        return setOperand(left, {m_factory->createRange(from.sheet, from.from, to.from, from.sheetReference), depth});
    }
    case Pass::Sheet:
        return joinSheet(left, right);
    case Pass::Power:
    case Pass::Product:
    case Pass::Sum:
        if (left->bareWord || right.bareWord)
            return false;
        return setOperand(left, {m_builder->operation(operatorOf(op), left->node, right.node), depth});
    case Pass::Concatenation:
    case Pass::Comparison:
        return setOperand(left, {m_builder->operation(operatorOf(op), left->node, right.node), depth});
    case Pass::List: {
        Ref<TSExprList> list = dynamic_cast<TSExprList*>(left->node.get());
        int listDepth = std::max(left->depth, right.depth + 1);
        if (!list) {
            list = TSExprList::createWithExpression(left->node);
            listDepth = depth;
        }
        list->addExpression(right.node);
        return setOperand(left, {list, listDepth});
    }
    }
    return false;
}

bool TSFormulaSyntax::joinTime(TSFormulaToken* left, const TSFormulaToken& right, const TSFormulaTokens& tokens,
                               std::size_t* next)
{
    const TSExprNumber* hours = numberNode(*left);
    const double h = std::trunc(hours->value());
    const double m = std::trunc(numberNode(right)->value());
    double s = 0.0;
    if (*next + 1 < tokens.size() && tokens[*next].isOperator() && tokens[*next].text == u":"
        && numberNode(tokens[*next + 1])) {
        s = std::trunc(numberNode(tokens[*next + 1])->value());
        *next += 2;
    }
    double serial = (std::fabs(h) * 3600.0 + m * 60.0 + s) / 86400.0;
    if (hours->isNegative())
        serial = -serial;
    const QDateTime date = dateWithDouble(serial, m_dateOffset);
    if (!date.isValid())
        return false;
    return setOperand(left, {TSExprTime::dateWithCalendarDate(date), 1});
}

bool TSFormulaSyntax::joinSheet(TSFormulaToken* left, const TSFormulaToken& right)
{
    TSReferenceParts parts;
    if (!m_factory || !(left->bareWord || m_builder->isWrapper(left->node))
        || !m_factory->referenceParts(right.node, &parts))
        return false;
    TSSheet* sheet = m_factory->findSheetName(m_sheet, left->node->stringValueWithLocaleIdentifier(QString()));
    if (!sheet)
        return false;
    for (const TSReferencePosition& corner : {parts.from, parts.to})
        if (corner.column > sheet->maxColumns() || corner.row > sheet->maxRows())
            return false;
    TSParseResult reference{parts.isRange ? m_factory->createRange(sheet, parts.from, parts.to, true)
                                          : m_factory->createReference(sheet, parts.from, true),
                            right.depth};
    return setOperand(left, wrapSigns(reference, right.signs));
}
