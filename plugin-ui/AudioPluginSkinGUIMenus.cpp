// The editor's presets and main menus: what they list comes from the plug-in's connections, what a chosen
// entry does is here.
#include "core/FileSystem.h"
#include "dsp/FilterProductInfo.h"
#include "gui/PlatformShims.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/PluginMenuPopup.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/HistoryManager.h"
#include "plugin/PresetsManager.h"

#include <cstring>

namespace Tessik::Audio::Plugin {

void CAudioPluginSkinGUI::BuildPresetsMenu(CMenuEntries& menu)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return;
    CAudioPluginOptions options;
    CPresetsMenuSetup setup;
    setup.layout = m_connections.GetOptions(options).defaultPresetRule;
    Core::TIValue<int>* channel = m_connections.GetProgramChangeChannel();
    setup.hasProgramChange = channel != nullptr;
    setup.programChangeChannel = channel != nullptr ? channel->GetValue() : -1;
    setup.hasPluginState = m_connections.GetPluginState() != nullptr;
    Plugin::BuildPresetsMenu(*presets, setup, menu);
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kRevertPreset:
            entry.enabled = IsRevertEnabled();
            break;
        case EMenuCommand::kSavePreset:
            entry.enabled = IsSaveEnabled();
            break;
        case EMenuCommand::kSavePresetAs:
        case EMenuCommand::kSaveAsUserDefault:
            entry.enabled = options.stateSerialization;
            break;
        case EMenuCommand::kPastePreset:
            entry.enabled = CanPastePreset();
            break;
        default:
            break;
        }
    }
}

void CAudioPluginSkinGUI::BuildMainMenu(CMenuEntries& menu)
{
    CAudioPluginOptions options;
    CMainMenuSetup setup;
    setup.hasPresetsManager = m_connections.GetPresetsManager() != nullptr;
    if (setup.hasPresetsManager)
        BuildPresetsMenu(setup.presetsMenu);
    setup.skinChoiceAllowed = m_connections.GetOptions(options).skinChoiceAllowed;
    if (const IAudioPluginDataPath* paths = m_connections.GetFilePaths()) {
        setup.hasDataPaths = true;
        setup.factorySkinsFolder = paths->GetSkinsFolder() != nullptr ? paths->GetSkinsFolder() : "";
        setup.userSkinsFolder = paths->GetUserSkinsFolder() != nullptr ? paths->GetUserSkinsFolder() : "";
        setup.manualExists = paths->GetManualFilePath() != nullptr && System::FileExists(paths->GetManualFilePath());
        setup.legalFolderExists = paths->GetLegalFolder() != nullptr && System::FolderExists(paths->GetLegalFolder());
    }
    setup.useGlobalSkin = m_useGlobalSkin;
    setup.currentSkinFile = m_skinFile.GetCString();
    setup.productPageSet = IsProductPageSet();
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    setup.hasUndo = setup.hasRedo = history != nullptr;
    if (const DSP::IConstFilterProductInfo* product = m_connections.GetProductInfo()) {
        setup.hasProductInfo = true;
        setup.maker = product->GetMaker() != nullptr ? product->GetMaker() : "";
    }
    Plugin::BuildMainMenu(setup, menu);
    for (CMenuEntry& entry : menu) {
        switch (entry.command) {
        case EMenuCommand::kPresetSettings:
            entry.enabled = m_connections.GetMIDIController() != nullptr;
            break;
        case EMenuCommand::kGlobalSettings:
            entry.enabled = m_connections.GetDefaultSettings() != nullptr;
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

void CAudioPluginSkinGUI::ShowMenu(const CMenuEntries& menu)
{
    auto* window = static_cast<Win::HWND>(GetWindow());
    if (window == nullptr)
        return;
    Core::C2DPoint point;
    GUI::GetMousePosition(point);
    if (const CMenuEntry* chosen = ShowMenuEntries(menu, window, point))
        RunMenuEntry(*chosen);
}

void CAudioPluginSkinGUI::ShowPresetsMenu()
{
    CMenuEntries menu;
    BuildPresetsMenu(menu);
    ShowMenu(menu);
}

void CAudioPluginSkinGUI::ShowMainMenu()
{
    CMenuEntries menu;
    BuildMainMenu(menu);
    ShowMenu(menu);
}

bool CAudioPluginSkinGUI::LoadListedPreset(bool user, int index)
{
    IPresetsManager* presets = m_connections.GetPresetsManager();
    if (presets == nullptr)
        return false;
    const IPresets& list = user ? presets->GetUserPresets() : presets->GetFactoryPresets();
    if (index < 0 || index >= list.GetCount())
        return false;
    BeginPresetLoad();
    const bool loaded = const_cast<IPreset&>(list.Get(index)).Load();
    EndPresetLoad(loaded);
    return loaded;
}

bool CAudioPluginSkinGUI::SelectSkin(const char* path)
{
    CStateWrite write(*this);
    const Core::CCharString previous = m_skinFile;
    const bool previousGlobal = m_useGlobalSkin;
    m_skinFile = path;
    m_useGlobalSkin = false;
    if (LoadSkinWithFallback()) {
        NotifyStateEdited();
        RecordUndoState();
        return true;
    }
    if (m_skinFile == previous)
        m_useGlobalSkin = previousGlobal;
    return false;
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
    CStateWrite write(*this);
    if (m_useGlobalSkin)
        return;
    m_useGlobalSkin = true;
    const Core::CCharString path = GetDefaultSkinPath(m_skinFile);
    if (path == m_skinFile)
        return;
    m_skinFile = path;
    LoadSkinWithFallback();
    NotifyStateEdited();
    RecordUndoState();
}

void CAudioPluginSkinGUI::LoadSkinForPreset()
{
    CStateWrite write(*this);
    const Core::CCharString previous = m_skinFile;
    const bool previousGlobal = m_useGlobalSkin;
    m_useGlobalSkin = false;
    if (!ChooseSkinFile()) {
        // A failed choice may have replaced the skin: the previous one comes back.
        const bool changed = !(m_skinFile == previous);
        if (changed)
            m_skinFile = previous;
        if (!changed || !LoadSkinWithFallback()) {
            m_useGlobalSkin = previousGlobal;
            return;
        }
    }
    m_useGlobalSkin = false;
    NotifyStateEdited();
    RecordUndoState();
}

void CAudioPluginSkinGUI::SaveAsGlobalSkin()
{
    CStateWrite write(*this);
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    SetModified(!m_useGlobalSkin);
    m_useGlobalSkin = true;
    char* stored = nullptr;
    settings->GetSkinFile(stored);
    Core::CCharString global;
    if (stored != nullptr)
        global.Adopt(stored);
    if (!(global == m_skinFile))
        StoreGlobalSkin(m_skinFile.GetCString());
}

void CAudioPluginSkinGUI::RunMenuEntry(const CMenuEntry& entry)
{
    switch (entry.command) {
    case EMenuCommand::kSelectPreset:
        LoadListedPreset(entry.user, entry.index);
        break;
    case EMenuCommand::kPresetSettings:
        OpenPresetSettings();
        break;
    case EMenuCommand::kGlobalSettings:
        OpenGlobalSettings();
        break;
    case EMenuCommand::kProgramChange:
        if (Core::TIValue<int>* channel = m_connections.GetProgramChangeChannel()) {
            channel->SetValue(entry.index);
            // In the application every instance shares the channel.
            IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
            const char* context = m_connections.GetContextName();
            if (settings != nullptr && context != nullptr && std::strcmp(context, "App") == 0) {
                settings->SetProgramChangeChannel(entry.index);
                settings->Save();
            }
        }
        break;
    case EMenuCommand::kRevertPreset:
        RevertPreset();
        break;
    case EMenuCommand::kSavePreset:
        SavePreset();
        break;
    case EMenuCommand::kSavePresetAs:
        SavePresetAs();
        break;
    case EMenuCommand::kLoadPreset:
        LoadPresetWithDialog();
        break;
    case EMenuCommand::kCopyPreset:
        CopyPreset();
        break;
    case EMenuCommand::kPastePreset:
        PastePreset();
        break;
    case EMenuCommand::kSaveAsUserDefault:
        SaveAsUserDefault();
        break;
    case EMenuCommand::kClearUserDefault:
        ClearUserDefault();
        break;
    case EMenuCommand::kUndo:
    case EMenuCommand::kRedo:
        if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
            entry.command == EMenuCommand::kUndo ? history->StepBack() : history->StepForward();
        break;
    case EMenuCommand::kOpenManual:
        OpenManual();
        break;
    case EMenuCommand::kCheckForUpdates:
        OpenProductWebPage();
        break;
    case EMenuCommand::kLegalInformation:
        OpenLegalInformation();
        break;
    case EMenuCommand::kAbout:
        DisplayAbout();
        break;
    case EMenuCommand::kSelectSkin:
        SelectSkin(entry.path.c_str());
        break;
    case EMenuCommand::kUseGlobalSkin:
        UseGlobalSkin();
        break;
    case EMenuCommand::kLoadSkin:
        LoadSkinForPreset();
        break;
    case EMenuCommand::kSaveAsGlobalSkin:
        SaveAsGlobalSkin();
        break;
    default:
        break;
    }
}

} // namespace Tessik::Audio::Plugin
