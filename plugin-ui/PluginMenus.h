// The editor's popup menus as plain entry trees: the presets menu with its MIDI bank and program numbers, the
// installed skins and the main menu. Building them touches no window, so their structure can be checked on
// its own; the editor turns a tree into a menu of the window layer when it shows it.
#pragma once

#include "datamodel/SkinFile.h"
#include "plugin/PresetsManager.h"

#include <string>
#include <vector>

namespace Tessik::Audio::Plugin {

// What choosing an entry does.
enum class EMenuCommand
{
    kNone,
    kSelectPreset,  // index (and user) name the preset
    kProgramChange, // index is the channel: -1 disabled, 0 all, 1 to 16
    kSelectSkin,    // path is the skin file
    kLoadPreset,
    kRevertPreset,
    kSavePreset,
    kSavePresetAs,
    kCopyPreset,
    kPastePreset,
    kSaveAsUserDefault,
    kClearUserDefault,
    kUseGlobalSkin,
    kLoadSkin,
    kSaveAsGlobalSkin,
    kUndo,
    kRedo,
    kPresetSettings,
    kGlobalSettings,
    kOpenManual,
    kCheckForUpdates,
    kLegalInformation,
    kAbout
};

struct CMenuEntry
{
    enum class EKind
    {
        kItem,
        kSeparator,
        kSubMenu
    };

    EKind kind = EKind::kItem;
    std::string text;
    EMenuCommand command = EMenuCommand::kNone;
    bool enabled = true;
    bool checked = false;
    int index = -1;
    bool user = false;
    std::string path;
    std::vector<CMenuEntry> children;
};
using CMenuEntries = std::vector<CMenuEntry>;

struct CPresetsMenuSetup
{
    // Nonzero lists the factory presets at the top, zero puts them in a sub-menu.
    int layout = 1;
    bool hasProgramChange = false;
    int programChangeChannel = -1;
    bool hasPluginState = false;
};

// Refreshes the manager's user presets first.
void BuildPresetsMenu(IPresetsManager& manager, const CPresetsMenuSetup& setup, CMenuEntries& menu);

// Fills a skins folder as the menu lists it: skins by display name and full path, and sub-folders of more than
// one skin. The number of skins found, those of sub-folders included. A missing folder has none.
int ScanSkinsFolder(const char* folder, Containers::SkinFolder& tree, bool scanSubFolders);
// Sub-menus for the sub-folders, then one item per skin; the number of items added, sub-menus not counted.
int AddSkinItems(CMenuEntries& menu, const Containers::IFolder<SkinFile>& tree);

struct CMainMenuSetup
{
    bool hasPresetsManager = false;
    // Filled by the caller with BuildPresetsMenu when there is a presets manager.
    CMenuEntries presetsMenu;
    bool skinChoiceAllowed = true;
    bool hasDataPaths = false;
    std::string factorySkinsFolder;
    std::string userSkinsFolder;
    bool useGlobalSkin = true;
    // The skin shown now, ticked among the listed skins.
    std::string currentSkinFile;
    bool hasUndo = false;
    bool hasRedo = false;
    bool manualExists = false;
    bool hasProductInfo = false;
    std::string maker;
    // "Check for Updates" opens it; disabled without one.
    bool productPageSet = false;
    bool legalFolderExists = false;
};

void BuildMainMenu(const CMainMenuSetup& setup, CMenuEntries& menu);

} // namespace Tessik::Audio::Plugin
