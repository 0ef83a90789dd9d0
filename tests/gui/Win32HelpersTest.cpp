// DPI rules and conversions, the run-time DPI table, placement and clamping, key codes, colours and the
// custom message box.
#include "GuiTestSupport.h"

#include "gui/DpiAwareness.h"
#include "gui/Placement.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessik;
using namespace Tessik::GUI;
using GuiTest::CDpiScope;
using GuiTest::MakePlainWindow;

TEST(Win32HelpersTest, OneAndAHalfScalesHalfAwayFromZero)
{
    EXPECT_EQ(ScaleToDevice(Core::C2DSize(101, 33), 1.5), Core::C2DSize(152, 50));
    EXPECT_EQ(ScaleToLogical(Core::C2DPoint(-3, 3), 1.5), Core::C2DPoint(-2, 2));
    EXPECT_EQ(ScaleToDevice(Core::C2DPoint(-7, 7), 1.0), Core::C2DPoint(-7, 7));
    EXPECT_EQ(ScaleToDevice(Core::C2DPoint(-7, 7), 0.0), Core::C2DPoint(-7, 7));
    // Outward: the device rectangle covers the logical one.
    EXPECT_EQ(ScaleRectangleOutward(Core::C2DRectangle(1, 1, 1, 1), 1.5, 1.5), Core::C2DRectangle(1, 1, 2, 2));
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
        EXPECT_EQ(GetWindowDpi(nullptr), 96u);
        EXPECT_DOUBLE_EQ(GetWindowScaleFactor(child), 1.5);
        EXPECT_EQ(ToDevicePixels(child, Core::C2DSize(101, 33)), Core::C2DSize(152, 50));
        EXPECT_EQ(ToLogicalPixels(child, Core::C2DPoint(30, 45)), Core::C2DPoint(20, 30));
        // A window made unaware gets the monitor of its top-level ancestor.
        EXPECT_EQ(GetWindowDpi(unawareTop), 144u);
        Win::DestroyWindow(top);
    }
    {
        CDpiScope system(Win::DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, 120);
        const Win::HWND top = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 150, 150);
        const Win::HWND child = MakePlainWindow(Win::WS_CHILD, top, 0, 0, 30, 30);
        EXPECT_TRUE(IsThreadDpiAwareWithoutPerMonitorV2());
        EXPECT_EQ(GetWindowDpi(child), 120u);
        Win::DestroyWindow(top);
    }
    {
        CDpiScope unaware(Win::DPI_AWARENESS_CONTEXT_UNAWARE, 144);
        EXPECT_FALSE(IsThreadDpiAware());
        EXPECT_EQ(GetWindowDpi(unawareTop), 96u);
        EXPECT_DOUBLE_EQ(GetWindowScaleFactor(unawareTop), 1.0);
        EXPECT_EQ(ToDevicePixels(unawareTop, Core::C2DSize(101, 33)), Core::C2DSize(101, 33));
    }
    Win::DestroyWindow(unawareTop);
}

namespace {

const char* g_missingDpiFunction = nullptr;

Win::FARPROC LookUpAllBut(const char* module, const char* name)
{
    if (g_missingDpiFunction && std::strcmp(name, g_missingDpiFunction) == 0)
        return nullptr;
    return Win::GetProcAddress(Win::GetModuleHandleA(module), name);
}

} // namespace

TEST(Win32HelpersTest, DpiTableNeedsEveryFunctionButTheProcessContext)
{
    const char* const cases[] = {nullptr, "SetProcessDpiAwarenessContext", "GetDpiForMonitor", "GetDpiForWindow",
                                 "EnableNonClientDpiScaling"};
    const bool complete[] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        g_missingDpiFunction = cases[i];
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
    EXPECT_EQ(ClampToVirtualScreen(Core::C2DRectangle(1900, 1000, 100, 100)), Core::C2DPoint(1820, 980));
    EXPECT_EQ(ClampToVirtualScreen(Core::C2DRectangle(-50, -5, 100, 100)), Core::C2DPoint(0, 0));

    // A window larger than its owner overhangs it equally, then moves into the screen.
    const Win::HWND owner = MakePlainWindow(Win::WS_POPUP, nullptr, 100, 100, 200, 100);
    EXPECT_EQ(GetCenteredPosition(owner, Core::C2DSize(300, 200)), Core::C2DPoint(50, 50));
    const Win::HWND corner = MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 100, 100);
    EXPECT_EQ(GetCenteredPosition(corner, Core::C2DSize(300, 300)), Core::C2DPoint(0, 0));
    Win::DestroyWindow(owner);
    Win::DestroyWindow(corner);
}

TEST(Win32HelpersTest, KeyCodesOfVirtualKeys)
{
    const struct {
        Win::UINT virtualKey;
        Keys::EVirtualKey code;
    } cases[] = {{Win::VK_RETURN, Keys::kEnter},   {Win::VK_HOME, Keys::kUnknown}, {Win::VK_RWIN, Keys::kCommand},
                 {Win::VK_LWIN, Keys::kCommand},   {Win::VK_LEFT, Keys::kArrowLeft}, {Win::VK_BACK, Keys::kBackspace},
                 {Win::VK_F1, Keys::kF1},          {Win::VK_F1 + 19, Keys::kF20},  {Win::VK_F1 + 20, Keys::kUnknown},
                 {Win::VK_NEXT, Keys::kPageDown}, {'A', Keys::kUnknown}};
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
    box.defaultButton = -3;
    box.iconKind = 1;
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
