/*
 * Drives the GUI helper functions through the platform layer: each test puts message boxes,
 * windows, keys, screen rectangles or cursors into a known state with Win calls, calls the
 * helpers, and compares their results with that state. Much of the state belongs to the layer and
 * not to a test object, so swapped buttons, pressed keys and screen rectangles are put back before
 * a test ends. Within a test the order matters too, because later checks reuse windows, points and
 * cursors left by earlier ones.
 */
#include "gui/PlatformShims.h"

#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedMessageBoxes.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

using namespace Tessik;
using namespace Tessik::GUI;

TEST(PlatformShimsTest, MessageBoxesCarryTheirIcons)
{
    // The helpers are never handed this object, yet their boxes are recorded in it, so it has to
    // exist before the first box is shown.
    ScriptedMessageBoxes boxes;
    ShowErrorMessageBox(nullptr, "e", "c");
    ShowInformationMessageBox(nullptr, "i", "c");
    ShowWarningMessageBox(nullptr, "w", "c");
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].type, Win::MB_ICONERROR);
    EXPECT_EQ(boxes.shown[1].type, Win::MB_ICONINFORMATION);
    EXPECT_EQ(boxes.shown[2].type, Win::MB_ICONWARNING);
    // The core's reports reach the same boxes.
    GetPlatformMessageBoxes().ShowWarningMessageBox(nullptr, "report", "Skin");
    EXPECT_EQ(boxes.shown.back().text, "report");
    EXPECT_EQ(boxes.shown.back().type, Win::MB_ICONWARNING);
}

TEST(PlatformShimsTest, CustomMessageBoxJoinsLabelsAndMapsAnswers)
{
    ScriptedMessageBoxes boxes;
    CMessageBoxDescription description;
    description.text = "Save changes?";
    description.caption = "Preset";
    description.buttons[0] = "Save";
    description.buttons[1] = "Don't\nsave";
    description.buttons[2] = "Cancel";
    description.buttonsCount = 3;
    description.defaultButton = 2;
    description.iconType = 3;
    // One answer is used up per call, in step with the expected results: 23 to 26 become 0 to 3, 1
    // also becomes 0, and 2 and 0 become -1.
    boxes.answers = {1, 23, 24, 25, 26, 2, 0};
    const int expected[] = {0, 0, 1, 2, 3, -1, -1};
    for (int answer : expected)
        EXPECT_EQ(ShowCustomMessageBox(description), answer);
    // A newline separates the labels, so the one inside "Don't\nsave" has to become a space or it
    // would read as an extra button.
    EXPECT_EQ(boxes.shown[0].buttons, "Save\nDon't save\nCancel");
    EXPECT_EQ(boxes.shown[0].type, Win::MB_ICONWARNING | Win::MB_CUSTOMBUTTONS);
    EXPECT_EQ(boxes.shown[0].defaultButton, 2);

    const std::string longLabel(200, 'x');
    description.buttons[0] = longLabel.c_str();
    description.buttons[1] = longLabel.c_str();
    description.buttonsCount = 2;
    // An icon type without an icon: only the custom-buttons flag is left in the box type.
    description.iconType = 7;
    ShowCustomMessageBox(description);
    // Two labels of 200 and a separator would need 401 characters; the joined text is cut at 259.
    EXPECT_EQ(boxes.shown.back().buttons.size(), 259u);
    EXPECT_EQ(boxes.shown.back().type, Win::MB_CUSTOMBUTTONS);
}

TEST(PlatformShimsTest, WindowSizesPositionsParentsAndOpacity)
{
    Win::WNDCLASSEXA record;
    record.cbSize = sizeof record;
    record.lpfnWndProc = Win::DefWindowProcW;
    record.lpszClassName = "ShimsClass";
    Win::RegisterClassExA(&record);
    const Win::HWND top =
        Win::CreateWindowExA(0, "ShimsClass", "", Win::WS_POPUP, 40, 30, 200, 100, nullptr, nullptr, nullptr, nullptr);
    const Win::HWND child =
        Win::CreateWindowExA(0, "ShimsClass", "", Win::WS_CHILD, 5, 6, 20, 10, top, nullptr, nullptr, nullptr);
    const Win::HWND other =
        Win::CreateWindowExA(0, "ShimsClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child && other);

    EXPECT_EQ(GetParentWindow(child), top);
    EXPECT_EQ(GetParentWindow(top), nullptr);
    EXPECT_EQ(GetScaleFactor(nullptr), 1.0);
    Core::C2DSize size;
    GetWindowSize(size, child);
    EXPECT_EQ(size, Core::C2DSize(20, 10));
    GetWidgetOrWindowSize(size, child);
    EXPECT_EQ(size, Core::C2DSize(20, 10));
    SetWindowSize(top, Core::C2DSize(300, 150));
    GetWindowLogicalOuterSize(size, top);
    EXPECT_EQ(size, Core::C2DSize(300, 150));
    Core::C2DPoint point;
    GetWindowPosition(point, child);
    // Positions are in screen coordinates even for a child: 40 + 5 and 30 + 6. That is why
    // converting the point to the child's own client area next gives 0,0.
    EXPECT_EQ(point, Core::C2DPoint(45, 36));
    ScreenToClient(child, point);
    EXPECT_EQ(point, Core::C2DPoint(0, 0));
    // Starts from the 0,0 left by the previous conversion, so the result is the origin of the top
    // window's client area.
    ClientToScreen(top, point);
    EXPECT_EQ(point, Core::C2DPoint(40, 30));

    SetParentWindow(child, other);
    EXPECT_EQ(GetParentWindow(child), other);
    SetParentWindow(top, other); // top-level windows stay where they are
    EXPECT_EQ(Win::GetAncestor(top, Win::GA_PARENT), nullptr);

    EXPECT_TRUE(IsWindowOpaque(top));
    SetWindowOpacity(top, 0.5f);
    EXPECT_FALSE(IsWindowOpaque(top));
    Win::BYTE alpha = 0;
    Win::GetLayeredWindowAttributes(top, nullptr, &alpha, nullptr);
    // 0.5 x 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(alpha, 127);
    SetWindowOpacity(top, 1.0f);
    EXPECT_TRUE(IsWindowOpaque(top));

    EXPECT_EQ(DeviceToLogical(30, 1.5), 20);
    EXPECT_EQ(DeviceToLogical(45, 1.5), 30);
    // -1.5 becomes -2, so a negative half is not cut towards zero.
    EXPECT_EQ(DeviceToLogical(-3, 2.0), -2);
    // Dialogs go to the last active pop-up of the active window.
    EXPECT_EQ(GetActiveWindowForDialogs(), nullptr);
    // For a pop-up the parent argument names its owner, which ties it to the other window for the
    // dialog lookup.
    const Win::HWND popup =
        Win::CreateWindowExA(0, "ShimsClass", "", Win::WS_POPUP, 0, 0, 10, 10, other, nullptr, nullptr, nullptr);
    Win::SetActiveWindow(other);
    EXPECT_EQ(GetActiveWindowForDialogs(), other);
    // The pop-up must have been active once before its owner is activated again; until then the
    // lookup returns the owner itself, as checked just above.
    Win::SetActiveWindow(popup);
    Win::SetActiveWindow(other);
    EXPECT_EQ(GetActiveWindowForDialogs(), popup);
    Win::DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindowForDialogs(), other);
    EXPECT_EQ(Win::SetActiveWindow(child), nullptr); // a child window cannot be active
    Win::SetCursorPos(12, 34);
    GetMousePosition(point);
    EXPECT_EQ(point, Core::C2DPoint(12, 34));
    Win::DestroyWindow(top);
    // The child was moved under this window earlier, so it is destroyed along with it.
    Win::DestroyWindow(other);
    EXPECT_EQ(GetActiveWindowForDialogs(), nullptr);
}

TEST(PlatformShimsTest, KeysButtonsAndTheVirtualScreen)
{
    Win::BYTE keys[256] = {};
    // The high bit, 0x80, marks a key as down in the keyboard state array.
    keys[Win::VK_SHIFT] = 0x80;
    keys[Win::VK_LBUTTON] = 0x80;
    keys[Win::VK_XBUTTON2] = 0x80;
    Win::SetKeyboardState(keys);
    EXPECT_TRUE(IsKeyPressed(1));
    EXPECT_FALSE(IsKeyPressed(0));
    EXPECT_FALSE(IsKeyPressed(2)); // no platform key: never down
    SetAsynchronousAltKeyState(true);
    keys[Win::VK_MENU] = 0x80;
    Win::SetKeyboardState(keys);
    EXPECT_TRUE(IsKeyPressed(0));
    // The switch is set through a free function and would outlast this test, so it is turned off
    // again.
    SetAsynchronousAltKeyState(false);

    EXPECT_TRUE(IsMouseButtonPressed(0));
    EXPECT_FALSE(IsMouseButtonPressed(1));
    EXPECT_TRUE(IsMouseButtonPressed(4));
    EXPECT_FALSE(IsMouseButtonPressed(5));
    // Swapping exchanges buttons 0 and 1: the left button's key is still the one held down, but it
    // now counts as button 1.
    Win::SwapMouseButton(Win::TRUE);
    EXPECT_FALSE(IsMouseButtonPressed(0));
    EXPECT_TRUE(IsMouseButtonPressed(1));
    Win::SwapMouseButton(Win::FALSE);
    const Win::BYTE none[256] = {};
    Win::SetKeyboardState(none);

    // The first rectangle is the area the cases clip to: x from -1920 to 1920, y from 0 to 1080. A
    // 300 x 200 window can therefore start no further than 1620,880. For one larger than the area
    // the left and top edges win, so its origin stays visible.
    Win::SetScreenRects(Win::RECT{-1920, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1080});
    const struct
    {
        Core::C2DRectangle rect;
        Core::C2DPoint expected;
    } cases[] = {
        {{100, 100, 300, 200}, {100, 100}},
        {{1800, 1000, 300, 200}, {1620, 880}}, // pushed back inside
        {{-2000, -50, 300, 200}, {-1920, 0}},  // raised to the left and top edges
        {{0, 0, 5000, 3000}, {-1920, 0}},      // larger than the screen
    };
    for (const auto& c : cases) {
        Core::C2DPoint point;
        ClipToVirtualScreen(point, c.rect);
        EXPECT_EQ(point, c.expected) << c.rect.x << "," << c.rect.y;
    }
    Win::SetScreenRects(Win::RECT{}, Win::RECT{});
}

TEST(PlatformShimsTest, StandardAndFileCursors)
{
    const Win::HCURSOR arrow = GetStandardCursor(0);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(GetStandardCursor(0), arrow); // shared
    Win::CursorInfo info;
    ASSERT_TRUE(Win::GetCursorInfoOf(GetStandardCursor(12), &info));
    EXPECT_EQ(info.systemId, 32513);
    ASSERT_TRUE(Win::GetCursorInfoOf(GetStandardCursor(1), &info));
    EXPECT_EQ(info.systemId, 32649);
    // Index 12 still gives a cursor; 13 and -1 lie outside the range and give null.
    EXPECT_EQ(GetStandardCursor(13), nullptr);
    EXPECT_EQ(GetStandardCursor(-1), nullptr);
    SetCurrentCursor(arrow);
    EXPECT_EQ(GetCurrentCursor(), arrow);

    // A minimal cursor file: header, one entry (32 x 32, hot spot 15,15), a 4-byte image.
    const std::string path = "/tmp/tessik_cursor_" + std::to_string(getpid()) + ".cur";
    const unsigned char file[] = {0, 0, 2, 0, 1, 0, 32, 32, 0, 0, 15, 0, 15, 0, 4, 0, 0, 0, 22, 0, 0, 0, 1, 2, 3, 4};
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the file is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file), sizeof file);
    const Win::HCURSOR loaded = LoadCursorFromFile(path.c_str());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(Win::GetCursorInfoOf(loaded, &info));
    EXPECT_EQ(info.hotSpotX, 15);
    EXPECT_EQ(info.width, 32);
    std::ofstream(path, std::ios::binary) << "not a cursor";
    EXPECT_EQ(LoadCursorFromFile(path.c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFile(nullptr), nullptr);
    std::remove(path.c_str());
    // Made current first, so that destroying it also shows that the current cursor is cleared and
    // no stale handle stays behind.
    SetCurrentCursor(loaded);
    EXPECT_TRUE(Win::DestroyCursor(loaded));
    EXPECT_EQ(GetCurrentCursor(), nullptr);
}
