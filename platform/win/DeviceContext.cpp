// Device contexts: memory DCs over a selected bitmap, surface DCs over a top-level's back buffer and the
// screen DC; their saved states, viewport origin, clipping, fills and pixels.
#include "platform/win/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Tessik::Win {

using namespace Detail;

namespace {

// Keeps each DC's selected objects, viewport, clip and colours, and turns them into the clipped
// cairo context or pixel address that drawing uses. Three coordinate systems meet here: logical
// coordinates plus the viewport give device coordinates, and those plus the DC's origin give
// surface coordinates. The application clip is stored in device coordinates, the system clip in
// surface coordinates, and EffectiveClip joins them. Drawing runs in a fixed order: make the
// context, BeginDrawing, draw, EndDrawing. Handles are looked up and used under the GDI lock,
// which nested calls take again.
std::atomic<UINT> g_dpi{96};

// Each stored state, current or saved, holds its four objects once. A copy of a state therefore
// needs its own HoldState, matched by one ReleaseState.
void HoldState(const DcState& state)
{
    Hold(state.bitmap);
    Hold(state.font);
    Hold(state.brush);
    Hold(state.pen);
}

void ReleaseState(const DcState& state)
{
    Release(state.bitmap);
    Release(state.font);
    Release(state.brush);
    Release(state.pen);
}

// Moves the selectedIn count from the old bitmap to the new one and stores the handle. It neither
// holds nor releases anything, so callers pair it with Hold and Release themselves. Passing the
// same bitmap again leaves its count unchanged.
void SetSelectedBitmap(DcState& state, HGDIOBJ bitmap)
{
    if (auto* old = FindSelected<BitmapObject>(state.bitmap, GdiKind::Bitmap))
        --old->selectedIn;
    if (auto* now = FindSelected<BitmapObject>(bitmap, GdiKind::Bitmap))
        ++now->selectedIn;
    state.bitmap = bitmap;
}

HDC NewDC(DeviceContext::Type type)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->type = type;
    dc->state.font = GetStockObject(SYSTEM_FONT);
    dc->state.brush = GetStockObject(WHITE_BRUSH);
    dc->state.pen = GetStockObject(BLACK_PEN);
    // A memory DC starts with the stock bitmap selected, so it has something to hand back when the
    // first real bitmap is selected. The selection comes before HoldState so that the bitmap is
    // held with the rest.
    if (type == DeviceContext::Type::Memory)
        SetSelectedBitmap(dc->state, StockBitmap());
    HoldState(dc->state);
    return static_cast<HDC>(AddObject(std::move(dc)));
}

// The drawable area of the device in device coordinates, standing for "no application clip".
RECT DeviceExtent(DeviceContext& dc)
{
    if (dc.type == DeviceContext::Type::Screen)
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return RECT{};
    // The surface's bounds are moved back by the origin: with origin (10, 20), a 100 by 80 surface
    // gives {-10, -20, 90, 60}.
    return RECT{-dc.origin.x, -dc.origin.y, cairo_image_surface_get_width(surface) - dc.origin.x,
                cairo_image_surface_get_height(surface) - dc.origin.y};
}

// Gives the combining clip calls a region to start from. Without an application clip that is the
// whole device, so excluding a rectangle leaves everything else drawable.
PixRegion CurrentClip(DeviceContext& dc)
{
    return dc.state.hasClip ? dc.state.clip : PixRegion(DeviceExtent(dc));
}

// The effective clip as the clip functions answer it.
int ClipAnswer(DeviceContext& dc)
{
    return RegionType(EffectiveClip(dc).get());
}

// Despite its name, the result is in device coordinates: the corners are put in order and the
// viewport is added. With viewport (5, 5), the corners (30, 40) and (10, 20) become {15, 25, 35,
// 45}.
RECT Logical(DeviceContext& dc, int left, int top, int right, int bottom)
{
    RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    rect.left += dc.state.viewport.x;
    rect.right += dc.state.viewport.x;
    rect.top += dc.state.viewport.y;
    rect.bottom += dc.state.viewport.y;
    return rect;
}

// Converts a logical point to surface coordinates and answers whether it may be touched. Other
// formats are refused because PixelAt steps in 32-bit pixels, and the clip test also keeps the
// point inside the surface. The outputs may be written even when the answer is false.
bool SurfacePoint(DeviceContext& dc, int x, int y, int* sx, int* sy)
{
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    *sx = x + dc.state.viewport.x + dc.origin.x;
    *sy = y + dc.state.viewport.y + dc.origin.y;
    PixRegion clip = EffectiveClip(dc);
    return pixman_region32_contains_point(clip.get(), *sx, *sy, nullptr);
}

// Does no range check, so the point must have passed SurfacePoint. The row offset is added in
// bytes, since the stride is in bytes, and x only after the cast, in pixels.
std::uint32_t* PixelAt(cairo_surface_t* surface, int x, int y)
{
    auto* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<std::uint32_t*>(data +
                                            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface)) +
           x;
}

} // namespace

DeviceContext::~DeviceContext()
{
    SetSelectedBitmap(state, nullptr);
    ReleaseState(state);
    // Saved states hold their objects but were never counted in selectedIn, so a release is all
    // they need.
    for (const DcState& s : saved)
        ReleaseState(s);
    // Drops the reference CreateSurfaceDC took; the surface itself lives on while others refer to
    // it.
    if (surface)
        cairo_surface_destroy(surface);
}

namespace Detail {

BitmapObject* BitmapOf(DeviceContext& dc)
{
    return dc.type == DeviceContext::Type::Memory ? FindSelected<BitmapObject>(dc.state.bitmap, GdiKind::Bitmap)
                                                  : nullptr;
}

// The result is borrowed and must not be destroyed by the caller. It is null for a screen DC, so
// each drawing path has to cope with a DC that has no surface.
cairo_surface_t* SurfaceOf(DeviceContext& dc)
{
    if (dc.type == DeviceContext::Type::Surface)
        return dc.surface;
    BitmapObject* bitmap = BitmapOf(dc);
    return bitmap ? bitmap->surface : nullptr;
}

// The answer is in surface coordinates: the surface's bounds, cut by the system clip and then by
// the application clip. With no surface it is empty.
PixRegion EffectiveClip(DeviceContext& dc)
{
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return PixRegion();
    PixRegion clip(RECT{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)});
    if (dc.hasSystemClip)
        pixman_region32_intersect(clip.get(), clip.get(), dc.systemClip.get());
    if (dc.state.hasClip) {
        // Works on a copy, since the stored clip must stay in device coordinates. With origin (10,
        // 20), a clip of {0, 0, 50, 50} becomes {10, 20, 60, 70}.
        PixRegion app = dc.state.clip;
        pixman_region32_translate(app.get(), dc.origin.x, dc.origin.y);
        pixman_region32_intersect(clip.get(), clip.get(), app.get());
    }
    return clip;
}

// Returns a context that takes logical coordinates, or null without a surface; the caller destroys
// it.
cairo_t* CreateContext(DeviceContext& dc)
{
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return nullptr;
    cairo_t* cr = cairo_create(surface);
    PixRegion clip = EffectiveClip(dc);
    for (const RECT& r : RegionRects(clip.get()))
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The clip rectangles are in surface coordinates, so they must be applied before the
    // translation. If the region is empty the path is empty too, and cairo then clips everything
    // away, so nothing is drawn.
    cairo_clip(cr);
    cairo_translate(cr, dc.origin.x + dc.state.viewport.x, dc.origin.y + dc.state.viewport.y);
    return cr;
}

namespace {

// Readies the surface for cairo. A converted bitmap is pulled for the given area; for other
// surfaces cairo is told that the pixels may have changed behind its back, so that it does not
// rely on anything it has cached.
void BeginDrawingArea(DeviceContext& dc, const pixman_region32_t* area)
{
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return;
    BitmapObject* bitmap = BitmapOf(dc);
    if (bitmap && bitmap->Converted())
        bitmap->Pull(area);
    else
        cairo_surface_mark_dirty(surface);
}

} // namespace

void BeginDrawing(DeviceContext& dc)
{
    BeginDrawingArea(dc, EffectiveClip(dc).get());
}

// The area is in surface coordinates, like the clip the other overload passes; neither the
// viewport nor the origin is added.
void BeginDrawing(DeviceContext& dc, const RECT& area)
{
    BeginDrawingArea(dc, PixRegion(area).get());
}

void EndDrawing(DeviceContext& dc)
{
    cairo_surface_t* surface = SurfaceOf(dc);
    if (!surface)
        return;
    // The flush comes before the push, so that cairo's pending drawing has reached the pixels by
    // then.
    cairo_surface_flush(surface);
    BitmapObject* bitmap = BitmapOf(dc);
    // Drawing through the DC stays within its clip.
    if (bitmap && bitmap->Converted())
        bitmap->Push(EffectiveClip(dc).get());
}

// Falls back to the system font when the selected handle no longer leads to a font.
FontObject* FontOf(DeviceContext& dc)
{
    if (auto* font = FindSelected<FontObject>(dc.state.font, GdiKind::Font))
        return font;
    return Find<FontObject>(GetStockObject(SYSTEM_FONT), GdiKind::Font);
}

// Takes its own reference to the surface and copies the system clip, so the caller keeps ownership
// of both. Only image surfaces are accepted, because the code here asks for their size, stride and
// pixels directly. The system clip must be in surface coordinates.
HDC CreateSurfaceDC(cairo_surface_t* surface, HWND window, POINT deviceOrigin, const pixman_region32_t* systemClip)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    GdiLock lock(GdiMutex());
    HDC handle = NewDC(DeviceContext::Type::Surface);
    DeviceContext* dc = FindDC(handle);
    dc->surface = cairo_surface_reference(surface);
    dc->window = window;
    dc->origin = deviceOrigin;
    if (systemClip) {
        dc->hasSystemClip = true;
        pixman_region32_copy(dc->systemClip.get(), const_cast<pixman_region32_t*>(systemClip));
    }
    return handle;
}

void DestroySurfaceDC(HDC handle)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (dc && dc->type == DeviceContext::Type::Surface)
        RemoveObject(handle);
}

// Answers TRUE even if the DC has no surface, leaving target->surface null and the clip empty. The
// surface is borrowed from the DC or its bitmap.
BOOL GetDCDrawingTarget(HDC handle, DrawingTarget* target)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !target)
        return FALSE;
    target->surface = SurfaceOf(*dc);
    target->surfaceOrigin = dc->origin;
    target->viewportOrigin = dc->state.viewport;
    PixRegion clip = EffectiveClip(*dc);
    // EffectiveClip answers in surface coordinates; taking the origin off gives the caller device
    // coordinates, to be used together with surfaceOrigin.
    pixman_region32_translate(clip.get(), -dc->origin.x, -dc->origin.y);
    target->clip = RegionRects(clip.get());
    return TRUE;
}

void BeginDCDrawing(HDC handle)
{
    GdiLock lock(GdiMutex());
    if (DeviceContext* dc = FindDC(handle))
        BeginDrawing(*dc);
}

void EndDCDrawing(HDC handle)
{
    GdiLock lock(GdiMutex());
    if (DeviceContext* dc = FindDC(handle))
        EndDrawing(*dc);
}

void SetScreenDpi(UINT dpi)
{
    // 0 goes back to the default of 96. The value is atomic, so ScreenDpi reads it without the GDI
    // lock.
    g_dpi = dpi ? dpi : 96;
}

UINT ScreenDpi()
{
    return g_dpi;
}

} // namespace Detail

// A null window gives a new screen DC on each call, which ReleaseDC must remove again.
HDC GetDC(HWND window)
{
    if (!window)
        return NewDC(DeviceContext::Type::Screen);
    return GetWindowDC(window);
}

int ReleaseDC(HWND window, HDC handle)
{
    {
        // The inner block ends the lock before ReleaseWindowDC is called, and the DC pointer is
        // not used after it. Memory DCs are turned away with 0, as they belong to DeleteDC.
        GdiLock lock(GdiMutex());
        DeviceContext* dc = FindDC(handle);
        if (!dc || dc->type == DeviceContext::Type::Memory)
            return 0;
        if (dc->type == DeviceContext::Type::Screen) {
            RemoveObject(handle);
            return 1;
        }
    }
    return ReleaseWindowDC(window, handle);
}

// The given DC is only checked, and nothing is copied from it; null is accepted. The new DC draws
// on the stock bitmap until another one is selected.
HDC CreateCompatibleDC(HDC handle)
{
    GdiLock lock(GdiMutex());
    if (handle && !FindDC(handle))
        return nullptr;
    return NewDC(DeviceContext::Type::Memory);
}

BOOL DeleteDC(HDC handle)
{
    GdiLock lock(GdiMutex());
    if (!FindDC(handle))
        return FALSE;
    RemoveObject(handle);
    return TRUE;
}

HWND WindowFromDC(HDC handle)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->window : nullptr;
}

// Returns the object that was selected before, except for a region, where the clip's type is
// returned in the handle. Null means failure, and then nothing has changed. Objects waiting for
// deletion cannot be selected again.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    GdiObject* selected = FindObject(object);
    if (!dc || !selected || selected->deletePending)
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (selected->kind) {
    case GdiKind::Region: {
        // SelectClipRgn takes the GDI lock again on this thread, so the mutex has to be recursive.
        // The region is copied into the clip, so it is not held.
        const int type = SelectClipRgn(handle, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    case GdiKind::Bitmap: {
        auto* bitmap = static_cast<BitmapObject*>(selected);
        // A bitmap can be in only one DC at a time, which is what selectedIn is for. The stock
        // bitmap is exempt because every new memory DC starts with it, and selecting the DC's own
        // bitmap again is allowed.
        if (dc->type != DeviceContext::Type::Memory ||
            (bitmap->selectedIn > 0 && !bitmap->stock && object != dc->state.bitmap))
            return nullptr;
        HGDIOBJ previous = dc->state.bitmap;
        // The new bitmap is held before the old one is released, as they may be the same object.
        // The release comes last because SetSelectedBitmap still has to lower the old bitmap's
        // count.
        Hold(object);
        SetSelectedBitmap(dc->state, object);
        Release(previous);
        return previous;
    }
    case GdiKind::Font:
        slot = &dc->state.font;
        break;
    case GdiKind::Brush:
        slot = &dc->state.brush;
        break;
    case GdiKind::Pen:
        slot = &dc->state.pen;
        break;
    case GdiKind::DC:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    Hold(object);
    *slot = object;
    Release(previous);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP:
        return dc->state.bitmap;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_PEN:
        return dc->state.pen;
    default:
        return nullptr;
    }
}

// Returns the new depth of the stack, which is the level RestoreDC accepts for this state. The
// current state stays in force, so the copy takes its own holds.
int SaveDC(HDC handle)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    HoldState(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int level)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A positive level is absolute and a negative one counts from the top. With three saved
    // states, -1 means level 3 and -3 means level 1, while -4 gives 0 and is refused.
    const int target = level < 0 ? count + level + 1 : level;
    if (level == 0 || target < 1 || target > count)
        return FALSE;
    // Saved states hold their objects, so none of them has gone meanwhile.
    DcState restored = dc->saved[static_cast<std::size_t>(target - 1)];
    // The restored copy takes its holds before the saved states give theirs up; otherwise an
    // object held only by the stack could go in between.
    HoldState(restored);
    // Drops the target level and everything saved after it, so a level can be restored once only.
    for (int i = count - 1; i >= target - 1; --i)
        ReleaseState(dc->saved[static_cast<std::size_t>(i)]);
    dc->saved.resize(static_cast<std::size_t>(target - 1));
    // SetSelectedBitmap lowers the count of whatever bitmap the state names. The bitmap in use now
    // is therefore put there first, so that its count goes down and the restored bitmap's goes up.
    // The old state still names its own bitmap, which ReleaseState then releases.
    HGDIOBJ bitmap = restored.bitmap;
    restored.bitmap = dc->state.bitmap;
    SetSelectedBitmap(restored, bitmap);
    ReleaseState(dc->state);
    dc->state = restored;
    return TRUE;
}

// The stored clip is in device coordinates, so moving the viewport moves later drawing but leaves
// the clip where it is.
BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.viewport;
    dc->state.viewport = POINT{x, y};
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, POINT* previous)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.viewport;
    dc->state.viewport.x += dx;
    dc->state.viewport.y += dy;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, POINT* origin)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->state.viewport;
    return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

// The region is taken in device coordinates, without the viewport, unlike the rectangles of
// IntersectClipRect and ExcludeClipRect. It is copied, so the caller may change or delete it
// afterwards.
int ExtSelectClipRgn(HDC handle, HRGN region, int mode)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    // A null region removes the application clip, which makes sense only for RGN_COPY. The system
    // clip still applies.
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->state.hasClip = false;
        dc->state.clip = PixRegion();
        return ClipAnswer(*dc);
    }
    pixman_region32_t* given = RegionOf(region);
    if (!given)
        return ERROR;
    PixRegion current = CurrentClip(*dc);
    // The result is built apart from the state, so an unknown mode fails without disturbing the
    // clip.
    PixRegion result;
    switch (mode) {
    case RGN_COPY:
        pixman_region32_copy(result.get(), given);
        break;
    case RGN_AND:
        pixman_region32_intersect(result.get(), current.get(), given);
        break;
    case RGN_OR:
        pixman_region32_union(result.get(), current.get(), given);
        break;
    case RGN_DIFF:
        pixman_region32_subtract(result.get(), current.get(), given);
        break;
    case RGN_XOR: {
        // Exclusive or is the union less the part both regions share.
        PixRegion both, common;
        pixman_region32_union(both.get(), current.get(), given);
        pixman_region32_intersect(common.get(), current.get(), given);
        pixman_region32_subtract(result.get(), both.get(), common.get());
        break;
    }
    default:
        return ERROR;
    }
    // Set even if the result is empty: an empty clip blocks all drawing, while having no clip
    // allows the whole device.
    dc->state.hasClip = true;
    dc->state.clip = result;
    return ClipAnswer(*dc);
}

// Answers 1 with the application clip in device coordinates, 0 if there is none, in which case the
// region is left as it was, and -1 for a bad DC or region. The system clip is not included.
int GetClipRgn(HDC handle, HRGN region)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    pixman_region32_t* out = RegionOf(region);
    if (!dc || !out)
        return -1;
    if (!dc->state.hasClip)
        return 0;
    pixman_region32_copy(out, dc->state.clip.get());
    return 1;
}

// Can only shrink the drawable area. The first call on an unclipped DC intersects with the
// device's extent and so turns into a stored clip.
int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    PixRegion rect(Logical(*dc, left, top, right, bottom));
    PixRegion current = CurrentClip(*dc);
    pixman_region32_intersect(dc->state.clip.get(), current.get(), rect.get());
    dc->state.hasClip = true;
    return ClipAnswer(*dc);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    PixRegion rect(Logical(*dc, left, top, right, bottom));
    PixRegion current = CurrentClip(*dc);
    pixman_region32_subtract(dc->state.clip.get(), current.get(), rect.get());
    dc->state.hasClip = true;
    return ClipAnswer(*dc);
}

// Moves only the application clip; without one there is nothing to move and the effective clip's
// type is still answered.
int OffsetClipRgn(HDC handle, int dx, int dy)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc)
        return ERROR;
    if (dc->state.hasClip)
        pixman_region32_translate(dc->state.clip.get(), dx, dy);
    return ClipAnswer(*dc);
}

int GetClipBox(HDC handle, RECT* box)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !box)
        return ERROR;
    // A screen DC has no surface, so its effective clip would come out empty; the screen's size is
    // used instead.
    if (dc->type == DeviceContext::Type::Screen) {
        *box = DeviceExtent(*dc);
        return SIMPLEREGION;
    }
    PixRegion clip = EffectiveClip(*dc);
    const int type = RegionType(clip.get());
    if (type == NULLREGION) {
        *box = RECT{};
        return type;
    }
    const pixman_box32_t* e = pixman_region32_extents(clip.get());
    // Surface coordinates are turned back into logical ones by taking off both offsets. With
    // origin (10, 20) and viewport (5, 5), extents of {15, 25, 65, 75} give {0, 0, 50, 50}.
    const int dx = dc->origin.x + dc->state.viewport.x;
    const int dy = dc->origin.y + dc->state.viewport.y;
    *box = RECT{e->x1 - dx, e->y1 - dy, e->x2 - dx, e->y2 - dy};
    return type;
}

// The answers do not depend on the kind of DC: a memory DC also reports the screen's size and 32
// bits, whatever bitmap it holds. An unknown index gives 0.
int GetDeviceCaps(HDC handle, int index)
{
    GdiLock lock(GdiMutex());
    if (!FindDC(handle))
        return 0;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return static_cast<int>(ScreenDpi());
    default:
        return 0;
    }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    COLORREF colour = 0;
    if (!dc || !rect || !BrushColour(brush, &colour))
        return 0;
    // An empty or reversed rectangle counts as success and draws nothing; the corners are not put
    // in order here as they are for the clip calls. A DC without a surface also answers 1.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    cairo_t* cr = CreateContext(*dc);
    if (!cr)
        return 1;
    BeginDrawing(*dc);
    SetSourceColour(cr, colour);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    cairo_destroy(cr);
    EndDrawing(*dc);
    return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    COLORREF colour = 0;
    if (!dc || !rect || !BrushColour(brush, &colour))
        return 0;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    cairo_t* cr = CreateContext(*dc);
    if (!cr)
        return 1;
    BeginDrawing(*dc);
    SetSourceColour(cr, colour);
    // With the even-odd rule the inner rectangle cuts a hole in the outer one and leaves a border
    // one pixel wide. A 10 by 6 frame fills 60 - 32 = 28 pixels.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    cairo_rectangle(cr, rect->left, rect->top, w, h);
    // At a width or height of 2 or less there is no inside left, so the whole rectangle is filled.
    if (w > 2 && h > 2)
        cairo_rectangle(cr, rect->left + 1, rect->top + 1, w - 2, h - 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    EndDrawing(*dc);
    return 1;
}

namespace {

// The setters answer the previous value, the getters the current one; failure for a bad DC.
template <typename T>
T SwapState(HDC handle, T DcState::*field, T value, T failure)
{
    // T is deduced from the field, the value and the failure answer alike, so all three must have
    // exactly the same type.
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    return dc ? std::exchange(dc->state.*field, value) : failure;
}

template <typename T>
T ReadState(HDC handle, T DcState::*field, T failure)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->state.*field : failure;
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID, so the answer
    // for a bad DC cannot be mistaken for a colour.
    return SwapState(dc, &DcState::textColour, colour & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC dc)
{
    return ReadState(dc, &DcState::textColour, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return SwapState(dc, &DcState::bkColour, colour & 0x00FFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC dc)
{
    return ReadState(dc, &DcState::bkColour, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode)
{
    // An unknown mode answers 0 and leaves the state alone; 0 is not a valid mode, so it also
    // serves as the failure value.
    return mode == TRANSPARENT || mode == OPAQUE ? SwapState(dc, &DcState::bkMode, mode, 0) : 0;
}

int GetBkMode(HDC dc)
{
    return ReadState(dc, &DcState::bkMode, 0);
}

int SetStretchBltMode(HDC dc, int mode)
{
    return mode >= BLACKONWHITE && mode <= HALFTONE ? SwapState(dc, &DcState::stretchMode, mode, 0) : 0;
}

COLORREF GetPixel(HDC handle, int x, int y)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    int sx = 0, sy = 0;
    if (!dc || !SurfacePoint(*dc, x, y, &sx, &sy))
        return CLR_INVALID;
    // Brings the surface up to date before the read. Nothing is written, so no EndDrawing follows.
    BeginDrawing(*dc);
    // GDI sees the colour bytes as they are (premultiplied ones too).
    const std::uint32_t pixel = *PixelAt(SurfaceOf(*dc), sx, sy);
    // The surface keeps red in the higher bits and a COLORREF keeps it in the lowest byte:
    // 0xFF102030 becomes 0x00302010.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    int sx = 0, sy = 0;
    if (!dc || !SurfacePoint(*dc, x, y, &sx, &sy))
        return CLR_INVALID;
    BeginDrawing(*dc);
    cairo_surface_t* surface = SurfaceOf(*dc);
    // Writing to the pixels directly requires a flush before and mark_dirty after, or cairo could
    // overwrite the pixel or miss it. The pixel is written fully opaque.
    cairo_surface_flush(surface);
    *PixelAt(surface, sx, sy) = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    cairo_surface_mark_dirty(surface);
    EndDrawing(*dc);
    return colour & 0x00FFFFFF;
}

} // namespace Tessik::Win
