/*
 * Sets how many cells a load may create, from a user default or else from physical memory, and
 * words the failure when a load asks for more.
 */
#include "TSCellBudget.h"

#include "TSLoaderProtocol.h"
#include "UserDefaults.h"

#include <unistd.h>

namespace {

// A value cell with its share of its row, as a large load measures.
constexpr qint64 BytesPerCell = 350;

} // namespace

qint64 TSCellBudget::budget()
{
    const qint64 set = UserDefaults::standard().integerForKey(DefaultsKey);
    return set > 0 ? set : machineBudget();
}

qint64 TSCellBudget::machineBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 when it cannot tell; a fixed budget then applies.
    if (pages <= 0 || pageSize <= 0)
        return qint64(10'000'000);
    // With 8 GiB, a quarter is 2147483648 bytes, which gives 6135667 cells.
    return qint64(pages) * pageSize / 4 / BytesPerCell;
}

QVariantMap TSCellBudget::exceededError() const
{
    return TSLoaderProtocol::errorWithReason(
        QStringLiteral("The document has more cells than can be opened."),
        QStringLiteral("It asks for more than %1 cells, the most Plenar opens on this computer. Open it in the "
                       "program that made it and split it into smaller documents, or delete what it does not need.")
            .arg(m_limit));
}
