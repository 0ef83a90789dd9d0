/*
 * Checks message boxes at two levels: which provider MessageBoxA is routed to, and how the layer's
 * own boxes behave on screen. The first test swaps in a scripted provider for a scope, so no
 * window is needed. The others open real boxes over an owner window. Modal boxes block their
 * caller, so a script started beforehand supplies keys and clicks from inside the box's loop, or a
 * timeout ends it. The modeless box returns straight away and is driven directly by the test.
 */
#include "ScriptedMessageBoxes.h"
#include "ShellTestSupport.h"

#include "platform/win/MessageBoxWindow.h"

#include <gtest/gtest.h>

using namespace Tessik::Win;
using namespace ShellTest;

TEST(MessageBoxTest, GoesThroughTheInstalledProvider)
{
    EXPECT_EQ(GetMessageBoxProvider(), &Detail::LayerMessageBoxes()); // the layer's own by default
    {
        // Takes over as provider for the length of this scope; the check after the brace shows
        // that the layer's own is back.
        ScriptedMessageBoxes boxes;
        boxes.answers = {IDOK};
        EXPECT_EQ(MessageBoxA(nullptr, "Could not load preset file.", "Load Preset Error", MB_OK | MB_ICONERROR), IDOK);
        // An ASSERT, because the lines below index shown[0].
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Could not load preset file.");
        // MB_OK is 0, so the recorded type equals the icon flag alone.
        EXPECT_EQ(boxes.shown[0].type, MB_ICONERROR);
        EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
        // A null text must arrive as an empty string.
        EXPECT_EQ(boxes.shown[1].text, "");
    }
    EXPECT_EQ(GetMessageBoxProvider(), &Detail::LayerMessageBoxes());
}

namespace {

// An owner window; each box is answered by the script played from inside its loop.
class MessageBoxWindowTest : public ::testing::Test
{
protected:
    HWND owner = nullptr;
    void SetUp() override
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "MessageBoxTestOwner";
        RegisterClassExA(&windowClass);
        owner = CreateWindowExA(0, "MessageBoxTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
        SetFocus(owner);
    }
    void TearDown() override
    {
        // A test that destroys the owner itself sets it to null, which prevents a second
        // DestroyWindow here.
        if (owner != nullptr)
            DestroyWindow(owner);
        UnregisterClassA("MessageBoxTestOwner", nullptr);
        Inject::Pump();
    }
    // Labels are separated by newlines and defaultButton counts from 1, with 0 for no default. The
    // script starts first because the call blocks until the box is answered.
    int Custom(CScript& script, const char* labels, int defaultButton)
    {
        script.Start();
        return Detail::LayerMessageBoxes().ShowCustomMessageBox(owner, "Save the changes to the preset?", "Preset",
                                                                MB_ICONWARNING | MB_CUSTOMBUTTONS, labels,
                                                                defaultButton);
    }
};

// The index counts from 0, unlike defaultButton, so ClickButton(2) gives IDCUSTOM3. The rectangle
// is looked up when the step plays, since no box exists yet when the table of cases is built; by
// then the box is the active window.
std::function<void()> ClickButton(int index)
{
    return [=] {
        RECT button;
        ASSERT_TRUE(Detail::GetMessageBoxButtonRect(GetActiveWindow(), index, &button));
        // Click returns a step, and the trailing parentheses run it at once.
        Click((button.left + button.right) / 2, (button.top + button.bottom) / 2)();
    };
}

} // namespace

TEST_F(MessageBoxWindowTest, KeysAndClicksAnswer)
{
    // The answers follow from the starting button. Two Rights from 2 reach 4; Left from 1 of two
    // wraps to 2. With six labels, Left from 1 lands on 4 rather than 6, which shows that the
    // extra labels make no buttons.
    struct Case
    {
        const char* name;
        std::vector<std::function<void()>> steps;
        const char* labels;
        int defaultButton;
        int answer;
    } cases[] = {
        {"Enter on the default button", {Key(VK_RETURN)}, "Save\nDon't Save\nCancel", 2, IDCUSTOM2},
        {"no default: the first", {Key(VK_SPACE)}, "Save\nDon't Save\nCancel", 0, IDCUSTOM1},
        {"Right moves the focus", {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RETURN)}, "A\nB\nC\nD", 2, IDCUSTOM4},
        {"Left wraps", {Key(VK_LEFT), Key(VK_RETURN)}, "A\nB", 1, IDCUSTOM2},
        {"Escape answers no button", {Key(VK_ESCAPE)}, "A\nB", 1, IDCANCEL},
        {"at most four buttons", {Key(VK_LEFT), Key(VK_RETURN)}, "1\n2\n3\n4\n5\n6", 1, IDCUSTOM4},
        {"a click", {ClickButton(2)}, "Save\nDon't Save\nCancel", 1, IDCUSTOM3},
    };
    for (const Case& c : cases) {
        CScript script;
        script.steps = c.steps;
        EXPECT_EQ(Custom(script, c.labels, c.defaultButton), c.answer) << c.name;
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.name; // disabled while the box was open
        // Focus must return to the owner, which also lets the next case begin from the same state.
        EXPECT_EQ(GetFocus(), owner) << c.name;
    }

    CScript script;
    bool ownerDisabled = false;
    script.steps = {[&] { ownerDisabled = !IsWindowEnabled(owner); }, Key(VK_ESCAPE)};
    script.Start();
    // Escape gives IDOK here, not IDCANCEL as with custom buttons, because OK is the sole button.
    EXPECT_EQ(MessageBoxA(owner, "Could not load preset file.", "Load Preset Error", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_TRUE(ownerDisabled);
    // No script is started for this call, so it has to return without waiting for an answer.
    EXPECT_EQ(MessageBoxA(owner, "Sure?", "", 4 /* yes and no: not the layer's */), 0);
}

TEST_F(MessageBoxWindowTest, PictureOfABox)
{
    CScript script;
    std::string path;
    script.steps = {[&] {
                        HWND box = GetActiveWindow();
                        path = SavePicture({box}, "message-box.png");
                        RECT rect, ok;
                        GetWindowRect(box, &rect);
                        // Wrapped to a readable width; the icon's red disc; the button row.
                        EXPECT_LT(rect.right - rect.left, 500);
                        EXPECT_GT(rect.bottom - rect.top, 120);
                        cairo_surface_t* picture = Picture(box);
                        EXPECT_EQ(Pixel(picture, 18 + 16, 18 + 4), 0xCC2626u);
                        // ok is filled only on success, and the pixel check below depends on it.
                        ASSERT_TRUE(Detail::GetMessageBoxButtonRect(box, 0, &ok));
                        // Button and window rectangles are both in screen coordinates, while the
                        // picture starts at the box's corner, so the window's origin is
                        // subtracted.
                        EXPECT_EQ(Pixel(picture, ok.left - rect.left + 1, ok.top - rect.top + 5),
                                  static_cast<std::uint32_t>(GetRValue(GetSysColor(COLOR_HIGHLIGHT))) << 16 |
                                      GetGValue(GetSysColor(COLOR_HIGHLIGHT)) << 8 |
                                      GetBValue(GetSysColor(COLOR_HIGHLIGHT)));
                    },
                    Key(VK_RETURN)};
    script.Start();
    EXPECT_EQ(MessageBoxA(owner,
                          "Failed to Open File Dialog. Error code:12 / 0)\nFile:/home/user/Documents/Varnolux/Presets/"
                          "A very long preset name that goes on and on.preset\nDirectory:NULL",
                          "System File Dialog Error", MB_OK | MB_ICONERROR),
              IDOK);
    EXPECT_FALSE(path.empty());
}

TEST_F(MessageBoxWindowTest, ATimedBoxClosesItselfUnlessAnsweredFirst)
{
    // Nothing is scripted, so only the timeout can end this box.
    EXPECT_EQ(Detail::LayerMessageBoxes().ShowTimedCustomMessageBox(owner, "Closing soon", "", MB_CUSTOMBUTTONS, "A\nB",
                                                                    1, 10),
              IDTIMEOUT);
    EXPECT_TRUE(IsWindowEnabled(owner));
    CScript script;
    script.steps = {Key(VK_RETURN)};
    script.Start();
    // The timeout is far too long to expire during the test, so IDCUSTOM2 must come from Enter on
    // default button 2.
    EXPECT_EQ(Detail::LayerMessageBoxes().ShowTimedCustomMessageBox(owner, "Not yet", "", MB_CUSTOMBUTTONS, "A\nB", 2,
                                                                    600000),
              IDCUSTOM2);
}

// A modeless box returns at once with the owner still enabled; answered, or taken down with its owner, it is
// gone (and its memory with it).
TEST_F(MessageBoxWindowTest, AModelessBoxReturnsAtOnceAndGoesWhenAnsweredOrWithItsOwner)
{
    ASSERT_TRUE(Detail::LayerMessageBoxes().ShowModelessMessageBox(owner, "Skin errors", "Report", MB_ICONERROR));
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The call reports just success, so the box is found as the active window. The ASSERT against
    // owner keeps the key below from being sent to the wrong window.
    HWND box = GetActiveWindow();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box, owner);
    EXPECT_TRUE(IsWindowVisible(box));
    RECT button;
    EXPECT_TRUE(Detail::GetMessageBoxButtonRect(box, 0, &button));
    // No modal loop is running to play a script, so the key is sent straight to the box and the
    // queue is pumped before checking that it is gone.
    SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    Inject::Pump();
    EXPECT_FALSE(IsWindow(box));

    ASSERT_TRUE(Detail::LayerMessageBoxes().ShowModelessMessageBox(owner, "Skin errors", "Report", MB_ICONERROR));
    box = GetActiveWindow();
    ASSERT_NE(box, owner);
    // Destroying an owner destroys the windows it owns before the call returns, so no pump is
    // needed before the check.
    DestroyWindow(owner);
    // Tells TearDown that the window is already gone.
    owner = nullptr;
    EXPECT_FALSE(IsWindow(box));
}
