/*
 * Builds the presets menu and the main menu as trees of plain entries; no command runs here. A
 * selectable entry carries a command plus what it needs, such as a preset's index and list or a
 * skin's path. Preset folders are walked recursively with bank and program numbers handed down the
 * calls, while skin folders are scanned from disk into folder trees before they become entries.
 * BuildMainMenu takes the presets menu ready-made from its setup, so that has to be filled in
 * beforehand.
 */
#include "plugin-ui/PluginMenus.h"

#include "core/FilePath.h"
#include "serialization/SortedDirectoryWalker.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Tessik::Audio::Plugin {

namespace {

// Past this program number MIDI cannot reach a preset, so it carries no number.
constexpr int kProgramCount = 128;
// Stands for no bank; real banks count from 0.
constexpr int kNoNumbering = -1;
constexpr const char* kNoneText = "(None)";

// The reference points into the vector and may go stale with the next entry added to the same
// menu, so callers use it at once.
CMenuEntry& AddItem(CMenuEntries& menu, const char* text, EMenuCommand command)
{
    CMenuEntry& entry = menu.emplace_back();
    entry.text = text;
    entry.command = command;
    return entry;
}

void AddSeparator(CMenuEntries& menu)
{
    menu.emplace_back().kind = CMenuEntry::EKind::kSeparator;
}

CMenuEntry& AddSubMenu(CMenuEntries& menu, std::string text)
{
    CMenuEntry& entry = menu.emplace_back();
    entry.kind = CMenuEntry::EKind::kSubMenu;
    entry.text = std::move(text);
    return entry;
}

void AddNone(CMenuEntries& menu)
{
    AddItem(menu, kNoneText, EMenuCommand::kNone).enabled = false;
}

// current is an index into list; when the current preset is in the other list it matches nothing
// here and no entry is ticked.
struct CPresetSource
{
    const IPresets& list;
    bool user;
    int current;
};

int AddPresetFolderContents(CMenuEntries& menu, const IPresetsFolder& folder, const CPresetSource& source, int bank,
                            int program, bool userRoot);

int AddPresetFolderSubmenu(CMenuEntries& menu, const IPresetsFolder& folder, const CPresetSource& source, int bank,
                           int program)
{
    std::string text;
    if (bank != kNoNumbering) {
        char number[16];
        // At least three digits: bank 1 gives "001 - ".
        std::snprintf(number, sizeof number, "%.3d - ", bank);
        text = number;
    }
    text += folder.GetName() != nullptr ? folder.GetName() : "";
    const size_t position = menu.size();
    AddSubMenu(menu, std::move(text));
    CMenuEntries children;
    int added = 0;
    if (folder.GetSubFolders().GetCount() > 0 || folder.GetItems().GetCount() > 0)
        added = AddPresetFolderContents(children, folder, source, bank, program, false);
    else
        AddNone(children);
    menu[position].children = std::move(children);
    return added;
}

// Lists the subfolders first, then the folder's own presets. userRoot is true only for the root of
// the user tree, whose direct subfolders each make a bank.
int AddPresetFolderContents(CMenuEntries& menu, const IPresetsFolder& folder, const CPresetSource& source, int bank,
                            int program, bool userRoot)
{
    const auto& subFolders = folder.GetSubFolders();
    for (int i = 0; i < subFolders.GetCount(); ++i) {
        program += AddPresetFolderSubmenu(menu, subFolders.Get(i), source, bank, program);
        // With two subfolders and bank 1 at the start, they become "001 - " and "002 - ", and
        // presets lying directly in the root follow as bank 3, from "003/000 - " on.
        if (userRoot && bank != kNoNumbering) {
            program = 0;
            ++bank;
        }
    }
    int added = 0;
    const auto& items = folder.GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        const int index = items.Get(i);
        // An index outside the list is passed over and uses up no program number.
        if (index < 0 || index >= source.list.GetCount())
            continue;
        std::string text;
        // Program 127 in bank 0 still reads "000/127 - "; the next preset shows its bare name but
        // can be chosen all the same.
        if (bank != kNoNumbering && program < kProgramCount) {
            char number[24];
            std::snprintf(number, sizeof number, "%.3d/%.3d - ", bank, program);
            text = number;
        }
        const char* name = source.list.Get(index).GetName();
        text += name != nullptr ? name : "";
        CMenuEntry& entry = AddItem(menu, text.c_str(), EMenuCommand::kSelectPreset);
        entry.index = index;
        entry.user = source.user;
        entry.checked = index == source.current;
        ++program;
        ++added;
    }
    return added;
}

void AddProgramChangeMenu(CMenuEntries& menu, int channel)
{
    CMenuEntries children;
    AddItem(children, "Disabled", EMenuCommand::kProgramChange).index = -1;
    AddItem(children, "All Channels", EMenuCommand::kProgramChange).index = 0;
    for (int c = 1; c <= 16; ++c) {
        char text[16];
        std::snprintf(text, sizeof text, "Channel %d", c);
        AddItem(children, text, EMenuCommand::kProgramChange).index = c;
    }
    // Entry positions are one above the channel: -1 (disabled) ticks entry 0, 0 ticks "All
    // Channels" at 1, and 16 ticks the last entry at 17. Any other channel ticks nothing.
    if (channel + 1 >= 0 && channel + 1 < static_cast<int>(children.size()))
        children[static_cast<size_t>(channel + 1)].checked = true;
    AddSubMenu(menu, "MIDI Program Change").children = std::move(children);
    AddSeparator(menu);
}

std::string DisplayName(const char* entryName)
{
    std::string name(entryName);
    // Cuts at the last dot only: "dark.v2.xml" becomes "Dark.v2".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is not
    // defined.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// Case counts, and so does the end of the name: "a.XML" and "a.xml.bak" are both refused.
bool HasSkinExtension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && std::strcmp(dot, ".xml") == 0;
}

} // namespace

void BuildPresetsMenu(IPresetsManager& manager, const CPresetsMenuSetup& setup, CMenuEntries& menu)
{
    // Numbers appear only while program change is on, that is, at channel 0 or above.
    const bool programChange = setup.hasProgramChange && setup.programChangeChannel >= 0;
    const IPresets& factory = manager.GetFactoryPresets();
    const IPresets& user = manager.GetUserPresets();
    if (factory.GetCount() == 0 && user.GetCount() == 0)
        AddNone(menu);
    manager.RescanUserPresets();
    int current = manager.GetCurrentPresetIndex();
    if (factory.GetCount() > 0) {
        const CPresetSource source{factory, false, current};
        const int bank = programChange ? 0 : kNoNumbering;
        // Layout 0 puts the factory presets into a submenu of their own, any other value straight
        // into this menu.
        if (setup.layout != 0)
            AddPresetFolderContents(menu, manager.GetFactoryPresetsTree(), source, bank, 0, false);
        else
            AddPresetFolderSubmenu(menu, manager.GetFactoryPresetsTree(), source, bank, 0);
        // The current index counts factory presets first and user presets after them. With 10
        // factory presets, 12 becomes user index 2, while 3 becomes -7 and ticks no user preset.
        current -= factory.GetCount();
    }
    const CPresetSource userSource{user, true, current};
    AddPresetFolderContents(menu, manager.GetUserPresetsTree(), userSource, programChange ? 1 : kNoNumbering, 0, true);
    AddSeparator(menu);
    if (setup.hasProgramChange)
        AddProgramChangeMenu(menu, setup.programChangeChannel);
    if (setup.hasPluginState) {
        AddItem(menu, "Load...", EMenuCommand::kLoadPreset);
        AddItem(menu, "Revert", EMenuCommand::kRevertPreset);
        AddItem(menu, "Save", EMenuCommand::kSavePreset);
        AddItem(menu, "Save As...", EMenuCommand::kSavePresetAs);
        AddSeparator(menu);
        AddItem(menu, "Copy", EMenuCommand::kCopyPreset);
        AddItem(menu, "Paste", EMenuCommand::kPastePreset);
        AddSeparator(menu);
        AddItem(menu, "Save As User Default", EMenuCommand::kSaveAsUserDefault);
        AddItem(menu, "Clear User Default", EMenuCommand::kClearUserDefault);
    }
}

namespace {
void AddSkinFile(Containers::SkinFolder& tree, const std::string& name, const char* path)
{
    auto& skins = tree.GetItemCollection();
    const int count = skins.GetCount();
    skins.Resize(count + 1, false);
    skins.GetElement(count).name = name.c_str();
    skins.GetElement(count).path = path;
}
} // namespace

// Returns the number of skins found, those in subfolders included. Subfolders are scanned one
// level deep at most, as the inner call passes false.
int ScanSkinsFolder(const char* folder, Containers::SkinFolder& tree, bool scanSubFolders)
{
    if (folder == nullptr || *folder == '\0')
        return 0;
    int found = 0;
    System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::kSortByWholeName);
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext()) {
        const char* name = walker.GetValue();
        const std::string path = std::string(folder) + "/" + name;
        if (!walker.IsDirectory() || !scanSubFolders) {
            if (HasSkinExtension(name)) {
                AddSkinFile(tree, DisplayName(name), path.c_str());
                ++found;
            }
            continue;
        }
        // Following these would scan the folder itself or its parent again.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        Containers::SkinFolder sub;
        const int count = ScanSkinsFolder(path.c_str(), sub, false);
        // A subfolder with several skins stays a folder; one with a single skin becomes a plain
        // item under the folder's name, and one without skins is dropped.
        if (count > 1) {
            auto& subFolders = tree.GetSubFolderCollection();
            const int at = subFolders.GetCount();
            subFolders.Resize(at + 1, false);
            Containers::SkinFolder& kept = subFolders.GetElement(at);
            kept = sub;
            // Named after the copy, which would overwrite the name.
            kept.SetName(DisplayName(name).c_str());
        } else if (count == 1) {
            AddSkinFile(tree, DisplayName(name), sub.GetItems().Get(0).path.GetCString());
        }
        found += count;
    }
    return found;
}

int AddSkinItems(CMenuEntries& menu, const Containers::IFolder<SkinFile>& tree)
{
    const Containers::IVector<Containers::IFolder<SkinFile>>& subFolders = tree.GetSubFolders();
    for (int i = 0; i < subFolders.GetCount(); ++i) {
        CMenuEntries children;
        AddSkinItems(children, subFolders.Get(i));
        AddSubMenu(menu, subFolders.Get(i).GetName()).children = std::move(children);
    }
    const Containers::IVector<SkinFile>& skins = tree.GetItems();
    for (int i = 0; i < skins.GetCount(); ++i)
        AddItem(menu, skins.Get(i).name.GetCString(), EMenuCommand::kSelectSkin).path = skins.Get(i).path.GetCString();
    return skins.GetCount();
}

namespace {

// current must come in normalized, as the two paths are compared as text. Entries without the
// select command still have their children searched, which is how skins inside submenus get
// ticked.
void TickSkin(CMenuEntries& menu, const std::string& current)
{
    for (CMenuEntry& entry : menu) {
        TickSkin(entry.children, current);
        if (entry.command != EMenuCommand::kSelectSkin)
            continue;
        System::CFilePath path(entry.path.c_str());
        path.Normalize();
        entry.checked = current == path.GetPath();
    }
}

} // namespace

void BuildMainMenu(const CMainMenuSetup& setup, CMenuEntries& menu)
{
    if (setup.hasPresetsManager) {
        AddSubMenu(menu, "Presets").children = setup.presetsMenu;
        AddSeparator(menu);
    }
    if (setup.skinChoiceAllowed) {
        CMenuEntries skins;
        // Without data paths the submenu still offers the global skin entries and "Load...".
        if (setup.hasDataPaths) {
            Containers::SkinFolder factory;
            Containers::SkinFolder user;
            const int count = ScanSkinsFolder(setup.factorySkinsFolder.c_str(), factory, false) +
                              ScanSkinsFolder(setup.userSkinsFolder.c_str(), user, true);
            if (count > 0) {
                if (AddSkinItems(skins, factory) > 0)
                    AddSeparator(skins);
                if (AddSkinItems(skins, user) > 0)
                    AddSeparator(skins);
            }
            System::CFilePath current(setup.currentSkinFile.c_str());
            current.Normalize();
            TickSkin(skins, current.GetPath());
        }
        CMenuEntry& useGlobal = AddItem(skins, "Use Global Skin", EMenuCommand::kUseGlobalSkin);
        // While the global skin is in use this entry is ticked and greyed, and "Save As Global
        // Skin" below is greyed too.
        useGlobal.checked = setup.useGlobalSkin;
        useGlobal.enabled = !setup.useGlobalSkin;
        AddItem(skins, "Load...", EMenuCommand::kLoadSkin);
        AddSeparator(skins);
        AddItem(skins, "Save As Global Skin", EMenuCommand::kSaveAsGlobalSkin).enabled = !setup.useGlobalSkin;
        AddSubMenu(menu, "Preset Skin").children = std::move(skins);
        AddSeparator(menu);
    }
    if (setup.hasUndo)
        AddItem(menu, "Undo", EMenuCommand::kUndo);
    if (setup.hasRedo)
        AddItem(menu, "Redo", EMenuCommand::kRedo);
    AddSeparator(menu);
    AddItem(menu, "Preset Settings...", EMenuCommand::kPresetSettings);
    AddItem(menu, "Global Settings...", EMenuCommand::kGlobalSettings);
    AddSeparator(menu);
    if (setup.manualExists)
        AddItem(menu, "User Manual", EMenuCommand::kOpenManual);
    // Shown for one maker's products only, together with its separator; greyed while no product
    // page is set.
    if (setup.hasProductInfo && setup.maker == "Ostrel Audio") {
        AddItem(menu, "Check for Updates", EMenuCommand::kCheckForUpdates).enabled = setup.productPageSet;
        AddSeparator(menu);
    }
    if (setup.legalFolderExists)
        AddItem(menu, "Legal Information", EMenuCommand::kLegalInformation);
    AddItem(menu, "About", EMenuCommand::kAbout);
}

} // namespace Tessik::Audio::Plugin
