// The parameter menu button: one entry per position with the current one checked, a choice writes its
// position inside one gesture, a dismissal writes nothing; the wheel and keys step, a right click resets.
#include "ButtonsFixture.h"

#include "platform/win/Menu.h"
#include "widgets/TestImages.h"
#include "widgets/controls/ParamMenuButton.h"

using namespace Tessik;
namespace Inject = Tessik::Win::Injector;
using namespace DataModel::GUIWidgets;
using DataModel::Objects::CCaptureParam;
using ShellTest::Key;

namespace {

// Checks the menu a parameter button opens, on two levels. The first test fills a popup menu
// straight from the action, without a widget, and reads the entries back through the Windows menu
// functions. The others place a button in the fixture's host and work it with simulated mouse and
// keys, watching the parameter's value and a log in which "b" begins a gesture and "e" ends it.
// Their steps build on each other: a value left by one step is where the next starts.
constexpr int kMenuX = 20;
constexpr int kMenuY = 20;

// Joins the entries with "|" and appends the index of every checked one to `checked`, so a second
// check mark would show as an extra digit and fail the comparison.
std::string Texts(GUI::IMenu& menu, std::string& checked)
{
    std::string texts;
    checked.clear();
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        char text[64] = {};
        Win::MENUITEMINFOA info;
        info.fMask = Win::MIIM_STRING | Win::MIIM_STATE;
        info.dwTypeData = text;
        // Set anew for each entry, because GetMenuItemInfoA overwrites cch with the length of the
        // text it returned.
        info.cch = sizeof text;
        Win::GetMenuItemInfoA(menu.GetHandle(), static_cast<Win::UINT>(i), Win::TRUE, &info);
        texts += (i ? "|" : "") + std::string(text);
        if (info.fState & Win::MFS_CHECKED)
            checked += std::to_string(i);
    }
    return texts;
}

// The parameter's own text for a value.
std::string TextOf(const CCaptureParam& param, double value)
{
    // Works on a copy with the same info, so the text is formatted alike while the parameter under
    // test keeps its value.
    CCaptureParam copy;
    copy.GetWritableInfo().CopyFrom(param.GetInfo());
    copy.SetValue(value);
    // The caller owns the returned array: it is copied into the string before delete[], and null
    // becomes an empty text.
    char* text = copy.GetValueAsText();
    std::string result(text ? text : "");
    delete[] text;
    return result;
}

class ParamMenuButtonTest : public WidgetTest::ControlsFixture
{
protected:
    CGUIImageParamDropDownList* MakeButton()
    {
        auto* button = new CGUIImageParamDropDownList(&param, &Timers());
        for (int s = 0; s <= 4; ++s)
            button->SetImage(s, WidgetTest::SolidImage(40, 20, WidgetTest::FrameColour(1, s)), nullptr);
        return Add(button, kMenuX, kMenuY);
    }
    static void Over() { MoveTo(kMenuX + 20, kMenuY + 10); }

    CCaptureParam param;
};

} // namespace

TEST_F(ParamMenuButtonTest, TheMenuListsEveryPositionAndChecksTheCurrentOne)
{
    // A count of -1 leaves the number of positions to the parameter: type 1 up to 4 gives 5
    // entries, type 0 gives 2. With 11 positions, 0.33 lies at 3.3 steps of 0.1 and checks entry
    // 3. Reversed, value 0 belongs to the last entry, so 1 is checked.
    const struct
    {
        int type;
        double max;
        int positions;
        bool reversed;
        double value;
        int count;
        const char* checked;
    } cases[] = {
        {1, 4, -1, false, 3, 5, "3"},
        {0, 1, -1, false, 0, 2, "0"},
        {0, 1, -1, true, 0, 2, "1"},
        {2, 1, 11, false, 0.33, 11, "3"},
        // A single position: one entry, at position 0.
        {1, 0, -1, false, 0, 1, "0"},
        // Continuous without positions: no menu.
        {2, 1, -1, false, 0.5, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " positions " << c.positions << " value " << c.value);
        WidgetTest::SetUpParam(param, c.type, 0, c.max, 0, 0);
        param.SetValue(c.value);
        CDropDownListButtonAction action(&param);
        action.GetBinding().SetPositionsCount(c.positions);
        action.GetBinding().SetReverse(c.reversed);
        GUI::CPopupMenu menu;
        EXPECT_EQ(action.FillMenu(menu), c.count);
        std::string checked;
        const std::string texts = Texts(menu, checked);
        std::string expected;
        for (int i = 0; i < c.count; ++i) {
            // A single entry would divide by zero, so it takes position 0. Reversed with two
            // entries, entry 0 has the text of 1 and entry 1 that of 0. Multiplying by the maximum
            // is enough because the minimum is 0.
            const double forward = c.count > 1 ? static_cast<double>(i) / (c.count - 1) : 0.0;
            const double position = c.reversed ? 1.0 - forward : forward;
            expected += (i ? "|" : "") + TextOf(param, position * c.max);
        }
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(ParamMenuButtonTest, AChoiceWritesADismissalDoesNot)
{
    WidgetTest::SetUpParam(param, 1, 0, 4, 0, 4);
    CGUIImageParamDropDownList* button = MakeButton();
    WidgetTest::CaptureLog captures(param);
    // The rows share one parameter: the dismissal expects the 2 chosen before it. The first Down
    // selects entry 0, so three of them reach entry 2 and a single one chooses 0.
    const struct
    {
        std::vector<Win::UINT> keys;
        double value;
    } cases[] = {
        {{Win::VK_DOWN, Win::VK_DOWN, Win::VK_DOWN, Win::VK_RETURN}, 2},
        {{Win::VK_DOWN, Win::VK_ESCAPE}, 2},
        {{Win::VK_DOWN, Win::VK_RETURN}, 0},
    };
    for (const auto& c : cases) {
        captures.text.clear();
        ShellTest::CScript script;
        for (Win::UINT key : c.keys)
            script.steps.push_back(Key(key));
        Over();
        Press();
        EXPECT_FALSE(button->GetMenuAction().IsExecuting());
        // The script must be running before the button is released, since nothing after that call
        // executes while the menu is open.
        script.Start();
        // The menu opens on the release, and the release returns when it closes.
        Inject::ReleaseButton();
        // Every key was played, so the menu did not close early or fail to open.
        EXPECT_EQ(script.Played(), c.keys.size());
        EXPECT_EQ(param.GetValue(), c.value);
        // One gesture around the menu, whatever the answer.
        EXPECT_EQ(captures.text, "be");
        EXPECT_FALSE(button->GetMenuAction().IsExecuting());
    }
}

TEST_F(ParamMenuButtonTest, WheelKeysAndRightClickStepAndReset)
{
    // Starts at 2 with default 4, so two notches of one position each reach the maximum.
    WidgetTest::SetUpParam(param, 1, 0, 4, 2, 4);
    CGUIImageParamDropDownList* button = MakeButton();
    button->SetFocus(true);
    Over();
    WidgetTest::CaptureLog captures(param);
    // Two notches form one gesture, ended by the second timer tick after the last.
    Inject::TurnWheel(1);
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 4);
    EXPECT_EQ(captures.text, "b");
    for (int tick = 0; tick < 2; ++tick) {
        Inject::AdvanceClock(210);
        Inject::Pump();
    }
    EXPECT_EQ(captures.text, "be");
    button->GetDropDownControl().SetReverseMouseWheel(true);
    // With no delay the gesture ends within the wheel turn itself: "be" is appended without moving
    // the clock. Reversed, the same turn steps down from 4 to 3.
    button->GetDropDownControl().SetWheelEndCaptureDelay(0);
    Inject::TurnWheel(1);
    EXPECT_EQ(param.GetValue(), 3);
    EXPECT_EQ(captures.text, "bebe");

    // Each row steps on from the value before it, the first from the 3 the wheel left: Up and Left
    // lower it, Down and Right raise it.
    const struct
    {
        Win::UINT key;
        double value;
    } keys[] = {{Win::VK_UP, 2}, {Win::VK_LEFT, 1}, {Win::VK_DOWN, 2}, {Win::VK_RIGHT, 3}};
    for (const auto& k : keys) {
        Inject::TypeKey(k.key);
        EXPECT_EQ(param.GetValue(), k.value) << k.key;
    }
    Inject::TypeText("-");
    EXPECT_EQ(param.GetValue(), 2);
    Inject::TypeText("d");
    EXPECT_EQ(param.GetValue(), 4);
    // "d" has just set the default 4, so the value is moved away first; otherwise the right
    // click's reset could not be seen.
    param.SetValue(1);
    Press(Win::Detail::MouseButton::Right);
    Inject::ReleaseButton(Win::Detail::MouseButton::Right);
    EXPECT_EQ(param.GetValue(), 4);
    EXPECT_FALSE(param.IsCaptured());
}
