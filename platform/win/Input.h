// Key and mouse-button state and the screen metrics of the window layer. Without a display the
// state is what the back end (or a test) last set: no key down, no screen.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

// The high bit (a negative result) means down.
std::int16_t GetKeyState(int virtualKey);
std::int16_t GetAsyncKeyState(int virtualKey);
// 256 entries, bit 0x80 of an entry is down.
BOOL GetKeyboardState(BYTE* state);
BOOL SetKeyboardState(const BYTE* state);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;

int GetSystemMetrics(int index);
// The pointer position in screen coordinates, as the back end last reported it.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Exchanges the primary and secondary buttons; returns whether they were exchanged before.
BOOL SwapMouseButton(BOOL swap);
// The back end reports the screens it found: the bounds of all of them and of the primary one.
void SetScreenRects(const RECT& virtualScreen, const RECT& primaryScreen);

} // namespace Tessik::Win
