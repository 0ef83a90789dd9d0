/*
 * Turns a handle or an address into a module's handle and path once, at construction; every
 * constructor ends in Init.
 */
#include "core/Module.h"

#include "platform/kernel/Module.h"

#include <cstring>
#include <string>

namespace Tessik::System {

namespace {

// An address inside this library, for CModule(nullptr).
void OwnModuleAnchor()
{
}

} // namespace

CModule::CModule()
{
    Init(nullptr);
}

CModule::CModule(HMODULE handle)
{
    Init(handle);
}

CModule::CModule(const void* address)
{
    // Init takes a null handle for the executable, so null becomes an address in this library
    // first.
    if (!address)
        address = reinterpret_cast<const void*>(&OwnModuleAnchor);
    Init(static_cast<HMODULE>(Platform::ModuleHandleOfAddress(address)));
}

void CModule::Init(HMODULE handle)
{
    m_handle = handle ? handle : static_cast<HMODULE>(Platform::ExecutableModuleHandle());
    // Tests the argument, since m_handle no longer shows whether null was passed.
    m_filePath = handle ? Platform::ModuleFilePath(handle) : Platform::ExecutableFilePath();
}

const char* CModule::GetFilePath() const
{
    return m_filePath.c_str();
}

const char* CModule::GetFileName() const
{
    const char* path = m_filePath.c_str();
    const char* slash = std::strrchr(path, '/');
    // "/a/b.so" gives "b.so"; the pointer lives only as long as this object.
    return slash ? slash + 1 : path;
}

} // namespace Tessik::System
