#pragma once

#include <cstdint>
#include <vector>

// The sizes of one axis of a sheet (row heights or column widths) prepared for sums and
// distance walks. Every answer is exactly what adding the sizes one by one, in index
// order and in single precision, gives: the views and the pagination compare and store
// these figures, so a cache may not change a single bit of them.
//
// Float addition is not associative, so prefix differences or a tree of partial sums
// cannot give those bits (from a start other than 0, or from an arbitrary distance).
// What can be done exactly is adding one value many times: within one binade every
// float is an integer multiple of the same unit, so once the running value is there,
// each addition moves it by the same whole number of units until it leaves the binade
// (see accumulate). A stretch of equal sizes, as default rows and columns are, thus
// costs a few steps per binade instead of one per index; sizes that differ from their
// neighbour are still added one by one, from a dense array. Sums from index 0, the
// views' y and x of a position, come from a prefix array made with the same additions.
class TSSizeIndex {
public:
    using Index = std::int64_t;

    // The condition a walk keeps going under; accumulate stops at the first addition
    // after which it fails.
    enum class While { Always, NonNegative, NonPositive, Negative };

    struct Accumulation {
        float value;
        Index steps; // additions performed
    };

    // Up to n times value = value + step in single precision; stops early after the
    // first addition whose result fails the condition (which must hold on entry).
    static Accumulation accumulate(float value, float step, Index n, While condition = While::Always);

    // sizes[i] is the size of slot i (0 for hidden ones), pageBreaks and blocked list
    // slot indexes in ascending order; every index past the slots has the default size, and
    // carries a break (is blocked) when the default does.
    void assign(std::vector<float> sizes, float defaultSize, std::vector<Index> pageBreaks, std::vector<Index> blocked,
                bool defaultPageBreak = false, bool defaultBlocked = false);

    // Slot `index` (one of the slots) takes a new size and flags in place: the stretches,
    // breaks and blocked runs next to it are mended and the sums from 0 stay up to it, so a
    // change costs the indexes after it once, on the next sum, instead of a new index.
    void setSlot(Index index, float size, bool pageBreak, bool blocked);

    float sizeAt(Index index) const
    {
        return index >= 0 && index < Index(m_sizes.size()) ? m_sizes[std::size_t(index)] : m_default;
    }
    bool isPageBreak(Index index) const;
    // Bits, not ==: 0 and -0 add differently to -0.
    bool sameSize(Index a, Index b) const;

    // The sizes of from..to (from <= to) added in order, starting from 0.
    float sum(Index from, Index to) const;

    // The walks of the sheet's columnForWidth/rowForHeight over this axis, for a positive
    // distance (forward), a negative one that does not count the start (the column walk)
    // and a negative one that does (the row walk). `last` is the last valid index.
    struct Walk {
        Index index;
        float used;
    };
    Walk walkForward(float distance, Index start, Index last, bool complete, bool stopOnPageBreaks) const;
    Walk walkBackward(float distance, Index start, bool complete) const;
    Walk walkBackwardCountingStart(float distance, Index start, bool complete, bool stopOnPageBreaks) const;

    // Page bands of from..to as the pagination counts them: each index takes its size off
    // the room left on the band; an index wider than the page takes a band of its own and
    // no room, and one that uses up the room exactly or less, or carries a page break,
    // begins the next band, whose room is `page` less `reserved`. `bands` is the count
    // before the first index. With SkipEmpty indexes without a positive size are passed
    // over (their breaks too), with SkipBlocked only blocked ones. The walk ends at the
    // last index with a positive size, where the sum of the sizes is reached. Exact to the
    // bit of the index-by-index walk, in steps per stretch of equal sizes.
    enum class Skip { Empty, Blocked };
    Index countBands(Index from, Index to, float page, float reserved, Index bands, Skip skip) const;

    // The first index at or after (at or before) `index` that is not blocked; it may lie
    // outside 0..last, the caller checks.
    Index nextUnblocked(Index index) const;
    Index previousUnblocked(Index index) const;

    // The indexes in from..to (from >= 0) that carry a page break and are not blocked,
    // ascending, appended to `out`: a look at the breaks instead of at every index.
    void unblockedPageBreaks(Index from, Index to, std::vector<int>& out) const;

private:
    // A maximal stretch of equal sizes: [begin, end).
    struct Stretch {
        Index begin;
        Index end;
        float size;
    };
    Stretch stretchAt(Index index, std::size_t& hint) const;
    Index nextPageBreak(Index index) const;     // the first break at or after index
    Index previousPageBreak(Index index) const; // the last break at or before index
    void buildPrefix() const;
    void setBlocked(Index index, bool blocked);

    std::vector<float> m_sizes;
    float m_default = 0.0f;
    // Stretches as their first indexes (the first one reaches down to the lowest index,
    // the last one up to the highest) and sizes.
    std::vector<Index> m_runStarts;
    std::vector<float> m_runSizes;
    std::vector<Index> m_pageBreaks;
    bool m_defaultPageBreak = false; // every index from the slot count on breaks
    std::vector<Index> m_blockedStarts; // maximal runs of blocked indexes
    std::vector<Index> m_blockedEnds;   // inclusive
    mutable std::vector<float> m_prefix; // m_prefix[i]: slots 0..i-1 added in order
    mutable std::size_t m_prefixValid = 0; // leading entries of m_prefix that are right
};
