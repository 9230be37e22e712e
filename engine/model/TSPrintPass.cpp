#include "TSPrintPass.h"

namespace {

// The model has one user at a time (see the threading note of the workbook), so plain
// counters do.
int openPasses = 0;
std::uint64_t lastPass = 0;
std::uint64_t currentPass = 0;

} // namespace

TSPrintPass::TSPrintPass()
{
    if (openPasses++ == 0)
        currentPass = ++lastPass;
}

TSPrintPass::~TSPrintPass()
{
    if (--openPasses == 0)
        currentPass = 0;
}

std::uint64_t TSPrintPass::current() noexcept
{
    return currentPass;
}
