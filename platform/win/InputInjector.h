// Synthetic input for tests: every call goes through the raw input entry the display back end uses
// (hit testing, capture, focus, then messages) and then pumps the calling thread's messages (peek,
// translate, dispatch) as the back end does after reading its events. Not a Win32 interface.
#pragma once

#include "platform/win/RawInput.h"
#include "platform/win/Types.h"

#include <string>

namespace Tessik::Win::Injector {

void MoveMouse(int x, int y);
void PressButton(Detail::MouseButton button = Detail::MouseButton::Left);
void ReleaseButton(Detail::MouseButton button = Detail::MouseButton::Left);
// Move, press, release.
void Click(int x, int y, Detail::MouseButton button = Detail::MouseButton::Left);
// A click that happened at time (the source's milliseconds) and is read now, as a busy thread reads one late.
void ClickHappenedAt(int x, int y, DWORD time);
void TurnWheel(int notches, bool horizontal = false);

// Modifiers held around a key.
constexpr UINT kShift = 1;
constexpr UINT kControl = 2;
constexpr UINT kAlt = 4;
void PressKey(UINT virtualKey);
void ReleaseKey(UINT virtualKey);
void TypeKey(UINT virtualKey, UINT modifiers = 0);
// Each character as its key on the layer's layout (with Shift where needed), others as VK_PACKET.
void TypeText(const std::string& utf8);

// The layer's clock: the injector's own, starting at start ms, until RestoreClock.
void UseInjectedClock(ULONGLONG start);
void AdvanceClock(ULONGLONG milliseconds);
void RestoreClock();

// Dispatches every waiting message of the calling thread, painting included.
void Pump();

} // namespace Tessik::Win::Injector
