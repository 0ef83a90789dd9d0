// The elements that need the actions: FILE_SELECT_MENU as a popup of its own or as a sub-menu, filled with the
// files of its folders when the model links (or on ".Refresh"), its selection writing the bound strings; and
// TEXT_FIELD, a string viewer whose click opens a native edit box.
#include "tests/widgets/SkinElementsFixture.h"

#include "actions/GUIActions.h"
#include "widgets/FineEditDialog.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/viewers/StringViewer.h"

#include <filesystem>
#include <fstream>

using namespace Tessik;
using namespace Tessik::Testing;

namespace {

// Loads small skins with a file menu or a text field and drives them through their model objects
// and, for the text field, through injected mouse input. The constructor fills the vocabulary with
// the element and action families before it makes the factory from it, then writes a small tree of
// files for the menu to find. The menu tests read the range of the index parameter to see how many
// files were listed. The destructor unloads the skin before it deletes the files.
class SkinActionElementsTest : public CSkinElementsFixture
{
protected:
    SkinActionElementsTest()
    {
        AppEngine::AddControlElementFamilies(vocabulary);
        AppEngine::GUIActions::AddGUIActionTypes(vocabulary);
        MakeFactory(vocabulary);
        // The running test's name is part of the folder, so the tests of this fixture do not share
        // or delete each other's files.
        m_folder = std::filesystem::path(::testing::TempDir()) /
                   (std::string("file-menus-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const char* file : {"a.preset", "b.preset", "sub/c.preset", "notes.txt"}) {
            std::filesystem::create_directories((m_folder / file).parent_path());
            std::ofstream(m_folder / file) << "x";
        }
    }
    ~SkinActionElementsTest() override
    {
        Unload();
        std::filesystem::remove_all(m_folder);
    }
    // The attributes are pasted into the tag as they stand and the items become the element's
    // children. Only the top folder is named in directories, so c.preset is found by descending
    // into sub.
    std::string Menu(const std::string& attributes, const std::string& items = "")
    {
        return "<FILE_SELECT_MENU id='f' name='Presets' directories='" + m_folder.string() +
               "' file_types='*.preset' file_path_string_id='path' file_name_string_id='name' " + attributes + ">" +
               items + "</FILE_SELECT_MENU>";
    }
    // Looked up anew on each call, because a test that unloads and loads again would otherwise
    // keep a pointer into the model that is gone.
    const DataModel::Objects::TICaptureParam* Index()
    {
        return AppEngine::GetParam(Model().GetExposedObjects(), "f.selected_file_index", false);
    }

    std::filesystem::path m_folder;
};

// The USE element names the objects that the tests look up among the exposed ones. The strings
// start empty and root starts at -1, so other values read later were written by a selection.
const char* const kStrings = "<MODEL><STRING id='path' default=''/><STRING id='name' default=''/>"
                             "<PARAM id='root' min='-1' max='4' default='-1'/></MODEL>"
                             "<USE ids='f.Popup;f.Refresh;f.selected_file_index;f.item_selected'/>";

TEST_F(SkinActionElementsTest, FileMenuListsItsFoldersAndItsSelectionWritesTheStrings)
{
    ASSERT_TRUE(Load(kStrings + Menu("root_path='" + m_folder.string() + "' root_path_index_param_id='root'",
                                     "<MENU_ITEM name='Extra'/><MENU_SEPARATOR/>")));
    EXPECT_TRUE(Exists("f.Popup"));
    EXPECT_TRUE(Exists("f.item_selected"));
    auto* refresh = AppEngine::GetAction(Model().GetExposedObjects(), "f.Refresh", false);
    ASSERT_NE(refresh, nullptr);
    EXPECT_STREQ(refresh->GetInfo().GetName(), "Refresh");
    auto* index = AppEngine::GetParam(Model().GetExposedObjects(), "f.selected_file_index", false);
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->GetInfo().GetName(), "Selection");
    EXPECT_EQ(index->GetInfo().GetMin(), -1);
    // Three files of the type, the sub-folder's too.
    EXPECT_EQ(index->GetInfo().GetMax(), 2);
    // Indices count the presets alone: sub/c.preset is 0, a.preset 1 and b.preset 2. The Extra
    // item, the separator and notes.txt take no index, and -1 means that nothing is selected yet.
    EXPECT_EQ(index->GetValue(), -1);
    // Sub-folders come first.
    index->SetValue(2);
    // Relative to the root it lies under.
    EXPECT_EQ(Text("path"), "b.preset");
    EXPECT_EQ(Text("name"), "b");
    // The list in root_path has a single folder, so its index is 0.
    EXPECT_EQ(Value("root"), 0);
}

TEST_F(SkinActionElementsTest, FileMenuFormsAndTheScanOnLoadSwitch)
{
    struct Case
    {
        std::string skin;
        bool popup;
        double maxAfterLoad;
    };
    // With the scan switched off the range stays at -1 to -1 until the refresh. Inside a
    // POPUP_MENU, directly or one level down, the element has no popup of its own; the skin still
    // loads, although USE names f.Popup.
    const Case cases[] = {
        {Menu("scan_on_load='0'"), true, -1},
        {"<POPUP_MENU name='m'>" + Menu("") + "</POPUP_MENU>", false, 2},
        {"<POPUP_MENU name='m'><MENU_ITEM name='More'>" + Menu("") + "</MENU_ITEM></POPUP_MENU>", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        // Every case starts without a skin, with an empty log and with a new factory, so nothing
        // from the case before can affect it.
        Unload();
        log.lines.clear();
        MakeFactory(vocabulary);
        ASSERT_TRUE(Load(kStrings + c.skin));
        EXPECT_EQ(Exists("f.Popup"), c.popup);
        ASSERT_NE(Index(), nullptr);
        EXPECT_EQ(Index()->GetInfo().GetMax(), c.maxAfterLoad);
        // In the first case this raises the maximum from -1 to 2. In the others it must stay at 2,
        // which shows that a new scan replaces the list and does not append to it.
        AppEngine::GetAction(Model().GetExposedObjects(), "f.Refresh", false)->Execute();
        EXPECT_EQ(Index()->GetInfo().GetMax(), 2);
    }
}

TEST_F(SkinActionElementsTest, TextFieldEditsItsStringInANativeBox)
{
    ASSERT_TRUE(Load("<MODEL><STRING id='s' default='hello'/></MODEL><TEXT_FIELD string_id='s' font_size='14'/>"));
    auto* field = dynamic_cast<DataModel::GUIWidgets::CGUIStringEditableViewer*>(&Child(0));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetBinding().GetValue(), "hello");
    EXPECT_EQ(field->GetTextDrawer().GetFont().GetFont().GetSize(), 14);
    EXPECT_GT(GUI::SizeOfLight(*field).width, 20);
    // An edit made as one gesture on the field's binding has to reach the model's string.
    field->GetBinding().BeginCapture();
    field->GetBinding().SetValue("typed");
    field->GetBinding().EndCapture();
    EXPECT_EQ(Text("s"), "typed");

    // A click opens the native edit box.
    Inject::UseInjectedClock(52000000);
    Show();
    Win::SetActiveWindow(Win::GetParent(host.GetWindowHandle()));
    // The field's position is relative to the host, so kLeft and kTop are added to get screen
    // coordinates, and half the size aims at the middle of the field.
    const Core::C2DPoint at = GUI::PositionOfLight(*field);
    const Core::C2DSize size = GUI::SizeOfLight(*field);
    Inject::AdvanceClock(2000);
    Inject::MoveMouse(kLeft + at.x + size.width / 2, kTop + at.y + size.height / 2);
    // Pumped before the press, so that the move is handled first.
    Inject::Pump();
    Inject::PressButton(Win::Detail::MouseButton::Left);
    Inject::ReleaseButton(Win::Detail::MouseButton::Left);
    Inject::Pump();
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would let
    // the injected clock run on into later tests.
    Inject::RestoreClock();
    ASSERT_NE(field->GetDialog(), nullptr);
    EXPECT_TRUE(Win::IsWindowVisible(field->GetDialog()->GetWindowHandle()));
    auto* box = dynamic_cast<GUI::Widgets::CTextEditBoxBase*>(&field->GetDialog()->GetEditBox().GetWidget());
    ASSERT_NE(box, nullptr);
    // The box opens with the string's current value, not with the default 'hello'.
    EXPECT_STREQ(box->GetText(), "typed");
}

} // namespace
