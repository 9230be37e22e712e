#include "TSRangeIndex.h"

#include "NotificationCenter.h"
#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSMergedCell.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {
// Stale entries are dropped when met; past this surplus over the live ones the trees are
// built again.
constexpr std::size_t DeadEntrySlack = 4096;
} // namespace

TSRangeIndex::TSRangeIndex(TSSheet* sheet)
    : m_sheet(sheet)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const QString& name : {TSNotification::DidAddRow, TSNotification::WillRemoveRow, TSNotification::DidMoveRow})
        center.addObserver(this, name, sheet, [this, name](const Notification& n) { rowNotification(name, n.userInfo); });
    for (const QString& name :
         {TSNotification::DidAddColumn, TSNotification::WillRemoveColumn, TSNotification::DidMoveColumn})
        center.addObserver(this, name, sheet,
                           [this, name](const Notification& n) { columnNotification(name, n.userInfo); });
}

TSRangeIndex::~TSRangeIndex()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    NotificationCenter::defaultCenter().removeObserver(&m_unsettled);
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        it.key()->removeObserver(this);
    if (m_leavingColumn)
        m_leavingColumn->removeObserver(this);
}

// --- Registration

void TSRangeIndex::addRange(TSExprRangeReference* range)
{
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = std::uint32_t(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& s = m_slots[slot];
    s.range = range;
    s.sequence = m_nextSequence++;
    s.placed = false;
    s.entries = 0;
    s.previous = m_lastSlot;
    s.next = NoSlot;
    (m_lastSlot == NoSlot ? m_firstSlot : m_slots[m_lastSlot].next) = slot;
    m_lastSlot = slot;
    range->m_indexSlot = int(slot);
    ++m_count;
    watchCorners(s);
    if (!m_stale)
        place(slot);
}

void TSRangeIndex::removeRange(TSExprRangeReference* range)
{
    const int slot = range->m_indexSlot;
    if (slot < 0)
        return;
    unplace(std::uint32_t(slot));
    Slot& s = m_slots[slot];
    unwatchCorners(s);
    (s.previous == NoSlot ? m_firstSlot : m_slots[s.previous].next) = s.next;
    (s.next == NoSlot ? m_lastSlot : m_slots[s.next].previous) = s.previous;
    s.previous = s.next = NoSlot;
    s.range = nullptr;
    ++s.generation;
    m_freeSlots.push_back(std::uint32_t(slot));
    range->m_indexSlot = -1;
    --m_count;
}

void TSRangeIndex::updateRange(TSExprRangeReference* range)
{
    const int slot = range->m_indexSlot;
    if (slot < 0)
        return;
    unplace(std::uint32_t(slot));
    unwatchCorners(m_slots[slot]);
    watchCorners(m_slots[slot]);
    if (!m_stale)
        place(std::uint32_t(slot));
}

void TSRangeIndex::watchCorners(Slot& slot)
{
    const TSExprRangeReference* r = slot.range;
    Observable* lines[4] = {r->m_fromColumn.get(), r->m_fromRow.get(), r->m_toColumn.get(), r->m_toRow.get()};
    for (int i = 0; i < 4; ++i) {
        slot.watched[i] = lines[i];
        if (lines[i])
            watch(lines[i]);
    }
}

void TSRangeIndex::unwatchCorners(Slot& slot)
{
    for (Observable*& line : slot.watched) {
        if (line)
            unwatch(line);
        line = nullptr;
    }
}

void TSRangeIndex::watch(Observable* line)
{
    if (++m_watched[line] == 1)
        line->addObserver(this, ObservationKey::index());
}

void TSRangeIndex::unwatch(Observable* line)
{
    auto it = m_watched.find(line);
    if (it == m_watched.end() || --*it > 0)
        return;
    line->removeObserver(this, ObservationKey::index());
    m_watched.erase(it);
}

void TSRangeIndex::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    if (key != ObservationKey::index() || phase != ObservationPhase::Did)
        return;
    // A corner moved: the trees hold old indexes.
    m_stale = true;
    if (!m_leavingColumn || object != m_leavingColumn.get())
        return;
    Ref<TSColumn> column = std::move(m_leavingColumn);
    column->removeObserver(this, ObservationKey::index());
    const auto ranges = std::move(m_leavingRanges);
    m_leavingRanges.clear();
    // Gone from the sheet (a move gives it a new index instead): the spans are smaller now.
    if (column->index() < 0)
        for (const Ref<TSExprRangeReference>& range : ranges)
            range->buildAndSetNewReferences();
}

// Every row and column operation of the sheet ends with "SheetChanged" for "maxRows" or
// "maxColumns"; the index listens for it only while ranges wait.
void TSRangeIndex::rebuildWhenSettled(TSExprRangeReference* range)
{
    for (const Ref<TSExprRangeReference>& waiting : m_unsettled)
        if (waiting.get() == range)
            return;
    if (m_unsettled.empty())
        NotificationCenter::defaultCenter().addObserver(&m_unsettled, TSNotification::SheetChanged, m_sheet,
                                                        [this](const Notification& n) {
                                                            const QString changed = n.userInfo.value(TSUserInfo::Changed).toString();
                                                            if (changed == QLatin1String("maxRows") || changed == QLatin1String("maxColumns"))
                                                                rebuildSettled();
                                                        });
    m_unsettled.emplace_back(range);
}

void TSRangeIndex::rebuildSettled()
{
    if (m_unsettled.empty())
        return;
    NotificationCenter::defaultCenter().removeObserver(&m_unsettled);
    const auto waiting = std::move(m_unsettled);
    m_unsettled.clear();
    for (const Ref<TSExprRangeReference>& range : waiting)
        if (range->numberOfCells() != range->m_builtCount)
            range->buildAndSetNewReferences();
}

// --- Trees

void TSRangeIndex::place(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    const TSExprRangeReference::Span span = s.range->span();
    if (!span.valid() || span.fromColumn > span.toColumn || span.fromRow > span.toRow)
        return;
    if (std::int64_t(span.toRow) >= (std::int64_t(1) << m_levels)) {
        m_stale = true; // beyond the trees' rows: they are made larger on the next question
        return;
    }
    const Entry entry{slot, s.generation};
    std::size_t entries = 0;
    const bool oneRow = span.fromRow == span.toRow && span.fromColumn < span.toColumn;
    if (!oneRow) {
        if (m_columnTrees.size() <= std::size_t(span.toColumn))
            m_columnTrees.resize(std::size_t(span.toColumn) + 1);
        for (int c = span.fromColumn; c <= span.toColumn; ++c) {
            entries += insert(m_columnTrees[c], span.fromRow, span.toRow, entry);
            ++m_columnTrees[c].ranges;
        }
    } else {
        ++m_oneRowRanges;
    }
    entries += insert(m_rowTree, span.fromRow, span.toRow, entry);
    ++m_rowTree.ranges;
    s.oneRow = oneRow;
    s.placed = true;
    s.entries = entries;
    s.fromColumn = span.fromColumn;
    s.toColumn = span.toColumn;
    m_liveEntries += entries;
}

void TSRangeIndex::unplace(std::uint32_t slot)
{
    Slot& s = m_slots[slot];
    if (!s.placed)
        return;
    ++s.generation;
    if (s.oneRow)
        --m_oneRowRanges;
    else
        for (int c = s.fromColumn; c <= s.toColumn; ++c)
            --m_columnTrees[c].ranges;
    --m_rowTree.ranges;
    m_liveEntries -= s.entries;
    m_deadEntries += s.entries;
    s.entries = 0;
    s.placed = false;
}

TSRangeIndex::Page* TSRangeIndex::Tree::page(std::uint64_t number, bool make)
{
    if (number == lastPageNumber)
        return lastPage;
    Page* found = nullptr;
    if (make) {
        std::unique_ptr<Page>& slot = pages[number];
        if (!slot)
            slot = std::make_unique<Page>(Page{});
        found = slot.get();
    } else if (auto it = pages.find(number); it != pages.end()) {
        found = it->second.get();
    } else {
        return nullptr;
    }
    lastPageNumber = number;
    lastPage = found;
    return found;
}

std::uint32_t* TSRangeIndex::Tree::head(std::uint64_t node)
{
    Page* p = page(node >> PageBits, false);
    return p ? &(*p)[node & ((1u << PageBits) - 1)] : nullptr;
}

std::uint32_t& TSRangeIndex::Tree::makeHead(std::uint64_t node)
{
    depths |= std::uint64_t(1) << (std::bit_width(node) - 1);
    return (*page(node >> PageBits, true))[node & ((1u << PageBits) - 1)];
}

// The nodes of the heap-numbered tree (root 1, children 2n and 2n + 1) that cover the rows
// from `from` to `to` exactly, found from the leaves up.
std::size_t TSRangeIndex::insert(Tree& tree, int from, int to, Entry entry)
{
    const std::uint64_t leaves = std::uint64_t(1) << m_levels;
    std::uint64_t low = leaves + std::uint64_t(from);
    std::uint64_t high = leaves + std::uint64_t(to) + 1;
    std::size_t entries = 0;
    for (; low < high; low >>= 1, high >>= 1) {
        if (low & 1) {
            prepend(tree, low++, entry);
            ++entries;
        }
        if (high & 1) {
            prepend(tree, --high, entry);
            ++entries;
        }
    }
    return entries;
}

void TSRangeIndex::prepend(Tree& tree, std::uint64_t node, Entry entry)
{
    std::uint32_t link;
    if (m_freeLinks != EndOfChain) {
        link = m_freeLinks;
        m_freeLinks = m_links[link].next;
    } else {
        link = std::uint32_t(m_links.size());
        m_links.emplace_back();
    }
    std::uint32_t& head = tree.makeHead(node);
    m_links[link] = {entry, head};
    head = link;
}

void TSRangeIndex::rebuildIfStale()
{
    if (!m_stale && m_deadEntries <= m_liveEntries + DeadEntrySlack)
        return;
    m_stale = false;
    m_columnTrees.clear();
    m_rowTree = Tree();
    m_oneRowRanges = 0;
    m_links.resize(1);
    m_freeLinks = EndOfChain;
    m_liveEntries = 0;
    m_deadEntries = 0;
    int lastRow = 0;
    for (Slot& s : m_slots) {
        if (!s.range)
            continue;
        s.placed = false;
        s.entries = 0;
        ++s.generation;
        lastRow = std::max(lastRow, s.range->span().toRow);
    }
    // Room for the sheet to grow to twice its rows before the trees must be made again.
    m_levels = 10;
    while (m_levels < 31 && (std::int64_t(1) << m_levels) <= 2 * std::int64_t(lastRow))
        ++m_levels;
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].range)
            place(i);
}

void TSRangeIndex::query(Tree& tree, int row, Found& into)
{
    const std::int64_t size = std::int64_t(1) << m_levels;
    if (row < 0 || row >= size)
        return;
    // The nodes over the row are the ancestors of its leaf; only the depths that hold entries
    // are looked at, from the root down.
    const std::uint64_t leaf = std::uint64_t(size) + std::uint64_t(row);
    for (std::uint64_t depths = tree.depths; depths; depths &= depths - 1) {
        const int depth = std::countr_zero(depths);
        if (depth > m_levels)
            break;
        if (std::uint32_t* head = tree.head(leaf >> (m_levels - depth)))
            collect(head, into, [](const Slot&) { return true; });
    }
}

template <typename Keep>
void TSRangeIndex::collect(std::uint32_t* head, Found& into, Keep keep)
{
    // Entries of removed or moved ranges are unlinked as they are met.
    std::uint32_t* previous = head;
    for (std::uint32_t i = *previous; i != EndOfChain;) {
        Link& link = m_links[i];
        const Slot& s = m_slots[link.entry.slot];
        const std::uint32_t next = link.next;
        if (s.range && s.generation == link.entry.generation) {
            if (keep(s))
                into.append(Ref<TSExprRangeReference>(s.range));
            previous = &link.next;
        } else {
            *previous = next;
            link.next = m_freeLinks;
            m_freeLinks = i;
            if (m_deadEntries > 0)
                --m_deadEntries;
        }
        i = next;
    }
}

void TSRangeIndex::findAt(int column, int row, Found& into)
{
    if (m_count == 0 || column < 0)
        return;
    rebuildIfStale();
    if (std::size_t(column) < m_columnTrees.size() && m_columnTrees[column].ranges > 0)
        query(m_columnTrees[column], row, into);
    const std::int64_t size = std::int64_t(1) << m_levels;
    if (m_oneRowRanges == 0 || row < 0 || row >= size)
        return;
    if (std::uint32_t* leaf = m_rowTree.head(std::uint64_t(size) + std::uint64_t(row)))
        collect(leaf, into, [column](const Slot& s) { return s.oneRow && s.fromColumn <= column && column <= s.toColumn; });
}

void TSRangeIndex::findAtRow(int row, Found& into)
{
    if (m_count == 0)
        return;
    rebuildIfStale();
    if (m_rowTree.ranges > 0)
        query(m_rowTree, row, into);
}

std::vector<Ref<TSExprRangeReference>> TSRangeIndex::rangesAt(int column, int row)
{
    Found found;
    findAt(column, row, found);
    return {found.begin(), found.end()};
}

std::vector<Ref<TSExprRangeReference>> TSRangeIndex::rangesAtRow(int row)
{
    Found found;
    findAtRow(row, found);
    return {found.begin(), found.end()};
}

TSRangeIndex::Found TSRangeIndex::allRanges() const
{
    Found ranges;
    ranges.reserve(qsizetype(m_count));
    for (std::uint32_t slot = m_firstSlot; slot != NoSlot; slot = m_slots[slot].next)
        ranges.append(Ref<TSExprRangeReference>(m_slots[slot].range));
    return ranges;
}

void TSRangeIndex::sortBySequence(Found& ranges)
{
    if (ranges.size() < 2)
        return;
    if (ranges.size() <= 64 || std::size_t(ranges.size()) * 16 < m_count) {
        std::sort(ranges.begin(), ranges.end(), [this](const auto& a, const auto& b) {
            return m_slots[a->m_indexSlot].sequence < m_slots[b->m_indexSlot].sequence;
        });
        return;
    }
    if (m_picked.size() < m_slots.size())
        m_picked.resize(m_slots.size(), 0);
    if (++m_pickStamp == 0) {
        std::fill(m_picked.begin(), m_picked.end(), 0);
        m_pickStamp = 1;
    }
    for (const Ref<TSExprRangeReference>& range : ranges)
        m_picked[std::size_t(range->m_indexSlot)] = m_pickStamp;
    Found ordered;
    ordered.reserve(ranges.size());
    for (std::uint32_t slot = m_firstSlot; slot != NoSlot; slot = m_slots[slot].next)
        if (m_picked[slot] == m_pickStamp)
            ordered.append(Ref<TSExprRangeReference>(m_slots[slot].range));
    // Written back in place: a move assignment onto an array that already holds its own heap
    // buffer loses that buffer in the Qt this builds with (6.4).
    ranges.clear();
    for (Ref<TSExprRangeReference>& range : ordered)
        ranges.append(std::move(range));
}

// --- Cells

void TSRangeIndex::cellDidChange(TSCell* cell, TSChangeController* controller)
{
    if (m_count == 0)
        return;
    const TSColumn* column = cell->column();
    const TSRow* row = cell->row();
    if (cell->isMergedCell()) {
        // A block is read at its first row and column only.
        const auto* block = static_cast<const TSMergedCell*>(cell);
        column = block->fromColumn();
        row = block->fromRow();
    }
    if (!column || !row)
        return;
    Found ranges;
    findAt(column->index(), row->index(), ranges);
    for (const Ref<TSExprRangeReference>& range : ranges)
        range->relayCellChange(cell, controller);
}

void TSRangeIndex::rowDidChangeCell(TSRow* row, TSColumn* column, TSCell* cell)
{
    if (m_count == 0 || !row || !column)
        return;
    Found ranges;
    findAt(column->index(), row->index(), ranges);
    for (const Ref<TSExprRangeReference>& range : ranges)
        range->coveredCellAddedOrRemoved(cell);
}

// --- Row and column notifications, in the order the ranges were made

void TSRangeIndex::rowNotification(const QString& name, const QVariantMap& info)
{
    if (m_count == 0)
        return;
    // After lines moved the trees are built again only for the next cell that asks: a
    // notification meanwhile is offered to every range, which checks its own corners (added
    // rows only to the ranges whose corners span them).
    enum class Kind { Add, Remove, Move };
    const Kind kind = name == TSNotification::DidAddRow ? Kind::Add
        : name == TSNotification::WillRemoveRow        ? Kind::Remove
                                                        : Kind::Move;
    const int index = info.value(TSUserInfo::RowIndex).toInt();
    // A block of rows is offered to every range, which checks its own corners.
    const bool block = info.value(TSUserInfo::RowCount, 1).toInt() > 1;
    if (kind == Kind::Add && (m_stale || block)) {
        offerAddedRows(index, info);
        rebuildSettled();
        return;
    }
    Found ranges;
    if (kind == Kind::Move || m_stale || block) {
        ranges = allRanges();
    } else {
        findAtRow(index, ranges);
        sortBySequence(ranges);
    }
    for (const Ref<TSExprRangeReference>& range : ranges) {
        if (kind == Kind::Add)
            range->didAddRowToSheet(index, info);
        else if (kind == Kind::Remove)
            range->willRemoveRowFromSheet(info);
        else
            range->didMoveRowOnSheet(info);
    }
    if (kind != Kind::Remove)
        rebuildSettled();
}

void TSRangeIndex::offerAddedRows(int index, const QVariantMap& info)
{
    // Only a range whose rows span the new ones has anything to do. Its corners are read
    // through the slots, so that the many ranges above or below the new rows are not
    // touched: a walk over them all costs a cache miss each on a large sheet.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> spanning;
    for (std::uint32_t slot = m_firstSlot; slot != NoSlot; slot = m_slots[slot].next) {
        const Slot& s = m_slots[slot];
        const auto* fromRow = static_cast<const TSRow*>(s.watched[1]);
        const auto* toRow = static_cast<const TSRow*>(s.watched[3]);
        if (fromRow && toRow && fromRow->index() <= index && index <= toRow->index())
            spanning.emplace_back(slot, s.sequence);
    }
    for (const auto& [slot, sequence] : spanning) {
        const Slot& s = m_slots[slot];
        if (!s.range || s.sequence != sequence)
            continue;
        Ref<TSExprRangeReference> range(s.range);
        range->didAddRowToSheet(index, info);
    }
}

void TSRangeIndex::columnNotification(const QString& name, const QVariantMap& info)
{
    if (m_count == 0)
        return;
    const Found ranges = allRanges();
    if (name == TSNotification::DidAddColumn) {
        for (const Ref<TSExprRangeReference>& range : ranges)
            range->didAddColumnToSheet(info);
        rebuildSettled();
        return;
    }
    if (name == TSNotification::DidMoveColumn) {
        for (const Ref<TSExprRangeReference>& range : ranges)
            range->didMoveColumnOnSheet(info);
        rebuildSettled();
        return;
    }
    // A column about to go: the ranges over it read their cells again once it is out of the
    // sheet (its cells leave their rows only after it has lost its index).
    if (m_leavingColumn) {
        m_leavingColumn->removeObserver(this, ObservationKey::index());
        m_leavingColumn = nullptr;
        for (const Ref<TSExprRangeReference>& range : std::exchange(m_leavingRanges, {}))
            range->buildAndSetNewReferences();
    }
    const int index = info.value(TSUserInfo::ColumnIndex).toInt();
    std::vector<Ref<TSExprRangeReference>> covering;
    for (const Ref<TSExprRangeReference>& range : ranges)
        if (range->m_fromColumn && range->m_toColumn && range->m_fromColumn != range->m_toColumn
            && range->m_fromColumn->index() <= index && index <= range->m_toColumn->index())
            covering.push_back(range);
    for (const Ref<TSExprRangeReference>& range : ranges)
        range->willRemoveColumnFromSheet(info);
    TSColumn* column = variantObject<TSColumn>(info.value(TSUserInfo::Column));
    if (column && !covering.empty()) {
        m_leavingColumn = column;
        m_leavingRanges = std::move(covering);
        column->addObserver(this, ObservationKey::index());
    }
}
