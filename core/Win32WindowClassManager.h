// The process-wide registry of the window classes the framework registers, so that each one is
// unregistered when the library unloads. Class names start with the module handle ("%p"), so two
// loaded copies of the library never share a class.
#pragma once

#include "core/CharString.h"
#include "core/CriticalSection.h"
#include "platform/win/Types.h"

#include <cstddef>
#include <unordered_map>

namespace Tessik::GUI {

class CWin32WindowClassManager
{
public:
    static CWin32WindowClassManager& GetInstance();

    // True when the system accepted the class; false also when it exists already, which callers
    // registering before every creation ignore.
    bool RegisterClass(const Win::WNDCLASSEXA* windowClass);
    void UnregisterAll();
    bool IsRegistered(const char* className) const;

    CWin32WindowClassManager() = default;
    ~CWin32WindowClassManager();
    CWin32WindowClassManager(const CWin32WindowClassManager&) = delete;
    CWin32WindowClassManager& operator=(const CWin32WindowClassManager&) = delete;

private:
    struct Fnv1aHash
    {
        std::size_t operator()(const Core::CCharString& text) const;
    };

    std::unordered_map<Core::CCharString, Win::HINSTANCE, Fnv1aHash> m_classes;
    mutable System::CCriticalSection m_lock;
};

// The module-prefixed class name: the module handle printed with "%p", then the suffix.
Core::CCharString MakeModuleClassName(const void* module, const char* suffix);

// Version word as the system reports it: major in the low byte, minor in the next.
bool IsWindows7OrLater(Win::DWORD version);

} // namespace Tessik::GUI
