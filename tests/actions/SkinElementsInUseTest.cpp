// Skin elements as their user meets them: the first show centres a WINDOW on its owner (or the screen) and
// later shows keep where it was put; a shown window takes its content's size and follows it; Enter in a window
// presses the button the skin made its default; a POPUP_MENU shows its items, a sub-menu with ticks that
// follow their parameters, and a stand-in for a missing action.
#include "actions/GUIActions.h"
#include "core/MessageBoxProvider.h"
#include "graphics/GuiPainting.h"
#include "gui/Window.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "scripting/ASAppScriptEngine.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/WindowController.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/platform/win/ScriptedMessageBoxes.h"
#include "tests/platform/win/ShellTestSupport.h"
#include "tests/skin/bindings/SkinBindingsFixture.h"
#include "tests/widgets/SkinElementsFixture.h"
#include "widgets/controls/SkinControlElements.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik;

class SkinElementsInUseTest : public ::testing::Test
{
protected:
    SkinElementsInUseTest()
    {
        m_previousBoxes = Core::SetMessageBoxProvider(&reports);
        Graphics::InstallGuiPainting();
        AppEngine::AddControlElementFamilies(m_vocabulary);
        AppEngine::GUIActions::AddGUIActionTypes(m_vocabulary);
        char pattern[] = "/tmp/skin-windows-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    ~SkinElementsInUseTest() override
    {
        skin.reset();
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        Win::Injector::Pump();
        Core::SetMessageBoxProvider(m_previousBoxes);
        std::filesystem::remove_all(m_folder);
    }

    // The skin widget in a window of its own at (left, top), so that the skin opens; a second load replaces
    // the first.
    bool Load(const std::string& document, int left = 0, int top = 0, double zoom = 1.0)
    {
        skin.reset();
        if (m_top != nullptr)
            Win::DestroyWindow(m_top);
        skin = std::make_unique<AppEngine::CGUISkinWidget>(nullptr, m_vocabulary);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, left, top, 300, 200);
        skin->SetSize(Core::C2DSize(200, 100));
        const std::string path = m_folder + "/skin.xml";
        std::ofstream(path) << document;
        bool loaded = false;
        if (loadOnAnotherThread) {
            // As a host that asks for the editor's size on one thread and opens it on another.
            std::thread([&] {
                loaded = skin->Load(path.c_str(), zoom);
                AngelScript::asThreadCleanup();
            }).join();
            if (!skin->CreateIn(m_top))
                return false;
        } else {
            if (!skin->CreateIn(m_top))
                return false;
            loaded = skin->Load(path.c_str(), zoom);
        }
        for (const auto& box : reports.boxes)
            ADD_FAILURE() << box.caption << ": " << box.text;
        return loaded;
    }
    DataModel::Objects::IConstAction* Action(const char* id)
    {
        auto* action = AppEngine::GetAction(skin->GetSkinData().GetModel().GetExposedObjects(), id, false);
        EXPECT_NE(action, nullptr) << id;
        return action;
    }
    DataModel::Objects::TICaptureParam* Param(const char* id)
    {
        auto* param = AppEngine::GetParam(skin->GetSkinData().GetModel().GetExposedObjects(), id, false);
        EXPECT_NE(param, nullptr) << id;
        return param;
    }
    GUI::CGenericWindow& Window(size_t index)
    {
        return dynamic_cast<GUI::CGenericWindow&>(*skin->GetSkinData().GetWindows().at(index));
    }

    Testing::CRecordingBoxes reports;
    std::unique_ptr<AppEngine::CGUISkinWidget> skin;
    // The skin is read before its window exists, on a thread of its own.
    bool loadOnAnotherThread = false;

private:
    AppEngine::CSkinUIVocabulary m_vocabulary{AppEngine::CSkinUIVocabulary::GetDefault()};
    Core::IMessageBoxProvider* m_previousBoxes = nullptr;
    std::string m_folder;
    Win::HWND m_top = nullptr;
};

// The centre of a window's outer rectangle in screen pixels.
Win::POINT CentreOf(Win::HWND window)
{
    Win::RECT rect{};
    Win::GetWindowRect(window, &rect);
    return Win::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TEST_F(SkinElementsInUseTest, AWindowIsCentredWhenFirstShownAndKeepsWhereItWasPutAfterwards)
{
    // A screen for the window to be centred on; the headless layer has none of its own.
    Win::SetScreenRects(Win::RECT{0, 0, 1280, 1024}, Win::RECT{0, 0, 1280, 1024});
    struct CNoScreen
    {
        ~CNoScreen() { Win::SetScreenRects(Win::RECT{}, Win::RECT{}); }
    } restore;
    ASSERT_TRUE(Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS object_ids='v.*'/></MODEL>"
                     "<WINDOW id='v' title='Second' width='60' height='40'/></SKIN>",
                     40, 30));
    Param("v.visible")->SetValue(1);
    Win::Injector::Pump();
    ASSERT_TRUE(Window(0).IsVisible());
    const Win::HWND window = Window(0).GetWindowHandle();
    const Win::HWND owner = Win::GetWindow(window, Win::GW_OWNER);
    Win::POINT expected{Win::GetSystemMetrics(Win::SM_CXSCREEN) / 2, Win::GetSystemMetrics(Win::SM_CYSCREEN) / 2};
    if (owner != nullptr)
        expected = CentreOf(owner);
    const Win::POINT centre = CentreOf(window);
    EXPECT_NEAR(centre.x, expected.x, 1) << "owner " << owner;
    EXPECT_NEAR(centre.y, expected.y, 1);

    // Placed by the skin, hidden and shown again: it stays where it was put.
    Param("v.h_position")->SetValue(25);
    Param("v.v_position")->SetValue(35);
    Param("v.visible")->SetValue(0);
    Param("v.visible")->SetValue(1);
    ASSERT_TRUE(Window(0).IsVisible());
    Core::C2DPoint position;
    Window(0).GetPosition(position);
    EXPECT_EQ(position, Core::C2DPoint(25, 35));
}

TEST_F(SkinElementsInUseTest, EnterInAWindowPressesTheButtonTheSkinMadeItsDefault)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS object_ids='w.*'/>"
                     "<ACTION id='pressed' type='DisplayMessageBox' title='T' message='pressed'/>"
                     "<ACTION id='other' type='DisplayMessageBox' title='T' message='other'/></MODEL>"
                     "<WINDOW id='w' title='Buttons' width='160' height='60'>"
                     "<SYSTEM_ACTION_BUTTON action_id='other' width='60' height='20'/>"
                     "<SYSTEM_ACTION_BUTTON action_id='pressed' default_button='true' width='60' height='20'/>"
                     "</WINDOW></SKIN>"));
    Param("w.visible")->SetValue(1);
    ASSERT_TRUE(Window(0).IsVisible());
    const Win::HWND window = Window(0).GetWindowHandle();
    Win::SetActiveWindow(window);
    Win::SetFocus(window);
    Win::Injector::TypeKey(Win::VK_RETURN);
    Win::Injector::Pump();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "pressed");
}

// A menu item whose action is a script: choosing it runs the script, which sets the parameter it names; also
// when the skin was read on another thread before its window was made on this one.
TEST_F(SkinElementsInUseTest, AMenuItemsScriptActionSetsItsParameterWhenChosen)
{
    auto* previous = AppEngine::CSkinModelFactory::SetDefaultScriptEngineFactory(
        &AppEngineAngelScript::GetDefaultAppScriptEngineFactory());
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "read on another thread" : "read on this thread");
        loadOnAnotherThread = elsewhere;
        ASSERT_TRUE(Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS object_ids='m.*;gain'/>"
                         "<PARAM id='gain' min='0' max='200' default='100'/>"
                         "<ACTION id='lift' name='Lift' type='Script' requires='gain' script='gain = 150;'/></MODEL>"
                         "<POPUP_MENU id='m'><MENU_ITEM action_id='lift'/></POPUP_MENU></SKIN>"));
        Win::SetFocus(skin->GetWindowHandle());
        Win::Injector::MoveMouse(40, 40);
        ShellTest::CScript script;
        script.steps = {ShellTest::Key(Win::VK_DOWN), ShellTest::Key(Win::VK_RETURN), ShellTest::Click(5000, 5000)};
        script.Start();
        Action("m.Popup")->Execute();
        Win::Injector::Pump();
        EXPECT_EQ(Param("gain")->GetValue(), 150);
    }
    AppEngine::CSkinModelFactory::SetDefaultScriptEngineFactory(previous);
}

// How many pixels of the check column differ from its first pixel, in each of the popup's equally high items.
std::vector<int> TickedPixels(Win::HWND popup, int items)
{
    constexpr int kFrame = 4, kCheckLeft = 4, kCheckRight = 24;
    cairo_surface_t* picture = ShellTest::Picture(popup);
    std::vector<int> counts;
    if (picture == nullptr)
        return counts;
    const int height = (cairo_image_surface_get_height(picture) - 2 * kFrame) / items;
    for (int item = 0; item < items; ++item) {
        const int top = kFrame + item * height;
        const std::uint32_t background = ShellTest::Pixel(picture, kCheckLeft, top + 1);
        int count = 0;
        for (int y = top + 1; y < top + height - 1; ++y)
            for (int x = kCheckLeft; x < kCheckRight; ++x)
                count += ShellTest::Pixel(picture, x, y) != background ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

// The interpreter's own fixture: a skin that fails to bind stays loaded, so its menu can be looked at.
class SkinMenuInUseTest : public Testing::CSkinElementsFixture
{
protected:
    SkinMenuInUseTest()
    {
        AppEngine::AddControlElementFamilies(vocabulary);
        AppEngine::GUIActions::AddGUIActionTypes(vocabulary);
        MakeFactory(vocabulary);
    }
};

TEST_F(SkinMenuInUseTest, APopupMenuShowsItsItemsASubMenuWithTicksAndAStandInForAMissingAction)
{
    ScriptedMessageBoxes boxes;
    // The missing action fails the skin; the menu is built all the same.
    EXPECT_FALSE(LoadString("<SKIN><MODEL><PARAM id='on' type='boolean' default='1'/>"
                            "<PARAM id='off' type='boolean' default='0'/>"
                            "<ACTION id='a' type='DisplayMessageBox' title='T' message='a'/></MODEL>"
                            "<USE ids='m.Popup'/><POPUP_MENU id='m'><MENU_ITEM action_id='a'/>"
                            "<MENU_ITEM name='More'><MENU_ITEM name='One' checked_param_id='on'/>"
                            "<MENU_ITEM name='Two' checked_param_id='off'/></MENU_ITEM>"
                            "<MENU_ITEM action_id='nope'/></POPUP_MENU></SKIN>"));
    ASSERT_FALSE(log.Texts(Core::IMessageLog::Error).empty());
    EXPECT_EQ(log.Texts(Core::IMessageLog::Error)[0], "nope: Unknown identifier (object does not exist).");
    Show();
    // The menu loop reads the keys of the focused window.
    Win::SetFocus(host.GetWindowHandle());
    Win::Injector::MoveMouse(40, 40);
    DataModel::Objects::IConstAction* popup = AppEngine::GetAction(Model().GetExposedObjects(), "m.Popup", false);
    ASSERT_NE(popup, nullptr);
    const auto run = [&](std::vector<std::function<void()>> steps) {
        ShellTest::CScript script;
        script.steps = std::move(steps);
        // Whatever the steps did, a click far outside ends the loop.
        script.steps.push_back(ShellTest::Click(5000, 5000));
        script.Start();
        popup->Execute();
        Win::Injector::Pump();
        return script.Played();
    };
    using ShellTest::Key;

    // The second item opens a sub-menu whose first item is ticked and whose second follows its parameter.
    const auto ticks = [&] {
        std::vector<int> counts;
        run({Key(Win::VK_DOWN), Key(Win::VK_DOWN), Key(Win::VK_RIGHT),
             [&] {
                 if (Win::HWND subMenu = Win::Detail::GetTrackingPopup(1))
                     counts = TickedPixels(subMenu, 2);
             },
             Key(Win::VK_ESCAPE), Key(Win::VK_ESCAPE)});
        return counts;
    };
    const std::vector<int> before = ticks();
    AppEngine::GetParam(Model().GetExposedObjects(), "off", false)->SetValue(1);
    const std::vector<int> after = ticks();
    ASSERT_EQ(before.size(), 2u) << "no sub-menu";
    EXPECT_GT(before[0], 0) << "'One' is ticked";
    EXPECT_EQ(before[1], 0) << "'Two' is not";
    ASSERT_EQ(after.size(), 2u);
    EXPECT_GT(after[1], 0) << "the tick follows its parameter";
    EXPECT_EQ(Win::Detail::GetTrackingPopup(0), nullptr);
    EXPECT_TRUE(boxes.shown.empty());

    // Three items can be chosen: the action's, the sub-menu's and the stand-in, which runs nothing; a
    // fourth step down comes back to the first.
    const struct
    {
        int downs;
        size_t boxes;
    } choices[] = {{1, 1}, {3, 0}, {4, 1}};
    for (const auto& c : choices) {
        boxes.shown.clear();
        std::vector<std::function<void()>> steps(c.downs, Key(Win::VK_DOWN));
        steps.push_back(Key(Win::VK_RETURN));
        run(steps);
        EXPECT_EQ(boxes.shown.size(), c.boxes) << c.downs << " down";
        if (!boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].text, "a");
        }
    }
}

} // namespace

TEST_F(SkinElementsInUseTest, AShownWindowTakesItsContentsSizeAndFollowsIt)
{
    const struct
    {
        double zoom;
        Core::C2DSize client;
    } cases[] = {{1.0, {60, 40}}, {1.5, {90, 60}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Load("<SKIN show_messages='false'><MODEL><EXPOSED_OBJECTS object_ids='v.*'/></MODEL>"
                         "<WINDOW id='v' title='Second' width='60' height='40'/></SKIN>",
                         0, 0, c.zoom));
        Param("v.visible")->SetValue(1);
        Win::Injector::Pump();
        ASSERT_TRUE(Window(0).IsVisible());
        const Win::HWND window = Window(0).GetWindowHandle();
        Win::RECT client{};
        Win::GetClientRect(window, &client);
        EXPECT_EQ(Core::C2DSize(client.right, client.bottom), c.client) << c.zoom;
        GUI::IWidget* content = Window(0).GetContentWidget();
        ASSERT_NE(content, nullptr);
        Core::C2DSize size;
        EXPECT_EQ(content->GetSize(size), c.client) << c.zoom;
        // A content that grows takes the window with it.
        content->SetSize(Core::C2DSize(80, 50));
        Win::GetClientRect(window, &client);
        EXPECT_EQ(Core::C2DSize(client.right, client.bottom), Core::C2DSize(80, 50)) << c.zoom;
    }
}
