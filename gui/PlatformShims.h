// The thin free functions through which the framework reaches the window layer's services without
// touching native handles itself: message boxes, window tree, sizes, positions and opacity.
#pragma once

#include "core/Geometry.h"
#include "core/MessageBoxProvider.h"
#include "platform/win/Types.h"

namespace Tessik::GUI {

using NativeWindow = Win::HWND;

// Modal boxes with the error, information or warning icon; the button pressed (0 when none could be shown).
int ShowErrorMessageBox(NativeWindow window, const char* text, const char* caption);
int ShowInformationMessageBox(NativeWindow window, const char* text, const char* caption);
int ShowWarningMessageBox(NativeWindow window, const char* text, const char* caption);

struct CMessageBoxDescription
{
    NativeWindow owner = nullptr;
    const char* text = nullptr;
    const char* caption = nullptr;
    const char* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
    int buttonsCount = 0;
    int defaultButton = 0;
    // 1 information, 2 error, 3 warning, others none.
    int iconType = 0;
};

// A box with up to four buttons of its own; the index of the button pressed, or -1.
int ShowCustomMessageBox(const CMessageBoxDescription& description);

// The last active pop-up of the active window, or null when no window is active.
NativeWindow GetActiveWindowForDialogs();
// The pointer position in screen coordinates.
void GetMousePosition(Core::C2DPoint& point);

// The parent when the window is a child window, else null.
NativeWindow GetParentWindow(NativeWindow window);
// The window's DPI / 96 for a DPI-aware thread; 1.0 otherwise and for a null window.
double GetScaleFactor(NativeWindow window);
// Device pixels: the outer size of a child window, the client size of a top-level window.
void GetWindowSize(Core::C2DSize& size, NativeWindow window);
void GetWindowLogicalOuterSize(Core::C2DSize& size, NativeWindow window);
// Screen position of the window's top-left corner.
void GetWindowPosition(Core::C2DPoint& point, NativeWindow window);
void ScreenToClient(NativeWindow window, Core::C2DPoint& point);
void ClientToScreen(NativeWindow window, Core::C2DPoint& point);
// Re-parents a child window; top-level windows are left alone.
void SetParentWindow(NativeWindow window, NativeWindow parent);
// A child window gets the size; a top-level window a frame whose client area has it. Never moves.
void SetWindowSize(NativeWindow window, const Core::C2DSize& size);
// True when the window lacks the layered style.
bool IsWindowOpaque(NativeWindow window);
// Alpha = opacity x 255 truncated; above 254 the layered style is removed.
void SetWindowOpacity(NativeWindow window, float opacity);

// Framework key codes 0 Alt, 1 Shift, 3 Control; any other key is never down. Key 0 reads the
// asynchronous state while SetAsynchronousAltKeyState asks for it.
bool IsKeyPressed(int key);
void SetAsynchronousAltKeyState(bool asynchronous);
// 0 primary, 1 secondary (exchanged when the system swaps them), 2 middle, 3 and 4 the extra buttons.
bool IsMouseButtonPressed(int button);
// The top-left position at which the rectangle lies inside the virtual screen.
void ClipToVirtualScreen(Core::C2DPoint& point, const Core::C2DRectangle& rectangle);

// Cursors. Standard indices 0 arrow, 1 hand, 2 cross, 3 wait, 4 up arrow, 5 move, 6 west-east,
// 7 north-south, 8 north-west to south-east, 9 north-east to south-west, 10 not allowed, 11 working in
// the background, 12 text I-beam; other indices give null.
Win::HCURSOR GetCurrentCursor();
// Makes the cursor current unless it already is.
void SetCurrentCursor(Win::HCURSOR cursor);
Win::HCURSOR GetStandardCursor(int index);
// Null for a null path or a file that is not a cursor.
Win::HCURSOR LoadCursorFromFile(const char* path);

// The logical size of the window: the outer size of a child window, the client size of a top-level one.
void GetWidgetOrWindowSize(Core::C2DSize& size, NativeWindow window);

// Device pixels to logical units: divided by the scale and rounded half away from zero.
int DeviceToLogical(int pixels, double scale);

// The core's message boxes (its reports) shown through the functions above; the editor installs it
// with Core::SetMessageBoxProvider.
Core::IMessageBoxProvider& GetPlatformMessageBoxes();

} // namespace Tessik::GUI
