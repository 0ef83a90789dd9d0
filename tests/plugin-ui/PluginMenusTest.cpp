// The editor's menus as entry trees: the presets menu's numbering, banks, cut-off and empty folders, the
// program change sub-menu, the skins found in the skins folders, and the main menu under the options.
#include "plugin-ui/PluginMenus.h"
#include "../core/TempTree.h"
#include "core/CStringUtils.h"
#include "core/Collections.h"
#include "core/Folder.h"
#include "plugin-ui/AudioPluginSkinGUI.h"
#include "plugin-ui/AudioPluginSkinGUIMenus.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin/GUIConnections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;
using PresetTree = Tessik::Containers::Folder<int>;

class CNamedPreset : public Plugin::IPreset
{
public:
    // The pointer refers to the string's own buffer, so it stays usable only while name is left
    // unchanged.
    const char* GetName() const override { return name.c_str(); }
    bool Load() override
    {
        // Counted before the result is known, so a load that fails counts as well.
        ++loads;
        return succeeds;
    }
    std::string name;
    bool succeeds = true;
    int loads = 0;
};
using CPresetList = Tessik::CoreUtilities::TDynamicCollection<CNamedPreset, Plugin::IPreset>;

// Lists and trees filled by the test; counts refreshes.
class CListedPresets : public Plugin::IPresetsManager
{
public:
    const Plugin::IPresets& GetFactoryPresets() const override { return factory; }
    const Plugin::IPresetsFolder& GetFactoryPresetsTree() const override { return factoryTree; }
    const Plugin::IPresets& GetUserPresets() const override { return user; }
    const Plugin::IPresetsFolder& GetUserPresetsTree() const override { return userTree; }
    // The menu tests read this counter to check that building a presets menu rescans the user
    // presets exactly once.
    void RescanUserPresets() override { ++rescans; }
    char* GetCurrentPresetName() const override { return Core::StrDuplicate(""); }
    char* GetCurrentPresetFilePath() const override { return Core::StrDuplicate(""); }
    int GetCurrentPresetIndex() const override { return current; }
    void PreviousPreset() override {}
    void NextPreset() override {}
    Core::IEventProvider& GetPresetChangedEvent() override { return m_changed; }
    void SetCurrentPresetFilePath(const char*) override {}
    bool SavePreset(const char*, const char*) override { return true; }
    bool LoadPresetFile(const char*, const char*) override { return true; }
    Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
    bool SaveDefaultPreset() override { return true; }
    bool LoadDefaultPreset() override { return true; }
    void RemoveDefaultPreset() override {}

    // Appends presets to a list and their positions to a folder.
    static void Add(CPresetList& list, PresetTree& folder, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            // The folder stores this position rather than a pointer, so growing the list later
            // does not upset it. Positions run through the whole list and ignore folders: U1 in
            // "Sub" gets 0 and U2 at the user root gets 1.
            const int position = list.GetCount();
            list.Resize(position + 1, false);
            list.GetElement(position).name = name;
            auto& items = folder.GetItemCollection();
            items.Resize(items.GetCount() + 1, false);
            items.GetElement(items.GetCount() - 1) = position;
        }
    }
    // The reference points into the parent's collection, which the next AddFolder on the same
    // parent resizes, so use it before adding a sibling.
    static PresetTree& AddFolder(PresetTree& parent, const char* name)
    {
        auto& children = parent.GetSubFolderCollection();
        const int n = children.GetCount();
        children.Resize(n + 1, false);
        children.GetElement(n).SetName(name);
        return children.GetElement(n);
    }

    CPresetList factory;
    CPresetList user;
    PresetTree factoryTree{"Factory"};
    PresetTree userTree{"User"};
    // Position over both lists, with the user presets after the factory ones: with A, B, U1 and U2
    // in place, 1 is B and 3 is U2. -1 means that no preset is current.
    int current = -1;
    int rescans = 0;

private:
    Core::CEventProvider m_changed;
};

class CChannel : public Core::TIValue<int>
{
public:
    int GetValue() const override { return value; }
    // Only stores the number; the changed event is not raised, so a test reads value to see what a
    // menu entry wrote.
    void SetValue(int v) override { value = v; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_changed; }
    // Same numbering as the entries of the program change sub-menu: -1 is disabled, 0 is all
    // channels, 1 to 16 a single channel.
    int value = -1;

private:
    // Mutable because the const getter hands out a non-const reference.
    mutable Core::CEventProvider m_changed;
};

// One line per entry: "---" for separators, "[x] " when checked, " (off)" when disabled, " >" before a
// sub-menu's children, which are indented.
void Render(const Plugin::CMenuEntries& menu, std::vector<std::string>& lines, const std::string& indent = "")
{
    for (const Plugin::CMenuEntry& entry : menu) {
        // A separator prints only its indent and dashes; its text and flags are ignored, so a test
        // cannot notice them here.
        if (entry.kind == Plugin::CMenuEntry::EKind::kSeparator) {
            lines.push_back(indent + "---");
            continue;
        }
        std::string line = indent + (entry.checked ? "[x] " : "") + entry.text + (entry.enabled ? "" : " (off)");
        // The header line goes in before the children, so the flat list keeps the order seen on
        // screen. A sub-menu without children still shows its " >" line.
        if (entry.kind == Plugin::CMenuEntry::EKind::kSubMenu) {
            lines.push_back(line + " >");
            Render(entry.children, lines, indent + "  ");
        } else {
            lines.push_back(line);
        }
    }
}

std::vector<std::string> Render(const Plugin::CMenuEntries& menu)
{
    std::vector<std::string> lines;
    Render(menu, lines);
    return lines;
}

// Factory A, B at the top of their tree; user: a folder "Sub" with U1, a folder "Empty", then U2 at the root.
void FillStandardPresets(CListedPresets& presets)
{
    // The order of these calls fixes the list positions the tests rely on: A and B are factory 0
    // and 1, U1 and U2 are user 0 and 1. The menu shows sub-folders before a folder's own presets,
    // so U2 comes last although it sits at the root.
    CListedPresets::Add(presets.factory, presets.factoryTree, {"A", "B"});
    CListedPresets::Add(presets.user, CListedPresets::AddFolder(presets.userTree, "Sub"), {"U1"});
    CListedPresets::AddFolder(presets.userTree, "Empty");
    CListedPresets::Add(presets.user, presets.userTree, {"U2"});
}

// Compares the rendered lines for both layouts, with and without numbers. A bank is used up by a
// folder even when it holds no preset: the factory root is 000, "Sub" 001, "Empty" 002, and the
// user root therefore 003, which makes U2 "003/000".
TEST(PluginMenusTest, PresetsMenuStructure)
{
    struct Case
    {
        const char* label;
        bool empty;
        // 1 puts the factory presets straight into the menu, 0 wraps them in a "Factory" sub-menu
        // whose title carries the bank number.
        int layout;
        // -1 leaves the presets unnumbered; 0 and 4 both switch the numbers on, and the channel
        // itself does not alter them.
        int channel;
        int current;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no numbering while program change is off",
         false,
         1,
         -1,
         1,
         {"A", "[x] B", "Sub >", "  U1", "Empty >", "  (None) (off)", "U2", "---"}},
        {"banks and programs with program change on; each user sub-folder starts a bank",
         false,
         1,
         0,
         3,
         {"000/000 - A", "000/001 - B", "001 - Sub >", "  001/000 - U1", "002 - Empty >", "  (None) (off)",
          "[x] 003/000 - U2", "---"}},
        {"factory presets in their own sub-menu",
         false,
         0,
         4,
         0,
         {"000 - Factory >", "  [x] 000/000 - A", "  000/001 - B", "001 - Sub >", "  001/000 - U1", "002 - Empty >",
          "  (None) (off)", "003/000 - U2", "---"}},
        {"no presets at all", true, 1, 0, -1, {"(None) (off)", "---"}},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so the rescan count checked at the end starts from zero.
        CListedPresets presets;
        if (!c.empty)
            FillStandardPresets(presets);
        presets.current = c.current;
        Plugin::CPresetsMenuSetup setup;
        setup.layout = c.layout;
        setup.hasProgramChange = true;
        setup.programChangeChannel = c.channel;
        Plugin::CMenuEntries menu;
        Plugin::BuildPresetsMenu(presets, setup, menu);
        // The program change sub-menu that follows has a test of its own.
        std::vector<std::string> lines = Render(menu);
        // Cuts from the sub-menu's title to the end, including the preset actions after it. The
        // separator in front stays, which is why each expected list ends in "---".
        lines.erase(std::find(lines.begin(), lines.end(), "MIDI Program Change >"), lines.end());
        EXPECT_EQ(lines, c.expected) << c.label;
        EXPECT_EQ(presets.rescans, 1) << c.label;
    }
}

TEST(PluginMenusTest, PresetItemsNameTheirPresetAndListOnlyPresetsInTheList)
{
    CListedPresets presets;
    FillStandardPresets(presets);
    // A folder position past the end of the list is left out.
    auto& items = presets.userTree.GetItemCollection();
    items.Resize(items.GetCount() + 1, false);
    // The user list holds two presets, so only positions 0 and 1 are valid.
    items.GetElement(items.GetCount() - 1) = 99;
    Plugin::CMenuEntries menu;
    Plugin::BuildPresetsMenu(presets, {}, menu);
    // A, B, "Sub", U1, "Empty", its "(None)" line, U2 and the separator make eight; an entry for
    // position 99 would be a ninth. The assertion also guards the indexing below.
    ASSERT_EQ(Render(menu).size(), 8u);
    const Plugin::CMenuEntry& u1 = menu[2].children[0];
    EXPECT_EQ(u1.command, Plugin::EMenuCommand::kSelectPreset);
    EXPECT_TRUE(u1.user);
    // The index counts within the user list alone, unlike the manager's current index, where U1
    // would be 2. The user flag tells which list is meant.
    EXPECT_EQ(u1.index, 0);
    EXPECT_FALSE(menu[1].user);
    EXPECT_EQ(menu[1].index, 1);
}

// A MIDI program number has seven bits, so 127 is the last one that can be sent. Later presets of
// the folder stay in the menu without a number and do not run over into a new bank.
TEST(PluginMenusTest, ProgramsFrom128OnCarryNoNumber)
{
    CListedPresets presets;
    std::vector<std::string> names;
    for (int i = 0; i < 130; ++i)
        names.push_back("P" + std::to_string(i));
    CListedPresets::Add(presets.factory, presets.factoryTree, names);
    Plugin::CPresetsMenuSetup setup;
    setup.hasProgramChange = true;
    setup.programChangeChannel = 1;
    Plugin::CMenuEntries menu;
    Plugin::BuildPresetsMenu(presets, setup, menu);
    // At least 130, because the separator and the program change sub-menu follow the presets.
    ASSERT_GE(menu.size(), 130u);
    EXPECT_EQ(menu[127].text, "000/127 - P127");
    EXPECT_EQ(menu[128].text, "P128");
    EXPECT_EQ(menu[129].text, "P129");
}

TEST(PluginMenusTest, ProgramChangeSubMenuAndPresetActions)
{
    CListedPresets presets;
    Plugin::CPresetsMenuSetup setup;
    setup.hasProgramChange = true;
    setup.programChangeChannel = 3;
    setup.hasPluginState = true;
    Plugin::CMenuEntries menu;
    Plugin::BuildPresetsMenu(presets, setup, menu);
    const std::vector<std::string> lines = Render(menu);
    std::vector<std::string> expected = {"(None) (off)", "---", "MIDI Program Change >", "  Disabled",
                                         "  All Channels"};
    // Channel names count from 1 and match the setting directly, so 3 checks "Channel 3".
    for (int c = 1; c <= 16; ++c)
        expected.push_back(std::string(c == 3 ? "  [x] " : "  ") + "Channel " + std::to_string(c));
    for (const char* line : {"---", "Load...", "Revert", "Save", "Save As...", "---", "Copy", "Paste", "---",
                             "Save As User Default", "Clear User Default"})
        expected.push_back(line);
    EXPECT_EQ(lines, expected);
    // The empty preset list gives "(None)" and a separator, so the sub-menu is entry 2. Its 18
    // children hold their position minus one: child 0 is -1 for disabled, child 1 is 0 for all
    // channels, child 17 is channel 16.
    const Plugin::CMenuEntries& channels = menu[2].children;
    EXPECT_EQ(channels[0].index, -1);
    EXPECT_EQ(channels[1].index, 0);
    EXPECT_EQ(channels[17].index, 16);
    EXPECT_EQ(channels[17].command, Plugin::EMenuCommand::kProgramChange);
}

// Covers which files count as skins and how folders turn into entries. A folder with one skin
// becomes a single item under the folder's name, one with several becomes a sub-menu, and one
// without skins vanishes.
TEST(PluginMenusTest, SkinsFolderScan)
{
    TempTree tree;
    tree.File("b.xml");
    tree.File("Upper.XML");
    tree.File("notes.txt");
    tree.Folder("one");
    tree.File("one/only.xml");
    tree.Folder("two");
    tree.File("two/dark.xml");
    tree.File("two/light.xml");
    tree.Folder("none");
    tree.File("none/readme.txt");
    tree.File("a.skin.xml");

    Tessik::Containers::SkinFolder flat;
    // Without sub-folders only b.xml and a.skin.xml count; the extension is matched by case, which
    // leaves out Upper.XML.
    EXPECT_EQ(Plugin::ScanSkinsFolder(tree.Root().c_str(), flat, false), 2);
    Tessik::Containers::SkinFolder deep;
    // The two at the root plus one in "one" and two in "two".
    EXPECT_EQ(Plugin::ScanSkinsFolder(tree.Root().c_str(), deep, true), 5);
    Plugin::CMenuEntries menu;
    // Counts the skins placed directly in this menu, A.skin, B and One; the sub-menu "Two" and its
    // two skins are not included.
    EXPECT_EQ(Plugin::AddSkinItems(menu, deep), 3);
    // Only the last extension is dropped and the first letter raised, so "a.skin.xml" reads
    // "A.skin". It was created last yet comes before B, so the order does not follow creation.
    EXPECT_EQ(Render(menu), (std::vector<std::string>{"Two >", "  Dark", "  Light", "A.skin", "B", "One"}));
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[1].path, tree.Path("a.skin.xml"));
    // The item is labelled after its folder but still points to the file inside it.
    EXPECT_EQ(menu[3].path, tree.Path("one/only.xml"));
    EXPECT_EQ(menu[3].command, Plugin::EMenuCommand::kSelectSkin);

    Tessik::Containers::SkinFolder missing;
    // A folder that does not exist yields zero skins instead of an error.
    EXPECT_EQ(Plugin::ScanSkinsFolder(tree.Path("absent").c_str(), missing, true), 0);
}

TEST(PluginMenusTest, MainMenuFollowsTheOptions)
{
    TempTree tree;
    tree.Folder("factory");
    tree.File("factory/default.xml");
    tree.Folder("user");

    struct Case
    {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(Plugin::CMainMenuSetup&);
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nothing but the fixed entries",
         [](Plugin::CMainMenuSetup& s) { s.skinChoiceAllowed = false; },
         {"---", "Preset Settings...", "Global Settings...", "---", "About"}},
        {"everything, with a skin of the preset's own and no product page",
         [](Plugin::CMainMenuSetup& s) {
             s.hasPresetsManager = true;
             s.presetsMenu.emplace_back().text = "P";
             // With a skin of the preset's own, "Use Global Skin" is unchecked and both global
             // entries are enabled. The cases that keep the default show it checked and both
             // disabled, as there is nothing to switch or save.
             s.useGlobalSkin = false;
             // The update entry appears with product info for this maker but stays disabled here,
             // since productPageSet is left alone.
             s.hasUndo = s.hasRedo = s.manualExists = s.hasProductInfo = s.legalFolderExists = true;
             s.maker = "Ostrel Audio";
         },
         {"Presets >",
          "  P",
          "---",
          "Preset Skin >",
          "  [x] Default",
          "  ---",
          "  Use Global Skin",
          "  Load...",
          "  ---",
          "  Save As Global Skin",
          "---",
          "Undo",
          "Redo",
          "---",
          "Preset Settings...",
          "Global Settings...",
          "---",
          "User Manual",
          "Check for Updates (off)",
          "---",
          "Legal Information",
          "About"}},
        {"another skin shown, and a product page to check for updates",
         [](Plugin::CMainMenuSetup& s) {
             // Same file name in another folder: "Default" must lose its check mark, so the whole
             // path has to be compared.
             s.currentSkinFile = "/elsewhere/default.xml";
             s.hasProductInfo = s.productPageSet = true;
             s.maker = "Ostrel Audio";
         },
         {"Preset Skin >", "  Default", "  ---", "  [x] Use Global Skin (off)", "  Load...", "  ---",
          "  Save As Global Skin (off)", "---", "---", "Preset Settings...", "Global Settings...", "---",
          "Check for Updates", "---", "About"}},
        {"the global skin; another maker has no update entry",
         [](Plugin::CMainMenuSetup& s) {
             s.hasProductInfo = true;
             // Product info is present as before, so only the maker's name accounts for the
             // missing update entry.
             s.maker = "Someone";
         },
         {"Preset Skin >", "  [x] Default", "  ---", "  [x] Use Global Skin (off)", "  Load...", "  ---",
          "  Save As Global Skin (off)", "---", "---", "Preset Settings...", "Global Settings...", "---", "About"}},
    };
    for (const Case& c : cases) {
        Plugin::CMainMenuSetup setup;
        setup.hasDataPaths = true;
        setup.factorySkinsFolder = tree.Path("factory");
        setup.userSkinsFolder = tree.Path("user");
        // The factory default shows unless a case says otherwise; the path is compared normalised.
        setup.currentSkinFile = tree.Path("factory") + "/./default.xml";
        // Runs after the shared values are set, so a case can override them, as the one with
        // another skin file does.
        c.change(setup);
        Plugin::CMenuEntries menu;
        Plugin::BuildMainMenu(setup, menu);
        // Without undo and redo their group still leaves its closing separator, hence the two
        // "---" in a row after the skin sub-menu.
        EXPECT_EQ(Render(menu), c.expected) << c.label;
    }
}

TEST(PluginMenusTest, TheEditorsMenusAndAChosenPresetLoadedInAFrame)
{
    CListedPresets presets;
    FillStandardPresets(presets);
    Plugin::CGUIConnections connections;
    connections.presets = &presets;
    // Takes the skin sub-menu out of the main menu, which the loop over the entries checks.
    connections.options.skinChoiceAllowed = false;
    Plugin::CAudioPluginSkinGUI gui;
    gui.Connect(&connections);

    Plugin::CMenuEntries menu;
    gui.GetMenus().BuildMainMenu(menu);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].text, "Presets");
    EXPECT_EQ(menu[0].children[0].text, "A");
    for (const Plugin::CMenuEntry& entry : menu)
        EXPECT_NE(entry.text, "Preset Skin");

    // The user preset U1 of the sub-folder: the modified flag is cleared only when it loaded.
    const Plugin::CMenuEntry u1 = menu[0].children[2].children[0];
    for (const bool succeeds : {false, true}) {
        presets.user.GetElement(0).succeeds = succeeds;
        // Set again in each round, so both start from a modified state whatever the previous load
        // did.
        gui.GetModifiedTracking().SetModified(true);
        gui.GetMenus().RunMenuEntry(u1);
        EXPECT_EQ(gui.GetModifiedTracking().IsModified(), !succeeds) << succeeds;
    }
    // One failed and one successful load, both counted.
    EXPECT_EQ(presets.user.GetElement(0).loads, 2);
    // Factory preset A also has index 0, so its zero count proves that the entry's user flag chose
    // the list.
    EXPECT_EQ(presets.factory.GetElement(0).loads, 0);

    // With a program change channel the items carry numbers and the sub-menu sets the channel.
    CChannel channel;
    // All channels, which is enough to switch the numbering on.
    channel.value = 0;
    connections.midiProgramChangeChannel = &channel;
    gui.Connect(&connections);
    Plugin::CMenuEntries presetsMenu;
    gui.GetMenus().BuildPresetsMenu(presetsMenu);
    ASSERT_FALSE(presetsMenu.empty());
    EXPECT_EQ(presetsMenu[0].text, "000/000 - A");
    // Found by its text, as its position depends on how many presets and folders come before it.
    const auto programChange = std::find_if(presetsMenu.begin(), presetsMenu.end(), [](const Plugin::CMenuEntry& e) {
        return e.text == "MIDI Program Change";
    });
    ASSERT_NE(programChange, presetsMenu.end());
    // Child 5 is "Channel 4", since "Disabled" and "All Channels" come first; running it writes 4
    // through SetValue.
    gui.GetMenus().RunMenuEntry(programChange->children[5]);
    EXPECT_EQ(channel.value, 4);
}

} // namespace
