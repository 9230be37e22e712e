#include "TSSortKey.h"

#include "Exception.h"
#include "TSExprError.h"
#include "TSExpression.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TSSortKey::TSSortKey(const TSExpression* value)
{
    if (!value)
        return;
    try {
        if (value->isString()) {
            m_group = Group::Text;
            m_text = value->stringValueWithLocaleIdentifier(QString());
        } else if (value->isNumber() || value->isDate()) {
            m_number = value->doubleValue();
            if (std::isnan(m_number))
                m_group = Group::Unordered;
        } else if (value->isBoolean()) {
            m_number = value->booleanValue() ? 1.0 : 0.0;
        } else {
            m_group = Group::Unordered;
        }
    } catch (const Exception& exception) {
        if (!TSExprError::errorFromException(exception))
            throw;
        m_group = Group::Unordered;
        m_number = 0.0;
        m_text.clear();
    }
}

int TSSortKey::compare(const TSSortKey& a, const TSSortKey& b)
{
    if (a.m_group != b.m_group)
        return threeWay(a.m_group, b.m_group);
    switch (a.m_group) {
    case Group::Text: {
        const int order = QString::compare(a.m_text, b.m_text, Qt::CaseInsensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case Group::Number:
        return threeWay(a.m_number, b.m_number);
    case Group::Unordered:
        break;
    }
    return 0;
}

int TSSortKey::compareNumbers(double a, double b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return threeWay(aNaN, bNaN);
    return threeWay(a, b);
}

void sortExpressions(QList<Ref<TSExpression>>& values, bool ascending)
{
    // Keys sit next to their positions, so the sort walks contiguous memory.
    std::vector<std::pair<TSSortKey, qsizetype>> keyed;
    keyed.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        keyed.emplace_back(TSSortKey(values[i].get()), i);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& x, const auto& y) {
        return ascending ? TSSortKey::compare(x.first, y.first) < 0 : TSSortKey::compare(y.first, x.first) < 0;
    });
    QList<Ref<TSExpression>> sorted;
    sorted.reserve(values.size());
    for (const auto& entry : keyed)
        sorted.append(values[entry.second]);
    values = std::move(sorted);
}

void sortDoubleValues(QList<double>& values, bool ascending)
{
    std::stable_sort(values.begin(), values.end(), [ascending](double x, double y) {
        return ascending ? TSSortKey::compareNumbers(x, y) < 0 : TSSortKey::compareNumbers(y, x) < 0;
    });
}
