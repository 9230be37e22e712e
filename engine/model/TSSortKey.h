#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>

class TSExpression;

// A value's place when values are sorted. TSExpression::sortCompare is not a strict weak
// order (a boolean equals every number while numbers are ordered among themselves), so
// sorting with it is undefined; this key gives a total order that keeps every strict
// relation sortCompare fixes:
//   texts first, case-insensitively;
//   then numbers and dates by serial day number, booleans as 0 and 1 among them, and an
//   empty cell (or a missing one: nullptr) as the number 0;
//   then everything sortCompare leaves unordered (error values, NaN, other kinds), all equal.
// The key is read once per value (error values raising from the typed accessors are caught),
// so a sort asks each value once instead of at every comparison.
class TSSortKey {
public:
    TSSortKey() = default;
    explicit TSSortKey(const TSExpression* value);

    // -1, 0 or 1; a total preorder, usable with std::stable_sort.
    static int compare(const TSSortKey& a, const TSSortKey& b);
    // The numeric order of compareDoubleValues made total: by value, NaN after every number.
    static int compareNumbers(double a, double b);

private:
    enum class Group : quint8 { Text, Number, Unordered };
    Group m_group = Group::Number;
    double m_number = 0.0;
    QString m_text;
};

// Stable sorts: values that compare equal keep their order, in both directions (descending
// reverses each comparison).
void sortExpressions(QList<Ref<TSExpression>>& values, bool ascending = true);
void sortDoubleValues(QList<double>& values, bool ascending = true);
