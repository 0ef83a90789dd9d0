/*
 * Converts between logical pixels (96 per inch) and device pixels, and reads or changes native
 * windows in those units. Most geometry calls turn a logical value into device pixels with the
 * window's factor, call the system, and turn the answer back. Top-level screen positions instead
 * go through a scope that makes the thread DPI unaware, so the system does the scaling. The
 * thread's DPI awareness is therefore shared state: the same call gives other numbers inside such
 * a scope. Widget and window objects hang on their windows as properties keyed by global atoms,
 * which are created on first use.
 */
#include "gui/Win32Helpers.h"
#include "gui/Window.h"

#include "core/Module.h"
#include "core/Win32WindowClassManager.h"
#include "gui/DpiAwareness.h"
#include "gui/Events.h"
#include "gui/PlatformShims.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <cmath>
#include <string>

namespace Tessik::GUI {

namespace {

// SWP_NOSIZE makes the zero sizes passed with these flags irrelevant. SWP_NOREDRAW leaves
// repainting of the moved window and the area it uncovers to the caller.
constexpr Win::UINT kMoveFlags =
    Win::SWP_NOSIZE | Win::SWP_NOZORDER | Win::SWP_NOREDRAW | Win::SWP_NOACTIVATE | Win::SWP_NOOWNERZORDER;
// Unlike the move flags these let the system repaint, since a new size usually exposes new
// content.
constexpr Win::UINT kSizeFlags = Win::SWP_NOMOVE | Win::SWP_NOZORDER | Win::SWP_NOACTIVATE | Win::SWP_NOOWNERZORDER;
// Position and size are both ignored here, so callers pass zeros and only the stacking order
// changes, without activating the window.
constexpr Win::UINT kZOrderFlags = Win::SWP_NOMOVE | Win::SWP_NOSIZE | Win::SWP_NOACTIVATE | Win::SWP_NOOWNERZORDER;

// The factor behind ToDevicePixels and ToLogicalPixels: 144 DPI gives 144 / 96 = 1.5. GetWindowDpi
// falls back to 96, so an unknown window yields 1.0.
double DeviceFactor(Win::HWND window)
{
    if (!IsThreadDpiAware())
        return 1.0;
    return GetWindowDpi(window) / 96.0;
}

Win::DWORD StyleOf(Win::HWND window)
{
    return static_cast<Win::DWORD>(Win::GetWindowLongPtrW(window, Win::GWL_STYLE));
}

Win::DWORD ExStyleOf(Win::HWND window)
{
    return static_cast<Win::DWORD>(Win::GetWindowLongPtrW(window, Win::GWL_EXSTYLE));
}

// A failed call leaves the zero rectangle. The coordinates follow the thread's current DPI
// context, so callers choose the unit by opening a CDpiUnawareScope or not.
Win::RECT WindowRectOf(Win::HWND window)
{
    Win::RECT rect{0, 0, 0, 0};
    Win::GetWindowRect(window, &rect);
    return rect;
}

// Each GlobalAddAtomA call raises the atom's reference count, so callers keep the result in a
// static. A module-unique name keeps two modules that both contain this code from reading each
// other's object pointers.
Win::ATOM PropertyAtom(bool moduleUnique, const char* name)
{
    const Core::CCharString full =
        moduleUnique ? MakeModuleClassName(GetLibraryInstance(), name) : Core::CCharString(name);
    return Win::GlobalAddAtomA(full.GetCString());
}

// The property functions accept an atom in place of a string when it sits in the low word of the
// pointer and the rest is zero. The result must not be read as text.
Win::LPCSTR AtomName(Win::ATOM atom)
{
    return reinterpret_cast<Win::LPCSTR>(static_cast<std::uintptr_t>(atom));
}

Win::LPCSTR WidgetAtom()
{
    static const Win::ATOM atom = PropertyAtom(true, "::_CWidgetBase::Ptr_");
    return AtomName(atom);
}

Win::LPCSTR WindowObjectAtom()
{
    static const Win::ATOM atom = PropertyAtom(true, "::_CWindowBase::Ptr_");
    return AtomName(atom);
}

// This name is not tied to the module, so a window marked by one module is recognised by another
// that uses the same name.
Win::LPCSTR NullWindowAtom()
{
    static const Win::ATOM atom = PropertyAtom(false, "_Tessik::GUI::IWindow::IsNullWindow_");
    return AtomName(atom);
}

} // namespace

Win::HINSTANCE GetLibraryInstance()
{
    static const System::CModule module(static_cast<const void*>(nullptr));
    return module.GetHandle();
}

// True also guarantees that the function table exists; several functions below use
// GetDpiFunctions() unchecked after this test. The context is read on every call because
// CDpiUnawareScope changes it.
bool IsThreadDpiAware()
{
    const CDpiFunctions* table = GetDpiFunctions();
    if (!table)
        return false;
    const Win::DPI_AWARENESS awareness =
        table->getAwarenessFromDpiAwarenessContext(table->getThreadDpiAwarenessContext());
    return awareness == Win::DPI_AWARENESS_SYSTEM_AWARE || awareness == Win::DPI_AWARENESS_PER_MONITOR_AWARE;
}

bool IsThreadDpiAwareWithoutPerMonitorV2()
{
    if (!IsThreadDpiAware())
        return false;
    const CDpiFunctions* table = GetDpiFunctions();
    // Contexts are opaque handles, and different values can mean the same awareness, so they are
    // compared through the system function instead of ==.
    return !table->areDpiAwarenessContextsEqual(table->getThreadDpiAwarenessContext(),
                                                Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

Win::DPI_AWARENESS_CONTEXT SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT context)
{
    const CDpiFunctions* table = GetDpiFunctions();
    if (!table || !context)
        return nullptr;
    return table->setThreadDpiAwarenessContext(context);
}

// Tries the best source first: the DPI of a per-monitor-aware window, then the DPI of the monitor
// showing its top-level ancestor, then 96.
Win::UINT GetWindowDpi(Win::HWND window)
{
    const CDpiFunctions* table = GetDpiFunctions();
    if (!table || !window || !IsThreadDpiAware())
        return 96;
    if (table->getAwarenessFromDpiAwarenessContext(table->getWindowDpiAwarenessContext(window)) ==
        Win::DPI_AWARENESS_PER_MONITOR_AWARE)
        return table->getDpiForWindow(window);
    // For a window that is not per-monitor aware, the monitor is looked up through the first
    // ancestor without WS_CHILD.
    Win::HWND top = window;
    while (top && IsChildWindow(top))
        top = Win::GetParent(top);
    // MONITOR_DEFAULTTONULL gives null for a window that lies on no monitor, which leads to the 96
    // fallback rather than to the DPI of some nearby monitor.
    const Win::HMONITOR monitor = top ? Win::MonitorFromWindow(top, Win::MONITOR_DEFAULTTONULL) : nullptr;
    Win::UINT x = 0;
    Win::UINT y = 0;
    if (monitor && table->getDpiForMonitor(monitor, Win::MDT_EFFECTIVE_DPI, &x, &y) == Win::S_OK && x != 0)
        return x;
    return 96;
}

// Asks for the window's DPI directly, without the monitor lookup of GetWindowDpi, so the two can
// differ for a window that is not per-monitor aware. An invalid handle has DPI 0 and so factor 0,
// which the scaling functions treat as no scaling.
double GetWindowScaleFactor(Win::HWND window)
{
    if (!IsThreadDpiAware())
        return 1.0;
    return GetDpiFunctions()->getDpiForWindow(window) / 96.0;
}

double GetScaleFactorOrOne(Win::HWND window)
{
    return window ? GetWindowScaleFactor(window) : 1.0;
}

// Keeps the context that was active before. It is null when the switch did not happen, and the
// destructor then restores nothing. Scopes may nest, as each one puts back what it found, but one
// must end on the thread that began it.
CDpiUnawareScope::CDpiUnawareScope() : m_previous(GUI::SetThreadDpiAwarenessContext(Win::DPI_AWARENESS_CONTEXT_UNAWARE))
{
}

CDpiUnawareScope::~CDpiUnawareScope()
{
    if (m_previous)
        GUI::SetThreadDpiAwarenessContext(m_previous);
}

// The cast cuts toward zero, so half is added on the value's own side first: 2.5 becomes 3.0 and
// gives 3, -2.5 becomes -3.0 and gives -3. The value must fit in an int.
int RoundHalfAway(double value)
{
    return static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// A zero or negative factor counts as unknown and leaves the point alone. At 1.5 a coordinate of 5
// becomes 7.5 and rounds to 8.
Core::C2DPoint ScaleToDevice(const Core::C2DPoint& point, double factor)
{
    if (factor <= 0.0 || factor == 1.0)
        return point;
    return {RoundHalfAway(point.x * factor), RoundHalfAway(point.y * factor)};
}

Core::C2DSize ScaleToDevice(const Core::C2DSize& size, double factor)
{
    const Core::C2DPoint scaled = ScaleToDevice(Core::C2DPoint(size.width, size.height), factor);
    return {scaled.x, scaled.y};
}

// Scales by the reciprocal, with the same rounding. Going from device to logical and back can
// shift a pixel: at 1.5, device 7 gives 4.67, so logical 5, which converts to device 8.
Core::C2DPoint ScaleToLogical(const Core::C2DPoint& point, double factor)
{
    if (factor <= 0.0 || factor == 1.0)
        return point;
    return ScaleToDevice(point, 1.0 / factor);
}

Core::C2DPoint ToDevicePixels(Win::HWND window, const Core::C2DPoint& point)
{
    return ScaleToDevice(point, DeviceFactor(window));
}

Core::C2DSize ToDevicePixels(Win::HWND window, const Core::C2DSize& size)
{
    return ScaleToDevice(size, DeviceFactor(window));
}

Core::C2DPoint ToLogicalPixels(Win::HWND window, const Core::C2DPoint& point)
{
    return ScaleToLogical(point, DeviceFactor(window));
}

Core::C2DSize ToLogicalPixels(Win::HWND window, const Core::C2DSize& size)
{
    const Core::C2DPoint scaled = ScaleToLogical(Core::C2DPoint(size.width, size.height), DeviceFactor(window));
    return {scaled.x, scaled.y};
}

// Position and size are rounded separately, so the right edge can differ from a rounded edge: at
// 1.5, x 1 and width 1 each give 0.67 and round to 1, putting the edge at 2, while the device edge
// 2 alone would round to 1.
Core::C2DRectangle ToLogicalRectangle(Win::HWND window, const Core::C2DRectangle& rectangle)
{
    return Core::C2DRectangle(ToLogicalPixels(window, Core::C2DPoint(rectangle.x, rectangle.y)),
                              ToLogicalPixels(window, Core::C2DSize(rectangle.width, rectangle.height)));
}

int ScaleToDevice(Win::HWND window, int value)
{
    return ToDevicePixels(window, Core::C2DPoint(value, 0)).x;
}

// Edges are rounded, not sizes, and the size is taken from the rounded edges. With x 1, width 3
// and factor 1.5, left is floor(1.5) = 1 and right is ceil(6.0) = 6, so the width is 5.
Core::C2DRectangle ScaleRectangleOutward(const Core::C2DRectangle& rectangle, double xFactor, double yFactor)
{
    if ((xFactor == 1.0 && yFactor == 1.0) || xFactor <= 0.0 || yFactor <= 0.0)
        return rectangle;
    const int left = static_cast<int>(std::floor(rectangle.x * xFactor));
    const int top = static_cast<int>(std::floor(rectangle.y * yFactor));
    const int right = static_cast<int>(std::ceil((rectangle.x + rectangle.width) * xFactor));
    const int bottom = static_cast<int>(std::ceil((rectangle.y + rectangle.height) * yFactor));
    return {left, top, right - left, bottom - top};
}

namespace {

// Compares the real device size with the one the factor predicts. For 100 logical pixels at 1.25,
// a device size of 125 keeps 1.25, while 150 is 25 off and gives 150 / 100 = 1.5. The test for a
// positive logical size also prevents a division by zero.
double EffectiveFactor(double factor, int device, int logical)
{
    if (logical > 0 && std::fabs(device - logical * factor) >= 0.25)
        return static_cast<double>(device) / logical;
    return factor;
}

} // namespace

// The logical width must be measured like GetDeviceWindowSize measures: the outer width for a
// child window, the client width for a top-level one.
double GetEffectiveScaleFactorX(Win::HWND window, int logicalWidth)
{
    return EffectiveFactor(GetWindowScaleFactor(window), GetDeviceWindowSize(window).width, logicalWidth);
}

double GetEffectiveScaleFactorY(Win::HWND window, int logicalHeight)
{
    return EffectiveFactor(GetWindowScaleFactor(window), GetDeviceWindowSize(window).height, logicalHeight);
}

int GetLogicalSystemMetric(int index)
{
    if (!IsThreadDpiAware())
        return Win::GetSystemMetrics(index);
    const CDpiFunctions* table = GetDpiFunctions();
    // Asking for 96 DPI yields metrics such as border widths in logical pixels at once. The two
    // screen sizes do not scale with the DPI argument, so they are converted by hand below.
    const int value = table->getSystemMetricsForDpi(index, 96);
    if (index != Win::SM_CXSCREEN && index != Win::SM_CYSCREEN)
        return value;
    Win::UINT x = 0;
    Win::UINT y = 0;
    // The point (0, 0) is the top-left corner of the primary monitor, the one that SM_CXSCREEN and
    // SM_CYSCREEN describe.
    const Win::HMONITOR primary = Win::MonitorFromPoint(Win::POINT{0, 0}, Win::MONITOR_DEFAULTTOPRIMARY);
    if (table->getDpiForMonitor(primary, Win::MDT_EFFECTIVE_DPI, &x, &y) != Win::S_OK)
        return value;
    const Win::UINT dpi = index == Win::SM_CXSCREEN ? x : y;
    // A screen 2560 pixels wide at 144 DPI gives 2560 x 96 / 144 = 1706.67, so 1707 logical
    // pixels. A DPI of 0 leaves the value unscaled.
    return dpi ? RoundHalfAway(value * 96.0 / dpi) : value;
}

Core::C2DPoint ProbeDeviceScreenPosition(const Core::C2DPoint& point)
{
    if (!IsThreadDpiAware())
        return point;
    // A hidden borderless generic window placed where the framework would place one.
    CGenericWindow probe(CWindow::kBorderless);
    // Visibility, size and position are set before Create, so the window comes into being hidden
    // and in its place.
    probe.SetVisible(false);
    probe.SetSize(Core::C2DSize(1, 1));
    probe.SetPosition(point);
    if (!probe.Create(nullptr))
        return point;
    // The rectangle has to be read before Destroy, while the handle is still valid.
    const Win::RECT rect = WindowRectOf(probe.GetWindowHandle());
    probe.Destroy();
    return {rect.left, rect.top};
}

void EnableNonClientDpiScaling(Win::HWND window)
{
    if (IsThreadDpiAware())
        GetDpiFunctions()->enableNonClientDpiScaling(window);
}

// Grows a client rectangle in place to the outer rectangle for the window's current styles,
// counting no menu bar. A dpi of 0 or less means the window's own DPI; a thread that is not DPI
// aware ignores the argument.
void AdjustWindowRectForDpi(Win::HWND window, Win::RECT& rectangle, int dpi)
{
    const Win::DWORD style = StyleOf(window);
    const Win::DWORD exStyle = ExStyleOf(window);
    if (IsThreadDpiAware()) {
        const CDpiFunctions* table = GetDpiFunctions();
        const Win::UINT used = dpi > 0 ? static_cast<Win::UINT>(dpi) : table->getDpiForWindow(window);
        table->adjustWindowRectExForDpi(&rectangle, style, Win::FALSE, exStyle, used);
    } else {
        Win::AdjustWindowRectEx(&rectangle, style, Win::FALSE, exStyle);
    }
}

// Under the unaware scope the system itself reports 96-DPI coordinates, so the result needs no
// scaling by a window factor, and SetWindowScreenPosition can take it back unchanged.
Core::C2DPoint GetLogicalScreenPosition(Win::HWND window)
{
    CDpiUnawareScope unaware;
    const Win::RECT rect = WindowRectOf(window);
    return {rect.left, rect.top};
}

void SetWindowScreenPosition(Win::HWND window, const Core::C2DPoint& point)
{
    CDpiUnawareScope unaware;
    Win::SetWindowPos(window, nullptr, point.x, point.y, 0, 0, kMoveFlags);
}

// Takes the outer corner on the screen, maps it into the parent's client area and scales it by the
// parent's factor. With no parent the corner stays in screen coordinates and the window's own
// factor applies. A window without WS_CHILD gives (0, 0).
Core::C2DPoint GetChildPositionInParent(Win::HWND window)
{
    if (!IsChildWindow(window))
        return {};
    const Win::RECT rect = WindowRectOf(window);
    Win::POINT corner{rect.left, rect.top};
    const Win::HWND parent = Win::GetParent(window);
    if (!parent)
        return ToLogicalPixels(window, Core::C2DPoint(corner.x, corner.y));
    Win::ScreenToClient(parent, &corner);
    return ToLogicalPixels(parent, Core::C2DPoint(corner.x, corner.y));
}

void MoveChildWindowBy(Win::HWND window, const Core::C2DPoint& offset)
{
    if (!IsChildWindow(window))
        return;
    const Core::C2DPoint device = ToDevicePixels(window, offset);
    if (device == Core::C2DPoint())
        return;
    // SetWindowPos expects a child's position in the parent's client coordinates, which is the
    // origin GetChildPositionInParent uses. Both terms are in device pixels before they are added.
    Core::C2DPoint target = ToDevicePixels(window, GetChildPositionInParent(window));
    target += device;
    Win::SetWindowPos(window, nullptr, target.x, target.y, 0, 0, kMoveFlags);
}

void SetChildWindowPosition(Win::HWND window, const Core::C2DPoint& point)
{
    if (!IsChildWindow(window))
        return;
    const Core::C2DPoint device = ToDevicePixels(window, point);
    Win::SetWindowPos(window, nullptr, device.x, device.y, 0, 0, kMoveFlags);
}

Core::C2DSize GetLogicalOuterSize(Win::HWND window)
{
    const Win::RECT rect = WindowRectOf(window);
    return ToLogicalPixels(window, Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top));
}

void SetLogicalClientSize(Win::HWND window, const Core::C2DSize& size)
{
    SetDeviceClientSize(window, ToDevicePixels(window, size));
}

// For a child window the size is used as the outer size, with no frame added. A top-level window
// gets its frame on top, so that the client area ends up at the requested size.
void SetDeviceClientSize(Win::HWND window, const Core::C2DSize& size)
{
    Win::RECT rect{0, 0, size.width, size.height};
    if (!IsChildWindow(window))
        AdjustWindowRectForDpi(window, rect, 0);
    // The adjusted rectangle starts at negative coordinates, so the size is a difference: a width
    // of 800 with 8-pixel side borders spans -8 to 808, which is 816.
    Win::SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, kSizeFlags);
}

Core::C2DRectangle GetClientRectangleForOuterSize(Win::HWND window, const Core::C2DSize& outerSize)
{
    // Adjusting an empty rectangle leaves just the frame. If it becomes (-8, -31, 8, 8), the
    // client area starts at (8, 31) and is 16 narrower and 39 lower than the outer size.
    Win::RECT frame{0, 0, 0, 0};
    AdjustWindowRectForDpi(window, frame, 96);
    return {-frame.left, -frame.top, outerSize.width - (frame.right - frame.left),
            outerSize.height - (frame.bottom - frame.top)};
}

// A failed query gives an empty size, so callers need no separate error check.
Core::C2DSize GetDeviceWindowSize(Win::HWND window)
{
    Win::RECT rect{0, 0, 0, 0};
    const bool known = IsChildWindow(window) ? Win::GetWindowRect(window, &rect) : Win::GetClientRect(window, &rect);
    return known ? Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top) : Core::C2DSize();
}

Core::C2DSize GetLogicalWindowSize(Win::HWND window)
{
    return ToLogicalPixels(window, GetDeviceWindowSize(window));
}

// Measures from the parent's outer corner, frame included, whereas GetChildPositionInParent
// measures from its client area. Both rectangles are read in the same unaware scope, so their
// difference is already logical.
Core::C2DPoint GetPositionInParent(Win::HWND window)
{
    const Win::HWND parent = IsChildWindow(window) ? Win::GetParent(window) : nullptr;
    if (!parent)
        return {};
    CDpiUnawareScope unaware;
    const Win::RECT own = WindowRectOf(window);
    const Win::RECT outer = WindowRectOf(parent);
    return {own.left - outer.left, own.top - outer.top};
}

void MoveWindowBy(Win::HWND window, const Core::C2DPoint& offset)
{
    // A child's position is in its parent's coordinates, not the screen's.
    if (IsChildWindow(window)) {
        MoveChildWindowBy(window, offset);
        return;
    }
    if (offset == Core::C2DPoint())
        return;
    // Read in the thread's own DPI context, so the offset has to be in device pixels before it is
    // added.
    const Win::RECT rect = WindowRectOf(window);
    const Core::C2DPoint device = ToDevicePixels(window, offset);
    Win::SetWindowPos(window, nullptr, rect.left + device.x, rect.top + device.y, 0, 0, kMoveFlags);
}

void SetLogicalOuterSize(Win::HWND window, const Core::C2DSize& size)
{
    const Core::C2DSize device = ToDevicePixels(window, size);
    Win::SetWindowPos(window, nullptr, 0, 0, device.width, device.height, kSizeFlags);
}

Core::C2DSize GetLogicalClientSize(Win::HWND window)
{
    Win::RECT rect{0, 0, 0, 0};
    Win::GetClientRect(window, &rect);
    return ToLogicalPixels(window, Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top));
}

Core::C2DRectangle GetClientRectangleInWindow(Win::HWND window)
{
    if (!window)
        return {};
    // The client origin in screen coordinates minus the outer corner gives the thickness of the
    // frame at the left and top. GetClientRect reports left and top as 0, so right and bottom are
    // the client size.
    Win::POINT origin{0, 0};
    Win::ClientToScreen(window, &origin);
    const Win::RECT outer = WindowRectOf(window);
    Win::RECT client{0, 0, 0, 0};
    Win::GetClientRect(window, &client);
    return Core::C2DRectangle(ToLogicalPixels(window, Core::C2DPoint(origin.x - outer.left, origin.y - outer.top)),
                              ToLogicalPixels(window, Core::C2DSize(client.right, client.bottom)));
}

Core::C2DPoint GetCursorScreenPosition()
{
    CDpiUnawareScope unaware;
    Core::C2DPoint point;
    GetMousePosition(point);
    return point;
}

void ScreenToClientLogical(Win::HWND window, Core::C2DPoint& point)
{
    CDpiUnawareScope unaware;
    GUI::ScreenToClient(window, point);
}

void ClientToScreenLogical(Win::HWND window, Core::C2DPoint& point)
{
    CDpiUnawareScope unaware;
    GUI::ClientToScreen(window, point);
}

Core::C2DPoint ClampToVirtualScreen(const Core::C2DRectangle& rectangle)
{
    CDpiUnawareScope unaware;
    Core::C2DPoint point;
    ClipToVirtualScreen(point, rectangle);
    return point;
}

// WM_NCHITTEST carries screen coordinates, hence the step from logical to device client pixels and
// on to the screen. SendMessageW runs the window's own procedure and returns only after it has
// answered.
bool HitTestWindowPoint(Win::HWND window, const Core::C2DPoint& point)
{
    const Core::C2DPoint device = ToDevicePixels(window, point);
    Win::POINT screen{device.x, device.y};
    Win::ClientToScreen(window, &screen);
    const Win::LRESULT answer = Win::SendMessageW(window, Win::WM_NCHITTEST, 0, Win::MAKELPARAM(screen.x, screen.y));
    return answer != Win::HTTRANSPARENT;
}

bool IsChildWindow(Win::HWND window)
{
    return HasWindowStyle(window, Win::WS_CHILD);
}

// One matching bit is enough when the mask has several. A null window has no style, which also
// lets loops over IsChildWindow end when the parents run out.
bool HasWindowStyle(Win::HWND window, Win::DWORD mask)
{
    return window && (StyleOf(window) & mask) != 0;
}

// Changes the chosen bits and keeps the others. Windows caches frame data, so a style that alters
// the frame takes effect after a SetWindowPos with SWP_FRAMECHANGED, which is not issued here.
void SetWindowStyleBits(Win::HWND window, Win::DWORD mask, bool on)
{
    const Win::DWORD style = StyleOf(window);
    Win::SetWindowLongW(window, Win::GWL_STYLE, static_cast<Win::LONG>(on ? style | mask : style & ~mask));
}

void SetWindowExStyleBits(Win::HWND window, Win::DWORD mask, bool on)
{
    const Win::DWORD style = ExStyleOf(window);
    Win::SetWindowLongW(window, Win::GWL_EXSTYLE, static_cast<Win::LONG>(on ? style | mask : style & ~mask));
}

bool IsLayeredOff(Win::HWND window)
{
    return IsWindowOpaque(window);
}

void MakeWindowTopMost(Win::HWND window)
{
    Win::SetWindowPos(window, Win::HWND_TOPMOST, 0, 0, 0, 0, kZOrderFlags);
}

// The comparison is exact and case-sensitive. A failed name query returns 0 and counts as no.
bool IsMessageOnlyWindow(Win::HWND window)
{
    char name[256] = {};
    return Win::GetClassNameA(window, name, 255) > 0 && std::string(name) == "Message";
}

void SetWindowTextUtf8(Win::HWND window, const char* text)
{
    if (window)
        Win::SetWindowTextA(window, text ? text : "");
}

std::string GetWindowTextUtf8(Win::HWND window)
{
    const int length = Win::GetWindowTextLengthA(window);
    // One extra character leaves room for the terminator that GetWindowTextA writes. The length is
    // only an upper estimate, so the string is cut afterwards to the number of characters copied,
    // which leaves out the terminator.
    std::string text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
    const int copied = Win::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return text;
}

// WS_CHILD is tested before each step because GetParent returns the owner of a top-level popup,
// and the search must not climb from a popup to its owner.
Win::HWND GetTopLevelAncestor(Win::HWND window)
{
    while (window && IsChildWindow(window))
        window = Win::GetParent(window);
    return window;
}

void BringWindowToFront(Win::HWND window)
{
    Win::SetWindowPos(window, Win::HWND_TOP, 0, 0, 0, 0, kZOrderFlags);
}

void SendWindowToBack(Win::HWND window)
{
    Win::SetWindowPos(window, Win::HWND_BOTTOM, 0, 0, 0, 0, kZOrderFlags);
}

void PlaceWindowAfter(Win::HWND window, Win::HWND insertAfter)
{
    Win::SetWindowPos(window, insertAfter, 0, 0, 0, 0, kZOrderFlags);
}

// SetWindowPos places a window below the handle it is given, so the window goes behind the
// neighbour just above the other one.
void PlaceWindowAbove(Win::HWND window, Win::HWND other)
{
    const Win::HWND previous = Win::GetWindow(other, Win::GW_HWNDPREV);
    // Nothing above the other: the top is just above it.
    Win::SetWindowPos(window, previous ? previous : Win::HWND_TOP, 0, 0, 0, 0, kZOrderFlags);
}

void SetLayeredWindowOpacity(Win::HWND window, float opacity)
{
    // Truncation decides when the window counts as opaque: 0.5 gives 127, 0.999 gives 254 and
    // stays layered, 1.0 gives 255 and drops the layered style.
    const int alpha = static_cast<int>(opacity * 255.0f);
    if (alpha > 254) {
        SetWindowExStyleBits(window, Win::WS_EX_LAYERED, false);
        return;
    }
    // The style must be set first, because SetLayeredWindowAttributes fails on a window that is
    // not layered. A negative opacity is drawn as alpha 0.
    SetWindowExStyleBits(window, Win::WS_EX_LAYERED, true);
    Win::SetLayeredWindowAttributes(window, 0, static_cast<Win::BYTE>(alpha < 0 ? 0 : alpha), Win::LWA_ALPHA);
}

// The message is delivered synchronously, so the event holds the window's answer on return. With a
// null window its result stays as it was.
void SendNativeEventToWindow(Win::HWND window, INativeEvent& event)
{
    if (window)
        event.SetResult(Win::SendMessageW(window, event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

// GetFocus sees only windows of the calling thread's message queue, so a focused window of another
// thread gives false.
bool HasNativeFocus(Win::HWND window)
{
    return window && Win::GetFocus() == window;
}

void SetNativeFocus(Win::HWND window, bool focus)
{
    if (!window)
        return;
    if (focus)
        Win::SetFocus(window);
    else if (Win::GetFocus() == window)
        Win::SetFocus(nullptr);
}

float ClampOpacityToUnit(float opacity)
{
    // This has to come first: not a number fails both comparisons below and would be returned as
    // it is.
    if (std::isnan(opacity))
        return 1.0f;
    return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

// The window stores a bare pointer and does not own the widget. Clear it with null before the
// widget is freed, or GetWidgetOfWindow would hand out a dangling pointer.
void SetWidgetProperty(Win::HWND window, CWidgetBase* widget)
{
    if (widget)
        Win::SetPropA(window, WidgetAtom(), widget);
    else
        Win::RemovePropA(window, WidgetAtom());
}

CWidgetBase* GetWidgetOfWindow(Win::HWND window)
{
    if (!window || !Win::IsWindow(window))
        return nullptr;
    return static_cast<CWidgetBase*>(Win::GetPropA(window, WidgetAtom()));
}

void SetWindowObjectProperty(Win::HWND window, void* object)
{
    if (object)
        Win::SetPropA(window, WindowObjectAtom(), object);
    else
        Win::RemovePropA(window, WindowObjectAtom());
}

// The caller must cast back to the type that was stored, as the property carries no type
// information.
void* GetWindowObjectOfWindow(Win::HWND window)
{
    if (!window || !Win::IsWindow(window))
        return nullptr;
    return Win::GetPropA(window, WindowObjectAtom());
}

bool IsNullWindow(Win::HWND window)
{
    return window && Win::IsWindow(window) && Win::GetPropA(window, NullWindowAtom()) != nullptr;
}

void SetNullWindow(Win::HWND window, bool isNull)
{
    // Only the address matters: it serves as a non-null property value, and IsNullWindow tests for
    // presence without reading it.
    static int marker = 0;
    if (isNull)
        Win::SetPropA(window, NullWindowAtom(), &marker);
    else
        Win::RemovePropA(window, NullWindowAtom());
}

// Only the general modifier codes are mapped. Codes for one side, such as VK_LSHIFT, and character
// keys give kUnknown.
Keys::EVirtualKey VirtualKeyToKeyCode(Win::UINT virtualKey)
{
    switch (static_cast<int>(virtualKey)) {
    case Win::VK_RETURN:
        return Keys::kEnter;
    case Win::VK_SPACE:
        return Keys::kSpace;
    case Win::VK_TAB:
        return Keys::kTab;
    case Win::VK_ESCAPE:
        return Keys::kEscape;
    case Win::VK_SHIFT:
        return Keys::kShift;
    case Win::VK_MENU:
        return Keys::kAlt;
    case Win::VK_LWIN:
    case Win::VK_RWIN:
        return Keys::kCommand;
    case Win::VK_CONTROL:
        return Keys::kControl;
    case Win::VK_UP:
        return Keys::kArrowUp;
    case Win::VK_DOWN:
        return Keys::kArrowDown;
    case Win::VK_LEFT:
        return Keys::kArrowLeft;
    case Win::VK_RIGHT:
        return Keys::kArrowRight;
    case Win::VK_PRIOR:
        return Keys::kPageUp;
    case Win::VK_NEXT:
        return Keys::kPageDown;
    case Win::VK_INSERT:
        return Keys::kInsert;
    case Win::VK_DELETE:
        return Keys::kDelete;
    case Win::VK_BACK:
        return Keys::kBackspace;
    default:
        break;
    }
    // Covers F1 to F20 by offset: VK_F5 is VK_F1 + 4 and becomes kF1 + 4. This needs the kF1 to
    // kF20 values to be consecutive in the same order.
    if (virtualKey >= static_cast<Win::UINT>(Win::VK_F1) && virtualKey < static_cast<Win::UINT>(Win::VK_F1) + 20)
        return static_cast<Keys::EVirtualKey>(Keys::kF1 + static_cast<int>(virtualKey - Win::VK_F1));
    return Keys::kUnknown;
}

bool IsModifierKeyPressed(int modifier)
{
    int virtualKey = 0;
    switch (modifier) {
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
    // A held key sets the high bit, while bit 0 is the toggle state and is masked out. GetKeyState
    // reflects the messages the thread has already taken from its queue, not the keyboard at this
    // instant.
    return (static_cast<std::uint16_t>(Win::GetKeyState(virtualKey)) & 0xFF80) != 0;
}

Win::HCURSOR GetSystemCursor(int index)
{
    return index == 13 ? GetOpenHandCursor() : GetStandardCursor(index);
}

void SetCursorIfChanged(Win::HCURSOR cursor)
{
    SetCurrentCursor(cursor);
}

Core::CColor GetSystemColorOfKind(int kind)
{
    int index;
    if (kind == 0)
        index = Win::COLOR_WINDOWTEXT;
    else if (kind >= 1 && kind <= 3)
        index = Win::COLOR_WINDOW;
    else
        return Core::CColor(0, 0, 0);
    // The system packs the colour with red in the lowest byte: 0x00112233 gives 0x33, 0x22 and
    // 0x11, passed in that order.
    const Win::DWORD value = Win::GetSysColor(index);
    return Core::CColor(static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                        static_cast<unsigned char>((value >> 16) & 0xFF));
}

void GetSystemColor(Core::CColor& color, int kind)
{
    color = GetSystemColorOfKind(kind);
}

int CCustomMessageBox::Show() const
{
    // Works on a copy, so the caller's description keeps its own default button even when a
    // negative one is raised to 0 for the call.
    CMessageBoxDescription description = *this;
    if (description.defaultButton < 0)
        description.defaultButton = 0;
    return ShowCustomMessageBox(description);
}

} // namespace Tessik::GUI
