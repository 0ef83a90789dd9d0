// How the GUI reaches the window layer: DPI rules and the conversion between logical pixels (96 per
// inch, what widgets and windows store) and device pixels, window geometry in logical pixels (top-level
// screen positions are exchanged while the thread is DPI unaware), the window property that finds a
// widget from its window, and small services (z-order, styles, keys, cursors, colours).
#pragma once

#include "core/Color.h"
#include "core/Geometry.h"
#include "gui/Events.h"
#include "gui/PlatformShims.h"
#include "platform/win/Dpi.h"

#include <array>
#include <cstdint>
#include <string>

namespace Tessik::GUI {

class CWidgetBase;
class INativeEvent;

// This library's module: class and property names start with its address.
Win::HINSTANCE GetLibraryInstance();

// DPI.
bool IsThreadDpiAware();
bool IsThreadDpiAwareWithoutPerMonitorV2();
// The previous context; null when there is no table or no context was given.
Win::DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT context);
// 96 when nothing better is known.
Win::UINT GetWindowDpi(Win::HWND window);
double GetWindowScaleFactor(Win::HWND window);
double GetScaleFactorOrOne(Win::HWND window);

// Switches the thread to the DPI-unaware context for its lifetime.
class CDpiUnawareScope
{
public:
    CDpiUnawareScope();
    ~CDpiUnawareScope();
    CDpiUnawareScope(const CDpiUnawareScope&) = delete;
    CDpiUnawareScope& operator=(const CDpiUnawareScope&) = delete;

private:
    Win::DPI_AWARENESS_CONTEXT m_previous;
};

// Rounds half away from zero.
int RoundHalfAway(double value);
// By the window's DPI / 96 for a DPI-aware thread; unchanged otherwise or at a factor of 1.
Core::C2DPoint ToDevicePixels(Win::HWND window, const Core::C2DPoint& point);
Core::C2DSize ToDevicePixels(Win::HWND window, const Core::C2DSize& size);
Core::C2DPoint ToLogicalPixels(Win::HWND window, const Core::C2DPoint& point);
Core::C2DSize ToLogicalPixels(Win::HWND window, const Core::C2DSize& size);
Core::C2DRectangle ToLogicalRectangle(Win::HWND window, const Core::C2DRectangle& rectangle);
int ScaleToDevice(Win::HWND window, int value);
// The same rules for a given factor.
Core::C2DPoint ScaleToDevice(const Core::C2DPoint& point, double factor);
Core::C2DSize ScaleToDevice(const Core::C2DSize& size, double factor);
Core::C2DPoint ScaleToLogical(const Core::C2DPoint& point, double factor);
// Left and top rounded down, right and bottom up, so the result covers the logical rectangle.
Core::C2DRectangle ScaleRectangleOutward(const Core::C2DRectangle& rectangle, double xFactor, double yFactor);
// The window's factor, or device / logical when the host sized the window off the DPI (0.25 px or more).
double GetEffectiveScaleFactorX(Win::HWND window, int logicalWidth);
double GetEffectiveScaleFactorY(Win::HWND window, int logicalHeight);
int GetLogicalSystemMetric(int index);
// Where the system really puts a window that the framework places at the logical screen point (what
// popup menus need): a hidden 1x1 probe window tells, for a DPI-aware thread.
Core::C2DPoint ProbeDeviceScreenPosition(const Core::C2DPoint& point);
void EnableNonClientDpiScaling(Win::HWND window);
void AdjustWindowRectForDpi(Win::HWND window, Win::RECT& rectangle, int dpi);

// Geometry, logical pixels.
Core::C2DPoint GetLogicalScreenPosition(Win::HWND window);
void SetWindowScreenPosition(Win::HWND window, const Core::C2DPoint& point);
Core::C2DPoint GetChildPositionInParent(Win::HWND window);
void MoveChildWindowBy(Win::HWND window, const Core::C2DPoint& offset);
void SetChildWindowPosition(Win::HWND window, const Core::C2DPoint& point);
Core::C2DSize GetLogicalOuterSize(Win::HWND window);
void SetLogicalClientSize(Win::HWND window, const Core::C2DSize& size);
void SetDeviceClientSize(Win::HWND window, const Core::C2DSize& size);
// The client area within the outer size, by the frame of the window's styles at 96 DPI.
Core::C2DRectangle GetClientRectangleForOuterSize(Win::HWND window, const Core::C2DSize& outerSize);
// Outer size for a child window, client size for a top-level one.
Core::C2DSize GetLogicalWindowSize(Win::HWND window);
Core::C2DSize GetDeviceWindowSize(Win::HWND window);
// (0, 0) for a window that is not a child with a parent.
Core::C2DPoint GetPositionInParent(Win::HWND window);
void MoveWindowBy(Win::HWND window, const Core::C2DPoint& offset);
void SetLogicalOuterSize(Win::HWND window, const Core::C2DSize& size);
Core::C2DSize GetLogicalClientSize(Win::HWND window);
// The client area's place and size within the window rectangle; empty for a null window.
Core::C2DRectangle GetClientRectangleInWindow(Win::HWND window);
Core::C2DPoint GetCursorScreenPosition();
void ScreenToClientLogical(Win::HWND window, Core::C2DPoint& point);
void ClientToScreenLogical(Win::HWND window, Core::C2DPoint& point);
// The top-left at which the rectangle lies inside the virtual screen (the left and top rules win).
Core::C2DPoint ClampToVirtualScreen(const Core::C2DRectangle& rectangle);
// Whether the window takes the mouse at the logical client point (WM_NCHITTEST is not HTTRANSPARENT).
bool HitTestWindowPoint(Win::HWND window, const Core::C2DPoint& point);

// Relations, z-order and state.
bool IsChildWindow(Win::HWND window);
bool HasWindowStyle(Win::HWND window, Win::DWORD mask);
void SetWindowStyleBits(Win::HWND window, Win::DWORD mask, bool on);
void SetWindowExStyleBits(Win::HWND window, Win::DWORD mask, bool on);
bool IsLayeredOff(Win::HWND window);
void MakeWindowTopMost(Win::HWND window);
bool IsMessageOnlyWindow(Win::HWND window);
void SetWindowTextUtf8(Win::HWND window, const char* text);
std::string GetWindowTextUtf8(Win::HWND window);
// The window itself or its first ancestor without WS_CHILD; null when the parents run out.
Win::HWND GetTopLevelAncestor(Win::HWND window);
void BringWindowToFront(Win::HWND window);
void SendWindowToBack(Win::HWND window);
void PlaceWindowAfter(Win::HWND window, Win::HWND insertAfter);
void PlaceWindowAbove(Win::HWND window, Win::HWND other);
// Alpha = opacity x 255 truncated; from 255 on the layered style is removed.
void SetLayeredWindowOpacity(Win::HWND window, float opacity);
void SendNativeEventToWindow(Win::HWND window, INativeEvent& event);
// Null window: false.
bool HasNativeFocus(Win::HWND window);
// True gives the window the focus; false takes it away only when the window has it.
void SetNativeFocus(Win::HWND window, bool focus);
// Clamped to [0, 1]; not a number counts as opaque.
float ClampOpacityToUnit(float opacity);

// The widget stored on a window; null for a handle that is not a window.
void SetWidgetProperty(Win::HWND window, CWidgetBase* widget);
CWidgetBase* GetWidgetOfWindow(Win::HWND window);
// The top-level window object of a window (its own property, apart from the widget's).
void SetWindowObjectProperty(Win::HWND window, void* object);
void* GetWindowObjectOfWindow(Win::HWND window);
bool IsNullWindow(Win::HWND window);
void SetNullWindow(Win::HWND window, bool isNull);

// Keys, cursors, colours.
Keys::EVirtualKey VirtualKeyToKeyCode(Win::UINT virtualKey);
// 0 Alt, 1 Shift, 2 no key, 3 Ctrl.
bool IsModifierKeyPressed(int modifier);
// 0 to 12 the system cursors, 13 the open hand; other indices none.
Win::HCURSOR GetSystemCursor(int index);
// The open hand, made once per process; null when it could not be made.
Win::HCURSOR GetOpenHandCursor();
std::array<std::uint8_t, 328> MakeOpenHandCursorFile();
void SetCursorIfChanged(Win::HCURSOR cursor);
// Kind 0 the window text, 1 to 3 the window background, others black.
Core::CColor GetSystemColorOfKind(int kind);
void GetSystemColor(Core::CColor& color, int kind);

// A message box with up to four buttons of the caller's own (default button 1-based, 0 or less for none).
struct CCustomMessageBox : CMessageBoxDescription
{
    // The index of the button pressed, -1 when the box closed without one.
    int Show() const;
};

} // namespace Tessik::GUI
