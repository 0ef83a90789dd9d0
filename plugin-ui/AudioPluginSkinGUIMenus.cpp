// The editor's presets and main menus: what they list comes from the plug-in's connections, what a chosen
// entry does is here.
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "core/FileSystem.h"
#include "dsp/FilterProductInfo.h"
#include "gui/PlatformShims.h"
#include "plugin-ui/AudioPluginSkinGUIBuiltIns.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/PluginMenuPopup.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"

#include <cstring>

namespace Tessik::Audio::Plugin {

void CAudioPluginSkinGUI::CMenus::BuildPresetsMenu(CMenuEntries& menu)
{
    IPresetsManager* presets = m_gui.m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    CAudioPluginOptions options;
    CPresetsMenuSetup setup;
    setup.layout = m_gui.m_connections.GetOptions(options).defaultPresetRule;
    Core::TIValue<int>* channel = m_gui.m_connections.GetProgramChangeChannel();
    setup.hasProgramChange = channel != nullptr;
    setup.programChangeChannel = channel != nullptr ? channel->GetValue() : -1;
    setup.hasPluginState = m_gui.m_connections.GetPluginState() != nullptr;
    Plugin::BuildPresetsMenu(*presets, setup, menu);
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kRevertPreset:
            entry.enabled = m_gui.m_presetCommands->IsRevertEnabled();
            break;
        case EMenuCommand::kSavePreset:
            entry.enabled = m_gui.m_presetCommands->IsSaveEnabled();
            break;
        case EMenuCommand::kSavePresetAs:
        case EMenuCommand::kSaveAsUserDefault:
            entry.enabled = options.stateSerialization;
            break;
        case EMenuCommand::kPastePreset:
            entry.enabled = m_gui.m_presetCommands->GetClipboard().CanPastePreset();
            break;
        default:
            break;
        }
    }
}

void CAudioPluginSkinGUI::CMenus::BuildMainMenu(CMenuEntries& menu)
{
    CAudioPluginOptions options;
    CMainMenuSetup setup;
    setup.hasPresetsManager = m_gui.m_connections.GetPresetsManager() != nullptr;
    if (setup.hasPresetsManager)
        BuildPresetsMenu(setup.presetsMenu);
    setup.skinChoiceAllowed = m_gui.m_connections.GetOptions(options).skinChoiceAllowed;
    if (const IAudioPluginDataPath* paths = m_gui.m_connections.GetFilePaths()) {
        setup.hasDataPaths = true;
        setup.factorySkinsFolder = paths->GetSkinsFolder() != nullptr ? paths->GetSkinsFolder() : "";
        setup.userSkinsFolder = paths->GetUserSkinsFolder() != nullptr ? paths->GetUserSkinsFolder() : "";
        setup.manualExists = paths->GetManualFilePath() != nullptr && System::FileExists(paths->GetManualFilePath());
        setup.legalFolderExists = paths->GetLegalFolder() != nullptr && System::FolderExists(paths->GetLegalFolder());
    }
    setup.useGlobalSkin = m_gui.m_useGlobalSkin;
    setup.currentSkinFile = m_gui.m_skinFile.GetCString();
    setup.productPageSet = m_gui.m_help->IsProductPageSet();
    Serialization::IHistoryManager* history = m_gui.m_connections.GetHistoryManager();
    setup.hasUndo = setup.hasRedo = history != nullptr;
    if (const DSP::IConstFilterProductInfo* product = m_gui.m_connections.GetProductInfo()) {
        setup.hasProductInfo = true;
        setup.maker = product->GetMaker() != nullptr ? product->GetMaker() : "";
    }
    Plugin::BuildMainMenu(setup, menu);
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kPresetSettings:
            entry.enabled = m_gui.m_connections.GetMIDIController() != nullptr;
            break;
        case EMenuCommand::kGlobalSettings:
            entry.enabled = m_gui.m_connections.GetDefaultSettings() != nullptr;
            break;
        case EMenuCommand::kUndo:
            entry.enabled = history->CanStepBack();
            break;
        case EMenuCommand::kRedo:
            entry.enabled = history->CanStepForward();
            break;
        default:
            break;
        }
    }
}

CAudioPluginSkinGUI::CSettings* CAudioPluginSkinGUI::CMenus::Settings() const
{
    return m_gui.m_builtIns != nullptr ? m_gui.m_builtIns->settings.get() : nullptr;
}

void CAudioPluginSkinGUI::CMenus::ShowMenu(const CMenuEntries& menu)
{
    auto* window = static_cast<Win::HWND>(m_gui.GetWindow());
    if (window == nullptr)
        return;
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    if (const CMenuEntry* chosen = ShowMenuEntries(menu, window, point))
        RunMenuEntry(*chosen);
}

void CAudioPluginSkinGUI::CMenus::ShowPresetsMenu()
{
    CMenuEntries menu;
    BuildPresetsMenu(menu);
    ShowMenu(menu);
}

void CAudioPluginSkinGUI::CMenus::ShowMainMenu()
{
    CMenuEntries menu;
    BuildMainMenu(menu);
    ShowMenu(menu);
}

void CAudioPluginSkinGUI::CMenus::RunMenuEntry(const CMenuEntry& entry)
{
    switch (entry.command) {
    case EMenuCommand::kSelectPreset:
        m_gui.m_presetCommands->LoadListedPreset(entry.user, entry.index);
        break;
    case EMenuCommand::kPresetSettings:
        if (CSettings* settings = Settings())
            settings->OpenPresetSettings();
        break;
    case EMenuCommand::kGlobalSettings:
        if (CSettings* settings = Settings())
            settings->OpenGlobalSettings();
        break;
    case EMenuCommand::kProgramChange:
        if (Core::TIValue<int>* channel = m_gui.m_connections.GetProgramChangeChannel()) {
            channel->SetValue(entry.index);
            // In the application every instance shares the channel.
            IAudioPluginDefaultSettings* settings = m_gui.m_connections.GetDefaultSettings();
            const char* context = m_gui.m_connections.GetContextName();
            if (settings != nullptr && context != nullptr && std::strcmp(context, "App") == 0) {
                settings->SetProgramChangeChannel(entry.index);
                settings->Save();
            }
        }
        break;
    case EMenuCommand::kRevertPreset:
        m_gui.m_presetCommands->RevertPreset();
        break;
    case EMenuCommand::kSavePreset:
        m_gui.m_presetCommands->SavePreset();
        break;
    case EMenuCommand::kSavePresetAs:
        m_gui.m_presetCommands->SavePresetAs();
        break;
    case EMenuCommand::kLoadPreset:
        m_gui.m_presetCommands->LoadPresetWithDialog();
        break;
    case EMenuCommand::kCopyPreset:
        m_gui.m_presetCommands->GetClipboard().CopyPreset();
        break;
    case EMenuCommand::kPastePreset:
        m_gui.m_presetCommands->GetClipboard().PastePreset();
        break;
    case EMenuCommand::kSaveAsUserDefault:
        m_gui.m_presetCommands->SaveAsUserDefault();
        break;
    case EMenuCommand::kClearUserDefault:
        m_gui.m_presetCommands->ClearUserDefault();
        break;
    case EMenuCommand::kUndo:
    case EMenuCommand::kRedo:
        if (Serialization::IHistoryManager* history = m_gui.m_connections.GetHistoryManager())
            entry.command == EMenuCommand::kUndo ? history->StepBack() : history->StepForward();
        break;
    case EMenuCommand::kOpenManual:
        m_gui.m_help->OpenManual();
        break;
    case EMenuCommand::kCheckForUpdates:
        m_gui.m_help->OpenProductWebPage();
        break;
    case EMenuCommand::kLegalInformation:
        m_gui.m_help->OpenLegalInformation();
        break;
    case EMenuCommand::kAbout:
        m_gui.m_help->DisplayAbout();
        break;
    case EMenuCommand::kSelectSkin:
        m_gui.m_skinChoice->SelectSkin(entry.path.c_str());
        break;
    case EMenuCommand::kUseGlobalSkin:
        m_gui.m_skinChoice->UseGlobalSkin();
        break;
    case EMenuCommand::kLoadSkin:
        m_gui.m_skinChoice->LoadSkinForPreset();
        break;
    case EMenuCommand::kSaveAsGlobalSkin:
        m_gui.m_skinChoice->SaveAsGlobalSkin();
        break;
    default:
        break;
    }
}

} // namespace Tessik::Audio::Plugin
