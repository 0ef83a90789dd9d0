// The widget drawers: opacity blending through a cached bitmap, and window trees printed into surfaces.
#include "graphics/WidgetDrawers.h"

#include "graphics/DrawFunctions.h"
#include "graphics/GdiBridge.h"
#include "graphics/Offscreen.h"
#include "platform/win/Dpi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Tessik::GUI {

namespace {

// Atomic because the lookup can be replaced while another thread is drawing.
std::atomic<DrawnWidgetLookup> g_lookup{nullptr};

IDrawnWidget* FindWidget(Win::HWND window)
{
    // Loaded once, so the null check and the call use the same pointer. With no lookup set, all
    // windows count as foreign.
    DrawnWidgetLookup lookup = g_lookup.load();
    return lookup != nullptr ? lookup(window) : nullptr;
}

Core::C2DSize WindowSize(Win::HWND window)
{
    Win::RECT rect{};
    Win::GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

constexpr Win::LPARAM kPrintEverything =
    Win::PRF_CHECKVISIBLE | Win::PRF_NONCLIENT | Win::PRF_CLIENT | Win::PRF_ERASEBKGND | Win::PRF_CHILDREN;

void PrintForeignWindow(Win::HWND window, Graphics::IDrawSurface& surface)
{
    Graphics::DrawThroughDC(surface, [window](Win::HDC dc) {
        // SendMessageA returns after the window has handled the message, so the DC is still valid
        // while the window paints into it.
        Win::SendMessageA(window, Win::WM_PRINT, reinterpret_cast<Win::WPARAM>(dc), kPrintEverything);
    });
}

// Draws the window itself, then its children recursively, each with the surface's origin moved to
// that child. The surface must arrive with its origin at this window's.
void DrawWindowTree(Win::HWND window, Graphics::IDrawSurface& surface)
{
    if (window == nullptr)
        return;
    if (IDrawnWidget* widget = FindWidget(window))
        widget->DrawIntoSurface(surface);
    else
        PrintForeignWindow(window, surface);
    // Bottom of the z-order first, so that the top-most child covers the others.
    for (Win::HWND child = Win::GetWindow(Win::GetWindow(window, Win::GW_CHILD), Win::GW_HWNDLAST); child != nullptr;
         child = Win::GetWindow(child, Win::GW_HWNDPREV)) {
        // Tests the child's own style bit, not whether its parents are shown, so a tree under a
        // hidden parent can still be drawn. A hidden child is skipped with its whole subtree.
        if ((Win::GetWindowLongPtrA(child, Win::GWL_STYLE) & Win::WS_VISIBLE) == 0)
            continue;
        Win::RECT rect{};
        Win::GetWindowRect(child, &rect);
        Win::POINT origin{rect.left, rect.top};
        // GetWindowRect answers in screen coordinates, while the surface is in those of the
        // parent's client area.
        Win::ScreenToClient(window, &origin);
        IDrawnWidget* widget = FindWidget(child);
        const Core::C2DSize size = widget != nullptr ? widget->GetWidgetSize() : WindowSize(child);
        surface.SaveState();
        // Clips in the parent's coordinates, so it has to come before the translation. The restore
        // below undoes both before the next sibling.
        Graphics::ClipToRectangle(surface, Core::C2DRectangle(origin.x, origin.y, size.width, size.height));
        // Nothing of this child can show, so its subtree is not walked or sent any print message.
        if (!Graphics::IsClipEmpty(surface)) {
            surface.GetTransform().Translate(origin.x, origin.y);
            DrawWindowTree(child, surface);
        }
        surface.RestoreState();
    }
}

} // namespace

void SetDrawnWidgetLookup(DrawnWidgetLookup lookup)
{
    g_lookup.store(lookup);
}

bool HitTestWindow(Win::HWND window, const Core::C2DPoint& point)
{
    if (window == nullptr)
        return false;
    const double scale = Win::GetDpiForWindow(window) / 96.0;
    // The point is in units of 96 per inch relative to the client area: at 144 dpi the scale is
    // 1.5 and x = 10 becomes pixel 15.
    Win::POINT screen{static_cast<Win::LONG>(std::lround(point.x * scale)),
                      static_cast<Win::LONG>(std::lround(point.y * scale))};
    Win::ClientToScreen(window, &screen);
    const Win::LRESULT answer = Win::SendMessageA(window, Win::WM_NCHITTEST, 0, Win::MAKELPARAM(screen.x, screen.y));
    // The window decides for itself, so one that reports itself transparent at this point counts
    // as missed.
    return answer != Win::HTNOWHERE && answer != Win::HTTRANSPARENT && answer != Win::HTERROR;
}

// ---- CWidgetDrawer

CWidgetDrawer::CWidgetDrawer(IDrawnWidget& widget)
    : m_widget(widget), m_listener(new Core::TCommand<CWidgetDrawer>(this, &CWidgetDrawer::OpacityChanged))
{
    m_widget.GetOpacityChangedEvent().AddListener(m_listener);
}

CWidgetDrawer::~CWidgetDrawer()
{
    // Uses the widget's event, so the widget must still be alive when its drawer is destroyed.
    m_widget.GetOpacityChangedEvent().RemoveListener(m_listener, true);
}

void CWidgetDrawer::OpacityChanged()
{
    // Needed again only when the opacity drops below 1.
    if (m_widget.GetOpacity() == 1.0f)
        m_cache.reset();
}

void CWidgetDrawer::Draw(Win::HDC dc)
{
    if (!m_widget.IsVisible())
        return;
    const Core::C2DSize size = WindowSize(m_widget.GetWindowHandle());
    Graphics::SaveDeviceContext(dc);
    Graphics::IntersectClip(dc, Core::C2DRectangle(0, 0, size.width, size.height));
    // Rounded to the nearest step: 0.5 gives 128, and an opacity of 0.999 already gives 255 and
    // takes the direct path without a bitmap.
    const int alpha = static_cast<int>(m_widget.GetOpacity() * 255 + 0.5f);
    // ApplyGraphicsOpacity is asked only below full alpha. If it returns true, the widget paints
    // straight into the target and no blending follows.
    if (alpha >= 255 || m_widget.ApplyGraphicsOpacity()) {
        m_widget.PaintIntoDC(dc);
        Graphics::RestoreDeviceContext(dc);
        return;
    }
    // The bitmap is kept between draws and is replaced only when the window's size has changed.
    if (m_cache && m_cache->GetSize() != size)
        m_cache.reset();
    if (!m_cache)
        m_cache = std::make_unique<Graphics::CDIBBitmap>(size);
    // A reused bitmap still holds the last picture, which would show through wherever the widget
    // does not paint this time.
    m_cache->Clear();

    Win::HDC memory = Win::CreateCompatibleDC(dc);
    Win::HGDIOBJ old = Win::SelectObject(memory, m_cache->GetHandle());
    // The widget paints only what will be visible through the target's clip.
    Win::HRGN clip = Win::CreateRectRgn(0, 0, 0, 0);
    // A return of 1 means that there is a clip region; without one the memory DC stays unclipped.
    if (Win::GetClipRgn(dc, clip) == 1) {
        const Core::C2DPoint viewport = Graphics::GetViewportOrigin(dc);
        // The region is in device coordinates, but the bitmap starts at the widget's corner. With
        // the viewport at (100, 50), a clip from (110, 60) to (150, 90) becomes (10, 10) to (50,
        // 40).
        Win::OffsetRgn(clip, -viewport.x, -viewport.y);
        Win::SelectClipRgn(memory, clip);
    }
    // SelectClipRgn works with a copy, so the region can be deleted at once.
    Win::DeleteObject(clip);
    m_widget.PaintIntoDC(memory);
    // The bitmap must be out of the memory DC before that DC is deleted and the bitmap is drawn
    // from.
    Win::SelectObject(memory, old);
    Win::DeleteDC(memory);

    if (std::unique_ptr<Graphics::IAdaptedDrawSurface> surface{Graphics::CreateDrawSurfaceForDC(dc)}) {
        // Alpha is below 255 here; a negative opacity is raised to 0, since the narrowing cast
        // would wrap it to a large value.
        Graphics::DrawBitmapWithAlpha(*surface, *m_cache, Core::C2DPoint(), Core::C2DPoint(), size,
                                      static_cast<unsigned char>(std::max(alpha, 0)));
        surface->Detach();
    }
    Graphics::RestoreDeviceContext(dc);
}

bool CWidgetDrawer::HitTest(const Core::C2DPoint& point) const
{
    return HitTestWindow(m_widget.GetWindowHandle(), point);
}

// ---- CRecursiveWidgetDrawer

void CRecursiveWidgetDrawer::Draw(Graphics::IDrawSurface& surface)
{
    // The starting window is drawn without a visibility test; only its descendants are checked.
    DrawWindowTree(m_widget.GetWindowHandle(), surface);
}

bool CRecursiveWidgetDrawer::HitTest(const Core::C2DPoint& point) const
{
    return HitTestWindow(m_widget.GetWindowHandle(), point);
}

} // namespace Tessik::GUI
