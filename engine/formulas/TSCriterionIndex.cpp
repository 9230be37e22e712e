/*
 * Answers a COUNTIF criterion from grouped and sorted positions instead of comparing it with each
 * one. One pass in indexOfItems splits the positions by kind and remembers the first of each
 * group. countMatches then reads the criterion's operand, picks one comparison rule per group and
 * adds up how many positions lie below, equal to or above the operand, keeping the outcomes the
 * criterion accepts. Where the groups cannot settle the count it returns nothing, and the caller
 * tests position by position. The texts of truth values are read later, on first need, and cached.
 */
#include "TSCriterionIndex.h"

#include "TSColumn.h"
#include "TSExprComparison.h"
#include "TSExprNone.h"
#include "TSExpression.h"
#include "TSRow.h"

#include <algorithm>
#include <cmath>

namespace {

// The order of compareTexts: a total preorder, so sorted texts can be counted by search.
bool textBelow(const QString& a, const QString& b)
{
    // Texts that differ only in case are equivalent here, so "Abc" and "ABC" form one equal run.
    // The sort and both searches must share this order, or the searches miscount.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

void sortTexts(std::vector<QString>& texts)
{
    std::sort(texts.begin(), texts.end(), textBelow);
}

// How a non-empty position of a group compares with the operand (compare's first rule that
// applies), or that the index cannot answer.
enum class Rule { Texts, Booleans, Numbers, Dates, Raises };

} // namespace

TSCriterionIndex::~TSCriterionIndex() = default;

// An unusable index is still returned rather than null, so isUsable has to be asked before relying
// on the groups, which may be half filled.
Ref<TSSortedRangeValues> TSCriterionIndex::indexOfItems(const QList<Ref<TSExpression>>& items)
{
    Ref<TSCriterionIndex> index = makeRef<TSCriterionIndex>();
    std::vector<Item> numbers;
    try {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const TSExpression* item = items.at(i).get();
            // The order of the tests is the scan's: empty positions are skipped first.
            if (item->isEmpty())
                continue;
            Group group = Errors;
            if (item->isError()) {
                group = Errors;
            } else if (item->isString()) {
                group = Texts;
                index->m_texts.push_back(item->stringValueWithLocaleIdentifier(QString()));
                // A text such as "5" is stored twice: as a text for the ordering, and as a number
                // so that the criterion 5 or "=5" finds it too.
                if (const std::optional<double> number = numberOfText(item))
                    index->m_textNumbers.push_back(*number);
            } else {
                const bool boolean = item->isBoolean();
                const bool number = item->isNumber();
                const bool date = item->isDate();
                if (boolean && !number && !date) {
                    group = Booleans;
                    index->m_trueCount += item->booleanValue() ? 1 : 0;
                } else if (number && !boolean && !date) {
                    group = Numbers;
                    numbers.push_back({item->doubleValue(), int(i)});
                } else if (date && !boolean && !number) {
                    group = Dates;
                } else {
                    // One position that claims several kinds, or none, makes the whole index
                    // unusable, because no group's rule would describe how it compares.
                    index->setUsable(false);
                    return index;
                }
            }
            // The earliest position can stand for its group: the members share one rule, and a
            // scan would meet this one first.
            First& first = index->m_first[group];
            if (first.position < 0)
                first = {int(i), items.at(i)};
            ++index->m_sizes[group];
        }
    } catch (...) {
        // Reading a position raised: the scan raises it in its turn.
        index->setUsable(false);
        return index;
    }
    sortTexts(index->m_texts);
    // numberOfText admits finite values only, so no NaN can upset the order that equal_range needs
    // later.
    std::sort(index->m_textNumbers.begin(), index->m_textNumbers.end());
    index->setItems(std::move(numbers));
    return index;
}

std::optional<double> TSCriterionIndex::equalityNumber(const TSExpression* criterion)
{
    const TSExpression* operand = criterion;
    if (const auto* comparison = dynamic_cast<const TSExprComparison*>(criterion)) {
        // "=5" passes with operand 5; "<5" and a comparison that has its own left side do not.
        if (!dynamic_cast<const TSExprEqual*>(comparison) || comparison->leftExpression() != TSExprNone::noneExpression())
            return std::nullopt;
        operand = comparison->rightExpression();
    }
    try {
        if (operand->isEmpty() || operand->isError() || operand->isString() || operand->isBoolean() || operand->isDate()
            || !operand->isNumber())
            return std::nullopt;
        const double value = operand->doubleValue();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    } catch (...) {
        // The test itself raises what reading the criterion raises.
        return std::nullopt;
    }
}

std::optional<double> TSCriterionIndex::numberOfText(const TSExpression* item)
{
    if (!item->isString())
        return std::nullopt;
    const QString text = item->stringValueWithLocaleIdentifier(QString()).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || text.isEmpty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TSSortedRangeValues::Counts TSCriterionIndex::textCounts(const std::vector<QString>& sorted, const QString& key)
{
    // With the sorted texts "a", "B", "b", "c" and the key "b", the result is 1 below, 2 equal and
    // 1 above. A key that is absent gives 0 equal.
    const auto first = std::lower_bound(sorted.cbegin(), sorted.cend(), key, textBelow);
    const auto last = std::upper_bound(first, sorted.cend(), key, textBelow);
    return Counts{int(first - sorted.cbegin()), int(last - first), int(sorted.cend() - last)};
}

bool TSCriterionIndex::readOtherTexts(const std::function<QList<Ref<TSExpression>>()>& items) const
{
    if (m_otherTexts)
        return true;
    std::vector<QString> texts;
    try {
        for (const Ref<TSExpression>& item : items()) {
            if (!item->isEmpty() && !item->isError() && !item->isString() && item->isBoolean() && !item->isNumber()
                && !item->isDate())
                texts.push_back(item->stringValueWithLocaleIdentifier(QString()));
        }
    } catch (...) {
        return false;
    }
    // The list is read anew here, so its truth values must still number as many as when the index
    // was built. On a mismatch nothing is cached and the next call tries again.
    if (texts.size() != size_t(m_sizes[Booleans]))
        return false;
    sortTexts(texts);
    m_otherTexts = std::move(texts);
    return true;
}

std::optional<double> TSCriterionIndex::countMatches(const TSExpression* criterion, const std::function<QList<Ref<TSExpression>>()>& items,
                                                     const std::function<bool(const TSExpression* item)>& match) const
{
    if (!isUsable() || criterion->isEmpty())
        return std::nullopt;
    int filled = 0;
    for (int size : m_sizes)
        filled += size;
    // With no filled position a scan would compare nothing, so the answer is 0 before the operand
    // is read and could raise.
    if (filled == 0)
        return 0.0;
    // A comparison without its left side is completed by each position (which compares with
    // the right side); any other criterion compares with each position and matches it when
    // equal, which compare answers alike from either side.
    const auto* comparison = dynamic_cast<const TSExprComparison*>(criterion);
    const bool completed = comparison && comparison->leftExpression() == TSExprNone::noneExpression();
    const TSExpression* operand = completed ? comparison->rightExpression() : criterion;
    // The three flags say whether a position below, equal to or above the operand matches: "<5"
    // gives true, false, false and ">=5" gives false, true, true.
    const std::array<bool, 3> wanted = completed ? std::array<bool, 3>{comparison->holdsFor(-1), comparison->holdsFor(0), comparison->holdsFor(1)}
                                                 : std::array<bool, 3>{false, true, false};
    bool text = false;
    bool boolean = false;
    bool number = false;
    bool date = false;
    QString operandText;
    bool truth = false;
    double value = 0.0;
    try {
        text = operand->isString();
        boolean = operand->isBoolean();
        number = operand->isNumber();
        date = operand->isDate();
        if (operand->isEmpty())
            return std::nullopt;
        if (text || m_sizes[Texts] > 0)
            operandText = operand->stringValueWithLocaleIdentifier(QString());
        if (!text && boolean && m_sizes[Booleans] > 0)
            truth = operand->booleanValue();
        if (!text && number && m_sizes[Numbers] > 0)
            value = operand->doubleValue();
    } catch (...) {
        // The scan raises what reading the operand raises, at its first test.
        return std::nullopt;
    }
    // The value stays 0 unless it was read above, so this turns away only an operand that is NaN
    // or infinite, around which numbers cannot be counted.
    if (!std::isfinite(value))
        return std::nullopt;
    // A text operand compares as text with every group except errors. Otherwise the kinds must
    // fit: the operand 5 raises against a truth value, and a date operand turns a group of numbers
    // into a date comparison.
    auto ruleOf = [&](Group group) {
        switch (group) {
        case Texts:
            return Rule::Texts;
        case Booleans:
            return text ? Rule::Texts : (boolean ? Rule::Booleans : Rule::Raises);
        case Numbers:
            return text ? Rule::Texts : (number ? Rule::Numbers : (date ? Rule::Dates : Rule::Raises));
        case Dates:
            return text ? Rule::Texts : (number || date ? Rule::Dates : Rule::Raises);
        default:
            return Rule::Raises;
        }
    };
    // The scan stops at the first position that raises: ask that one.
    const First* raising = nullptr;
    // Among the raising groups the lowest position wins: if truth values start at 7 and errors at
    // 3, position 3 is tested.
    for (int group = 0; group < GroupCount; ++group) {
        if (m_sizes[group] == 0)
            continue;
        const Rule rule = ruleOf(Group(group));
        // Dates compare as dates, which the index does not keep.
        if (rule == Rule::Dates)
            return std::nullopt;
        if (rule == Rule::Raises && (!raising || m_first[group].position < raising->position))
            raising = &m_first[group];
    }
    if (raising) {
        // This call is expected to raise and leave the function; should it return, the caller's
        // scan decides.
        match(raising->item.get());
        return std::nullopt;
    }
    auto counted = [&](const Counts& counts) {
        return (wanted[0] ? counts.below : 0) + (wanted[1] ? counts.equal : 0) + (wanted[2] ? counts.above : 0);
    };
    // Numbers and dates sort before every text (the empty one too); truth values compare with
    // texts as their own texts.
    if (text) {
        // For "<b" over "a", "b" and the number 5, the texts give 1 and the number, being below
        // every text, adds 1: the total is 2.
        double total = counted(textCounts(m_texts, operandText));
        total += counted(Counts{m_sizes[Numbers] + m_sizes[Dates], 0, 0});
        if (m_sizes[Booleans] > 0) {
            if (!readOtherTexts(items))
                return std::nullopt;
            total += counted(textCounts(*m_otherTexts, operandText));
        }
        return total;
    }
    // Dates no longer occur here, since with an operand that is not a text they have already led
    // to a return. A truth value meets texts by its own text; for a number all texts lie above.
    double total = boolean ? counted(textCounts(m_texts, operandText)) : counted(Counts{0, 0, m_sizes[Texts]});
    if (m_sizes[Booleans] > 0) {
        // FALSE sorts below TRUE: for the operand TRUE the false positions are below and the true
        // ones equal; for FALSE the false ones are equal and the true ones above.
        const int falseCount = m_sizes[Booleans] - m_trueCount;
        total += counted(truth ? Counts{falseCount, m_trueCount, 0} : Counts{0, falseCount, m_trueCount});
    }
    if (m_sizes[Numbers] > 0)
        total += counted(countsAround(value));
    // Nothing is counted twice: an equality accepts no "above" outcome, so the texts added 0 so
    // far. For "=5" the texts "5" and "5.0" add 2 here.
    if (const std::optional<double> equal = equalityNumber(criterion)) {
        const auto [first, last] = std::equal_range(m_textNumbers.cbegin(), m_textNumbers.cend(), *equal);
        total += double(last - first);
    }
    return total;
}
