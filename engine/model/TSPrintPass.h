#pragma once

#include <atomic>
#include <cstdint>

// A print or page-layout pass: while one is open, sheets keep what they computed for
// printing (page counts, printable extents) and the document its page numbering, so that
// drawing every page's header and footer costs lookups instead of rescans. What is kept is
// dropped as soon as anything that could change it happens (see TSPrintStamp). Passes nest;
// outside any pass every answer is computed afresh.
class TSPrintPass {
public:
    TSPrintPass();
    ~TSPrintPass();
    TSPrintPass(const TSPrintPass&) = delete;
    TSPrintPass& operator=(const TSPrintPass&) = delete;

    // The open pass, 0 when none is open.
    static std::uint64_t current() noexcept;
};

// Moved on by every change that can alter what printing covers and counts: a sheet's posted
// change (print settings, ranges, cells inserted, limits), a cell's display text or style,
// a cell added to or taken from a row. Row and column sizes move TSGeometryStamp.
namespace TSPrintStamp {
inline std::atomic<std::uint64_t> counter{0};
inline void changed() noexcept
{
    counter.fetch_add(1, std::memory_order_relaxed);
}
inline std::uint64_t value() noexcept
{
    return counter.load(std::memory_order_relaxed);
}
} // namespace TSPrintStamp
