// Where the plug-in's files live: the data folder shipped next to the library (skins, factory presets, models,
// about box), the user's settings folder ("global.pref") and the user's data folder (user presets and skins).
#pragma once

#include "core/CharString.h"

namespace Tessik::Audio::Plugin {

// Every text is owned by the paths object, never null, possibly empty. Folders named "...Folder" end with a
// separator, except the data folder itself.
class IAudioPluginDataPath
{
public:
    virtual const char* GetModelFilePath() const = 0;
    virtual const char* GetSharedModelFilePath() const = 0;
    virtual const char* GetGlobalModelFilePath() const = 0;
    virtual const char* GetManualFilePath() const = 0;
    virtual const char* GetAboutFilePath() const = 0;
    virtual const char* GetDefaultSkinFilePath() const = 0;
    virtual const char* GetDataFolder() const = 0;
    virtual const char* GetFactoryPresetsFolder() const = 0;
    virtual const char* GetSkinsFolder() const = 0;
    virtual const char* GetLegalFolder() const = 0;
    virtual const char* GetGlobalSettingsFilePath() const = 0;
    virtual const char* GetSettingsFolder() const = 0;
    virtual const char* GetUserDataFolder() const = 0;
    virtual const char* GetUserPresetsFolder() const = 0;
    virtual const char* GetUserSkinsFolder() const = 0;
    virtual const char* GetPackageKey() const = 0;
    virtual ~IAudioPluginDataPath() = default;
};

class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
    CAudioPluginFilePathsBase() = default;

    const char* GetModelFilePath() const override { return m_model.GetCString(); }
    const char* GetSharedModelFilePath() const override { return m_sharedModel.GetCString(); }
    const char* GetGlobalModelFilePath() const override { return m_globalModel.GetCString(); }
    const char* GetManualFilePath() const override { return m_manual.GetCString(); }
    const char* GetAboutFilePath() const override { return m_about.GetCString(); }
    const char* GetDefaultSkinFilePath() const override { return m_defaultSkin.GetCString(); }
    const char* GetDataFolder() const override { return m_dataFolder.GetCString(); }
    const char* GetFactoryPresetsFolder() const override { return m_factoryPresets.GetCString(); }
    const char* GetSkinsFolder() const override { return m_skins.GetCString(); }
    const char* GetLegalFolder() const override { return m_legal.GetCString(); }
    const char* GetGlobalSettingsFilePath() const override { return m_globalSettings.GetCString(); }
    const char* GetSettingsFolder() const override { return m_settingsFolder.GetCString(); }
    const char* GetUserDataFolder() const override { return m_userData.GetCString(); }
    const char* GetUserPresetsFolder() const override { return m_userPresets.GetCString(); }
    const char* GetUserSkinsFolder() const override { return m_userSkins.GetCString(); }
    const char* GetPackageKey() const override { return m_packageKey.GetCString(); }

protected:
    // Fills every text from the library path and the package texts (null or empty maker: "Ostrel Audio"
    // with empty family and variant), creating the user's folders. Both user folders lie below the
    // application-data (XDG configuration) folder: the plug-in writes nowhere else in the user's home.
    void ComputePaths(const char* libraryPath, const char* maker, const char* family, const char* variant);

private:
    Core::CCharString m_model;
    Core::CCharString m_sharedModel;
    Core::CCharString m_globalModel;
    Core::CCharString m_manual;
    Core::CCharString m_about;
    Core::CCharString m_defaultSkin;
    Core::CCharString m_dataFolder;
    Core::CCharString m_factoryPresets;
    Core::CCharString m_skins;
    Core::CCharString m_legal;
    Core::CCharString m_globalSettings;
    Core::CCharString m_settingsFolder;
    Core::CCharString m_userData;
    Core::CCharString m_userPresets;
    Core::CCharString m_userSkins;
    Core::CCharString m_packageKey;
};

// The paths of a plug-in given by its library file and maker texts; CAudioPluginDllFilePaths takes them from
// this library and its package description.
class CAudioPluginFilePaths : public CAudioPluginFilePathsBase
{
public:
    CAudioPluginFilePaths(const char* libraryPath, const char* maker, const char* family, const char* variant)
    {
        ComputePaths(libraryPath, maker, family, variant);
    }
};

} // namespace Tessik::Audio::Plugin
