// The size index must answer bit for bit what the plain one-by-one loops answer. The
// loops below are those plain forms; random axes with long stretches of equal sizes (where
// the index takes its shortcuts) and short ones are compared against them.

#include "TSSizeIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

namespace {

using Index = TSSizeIndex::Index;

// Compares floats by their raw pattern, which is stricter than ==: 0.0f and -0.0f count as
// different, so a sum that ends on the wrong sign of zero is caught.
std::uint32_t bits(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The reference model of an axis. Indexes outside the slots, negative ones included, have the
// default size, and breaks may lie past the last slot. Float rounding depends on the order of
// operations, so reordering or combining additions in sum or the walks would change the expected
// bits.
struct Axis {
    std::vector<float> sizes;
    float defaultSize = 15.0f;
    std::set<Index> breaks;

    float at(Index i) const { return i >= 0 && i < Index(sizes.size()) ? sizes[std::size_t(i)] : defaultSize; }
    bool isBreak(Index i) const { return breaks.count(i) != 0; }

    // Blocks each slot whose size is not above zero, a test that would also catch a NaN. The
    // setSlot call further down uses the same rule; if the two differed, a changed index and a
    // fresh one would disagree.
    TSSizeIndex index() const
    {
        TSSizeIndex index;
        std::vector<Index> blocked;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            if (!(sizes[i] > 0.0f))
                blocked.push_back(Index(i));
        index.assign(sizes, defaultSize, std::vector<Index>(breaks.begin(), breaks.end()), blocked);
        return index;
    }

    // Adds from left to right with both ends included; when from is greater than to the sum is 0.
    float sum(Index from, Index to) const
    {
        float s = 0.0f;
        for (Index i = from; i <= to; ++i)
            s += at(i);
        return s;
    }

    // Takes whole sizes from f while they fit in d. remaining is already reduced by the size about
    // to be taken, so an exact fit, 0, still counts. With sizes of 15, d = 40 and f = 0 it goes
    // 25, 10, -5 and two sizes are taken: complete answers {1, 30}, otherwise the partly covered
    // index is added, {2, 45}.
    TSSizeIndex::Walk forward(float d, Index f, Index last, bool complete, bool stop) const
    {
        float used = 0.0f;
        Index current = f;
        Index previous = f;
        float remaining = d - at(f);
        // The check against last is also what ends the walk over zero sizes: they leave remaining
        // unchanged, so the distance alone would not stop it.
        while (remaining >= 0.0f && current <= last) {
            used += at(current);
            // The size before a break is still taken, then the walk stands on the break itself. So
            // complete answers the index before the break, and the other form adds the break's own
            // size unless the break lies past last.
            if (stop && isBreak(current + 1)) {
                previous = current;
                ++current;
                break;
            }
            remaining -= at(current + 1);
            previous = current;
            ++current;
        }
        if (complete || current > last)
            return {previous, used};
        used += at(current);
        return {current, used};
    }

    // Walks down from f with a negative d; the size at f itself does not count. With sizes of 15,
    // d = -20 and f = 5, d goes to -5 and then 10: complete answers 4, otherwise 3. used is not
    // tracked and stays 0, so the test compares the index alone.
    TSSizeIndex::Walk backward(float d, Index f, bool complete) const
    {
        Index current = f;
        Index previous = f;
        while (d < 0.0f && current > 0) {
            d += at(current - 1);
            previous = current;
            --current;
        }
        return {complete ? previous : current, 0.0f};
    }

    // Here the size at f counts and used runs negative. With sizes of 15, d = -40 and f = 5,
    // remaining goes -25, -10, 5, which gives {4, -30} when complete and {3, -45} otherwise.
    TSSizeIndex::Walk backwardCountingStart(float d, Index f, bool complete, bool stop) const
    {
        float used = 0.0f;
        Index current = f;
        Index previous = f;
        float remaining = d + at(f);
        bool top = false;
        while (remaining <= 0.0f && current >= 0) {
            used -= at(current);
            // Nothing comes before index 0, so the walk ends with its size already in used. top
            // keeps the code after the loop from subtracting that size a second time.
            if (current == 0) {
                previous = 0;
                top = true;
                break;
            }
            if (stop && isBreak(current - 1)) {
                previous = current;
                --current;
                break;
            }
            remaining += at(current - 1);
            previous = current;
            --current;
        }
        if (complete)
            return {previous, used};
        if (top)
            return {0, used};
        used -= at(current);
        return {current, used};
    }
};

// Sizes as the sheet stores them: whole hundredths of a point.
float hundredths(float size)
{
    return std::round(size * 100.0f) / 100.0f;
}

// Stretches of equal sizes of random lengths, from a few typical sizes and random ones.
Axis randomAxis(std::mt19937& random, Index length)
{
    Axis axis;
    // 17.13, 12.34 and 0.01 have no exact binary form, so long runs of them gather rounding that a
    // single multiplication would not reproduce. Zero gives blocked stretches.
    const float typical[] = {15.0f, 17.13f, 0.0f, 20.5f, 12.34f, 75.0f, 0.01f};
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<float> any(0.0f, 400.0f);
    std::uniform_int_distribution<int> stretch(1, 400);
    axis.defaultSize = pick(random) < 8 ? typical[pick(random) % 7] : hundredths(any(random));
    // length is a minimum: the last stretch is added whole, so up to 399 further slots can follow.
    // Choices 0 to 6 take a typical size, 7 and 8 a stretch of a random size, and 9 a single slot
    // of a random size.
    while (Index(axis.sizes.size()) < length) {
        const int choice = pick(random);
        const float size = choice < 7 ? typical[choice] : hundredths(any(random));
        const int count = choice == 9 ? 1 : stretch(random);
        for (int i = 0; i < count; ++i)
            axis.sizes.push_back(size);
    }
    std::uniform_int_distribution<Index> position(0, length + 50);
    const int breaks = pick(random);
    for (int i = 0; i < breaks; ++i)
        axis.breaks.insert(position(random));
    return axis;
}

} // namespace

TEST(TSSizeIndexTest, RepeatedAdditionMatchesTheLoopBitForBit)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-12, 14);
    std::uniform_int_distribution<int> steps(0, 30000);
    std::uniform_int_distribution<int> coin(0, 3);
    // Rounding to hundredths turns the smallest magnitudes into zero (0.004 becomes 0), so steps
    // of 0 and -0 can come up as well.
    auto randomFloat = [&] {
        float v = std::ldexp(mantissa(random), exponent(random));
        if (coin(random) == 0)
            v = hundredths(v);
        return coin(random) == 0 ? -v : v;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        float start = coin(random) == 0 ? 0.0f : randomFloat();
        float step = randomFloat();
        // Steps with a fraction of exactly half a unit of the start's binade, both parities.
        if (trial % 5 == 0 && std::isnormal(start)) {
            int e = 0;
            std::frexp(start, &e);
            // frexp gives a mantissa in [0.5, 1), so the last of a float's 24 bits is worth 2^(e -
            // 24): for start = 1.0, e is 1 and unit is 2^-23. A step of some whole units and a
            // half lands on a tie, which rounds to the even neighbour.
            const float unit = std::ldexp(1.0f, e - 24);
            step = std::copysign(unit * (float(trial % 7) + 0.5f), step);
        }
        const Index n = steps(random);
        const TSSizeIndex::While conditions[] = {TSSizeIndex::While::Always, TSSizeIndex::While::NonNegative,
                                                 TSSizeIndex::While::NonPositive, TSSizeIndex::While::Negative};
        for (TSSizeIndex::While condition : conditions) {
            auto holds = [&](float v) {
                switch (condition) {
                case TSSizeIndex::While::Always:
                    return true;
                case TSSizeIndex::While::NonNegative:
                    return v >= 0.0f;
                case TSSizeIndex::While::NonPositive:
                    return v <= 0.0f;
                case TSSizeIndex::While::Negative:
                    return v < 0.0f;
                }
                return false;
            };
            // The loop below tests the condition after an addition and not before the first one,
            // so a start that already fails it is left out.
            if (!holds(start))
                continue;
            float expected = start;
            Index done = 0;
            // The step that breaks the condition is counted and its value kept. From 10 with step
            // -4 under NonNegative the values are 6, 2, -2, so given enough n the answer is -2
            // after 3 steps.
            while (done < n) {
                expected += step;
                ++done;
                if (!holds(expected))
                    break;
            }
            const TSSizeIndex::Accumulation got = TSSizeIndex::accumulate(start, step, n, condition);
            ASSERT_EQ(bits(got.value), bits(expected))
                << "start " << start << " step " << step << " n " << n << " condition " << int(condition);
            ASSERT_EQ(got.steps, done);
        }
    }
}

TEST(TSSizeIndexTest, SumsAndWalksMatchTheLoopsBitForBit)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        const Axis axis = randomAxis(random, trial % 3 == 0 ? 40 : 6000);
        const TSSizeIndex index = axis.index();
        const Index slotCount = Index(axis.sizes.size());
        std::uniform_int_distribution<Index> position(-3, slotCount + 300);
        std::uniform_real_distribution<float> distance(0.0f, 60000.0f);
        std::uniform_int_distribution<int> coin(0, 1);
        for (int q = 0; q < 150; ++q) {
            Index a = position(random);
            Index b = position(random);
            if (a > b)
                std::swap(a, b);
            // A sum that starts elsewhere cannot be taken as the difference of two sums from 0,
            // because that rounds differently from the loop. Both kinds are tried.
            if (q % 4 == 0)
                a = 0;
            ASSERT_EQ(bits(index.sum(a, b)), bits(axis.sum(a, b))) << a << ".." << b;

            // last can fall before start. The forward walk then takes nothing and answers start
            // with 0 used.
            const Index last = std::max<Index>(0, position(random));
            const Index start = std::max<Index>(0, position(random));
            // Exact fits are where the loops' comparisons decide; take some distances there.
            float d = distance(random);
            // When b lies before start the sum is empty and d is 0, so the backward walks also get
            // a distance of -0.
            if (q % 3 == 0)
                d = axis.sum(start, std::min(b, start + 2000));
            const bool complete = coin(random);
            const bool stop = coin(random);
            const TSSizeIndex::Walk forward = index.walkForward(d, start, last, complete, stop);
            const TSSizeIndex::Walk forwardExpected = axis.forward(d, start, last, complete, stop);
            ASSERT_EQ(forward.index, forwardExpected.index) << "forward " << d << " from " << start;
            ASSERT_EQ(bits(forward.used), bits(forwardExpected.used)) << "forward " << d << " from " << start;

            const TSSizeIndex::Walk left = index.walkBackward(-d, start, complete);
            ASSERT_EQ(left.index, axis.backward(-d, start, complete).index) << "backward " << d << " from " << start;

            const TSSizeIndex::Walk up = index.walkBackwardCountingStart(-d, start, complete, stop);
            const TSSizeIndex::Walk upExpected = axis.backwardCountingStart(-d, start, complete, stop);
            ASSERT_EQ(up.index, upExpected.index) << "up " << d << " from " << start;
            ASSERT_EQ(bits(up.used), bits(upExpected.used)) << "up " << d << " from " << start;
        }
    }
}

TEST(TSSizeIndexTest, UnblockedIndexesSkipWholeRuns)
{
    TSSizeIndex index;
    // The slots all have size 15, so blocking comes from the list alone here. An index that is not
    // blocked answers itself, and a blocked one leaves its whole run: 2 and 4 both lead up to 5,
    // and 4 leads down to 1.
    index.assign(std::vector<float>(10, 15.0f), 15.0f, {}, {2, 3, 4, 7});
    EXPECT_EQ(index.nextUnblocked(1), 1);
    EXPECT_EQ(index.nextUnblocked(2), 5);
    EXPECT_EQ(index.nextUnblocked(4), 5);
    EXPECT_EQ(index.nextUnblocked(7), 8);
    EXPECT_EQ(index.previousUnblocked(4), 1);
    EXPECT_EQ(index.previousUnblocked(7), 6);
    EXPECT_EQ(index.previousUnblocked(9), 9);
    // With 0 and 1 blocked nothing is left on the way down, which is answered as -1.
    index.assign(std::vector<float>(3, 15.0f), 15.0f, {}, {0, 1});
    EXPECT_EQ(index.previousUnblocked(1), -1);
}

// The breaks a page walk starts from: listed ones that are not blocked, and past the slots
// every index when the default breaks, unless the default is blocked too.
TEST(TSSizeIndexTest, UnblockedPageBreaksLeaveBlockedOnesOut)
{
    struct Case {
        const char* what;
        bool defaultBreak;
        bool defaultBlocked;
        Index from, to;
        std::vector<int> expected;
    };
    // The cases share the breaks 1, 3, 4, 5, 9 and the blocked slots 3, 4, 7, which leaves 1, 5
    // and 9. There are ten slots, so indexes from 10 up follow the default: 8..12 gives 9 from the
    // list, then 10, 11 and 12. Both ends of the range count.
    const Case cases[] = {
        {"listed only", false, false, 0, 20, {1, 5, 9}},
        {"clipped to from..to", false, false, 2, 8, {5}},
        {"the default breaks past the slots", true, false, 8, 12, {9, 10, 11, 12}},
        {"a blocked default breaks nowhere", true, true, 8, 12, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSSizeIndex index;
        index.assign(std::vector<float>(10, 15.0f), 15.0f, {1, 3, 4, 5, 9}, {3, 4, 7}, c.defaultBreak,
                     c.defaultBlocked);
        std::vector<int> out{-7}; // appended to
        index.unblockedPageBreaks(c.from, c.to, out);
        std::vector<int> expected{-7};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected);
    }
}

// Slots changed one at a time in place, with sums asked in between (so that only part of the
// sums from 0 is made again), answer what an index made anew over the changed axis answers:
// sizes next to equal and unequal neighbours, at both ends, to and from 0 (blocked), breaks
// set and cleared.
TEST(TSSizeIndexTest, SlotsChangedInPlaceAnswerAsANewIndex)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 30; ++trial) {
        Axis axis = randomAxis(random, trial % 2 == 0 ? 30 : 3000);
        // Built once per trial and then changed 200 times without being made again, so an error
        // left behind by one setSlot carries into the later checks.
        TSSizeIndex index = axis.index();
        const Index slotCount = Index(axis.sizes.size());
        std::uniform_int_distribution<Index> slot(0, slotCount - 1);
        std::uniform_int_distribution<Index> position(-3, slotCount + 100);
        std::uniform_int_distribution<int> pick(0, 9);
        const float sizes[] = {15.0f, 17.13f, 0.0f, 20.5f, axis.defaultSize};
        for (int change = 0; change < 200; ++change) {
            // The changes divisible by 17 go to an end: change 0 to the last slot, 17 to the
            // first, 34 to the last again.
            Index i = slot(random);
            if (change % 17 == 0)
                i = change % 2 ? 0 : slotCount - 1;
            // Often the size of a neighbour, so that stretches join and split.
            const int choice = pick(random);
            // From 5 up, odd choices copy the next slot and even ones the previous. Beyond either
            // end at() gives the default size, so an end slot can also match what lies outside the
            // slots.
            float size = choice < 5 ? sizes[choice] : axis.at(i + (choice % 2 ? 1 : -1));
            if (i == 0 && choice == 9)
                size = axis.defaultSize;
            axis.sizes[std::size_t(i)] = size;
            if (pick(random) == 0) {
                if (axis.isBreak(i))
                    axis.breaks.erase(i);
                else
                    axis.breaks.insert(i);
            }
            // The index gets the same size, break and blocked state that axis now holds. fresh is
            // built from axis, so a change made to one side alone would show up as a mismatch.
            index.setSlot(i, size, axis.isBreak(i), !(size > 0.0f));
            const TSSizeIndex fresh = axis.index();
            for (int q = 0; q < 6; ++q) {
                Index a = q % 2 ? 0 : std::max<Index>(0, position(random));
                const Index b = std::max(a, position(random));
                ASSERT_EQ(bits(index.sum(a, b)), bits(fresh.sum(a, b))) << "after " << change << ": " << a << ".." << b;
                const Index p = position(random);
                ASSERT_EQ(index.nextUnblocked(p), fresh.nextUnblocked(p)) << p;
                ASSERT_EQ(index.previousUnblocked(p), fresh.previousUnblocked(p)) << p;
                ASSERT_EQ(index.isPageBreak(p), fresh.isPageBreak(p)) << p;
                const float d = float(pick(random)) * 500.0f + 7.5f;
                const Index start = std::max<Index>(0, p);
                const TSSizeIndex::Walk got = index.walkForward(d, start, slotCount + 50, q % 3 == 0, q % 2 == 0);
                const TSSizeIndex::Walk expected = fresh.walkForward(d, start, slotCount + 50, q % 3 == 0, q % 2 == 0);
                ASSERT_EQ(got.index, expected.index);
                ASSERT_EQ(bits(got.used), bits(expected.used));
                // The model above has no plain loop for countBands, so this checks that the two
                // indexes agree and not the count itself.
                ASSERT_EQ(index.countBands(0, slotCount + 10, 900.0f, 30.0f, 1, TSSizeIndex::Skip::Empty),
                          fresh.countBands(0, slotCount + 10, 900.0f, 30.0f, 1, TSSizeIndex::Skip::Empty));
            }
        }
    }
}
