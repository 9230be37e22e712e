/*
 * Stores a row's cells in a vector sorted by column hashId, where an entry holds either a TSCell
 * or a small record of parts: a style with a number or a text. value(), insert() and take() turn
 * the parts they meet into a real cell, attach it to its row and column and let the row tell the
 * references that read the parts; find() and takeAll() leave parts as they are. compact() goes the
 * other way for plain cells that nothing else holds. Adding or removing an entry drops the cached
 * summary, which summary() builds again when next asked.
 */
#include "TSRowCells.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <algorithm>

static_assert(alignof(TSStyle) > 1, "a style's address keeps its low bit free for the text flag");

namespace {

// The flag given to the base must match the struct, since the accessors and the Deleter rely on it
// alone when they cast.
struct NumberParts : TSRowCells::Parts {
    NumberParts(TSStyle* style, double value) : Parts(style, false), number(value) {}
    double number;
};

struct TextParts : TSRowCells::Parts {
    TextParts(TSStyle* style, const QString& value) : Parts(style, true), text(value) {}
    QString text;
};

} // namespace

// One word carries both the style's address and the text flag. The style may be null; otherwise it
// is retained here and released by the destructor.
TSRowCells::Parts::Parts(TSStyle* style, bool text) : m_style(reinterpret_cast<std::uintptr_t>(style) | (text ? TextTag : 0))
{
    if (style)
        style->retain();
}

TSRowCells::Parts::~Parts()
{
    if (TSStyle* held = style())
        held->release();
}

double TSRowCells::Parts::number() const
{
    return isText() ? 0.0 : static_cast<const NumberParts*>(this)->number;
}

const QString& TSRowCells::Parts::text() const
{
    static const QString none;
    return isText() ? static_cast<const TextParts*>(this)->text : none;
}

QString TSRowCells::Parts::shownText(const TSSheet* sheet) const
{
    // A text needs no formatting. A number takes date offset and locale from the sheet's document,
    // or the default offset and an empty locale when there is no sheet or document.
    if (isText())
        return text();
    static const QVariantMap none;
    const TSDocument* document = sheet ? sheet->document() : nullptr;
    return TSCell::formattedNumber(style(), number(), document ? document->dateOffset() : TSDocument::DefaultDateOffset,
                                   document ? document->locale() : none);
}

void TSRowCells::Parts::Deleter::operator()(Parts* parts) const noexcept
{
    if (!parts)
        return;
    // Deletes through the real type, so that a text's QString is destroyed with it.
    if (parts->isText())
        delete static_cast<TextParts*>(parts);
    else
        delete static_cast<NumberParts*>(parts);
}

std::unique_ptr<TSRowCells::Parts, TSRowCells::Parts::Deleter> TSRowCells::Parts::make(TSStyle* style, double number)
{
    return std::unique_ptr<Parts, Deleter>(new NumberParts(style, number));
}

std::unique_ptr<TSRowCells::Parts, TSRowCells::Parts::Deleter> TSRowCells::Parts::make(TSStyle* style, const QString& text)
{
    return std::unique_ptr<Parts, Deleter>(new TextParts(style, text));
}

TSRowCells::Entry::Entry(std::int64_t key, Ref<TSCell> cell) : first(key)
{
    new (&m_slot.cell) Ref<TSCell>(std::move(cell));
}

TSRowCells::Entry::Entry(std::int64_t key, std::unique_ptr<Parts, Parts::Deleter> kept) : first(key)
{
    // The tag tells this word from a cell reference kept in the same slot; ownership passes from
    // the unique_ptr to the entry, and clear() gives it up.
    m_slot.parts = reinterpret_cast<std::uintptr_t>(kept.release()) | PartsTag;
}

TSRowCells::Entry& TSRowCells::Entry::operator=(Entry&& other) noexcept
{
    // Without this test a self-assignment would destroy the value in clear() before taking it.
    if (this != &other) {
        clear();
        first = other.first;
        take(other);
    }
    return *this;
}

TSRowCells::Entry::~Entry()
{
    clear();
}

// Ends the life of the slot's content but puts nothing in its place: a caller must fill the slot
// at once, as setCell() and setParts() do, or be the destructor.
void TSRowCells::Entry::clear() const noexcept
{
    if (isMade())
        m_slot.cell.~Ref<TSCell>();
    else
        Parts::Deleter()(const_cast<Parts*>(parts()));
}

// Const because made() swaps parts for a cell during a lookup on a const row.
void TSRowCells::Entry::setCell(Ref<TSCell> cell) const
{
    clear();
    new (&m_slot.cell) Ref<TSCell>(std::move(cell));
}

void TSRowCells::Entry::setParts(std::unique_ptr<Parts, Parts::Deleter> kept) const
{
    clear();
    m_slot.parts = reinterpret_cast<std::uintptr_t>(kept.release()) | PartsTag;
}

TSRowCells::TSRowCells(TSRow* row) : m_row(row) {}
TSRowCells::~TSRowCells() = default;

std::vector<TSRowCells::Entry>::const_iterator TSRowCells::lowerBound(std::int64_t key) const
{
    // Loaders fill rows from left to right: the last entry answers most searches.
    if (!m_entries.empty() && m_entries.back().first < key)
        return m_entries.cend();
    // Gives the first entry whose key is not less than `key`. With keys 3, 7 and 9, a search for 7
    // finds 7 and one for 8 finds 9, the place to insert 8; 12 has already been answered with the
    // end above.
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                            [](const Entry& entry, std::int64_t k) { return entry.first < k; });
}

// Returns a reference into the entry, so copy it before entries are added or removed.
const Ref<TSCell>& TSRowCells::made(const Entry& entry) const
{
    if (const Parts* parts = entry.parts()) {
        Ref<TSCell> cell = parts->isText() ? TSCell::makeText(parts->style(), parts->text()) : TSCell::makeNumber(parts->style(), parts->number());
        cell->setColumn(TSColumn::withHashId(entry.first));
        cell->setRow(m_row);
        // This frees `parts`, so the cell is built from them first. The announcement comes
        // afterwards, when a reference that looks the cell up already finds it made.
        entry.setCell(std::move(cell));
        if (m_row)
            m_row->announceCellMade();
    }
    return entry.cellRef();
}

// Looking a cell up makes it if it was kept as parts; use find() to test for presence or to read
// the parts.
TSCell* TSRowCells::value(std::int64_t key) const
{
    const Entry* entry = find(key);
    return entry ? made(*entry).get() : nullptr;
}

// The pointer goes into the vector and is good only until an entry is added or removed or
// compact() shrinks the storage.
const TSRowCells::Entry* TSRowCells::find(std::int64_t key) const
{
    const auto it = lowerBound(key);
    return it != m_entries.cend() && it->first == key ? &*it : nullptr;
}

void TSRowCells::insert(std::int64_t key, Ref<TSCell> cell)
{
    // The offset turns the const position into a mutable iterator, which the assignment to `*at`
    // needs.
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    dropSummary();
    if (at != m_entries.end() && at->first == key) {
        // Those who read the parts hold the cell they stood for, as they would have held it.
        made(*at);
        *at = Entry(key, std::move(cell));
    }
    else
        m_entries.emplace(at, key, std::move(cell));
}

bool TSRowCells::insertParts(std::int64_t key, std::unique_ptr<Parts, Parts::Deleter> parts)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    // An occupied key is left alone and the summary stays valid; the parts passed in are freed on
    // return.
    if (at != m_entries.end() && at->first == key)
        return false;
    dropSummary();
    m_entries.emplace(at, key, std::move(parts));
    return true;
}

Ref<TSCell> TSRowCells::take(std::int64_t key)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    if (at == m_entries.end() || at->first != key)
        return nullptr;
    dropSummary();
    // The copy keeps the cell alive once erase() has destroyed the entry that made() refers to.
    Ref<TSCell> cell = made(*at);
    m_entries.erase(at);
    return cell;
}

// Hands over the entries without making cells of parts and without detaching the made ones; the
// caller does that, as TSRow::closeCells() shows.
std::vector<TSRowCells::Entry> TSRowCells::takeAll()
{
    dropSummary();
    return std::exchange(m_entries, {});
}

void TSRowCells::compact()
{
    // A loaded row grows no further: the room kept for growth would cost more than the cells.
    if (m_entries.capacity() > m_entries.size())
        m_entries.shrink_to_fit();
    for (Entry& entry : m_entries) {
        // Null for an entry already kept as parts, so compacting twice does no harm. A reference
        // count of 1 is the entry's own; with a second holder, that holder would keep a cell the
        // row no longer knows.
        TSCell* cell = entry.cell();
        // Made again, the cell finds its column by the key.
        if (!cell || cell->refCount() != 1 || cell->row() != m_row || !cell->canBeKeptAsParts() || !cell->column()
            || cell->column()->hashId() != entry.first)
            continue;
        // `value` lies inside the cell, and setParts() below drops the last reference to it, so
        // the parts are complete before the cell goes.
        const TSCellValue& value = cell->object();
        auto parts = value.kind() == TSCellValue::Kind::String ? Parts::make(cell->style(), value.stringValue())
                                                               : Parts::make(cell->style(), value.numberValue());
        cell->setColumn(nullptr);
        cell->setRow(nullptr);
        entry.setParts(std::move(parts));
    }
}

const TSRowCells::Summary& TSRowCells::summary() const
{
    // Computed once and kept until dropSummary(); whoever changes a cell's style or lock must call
    // that, as TSRow::cellDidChange() does.
    if (m_summary)
        return *m_summary;
    m_summary = std::make_unique<Summary>();
    Summary& summary = *m_summary;
    for (const Entry& entry : m_entries) {
        const TSCell* cell = entry.cell();
        if (cell && cell->isMergedCell()) {
            // One merged cell ends the count: what was gathered so far is discarded and only
            // `merged` is set, so check it before the other fields.
            summary = Summary();
            summary.merged = true;
            break;
        }
        // A cell kept as its parts is locked, as a new cell is, and has no comment.
        (!cell || cell->isLocked() ? summary.locked : summary.unlocked) = true;
        if (cell && !cell->comment().isNull())
            summary.commented = true;
        TSStyle* style = cell ? cell->style() : entry.parts()->style();
        // Only the filled part of the array is searched, so a null style is not mistaken for an
        // unused place. If there were room for two, styles A, B, A, C would leave A and B listed
        // and set `moreStyles`, after which no further style is looked at.
        const auto held = summary.styles.begin() + summary.styleCount;
        if (summary.moreStyles || std::find(summary.styles.begin(), held, style) != held)
            continue;
        if (summary.styleCount < int(summary.styles.size()))
            summary.styles[std::size_t(summary.styleCount++)] = style;
        else
            summary.moreStyles = true;
    }
    return summary;
}
