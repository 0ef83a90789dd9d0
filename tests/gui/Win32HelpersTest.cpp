// DPI rules and conversions, the run-time DPI table, placement and clamping, key codes, colours and the
// custom message box.
#include "GuiTestSupport.h"

#include "gui/DpiAwareness.h"
#include "gui/Placement.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CDpiScope;
using GuiTest::MakePlainWindow;

// Feeds the helpers numbers that sit on rounding and range edges, and plain windows whose
// rectangles make the expected answers easy to work out. The DPI tests set the thread's awareness
// and the DPI through CDpiScope, and windows made inside such a scope take on its awareness, so
// the scope has to come before the window. Other surroundings are set by the tests too: the screen
// size, the answers of message boxes and a look-up that hides one function.
TEST(Win32HelpersTest, OneAndAHalfScalesHalfAwayFromZero)
{
    // 101 * 1.5 = 151.5 and 33 * 1.5 = 49.5 both lie halfway and go up, to 152 and 50.
    EXPECT_EQ(ScaleToDevice(Core::C2DSize(101, 33), 1.5), Core::C2DSize(152, 50));
    EXPECT_EQ(ScaleToLogical(Core::C2DPoint(-3, 3), 1.5), Core::C2DPoint(-2, 2));
    EXPECT_EQ(ScaleToDevice(Core::C2DPoint(-7, 7), 1.0), Core::C2DPoint(-7, 7));
    // A factor of zero counts as no scaling instead of collapsing the point to the origin.
    EXPECT_EQ(ScaleToDevice(Core::C2DPoint(-7, 7), 0.0), Core::C2DPoint(-7, 7));
    // Outward: the device rectangle covers the logical one.
    EXPECT_EQ(ScaleRectangleOutward(Core::C2DRectangle(1, 1, 1, 1), 1.5, 1.5), Core::C2DRectangle(1, 1, 2, 2));
    // At 1.5 the edges 1 and 2 become 1.5 and 3 and round outward to 1 and 3, a width of 2. Edges
    // that are whole already must not gain a pixel.
    EXPECT_EQ(ScaleRectangleOutward(Core::C2DRectangle(1, 1, 1, 1), 1.0, 1.0), Core::C2DRectangle(1, 1, 1, 1));
}

TEST(Win32HelpersTest, WindowDpiFollowsTheThreadAndTheWindowAwareness)
{
    const Win::HWND unawareTop = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    {
        CDpiScope perMonitor(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
        const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 150, 150);
        const Win::HWND child = MakePlainWindow(Win::WS_CHILD, top, 0, 0, 30, 30);
        EXPECT_TRUE(IsThreadDpiAware());
        EXPECT_FALSE(IsThreadDpiAwareWithoutPerMonitorV2());
        EXPECT_EQ(GetWindowDpi(child), 144u);
        // Without a window the answer is 96, although the monitor is at 144.
        EXPECT_EQ(GetWindowDpi(nullptr), 96u);
        EXPECT_DOUBLE_EQ(GetWindowScaleFactor(child), 1.5);
        EXPECT_EQ(ToDevicePixels(child, Core::C2DSize(101, 33)), Core::C2DSize(152, 50));
        EXPECT_EQ(ToLogicalPixels(child, Core::C2DPoint(30, 45)), Core::C2DPoint(20, 30));
        // A window made unaware gets the monitor of its top-level ancestor.
        EXPECT_EQ(GetWindowDpi(unawareTop), 144u);
        Win::DestroyWindow(top);
    }
    {
        // A system-aware thread counts as aware but not as per-monitor V2, so the query that was
        // false above is true here.
        CDpiScope system(Win::DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, 120);
        const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 150, 150);
        const Win::HWND child = MakePlainWindow(Win::WS_CHILD, top, 0, 0, 30, 30);
        EXPECT_TRUE(IsThreadDpiAwareWithoutPerMonitorV2());
        EXPECT_EQ(GetWindowDpi(child), 120u);
        Win::DestroyWindow(top);
    }
    {
        // The monitor is at 144, but an unaware thread works in units of 96 DPI, so sizes pass
        // through unchanged.
        CDpiScope unaware(Win::DPI_AWARENESS_CONTEXT_UNAWARE, 144);
        EXPECT_FALSE(IsThreadDpiAware());
        EXPECT_EQ(GetWindowDpi(unawareTop), 96u);
        EXPECT_DOUBLE_EQ(GetWindowScaleFactor(unawareTop), 1.0);
        EXPECT_EQ(ToDevicePixels(unawareTop, Core::C2DSize(101, 33)), Core::C2DSize(101, 33));
    }
    Win::DestroyWindow(unawareTop);
}

namespace {

// The look-up is passed as a plain function pointer and can capture nothing, so the name to hide
// is kept here. Null hides none.
const char* g_missingDpiFunction = nullptr;

Win::FARPROC LookUpAllBut(const char* module, const char* name)
{
    if (g_missingDpiFunction && std::strcmp(name, g_missingDpiFunction) == 0)
        return nullptr;
    return Win::GetProcAddress(Win::GetModuleHandleA(module), name);
}

} // namespace

// The two arrays are read in step, so a new case needs an entry in both and a higher loop bound.
// Of the names tried, only SetProcessDpiAwarenessContext may be missing from a complete table; the
// three others each make the look-up fail.
TEST(Win32HelpersTest, DpiTableNeedsEveryFunctionButTheProcessContext)
{
    const char* const cases[] = {nullptr, "SetProcessDpiAwarenessContext", "GetDpiForMonitor", "GetDpiForWindow",
                                 "EnableNonClientDpiScaling"};
    const bool complete[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        g_missingDpiFunction = cases[i];
        // A new table for each case, so that no pointer found earlier can hide a gap.
        CDpiFunctions table;
        EXPECT_EQ(LookUpDpiFunctions(table, &LookUpAllBut), complete[i]) << (cases[i] ? cases[i] : "none missing");
    }
    g_missingDpiFunction = nullptr;
    ASSERT_NE(GetDpiFunctions(), nullptr);
    EXPECT_EQ(GetDpiFunctions(), GetDpiFunctions());
}

TEST(Win32HelpersTest, CentringAndClampingToTheVirtualScreen)
{
    Win::SetScreenRects(Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1080});
    EXPECT_EQ(GetCenteredPosition(nullptr, Core::C2DSize(400, 300)), Core::C2DPoint(760, 390));
    // Wider than the screen: its left edge.
    EXPECT_EQ(ClampToVirtualScreen(Core::C2DRectangle(300, 10, 2500, 100)), Core::C2DPoint(0, 10));
    // The right edge would be 2000, 80 beyond the screen, so x drops to 1820; the bottom edge is
    // 20 too low, so y drops to 980.
    EXPECT_EQ(ClampToVirtualScreen(Core::C2DRectangle(1900, 1000, 100, 100)), Core::C2DPoint(1820, 980));
    EXPECT_EQ(ClampToVirtualScreen(Core::C2DRectangle(-50, -5, 100, 100)), Core::C2DPoint(0, 0));

    // A window larger than its owner overhangs it equally, then moves into the screen.
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP, nullptr, 100, 100, 200, 100);
    // The owner's centre is 200, 150; less half the size, 150 and 100, that is 50, 50.
    EXPECT_EQ(GetCenteredPosition(owner, Core::C2DSize(300, 200)), Core::C2DPoint(50, 50));
    const Win::HWND corner = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    // Centring alone gives 50 - 150 = -100 both ways, which is moved up to 0.
    EXPECT_EQ(GetCenteredPosition(corner, Core::C2DSize(300, 300)), Core::C2DPoint(0, 0));
    Win::DestroyWindow(owner);
    Win::DestroyWindow(corner);
}

TEST(Win32HelpersTest, KeyCodesOfVirtualKeys)
{
    // VK_F1 + 19 is F20, the last function key with a code, and one further is unknown. Both
    // Windows keys share one code. Letters have none here, as their text comes with the character
    // message.
    const struct
    {
        Win::UINT virtualKey;
        Keys::EVirtualKey code;
    } cases[] = {{Win::VK_RETURN, Keys::kEnter},
                 {Win::VK_HOME, Keys::kUnknown},
                 {Win::VK_RWIN, Keys::kCommand},
                 {Win::VK_LWIN, Keys::kCommand},
                 {Win::VK_LEFT, Keys::kArrowLeft},
                 {Win::VK_BACK, Keys::kBackspace},
                 {Win::VK_F1, Keys::kF1},
                 {Win::VK_F1 + 19, Keys::kF20},
                 {Win::VK_F1 + 20, Keys::kUnknown},
                 {Win::VK_NEXT, Keys::kPageDown},
                 {'A', Keys::kUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyToKeyCode(c.virtualKey), c.code) << c.virtualKey;
}

TEST(Win32HelpersTest, CustomMessageBoxShowsFourOfSixButtons)
{
    ScriptedMessageBoxes boxes;
    CCustomMessageBox box;
    box.text = "Replace the preset?";
    const char* labels[] = {"One", "Two", "Three", "Four"};
    for (int i = 0; i < 4; ++i)
        box.buttons[i] = labels[i];
    // The description holds four labels; a count beyond them shows the four.
    box.buttonsCount = 6;
    // A default out of range falls back to button 0.
    box.defaultButton = -3;
    box.iconType = 1;
    // One answer is used per call to Show: the fourth button gives the index 3, and 2 is no custom
    // button, so it gives -1.
    boxes.answers = {Win::IDCUSTOM4, 2};
    EXPECT_EQ(box.Show(), 3);
    EXPECT_EQ(box.Show(), -1); // closed without a button
    EXPECT_EQ(boxes.shown[0].buttons, "One\nTwo\nThree\nFour");
    EXPECT_EQ(boxes.shown[0].caption, "");
    EXPECT_EQ(boxes.shown[0].defaultButton, 0);
    EXPECT_EQ(boxes.shown[0].type, Win::MB_ICONINFORMATION | Win::MB_CUSTOMBUTTONS);
}

TEST(Win32HelpersTest, SystemColoursByKind)
{
    // GetSysColor keeps red in the lowest byte, then green and blue, hence the shifts below.
    const Win::DWORD text = Win::GetSysColor(Win::COLOR_WINDOWTEXT);
    const Win::DWORD window = Win::GetSysColor(Win::COLOR_WINDOW);
    Core::CColor colour;
    GetSystemColor(colour, 0);
    EXPECT_EQ(colour, Core::CColor(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF));
    for (int kind : {1, 3}) {
        GetSystemColor(colour, kind);
        EXPECT_EQ(colour, Core::CColor(window & 0xFF, (window >> 8) & 0xFF, (window >> 16) & 0xFF));
    }
    GetSystemColor(colour, 4);
    EXPECT_EQ(colour, Core::CColor(0, 0, 0));
}

TEST(Win32HelpersTest, WindowRelationsPropertiesAndText)
{
    const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 50, 40, 200, 100);
    const Win::HWND child = MakePlainWindow(Win::WS_CHILD, top, 12, 8, 20, 10);
    EXPECT_EQ(GetTopLevelAncestor(child), top);
    EXPECT_EQ(GetTopLevelAncestor(top), top);
    EXPECT_EQ(GetPositionInParent(child), Core::C2DPoint(12, 8));
    // Only a child has a position in a parent; a top-level window answers 0, 0 although it stands
    // at 50, 40.
    EXPECT_EQ(GetPositionInParent(top), Core::C2DPoint(0, 0));
    MoveWindowBy(child, Core::C2DPoint(3, -2));
    EXPECT_EQ(GetChildPositionInParent(child), Core::C2DPoint(15, 6));
    MoveWindowBy(top, Core::C2DPoint(-10, 5));
    EXPECT_EQ(GetLogicalScreenPosition(top), Core::C2DPoint(40, 45));
    SetLogicalOuterSize(child, Core::C2DSize(30, 40));
    EXPECT_EQ(GetLogicalWindowSize(child), Core::C2DSize(30, 40));
    EXPECT_EQ(GetClientRectangleInWindow(top), Core::C2DRectangle(0, 0, 200, 100));
    EXPECT_EQ(GetClientRectangleInWindow(nullptr), Core::C2DRectangle());

    // The property holds a bare pointer, so the address of an int will do. Setting it does not
    // make the window a widget's.
    int object = 0;
    SetWindowObjectProperty(top, &object);
    EXPECT_EQ(GetWindowObjectOfWindow(top), &object);
    EXPECT_EQ(GetWidgetOfWindow(top), nullptr);
    SetWindowObjectProperty(top, nullptr);
    EXPECT_EQ(GetWindowObjectOfWindow(top), nullptr);
    SetNullWindow(top, true);
    EXPECT_TRUE(IsNullWindow(top));
    SetNullWindow(top, false);
    EXPECT_FALSE(IsNullWindow(top));

    SetWindowTextUtf8(top, "Caf\xC3\xA9");
    EXPECT_EQ(GetWindowTextUtf8(top), "Caf\xC3\xA9");
    EXPECT_FALSE(IsMessageOnlyWindow(top));
    EXPECT_TRUE(IsLayeredOff(top));
    SetWindowExStyleBits(top, Win::WS_EX_LAYERED, true);
    EXPECT_FALSE(IsLayeredOff(top));
    Win::DestroyWindow(top);
    EXPECT_EQ(GetWindowObjectOfWindow(top), nullptr);
}

TEST(Win32HelpersTest, SystemCursorsAndTheOpenHand)
{
    EXPECT_NE(GetSystemCursor(0), nullptr);
    EXPECT_EQ(GetSystemCursor(14), nullptr);
    EXPECT_EQ(GetSystemCursor(-1), nullptr);
    const auto file = MakeOpenHandCursorFile();
    EXPECT_EQ(file[326], 0);
    EXPECT_EQ(file[327], 0);
    const Win::HCURSOR hand = GetSystemCursor(13);
    ASSERT_NE(hand, nullptr);
    // The hand is made once and shared: a second call returns the same handle.
    EXPECT_EQ(GetSystemCursor(13), hand);
    Win::CursorInfo info;
    ASSERT_TRUE(Win::GetCursorInfoOf(hand, &info));
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.hotSpotX, 15);
    EXPECT_EQ(info.hotSpotY, 15);
    Win::CursorImage image;
    ASSERT_TRUE(Win::GetCursorImage(hand, &image));
    // Transparent in the corner, white inside the palm, black on its outline.
    EXPECT_EQ(image.argb[0] >> 24, 0u);
    // The pixels lie row by row, 32 to a row, so the index is y * 32 + x: here x 15, y 20.
    EXPECT_EQ(image.argb[20 * 32 + 15], 0xFFFFFFFFu);
    EXPECT_EQ(image.argb[28 * 32 + 15], 0xFF000000u);
}

TEST(Win32HelpersTest, ProbeFindsWhereTheSystemPutsALogicalPoint)
{
    EXPECT_EQ(ProbeDeviceScreenPosition(Core::C2DPoint(100, 40)), Core::C2DPoint(100, 40));
    // The headless layer places windows of a DPI-unaware thread unscaled, so the probe finds the point
    // itself; a display back end that virtualises coordinates answers the scaled point.
    CDpiScope perMonitor(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
    const Core::C2DPoint probed = ProbeDeviceScreenPosition(Core::C2DPoint(100, 40));
    EXPECT_TRUE(probed == Core::C2DPoint(100, 40) || probed == Core::C2DPoint(150, 60));
}
