// The paint cycle: update regions per window, WM_PAINT generation, BeginPaint / EndPaint into the
// top-level window's back buffer, and the damage the display back end blits.
#include "platform/win/Paint.h"

#include "platform/win/Display.h"
#include "platform/win/Gdi.h"
#include "platform/win/GdiDetail.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <map>

namespace Tessik::Win {

namespace Detail {

namespace {

// A null filter accepts every window. Otherwise only membership in allowed counts and filter
// itself is not compared, so the caller has to list the filter window too if it may be painted.
bool SelectedLocked(HWND hwnd, HWND filter, const std::vector<HWND>& allowed)
{
    if (!filter)
        return true;
    return std::find(allowed.begin(), allowed.end(), hwnd) != allowed.end();
}

// Depth-first search that tests a window before its children, so a parent is painted ahead of the
// windows inside it. A hidden window, or one with redrawing off, ends the search for its whole
// subtree; a window of another queue is only passed over and its children are still searched.
HWND FindInTreeLocked(const Window& window, const ThreadQueue& queue, HWND filter, const std::vector<HWND>& allowed)
{
    if (!(window.style & WS_VISIBLE) || window.redrawOff)
        return nullptr;
    if (window.needsPaint && window.queue.get() == &queue && SelectedLocked(window.handle, filter, allowed))
        return window.handle;
    for (HWND child : window.children)
        if (const Window* c = FindLocked(child))
            if (HWND found = FindInTreeLocked(*c, queue, filter, allowed))
                return found;
    return nullptr;
}

bool IsChildLocked(const Window& window)
{
    return (window.style & WS_CHILD) && window.parent && window.parent != HWND_MESSAGE;
}

// The window's client origin in its top-level window's client coordinates.
POINT OriginInRootLocked(const Window& window)
{
    POINT origin{0, 0};
    // The top-level window's own position is left out because its client area is the origin. A
    // window at (10, 20) inside a child at (5, 5) of the root gives (15, 25).
    for (const Window* w = &window; w && IsChildLocked(*w); w = FindLocked(w->parent)) {
        origin.x += w->x;
        origin.y += w->y;
    }
    return origin;
}

void RectInRootLocked(const Window& window, Region32& out)
{
    const POINT origin = OriginInRootLocked(window);
    out = Region32(origin.x, origin.y, window.width, window.height);
}

// Where the window may paint, in its top-level window's coordinates: inside every ancestor, outside the
// siblings above it (and above its ancestors) that clip siblings, outside its own children with
// WS_CLIPCHILDREN; empty when the window or an ancestor is hidden.
Region32 VisibleRegionLocked(const Window& window)
{
    Region32 visible;
    for (const Window* w = &window; w; w = IsChildLocked(*w) ? FindLocked(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE) || w->redrawOff)
            return visible;
    RectInRootLocked(window, visible);
    // Each step up cuts the region to the parent's rectangle and then removes the siblings in
    // front of w, so an ancestor covered by its own sibling loses that part for this window as
    // well.
    for (const Window* w = &window; w && IsChildLocked(*w);) {
        const Window* parent = FindLocked(w->parent);
        if (!parent)
            break;
        Region32 area;
        RectInRootLocked(*parent, area);
        pixman_region32_intersect(visible.get(), visible.get(), area.get());
        if (w->style & WS_CLIPSIBLINGS)
            for (HWND sibling : parent->children) {
                // Children are listed topmost first, so the entries before w are the ones above it
                // and the walk ends at w itself.
                if (sibling == w->handle)
                    break;
                const Window* above = FindLocked(sibling);
                if (above && (above->style & WS_VISIBLE)) {
                    RectInRootLocked(*above, area);
                    pixman_region32_subtract(visible.get(), visible.get(), area.get());
                }
            }
        w = parent;
    }
    if (window.style & WS_CLIPCHILDREN)
        for (HWND child : window.children) {
            const Window* c = FindLocked(child);
            if (c && (c->style & WS_VISIBLE)) {
                Region32 area;
                RectInRootLocked(*c, area);
                pixman_region32_subtract(visible.get(), visible.get(), area.get());
            }
        }
    return visible;
}

// Takes the queue's mutex while the caller holds the state lock. Code that already holds a queue
// mutex must therefore not take the state lock, or two threads could each wait for the other.
void WakeForPaintLocked(Window& window)
{
    {
        std::lock_guard<std::mutex> lock(window.queue->mutex);
        window.queue->postSerial++;
    }
    window.queue->Wake();
}

void SyncNeedsPaintLocked(Window& window)
{
    // needsPaint caches the answer to this test, so code that changes update or internalPaint has
    // to call this function afterwards. The queue is woken only when the answer turns from false
    // to true: ten invalidations in a row wake it once.
    const bool needs = !window.update.Empty() || window.internalPaint;
    if (needs && !window.needsPaint)
        WakeForPaintLocked(window);
    window.needsPaint = needs;
    if (!needs)
        window.erasePending = false;
}

// Applies the RDW_ flags to the window and (per the flags and WS_CLIPCHILDREN) its descendants; area in
// the window's client coordinates, null for all of it.
void RedrawLocked(Window& window, const pixman_region32_t* area, UINT flags)
{
    // Nothing is recorded for later and the children are not visited either, so changes made while
    // redrawing is off have to be invalidated again once it is on.
    if (window.redrawOff)
        return;
    Region32 changed(0, 0, window.width, window.height);
    if (area)
        pixman_region32_intersect(changed.get(), changed.get(), area);
    if (flags & RDW_INVALIDATE) {
        if (!changed.Empty()) {
            pixman_region32_union(window.update.get(), window.update.get(), changed.get());
            if (flags & RDW_ERASE)
                window.erasePending = true;
        }
    } else if (flags & RDW_VALIDATE) {
        pixman_region32_subtract(window.update.get(), window.update.get(), changed.get());
        if (flags & RDW_NOERASE)
            window.erasePending = false;
    }
    if (flags & RDW_INTERNALPAINT)
        window.internalPaint = true;
    if (flags & RDW_NOINTERNALPAINT)
        window.internalPaint = false;
    SyncNeedsPaintLocked(window);
    const bool paintsOverChildren = !(window.style & WS_CLIPCHILDREN);
    const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && paintsOverChildren);
    if (!children)
        return;
    // A window that paints over its children paints over all their descendants too (VisibleRegionLocked keeps
    // only its own clipped children out): what it repaints, the whole subtree below must repaint after it.
    if ((flags & RDW_INVALIDATE) && paintsOverChildren)
        flags |= RDW_ALLCHILDREN;
    for (HWND hwnd : window.children) {
        Window* child = FindLocked(hwnd);
        if (!child)
            continue;
        Region32 inChild;
        // Moves the area into the child's coordinates, where the recursive call cuts it to the
        // child's size. For a 100 by 100 child at (30, 10), (0, 0)-(50, 50) becomes (-30,
        // -10)-(20, 40) and ends as (0, 0)-(20, 40). An area that misses the child is passed as an
        // empty region, not as null, which would mean all of it.
        pixman_region32_copy(inChild.get(), changed.get());
        pixman_region32_translate(inChild.get(), -child->x, -child->y);
        RedrawLocked(*child, inChild.get(), flags & ~RDW_INTERNALPAINT);
    }
}

// Windows of the tree needing paint, parents first (state lock held).
void CollectToPaintLocked(const Window& window, bool withChildren, std::vector<HWND>& out)
{
    if (!(window.style & WS_VISIBLE) || window.redrawOff)
        return;
    if (window.needsPaint)
        out.push_back(window.handle);
    if (withChildren)
        for (HWND child : window.children)
            if (const Window* c = FindLocked(child))
                CollectToPaintLocked(*c, true, out);
}

void PaintNow(HWND hwnd, bool withChildren)
{
    // The handles are gathered under the state lock and the messages sent after it is released,
    // because paint handlers come back through BeginPaint, which locks the same non-recursive
    // mutex. A handler may destroy windows further down the list, hence the IsWindow test before
    // each message.
    std::vector<HWND> toPaint;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (Window* window = FindLocked(hwnd))
            CollectToPaintLocked(*window, withChildren, toPaint);
    }
    for (HWND window : toPaint)
        if (IsWindow(window))
            SendMessageA(window, WM_PAINT, 0, 0);
}

Window* EnsureBackBufferLocked(HWND root)
{
    Window* window = FindLocked(root);
    if (!window)
        return nullptr;
    cairo_surface_t* surface = window->backBuffer.get();
    // cairo reports a size of 0 by 0 for anything but an image surface, so a back end has to
    // supply an image surface of exactly the requested size, or it would be replaced at each call.
    if (!surface || cairo_image_surface_get_width(surface) != window->width ||
        cairo_image_surface_get_height(surface) != window->height) {
        window->backBuffer.reset();
        const DisplayBackEnd* backEnd = CurrentDisplayBackEnd();
        cairo_surface_t* made =
            backEnd && backEnd->makeBackBuffer ? backEnd->makeBackBuffer(root, window->width, window->height) : nullptr;
        window->backBuffer.reset(made ? made
                                      : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, window->width, window->height));
        // Damage recorded for the old buffer means nothing now: the whole new one has to be
        // presented.
        window->damage = Region32(0, 0, window->width, window->height);
    }
    return window;
}

// The display may still be reading the back buffer it presented last.
void BeforeDrawing(HWND root)
{
    const DisplayBackEnd* backEnd = CurrentDisplayBackEnd();
    if (backEnd && backEnd->beforeDrawing)
        backEnd->beforeDrawing(root);
}

// What a BeginPaint DC covers, for EndPaint.
struct OpenPaint
{
    // Kept as a handle and looked up again at release, since the window may be destroyed while the
    // DC is open.
    HWND root = nullptr;
    Region32 clip;
};
// Per thread, so a DC has to be released on the thread that got it; elsewhere ReleaseWindowDC
// finds no entry and returns 0.
thread_local std::map<HDC, OpenPaint> t_openPaints;

bool RedrawCore(HWND hwnd, const pixman_region32_t* area, UINT flags)
{
    std::vector<HWND> targets;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (hwnd) {
            Window* window = FindLocked(hwnd);
            if (!window) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return false;
            }
            targets.push_back(hwnd);
        } else {
            // A null window selects the top-level windows of the calling thread's queue. The area
            // is then ignored, as the call below passes null, and each one changes as a whole.
            auto self = CurrentQueue();
            for (HWND top : state.topLevel)
                if (Window* window = FindLocked(top); window && window->queue == self)
                    targets.push_back(top);
        }
        for (HWND target : targets)
            if (Window* window = FindLocked(target))
                RedrawLocked(*window, hwnd ? area : nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        for (HWND target : targets)
            PaintNow(target, !(flags & RDW_NOCHILDREN));
    return true;
}

int RegionKind(const pixman_region32_t* region)
{
    int count = 0;
    pixman_region32_rectangles(const_cast<pixman_region32_t*>(region), &count);
    return count == 0 ? NULLREGION : (count == 1 ? SIMPLEREGION : COMPLEXREGION);
}

} // namespace

// GetDC of a window: a DC over its top-level window's back buffer, clipped to where the window is
// visible; what it draws counts as damage when it is released.
HDC GetWindowDC(HWND hwnd)
{
    cairo_surface_t* surface = nullptr;
    POINT origin{};
    Region32 visible;
    HWND root = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window || window->parent == HWND_MESSAGE)
            return nullptr;
        root = RootLocked(hwnd);
        Window* top = EnsureBackBufferLocked(root);
        if (!top)
            return nullptr;
        surface = top->backBuffer.get();
        origin = OriginInRootLocked(*window);
        // The update region plays no part here, so drawing outside WM_PAINT reaches all of the
        // visible area and leaves pending paints pending.
        visible = VisibleRegionLocked(*window);
    }
    BeforeDrawing(root);
    const HDC hdc = CreateSurfaceDC(surface, hwnd, origin, visible.get());
    if (hdc) {
        OpenPaint& open = t_openPaints[hdc];
        open.root = root;
        open.clip = visible;
    }
    return hdc;
}

// Also ends a BeginPaint: what the DC could draw on becomes damage.
int ReleaseWindowDC(HWND, HDC hdc)
{
    auto it = t_openPaints.find(hdc);
    if (it == t_openPaints.end())
        return 0;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The whole clip is added, whether or not it was all drawn on. If the top-level window is
        // gone the damage is dropped, but the DC is still destroyed and forgotten below.
        if (Window* top = FindLocked(it->second.root))
            pixman_region32_union(top->damage.get(), top->damage.get(), it->second.clip.get());
    }
    DestroySurfaceDC(hdc);
    t_openPaints.erase(it);
    return 1;
}

HWND FindWindowToPaint(const ThreadQueue& queue, HWND filter, const std::vector<HWND>& allowed)
{
    if (filter == reinterpret_cast<HWND>(-1))
        return nullptr;
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (HWND top : state.topLevel)
        if (const Window* window = FindLocked(top))
            if (HWND found = FindInTreeLocked(*window, queue, filter, allowed))
                return found;
    return nullptr;
}

void WindowAreaChanged(HWND hwnd, const RECT& before, const RECT& after, bool sized)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return;
    if (!IsChildLocked(*window)) {
        // A top-level window paints into a buffer of its own: a new size makes a new buffer to fill.
        if (sized || !window->backBuffer)
            RedrawLocked(*window, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return;
    }
    Window* parent = FindLocked(window->parent);
    if (!parent)
        return;
    // Both places are invalidated in the parent: the old one to uncover what was beneath, the new
    // one to show the child. Moving from (0, 0)-(10, 10) to (20, 0)-(30, 10) marks two rectangles
    // and leaves the gap alone. RDW_ALLCHILDREN carries the change to siblings and the child
    // itself even if the parent has WS_CLIPCHILDREN.
    Region32 area(before.left, before.top, before.right - before.left, before.bottom - before.top);
    Region32 now(after.left, after.top, after.right - after.left, after.bottom - after.top);
    pixman_region32_union(area.get(), area.get(), now.get());
    RedrawLocked(*parent, area.get(), RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT DefPaintProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETREDRAW: {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (Window* window = FindLocked(hwnd))
            window->redrawOff = wParam == FALSE;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The pair draws nothing of its own but validates the update region. Without it needsPaint
        // would stay set and FindWindowToPaint would keep returning this window.
        if (BeginPaint(hwnd, &paint))
            EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        RECT client{};
        {
            LayerState& state = State();
            std::lock_guard<std::mutex> lock(state.mutex);
            Window* window = FindLocked(hwnd);
            if (!window)
                return 0;
            brush = window->windowClass->record.hbrBackground;
            client = RECT{0, 0, window->width, window->height};
        }
        // Answering 0 makes BeginPaint set fErase, which tells the painter that the background is
        // still to be filled.
        if (!brush || !wParam)
            return 0;
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_PRINT: {
        const HDC hdc = reinterpret_cast<HDC>(wParam);
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
            return 0;
        if (lParam & PRF_ERASEBKGND)
            SendMessageA(hwnd, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT)
            SendMessageA(hwnd, WM_PRINTCLIENT, wParam, lParam);
        if (lParam & PRF_CHILDREN) {
            struct Placed
            {
                HWND hwnd;
                RECT rect;
            };
            std::vector<Placed> children;
            {
                LayerState& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                if (Window* window = FindLocked(hwnd))
                    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it)
                        if (Window* c = FindLocked(*it); c && (c->style & WS_VISIBLE))
                            children.push_back({*it, RECT{c->x, c->y, c->x + c->width, c->y + c->height}});
            }
            // Bottom first, so that the upper children cover it; each drawn at its place, inside it.
            for (const Placed& child : children) {
                const int saved = SaveDC(hdc);
                // The clip is set before the origin moves, because child.rect is in the parent's
                // coordinates and would otherwise be shifted twice. For a child at (30, 10), its
                // own (0, 0) then lands on (30, 10). RestoreDC undoes both, so the next child
                // starts from the parent's origin and clip.
                IntersectClipRect(hdc, child.rect.left, child.rect.top, child.rect.right, child.rect.bottom);
                OffsetViewportOrgEx(hdc, child.rect.left, child.rect.top, nullptr);
                SendMessageA(child.hwnd, WM_PRINT, wParam, lParam);
                RestoreDC(hdc, saved);
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// When the size has changed this replaces the buffer and marks all of it damaged, so a display
// back end should call it before TakeDamage to get the rectangles that belong to the surface it
// holds.
BOOL GetTopLevelSurface(HWND topLevel, cairo_surface_t** surface)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(topLevel);
    if (!surface || !window || IsChildLocked(*window))
        return FALSE;
    *surface = EnsureBackBufferLocked(topLevel)->backBuffer.get();
    return TRUE;
}

void DropBackBuffer(HWND topLevel)
{
    // Declared outside the locked block so that the surface is let go after the mutex is released,
    // and whatever its destruction runs does not hold the state lock.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> dropped;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(topLevel);
        if (!window || IsChildLocked(*window))
            return;
        dropped = std::move(window->backBuffer);
    }
}

BOOL TakeDamage(HWND topLevel, std::vector<RECT>& rectangles)
{
    rectangles.clear();
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(topLevel);
    if (!window || IsChildLocked(*window))
        return FALSE;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(window->damage.get(), &count);
    for (int i = 0; i < count; ++i)
        rectangles.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    // Handing the damage over clears it, so it is reported once; with nothing painted the call
    // still returns TRUE with an empty list. The boxes point into the region, so they are copied
    // first.
    window->damage.Clear();
    return TRUE;
}

} // namespace Detail

using namespace Detail;

namespace {

bool RectRegion(const RECT* rect, Region32& out)
{
    if (!rect)
        return false;
    out = Region32(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return true;
}

} // namespace

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    Region32 area;
    const pixman_region32_t* selected = nullptr;
    // A region takes precedence over rect. One that cannot be resolved fails the call, because
    // going on with null would select the whole window.
    if (region) {
        const pixman_region32_t* source = RegionOf(region);
        if (!source)
            return FALSE;
        selected = source;
    } else if (RectRegion(rect, area)) {
        selected = area.get();
    }
    return RedrawCore(hwnd, selected, flags) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    // Without RDW_NOERASE a pending erase survives a partial validation and lapses only when
    // nothing is left to paint.
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PaintNow(hwnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window)
        return FALSE;
    // The bounds cover gaps too: updates at (0, 0)-(10, 10) and (20, 20)-(30, 30) give (0, 0)-(30,
    // 30). Asking validates nothing.
    const pixman_box32_t* box = pixman_region32_extents(window->update.get());
    if (rect)
        *rect = window->update.Empty() ? RECT{} : RECT{box->x1, box->y1, box->x2, box->y2};
    return window->update.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL)
{
    pixman_region32_t* target = RegionOf(region);
    LayerState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    Window* window = FindLocked(hwnd);
    if (!window || !target)
        return ERROR;
    pixman_region32_copy(target, window->update.get());
    return RegionKind(target);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    cairo_surface_t* surface = nullptr;
    POINT origin{};
    Region32 clip;
    bool erase = false;
    HWND root = nullptr;
    {
        LayerState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        Window* window = FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        root = RootLocked(hwnd);
        Window* top = EnsureBackBufferLocked(root);
        if (!top)
            return nullptr;
        surface = top->backBuffer.get();
        origin = OriginInRootLocked(*window);
        // The update region is moved from client to top-level coordinates and cut to the visible
        // part. With the origin at (100, 50), (10, 10)-(50, 40) becomes (110, 60)-(150, 90).
        pixman_region32_copy(clip.get(), window->update.get());
        pixman_region32_translate(clip.get(), origin.x, origin.y);
        const Region32 visible = VisibleRegionLocked(*window);
        pixman_region32_intersect(clip.get(), clip.get(), visible.get());
        // Has to be read before SyncNeedsPaintLocked, which clears it once there is nothing left
        // to paint.
        erase = window->erasePending;
        // Cleared before any drawing, so an invalidation made by the erase or paint code lands in
        // an empty region and asks for another WM_PAINT instead of being lost at EndPaint.
        window->update.Clear();
        window->internalPaint = false;
        SyncNeedsPaintLocked(*window);
    }
    BeforeDrawing(root);
    const HDC hdc = CreateSurfaceDC(surface, hwnd, origin, clip.get());
    if (!hdc)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    // Sent without the state lock, which the default handler takes.
    if (erase)
        paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    const pixman_box32_t* box = pixman_region32_extents(clip.get());
    // Back to client coordinates: (110, 60)-(150, 90) with the origin at (100, 50) is (10,
    // 10)-(50, 40). A fully covered window has an empty clip and keeps the default rcPaint, yet
    // its update region is validated all the same.
    if (!clip.Empty())
        paint->rcPaint = RECT{box->x1 - origin.x, box->y1 - origin.y, box->x2 - origin.x, box->y2 - origin.y};
    OpenPaint& open = t_openPaints[hdc];
    open.root = root;
    open.clip = clip;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    // Until this call the painted pixels are in the back buffer but not in the damage, so
    // TakeDamage does not report them yet. A null paint or a DC this thread has not opened gives
    // FALSE.
    return paint && ReleaseWindowDC(hwnd, paint->hdc) ? TRUE : FALSE;
}

} // namespace Tessik::Win
