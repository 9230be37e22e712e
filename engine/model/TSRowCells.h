#pragma once

#include "RefCounted.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

class QString;
class TSCell;
class TSColumn;
class TSRow;
class TSSheet;
class TSStyle;

// A row's cells by column id, in id order. Most rows hold a handful of cells: a sorted array
// is a fraction of a hash table's size (a Qt hash starts at 48 slots) and is searched faster.
//
// A cell that holds a plain number or text and nothing else (see TSCell::canBeKeptAsParts) may
// be kept as its parts: its column, style and value. Its cell object is made the first time it
// is asked for, and the row keeps that object from then on: whoever holds a cell holds the one
// the row answers.
class TSRowCells {
public:
    // What a cell kept as its parts is made from: its style, then its number or its text in
    // one allocation of its own size; its column is the one its key names. The style's
    // address tells in its low bit which of the two follows.
    class Parts {
    public:
        TSStyle* style() const { return reinterpret_cast<TSStyle*>(m_style & ~TextTag); }
        bool isText() const { return m_style & TextTag; }
        double number() const;
        const QString& text() const;
        // What the cell made of them shows in the sheet: the text, or the number through its
        // style's format (stringValue()).
        QString shownText(const TSSheet* sheet) const;

        struct Deleter {
            void operator()(Parts* parts) const noexcept;
        };
        static std::unique_ptr<Parts, Deleter> make(TSStyle* style, double number);
        static std::unique_ptr<Parts, Deleter> make(TSStyle* style, const QString& text);

    protected:
        Parts(TSStyle* style, bool text);
        ~Parts();
        Parts(const Parts&) = delete;
        Parts& operator=(const Parts&) = delete;

    private:
        static constexpr std::uintptr_t TextTag = 1;
        std::uintptr_t m_style; // retained
    };
    // A column id and, in one word, either the cell or the parts it is kept as: the parts'
    // address is told by its low bit.
    struct Entry {
        std::int64_t first; // the column id

        Entry(std::int64_t key, Ref<TSCell> cell);
        Entry(std::int64_t key, std::unique_ptr<Parts, Parts::Deleter> kept);
        Entry(Entry&& other) noexcept : first(other.first) { take(other); }
        Entry& operator=(Entry&& other) noexcept;
        ~Entry();

        bool isMade() const noexcept { return !(word() & PartsTag); }
        // The cell; null while it is kept as its parts.
        TSCell* cell() const noexcept { return isMade() ? m_slot.cell.get() : nullptr; }
        // The parts; null once the cell is made.
        const Parts* parts() const noexcept
        {
            return isMade() ? nullptr : reinterpret_cast<const Parts*>(m_slot.parts & ~PartsTag);
        }
        // The cell as held; the entry must hold a made one.
        const Ref<TSCell>& cellRef() const noexcept { return m_slot.cell; }
        // Holds the cell or the parts in place of what it held.
        void setCell(Ref<TSCell> cell) const;
        void setParts(std::unique_ptr<Parts, Parts::Deleter> parts) const;

    private:
        static constexpr std::uintptr_t PartsTag = 1;
        std::uintptr_t word() const noexcept
        {
            std::uintptr_t word;
            std::memcpy(&word, &m_slot, sizeof(word));
            return word;
        }
        // Ends what the slot holds, leaving it to be set at once.
        void clear() const noexcept;
        // Moves the other's cell or parts here; the other is left with a null cell.
        void take(Entry& other) noexcept
        {
            if (other.isMade()) {
                new (&m_slot.cell) Ref<TSCell>(std::move(other.m_slot.cell));
            } else {
                m_slot.parts = other.m_slot.parts;
                new (&other.m_slot.cell) Ref<TSCell>();
            }
        }
        union Slot {
            Ref<TSCell> cell;
            std::uintptr_t parts;
            Slot() {}
            ~Slot() {}
        };
        mutable Slot m_slot;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Ref<TSCell>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Ref<TSCell>*;
        using reference = const Ref<TSCell>&;

        const_iterator() = default;
        const_iterator(const TSRowCells* cells, std::vector<Entry>::const_iterator it) : m_cells(cells), m_it(it) {}
        std::int64_t key() const { return m_it->first; }
        // The cell, made when it is kept as its parts.
        const Ref<TSCell>& value() const { return m_cells->made(*m_it); }
        const Ref<TSCell>& operator*() const { return value(); }
        const Ref<TSCell>* operator->() const { return &value(); }
        // Whether the cell object exists; a cell kept as its parts is a plain number or text.
        bool isMade() const { return m_it->isMade(); }
        // The entry as it stands, its cell not made.
        const Entry& entry() const { return *m_it; }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_it;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }

    private:
        const TSRowCells* m_cells = nullptr;
        std::vector<Entry>::const_iterator m_it;
    };
    using iterator = const_iterator;

    explicit TSRowCells(TSRow* row);
    ~TSRowCells();
    TSRowCells(const TSRowCells&) = delete;
    TSRowCells& operator=(const TSRowCells&) = delete;

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // The cell under the column id; null when there is none.
    TSCell* value(std::int64_t key) const;
    // The entry under the column id as it stands, its cell not made; null when there is none.
    const Entry* find(std::int64_t key) const;
    // The cell of an entry found there, made when it is kept as its parts.
    TSCell* cellOf(const Entry& entry) const { return made(entry).get(); }
    // Puts the cell under the column id, in place of any other.
    void insert(std::int64_t key, Ref<TSCell> cell);
    // False, with nothing done, where the key holds an entry already.
    bool insertParts(std::int64_t key, std::unique_ptr<Parts, Parts::Deleter> parts);
    // Takes the cell under the column id out; null when there is none.
    Ref<TSCell> take(std::int64_t key);
    // Takes every cell out at once, in id order; cells kept as their parts stay unmade.
    std::vector<Entry> takeAll();
    // Keeps each cell that only the row holds and that holds a plain number or text as its parts.
    void compact();
    void reserve(qsizetype count) { m_entries.reserve(count > 0 ? std::size_t(count) : 0); }

    // What the cells show as a whole, so that a range over many rows is answered row by row
    // rather than cell by cell. Kept until a cell comes or goes or the row hears that one
    // changed its style, lock or comment (dropSummary).
    struct Summary {
        bool locked = false;
        bool unlocked = false;
        // A merged block also lies in rows other than its anchor's, whose changes reach only
        // the anchor row: for a row holding one, nothing else is kept.
        bool merged = false;
        // The distinct styles held (null for a cell without one) in the order met, up to
        // three; `moreStyles` when there are more.
        std::array<TSStyle*, 3> styles{};
        int styleCount = 0;
        bool moreStyles = false;
        // Some cell carries a comment.
        bool commented = false;
    };
    const Summary& summary() const;
    void dropSummary() { m_summary.reset(); }

    const_iterator begin() const { return const_iterator(this, m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(this, m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

private:
    std::vector<Entry>::const_iterator lowerBound(std::int64_t key) const;
    const Ref<TSCell>& made(const Entry& entry) const;

    TSRow* m_row;
    std::vector<Entry> m_entries;
    mutable std::unique_ptr<Summary> m_summary;
};
