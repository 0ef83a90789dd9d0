// A loaded module (this library, the host executable, or whatever contains an address) by its handle
// and full path: the data folders next to the plug-in and the per-copy window class names need it.
#pragma once

#include "platform/kernel/ModuleHandle.h"

#include <cstddef>
#include <string>

namespace Tessik::System {

using HMODULE = Win::HMODULE;

class CModule
{
public:
    // The executable.
    CModule();
    // A null handle means the executable.
    explicit CModule(HMODULE handle);
    // The module that contains the address; null means this library.
    explicit CModule(const void* address);
    // Say which null is meant: a handle (the executable) or an address (this library).
    CModule(std::nullptr_t) = delete;
    ~CModule() = default;
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // The full path, "" when there is none.
    const char* GetFilePath() const;
    // The part after the last "/", pointing into the path; "" when the path ends with one.
    const char* GetFileName() const;
    HMODULE GetHandle() const { return m_handle; }

private:
    void Init(HMODULE handle);

    HMODULE m_handle = nullptr;
    std::string m_filePath;
};

} // namespace Tessik::System
