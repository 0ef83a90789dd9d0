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
    if (!address)
        address = reinterpret_cast<const void*>(&OwnModuleAnchor);
    Init(static_cast<HMODULE>(Platform::ModuleHandleOfAddress(address)));
}

CModule::~CModule()
{
    delete[] m_filePath;
}

void CModule::Init(HMODULE handle)
{
    m_handle = handle ? handle : static_cast<HMODULE>(Platform::ExecutableModuleHandle());
    const std::string path = handle ? Platform::ModuleFilePath(handle) : Platform::ExecutableFilePath();
    if (path.empty())
        return;
    m_filePath = new char[path.size() + 1];
    std::memcpy(m_filePath, path.c_str(), path.size() + 1);
}

const char* CModule::GetFilePath() const
{
    return m_filePath ? m_filePath : "";
}

const char* CModule::GetFileName() const
{
    if (!m_filePath)
        return "";
    const char* slash = std::strrchr(m_filePath, '/');
    return slash ? slash + 1 : m_filePath;
}

} // namespace Tessik::System
