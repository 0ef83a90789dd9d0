// Keyboard messages into characters (TranslateMessage, ToUnicode, the layer's US layout for keys the
// display gave no text for), hot keys and accelerator tables.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// Posts WM_CHAR (WM_SYSCHAR for system keys) in UTF-16 units, a character outside the BMP as a
// surrogate pair, right after the key message; non-zero for every key message.
BOOL TranslateMessage(const MSG* msg);

// The UTF-16 units the key gives with the 256-entry key state: their count, 0 for none.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, char16_t* buffer, int bufferSize, UINT flags);

// The key and shift state giving the character: the low byte is the virtual key, the high byte 1 for
// Shift, 2 for Control; -1 when no key gives it.
std::int16_t VkKeyScanA(char character);

// Hot keys: WM_HOTKEY (wParam the id, lParam the modifiers and the key) in place of the key message.
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_NOREPEAT = 0x4000;
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND window, int id);

// Accelerators: a key (virtual with FVIRTKEY, else a character) with modifiers, turned into WM_COMMAND
// with HIWORD(wParam) 1.
struct HACCEL__;
using HACCEL = HACCEL__*;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Sends the command to window and answers non-zero when the message matches an entry.
int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg);

} // namespace Tessik::Win
