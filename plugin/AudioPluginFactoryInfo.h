// What a deliverable hands its entry point: the DSP filter, the editor, the product and package
// descriptions, the output refresh rate and the options block. Read, not kept, by the plug-in object and
// its internals.
#pragma once

#include <cstdint>

namespace Tessik::AppEngine {
class CSkinModelFactory;
} // namespace Tessik::AppEngine

namespace Tessik::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
} // namespace Tessik::Audio::DSP

namespace Tessik::Audio::Plugin {

class IPluginGUI;
class IPackageInfo;

// The default-preset rule: whether a preset path that names a missing factory preset is looked for in the
// "Factory Presets" sub-folder of the factory presets folder.
enum DefaultPresetRule : std::int32_t
{
    kDefaultPresetRuleNoRemap = 0,
    kDefaultPresetRuleRemap = 1,
    // Decided once at start-up by a factory preset named "Default", which leaves one of the two above.
    kDefaultPresetRuleDecide = 2,
};

struct CAudioPluginOptions
{
    bool stateSerialization = true;
    std::int32_t undoDepth = 128;
    // The main menu offers the skin entries, and the about text lists the skin.
    bool skinChoiceAllowed = true;
    std::int32_t defaultPresetRule = kDefaultPresetRuleDecide;
    bool hasCpuMeter = false;
    // Switches that no code reads, kept in the block the deliverables fill.
    bool reservedSwitch6 = true;
    bool reservedSwitch7 = false;
    bool reservedSwitch8 = true;
    bool reservedSwitch9 = false;
    bool reservedSwitch10 = false;
    bool collectCustomPropertiesOnUIThread = false;
    bool applyPresetRequestsThroughMainThread = false;
    bool selectableIOConfiguration = false;
    std::int64_t selfHostingValue = 0;
};

// Called with the model factory and the model file's path before each of the plug-in's model files is
// parsed (its own objects and action types can be registered there).
using ModelHook = void (*)(AppEngine::CSkinModelFactory* factory, const char* path);

// The framework's model hook that does nothing.
inline void NoModelHook(AppEngine::CSkinModelFactory*, const char*)
{
}

class IAudioPluginModels;
// Creates the plug-in's models (owned by the caller) with the model hook.
using ModelsFactory = IAudioPluginModels* (*)(ModelHook modelHook);

struct CAudioPluginFactoryInfo
{
    // Ownership passes to the plug-in internals.
    DSP::IFilter* filter = nullptr;
    // Null: no editor.
    IPluginGUI* gui = nullptr;
    void* extra = nullptr;
    double outputRefreshRate = 50.0;
    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    CAudioPluginOptions options;
    ModelHook modelHook = nullptr;
    // Null: the plug-in reads no model files.
    ModelsFactory createModels = nullptr;
};

} // namespace Tessik::Audio::Plugin
