// The "Ts::GUI" script API against the window layer's injected input: modifier keys, buttons, the pointer's
// position, and cursors loaded by name and made current.
#include "ScriptFixture.h"

#include "gui/PlatformShims.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "scripting/ScriptCanvas.h"
#include "scripting/ScriptGUI.h"

namespace Tessik::AngelScriptEngine::Test {
namespace {

namespace Inject = Tessik::Win::Injector;

// Scripts read input state or change the cursor, and each result is compared with what the C++
// side injected or finds current. Evaluate runs a text as a function body and gives back its
// string, so a whole set of answers is checked in one comparison. The injected input and the
// current cursor are not members of the fixture, so a test that changes them has to put them back.
class ScriptInputTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AppEngineAngelScript::InstallScriptUserInterfaceAPIs();
        // A repeated request for an API that is already there has to succeed as well.
        ASSERT_TRUE(engine.RequireAPI("Ts::GUI"));
        ASSERT_TRUE(engine.RequireAPI("Ts::GUI"));
    }
    // The last test leaves no cursor current, so standard cursor 0, the one "system::normal" maps
    // to, is set again.
    void TearDown() override { GUI::SetCurrentCursor(GUI::GetStandardCursor(0)); }
};

TEST_F(ScriptInputTest, KeysButtonsAndPositionFollowInjectedInput)
{
    // The leading empty string turns every + into concatenation. The result is four modifier
    // flags, four button flags, x and y, as in "truetruefalsefalse,truefalsefalsefalse,31,7".
    const char* state = "return '' + Ts::Keyboard::IsShiftKeyDown() + Ts::Keyboard::IsCtrlKeyDown()"
                        "+ Ts::Keyboard::IsAltKeyDown() + Ts::Keyboard::IsCmdKeyDown() + ','"
                        "+ Ts::Mouse::IsButtonDown(0) + Ts::Mouse::IsButtonDown(1) + Ts::Mouse::IsButtonDown(2)"
                        "+ Ts::Mouse::IsButtonDown(5) + ',' + Ts::Mouse::GetXPosition() + ','"
                        "+ Ts::Mouse::GetYPosition();";
    Inject::MoveMouse(30, 40);
    EXPECT_EQ(Evaluate(state), "falsefalsefalsefalse,falsefalsefalsefalse,30,40") << log.Joined();
    Inject::PressKey(Win::VK_SHIFT);
    Inject::PressKey(Win::VK_CONTROL);
    Inject::PressButton(Win::Detail::MouseButton::Left);
    Inject::MoveMouse(31, 7);
    EXPECT_EQ(Evaluate(state), "truetruefalsefalse,truefalsefalsefalse,31,7");
    // Releasing clears the flags but must leave the pointer at 31,7, and no key stays held for a
    // later test.
    Inject::ReleaseButton(Win::Detail::MouseButton::Left);
    Inject::ReleaseKey(Win::VK_CONTROL);
    Inject::ReleaseKey(Win::VK_SHIFT);
    EXPECT_EQ(Evaluate(state), "falsefalsefalsefalse,falsefalsefalsefalse,31,7");
}

TEST_F(ScriptInputTest, SystemCursorNames)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // The match is exact: case counts ("Ibeam" gives 12, "ibeam" gives -1), and a trailing space
    // or leading text is refused.
    const Case cases[] = {
        {"system::normal", 0},       {"system::hand", 1},          {"system::cross", 2},  {"system::wait", 3},
        {"system::up", 4},           {"system::size", 5},          {"system::size_h", 6}, {"system::size_v", 7},
        {"system::size_up_left", 8}, {"system::size_up_right", 9}, {"system::no", 10},    {"system::working", 11},
        {"system::Ibeam", 12},       {"system::open_hand", 13},    {"system::ibeam", -1}, {"system::", -1},
        {"system::hand ", -1},       {"x-system::hand", -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(AppEngineAngelScript::FindSystemCursorName(test.name), test.index) << test.name;
}

TEST_F(ScriptInputTest, ScriptsLoadAndSetCursors)
{
    EXPECT_EQ(Evaluate("Ts::Mouse::Cursor@ c = Ts::Mouse::LoadCursor('system::hand'); Ts::Mouse::SetCursor(c);"
                       "return c is null ? 'null' : 'cursor';"),
              "cursor")
        << log.Joined();
    // "system::hand" has index 1 in the name table, so standard cursor 1 must now be current.
    EXPECT_EQ(GUI::GetCurrentCursor(), GUI::GetStandardCursor(1));
    // Not a system name: the resources manager looks for a file of that name.
    EXPECT_EQ(Evaluate("return '' + (Ts::Mouse::LoadCursor('system::ibeam') is null)"
                       "+ (Ts::Mouse::LoadCursor('x/system::hand') is null);"),
              "truetrue");
    // A null handle is a valid argument: the script runs to its end and no cursor is current
    // afterwards.
    EXPECT_EQ(Evaluate("Ts::Mouse::SetCursor(null); return 'hidden';"), "hidden");
    EXPECT_EQ(GUI::GetCurrentCursor(), nullptr);
}

} // namespace
} // namespace Tessik::AngelScriptEngine::Test
