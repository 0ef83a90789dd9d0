// Directory menus over a recording menu and a small folder tree: listing, selection both ways, rebuilds and
// the replay of the skin's own items.
#include "actions/DirectoryMenu.h"

#include "core/FilePath.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tessik::AppEngine {
namespace {

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;

// Keeps its items as texts with their states; sub-menus are listed by name.
class CRecordingMenu : public CFakeMenu
{
public:
    struct Item
    {
        std::string text;
        bool ticked = false;
        bool enabled = true;
        DataModel::Objects::IConstAction* action = nullptr;
    };
    // Each adding method records its entry and then lets the base do its part, so separators and
    // sub-menus take a position in items just as texts do.
    int AddItemWithAccelerator(const char* text, const char* shortcut) override
    {
        items.push_back({text, false, true, nullptr});
        return CFakeMenu::AddItemWithAccelerator(text, shortcut);
    }
    int AddItem(DataModel::Objects::IConstAction* action, bool owned, const char* shortcut) override
    {
        items.push_back({action->GetInfo().GetName(), false, true, action});
        return CFakeMenu::AddItem(action, owned, shortcut);
    }
    int AddSeparator() override
    {
        items.push_back({"-"});
        return CFakeMenu::AddSeparator();
    }
    int AddSubMenu(GUI::IMenu* subMenu, bool owned) override
    {
        items.push_back({std::string("[") + subMenu->GetName() + "]"});
        return CFakeMenu::AddSubMenu(subMenu, owned);
    }
    void RemoveItem(bool clearSubMenus) override
    {
        items.clear();
        CFakeMenu::RemoveItem(clearSubMenus);
    }
    // Unlike the adding methods, this and EnableItem do not reach the base. at() throws for a
    // position outside the list, so a wrong one fails the test.
    bool CheckItem(int position, bool checked) override
    {
        items.at(static_cast<size_t>(position)).ticked = checked;
        return true;
    }
    bool EnableItem(int position, bool enabled) override
    {
        items.at(static_cast<size_t>(position)).enabled = enabled;
        return true;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Item& item : items)
            texts.push_back(item.text + (item.ticked ? "*" : ""));
        return texts;
    }

    std::vector<Item> items;
};

class DirectoryMenuTest : public ::testing::Test
{
protected:
    DirectoryMenuTest()
    {
        static int counter = 0;
        // Process id and counter keep the folders of parallel runs and of successive tests in one
        // process apart.
        root = std::filesystem::temp_directory_path() /
               ("directory-menu-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        for (const char* file : {"a/Bass/Deep.preset", "a/Lead.preset", "a/Loud.WAV", "a/kick.wav", "a/.cfg",
                                 "a/snare.aif", "b/Lead.preset"}) {
            std::filesystem::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "x";
        }
        std::filesystem::create_directories(root / "a" / "Empty");
        // A loop: a/Bass/up -> a.
        std::filesystem::create_directory_symlink(root / "a", root / "a" / "Bass" / "up");
        builder.SetPathString(&path);
        builder.SetNameString(&name);
        builder.SetIndexParam(&index);
        builder.SetRootIndexParam(&rootIndex);
        // Lets the tests write indices outside the list, such as 3 and -1, and see what the
        // builder makes of them.
        index.EnableClamp(false);
        // -1 means that the path belongs to no root, so the range has to admit it before the value
        // is set.
        rootIndex.GetWritableInfo().SetMin(-1);
        rootIndex.GetWritableInfo().SetMax(3);
        rootIndex.SetValue(-1);
    }
    ~DirectoryMenuTest() override
    {
        // The builder is declared before the strings and parameters it was given, so it would
        // outlive them; it has to let go of them first.
        builder.Disconnect();
        std::error_code ignored;
        // The error code keeps this from throwing in a destructor. remove_all deletes the link up
        // to a itself and does not follow it.
        std::filesystem::remove_all(root, ignored);
    }

    // Only sets the attributes; the tests call Rebuild afterwards to fill the menu. The
    // directories are always a and then b, while the types and roots vary.
    void Configure(const std::string& types, const std::string& roots)
    {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", (A() + ";" + (root / "b").string()).c_str());
        attributes.SetValue("file_types", types.c_str());
        attributes.SetValue("root_path", roots.c_str());
        builder.Configure(attributes);
    }
    std::string A() const { return (root / "a").string(); }
    std::string B() const { return (root / "b").string(); }

    std::filesystem::path root;
    CRecordingMenu menu;
    CDirectoryMenuBuilder builder{&menu};
    CCaptureString path;
    CCaptureString name;
    CCaptureParam index;
    CCaptureParam rootIndex;
};

TEST_F(DirectoryMenuTest, ListsFoldersAsSubMenusAndMatchingFilesByExactExtension)
{
    struct Case
    {
        const char* types;
        std::vector<std::string> texts;
    };
    // Extensions match by case, so Loud.WAV is missing from the first list, while Bass and Empty
    // stay although nothing in them matches. One *.* among the types, or no types at all, lifts
    // the filter, yet .cfg stays out. Upper case sorts before lower case, and the last Lead comes
    // from b.
    const Case cases[] = {
        {"*.wav;*.aif", {"[Bass]", "[Empty]", "kick", "snare"}},
        {"*.wav;*.*;*.aif", {"[Bass]", "[Empty]", "Lead", "Loud", "kick", "snare", "Lead"}},
        {"", {"[Bass]", "[Empty]", "Lead", "Loud", "kick", "snare", "Lead"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        CRecordingMenu target;
        CDirectoryMenuBuilder local(&target);
        Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", (A() + ";" + B()).c_str());
        attributes.SetValue("file_types", c.types);
        local.Configure(attributes);
        local.Rebuild();
        EXPECT_EQ(target.Texts(), c.texts);
    }
    // The sub-menu holds its files and no entry for the link back up.
    Configure("*.preset", A());
    builder.Rebuild();
    // Only files count as entries, and those in a folder come before the files next to it: 0 is
    // Bass/Deep, 1 is a/Lead, 2 is b/Lead.
    ASSERT_EQ(builder.GetEntryCount(), 3);
    builder.SelectEntry(0);
    EXPECT_EQ(std::string(path.GetValue()), "Bass/Deep.preset");
    EXPECT_EQ(std::string(name.GetValue()), "Deep");
    EXPECT_EQ(rootIndex.GetValue(), 0);
    EXPECT_EQ(index.GetInfo().GetMax(), 2);
    builder.SelectEntry(2);
    // b is not a root here, so the path is given in full and the root index is -1.
    EXPECT_EQ(std::string(path.GetValue()), B() + "/Lead.preset");
    EXPECT_EQ(rootIndex.GetValue(), -1);
}

TEST_F(DirectoryMenuTest, PathAndIndexWrittenElsewhereMoveTheTick)
{
    Configure("*.preset", A() + ";" + B());
    builder.Rebuild();
    // a: [Bass] [Empty] Lead; b: Lead (entries Deep, a/Lead, b/Lead).
    ASSERT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "Lead", "Lead"}));
    struct CCount : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    } chosen;
    menu.GetItemChosenEvent().AddListener(chosen);
    // The root decides between the two files of the same name: with root 1 the path is looked up
    // in b, which gives entry 2.
    rootIndex.SetValue(1);
    path.SetValue("Lead.preset");
    EXPECT_EQ(builder.GetCurrentIndex(), 2);
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "Lead", "Lead*"}));
    rootIndex.SetValue(-1);
    // Another value in between makes the second write a change. Without a root both Lead files
    // fit, and the first entry, the one in a, is taken.
    path.SetValue("x");
    path.SetValue("Lead.preset");
    EXPECT_EQ(builder.GetCurrentIndex(), 1);
    EXPECT_EQ(index.GetValue(), 1);

    // Out-of-range indices change nothing; a valid one selects as a menu choice would.
    for (double value : {3.0, -1.0}) {
        index.SetValue(value);
        EXPECT_EQ(builder.GetCurrentIndex(), 1);
        EXPECT_EQ(std::string(path.GetValue()), "Lead.preset");
    }
    EXPECT_EQ(chosen.count, 0);
    index.SetValue(0);
    EXPECT_EQ(chosen.count, 1);
    EXPECT_EQ(std::string(path.GetValue()), "Bass/Deep.preset");
    EXPECT_EQ(std::string(name.GetValue()), "Deep");
    // Choosing the menu item runs its action.
    menu.items[3].action->Execute();
    // Position 3 in the menu is entry 2: the two folders take positions 0 and 1, and Deep, entry
    // 0, sits in a sub-menu.
    EXPECT_EQ(builder.GetCurrentIndex(), 2);
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "Lead", "Lead*"}));
    // The menu belongs to the fixture and outlives this local listener.
    menu.GetItemChosenEvent().RemoveListener(&chosen);
}

TEST_F(DirectoryMenuTest, RebuildKeepsTheTickUntilTheFileGoes)
{
    Configure("*.preset", A());
    builder.Rebuild();
    builder.SelectEntry(1);
    builder.Rebuild();
    EXPECT_EQ(builder.GetCurrentIndex(), 1);
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "Lead*", "Lead"}));
    std::filesystem::remove(root / "a" / "Lead.preset");
    builder.Rebuild();
    // The path keeps its text although no entry is current. The Lead in b is not taken instead, as
    // the selected file was the one under root a.
    EXPECT_EQ(builder.GetCurrentIndex(), -1);
    EXPECT_EQ(std::string(path.GetValue()), "Lead.preset");
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "Lead"}));
}

TEST_F(DirectoryMenuTest, RecordedItemsReplayAroundTheEntriesWithTheirStates)
{
    Configure("*.aif", "");
    builder.GetFakeMenu().AddItemWithAccelerator("Refresh", "R");
    builder.GetFakeMenu().AddSeparator();
    builder.GetFakeMenu().EnableItem(0, false);
    builder.Rebuild();
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"[Bass]", "[Empty]", "snare", "Refresh", "-"}));
    // Recorded position 0 has become 3, after the two folders and snare.
    EXPECT_FALSE(menu.items[3].enabled);
    builder.SetSubItemsFirst(true);
    builder.Rebuild();
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"Refresh", "-", "[Bass]", "[Empty]", "snare"}));
    EXPECT_FALSE(menu.items[0].enabled);
    // A state change after the replay reaches the real menu at the replayed position.
    builder.GetFakeMenu().CheckItem(0, true);
    EXPECT_TRUE(menu.items[0].ticked);
}

TEST(DirectoryMenuKeyTest, CacheKeySeparatesItsParts)
{
    struct Case
    {
        const char* directories;
        const char* types;
        const char* roots;
        std::string key;
    };
    // A slash at the end of a directory and the star of a pattern are dropped, and *.* gives the
    // same empty filter as no types at all. The separator kept inside the brackets makes a;bc and
    // ab;c different keys.
    const Case cases[] = {
        {"a/b/;c", nullptr, "a", "directories=[a/b;c]-filetypes=[]-root_path=[a]"},
        {"a;bc", "*.wav;*.aif", "", "directories=[a;bc]-filetypes=[.wav;.aif]-root_path=[]"},
        {"ab;c", "*.wav;*.*", "", "directories=[ab;c]-filetypes=[]-root_path=[]"},
    };
    for (const Case& c : cases) {
        Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", c.directories);
        if (c.types != nullptr)
            attributes.SetValue("file_types", c.types);
        attributes.SetValue("root_path", c.roots);
        EXPECT_EQ(CDirectoryMenuBuilder::MakeCacheKey(attributes), c.key);
    }
}

} // namespace
} // namespace Tessik::AppEngine
