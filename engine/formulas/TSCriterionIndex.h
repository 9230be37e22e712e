#pragma once

#include "TSSortedRangeValues.h"

#include <QList>
#include <QString>

#include <array>

class TSExpression;

// The positions COUNTIF tests, grouped so that a criterion is counted without testing each:
// texts sorted ignoring case, numbers sorted (the entry's values), booleans counted, and the
// first position of every group, which tells what testing in order would raise first.
class TSCriterionIndex : public TSSortedRangeValues {
public:
    TSCriterionIndex() = default;
    ~TSCriterionIndex() override;

    // The index of a range's flattened positions; not usable when a position reports a
    // mixture of kinds or reading one raises.
    static Ref<TSSortedRangeValues> indexOfItems(const QList<Ref<TSExpression>>& items);

    // How many positions the non-empty criterion matches, as testing each in order counts
    // them (empty positions skipped), or nothing when the index cannot tell: then the caller
    // tests each. Where testing would raise, the first position that raises is tested with
    // match(), which raises as the scan does. items() lists the positions again; the texts of
    // non-text positions are read from it when a text criterion first needs them.
    std::optional<double> countMatches(const TSExpression* criterion, const std::function<QList<Ref<TSExpression>>()>& items,
                                       const std::function<bool(const TSExpression* item)>& match) const;

    // The number an equality criterion asks for (a plain number, or "=" and a number): a text
    // that reads as that number matches it too. None for every other criterion.
    static std::optional<double> equalityNumber(const TSExpression* criterion);
    // The number a text position reads as; none for other positions and other texts.
    static std::optional<double> numberOfText(const TSExpression* item);

private:
    enum Group { Texts, Booleans, Numbers, Dates, Errors, GroupCount };
    struct First {
        int position = -1;
        Ref<TSExpression> item;
    };

    static Counts textCounts(const std::vector<QString>& sorted, const QString& key);
    // The texts of the truth-value positions, which compare with texts as texts, sorted
    // ignoring case; false when reading them raised.
    bool readOtherTexts(const std::function<QList<Ref<TSExpression>>()>& items) const;

    std::array<First, GroupCount> m_first;
    std::array<int, GroupCount> m_sizes{};
    std::vector<QString> m_texts;
    std::vector<double> m_textNumbers; // sorted
    int m_trueCount = 0;
    mutable std::optional<std::vector<QString>> m_otherTexts;
};
