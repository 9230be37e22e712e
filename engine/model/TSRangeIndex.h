#pragma once

#include "Observable.h"
#include "RefCounted.h"

#include <QHash>
#include <QVarLengthArray>
#include <array>
#include <unordered_map>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

class TSCell;
class TSChangeController;
class TSColumn;
class TSExprRangeReference;
class TSRow;
class TSSheet;

// The range references that point into one sheet, indexed by the rectangles they cover, so
// that a cell's change, a cell added or removed, and a row notification reach only the ranges
// concerned: about constant time per range that covers the position, and nothing for the
// others.
//
// Each column holds a segment tree over row indexes whose nodes list the ranges covering
// them; a further tree over rows holds every range whatever its columns. The trees are built
// from the corners' current indexes; when a corner line's index changes (insertions, removals
// and moves of rows and columns), they are rebuilt on the next question.
class TSRangeIndex : public Observer {
public:
    explicit TSRangeIndex(TSSheet* sheet);
    ~TSRangeIndex() override;
    TSRangeIndex(const TSRangeIndex&) = delete;
    TSRangeIndex& operator=(const TSRangeIndex&) = delete;

    void addRange(TSExprRangeReference* range);
    void removeRange(TSExprRangeReference* range);
    // The range's corners changed.
    void updateRange(TSExprRangeReference* range);
    std::size_t count() const { return m_count; }

    // The ranges covering a position, and those whose rows cover a row index.
    std::vector<Ref<TSExprRangeReference>> rangesAt(int column, int row);
    std::vector<Ref<TSExprRangeReference>> rangesAtRow(int row);

    // A cell announced a change of its value; the covering ranges relay it.
    void cellDidChange(TSCell* cell, TSChangeController* controller);
    // A row gained or lost a cell in a column.
    void rowDidChangeCell(TSRow* row, TSColumn* column, TSCell* cell);

    // The range's span changed while the sheet renumbers its rows or columns: its owner is
    // recalculated once the sheet has finished the operation.
    void rebuildWhenSettled(TSExprRangeReference* range);

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

private:
    struct Entry {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    // A node's entries are a chain through the index's pool: most nodes hold one or two,
    // and a range placed over a single row touches one leaf per tree. Heads live in pages
    // of neighbouring node numbers, so that ranges of neighbouring rows share memory.
    static constexpr int PageBits = 6;
    using Page = std::array<std::uint32_t, std::size_t(1) << PageBits>;
    struct Tree {
        std::unordered_map<std::uint64_t, std::unique_ptr<Page>> pages;
        std::uint64_t lastPageNumber = ~std::uint64_t(0);
        Page* lastPage = nullptr;
        std::size_t ranges = 0;
        // Bit L is set once a node of depth L holds entries: a question skips the depths
        // without any (a long range lies in a few nodes near the root).
        std::uint64_t depths = 0;
        Page* page(std::uint64_t number, bool make);
        std::uint32_t* head(std::uint64_t node);
        std::uint32_t& makeHead(std::uint64_t node);
    };
    struct Link {
        Entry entry;
        std::uint32_t next;
    };
    // Link 0 is never used, so that a head of 0 is an empty chain.
    static constexpr std::uint32_t EndOfChain = 0;
    static constexpr std::uint32_t NoSlot = ~std::uint32_t(0);
    struct Slot {
        TSExprRangeReference* range = nullptr;
        std::uint64_t sequence = 0;
        std::uint32_t generation = 0;
        std::size_t entries = 0;
        bool placed = false;
        // The live slots in the order their ranges were made, as a list through the slots.
        std::uint32_t previous = NoSlot;
        std::uint32_t next = NoSlot;
        // Over one row and several columns, as a row's total: it lies in one leaf of the row
        // tree and is found there, not in a tree for each of its columns.
        bool oneRow = false;
        int fromColumn = 0, toColumn = -1;
        Observable* watched[4] = {};
    };

    void place(std::uint32_t slot);
    void unplace(std::uint32_t slot);
    void watchCorners(Slot& slot);
    void unwatchCorners(Slot& slot);
    void watch(Observable* line);
    void unwatch(Observable* line);
    void rebuildIfStale();
    std::size_t insert(Tree& tree, int from, int to, Entry entry);
    void prepend(Tree& tree, std::uint64_t node, Entry entry);
    // What a question finds: a position lies under a few ranges, kept on the stack. Never
    // move-assigned once it holds more than fits there: Qt 6.4 loses the target's own buffer.
    using Found = QVarLengthArray<Ref<TSExprRangeReference>, 8>;
    void query(Tree& tree, int row, Found& into);
    // Appends the live ranges of a node's chain that `keep` accepts, unlinking dead entries.
    template <typename Keep>
    void collect(std::uint32_t* head, Found& into, Keep keep);
    void findAt(int column, int row, Found& into);
    void findAtRow(int row, Found& into);
    // Every range, in the order they were made.
    Found allRanges() const;
    // The ranges found, in the order they were made: a few are sorted, many are picked out of
    // the list of all, so that the order costs no more than one walk over them.
    void sortBySequence(Found& ranges);

    void rebuildSettled();
    void rowNotification(const QString& name, const QVariantMap& info);
    void columnNotification(const QString& name, const QVariantMap& info);
    // Tells of added rows the ranges whose rows span them, in the order they were made.
    void offerAddedRows(int index, const QVariantMap& info);

    TSSheet* m_sheet;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    std::size_t m_count = 0;
    std::uint64_t m_nextSequence = 0;
    std::uint32_t m_firstSlot = NoSlot;
    std::uint32_t m_lastSlot = NoSlot;
    // Marks of slots picked by sortBySequence, by the stamp of the pick.
    std::vector<std::uint32_t> m_picked;
    std::uint32_t m_pickStamp = 0;
    std::vector<Tree> m_columnTrees;
    std::vector<Link> m_links{Link{}};
    std::uint32_t m_freeLinks = EndOfChain;
    Tree m_rowTree;
    std::size_t m_oneRowRanges = 0;
    int m_levels = 0;
    bool m_stale = true;
    std::size_t m_liveEntries = 0;
    std::size_t m_deadEntries = 0;
    // Corner lines whose index the trees depend on, with the number of corners each is.
    QHash<Observable*, int> m_watched;
    // A column on its way out and the ranges that covered it: they read their cells again
    // once it has left the sheet.
    Ref<TSColumn> m_leavingColumn;
    std::vector<Ref<TSExprRangeReference>> m_leavingRanges;
    // Ranges waiting for the end of a row or column operation.
    std::vector<Ref<TSExprRangeReference>> m_unsettled;
};
