#include "RefCounted.h"

#include <atomic>

std::int64_t nextObjectIdentity() noexcept
{
    static std::atomic<std::int64_t> counter{0};
    return ++counter;
}
