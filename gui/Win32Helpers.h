// How the GUI reaches the window layer: DPI rules and the conversion between logical pixels (96 per
// inch, what widgets and windows store) and device pixels, window geometry in logical pixels (top-level
// screen positions are exchanged while the thread is DPI unaware), the window property that finds a
// widget from its window, and small services (z-order, styles, keys, cursors, colours).
#pragma once

#include "core/Color.h"
#include "core/Geometry.h"
#include "gui/Events.h"
#include "platform/win/Dpi.h"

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
class CDpiUnawareScope {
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
// The window itself or its first ancestor without WS_CHILD; null when the parents run out.
Win::HWND GetTopLevelAncestor(Win::HWND window);
void BringWindowToFront(Win::HWND window);
void SendWindowToBack(Win::HWND window);
void PlaceWindowAfter(Win::HWND window, Win::HWND insertAfter);
void PlaceWindowAbove(Win::HWND window, Win::HWND other);
void SendNativeEventToWindow(Win::HWND window, INativeEvent& event);
// Null window: false.
bool HasNativeFocus(Win::HWND window);

// The widget stored on a window; null for a handle that is not a window.
void SetWidgetProperty(Win::HWND window, CWidgetBase* widget);
CWidgetBase* GetWidgetOfWindow(Win::HWND window);
bool IsNullWindow(Win::HWND window);
void SetNullWindow(Win::HWND window, bool isNull);

// Keys, cursors, colours.
Keys::EVirtualKey VirtualKeyToKeyCode(Win::UINT virtualKey);
// 0 Alt, 1 Shift, 2 no key, 3 Ctrl.
bool IsModifierKeyPressed(int modifier);
// 0 to 12 the system cursors; other indices none.
Win::HCURSOR GetSystemCursor(int index);
void SetCursorIfChanged(Win::HCURSOR cursor);
// Kind 0 the window text, 1 to 3 the window background, others black.
Core::CColor GetSystemColorOfKind(int kind);
void GetSystemColor(Core::CColor& color, int kind);

// A message box with up to four buttons of the caller's own.
struct CCustomMessageBox {
    Win::HWND owner = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
    const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    int buttonsCount = 0;
    // 1-based; 0 or less for none.
    int defaultButton = 0;
    // 1 information, 2 error, 3 warning, others none.
    int iconKind = 0;

    // The index of the button pressed, -1 when the box closed without one.
    int Show() const;
};

} // namespace Tessik::GUI
