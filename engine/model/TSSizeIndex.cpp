#include "TSSizeIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Index = TSSizeIndex::Index;

constexpr Index Lowest = std::numeric_limits<Index>::min();
constexpr Index Highest = std::numeric_limits<Index>::max();

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool holds(TSSizeIndex::While condition, float value)
{
    switch (condition) {
    case TSSizeIndex::While::Always:
        return true;
    case TSSizeIndex::While::NonNegative:
        return value >= 0.0f;
    case TSSizeIndex::While::NonPositive:
        return value <= 0.0f;
    case TSSizeIndex::While::Negative:
        return value < 0.0f;
    }
    return false;
}

// Takes as many of `limit` further additions of `step` as stay inside the binade of
// `value` in one move, and answers how many it took.
//
// In the binade [2^(e-1), 2^e) every float is k * u with u = 2^(e-24) and k in
// [2^23, 2^24). While the exact sum stays inside it, rounding to the nearest float is
// rounding to the nearest multiple of u, so each addition moves k by the step (in units
// of u) rounded to a whole number. Only a step with a fraction of exactly one half
// depends on k: ties go to the even k, and from an even k the move is the even one of
// q and q + 1 for every further addition, so an odd k waits for one real addition. The
// move never crosses zero, so the caller's sign condition holds throughout.
Index skipWithinBinade(float& value, float step, Index limit)
{
    if (limit <= 0 || step == 0.0f || !std::isnormal(value) || !std::isfinite(step))
        return 0;
    int exponent = 0;
    std::frexp(value, &exponent);
    if (exponent >= 128)
        return 0;
    const double unit = std::ldexp(1.0, exponent - 24);
    const Index k = Index(std::fabs(double(value)) / unit);
    const double units = std::fabs(double(step)) / unit; // exact: a power-of-two scaling
    if (units >= 4194304.0) // 2^22: the step leaves the binade at once
        return 0;
    const double whole = std::floor(units);
    const double fraction = units - whole;
    const Index q = Index(whole);
    Index move;
    if (fraction < 0.5) {
        move = q;
    } else if (fraction > 0.5) {
        move = q + 1;
    } else {
        if (k % 2 != 0)
            return 0;
        move = q % 2 == 0 ? q : q + 1;
    }
    if (move == 0)
        return 0; // the value no longer changes; the caller sees that on its next addition
    constexpr Index Low = Index(1) << 23;
    constexpr Index High = Index(1) << 24;
    const bool growing = (value > 0.0f) == (step > 0.0f);
    // Each addition taken must have its exact sum inside the binade: below 2^24 units
    // when growing, at least 2^23 when shrinking.
    const Index room = growing ? High - 1 - q - k : k - q - (fraction > 0.0 ? 1 : 0) - Low;
    if (room < 0)
        return 0;
    const Index taken = std::min(limit, room / move + 1);
    const Index moved = growing ? k + taken * move : k - taken * move;
    value = std::copysign(float(std::ldexp(double(moved), exponent - 24)), value);
    return taken;
}

} // namespace

TSSizeIndex::Accumulation TSSizeIndex::accumulate(float value, float step, Index n, While condition)
{
    Index done = 0;
    while (done < n) {
        const float next = value + step;
        ++done;
        if (bitsOf(next) == bitsOf(value))
            return {value, n}; // every further addition gives the same
        value = next;
        if (!holds(condition, value))
            return {value, done};
        done += skipWithinBinade(value, step, n - done);
    }
    return {value, done};
}

void TSSizeIndex::assign(std::vector<float> sizes, float defaultSize, std::vector<Index> pageBreaks,
                         std::vector<Index> blocked, bool defaultPageBreak, bool defaultBlocked)
{
    m_sizes = std::move(sizes);
    m_default = defaultSize;
    m_pageBreaks = std::move(pageBreaks);
    m_defaultPageBreak = defaultPageBreak;

    m_runStarts.assign(1, Lowest);
    m_runSizes.assign(1, m_default);
    for (std::size_t i = 0; i < m_sizes.size(); ++i)
        if (bitsOf(m_sizes[i]) != bitsOf(m_runSizes.back())) {
            m_runStarts.push_back(Index(i));
            m_runSizes.push_back(m_sizes[i]);
        }
    if (bitsOf(m_default) != bitsOf(m_runSizes.back())) {
        m_runStarts.push_back(Index(m_sizes.size()));
        m_runSizes.push_back(m_default);
    }

    m_blockedStarts.clear();
    m_blockedEnds.clear();
    auto block = [this](Index from, Index to) {
        if (!m_blockedEnds.empty() && m_blockedEnds.back() + 1 == from) {
            m_blockedEnds.back() = to;
        } else {
            m_blockedStarts.push_back(from);
            m_blockedEnds.push_back(to);
        }
    };
    for (Index i : blocked)
        block(i, i);
    // A blocked default blocks everything past the slots: one last run up to the highest
    // index, after which nextUnblocked finds nothing.
    if (defaultBlocked)
        block(Index(m_sizes.size()), Highest - 1);

    m_prefix.clear();
    m_prefixValid = 0;
}

void TSSizeIndex::setSlot(Index index, float size, bool pageBreak, bool blocked)
{
    const Index n = Index(m_sizes.size());
    if (index < 0 || index >= n)
        return;
    if (bitsOf(m_sizes[std::size_t(index)]) != bitsOf(size)) {
        m_sizes[std::size_t(index)] = size;
        // A stretch begins at j exactly where the size of j differs from that of j - 1 (the
        // default before 0 and from n on): only j = index and index + 1 can change.
        for (const Index j : {index, index + 1}) {
            const float here = sizeAt(j);
            const bool starts = bitsOf(here) != bitsOf(sizeAt(j - 1));
            const auto it = std::lower_bound(m_runStarts.begin(), m_runStarts.end(), j);
            const auto at = it - m_runStarts.begin();
            const bool listed = it != m_runStarts.end() && *it == j;
            if (listed && !starts) {
                m_runStarts.erase(it);
                m_runSizes.erase(m_runSizes.begin() + at);
            } else if (!listed && starts) {
                m_runStarts.insert(it, j);
                m_runSizes.insert(m_runSizes.begin() + at, here);
            } else if (listed) {
                m_runSizes[std::size_t(at)] = here;
            }
        }
        m_prefixValid = std::min(m_prefixValid, std::size_t(index) + 1);
    }
    const auto breakAt = std::lower_bound(m_pageBreaks.begin(), m_pageBreaks.end(), index);
    const bool hasBreak = breakAt != m_pageBreaks.end() && *breakAt == index;
    if (hasBreak && !pageBreak)
        m_pageBreaks.erase(breakAt);
    else if (!hasBreak && pageBreak)
        m_pageBreaks.insert(breakAt, index);
    setBlocked(index, blocked);
}

void TSSizeIndex::setBlocked(Index index, bool blocked)
{
    // The run at or before the index, if any.
    const auto after = std::upper_bound(m_blockedStarts.begin(), m_blockedStarts.end(), index);
    const std::size_t r = std::size_t(after - m_blockedStarts.begin());
    const bool inRun = r > 0 && m_blockedEnds[r - 1] >= index;
    if (inRun == blocked)
        return;
    if (blocked) {
        const bool joinsLeft = r > 0 && m_blockedEnds[r - 1] + 1 == index;
        const bool joinsRight = r < m_blockedStarts.size() && m_blockedStarts[r] == index + 1;
        if (joinsLeft && joinsRight) {
            m_blockedEnds[r - 1] = m_blockedEnds[r];
            m_blockedStarts.erase(m_blockedStarts.begin() + std::ptrdiff_t(r));
            m_blockedEnds.erase(m_blockedEnds.begin() + std::ptrdiff_t(r));
        } else if (joinsLeft) {
            m_blockedEnds[r - 1] = index;
        } else if (joinsRight) {
            m_blockedStarts[r] = index;
        } else {
            m_blockedStarts.insert(m_blockedStarts.begin() + std::ptrdiff_t(r), index);
            m_blockedEnds.insert(m_blockedEnds.begin() + std::ptrdiff_t(r), index);
        }
        return;
    }
    const std::size_t k = r - 1;
    const Index start = m_blockedStarts[k];
    const Index end = m_blockedEnds[k];
    if (start == index && end == index) {
        m_blockedStarts.erase(m_blockedStarts.begin() + std::ptrdiff_t(k));
        m_blockedEnds.erase(m_blockedEnds.begin() + std::ptrdiff_t(k));
    } else if (start == index) {
        m_blockedStarts[k] = index + 1;
    } else if (end == index) {
        m_blockedEnds[k] = index - 1;
    } else {
        m_blockedEnds[k] = index - 1;
        m_blockedStarts.insert(m_blockedStarts.begin() + std::ptrdiff_t(k + 1), index + 1);
        m_blockedEnds.insert(m_blockedEnds.begin() + std::ptrdiff_t(k + 1), end);
    }
}

bool TSSizeIndex::sameSize(Index a, Index b) const
{
    return bitsOf(sizeAt(a)) == bitsOf(sizeAt(b));
}

bool TSSizeIndex::isPageBreak(Index index) const
{
    if (m_defaultPageBreak && index >= Index(m_sizes.size()))
        return true;
    return std::binary_search(m_pageBreaks.begin(), m_pageBreaks.end(), index);
}

TSSizeIndex::Index TSSizeIndex::nextPageBreak(Index index) const
{
    auto it = std::lower_bound(m_pageBreaks.begin(), m_pageBreaks.end(), index);
    const Index listed = it == m_pageBreaks.end() ? Highest : *it;
    return m_defaultPageBreak ? std::min(listed, std::max(index, Index(m_sizes.size()))) : listed;
}

TSSizeIndex::Index TSSizeIndex::previousPageBreak(Index index) const
{
    if (m_defaultPageBreak && index >= Index(m_sizes.size()))
        return index;
    auto it = std::upper_bound(m_pageBreaks.begin(), m_pageBreaks.end(), index);
    return it == m_pageBreaks.begin() ? Lowest : *(it - 1);
}

TSSizeIndex::Stretch TSSizeIndex::stretchAt(Index index, std::size_t& hint) const
{
    const std::size_t count = m_runStarts.size();
    auto endOf = [&](std::size_t r) { return r + 1 < count ? m_runStarts[r + 1] : Highest; };
    auto contains = [&](std::size_t r) { return m_runStarts[r] <= index && index < endOf(r); };
    // Walks move from one stretch to its neighbour; anything else searches.
    if (hint >= count || !contains(hint)) {
        if (hint + 1 < count && contains(hint + 1))
            ++hint;
        else if (hint > 0 && hint < count && contains(hint - 1))
            --hint;
        else
            hint = std::size_t(std::upper_bound(m_runStarts.begin(), m_runStarts.end(), index) - m_runStarts.begin()) - 1;
    }
    return {m_runStarts[hint], endOf(hint), m_runSizes[hint]};
}

void TSSizeIndex::buildPrefix() const
{
    if (m_prefixValid == m_sizes.size() + 1)
        return;
    m_prefix.resize(m_sizes.size() + 1);
    if (m_prefixValid == 0) {
        m_prefix[0] = 0.0f;
        m_prefixValid = 1;
    }
    // Only the sums after the first changed slot are added again.
    float sum = m_prefix[m_prefixValid - 1];
    for (std::size_t i = m_prefixValid - 1; i < m_sizes.size(); ++i) {
        sum += m_sizes[i];
        m_prefix[i + 1] = sum;
    }
    m_prefixValid = m_sizes.size() + 1;
}

float TSSizeIndex::sum(Index from, Index to) const
{
    if (from > to)
        return 0.0f;
    if (from == 0) {
        buildPrefix();
        const Index slotCount = Index(m_sizes.size());
        if (to < slotCount)
            return m_prefix[std::size_t(to) + 1];
        return accumulate(m_prefix[std::size_t(slotCount)], m_default, to - slotCount + 1).value;
    }
    float sum = 0.0f;
    std::size_t hint = 0;
    for (Index i = from; i <= to;) {
        // A size unlike the next one is simply added; a stretch is taken whole.
        if (i == to || !sameSize(i, i + 1)) {
            sum += sizeAt(i++);
            continue;
        }
        const Stretch stretch = stretchAt(i, hint);
        const Index end = std::min(stretch.end, to + 1);
        sum = accumulate(sum, stretch.size, end - i).value;
        i = end;
    }
    return sum;
}

TSSizeIndex::Walk TSSizeIndex::walkForward(float distance, Index start, Index last, bool complete,
                                           bool stopOnPageBreaks) const
{
    float used = 0.0f;
    Index current = start;
    Index previous = start;
    float remaining = distance - sizeAt(start);
    std::size_t hint = 0;
    while (remaining >= 0.0f && current <= last) {
        // One step takes in `current` and subtracts the size of `current + 1`; while both
        // lie in one stretch (and no break comes), the steps repeat one addition each.
        Index steps = 0;
        Stretch stretch{current, current + 1, sizeAt(current)};
        if (sameSize(current, current + 1)) {
            stretch = stretchAt(current, hint);
            // (Ends are capped past `last` so that no difference overflows.)
            steps = std::min(stretch.end, last + 2) - 1 - current;
            if (stopOnPageBreaks)
                steps = std::min(steps, std::min(nextPageBreak(current + 1), last + 2) - current - 1);
        }
        if (steps > 0) {
            const Accumulation left = accumulate(remaining, -stretch.size, steps, While::NonNegative);
            used = accumulate(used, stretch.size, left.steps).value;
            current += left.steps;
            previous = current - 1;
            remaining = left.value;
            continue;
        }
        used += stretch.size;
        if (stopOnPageBreaks && isPageBreak(current + 1)) {
            previous = current;
            ++current;
            break;
        }
        remaining -= sizeAt(current + 1);
        previous = current;
        ++current;
    }
    if (complete || current > last)
        return {previous, used};
    used += sizeAt(current);
    return {current, used};
}

TSSizeIndex::Walk TSSizeIndex::walkBackward(float distance, Index start, bool complete) const
{
    Index current = start;
    Index previous = start;
    std::size_t hint = 0;
    while (distance < 0.0f && current > 0) {
        // Each step adds the size of `current - 1`.
        if (current == 1 || !sameSize(current - 1, current - 2)) {
            distance += sizeAt(current - 1);
            previous = current;
            --current;
            continue;
        }
        const Stretch stretch = stretchAt(current - 1, hint);
        const Index steps = current - std::max<Index>(stretch.begin, 0);
        const Accumulation left = accumulate(distance, stretch.size, steps, While::Negative);
        current -= left.steps;
        previous = current + 1;
        distance = left.value;
    }
    return {complete ? previous : current, 0.0f};
}

TSSizeIndex::Walk TSSizeIndex::walkBackwardCountingStart(float distance, Index start, bool complete,
                                                         bool stopOnPageBreaks) const
{
    float used = 0.0f;
    Index current = start;
    Index previous = start;
    float remaining = distance + sizeAt(start);
    bool atTop = false;
    std::size_t hint = 0;
    while (remaining <= 0.0f && current >= 0) {
        // One step gives up `current` and adds the size of `current - 1`.
        Index steps = 0;
        Stretch stretch{current, current + 1, sizeAt(current)};
        if (current > 0 && sameSize(current, current - 1)) {
            stretch = stretchAt(current, hint);
            Index lowest = std::max<Index>(stretch.begin + 1, 1);
            if (stopOnPageBreaks)
                lowest = std::max(lowest, previousPageBreak(current - 1) + 2);
            steps = current - lowest + 1;
        }
        if (steps > 0) {
            const Accumulation left = accumulate(remaining, stretch.size, steps, While::NonPositive);
            used = accumulate(used, -stretch.size, left.steps).value;
            current -= left.steps;
            previous = current + 1;
            remaining = left.value;
            continue;
        }
        used -= stretch.size;
        if (current == 0) {
            previous = 0;
            atTop = true;
            break;
        }
        if (stopOnPageBreaks && isPageBreak(current - 1)) {
            previous = current;
            --current;
            break;
        }
        remaining += sizeAt(current - 1);
        previous = current;
        --current;
    }
    if (complete)
        return {previous, used};
    if (atTop)
        return {0, used};
    used -= sizeAt(current);
    return {current, used};
}

TSSizeIndex::Index TSSizeIndex::nextUnblocked(Index index) const
{
    auto it = std::upper_bound(m_blockedStarts.begin(), m_blockedStarts.end(), index);
    if (it == m_blockedStarts.begin())
        return index;
    const std::size_t run = std::size_t(it - m_blockedStarts.begin()) - 1;
    return index <= m_blockedEnds[run] ? m_blockedEnds[run] + 1 : index;
}

TSSizeIndex::Index TSSizeIndex::previousUnblocked(Index index) const
{
    auto it = std::upper_bound(m_blockedStarts.begin(), m_blockedStarts.end(), index);
    if (it == m_blockedStarts.begin())
        return index;
    const std::size_t run = std::size_t(it - m_blockedStarts.begin()) - 1;
    return index <= m_blockedEnds[run] ? m_blockedStarts[run] - 1 : index;
}

void TSSizeIndex::unblockedPageBreaks(Index from, Index to, std::vector<int>& out) const
{
    const Index slotCount = Index(m_sizes.size());
    auto take = [&](Index i) {
        if (nextUnblocked(i) == i)
            out.push_back(int(i));
    };
    for (auto it = std::lower_bound(m_pageBreaks.begin(), m_pageBreaks.end(), from);
         it != m_pageBreaks.end() && *it <= to; ++it)
        take(*it);
    if (!m_defaultPageBreak)
        return;
    // Every index past the slots breaks: skip the blocked runs whole.
    for (Index i = std::max(from, slotCount); i <= to;) {
        const Index shown = nextUnblocked(i);
        if (shown != i) {
            i = shown;
            continue;
        }
        out.push_back(int(i));
        ++i;
    }
}

TSSizeIndex::Index TSSizeIndex::countBands(Index from, Index to, float page, float reserved, Index bands, Skip skip) const
{
    if (from > to)
        return bands;
    // The last index with a positive size: after it the walked sum equals the total.
    std::size_t hint = 0;
    Index last = to;
    while (last >= from) {
        const Stretch stretch = stretchAt(last, hint);
        if (stretch.size > 0.0f)
            break;
        last = std::max(stretch.begin, from) - 1;
    }
    const float fresh = page - reserved;
    float left = page;
    // One index, as the pagination states it.
    auto takeOne = [&](float size, bool pageBreak) {
        if (size > page) {
            ++bands;
            left = fresh;
            return;
        }
        left -= size;
        if (left <= 0.0f || pageBreak) {
            ++bands;
            left = fresh - size;
        }
    };
    for (Index i = from; i <= last;) {
        if (skip == Skip::Blocked) {
            const Index unblocked = nextUnblocked(i);
            if (unblocked != i) {
                i = unblocked;
                continue;
            }
        }
        const Stretch stretch = stretchAt(i, hint);
        const float size = stretch.size;
        Index end = std::min(stretch.end, last + 1);
        if (skip == Skip::Empty && !(size > 0.0f)) {
            i = end;
            continue;
        }
        // Past the slots a breaking default makes every index a band of its own.
        if (m_defaultPageBreak && i >= Index(m_sizes.size())) {
            Index stop = end;
            if (skip == Skip::Blocked) {
                auto it = std::upper_bound(m_blockedStarts.begin(), m_blockedStarts.end(), i);
                if (it != m_blockedStarts.end())
                    stop = std::min(stop, *it);
            }
            bands += stop - i;
            left = size > page ? fresh : fresh - size;
            i = stop;
            continue;
        }
        // The segment up to the next break or blocked index holds n plain indexes.
        const Index nextBreak = nextPageBreak(i);
        if (nextBreak == i) {
            takeOne(size, true);
            ++i;
            continue;
        }
        end = std::min(end, nextBreak);
        if (skip == Skip::Blocked) {
            auto it = std::upper_bound(m_blockedStarts.begin(), m_blockedStarts.end(), i);
            if (it != m_blockedStarts.end())
                end = std::min(end, *it);
        }
        Index n = end - i;
        i = end;
        if (size > page) {
            bands += n;
            left = fresh;
            continue;
        }
        if (size == 0.0f) {
            // Only a band without room left moves; after that nothing changes.
            if (!(left > 0.0f)) {
                if (fresh > 0.0f) {
                    ++bands;
                    left = fresh;
                } else {
                    bands += n;
                    left = fresh;
                }
            }
            continue;
        }
        while (n > 0) {
            if (!(left > 0.0f)) {
                if (!(fresh - size > 0.0f)) {
                    // Every index begins a band and leaves no room.
                    bands += n;
                    left = fresh - size;
                    break;
                }
                takeOne(size, false);
                --n;
                continue;
            }
            // left - size, repeated, is -((-left) + size) to the bit.
            const Accumulation taken = accumulate(-left, size, n, While::Negative);
            n -= taken.steps;
            if (taken.value < 0.0f) {
                left = -taken.value;
                break;
            }
            ++bands;
            left = fresh - size;
            if (n == 0 || !(left > 0.0f))
                continue;
            // From a fresh band the same additions repeat: every band of the stretch takes
            // the same number of indexes, so the rest of the stretch is counted, not walked.
            const Accumulation period = accumulate(-left, size, n, While::Negative);
            if (period.value < 0.0f) {
                left = -period.value;
                break;
            }
            const Index whole = n / period.steps;
            bands += whole;
            n -= whole * period.steps;
        }
    }
    return bands;
}
