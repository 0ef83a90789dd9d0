// Decoding of window messages into event objects, and the translated mouse event.
#include "GuiTestSupport.h"

#include "gui/Win32Events.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using namespace Tessik::GUI;

// Builds native messages by hand, wraps each one in an event class and checks what the getters
// read out of its parameters. No message loop runs, and the handle is null except in the DPI test,
// where the window sets the scale. An event refers back to its native message, so the message is
// declared first and outlives it.
TEST(Win32EventsTest, KeyAndCharacterMessages)
{
    CWin32NativeEvent character(nullptr, Win::WM_CHAR, 0x00E9, 3);
    CWin32KeyEvent accented(&character);
    // U+00E9 needs two bytes in UTF-8, C3 A9, while GetCharacter gives the single byte E9. The
    // cast below is there because a plain char may be signed.
    EXPECT_EQ(std::string(accented.GetCharacters()), "\xC3\xA9");
    EXPECT_EQ(static_cast<unsigned char>(accented.GetCharacter()), 0xE9);
    EXPECT_EQ(accented.GetKeyCode(), Keys::kCharacter);
    EXPECT_EQ(accented.GetRepeatCount(), 3);

    CWin32NativeEvent down(nullptr, Win::WM_KEYDOWN, Win::VK_UP, 1);
    CWin32KeyEvent arrow(&down);
    EXPECT_EQ(arrow.GetCharacters(), nullptr);
    EXPECT_EQ(static_cast<unsigned char>(arrow.GetCharacter()), 0xFF);
    EXPECT_EQ(arrow.GetKeyCode(), Keys::kArrowUp);
    EXPECT_FALSE(arrow.IsKeyDown(kKeyCommand));
}

TEST(Win32EventsTest, MouseWheelAndButtonMessages)
{
    // A notch is 120 units and the quotient is cut towards zero: -240 gives -2, while 60 and -119
    // give 0.
    const struct
    {
        short delta;
        int notches;
    } wheels[] = {{-240, -2}, {60, 0}, {-119, 0}, {360, 3}};
    for (const auto& w : wheels) {
        // The delta is the high word. Going through 16 unsigned bits keeps a negative one in its
        // place: -240 becomes 0xFF10 and then 0xFF100000.
        CWin32NativeEvent native(nullptr, Win::WM_MOUSEWHEEL,
                                 static_cast<Win::WPARAM>(static_cast<std::uint16_t>(w.delta)) << 16, 0);
        EXPECT_EQ(CWin32MouseWheelEvent(&native).GetWheelDelta(), w.notches) << w.delta;
    }

    // A captured mouse can be left of the client area. Here x = -5 is packed as 0xFFFB and must be
    // sign-extended, or it would read 65531.
    CWin32NativeEvent captured(nullptr, Win::WM_MOUSEMOVE, 0x40, Win::MAKELPARAM(-5, 3));
    CWin32MouseEvent mouse(&captured);
    Core::C2DPoint position;
    EXPECT_EQ(mouse.GetPosition(position), Core::C2DPoint(-5, 3));
    EXPECT_TRUE(mouse.IsButtonDown(kButtonExtra));
    EXPECT_FALSE(mouse.IsButtonDown(4));
    EXPECT_FALSE(mouse.IsButtonDown(kButtonLeft));
    EXPECT_TRUE(mouse.IsAnyButtonDown());
    CWin32NativeEvent idle(nullptr, Win::WM_MOUSEMOVE, 0x0C, 0); // Shift and Control flags only
    EXPECT_FALSE(CWin32MouseEvent(&idle).IsAnyButtonDown());

    CWin32NativeEvent size(nullptr, Win::WM_SIZE, 0, Win::MAKELPARAM(300, 200));
    Core::C2DSize measured;
    EXPECT_EQ(CWin32SizeEvent(&size).GetSize(measured), Core::C2DSize(300, 200));
    CWin32NativeEvent hotKey(nullptr, Win::WM_HOTKEY, 1, Win::MAKELPARAM(Win::MOD_CONTROL, 'K'));
    EXPECT_EQ(CWin32HotKeyEvent(&hotKey).GetKey(), unsigned('K'));
    EXPECT_EQ(CWin32HotKeyEvent(&hotKey).GetModifiers(), Win::MOD_CONTROL);
    CWin32NativeEvent enable(nullptr, Win::WM_ENABLE, 1, 0);
    EXPECT_TRUE(CWin32EnableEvent(&enable).IsEnabled());
}

TEST(Win32EventsTest, PositionsScaleWithTheWindowDpi)
{
    // 144 / 96 is a scale of 1.5, so the device point 30, 45 reads 20, 30.
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
    const Win::HWND window = GuiTest::MakePlainWindow(Win::WS_POPUP, nullptr, 0, 0, 300, 300);
    CWin32NativeEvent native(window, Win::WM_LBUTTONDOWN, 1, Win::MAKELPARAM(30, 45));
    Core::C2DPoint position;
    EXPECT_EQ(CWin32MouseEvent(&native).GetPosition(position), Core::C2DPoint(20, 30));
    EXPECT_EQ(CWin32PositionEvent(&native).GetPosition(position), Core::C2DPoint(20, 30));

    const CWin32MouseEvent press(&native);
    Private::CTranslatedMouseEvent translated(press);
    EXPECT_EQ(translated.GetPosition(position), Core::C2DPoint(20, 30));
    // The offset counts in logical units, after the scaling: 20 - 15 = 5 and 30 - 10 = 20.
    translated.SetOffset(Core::C2DPoint(-15, -10));
    EXPECT_EQ(translated.GetPosition(position), Core::C2DPoint(5, 20));
    EXPECT_TRUE(translated.IsButtonDown(kButtonLeft));
    EXPECT_EQ(translated.GetNativeEvent(), &native);
    Win::DestroyWindow(window);
}

TEST(Win32EventsTest, CreateMessageGivesTheRequestedRectangle)
{
    // The message carries only the structure's address, so the structure must live until the
    // rectangle is read.
    Win::CREATESTRUCTA create;
    create.x = -4;
    create.y = 6;
    create.cx = 40;
    create.cy = 20;
    CWin32NativeEvent native(nullptr, Win::WM_CREATE, 0, reinterpret_cast<Win::LPARAM>(&create));
    Core::C2DRectangle rectangle;
    EXPECT_EQ(CWin32OpenEvent(&native).GetRectangle(rectangle), Core::C2DRectangle(-4, 6, 40, 20));
}
