/*
 * Evaluates the text functions: cutting, changing case, searching, replacing, comparing, and
 * converting between texts, numbers and dates. Arguments are read through textAtIndex(),
 * countAtIndex() and positionAtIndex(), which fix the shared rules: a null QString means no text,
 * counts are truncated, and positions become 0-based. Lengths and positions are in UTF-16 units
 * throughout, so what LEN and FIND return fits MID and REPLACE. Functions whose result can grow
 * hold it to MaximumTextLength. TEXT is the one that keeps state between calls, a formatter tied
 * to its last pattern.
 */
#include "TSTextFunctions.h"

#include "TSCustomDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprWrapper.h"
#include "TSLiteralReader.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"
#include "TSParser.h"
#include "TSSheet.h"

#include <QLocale>
#include <cmath>
#include <vector>

namespace {

using Type = TSParameterDescription;

// An argument counts as required unless the third parameter says otherwise.
TSParameterDescription declared(int type, const char* name, bool optional = false)
{
    return TSParameterDescription(type, QString::fromLatin1(name), optional);
}

// The empty text, as distinct from no text.
QString emptyText()
{
    // isEmpty() cannot tell this from QString(), but isNull() can, and functions such as LOWER and
    // PROPER test for that.
    return QStringLiteral("");
}

// The text of an argument; an empty cell has none (not the "0" of its number).
QString textAtIndex(const TSFunction& function, int index, const QString& localeIdentifier)
{
    // The kind is asked before the text is read, so an empty cell yields a null text that callers
    // can pass on unchanged.
    if (function.expressionAtIndex(index)->isEmpty())
        return QString();
    return function.stringValueAtIndex(index, localeIdentifier);
}

// "#VALUE!" naming the function, for a failure of the function itself.
[[noreturn]] void raiseFailure(const TSFunction& function)
{
    function.raiseWrongDataTypeAtIndex(-1);
}

// A text of exactly the maximum length is still accepted. The check also matters after a case
// change, because upper case can be longer: "ß" becomes "SS".
QString capped(const TSFunction& function, const QString& text)
{
    if (text.size() > MaximumTextLength)
        raiseFailure(function);
    return text;
}

// A count or length argument: checked for text, then truncated.
int countAtIndex(const TSFunction& function, int index)
{
    function.checkForNumberAtIndex(index);
    // A count of 2.9 is taken as 2. Negative counts are returned as they are, and each caller
    // decides whether they fail or give the empty text.
    return TSFunction::truncatedInt(function.expressionAtIndex(index)->doubleValue());
}

// A position argument, 0-based: one is taken off before truncating, so any position below 2
// stands for the first character.
int positionAtIndex(const TSFunction& function, int index)
{
    function.checkForNumberAtIndex(index);
    // Position 3.7 gives 2 and 0.5 gives 0, but position 0 gives -1, which callers refuse by
    // testing for a negative start.
    return TSFunction::truncatedInt(function.expressionAtIndex(index)->doubleValue() - 1.0);
}

// Takes in the no-break space but not line breaks, so TRIM leaves a line feed at either end in
// place.
bool isBlankOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Wider than isBlankOrTab(): line breaks count too, so PROPER starts a new word after each of
// them.
bool isWhiteSpace(QChar c)
{
    return c.isSpace();
}

// One character as a text: a surrogate pair stays whole.
qsizetype characterLength(const QString& text, qsizetype at)
{
    // The bound is tested before the second unit is read, so a lone high surrogate at the end
    // counts as one character.
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

// The reader of literals of the workbook's parser; the user's settings without a workbook.
Ref<TSExpression> readLiteral(const TSExpression& node, const QString& text)
{
    // Either link can be absent: a node without a sheet, or a sheet without a document. The date
    // offset comes from the node in both cases.
    TSSheet* sheet = node.sheet();
    TSDocument* document = sheet ? sheet->document() : nullptr;
    if (document)
        return document->parser()->literalReader().parseLiteral(text, node.dateOffset());
    return TSLiteralReader().parseLiteral(text, node.dateOffset());
}

void replaceAll(QString& text, const char* before, const QString& after)
{
    // Case has to matter here, because the format conversion tells its codes apart by it: m from M
    // and h from H.
    text.replace(QLatin1String(before), after, Qt::CaseSensitive);
}

void replaceAll(QString& text, const char* before, const char* after)
{
    replaceAll(text, before, QString::fromLatin1(after));
}

// Stands for a minute letter while the month letters are converted.
constexpr char16_t MinuteMark = u'\uE000';

// Excel reads m and mm as minutes when the code before them is an hour or the code after
// them a second, whatever literal stands between ("hh.mm", "mm ss"); the colon rules alone
// took "hh.mm" for hours and months.
void markMinutesBesideHoursAndSeconds(QString& pattern)
{
    // An unbroken stretch of one ASCII letter. Whatever stands between two stretches is not
    // recorded, so neighbours in the list are neighbouring codes whatever separates them in the
    // pattern.
    struct Run {
        qsizetype start;
        qsizetype length;
        QChar letter;
    };
    std::vector<Run> runs;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (!c.isLetter() || c.unicode() > 127) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < pattern.size() && pattern[end] == c)
            ++end;
        runs.push_back({i, end - i, c});
        i = end;
    }
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        // Three or more m's are a month name and are left alone, even beside an hour.
        if (run.letter != u'm' || run.length > 2)
            continue;
        // Both cases of h are accepted, because 24-hour patterns have already been turned to H by
        // the time this runs. In "dd.mm.yyyy" the neighbours are d and y, so that mm stays a
        // month.
        const bool afterHour = r > 0 && (runs[r - 1].letter == u'h' || runs[r - 1].letter == u'H');
        const bool beforeSecond = r + 1 < runs.size() && runs[r + 1].letter == u's';
        // One mark replaces one letter, so the recorded starts stay right. The neighbour tests
        // read the recorded letters, not the pattern, so earlier marks do not disturb them.
        if (afterHour || beforeSecond)
            for (qsizetype i = run.start; i < run.start + run.length; ++i)
                pattern[i] = QChar(MinuteMark);
    }
}

} // namespace

// --- LEFT, RIGHT, MID, LEN

const TSParameterDescriptions* TSFuncLeft::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Number, "length")};
    return &descriptions;
}

bool TSFuncLeft::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

QString TSFuncLeft::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    // The count is read before the text, so a bad length is reported ahead of an error in the
    // text.
    const int length = countAtIndex(*this, 1);
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    // A text no longer than the length is returned whole, and null stays null. The test for a
    // positive length is needed because QString::left() returns the entire text for a negative
    // one: "abc" with 2 gives "ab", with -1 the empty text.
    if (!text.isEmpty() && text.size() > length)
        return length > 0 ? text.left(length) : emptyText();
    return text;
}

const TSParameterDescriptions* TSFuncRight::parameterDescriptions()
{
    // The same two arguments as LEFT, so one list serves both.
    return TSFuncLeft::parameterDescriptions();
}

bool TSFuncRight::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

QString TSFuncRight::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const int length = countAtIndex(*this, 1);
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    // A negative length gives the empty text, as for LEFT.
    if (!text.isEmpty() && text.size() > length)
        return length > 0 ? text.right(length) : emptyText();
    return text;
}

const TSParameterDescriptions* TSFuncMid::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Number, "index"),
                                                      declared(Type::Number, "length")};
    return &descriptions;
}

bool TSFuncMid::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 3, 3);
}

QString TSFuncMid::stringValueWithLocaleIdentifier(const QString&) const
{
    const int start = positionAtIndex(*this, 1);
    const int length = countAtIndex(*this, 2);
    // Unlike LEFT and RIGHT, a negative length is an error here and not an empty result.
    if (start < 0 || length < 0)
        raiseFailure(*this);
    const QString text = textAtIndex(*this, 0, QString());
    // In "abcd", position 2 with length 2 starts at 1 and gives "bc". Position 5 starts exactly at
    // the end and gives the empty text, while position 6 lies beyond it and gives no text.
    if (text.isEmpty() || start > text.size() || length == 0)
        return QString();
    return start == text.size() ? emptyText() : text.mid(start, length);
}

const TSParameterDescriptions* TSFuncLen::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text")};
    return &descriptions;
}

bool TSFuncLen::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

double TSFuncLen::doubleValue() const
{
    // An empty cell has a null text and so length 0. A character stored as a surrogate pair counts
    // as 2.
    return double(textAtIndex(*this, 0, QString()).size());
}

// --- LOWER, UPPER, PROPER, TRIM

#define TS_ONE_TEXT_PARAMETER(Class)                                \
    const TSParameterDescriptions* Class::parameterDescriptions()  \
    {                                                              \
        return TSFuncLen::parameterDescriptions();                 \
    }                                                              \
    bool Class::validateParameter(TSExprList* parameter)           \
    {                                                              \
        return hasArgumentCount(parameter, 1, 1);                  \
    }

// CODE, T and VALUE are defined further down but take the same single argument, so they share the
// declaration of LEN.
TS_ONE_TEXT_PARAMETER(TSFuncLower)
TS_ONE_TEXT_PARAMETER(TSFuncUpper)
TS_ONE_TEXT_PARAMETER(TSFuncProper)
TS_ONE_TEXT_PARAMETER(TSFuncTrim)
TS_ONE_TEXT_PARAMETER(TSFuncCode)
TS_ONE_TEXT_PARAMETER(TSFuncT)
TS_ONE_TEXT_PARAMETER(TSFuncValue)

QString TSFuncLower::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    // A null text is passed on before the conversion, so an empty cell stays without text instead
    // of becoming the empty text.
    return text.isNull() ? text : capped(*this, text.toLower());
}

QString TSFuncUpper::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    return text.isNull() ? text : capped(*this, text.toUpper());
}

// Words are split at white space alone, so an apostrophe or hyphen starts no new word:
// "o'neil-smith JONES" becomes "O'neil-smith Jones". White space is copied unchanged.
QString TSFuncProper::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    if (text.isNull())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (isWhiteSpace(text.at(i))) {
            result += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !isWhiteSpace(text.at(end)))
            ++end;
        // A surrogate pair has to be converted as one character, since half of it has no upper
        // case. For a word of one character the rest is empty and adds nothing.
        const qsizetype first = characterLength(text, i);
        result += text.mid(i, first).toUpper();
        result += text.mid(i + first, end - i - first).toLower();
        i = end;
    }
    return capped(*this, result);
}

// Works on the two ends only; blanks between words stay, so "  a  b " becomes "a  b".
QString TSFuncTrim::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    if (text.isNull())
        return text;
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlankOrTab(text.at(from)))
        ++from;
    // Stopping at the first index keeps the range valid for a text of blanks alone, which ends
    // with both indexes equal and gives the empty text.
    while (to > from && isBlankOrTab(text.at(to - 1)))
        --to;
    return from == to ? emptyText() : text.mid(from, to - from);
}

// --- FIND and SEARCH

const TSParameterDescriptions* TSFuncFind::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Text, "intext"),
                                                      declared(Type::Number, "index", true)};
    return &descriptions;
}

bool TSFuncFind::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

// One search serves both functions; searchOption() decides whether case matters.
double TSFuncFind::doubleValue() const
{
    const int start = count() > 2 ? positionAtIndex(*this, 2) : 0;
    const QString needle = textAtIndex(*this, 0, QString());
    const QString haystack = textAtIndex(*this, 1, QString());
    const qsizetype length = haystack.size();
    // An empty search text is found right at the start position, even just past the last
    // character: in "abc", position 4 gives 4 and position 5 fails.
    if (start >= 0 && needle.isEmpty()) {
        if (start == 0 || start <= length)
            return double(start) + 1.0;
        raiseFailure(*this);
    }
    // The start must be checked before the search, because QString::indexOf() counts a negative
    // start from the end of the text.
    if (needle.isEmpty() || haystack.isEmpty() || start < 0 || start >= length)
        raiseFailure(*this);
    const Qt::CaseSensitivity sensitivity = searchOption() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const qsizetype found = haystack.indexOf(needle, start, sensitivity);
    if (found < 0)
        raiseFailure(*this);
    // The result counts from the beginning of the text, not from the start position: "an" in
    // "banana" from position 3 is found at index 3 and gives 4.
    return double(found) + 1.0;
}

// --- REPLACE, SUBSTITUTE, REPT

const TSParameterDescriptions* TSFuncReplace::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Number, "index"),
                                                      declared(Type::Number, "length"), declared(Type::Text, "newtext")};
    return &descriptions;
}

bool TSFuncReplace::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 4, 4);
}

// "abcdef" with position 2, length 3 and "XY" becomes "aXYef". With length 0 the text comes back
// unchanged, so nothing can be inserted that way.
QString TSFuncReplace::stringValueWithLocaleIdentifier(const QString&) const
{
    const int start = positionAtIndex(*this, 1);
    const int length = countAtIndex(*this, 2);
    QString text = textAtIndex(*this, 0, QString());
    const QString replacement = textAtIndex(*this, 3, QString());
    if (start < 0 || length < 0)
        raiseFailure(*this);
    if (!text.isEmpty() && length > 0) {
        // A position beyond the end is pulled back to the end, where nothing is removed and the
        // new text is appended.
        const qsizetype from = std::min<qsizetype>(start, text.size());
        const qsizetype removed = std::min<qsizetype>(length, text.size() - from);
        // Checked before the replacement, so a text that would be too long is never built.
        if (text.size() - removed + replacement.size() > MaximumTextLength)
            raiseFailure(*this);
        text.replace(from, removed, replacement);
    }
    // A text left with no characters is returned as no text.
    return text.isEmpty() ? QString() : text;
}

const TSParameterDescriptions* TSFuncSubstitute::parameterDescriptions()
{
    // The occurrence is not declared optional, although three arguments are accepted.
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Text, "oldtext"),
                                                      declared(Type::Text, "newtext"), declared(Type::Number, "occurrence")};
    return &descriptions;
}

bool TSFuncSubstitute::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 3, 4);
}

QString TSFuncSubstitute::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const bool everyOccurrence = count() < 4;
    const int occurrence = everyOccurrence ? 0 : countAtIndex(*this, 3);
    // Zero doubles as the marker for every occurrence, so the test applies only when a fourth
    // argument was given.
    if (!everyOccurrence && occurrence <= 0)
        raiseFailure(*this);
    QString text = textAtIndex(*this, 0, localeIdentifier);
    if (text.isEmpty())
        return QString();
    const QString old = textAtIndex(*this, 1, localeIdentifier);
    // There is nothing to look for, so the text is returned as it is and the new text is not even
    // read.
    if (old.isEmpty())
        return text;
    QString replacement = textAtIndex(*this, 2, localeIdentifier);
    if (replacement.isNull())
        replacement = emptyText();

    if (everyOccurrence) {
        // The result's length is known before it is built.
        const qsizetype matches = text.count(old, Qt::CaseSensitive);
        if (text.size() + matches * (replacement.size() - old.size()) > MaximumTextLength)
            raiseFailure(*this);
        text.replace(old, replacement, Qt::CaseSensitive);
    } else {
        qsizetype at = -1;
        for (int found = 0; found < occurrence;) {
            // The search goes on one place after the start of the last match, so matches may
            // overlap: in "aaa" the second "aa" is the one at index 1.
            const qsizetype from = at + 1;
            if (from >= text.size())
                break;
            at = text.indexOf(old, from, Qt::CaseSensitive);
            // With fewer matches than the occurrence asked for, the text stays unchanged and no
            // error is raised.
            if (at < 0)
                break;
            if (++found == occurrence) {
                text.replace(at, old.size(), replacement);
                break;
            }
        }
    }
    return text.isEmpty() ? QString() : capped(*this, text);
}

const TSParameterDescriptions* TSFuncRept::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text"), declared(Type::Number, "number")};
    return &descriptions;
}

bool TSFuncRept::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

QString TSFuncRept::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const int times = countAtIndex(*this, 1);
    if (times < 0)
        raiseFailure(*this);
    const QString text = textAtIndex(*this, 0, localeIdentifier);
    // No repetitions give no text, as an empty argument does.
    if (text.isEmpty() || times == 0)
        return QString();
    // The product is formed in 64 bits and tested before building: 50,000 characters 50,000 times
    // are 2.5 billion, more than an int holds.
    if (qint64(text.size()) * times > MaximumTextLength)
        raiseFailure(*this);
    return text.repeated(times);
}

// --- EXACT, CHAR, CODE, T

const TSParameterDescriptions* TSFuncExact::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Text, "text1"), declared(Type::Text, "text2")};
    return &descriptions;
}

bool TSFuncExact::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 2);
}

// The kinds of the two arguments choose the comparison: text with text, number with number, dates
// with dates or numbers, boolean with boolean. Pairs outside these, such as a number and a
// boolean, are unequal.
bool TSFuncExact::booleanValue() const
{
    const TSExpression* a = expressionAtIndex(0);
    const TSExpression* b = expressionAtIndex(1);
    // A text and a number are never equal, even a text that reads as a number.
    if (a->isString() != b->isString())
        return false;
    if (a->isString()) {
        const QString first = a->stringValueWithLocaleIdentifier(QString());
        const QString second = b->stringValueWithLocaleIdentifier(QString());
        // Texts are compared by case and without regard to locale. A null text equals nothing, not
        // even another null one.
        return !first.isNull() && !second.isNull() && first == second;
    }
    if (a->isNumber() && b->isNumber())
        return a->doubleValue() == b->doubleValue();
    // Two plain numbers were settled above, so at least one side is a date here. Both are brought
    // to date values, and one that gives no valid date makes the result false.
    if ((a->isNumber() || a->isDate()) && (b->isNumber() || b->isDate())) {
        const QDateTime first = a->dateValue();
        const QDateTime second = b->dateValue();
        return first.isValid() && second.isValid() && first == second;
    }
    if (a->isBoolean() && b->isBoolean())
        return a->booleanValue() == b->booleanValue();
    return false;
}

const TSParameterDescriptions* TSFuncChar::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Number, "code")};
    return &descriptions;
}

bool TSFuncChar::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

QString TSFuncChar::stringValueWithLocaleIdentifier(const QString&) const
{
    checkForValidNumberAtIndex(0, 1, 255);
    // The number is used directly as a Unicode value, so 65.9 is cut to 65 and gives "A". The
    // upper bound of 255 keeps the result within Latin-1.
    return QString(QChar(char16_t(TSFunction::truncatedInt(expressionAtIndex(0)->doubleValue()))));
}

double TSFuncCode::doubleValue() const
{
    const QString text = textAtIndex(*this, 0, QString());
    if (text.isEmpty())
        TSExprWrongDataType::sharedInstance()->raiseException();
    // Reads one UTF-16 unit and has no upper bound of 255 as CHAR has: "€" gives 8364.
    return double(text.at(0).unicode());
}

QString TSFuncT::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    const TSExpression* argument = expressionAtIndex(0);
    if (!argument->isString()) {
        // A value that fails raises its own error.
        if (argument->isNumber() || argument->isDate() || argument->isBoolean())
            (void)argument->doubleValue();
        return emptyText();
    }
    const QString text = argument->stringValueWithLocaleIdentifier(localeIdentifier);
    // Together with the branch above this means that T never returns a null text.
    return text.isNull() ? emptyText() : text;
}

// --- VALUE

double TSFuncValue::doubleValue() const
{
    const TSExpression* argument = expressionAtIndex(0);
    // Only texts are converted; an argument that is already a number is refused.
    if (!argument->isString())
        TSExprWrongDataType::sharedInstance()->raiseException();
    const Ref<TSExpression> literal = readLiteral(*this, argument->stringValueWithLocaleIdentifier(QString()));
    // These kinds are turned away before the number test, so a text with a percent or a boolean is
    // refused whatever isNumber() would say about it.
    if (!literal || literal->isBoolean() || dynamic_cast<const TSExprPercent*>(literal.get()))
        TSExprWrongDataType::sharedInstance()->raiseException();
    // The literal was read with this node's date offset, and its serial number must be worked out
    // with the same one to match.
    if (literal->isDate() || literal->isTime())
        return finiteResult(doubleValueWithDateOffset(literal->dateValue(), dateOffset()));
    if (literal->isNumber())
        return literal->doubleValue();
    TSExprWrongDataType::sharedInstance()->raiseException();
}

// --- FIXED

const TSParameterDescriptions* TSFuncFixed::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Number, "number"), declared(Type::Number, "decimals"),
                                                      declared(Type::Number, "separators", true)};
    return &descriptions;
}

bool TSFuncFixed::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

QString TSFuncFixed::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    // All arguments are checked before the first is read, so the order of the reads below does not
    // decide which error appears.
    for (int i = 0; i < count(); ++i)
        checkForNumberAtIndex(i);
    double number = doubleValueAtIndex(0);
    int decimals = TSFunction::truncatedInt(doubleValueAtIndex(1));
    // Grouping is on when the third argument is absent or 0; a non-zero value turns it off.
    const bool grouping = count() < 3 || doubleValueAtIndex(2) == 0.0;
    if (decimals < 0) {
        // Negative decimals round to tens, hundreds ..., halves away from zero.
        const double scale = std::pow(10.0, std::min(-decimals, 400));
        // With -2 decimals the scale is 100, so 1234.5 becomes 12.345, then 12, then 1200, and
        // -150 becomes -200. Scales beyond the range of a double are infinite and give 0 instead
        // of the product of 0 and infinity.
        number = std::isfinite(scale) ? std::round(number / scale) * scale : 0.0;
        decimals = 0;
    }
    // Without an identifier the user's locale now, not the one a kept formatter was made for.
    const QString identifier = localeIdentifier.isNull() ? QLocale().name() : localeIdentifier;
    return TSNumberFormatter::stringWithDoubleDecimals(number, decimals, grouping, identifier);
}

// --- TEXT

TSFuncText::~TSFuncText() = default;

const TSParameterDescriptions* TSFuncText::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{declared(Type::Number, "number"), declared(Type::Text, "format_string"),
                                                      declared(Type::Logical, "excel_codes", true)};
    return &descriptions;
}

bool TSFuncText::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 2, 3);
}

QString TSFuncText::stringValueWithLocaleIdentifier(const QString&) const
{
    checkForNumberAtIndex(0);
    QString pattern = textAtIndex(*this, 1, QString());
    if (count() > 2) {
        const TSExpression* excel = expressionAtIndex(2);
        // The third argument has to be a real boolean; a number such as 1 is not accepted in its
        // place.
        if (!excel->isBoolean())
            TSExprValueRange::sharedInstance()->raiseException();
        if (excel->booleanValue())
            pattern = convertExcelFormatString(pattern);
    }
    // The formatter follows its pattern: a changed format argument builds a new one.
    if (!m_formatter || pattern != m_pattern || pattern.isNull() != m_pattern.isNull()) {
        // Nullness is compared as well because QString treats null and empty as equal. The pattern
        // is stored after the formatter is built, so the two kept members belong together.
        m_formatter = TSCustomDateFormatter::formatterWithFormatString(pattern);
        m_pattern = pattern;
    }
    const QDateTime date = expressionAtIndex(0)->dateValue();
    return m_formatter->stringWithDate(date, dateOffset(), TSLocale::defaultLocale());
}

QString TSFuncText::convertExcelFormatString(const QString& format)
{
    // Lower case first lets the steps match one spelling of each code; from here on capitals mark
    // codes already converted.
    QString pattern = format.toLower();
    // This has to come before the minutes are marked, or the m's of "am/pm" would be taken for
    // codes. With it present h stays in lower case, the 12-hour form.
    if (pattern.contains(QLatin1String("am/pm"))) {
        replaceAll(pattern, "am/pm", "a");
    } else {
        // 24-hour hours, keeping the two-digit form.
        replaceAll(pattern, "hh", "HH");
        replaceAll(pattern, "h", "H");
    }
    markMinutesBesideHoursAndSeconds(pattern);
    // Minutes are the m's next to a colon; the other m's are months.
    replaceAll(pattern, ":mm", ":xx");
    // The x's hold the place of minutes so that the month steps below cannot touch them. The
    // two-letter form goes first, and single m's follow.
    replaceAll(pattern, ":m", ":x");
    replaceAll(pattern, "mm:", "xx:");
    replaceAll(pattern, "m:", "x:");
    // Four letters before three, or "dddd" would be caught as "ddd" and end as "EEEd".
    replaceAll(pattern, "dddd", "EEEE");
    replaceAll(pattern, "ddd", "EEE");
    replaceAll(pattern, "nnnn", "EEEE");
    replaceAll(pattern, "mmmm", "MMMM");
    replaceAll(pattern, "mmm", "MMM");
    replaceAll(pattern, "mm", "MM");
    // Every m still in the pattern is a month by now, as the minutes are hidden behind x's or
    // marks.
    replaceAll(pattern, "m", "M");
    replaceAll(pattern, ":xx", ":mm");
    replaceAll(pattern, ":x", ":m");
    replaceAll(pattern, "xx:", "mm:");
    replaceAll(pattern, "x:", "m:");
    // Has to wait until the month steps are done, or the restored minutes would be turned into
    // months.
    pattern.replace(QChar(MinuteMark), u'm');
    const QString decimal = TSLocale::defaultLocale().value(NSDecimalSeparator).toString();
    // Longest first, or ".000" would be cut short after one digit. With a decimal comma "ss.000"
    // becomes "ss,SSS"; the separator comes from the default locale, which TEXT also formats with.
    replaceAll(pattern, ".000", decimal + QStringLiteral("SSS"));
    replaceAll(pattern, ".00", decimal + QStringLiteral("SS"));
    replaceAll(pattern, ".0", decimal + QStringLiteral("S"));
    pattern.remove(u'\\');
    return pattern;
}
