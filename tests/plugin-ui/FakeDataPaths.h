// Data paths a test sets one by one; every other path is empty.
#pragma once

#include "plugin/AudioPluginDataPath.h"

#include <string>

namespace Tessik::Testing {

// Most getters return the buffer of the string with the matching name, so a pointer obtained
// earlier is valid only until that string is changed or the struct is destroyed. Set the paths
// before the code under test asks for them, and keep the struct alive as long as it may ask.
struct CFakeDataPaths : public Audio::Plugin::IAudioPluginDataPath
{
    const char* GetModelFilePath() const override { return model.c_str(); }
    const char* GetSharedModelFilePath() const override { return sharedModel.c_str(); }
    const char* GetGlobalModelFilePath() const override { return globalModel.c_str(); }
    const char* GetManualFilePath() const override { return manual.c_str(); }
    const char* GetAboutFilePath() const override { return about.c_str(); }
    const char* GetDefaultSkinFilePath() const override { return defaultSkin.c_str(); }
    const char* GetDataFolder() const override { return data.c_str(); }
    const char* GetFactoryPresetsFolder() const override { return factoryPresets.c_str(); }
    const char* GetSkinsFolder() const override { return skins.c_str(); }
    const char* GetLegalFolder() const override { return ""; }
    const char* GetGlobalSettingsFilePath() const override { return ""; }
    const char* GetSettingsFolder() const override { return settings.c_str(); }
    const char* GetUserDataFolder() const override { return userData.c_str(); }
    const char* GetUserPresetsFolder() const override { return userPresets.c_str(); }
    const char* GetUserSkinsFolder() const override { return userSkins.c_str(); }
    const char* GetPackageKey() const override { return ""; }

    // Paths are returned exactly as they were set, with no separator added; the editor tests
    // therefore give skins its trailing slash themselves. An unset string still yields a valid
    // pointer, not null.
    std::string model, sharedModel, globalModel, defaultSkin, data, skins, settings, userData, userSkins;
    std::string factoryPresets, userPresets, about, manual;
};

} // namespace Tessik::Testing
