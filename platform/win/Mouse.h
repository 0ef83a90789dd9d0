// Mouse messages, their parameters and the mouse services: tracking (hover, leave), hit testing over the
// layer's windows, double-click and hover metrics.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

// Key and button flags in the wParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// High word of the wParam of the X-button messages.
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;

constexpr int WHEEL_DELTA = 120;

constexpr int GET_X_LPARAM(LPARAM lParam)
{
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr int GET_Y_LPARAM(LPARAM lParam)
{
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
}
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wParam)
{
    return static_cast<short>(HIWORD(wParam));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wParam)
{
    return LOWORD(wParam);
}
constexpr WORD GET_XBUTTON_WPARAM(WPARAM wParam)
{
    return HIWORD(wParam);
}

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT
{
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// The hover time HOVER_DEFAULT stands for, and the hover rectangle's size (centred on the pointer).
constexpr UINT kDefaultHoverTime = 400;
constexpr int kHoverRectangleSize = 4;

// One request at a time per thread: WM_MOUSELEAVE when the pointer leaves the window (at once when it is
// not over it), WM_MOUSEHOVER when it rests inside the hover rectangle for the hover time. Both end the
// request they answer.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

// The deepest visible window of the calling thread under the screen point, skipping disabled children
// and windows answering HTTRANSPARENT to WM_NCHITTEST.
HWND WindowFromPoint(POINT point);

constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
// The child of parent (one level only) containing the point in parent's client coordinates, parent
// itself when no child does, null when the point lies outside parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);

} // namespace Tessik::Win
