// One preset file in the preset lists: its path, the name shown for it (the file name without its last
// extension) and its global index; loading it restores the plug-in state through the presets manager.
#pragma once

#include "core/CharString.h"
#include "plugin/PresetsManager.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

class CXMLPresetFile;

// What a preset file loads through: the presets manager of the plug-in internals.
class IPresetFileLoader
{
public:
    virtual bool LoadPresetFile(const char* path, const char* context, int index) = 0;
    virtual ~IPresetFileLoader() = default;
};

class CXMLPresetFile : public virtual IPreset
{
public:
    CXMLPresetFile() = default;
    CXMLPresetFile(IPresetFileLoader* internals, int index, const char* path);

    const char* GetName() const override { return m_name.GetCString(); }
    bool Load() override { return Load(nullptr); }

    // A null context loads as a preset file.
    bool Load(const char* context);
    void SetInternals(IPresetFileLoader* internals) { m_internals = internals; }
    void SetFile(int index, const char* path);
    const char* GetPath() const { return m_path.GetCString(); }
    int GetIndex() const { return m_index; }

private:
    Core::CCharString m_path;
    Core::CCharString m_name;
    int m_index = -1;
    IPresetFileLoader* m_internals = nullptr;
};

// The preset objects of one list, owned, seen as a vector of presets.
class CXMLPresetFiles : public virtual IPresets
{
public:
    int GetCount() const override { return static_cast<int>(m_files.size()); }
    const IPreset& Get(int index) const override { return *m_files[static_cast<std::size_t>(index)]; }
    IPreset& Get(int index) override { return *m_files[static_cast<std::size_t>(index)]; }

    CXMLPresetFile& GetFile(int index) const { return *m_files[static_cast<std::size_t>(index)]; }
    void Add(std::unique_ptr<CXMLPresetFile> file) { m_files.push_back(std::move(file)); }
    void Clear() { m_files.clear(); }
    void ReleaseSpareCapacity() { m_files.shrink_to_fit(); }

private:
    std::vector<std::unique_ptr<CXMLPresetFile>> m_files;
};

} // namespace Tessik::Audio::Plugin
