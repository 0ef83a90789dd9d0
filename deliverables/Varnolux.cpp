// One analyser deliverable: its filter, descriptions, options and VST identifier, and the library's entry
// points. Built twice: VARNOLUX_STEREO selects the stereo build (mid/side wrapper over the stereo
// analyser), otherwise the mono build (the analyser itself).
#include "actions/GUIActions.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/MSLRVarnoluxPro.h"
#include "dsp/PackageInfo.h"
#include "dsp/VarnoluxPro.h"
#include "dsp/VarnoluxProduct.h"
#include "plugin-ui/AudioPluginModel.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginUIStartup.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/vst2/VSTPlug.h"
#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/CustomWidget.h"
#include "scripting/ScriptCanvas.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace DSP = Tessik::Audio::DSP;
namespace VST2 = Tessik::VST2;

#if VARNOLUX_STEREO
constexpr VST2::VstInt32 kUniqueId = 0x3972717A;
constexpr bool kStereo = true;
constexpr const char* kVariant = "Stereo";
#else
constexpr VST2::VstInt32 kUniqueId = 0x71616D75;
constexpr bool kStereo = false;
constexpr const char* kVariant = "Mono";
#endif
constexpr const char* kFamily = "Ostrel's Varnolux Pro 2";

DSP::IFilter* CreateFilter()
{
#if VARNOLUX_STEREO
    return new PluginsFilters::CMSLRVarnoluxPro(true);
#else
    return new PluginsFilters::CVarnoluxPro();
#endif
}

// Shared by every instance of the library, built on first use.
const DSP::IConstFilterProductInfo& ProductInfo()
{
    return PluginsFilters::VarnoluxProductInfo(kStereo);
}

const Plugin::IPackageInfo& PackageInfo()
{
    static const Plugin::CPackageInfo info(ProductInfo().GetMaker(), kFamily, kVariant);
    return info;
}

Plugin::CAudioPluginOptions& FillOptions(Plugin::CAudioPluginOptions& options)
{
    options = Plugin::CAudioPluginOptions();
    options.stateSerialization = true;
    options.undoDepth = 128;
    options.defaultPresetRule = Plugin::kDefaultPresetRuleDecide;
    options.hasCpuMeter = false;
    options.reservedSwitch6 = options.reservedSwitch7 = options.reservedSwitch8 = true;
    return options;
}

// What the plug-in's skins may use beyond the user-interface layer's own elements.
void AddUserInterfaceTypes(Tessik::AppEngine::CSkinUIVocabulary& vocabulary)
{
    Tessik::AppEngine::GUIActions::AddGUIActionTypes(vocabulary);
    Tessik::AppEngineAngelScript::AddScriptElementFamilies(vocabulary);
}

// The editor's hosting actions and custom widget types come from the layers above it.
const Plugin::CPluginGUIExtensions& EditorExtensions()
{
    static const Plugin::CPluginGUIExtensions extensions = [] {
        Plugin::CPluginGUIExtensions e;
        e.addHostActionTypes = &Tessik::Audio::PluginHost::RegisterPluginHostActionTypes;
        e.addCustomWidgetFactory = &Tessik::AppEngine::AddCustomWidgetFactory;
        return e;
    }();
    return extensions;
}

// Every process-wide hook through which a lower layer calls the layers above it, set before the first
// instance is made. The plug-in's user interface installs the painters, the X11 back end, the list chooser
// and the skin element families of the widget layers; the vocabulary extension adds the GUI actions and the
// script elements.
void WireProcess()
{
    Plugin::InstallPluginUserInterface(&AddUserInterfaceTypes);
    Plugin::SetPluginGUIExtensions(&EditorExtensions());
    Tessik::AppEngine::GUIActions::InstallModelActionTypes();
    // The editor's skins run their scripts with the engine of the plug-in's model files.
    Tessik::AppEngineAngelScript::InstallSkinScripting();
    // A skin property marked "self_plugin" hosts the plug-in's own core through the hosting layer's value.
    Tessik::Audio::PluginHost::SetBuiltInPluginValueFactory(&Tessik::Audio::PluginHost::BuiltInPluginValueFactory());
}

TessikExt::VSTPlugin::CVSTPlug* CreatePluginInstance(VST2::audioMasterCallback audioMaster)
{
    static std::once_flag wired;
    std::call_once(wired, &WireProcess);
    // Held here until the plug-in object has taken them: a failure on the way frees them.
    std::unique_ptr<DSP::IFilter> filter(CreateFilter());
    std::unique_ptr<Plugin::IPluginGUI> gui(Plugin::CAudioPluginSkinGUI::Create());
    Plugin::CAudioPluginFactoryInfo record;
    record.filter = filter.get();
    record.gui = gui.get();
    record.productInfo = &ProductInfo();
    record.packageInfo = &PackageInfo();
    record.outputRefreshRate = 50.0;
    FillOptions(record.options);
    // The skins the plug-in loads run their scripts.
    record.modelHook = &Tessik::AppEngineAngelScript::InstallAppScriptEngine;
    record.createModels = &Plugin::CAudioPluginModel::Create;
    TessikExt::VSTPlugin::CVSTPlug* plug = nullptr;
    try {
        plug = TessikExt::VSTPlugin::CreateVSTPlugin(audioMaster, kUniqueId, record);
    } catch (...) {
        // A creation that throws has freed them itself.
        static_cast<void>(filter.release());
        static_cast<void>(gui.release());
        throw;
    }
    // A null plug-in took nothing: the holders free what they hold.
    if (plug != nullptr) {
        static_cast<void>(filter.release());
        static_cast<void>(gui.release());
    }
    return plug;
}

VST2::AEffect* PluginMain(VST2::audioMasterCallback audioMaster) noexcept
{
    // An exception leaving the entry point would end the host: it is logged and the host gets no plug-in.
    try {
        if (audioMaster == nullptr || audioMaster(nullptr, VST2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        TessikExt::VSTPlugin::CVSTPlug* plug = CreatePluginInstance(audioMaster);
        return plug != nullptr ? plug->getAeffect() : nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Varnolux: the plug-in could not be created: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Varnolux: the plug-in could not be created\n");
    }
    return nullptr;
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) VST2::AEffect* VSTPluginMain(VST2::audioMasterCallback audioMaster)
{
    return PluginMain(audioMaster);
}
// Older hosts look for "main", which C++ reserves for programs.
__attribute__((visibility("default"))) VST2::AEffect* LegacyMain(VST2::audioMasterCallback audioMaster) __asm__("main");
VST2::AEffect* LegacyMain(VST2::audioMasterCallback audioMaster)
{
    return PluginMain(audioMaster);
}
__attribute__((visibility("default"))) int DllRegisterServer()
{
    return 0;
}
__attribute__((visibility("default"))) int DllUnregisterServer()
{
    return 0;
}
}
