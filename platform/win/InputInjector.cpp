// The test injector: raw input through the layer's own entry, then a pump as the back end runs one.
#include "platform/win/InputInjector.h"

#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"

#include <atomic>

namespace Tessik::Win::Injector {

namespace {

// Atomic, so a thread reading the layer's clock sees a whole value while the test advances it.
std::atomic<ULONGLONG> g_now{0};

ULONGLONG InjectedClock()
{
    return g_now.load();
}

POINT Cursor()
{
    POINT point;
    GetCursorPos(&point);
    return point;
}

// Works on the mask bit by bit: 5 (kShift | kAlt) presses VK_SHIFT, then VK_MENU. Each key goes
// through PressKey or ReleaseKey and so is pumped on its own.
void Modifiers(UINT modifiers, bool down)
{
    const UINT keys[] = {kShift, kControl, kAlt};
    const UINT virtualKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int i = 0; i < 3; ++i)
        if (modifiers & keys[i]) {
            if (down)
                PressKey(virtualKeys[i]);
            else
                ReleaseKey(virtualKeys[i]);
        }
}

// A scan code for the key message's lParam; the layer's layout does not need it.
UINT ScanCodeOf(UINT virtualKey)
{
    // Keeps the low seven bits: VK_LEFT (0x25) stays 0x25, VK_F17 (0x80) becomes 0.
    return virtualKey & 0x7F;
}

} // namespace

void Pump()
{
    PumpMessages();
}

void MoveMouse(int x, int y)
{
    Detail::RawMouseMove(POINT{x, y});
    Pump();
}

void PressButton(Detail::MouseButton button)
{
    // The button event carries no position of its own here, so it lands where the pointer was last
    // put; call MoveMouse first.
    Detail::RawMouseButton(Cursor(), button, true);
    Pump();
}

void ReleaseButton(Detail::MouseButton button)
{
    Detail::RawMouseButton(Cursor(), button, false);
    Pump();
}

void Click(int x, int y, Detail::MouseButton button)
{
    MoveMouse(x, y);
    PressButton(button);
    ReleaseButton(button);
}

void ClickHappenedAt(int x, int y, DWORD time)
{
    MoveMouse(x, y);
    // Press and release carry the same given time; the move before them has none.
    Detail::RawMouseButton(Cursor(), Detail::MouseButton::Left, true, time);
    Pump();
    Detail::RawMouseButton(Cursor(), Detail::MouseButton::Left, false, time);
    Pump();
}

void TurnWheel(int notches, bool horizontal)
{
    Detail::RawMouseWheel(Cursor(), notches * WHEEL_DELTA, horizontal);
    Pump();
}

void PressKey(UINT virtualKey)
{
    Detail::RawKeyEvent(virtualKey, ScanCodeOf(virtualKey), true, false, nullptr);
    Pump();
}

void ReleaseKey(UINT virtualKey)
{
    Detail::RawKeyEvent(virtualKey, ScanCodeOf(virtualKey), false, false, nullptr);
    Pump();
}

void TypeKey(UINT virtualKey, UINT modifiers)
{
    // The modifiers must be down before the key and up after it, since RawKeyEvent reads their
    // state for each key.
    Modifiers(modifiers, true);
    PressKey(virtualKey);
    ReleaseKey(virtualKey);
    Modifiers(modifiers, false);
}

void TypeText(const std::string& utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: 0x41 is one byte, 0xC3 two, 0xE2 three, 0xF0 four.
        // substr stops at the end of a cut-off string.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        const std::string character = utf8.substr(i, length);
        i += length;
        const std::int16_t key = length == 1 ? VkKeyScanA(static_cast<char>(lead)) : -1;
        // 'A' scans as 0x141, so key 0x41 is typed with Shift. Results with 0x200 need Control and
        // go as VK_PACKET instead, '\n' among them.
        if (key != -1 && (key & 0x200) == 0) {
            TypeKey(static_cast<UINT>(key & 0xFF), (key & 0x100) ? kShift : 0);
            continue;
        }
        Detail::RawKeyEvent(VK_PACKET, 0, true, false, character.c_str());
        Pump();
        Detail::RawKeyEvent(VK_PACKET, 0, false, false, nullptr);
        Pump();
    }
}

void UseInjectedClock(ULONGLONG start)
{
    // Set before the source is installed, so the first reading is already start.
    g_now.store(start);
    SetTickSource(InjectedClock);
}

void AdvanceClock(ULONGLONG milliseconds)
{
    // The time moves first, so the messages pumped next are handled at the new time.
    g_now.fetch_add(milliseconds);
    Pump();
}

void RestoreClock()
{
    SetTickSource(nullptr);
}

} // namespace Tessik::Win::Injector
