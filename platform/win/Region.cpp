// Regions on pixman regions: rectangles kept in y-x bands, as GDI keeps them.
#include "platform/win/GdiObjects.h"

#include <cstring>

namespace Tessik::Win {

using namespace Detail;

namespace {

// Gives null when the handle does not name a region object. The methods below call it with the GDI
// lock already held and go on using the object under that same lock.
RegionObject* FindRegion(HRGN region)
{
    return Find<RegionObject>(region, GdiKind::Region);
}

// CreateRectRgn(10, 20, 0, 5) thus means {0, 5, 10, 20}. After this right >= left and bottom >=
// top hold, so a later test for an empty rectangle needs to look only for equal edges.
RECT Normalised(int left, int top, int right, int bottom)
{
    // GDI swaps inverted corners.
    RECT rect{left, top, right, bottom};
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
}

} // namespace

// The lock covers the lookup alone. The pointer leads into the region object, which keeps
// ownership, so it must not be used after the region is deleted.
pixman_region32_t* Detail::RegionOf(HRGN handle)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    return region ? region->region.get() : nullptr;
}

BOOL Detail::UniteRgnWithRect(HRGN handle, const RECT& rect)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region)
        return FALSE;
    // A rectangle without width or height adds nothing yet still counts as success; FALSE is kept
    // for a bad handle. Once the corners are ordered, the differences passed as unsigned sizes are
    // not negative.
    const RECT r = Normalised(rect.left, rect.top, rect.right, rect.bottom);
    if (r.right > r.left && r.bottom > r.top)
        pixman_region32_union_rect(region->region.get(), region->region.get(), r.left, r.top,
                                   static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top));
    return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_unique<RegionObject>();
    region->region = PixRegion(Normalised(left, top, right, bottom));
    // The object moves into the handle table, and from then on the caller owns it through the
    // handle.
    return static_cast<HRGN>(AddObject(std::move(region)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region)
        return FALSE;
    // The contents are replaced inside the same object, so the handle stays valid for whoever
    // holds it.
    region->region = PixRegion(Normalised(left, top, right, bottom));
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    GdiLock lock(GdiMutex());
    RegionObject* out = FindRegion(destination);
    RegionObject* a = FindRegion(source1);
    // RGN_COPY ignores source2, which may then be null or stale. Pointing b at a lets the one test
    // below serve each mode.
    RegionObject* b = mode == RGN_COPY ? a : FindRegion(source2);
    if (!out || !a || !b)
        return ERROR;
    // The result is built apart from the three operands, because the destination may be the same
    // region as a source. An unknown mode also leaves the destination as it was.
    PixRegion result;
    switch (mode) {
    case RGN_AND:
        pixman_region32_intersect(result.get(), a->region.get(), b->region.get());
        break;
    case RGN_OR:
        pixman_region32_union(result.get(), a->region.get(), b->region.get());
        break;
    case RGN_DIFF:
        pixman_region32_subtract(result.get(), a->region.get(), b->region.get());
        break;
    case RGN_COPY:
        result = a->region;
        break;
    // The union less the common part: spans 0..10 and 5..15 give 0..15 minus 5..10, which leaves
    // 0..5 and 10..15.
    case RGN_XOR: {
        PixRegion both;
        pixman_region32_union(both.get(), a->region.get(), b->region.get());
        PixRegion common;
        pixman_region32_intersect(common.get(), a->region.get(), b->region.get());
        pixman_region32_subtract(result.get(), both.get(), common.get());
        break;
    }
    default:
        return ERROR;
    }
    out->region = result;
    return RegionType(out->region.get());
}

// Moves the region in place and returns its type, or ERROR for a bad handle.
int OffsetRgn(HRGN handle, int dx, int dy)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region)
        return ERROR;
    pixman_region32_translate(region->region.get(), dx, dy);
    return RegionType(region->region.get());
}

int GetRgnBox(HRGN handle, RECT* box)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region || !box)
        return ERROR;
    const int type = RegionType(region->region.get());
    // An empty region has no bounds worth reporting, so the box is zeroed and NULLREGION returned,
    // which callers can tell from ERROR.
    if (type == NULLREGION) {
        *box = RECT{};
        return type;
    }
    const pixman_box32_t* extents = pixman_region32_extents(region->region.get());
    *box = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    return type;
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    // Right and bottom edges are outside: a region from 0 to 10 contains x = 9 but not x = 10.
    return region && pixman_region32_contains_point(region->region.get(), x, y, nullptr) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN handle, const RECT* rect)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region || !rect)
        return FALSE;
    const RECT r = Normalised(rect->left, rect->top, rect->right, rect->bottom);
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    if (r.left == r.right || r.top == r.bottom)
        return FALSE;
    // Partial overlap is enough. Against a region 0,0-10,10 the rectangle 5,5-20,20 gives TRUE,
    // while 10,0-20,10 merely touches the edge and gives FALSE.
    return pixman_region32_contains_rectangle(region->region.get(), &box) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN handle1, HRGN handle2)
{
    GdiLock lock(GdiMutex());
    RegionObject* a = FindRegion(handle1);
    RegionObject* b = FindRegion(handle2);
    if (!a || !b)
        return ERROR;
    // Position counts as well as shape: a copy moved by one pixel is not equal.
    return pixman_region32_equal(a->region.get(), b->region.get()) ? TRUE : FALSE;
}

// Meant to be called twice: with null data it returns the bytes needed, then with a buffer of at
// least that size it fills it. A short buffer gives 0 and is left untouched.
DWORD GetRegionData(HRGN handle, DWORD count, RGNDATA* data)
{
    GdiLock lock(GdiMutex());
    RegionObject* region = FindRegion(handle);
    if (!region)
        return 0;
    const std::vector<RECT> rects = RegionRects(region->region.get());
    const DWORD rectBytes = static_cast<DWORD>(rects.size() * sizeof(RECT));
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER)) + rectBytes;
    if (!data)
        return needed;
    if (count < needed)
        return 0;
    RGNDATAHEADER header;
    header.nCount = static_cast<DWORD>(rects.size());
    header.nRgnSize = rectBytes;
    if (!rects.empty()) {
        const pixman_box32_t* extents = pixman_region32_extents(region->region.get());
        header.rcBound = RECT{extents->x1, extents->y1, extents->x2, extents->y2};
    }
    // The rectangles follow in Buffer, nCount of them; an empty region writes the header alone.
    std::memcpy(&data->rdh, &header, sizeof header);
    if (!rects.empty())
        std::memcpy(data->Buffer, rects.data(), rectBytes);
    // Success returns the size the caller passed, as Win32 does, even if fewer bytes were written.
    return count;
}

} // namespace Tessik::Win
