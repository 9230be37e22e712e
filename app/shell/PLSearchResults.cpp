/*
 * Holds the search hits as a two-column table and adds them in batches. add() collects hits in
 * m_pending, and flush() moves them to m_hits in one insertion, on the timer or when called
 * directly. restart() empties both and counts up the generation, after which add() refuses hits
 * that carry another number.
 */
#include "PLSearchResults.h"

#include "PLLocalizedFormat.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QPoint>
#include <QTimer>

PLSearchResults::PLSearchResults(QObject* parent)
    : QAbstractTableModel(parent)
{
    m_batch = new QTimer(this);
    m_batch->setSingleShot(true);
    m_batch->setInterval(BatchMs);
    connect(m_batch, &QTimer::timeout, this, &PLSearchResults::flush);
}

PLSearchResults::~PLSearchResults() = default;

unsigned PLSearchResults::restart()
{
    clear();
    return ++m_generation;
}

void PLSearchResults::clear()
{
    m_batch->stop();
    m_pending.clear();
    // Waiting hits were never announced to the views, so dropping them alone needs no reset.
    if (m_hits.empty())
        return;
    beginResetModel();
    m_hits.clear();
    endResetModel();
}

void PLSearchResults::add(unsigned generation, PLSearchHit hit)
{
    if (generation != m_generation)
        return;
    m_pending.push_back(std::move(hit));
    // A running timer is not started again, so a steady stream of hits cannot put off the flush.
    if (!m_batch->isActive())
        m_batch->start();
}

void PLSearchResults::flush()
{
    m_batch->stop();
    if (m_pending.empty())
        return;
    const int first = int(m_hits.size());
    // The rows are announced before they are added: with 5 hits shown and 3 waiting, these are
    // rows 5 to 7.
    beginInsertRows(QModelIndex(), first, first + int(m_pending.size()) - 1);
    m_hits.insert(m_hits.end(), std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
    m_pending.clear();
    endInsertRows();
    ++m_insertions;
}

// The pointer leads into the stored hits, so it must not be kept across a flush or clear.
const PLSearchHit* PLSearchResults::hit(int row) const
{
    return row >= 0 && row < int(m_hits.size()) ? &m_hits[std::size_t(row)] : nullptr;
}

int PLSearchResults::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

int PLSearchResults::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PLSearchResults::data(const QModelIndex& index, int role) const
{
    const PLSearchHit* h = hit(index.row());
    if (!h)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() == 0 ? h->location : h->context;
    if (role == BoldRangesRole && index.column() == 1) {
        QVariantList ranges;
        for (const auto& [start, length] : h->bold)
            ranges.append(QPoint(start, length));
        return ranges;
    }
    return {};
}

QVariant PLSearchResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return PLLocalizedString(section == 0 ? QStringLiteral("Location") : QStringLiteral("Context"));
}

QList<QPair<int, int>> PLSearchResults::occurrences(const QString& text, const QString& string)
{
    QList<QPair<int, int>> found;
    if (string.isEmpty())
        return found;
    // The search goes on behind each match, so matches never overlap: "aa" in "aaaa" gives (0, 2)
    // and (2, 2).
    for (qsizetype at = text.indexOf(string, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(string, at + string.size(), Qt::CaseInsensitive))
        found.append({int(at), int(string.size())});
    return found;
}
