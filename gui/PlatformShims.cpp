/*
 * Forwards framework requests to Win32-style calls and converts between the two sides: void
 * pointers to window handles, small framework codes to system constants, device pixels to logical
 * units. Functions that may meet a framework widget look it up with GetWidgetOfWindow first and
 * let it answer or act; a plain window is handled through its handle. Sizes depend on
 * IsChildWindow, since a child window is measured by its outer rectangle and a top-level one by
 * its client area. The one value kept between calls is the flag that picks how the Alt key is
 * read.
 */
#include "gui/PlatformShims.h"
#include "gui/WidgetBase.h"
#include "gui/Win32Helpers.h"

#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace Tessik::GUI {

namespace {

// Shared body of the three standard boxes, which differ in nothing but the icon flag. With a
// single OK button the result says little more than whether a box was shown.
int ShowBox(NativeWindow window, const char* text, const char* caption, Win::UINT icon)
{
    return Win::MessageBoxA(window, text, caption, Win::MB_OK | icon);
}

// Adapter for the core, which knows owners just as void pointers. The casts are valid only if the
// caller passed a NativeWindow as owner.
class CPlatformMessageBoxes : public Core::IMessageBoxProvider
{
public:
    int ShowErrorMessageBox(void* owner, const char* text, const char* caption) override
    {
        // The GUI:: qualifier is needed: inside the class the plain name finds this member, and
        // since a window handle converts to void*, the call would recurse without end.
        return GUI::ShowErrorMessageBox(static_cast<NativeWindow>(owner), text, caption);
    }
    int ShowWarningMessageBox(void* owner, const char* text, const char* caption) override
    {
        return GUI::ShowWarningMessageBox(static_cast<NativeWindow>(owner), text, caption);
    }
    int ShowInformationMessageBox(void* owner, const char* text, const char* caption) override
    {
        return GUI::ShowInformationMessageBox(static_cast<NativeWindow>(owner), text, caption);
    }
};

} // namespace

int ShowErrorMessageBox(NativeWindow window, const char* text, const char* caption)
{
    return ShowBox(window, text, caption, Win::MB_ICONERROR);
}

int ShowInformationMessageBox(NativeWindow window, const char* text, const char* caption)
{
    return ShowBox(window, text, caption, Win::MB_ICONINFORMATION);
}

int ShowWarningMessageBox(NativeWindow window, const char* text, const char* caption)
{
    return ShowBox(window, text, caption, Win::MB_ICONWARNING);
}

int ShowCustomMessageBox(const CMessageBoxDescription& description)
{
    Win::IMessageBoxProvider* provider = Win::GetMessageBoxProvider();
    // Without a provider the answer is the same -1 as for a box closed without one of its buttons,
    // so callers can't tell the two apart.
    if (!provider)
        return -1;
    std::string labels;
    // Clamped to 0..4 because the description's array has four entries; a count of 7 reads four
    // labels, a negative one none.
    const int count = description.buttonsCount < 0 ? 0 : (description.buttonsCount > 4 ? 4 : description.buttonsCount);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            labels += '\n';
        // Labels travel as one string separated by line feeds, so "Yes" and "No" become "Yes\nNo".
        // A line break inside a label is turned into a space, or it would be taken for the start
        // of another button. A null label stays as an empty entry, which keeps the later indices
        // in place.
        std::string label = description.buttons[i] ? description.buttons[i] : "";
        for (char& c : label)
            if (c == '\n' || c == '\r')
                c = ' ';
        labels += label;
    }
    // The limit applies to the joined string, separators included, so it is the last labels that
    // get shortened or dropped.
    if (labels.size() > 259)
        labels.resize(259);
    Win::UINT icon = 0;
    switch (description.iconType) {
    case 1:
        icon = Win::MB_ICONINFORMATION;
        break;
    case 2:
        icon = Win::MB_ICONERROR;
        break;
    case 3:
        icon = Win::MB_ICONWARNING;
        break;
    default:
        break;
    }
    // Null text and caption are replaced by empty strings; the default button is passed on as
    // given.
    const int answer = provider->ShowCustomMessageBox(
        description.owner, description.text ? description.text : "", description.caption ? description.caption : "",
        icon | Win::MB_CUSTOMBUTTONS, labels.c_str(), description.defaultButton);
    // Turns the answer into the zero-based index of the button. IDOK counts as the first button,
    // as IDCUSTOM1 does.
    switch (answer) {
    case Win::IDOK:
    case Win::IDCUSTOM1:
        return 0;
    case Win::IDCUSTOM2:
        return 1;
    case Win::IDCUSTOM3:
        return 2;
    case Win::IDCUSTOM4:
        return 3;
    default:
        return -1;
    }
}

NativeWindow GetActiveWindowForDialogs()
{
    const NativeWindow active = Win::GetActiveWindow();
    // With no pop-up open, GetLastActivePopup returns the window itself, so a dialog is owned by
    // whatever is topmost in that chain.
    return active ? Win::GetLastActivePopup(active) : nullptr;
}

void GetMousePosition(Core::C2DPoint& point)
{
    Win::POINT p;
    point = Win::GetCursorPos(&p) ? Core::C2DPoint(p.x, p.y) : Core::C2DPoint();
}

NativeWindow GetParentWindow(NativeWindow window)
{
    // GetParent on a top-level window would return its owner; the child test keeps an owner from
    // being reported as a parent.
    return window && IsChildWindow(window) ? Win::GetParent(window) : nullptr;
}

double GetScaleFactor(NativeWindow window)
{
    return GetScaleFactorOrOne(window);
}

namespace {
// Atomic, so that one thread can switch it while another is in IsKeyPressed.
std::atomic<bool> g_asynchronousAlt{false};
}

bool IsKeyPressed(int key)
{
    int virtualKey;
    switch (key) {
    case 0:
        virtualKey = Win::VK_MENU;
        break;
    case 1:
        virtualKey = Win::VK_SHIFT;
        break;
    case 3:
        virtualKey = Win::VK_CONTROL;
        break;
    default:
        return false;
    }
    // GetKeyState follows the input messages this thread has taken from its queue,
    // GetAsyncKeyState the key at this moment. The flag affects key 0 alone.
    const std::int16_t state =
        key == 0 && g_asynchronousAlt ? Win::GetAsyncKeyState(virtualKey) : Win::GetKeyState(virtualKey);
    // The top bit of the 16-bit state means down, which makes the value negative. The lowest bit
    // is a toggle: 0x0001 is positive and counts as up.
    return state < 0;
}

void SetAsynchronousAltKeyState(bool asynchronous)
{
    g_asynchronousAlt = asynchronous;
}

bool IsMouseButtonPressed(int button)
{
    // GetAsyncKeyState reports physical buttons and ignores the swap setting, so the mapping is
    // done here: with swapped buttons, button 0 reads VK_RBUTTON.
    const bool swapped = Win::GetSystemMetrics(Win::SM_SWAPBUTTON) != 0;
    int virtualKey;
    switch (button) {
    case 0:
        virtualKey = swapped ? Win::VK_RBUTTON : Win::VK_LBUTTON;
        break;
    case 1:
        virtualKey = swapped ? Win::VK_LBUTTON : Win::VK_RBUTTON;
        break;
    case 2:
        virtualKey = Win::VK_MBUTTON;
        break;
    case 3:
        virtualKey = Win::VK_XBUTTON1;
        break;
    case 4:
        virtualKey = Win::VK_XBUTTON2;
        break;
    default:
        return false;
    }
    return Win::GetAsyncKeyState(virtualKey) < 0;
}

void ClipToVirtualScreen(Core::C2DPoint& point, const Core::C2DRectangle& rectangle)
{
    // The origin can be negative, when a monitor stands left of or above the primary one.
    const int left = Win::GetSystemMetrics(Win::SM_XVIRTUALSCREEN);
    const int top = Win::GetSystemMetrics(Win::SM_YVIRTUALSCREEN);
    const int width = Win::GetSystemMetrics(Win::SM_CXVIRTUALSCREEN);
    const int height = Win::GetSystemMetrics(Win::SM_CYVIRTUALSCREEN);
    // Capping the size at the screen's keeps the far limit from falling before the near edge. A
    // rectangle wider than the screen gets w = width, so its limit is left itself and it starts at
    // the left edge. With left -1920, width 3840 and a rectangle 400 wide at x 1800, the limit is
    // 1520 and x becomes 1520.
    const int w = std::min(width, rectangle.width);
    const int h = std::min(height, rectangle.height);
    int x = rectangle.x;
    if (x > left + width - w)
        x = left + width - w;
    if (rectangle.x < left)
        x = left;
    int y = rectangle.y;
    if (y > top + height - h)
        y = top + height - h;
    if (rectangle.y < top)
        y = top;
    point = Core::C2DPoint(x, y);
}

Win::HCURSOR GetCurrentCursor()
{
    return Win::GetCursor();
}

void SetCurrentCursor(Win::HCURSOR cursor)
{
    if (Win::GetCursor() != cursor)
        Win::SetCursor(cursor);
}

Win::HCURSOR GetStandardCursor(int index)
{
    // The position in this table is the index callers use, so entries must not be reordered; new
    // ones go at the end.
    static const Win::LPCSTR kCursors[] = {Win::IDC_ARROW,    Win::IDC_HAND,     Win::IDC_CROSS,  Win::IDC_WAIT,
                                           Win::IDC_UPARROW,  Win::IDC_SIZEALL,  Win::IDC_SIZEWE, Win::IDC_SIZENS,
                                           Win::IDC_SIZENWSE, Win::IDC_SIZENESW, Win::IDC_NO,     Win::IDC_APPSTARTING,
                                           Win::IDC_IBEAM};
    if (index < 0 || index >= static_cast<int>(sizeof kCursors / sizeof kCursors[0]))
        return nullptr;
    // A null instance loads a shared system cursor, which the caller must not destroy.
    return Win::LoadCursorA(nullptr, kCursors[index]);
}

Win::HCURSOR LoadCursorFromFile(const char* path)
{
    return path ? Win::LoadCursorFromFileA(path) : nullptr;
}

void GetWidgetOrWindowSize(Core::C2DSize& size, NativeWindow window)
{
    // A widget reports its own size, which needs no conversion. Any other window is measured in
    // device pixels and scaled down: 300 pixels at scale 1.5 give 200.
    if (CWidgetBase* widget = GetWidgetOfWindow(window)) {
        widget->GetSize(size);
        return;
    }
    GetWindowSize(size, window);
    const double scale = GetScaleFactor(window);
    size = Core::C2DSize(DeviceToLogical(size.width, scale), DeviceToLogical(size.height, scale));
}

Core::IMessageBoxProvider& GetPlatformMessageBoxes()
{
    // Created on the first call and kept until the program ends, so the reference stays valid for
    // whoever installs it.
    static CPlatformMessageBoxes boxes;
    return boxes;
}

int DeviceToLogical(int pixels, double scale)
{
    // Goes through the point conversion so that lengths and positions round alike: 3 pixels at
    // scale 2.0 are 1.5 and give 2.
    return ScaleToLogical(Core::C2DPoint(pixels, 0), scale).x;
}

void GetWindowSize(Core::C2DSize& size, NativeWindow window)
{
    Win::RECT rect;
    const bool known = IsChildWindow(window) ? Win::GetWindowRect(window, &rect) : Win::GetClientRect(window, &rect);
    size = known ? Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top) : Core::C2DSize();
}

void GetWindowLogicalOuterSize(Core::C2DSize& size, NativeWindow window)
{
    Win::RECT rect;
    // Unlike GetWindowSize, this measures the frame of a top-level window too.
    if (!Win::GetWindowRect(window, &rect)) {
        size = Core::C2DSize();
        return;
    }
    const double scale = GetScaleFactor(window);
    size =
        Core::C2DSize(DeviceToLogical(rect.right - rect.left, scale), DeviceToLogical(rect.bottom - rect.top, scale));
}

void GetWindowPosition(Core::C2DPoint& point, NativeWindow window)
{
    Win::RECT rect;
    point = Win::GetWindowRect(window, &rect) ? Core::C2DPoint(rect.left, rect.top) : Core::C2DPoint();
}

void ScreenToClient(NativeWindow window, Core::C2DPoint& point)
{
    Win::POINT p{point.x, point.y};
    // On failure the point keeps its old value, in contrast to GetMousePosition, which resets it.
    // ClientToScreen behaves the same way.
    if (Win::ScreenToClient(window, &p))
        point = Core::C2DPoint(p.x, p.y);
}

void ClientToScreen(NativeWindow window, Core::C2DPoint& point)
{
    Win::POINT p{point.x, point.y};
    if (Win::ClientToScreen(window, &p))
        point = Core::C2DPoint(p.x, p.y);
}

void SetParentWindow(NativeWindow window, NativeWindow parent)
{
    CWidgetBase* widget = GetWidgetOfWindow(window);
    CWidgetBase* parentWidget = GetWidgetOfWindow(parent);
    // When both ends are widgets, the widget does the re-parenting itself. If either is a plain
    // window, the handle is re-parented directly, provided it is a child window.
    if (widget && parentWidget) {
        widget->SetParent(parentWidget);
        return;
    }
    if (window && IsChildWindow(window))
        Win::SetParent(window, parent);
}

void SetWindowSize(NativeWindow window, const Core::C2DSize& size)
{
    // AdjustWindowRectEx grows the rectangle outwards from the client area, so left and top turn
    // negative and the size must be taken as a difference. With borders of 8 and a top of 31, a
    // 400 x 300 client becomes -8, -31, 408, 308, a window of 416 x 339.
    Win::RECT rect{0, 0, size.width, size.height};
    if (!IsChildWindow(window))
        Win::AdjustWindowRectEx(&rect, static_cast<Win::DWORD>(Win::GetWindowLongPtrW(window, Win::GWL_STYLE)),
                                Win::FALSE, static_cast<Win::DWORD>(Win::GetWindowLongPtrW(window, Win::GWL_EXSTYLE)));
    // The zero position and null order handle are ignored because of SWP_NOMOVE and SWP_NOZORDER.
    Win::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                      Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE);
}

bool IsWindowOpaque(NativeWindow window)
{
    if (CWidgetBase* widget = GetWidgetOfWindow(window))
        return !widget->IsTransparent();
    return (static_cast<Win::DWORD>(Win::GetWindowLongPtrW(window, Win::GWL_EXSTYLE)) & Win::WS_EX_LAYERED) == 0;
}

void SetWindowOpacity(NativeWindow window, float opacity)
{
    // A widget must get the value through its own method, as IsWindowOpaque also asks the widget
    // before looking at the window style.
    if (CWidgetBase* widget = GetWidgetOfWindow(window))
        widget->SetOpacity(opacity);
    else
        SetLayeredWindowOpacity(window, opacity);
}

} // namespace Tessik::GUI
