#pragma once

#include "RefCounted.h"

#include <QHash>
#include <cstdint>

class TSExpression;
class TSSheet;

// The number literals of the formulas a loader parses into one sheet, shared between those
// formulas: a sheet of a million =A1+1 holds one node for the 1, as a filled formula shares
// its copies' literals. Registered on the sheet while it lives; a formula parsed for the
// sheet meanwhile gives its plain number literals through `shared`.
class TSSharedLiterals {
public:
    explicit TSSharedLiterals(TSSheet* sheet);
    ~TSSharedLiterals();
    TSSharedLiterals(const TSSharedLiterals&) = delete;
    TSSharedLiterals& operator=(const TSSharedLiterals&) = delete;

    TSSheet* sheet() const { return m_sheet.get(); }
    // An equal literal met before, or `node`, kept for the next ones; anything but a plain
    // number literal comes back as it is.
    Ref<TSExpression> shared(Ref<TSExpression> node);

private:
    // Enough for the constants a sheet repeats; a sheet of distinct ones starts over.
    static constexpr qsizetype Limit = 4096;
    Ref<TSSheet> m_sheet;
    QHash<std::uint64_t, Ref<TSExpression>> m_numbers[2]; // by bits, positive and negative
};
