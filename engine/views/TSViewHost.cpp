/*
 * Holds the one program-wide host pointer, which starts at a built-in default and returns to it on
 * null.
 */
#include "TSViewHost.h"

namespace {
TSViewHost& fallbackHost()
{
    static TSViewHost fallback;
    return fallback;
}
TSViewHost*& installedHost()
{
    static TSViewHost* host = &fallbackHost();
    return host;
}
} // namespace

TSViewHost& TSViewHost::shared()
{
    return *installedHost();
}

void TSViewHost::setShared(TSViewHost* host)
{
    installedHost() = host ? host : &fallbackHost();
}
