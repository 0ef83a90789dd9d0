#include "plugin/AudioPluginDataPath.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "plugin/DataFolders.h"

namespace Tessik::Audio::Plugin {

namespace {

Core::CCharString Join(const char* folder, const char* a, const char* b = nullptr)
{
    if (Core::StrIsEmpty(folder))
        return Core::CCharString("");
    System::CFilePath path(folder);
    path.Append(a);
    if (b != nullptr)
        path.Append(b);
    char* text = path.Detach();
    Core::CCharString result(text);
    delete[] text;
    return result;
}

// Normalised, with one trailing separator; empty stays empty.
Core::CCharString AsFolder(const Core::CCharString& folder)
{
    if (folder.IsEmpty())
        return folder;
    System::CFilePath path(folder);
    path.Normalize();
    path.AddTrailingSeparator();
    char* text = path.Detach();
    Core::CCharString result(text);
    delete[] text;
    return result;
}

Core::CCharString Take(char* text)
{
    Core::CCharString result(text);
    delete[] text;
    return result;
}

} // namespace

void CAudioPluginFilePathsBase::ComputePaths(const char* libraryPath, const char* maker, const char* family,
                                             const char* variant)
{
    if (Core::StrIsEmpty(maker)) {
        maker = "Ostrel Audio";
        family = "";
        variant = "";
    }
    family = family != nullptr ? family : "";
    variant = variant != nullptr ? variant : "";

    char* data = nullptr;
    AppEngine::GetModuleDataPathOf(libraryPath, data);
    m_dataFolder = Take(data);
    const char* d = m_dataFolder.GetCString();
    m_model = Join(d, "Model", "model.model");
    m_sharedModel = Join(d, "Model", "shared.model");
    m_globalModel = Join(d, "Model", "global.model");
    m_manual = Join(d, "manual.pdf");
    m_about = Join(d, "About", "about.xml");
    m_defaultSkin = Join(d, "Skins", "default.xml");
    m_factoryPresets = AsFolder(Join(d, "Presets"));
    m_skins = AsFolder(Join(d, "Skins"));
    m_legal = AsFolder(Join(d, "Legal"));

    const Core::CCharString libraryName = Take(System::CFilePath(libraryPath).GetFileNameWithoutExtension());
    char* appData = nullptr;
    System::GetAppDataFolder(appData);
    const bool haveRoot = !Core::StrIsEmpty(appData);

    char* settings = nullptr;
    if (haveRoot)
        AppEngine::MakeFolderPath(appData, maker, libraryName.GetCString(), settings, true);
    m_settingsFolder = AsFolder(Take(settings != nullptr ? settings : Core::StrDuplicate("")));
    m_globalSettings = Join(m_settingsFolder.GetCString(), "global.pref");

    char* user = nullptr;
    if (haveRoot) {
        const char* name = *family != 0 ? family : libraryName.GetCString();
        char* familyFolder = nullptr;
        AppEngine::MakeFolderPath(appData, maker, name, familyFolder, true);
        AppEngine::MakeFolderPath(familyFolder, nullptr, variant, user, false);
        delete[] familyFolder;
    }
    delete[] appData;
    m_userData = AsFolder(Take(user != nullptr ? user : Core::StrDuplicate("")));
    m_userPresets = AsFolder(Join(m_userData.GetCString(), "Presets"));
    m_userSkins = AsFolder(Join(m_userData.GetCString(), "Skins"));
    for (const Core::CCharString* folder : {&m_userData, &m_userSkins, &m_userPresets})
        if (!folder->IsEmpty())
            System::CreateFolder(folder->GetCString());

    m_packageKey = maker;
    m_packageKey.Append("_");
    m_packageKey.Append(family);
    m_packageKey.Append("_");
    m_packageKey.Append(variant);
}

} // namespace Tessik::Audio::Plugin
