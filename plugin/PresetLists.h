// The factory and the user preset lists, each with its folder tree for menus, under one numbering (the
// factory presets first), and the preset named "Default". The owner guards them with its presets lock.
#pragma once

#include "core/Folder.h"
#include "plugin/XMLPresetFile.h"

#include <vector>

namespace Tessik::Audio::Plugin {

class CPresetLists
{
public:
    static constexpr const char* kDefaultPresetName = "Default";

    // The files load through loader.
    explicit CPresetLists(IPresetFileLoader* loader) : m_loader(loader) {}

    void ScanFactory(const char* folder);
    // The user list and the "Default" preset again: the user's own "Default" at the top of the user folder,
    // else the last factory one.
    void RescanUser(const char* folder);

    CXMLPresetFiles& GetFactory() { return m_factory; }
    const CXMLPresetFiles& GetFactory() const { return m_factory; }
    CXMLPresetFiles& GetUser() { return m_user; }
    const CXMLPresetFiles& GetUser() const { return m_user; }
    const Containers::Folder<int, int>& GetFactoryTree() const { return m_factoryTree; }
    const Containers::Folder<int, int>& GetUserTree() const { return m_userTree; }
    // Where each section of the user list starts: one for each sub-folder, then one for the files beside them.
    const std::vector<int>& GetUserSectionStarts() const { return m_userSectionStarts; }
    CXMLPresetFile* GetDefault() const { return m_default; }

private:
    int Scan(const char* folder, Containers::Folder<int, int>& node, CXMLPresetFiles& list, int base,
             std::vector<int>* sections, int depth = 0);

    IPresetFileLoader* m_loader;
    CXMLPresetFiles m_factory;
    CXMLPresetFiles m_user;
    Containers::Folder<int, int> m_factoryTree{"Factory Presets"};
    Containers::Folder<int, int> m_userTree{"User Presets"};
    std::vector<int> m_userSectionStarts;
    CXMLPresetFile* m_default = nullptr;
};

} // namespace Tessik::Audio::Plugin
