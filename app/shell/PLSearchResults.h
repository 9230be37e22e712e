#pragma once

#include "RefCounted.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <deque>
#include <vector>

class QTimer;
class TSColumn;
class TSRow;
class TSSheet;

// One hit of the toolbar search. The row and column objects (not their indexes) are kept,
// so a hit follows its cell when lines move.
struct PLSearchHit {
    Ref<TSSheet> sheet;
    Ref<TSColumn> column;
    Ref<TSRow> row;
    QString location;
    QString context;
    // Where the searched text stands in the context, as (start, length), shown in bold.
    QList<QPair<int, int>> bold;
};

// The hits of the running search in the order found, as the results table shows them: the
// columns "location" and "context". Hits arriving are gathered and appended in batches
// (rows inserted, never a reset per hit); a hit of another generation than the current one
// (a search already stopped) is dropped.
class PLSearchResults : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where a context's bold ranges are: a list of QPoint(start, length).
    static constexpr int BoldRangesRole = Qt::UserRole + 1;
    static constexpr int BatchMs = 30;

    explicit PLSearchResults(QObject* parent = nullptr);
    ~PLSearchResults() override;

    // Empties the list for a new search; its hits carry the generation answered.
    unsigned restart();
    unsigned generation() const { return m_generation; }
    void add(unsigned generation, PLSearchHit hit);
    // Appends what is waiting now.
    void flush();
    // Lets go of every hit (the workbook is going away).
    void clear();

    const PLSearchHit* hit(int row) const;
    int count() const { return int(m_hits.size()); }
    int pendingCount() const { return int(m_pending.size()); }
    // The table's batches so far: how many times rows were inserted.
    int insertions() const { return m_insertions; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every case-insensitive occurrence, scanning on after each match.
    static QList<QPair<int, int>> occurrences(const QString& text, const QString& string);

private:
    // In blocks: a list of a million hits grows without moving what it holds, so no batch
    // pays for copying all the earlier ones.
    std::deque<PLSearchHit> m_hits;
    std::vector<PLSearchHit> m_pending;
    QTimer* m_batch = nullptr;
    unsigned m_generation = 0;
    int m_insertions = 0;
};
