/*
 * Holds the process's picture of keyboard, mouse and screens and answers queries from it.
 * RecordKey, SetKeyboardState, SetCursorPos, SwapMouseButton and SetScreenRects write the shared
 * state; the query functions read it under the same mutex. Size metrics are the exception: they
 * are scaled by DPI and do not touch that state.
 */
#include "platform/win/Input.h"

#include "platform/win/Dpi.h"

#include <cstring>
#include <mutex>

namespace Tessik::Win {

namespace {

struct InputState
{
    std::mutex mutex;
    // Bit 0x80 means down and bit 0x01 is the toggle, which flips on each new press.
    BYTE keys[256] = {};
    // Has only the down bit, and RecordKey gives it an index of its own, so one event can update
    // different entries in the two tables.
    BYTE asyncKeys[256] = {};
    bool swapped = false;
    RECT virtualScreen;
    RECT primaryScreen;
    POINT cursor;
};

InputState& InputStates()
{
    // Allocated once and not deleted, so calls made during static destruction at exit still find a
    // live mutex.
    static InputState* state = new InputState;
    return *state;
}

std::int16_t KeyBits(BYTE entry)
{
    // Moves the down bit to the sign bit of the result: entry 0x81 becomes 0x8001, which callers
    // can test as negative.
    return static_cast<std::int16_t>(((entry & 0x80) ? 0x8000 : 0) | (entry & 0x01));
}

} // namespace

std::int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    return KeyBits(state.keys[virtualKey]);
}

std::int16_t GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    return (state.asyncKeys[virtualKey] & 0x80) ? static_cast<std::int16_t>(0x8000) : 0;
}

namespace Detail {

bool RecordKey(int virtualKey, bool down, int asyncKey)
{
    if (virtualKey < 0 || virtualKey > 255 || asyncKey < 0 || asyncKey > 255)
        return false;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    BYTE& entry = state.keys[virtualKey];
    const bool wasDown = (entry & 0x80) != 0;
    // Only the change from up to down flips the toggle; auto-repeat leaves the entry alone. From
    // 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
    if (down && !wasDown)
        entry = static_cast<BYTE>((entry ^ 0x01) | 0x80);
    else if (!down)
        entry = static_cast<BYTE>(entry & 0x01);
    state.asyncKeys[asyncKey] = down ? 0x80 : 0;
    // The state before this event, so a caller can tell a repeated key-down from a first one.
    return wasDown;
}

int UnscaledSizeMetric(int index, bool* isSize)
{
    int value = 0;
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        value = 17;
        break;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        value = 4;
        break;
    // The flag, not the returned 0, tells the caller that the index is no size metric.
    default:
        *isSize = false;
        return 0;
    }
    *isSize = true;
    return value;
}

} // namespace Detail

BOOL GetKeyboardState(BYTE* keys)
{
    if (!keys)
        return FALSE;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memcpy(keys, state.keys, sizeof state.keys);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys)
{
    if (!keys)
        return FALSE;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memcpy(state.keys, keys, sizeof state.keys);
    // The asynchronous table follows the new state but drops the toggle bits, so both tables agree
    // on what is down.
    for (int i = 0; i < 256; ++i)
        state.asyncKeys[i] = keys[i] & 0x80;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    bool isSize = false;
    // Called only to classify the index; the unscaled value is dropped because the DPI call below
    // supplies the result.
    Detail::UnscaledSizeMetric(index, &isSize);
    if (isSize) {
        // Aware threads see sizes at the system DPI, unaware ones at 96 (the system scales for them).
        return GetSystemMetricsForDpi(index, GetDpiForSystem());
    }
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    switch (index) {
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 5;
    case SM_CXSCREEN:
        return state.primaryScreen.right - state.primaryScreen.left;
    case SM_CYSCREEN:
        return state.primaryScreen.bottom - state.primaryScreen.top;
    case SM_SWAPBUTTON:
        return state.swapped ? 1 : 0;
    case SM_XVIRTUALSCREEN:
        // May be negative: with a virtual screen from -1920 to 1920, the left edge is -1920 and
        // the width 3840.
        return state.virtualScreen.left;
    case SM_YVIRTUALSCREEN:
        return state.virtualScreen.top;
    case SM_CXVIRTUALSCREEN:
        return state.virtualScreen.right - state.virtualScreen.left;
    case SM_CYVIRTUALSCREEN:
        return state.virtualScreen.bottom - state.virtualScreen.top;
    default:
        return 0;
    }
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    *point = state.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.cursor = POINT{x, y};
    return TRUE;
}

BOOL SwapMouseButton(BOOL swap)
{
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Read before the overwrite, since the call answers the previous setting and not whether it
    // succeeded.
    const bool previous = state.swapped;
    state.swapped = swap != FALSE;
    return previous ? TRUE : FALSE;
}

void SetScreenRects(const RECT& virtualScreen, const RECT& primaryScreen)
{
    InputState& state = InputStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.virtualScreen = virtualScreen;
    state.primaryScreen = primaryScreen;
}

} // namespace Tessik::Win
