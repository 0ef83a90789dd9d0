// The editor's presets and main menus: what they list comes from the plug-in's connections, what a chosen
// entry does is here.
#include "plugin-ui/AudioPluginSkinGUIMenus.h"

#include "core/FileSystem.h"
#include "dsp/FilterProductInfo.h"
#include "gui/PlatformShims.h"
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIHelp.h"
#include "plugin-ui/AudioPluginSkinGUIPresets.h"
#include "plugin-ui/AudioPluginSkinGUISettings.h"
#include "plugin-ui/AudioPluginSkinGUISkinChoice.h"
#include "plugin-ui/PluginMenuPopup.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"

#include <cstring>

namespace Tessik::Audio::Plugin {

// Turns the plug-in's current connections into the entries of two popup menus and carries out the
// entry the user picks. Each build gathers what is present into a setup object, lets a free
// function in the Plugin namespace make the entries from it, then walks them to set the enabled
// flags that depend on the moment. Showing a menu builds its list, runs the popup and passes the
// chosen entry to one switch on its command, which hands the work to the presets, help, skin or
// settings object. No list is kept between two showings.
void CSkinGUIMenus::BuildPresetsMenu(CMenuEntries& menu)
{
    IPresetsManager* presets = m_context.GetConnections().GetPresetsManager();
    // Without a manager the list stays as it was passed in, so a fresh one stays empty.
    if (presets == nullptr)
        return;
    CAudioPluginOptions options;
    CPresetsMenuSetup setup;
    // This has to run before the loop below, which reads stateSerialization from the same options
    // object.
    setup.layout = m_context.GetConnections().GetOptions(options).defaultPresetRule;
    Core::TIValue<int>* channel = m_context.GetConnections().GetProgramChangeChannel();
    setup.hasProgramChange = channel != nullptr;
    // hasProgramChange tells a missing channel from a present one; the -1 only fills the field.
    setup.programChangeChannel = channel != nullptr ? channel->GetValue() : -1;
    setup.hasPluginState = m_context.GetConnections().GetPluginState() != nullptr;
    Plugin::BuildPresetsMenu(*presets, setup, menu);
    // Entries whose command has no case here keep the enabled flag the builder gave them.
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kRevertPreset:
            entry.enabled = m_presets.IsRevertEnabled();
            break;
        case EMenuCommand::kSavePreset:
            entry.enabled = m_presets.IsSaveEnabled();
            break;
        case EMenuCommand::kSavePresetAs:
        case EMenuCommand::kSaveAsUserDefault:
            // Both commands depend on this option alone, not on whether the current preset was
            // changed.
            entry.enabled = options.stateSerialization;
            break;
        case EMenuCommand::kPastePreset:
            entry.enabled = m_presets.GetClipboard().CanPastePreset();
            break;
        default:
            break;
        }
    }
}

// Collects everything in the setup before the free function makes the entries. A missing
// connection leaves its fields at their defaults instead of ending the build, so the main menu is
// still made when there is no presets manager or no data paths.
void CSkinGUIMenus::BuildMainMenu(CMenuEntries& menu)
{
    CAudioPluginOptions options;
    CMainMenuSetup setup;
    setup.hasPresetsManager = m_context.GetConnections().GetPresetsManager() != nullptr;
    // The preset entries get their enabled flags inside this call; the loop at the end visits only
    // the entries of menu itself.
    if (setup.hasPresetsManager)
        BuildPresetsMenu(setup.presetsMenu);
    setup.skinChoiceAllowed = m_context.GetConnections().GetOptions(options).skinChoiceAllowed;
    if (const IAudioPluginDataPath* paths = m_context.GetConnections().GetFilePaths()) {
        setup.hasDataPaths = true;
        setup.factorySkinsFolder = paths->GetSkinsFolder() != nullptr ? paths->GetSkinsFolder() : "";
        setup.userSkinsFolder = paths->GetUserSkinsFolder() != nullptr ? paths->GetUserSkinsFolder() : "";
        // The disk is asked at each build, so a manual that appears or goes while the editor is
        // open counts from the next showing. The null test comes first and keeps a null path from
        // FileExists.
        setup.manualExists = paths->GetManualFilePath() != nullptr && System::FileExists(paths->GetManualFilePath());
        setup.legalFolderExists = paths->GetLegalFolder() != nullptr && System::FolderExists(paths->GetLegalFolder());
    }
    setup.useGlobalSkin = m_context.IsUsingGlobalSkin();
    setup.currentSkinFile = m_context.GetSkinFile().GetCString();
    setup.productPageSet = m_help.IsProductPageSet();
    Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager();
    // This says only that a history exists; whether there is a step to take is asked in the loop
    // below.
    setup.hasUndo = setup.hasRedo = history != nullptr;
    if (const DSP::IConstFilterProductInfo* product = m_context.GetConnections().GetProductInfo()) {
        setup.hasProductInfo = true;
        setup.maker = product->GetMaker() != nullptr ? product->GetMaker() : "";
    }
    Plugin::BuildMainMenu(setup, menu);
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kPresetSettings:
            entry.enabled = m_context.GetConnections().GetMIDIController() != nullptr;
            break;
        case EMenuCommand::kGlobalSettings:
            entry.enabled = m_context.GetConnections().GetDefaultSettings() != nullptr;
            break;
        case EMenuCommand::kUndo:
            // history is used without a test here and for redo, so those entries may be in the
            // menu only when hasUndo and hasRedo were set above.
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

// Runs the popup at the mouse, then the entry chosen in it; a null result runs nothing. The entry
// runs while the caller's list still exists, so a pointer into that list and the entry's path text
// stay valid until the command is done.
void CSkinGUIMenus::ShowMenu(const CMenuEntries& menu)
{
    auto* window = static_cast<Win::HWND>(m_context.GetWindow());
    if (window == nullptr)
        return;
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    if (const CMenuEntry* chosen = ShowMenuEntries(menu, window, point))
        RunMenuEntry(*chosen);
}

void CSkinGUIMenus::ShowPresetsMenu()
{
    CMenuEntries menu;
    BuildPresetsMenu(menu);
    ShowMenu(menu);
}

void CSkinGUIMenus::ShowMainMenu()
{
    CMenuEntries menu;
    BuildMainMenu(menu);
    ShowMenu(menu);
}

// Acts on the entry it is given without looking at its enabled flag, so a caller other than the
// popup has to check that itself. The connections are asked again here, with null tests, instead
// of trusting what the build saw. A command without a case does nothing.
void CSkinGUIMenus::RunMenuEntry(const CMenuEntry& entry)
{
    switch (entry.command) {
    case EMenuCommand::kSelectPreset:
        m_presets.LoadListedPreset(entry.user, entry.index);
        break;
    case EMenuCommand::kPresetSettings:
        if (CSkinGUISettings* settings = m_settings)
            settings->OpenPresetSettings();
        break;
    case EMenuCommand::kGlobalSettings:
        if (CSkinGUISettings* settings = m_settings)
            settings->OpenGlobalSettings();
        break;
    case EMenuCommand::kProgramChange:
        if (Core::TIValue<int>* channel = m_context.GetConnections().GetProgramChangeChannel()) {
            channel->SetValue(entry.index);
            // In the application every instance shares the channel.
            IAudioPluginDefaultSettings* settings = m_context.GetConnections().GetDefaultSettings();
            const char* context = m_context.GetConnections().GetContextName();
            // The null test must come before strcmp, which needs a real string. Choosing index 5
            // in the context "App" sets 5 in the channel and in the default settings and saves
            // those; in another context only the channel changes.
            if (settings != nullptr && context != nullptr && std::strcmp(context, "App") == 0) {
                settings->SetProgramChangeChannel(entry.index);
                settings->Save();
            }
        }
        break;
    case EMenuCommand::kRevertPreset:
        m_presets.RevertPreset();
        break;
    case EMenuCommand::kSavePreset:
        m_presets.SavePreset();
        break;
    case EMenuCommand::kSavePresetAs:
        m_presets.SavePresetAs();
        break;
    case EMenuCommand::kLoadPreset:
        m_presets.LoadPresetWithDialog();
        break;
    case EMenuCommand::kCopyPreset:
        m_presets.GetClipboard().CopyPreset();
        break;
    case EMenuCommand::kPastePreset:
        m_presets.GetClipboard().PastePreset();
        break;
    case EMenuCommand::kSaveAsUserDefault:
        m_presets.SaveAsUserDefault();
        break;
    case EMenuCommand::kClearUserDefault:
        m_presets.ClearUserDefault();
        break;
    case EMenuCommand::kUndo:
    case EMenuCommand::kRedo:
        // The two commands share one case for the same null test; kRedo is the only other label,
        // so it takes the forward branch.
        if (Serialization::IHistoryManager* history = m_context.GetConnections().GetHistoryManager())
            entry.command == EMenuCommand::kUndo ? history->StepBack() : history->StepForward();
        break;
    case EMenuCommand::kOpenManual:
        m_help.OpenManual();
        break;
    case EMenuCommand::kCheckForUpdates:
        m_help.OpenProductWebPage();
        break;
    case EMenuCommand::kLegalInformation:
        m_help.OpenLegalInformation();
        break;
    case EMenuCommand::kAbout:
        m_help.DisplayAbout();
        break;
    case EMenuCommand::kSelectSkin:
        m_skinChoice.SelectSkin(entry.path.c_str());
        break;
    case EMenuCommand::kUseGlobalSkin:
        m_skinChoice.UseGlobalSkin();
        break;
    case EMenuCommand::kLoadSkin:
        m_skinChoice.LoadSkinForPreset();
        break;
    case EMenuCommand::kSaveAsGlobalSkin:
        m_skinChoice.SaveAsGlobalSkin();
        break;
    default:
        break;
    }
}

} // namespace Tessik::Audio::Plugin
