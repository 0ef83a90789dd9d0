#include "platform/win/Input.h"

#include <cstring>
#include <mutex>

namespace Tessik::Win {

namespace {

struct InputState {
    std::mutex mutex;
    BYTE keys[256] = {};
    bool swapped = false;
    RECT virtualScreen;
    RECT primaryScreen;
    POINT cursor;
};

InputState& State()
{
    static InputState* state = new InputState;
    return *state;
}

std::int16_t KeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return (state.keys[virtualKey] & 0x80) ? static_cast<std::int16_t>(0x8000) : 0;
}

} // namespace

std::int16_t GetKeyState(int virtualKey)
{
    return KeyState(virtualKey);
}

std::int16_t GetAsyncKeyState(int virtualKey)
{
    return KeyState(virtualKey);
}

BOOL GetKeyboardState(BYTE* keys)
{
    if (!keys)
        return FALSE;
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memcpy(keys, state.keys, sizeof state.keys);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys)
{
    if (!keys)
        return FALSE;
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::memcpy(state.keys, keys, sizeof state.keys);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    switch (index) {
    case SM_CXSCREEN: return state.primaryScreen.right - state.primaryScreen.left;
    case SM_CYSCREEN: return state.primaryScreen.bottom - state.primaryScreen.top;
    case SM_SWAPBUTTON: return state.swapped ? 1 : 0;
    case SM_XVIRTUALSCREEN: return state.virtualScreen.left;
    case SM_YVIRTUALSCREEN: return state.virtualScreen.top;
    case SM_CXVIRTUALSCREEN: return state.virtualScreen.right - state.virtualScreen.left;
    case SM_CYVIRTUALSCREEN: return state.virtualScreen.bottom - state.virtualScreen.top;
    default: return 0;
    }
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    *point = state.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.cursor = POINT{x, y};
    return TRUE;
}

BOOL SwapMouseButton(BOOL swap)
{
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const bool previous = state.swapped;
    state.swapped = swap != FALSE;
    return previous ? TRUE : FALSE;
}

void SetScreenRects(const RECT& virtualScreen, const RECT& primaryScreen)
{
    InputState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.virtualScreen = virtualScreen;
    state.primaryScreen = primaryScreen;
}

} // namespace Tessik::Win
