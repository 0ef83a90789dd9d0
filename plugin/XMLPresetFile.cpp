/*
 * Ties a preset's path, shown name and index together and hands loading to the loader, failing
 * when there is none.
 */
#include "plugin/XMLPresetFile.h"

#include "core/FilePath.h"

namespace Tessik::Audio::Plugin {

CXMLPresetFile::CXMLPresetFile(IPresetFileLoader* internals, int index, const char* path) : m_internals(internals)
{
    SetFile(index, path);
}

bool CXMLPresetFile::Load(const char* context)
{
    return m_internals != nullptr && m_internals->LoadPresetFile(m_path.GetCString(), context, m_index);
}

void CXMLPresetFile::SetFile(int index, const char* path)
{
    m_index = index;
    m_path.Assign(path);
    // The name is derived from the stored path, so the path is assigned first.
    m_name.Adopt(System::CFilePath(m_path).GetFileNameWithoutExtension());
}

} // namespace Tessik::Audio::Plugin
