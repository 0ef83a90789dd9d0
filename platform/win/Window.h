// Windows of the layer: classes registered per module, creation and destruction with the Win32 message
// order, window procedures and subclassing, window longs, properties, relations, z-order, geometry and
// the shown/enabled states. Needs no display: a later back end maps the windows that must be seen.
#pragma once

#include "platform/win/Error.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

// Classes. A name is looked up without regard to ASCII case, together with the module instance.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out);
int GetClassNameA(HWND window, LPSTR buffer, int bufferSize);

// Creation: WM_NCCREATE, WM_CREATE (-1 refuses the window), then WM_SIZE and WM_MOVE, all inside the
// call; WM_SHOWWINDOW follows for WS_VISIBLE. A parent without WS_CHILD becomes the owner (its root);
// HWND_MESSAGE as parent makes a message-only window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Only the owning thread may destroy: owned windows first, then WM_DESTROY to the window and its
// children, WM_NCDESTROY to the children and last to the window. Posted messages and timers go with it.
BOOL DestroyWindow(HWND window);
// Not in Win32: moves a window of another thread, its descendants and the windows they own to the calling
// thread, with their timers, posted messages and the messages sent to them that wait, so that this thread may
// destroy them (a host that closes an editor on another thread than the one that opened it, which may have
// ended: the windows of an ended thread wait for this). The caller keeps the former thread out of the layer
// meanwhile. Their screen windows go through the display connection that made them, which closes once it
// shows nothing more: the top-level windows among them come hidden.
BOOL AdoptWindowTree(HWND window);
BOOL IsWindow(HWND window);

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window longs (GWLP_WNDPROC replaces the procedure: subclassing). Texts are UTF-8 in both forms.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// Properties by name or atom (names compared without regard to ASCII case).
BOOL SetPropA(HWND window, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND window, LPCSTR name);
HANDLE RemovePropA(HWND window, LPCSTR name);

// Titles, through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize);
int GetWindowTextLengthA(HWND window);

// Relations. Children are kept in z-order, topmost first; a new child goes to the bottom, a new
// top-level window to the top.
HWND GetParent(HWND window);
HWND SetParent(HWND window, HWND newParent);
HWND GetWindow(HWND window, UINT relation);
HWND GetAncestor(HWND window, UINT relation);
BOOL IsChild(HWND parent, HWND window);
HWND GetTopWindow(HWND window);

// Geometry. The layer draws no frames (on Linux decorations belong to the window manager): the client
// area is the whole window.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

// Activation, per thread: WM_ACTIVATE (WA_INACTIVE to the old window, WA_ACTIVE to the new one).
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// The owned window that was active last, or the window itself.
HWND GetLastActivePopup(HWND window);

// System colours: the layer's plain scheme, black text on white.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
DWORD GetSysColor(int index);

// Layered windows: alpha kept for the back end; requires WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

// Global atoms, used as property and class names.
ATOM GlobalAddAtomA(LPCSTR name);
ATOM GlobalFindAtomA(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int bufferSize);

} // namespace Tessik::Win
