#include "TSTextMeasurer.h"

#include <atomic>

namespace {
std::atomic<const TSTextMeasurer*> installedMeasurer{nullptr};
} // namespace

const TSTextMeasurer* TSTextMeasurer::installed()
{
    return installedMeasurer.load(std::memory_order_acquire);
}

void TSTextMeasurer::install(const TSTextMeasurer* measurer)
{
    installedMeasurer.store(measurer, std::memory_order_release);
}
