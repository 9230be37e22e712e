#pragma once

#include <atomic>
#include <cstdint>

// Counters moved on by every change that can alter a sheet's row or column geometry: a
// size, a hidden or page-break flag, an index or a sheet link of a row or column object.
// Cached geometry compares them to know whether it is still current; they are shared by
// all sheets because a column does not know its sheet.
namespace TSGeometryStamp {
inline std::atomic<std::uint64_t> rows{0};
inline std::atomic<std::uint64_t> columns{0};
inline void rowsChanged() noexcept
{
    rows.fetch_add(1, std::memory_order_relaxed);
}
inline void columnsChanged() noexcept
{
    columns.fetch_add(1, std::memory_order_relaxed);
}
} // namespace TSGeometryStamp
