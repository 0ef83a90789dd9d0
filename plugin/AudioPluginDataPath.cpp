/*
 * Derives each path once from the library's location, the maker texts and the application-data
 * folder, and stores the results as members for the getters to hand out. Shipped files hang below
 * the module's data folder, user files below application data. Without an application-data folder
 * no settings or user path is built from it.
 */
#include "plugin/AudioPluginDataPath.h"

#include "core/CStringUtils.h"
#include "core/FilePath.h"
#include "core/FileSystem.h"
#include "plugin/DataFolders.h"

#include <cstdio>

namespace Tessik::Audio::Plugin {

namespace {

using Core::AdoptText;
using System::JoinPath;

// Normalised, with one trailing separator; empty stays empty.
Core::CCharString AsFolder(const Core::CCharString& folder)
{
    // ComputePaths tests for empty text before it creates a folder, so no separator may be added
    // to it.
    if (folder.IsEmpty())
        return folder;
    System::CFilePath path(folder);
    path.Normalize();
    path.AddTrailingSeparator();
    return AdoptText(path.Detach());
}

} // namespace

void CAudioPluginFilePathsBase::ComputePaths(const char* libraryPath, const char* maker, const char* family,
                                             const char* variant)
{
    // Family and variant are dropped together with a missing maker, even if they were given.
    if (Core::StrIsEmpty(maker)) {
        maker = "Ostrel Audio";
        family = "";
        variant = "";
    }
    // Null becomes empty text because the code below dereferences family and appends both texts to
    // the key.
    family = family != nullptr ? family : "";
    variant = variant != nullptr ? variant : "";

    char* data = nullptr;
    AppEngine::GetModuleDataPathOf(libraryPath, data);
    m_dataFolder = AdoptText(data);
    // Points into m_dataFolder, which must therefore be set first and stay unchanged while d is in
    // use.
    const char* d = m_dataFolder.GetCString();
    m_model = JoinPath(d, "Model", "model.model");
    m_sharedModel = JoinPath(d, "Model", "shared.model");
    m_globalModel = JoinPath(d, "Model", "global.model");
    m_manual = JoinPath(d, "manual.pdf");
    m_about = JoinPath(d, "About", "about.xml");
    m_defaultSkin = JoinPath(d, "Skins", "default.xml");
    m_factoryPresets = AsFolder(JoinPath(d, "Presets"));
    m_skins = AsFolder(JoinPath(d, "Skins"));
    m_legal = AsFolder(JoinPath(d, "Legal"));

    const Core::CCharString libraryName = AdoptText(System::CFilePath(libraryPath).GetFileNameWithoutExtension());
    char* appDataText = nullptr;
    System::GetAppDataFolder(appDataText);
    const Core::CCharString appData = AdoptText(appDataText);
    const bool haveRoot = !appData.IsEmpty();

    char* settings = nullptr;
    // Settings go by library name, while the user's data below goes by family and variant, so
    // libraries of one family can share presets but keep separate settings.
    if (haveRoot)
        AppEngine::MakeFolderPath(appData.GetCString(), maker, libraryName.GetCString(), settings, true);
    m_settingsFolder = AsFolder(AdoptText(settings));
    m_globalSettings = JoinPath(m_settingsFolder.GetCString(), "global.pref");

    char* user = nullptr;
    if (haveRoot) {
        // An empty family falls back to the library name, which keeps plug-ins without a family
        // apart.
        const char* name = *family != 0 ? family : libraryName.GetCString();
        char* familyFolder = nullptr;
        AppEngine::MakeFolderPath(appData.GetCString(), maker, name, familyFolder, true);
        AppEngine::MakeFolderPath(AdoptText(familyFolder).GetCString(), nullptr, variant, user, false);
    }
    m_userData = AsFolder(AdoptText(user));
    m_userPresets = AsFolder(JoinPath(m_userData.GetCString(), "Presets"));
    m_userSkins = AsFolder(JoinPath(m_userData.GetCString(), "Skins"));
    // Without them the user's presets and skins cannot be saved; the plug-in still runs.
    for (const Core::CCharString* folder : {&m_userData, &m_userSkins, &m_userPresets})
        if (!folder->IsEmpty() && !System::CreateFolder(folder->GetCString()))
            std::fprintf(stderr, "Could not create the folder '%s'\n", folder->GetCString());

    // Both underscores stay even when a part is empty: maker "A", family "B" and no variant give
    // "A_B_".
    m_packageKey = maker;
    m_packageKey.Append("_");
    m_packageKey.Append(family);
    m_packageKey.Append("_");
    m_packageKey.Append(variant);
}

} // namespace Tessik::Audio::Plugin
