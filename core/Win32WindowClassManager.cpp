/*
 * Records each window class the system accepts under its name, with the instance it was registered
 * for, and unregisters the recorded classes when the manager is destroyed. One lock guards the map
 * during registration, lookup and cleanup.
 */
#include "core/Win32WindowClassManager.h"

#include "core/Lock.h"
#include "platform/win/Window.h"

#include <cstdint>
#include <cstdio>

namespace Tessik::GUI {

std::size_t CWin32WindowClassManager::Fnv1aHash::operator()(const Core::CCharString& text) const
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char* p = text.GetCString(); *p; ++p) {
        // Taken as unsigned, so bytes above 0x7F hash alike whether or not char is signed.
        hash ^= static_cast<unsigned char>(*p);
        hash *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(hash);
}

CWin32WindowClassManager& CWin32WindowClassManager::GetInstance()
{
    static CWin32WindowClassManager manager;
    return manager;
}

CWin32WindowClassManager::~CWin32WindowClassManager()
{
    UnregisterAll();
}

bool CWin32WindowClassManager::RegisterClass(const Win::WNDCLASSEXA* windowClass)
{
    // The system is asked first, so a refused class is not recorded and UnregisterAll does not
    // touch it on this call's account.
    if (!windowClass || Win::RegisterClassExA(windowClass) == 0)
        return false;
    Core::CLockGuard lock(m_lock);
    m_classes.emplace(Core::CCharString(windowClass->lpszClassName), windowClass->hInstance);
    return true;
}

void CWin32WindowClassManager::UnregisterAll()
{
    Core::CLockGuard lock(m_lock);
    for (auto& entry : m_classes)
        Win::UnregisterClassA(entry.first.GetCString(), entry.second);
    m_classes.clear();
}

bool CWin32WindowClassManager::IsRegistered(const char* className) const
{
    Core::CLockGuard lock(m_lock);
    return m_classes.count(Core::CCharString(className)) > 0;
}

Core::CCharString MakeModuleClassName(const void* module, const char* suffix)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p", module);
    Core::CCharString name(prefix);
    name.Append(suffix);
    return name;
}

bool IsWindows7OrLater(Win::DWORD version)
{
    const unsigned major = version & 0xFF;
    const unsigned minor = (version >> 8) & 0xFF;
    // 0x0106 reads as major 6, minor 1 and passes; 0x0006 is 6.0 and does not; major 10 passes
    // whatever its minor.
    return major > 6 || (major == 6 && minor >= 1);
}

} // namespace Tessik::GUI
