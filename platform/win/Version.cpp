/*
 * Keeps the reported system version in one atomic, so threads may read it while it changes.
 */
#include "platform/win/Version.h"

#include <atomic>

namespace Tessik::Win {

namespace {
std::atomic<DWORD> g_version{10};
} // namespace

DWORD GetVersion()
{
    return g_version.load();
}

void Detail::SetSystemVersion(BYTE major, BYTE minor)
{
    g_version.store(static_cast<DWORD>(major) | (static_cast<DWORD>(minor) << 8));
}

} // namespace Tessik::Win
