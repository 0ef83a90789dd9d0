// The GDI side of the bridge, over the window layer's device contexts and bitmaps. cairo has no native
// surface here: a surface "over a DC" is an image surface over the pixels the DC draws on (its bitmap, or
// a window's back buffer), starting at the DC's device origin, with the DC's clip applied.
#include "graphics/GdiBridge.h"

#include "graphics/Bitmap.h"
#include "platform/win/GdiDetail.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Tessik::Graphics {

namespace {

cairo_user_data_key_t g_dcHolderKey;
cairo_user_data_key_t g_dcKey;
cairo_user_data_key_t g_keptKey;

// A DC that a surface drew through: ended, and, for a memory DC of our own, released with the surface.
struct CDCHolder
{
    Win::HDC dc = nullptr;
    Win::HGDIOBJ oldBitmap = nullptr;  // set for a memory DC the holder owns
    cairo_surface_t* pixels = nullptr; // the layer's surface whose memory is shared
    bool ended = false;
    // Of a surface kept with its pixels between paints: the device origin it starts at, and the reference to the
    // pixels, held only while a paint draws (the pixels hold the kept surface, not the other way round).
    bool kept = false;
    Win::POINT origin{};
    cairo_surface_t* pixelsInUse = nullptr;
};

void EndHolderDrawing(CDCHolder& holder)
{
    if (holder.ended)
        return;
    holder.ended = true;
    cairo_surface_mark_dirty(holder.pixels);
    Win::Detail::EndDCDrawing(holder.dc);
    // Last: it may be the pixels' last reference.
    if (cairo_surface_t* pixels = std::exchange(holder.pixelsInUse, nullptr))
        cairo_surface_destroy(pixels);
}

void ReleaseDCHolder(void* p)
{
    auto* holder = static_cast<CDCHolder*>(p);
    EndHolderDrawing(*holder);
    if (!holder->kept)
        cairo_surface_destroy(holder->pixels);
    if (holder->oldBitmap != nullptr) {
        Win::SelectObject(holder->dc, holder->oldBitmap);
        Win::DeleteDC(holder->dc);
    }
    delete holder;
}

bool IsDrawableTarget(const Win::Detail::DrawingTarget& target)
{
    return target.surface != nullptr && cairo_surface_get_type(target.surface) == CAIRO_SURFACE_TYPE_IMAGE;
}

// An image surface over the memory of the DC's drawing target, its pixel (0, 0) at the DC's device origin.
// With an old bitmap the DC is a memory DC of ours, released with the surface (the old bitmap selected back).
cairo_surface_t* CreateSurfaceOverTarget(Win::HDC dc, const Win::Detail::DrawingTarget& target, bool attachDC,
                                         Win::HGDIOBJ oldBitmap)
{
    Win::Detail::BeginDCDrawing(dc);
    cairo_surface_flush(target.surface);
    const cairo_format_t format = cairo_image_surface_get_format(target.surface);
    const int stride = cairo_image_surface_get_stride(target.surface);
    unsigned char* data = cairo_image_surface_get_data(target.surface);
    const int bytesPerPixel = format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24 ? 4 : 0;
    // A DC origin to the left or above the surface is kept as a device offset.
    const int left = std::max(0, static_cast<int>(target.surfaceOrigin.x));
    const int top = std::max(0, static_cast<int>(target.surfaceOrigin.y));
    const int width = cairo_image_surface_get_width(target.surface) - left;
    const int height = cairo_image_surface_get_height(target.surface) - top;
    if (data == nullptr || bytesPerPixel == 0 || width <= 0 || height <= 0) {
        Win::Detail::EndDCDrawing(dc);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data + static_cast<std::ptrdiff_t>(top) * stride + left * bytesPerPixel, format, width, height, stride);
    auto* holder = new CDCHolder{dc, oldBitmap, cairo_surface_reference(target.surface)};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &g_dcHolderKey, holder, ReleaseDCHolder) != CAIRO_STATUS_SUCCESS) {
        holder->oldBitmap = nullptr; // the caller still owns its DC
        ReleaseDCHolder(holder);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_set_device_offset(surface, std::min(0, static_cast<int>(target.surfaceOrigin.x)),
                                    std::min(0, static_cast<int>(target.surfaceOrigin.y)));
    if (attachDC)
        cairo_surface_set_user_data(surface, &g_dcKey, dc, nullptr);
    return surface;
}

cairo_surface_t* CreateSurfaceOverDC(Win::HDC dc, bool attachDC, Win::HGDIOBJ oldBitmap)
{
    Win::Detail::DrawingTarget target;
    if (!Win::Detail::GetDCDrawingTarget(dc, &target) || !IsDrawableTarget(target))
        return nullptr;
    return CreateSurfaceOverTarget(dc, target, attachDC, oldBitmap);
}

// The surfaces over a window's back buffer that its paints draw through, one for each device origin painted
// from; they go with the back buffer. A few: a window tree paints from a handful of origins.
struct CKeptSurfaces
{
    static constexpr std::size_t kMost = 8;
    std::vector<cairo_surface_t*> surfaces;
};

void ReleaseKeptSurfaces(void* p)
{
    auto* kept = static_cast<CKeptSurfaces*>(p);
    for (cairo_surface_t* surface : kept->surfaces)
        cairo_surface_destroy(surface);
    delete kept;
}

CDCHolder* HolderOf(cairo_surface_t* surface)
{
    return static_cast<CDCHolder*>(cairo_surface_get_user_data(surface, &g_dcHolderKey));
}

// The surface a paint on a window's DC draws through: the one kept with the back buffer for the DC's origin when
// no other paint draws through it, else a new one, kept when there is room. Its drawing ends with EndContextDrawing.
cairo_surface_t* SurfaceForPaint(Win::HDC dc, const Win::Detail::DrawingTarget& target)
{
    auto* kept = static_cast<CKeptSurfaces*>(cairo_surface_get_user_data(target.surface, &g_keptKey));
    if (kept != nullptr) {
        for (cairo_surface_t* surface : kept->surfaces) {
            CDCHolder* holder = HolderOf(surface);
            if (holder->origin.x != target.surfaceOrigin.x || holder->origin.y != target.surfaceOrigin.y ||
                cairo_surface_get_reference_count(surface) != 1)
                continue;
            Win::Detail::BeginDCDrawing(dc);
            cairo_surface_flush(target.surface);
            holder->dc = dc;
            holder->ended = false;
            holder->pixelsInUse = cairo_surface_reference(target.surface);
            cairo_surface_set_user_data(surface, &g_dcKey, dc, nullptr);
            return cairo_surface_reference(surface);
        }
    }
    cairo_surface_t* surface = CreateSurfaceOverTarget(dc, target, true, nullptr);
    if (surface == nullptr || (kept != nullptr && kept->surfaces.size() >= CKeptSurfaces::kMost))
        return surface;
    if (kept == nullptr) {
        // The back buffer owns the list once cairo takes it.
        auto list = std::make_unique<CKeptSurfaces>();
        if (cairo_surface_set_user_data(target.surface, &g_keptKey, list.get(), ReleaseKeptSurfaces) !=
            CAIRO_STATUS_SUCCESS)
            return surface;
        kept = list.release();
    }
    // The holder's reference to the pixels becomes the paint's; the back buffer keeps the surface.
    CDCHolder* holder = HolderOf(surface);
    holder->kept = true;
    holder->origin = target.surfaceOrigin;
    holder->pixelsInUse = holder->pixels;
    kept->surfaces.push_back(surface);
    return cairo_surface_reference(surface);
}

// A context on the surface in the DC's logical coordinates: the viewport origin folded into the transform (the DC
// is left at (0, 0)) and the DC's clip applied.
cairo_t* ContextOverTarget(Win::HDC dc, cairo_surface_t* surface, const Win::Detail::DrawingTarget& target)
{
    cairo_t* context = cairo_create(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        // A kept surface outlives its reference here: its drawing ends now.
        if (CDCHolder* holder = HolderOf(surface))
            EndHolderDrawing(*holder);
        cairo_surface_destroy(surface);
        cairo_destroy(context);
        return nullptr;
    }
    cairo_surface_destroy(surface);
    Win::POINT origin;
    Win::SetViewportOrgEx(dc, 0, 0, &origin);
    // The effective clip (window and application clip) in device units, the transform still the identity.
    for (const Win::RECT& r : target.clip)
        cairo_rectangle(context, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(context);
    cairo_translate(context, origin.x, origin.y);
    return context;
}

bool ReadDIBSection(Win::HBITMAP bitmap, Win::DIBSECTION& section)
{
    return bitmap != nullptr && Win::GetObjectW(bitmap, sizeof section, &section) == static_cast<int>(sizeof section);
}

bool ReadBitmap(Win::HBITMAP bitmap, Win::BITMAP& record)
{
    return bitmap != nullptr && Win::GetObjectW(bitmap, sizeof record, &record) != 0;
}

long RoundHalfAway(double v)
{
    return std::lround(v);
}

// The context's transform followed by its target's device transform.
cairo_matrix_t FullTransform(cairo_t* context)
{
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    if (cairo_surface_t* target = cairo_get_target(context)) {
        double sx = 1, sy = 1, ox = 0, oy = 0;
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_matrix_t device;
        cairo_matrix_init(&device, sx, 0, 0, sy, ox, oy);
        cairo_matrix_multiply(&m, &m, &device);
    }
    return m;
}

// The face fontconfig gives a family, weight and slant, resolved once: resolving costs more than drawing a label,
// and a new face for every text would leave cairo's glyphs of the last one unused. Fonts the application adds or
// removes can change the answers, so the faces are resolved anew after that.
cairo_font_face_t* ResolvedFace(const std::string& family, int weight, int slant)
{
    struct CFaces
    {
        std::mutex mutex;
        std::map<std::tuple<std::string, int, int>, cairo_font_face_t*> faces;
        FcConfig* config = nullptr;
        int applicationFonts = 0;
        void Clear()
        {
            for (auto& entry : faces)
                cairo_font_face_destroy(entry.second);
            faces.clear();
        }
        ~CFaces() { Clear(); }
    };
    static CFaces cache;
    std::lock_guard<std::mutex> lock(cache.mutex);
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* added = FcConfigGetFonts(config, FcSetApplication);
    const int applicationFonts = added != nullptr ? added->nfont : 0;
    // A bound for skins that name many families.
    if (config != cache.config || applicationFonts != cache.applicationFonts || cache.faces.size() >= 64) {
        cache.Clear();
        cache.config = config;
        cache.applicationFonts = applicationFonts;
    }
    const auto key = std::make_tuple(family, weight, slant);
    if (auto it = cache.faces.find(key); it != cache.faces.end())
        return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    cache.faces.emplace(key, face);
    return face;
}

} // namespace

cairo_surface_t* CreateSurfaceOverBitmap(Win::HBITMAP bitmap, bool attachDC)
{
    if (bitmap == nullptr)
        return nullptr;
    Win::HDC dc = Win::CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return nullptr;
    Win::HGDIOBJ old = Win::SelectObject(dc, bitmap);
    if (old == nullptr) {
        Win::DeleteDC(dc);
        return nullptr;
    }
    cairo_surface_t* surface = CreateSurfaceOverDC(dc, attachDC, old);
    if (surface == nullptr) {
        Win::SelectObject(dc, old);
        Win::DeleteDC(dc);
    }
    return surface;
}

// ---- contexts and surfaces

cairo_t* CreateContextForDC(Win::HDC dc)
{
    Win::Detail::DrawingTarget target;
    if (dc == nullptr || !Win::Detail::GetDCDrawingTarget(dc, &target) || !IsDrawableTarget(target))
        return nullptr;
    cairo_surface_t* surface = CreateSurfaceOverTarget(dc, target, true, nullptr);
    return surface != nullptr ? ContextOverTarget(dc, surface, target) : nullptr;
}

cairo_t* CreatePaintContextForDC(Win::HDC dc)
{
    Win::Detail::DrawingTarget target;
    if (dc == nullptr || !Win::Detail::GetDCDrawingTarget(dc, &target) || !IsDrawableTarget(target))
        return nullptr;
    // Kept only with a window's back buffer: it is painted on its window's thread alone.
    cairo_surface_t* surface = Win::WindowFromDC(dc) != nullptr ? SurfaceForPaint(dc, target)
                                                                : CreateSurfaceOverTarget(dc, target, true, nullptr);
    return surface != nullptr ? ContextOverTarget(dc, surface, target) : nullptr;
}

void EndContextDrawing(cairo_t* context)
{
    cairo_surface_t* target = context != nullptr ? cairo_get_target(context) : nullptr;
    if (target == nullptr)
        return;
    cairo_surface_flush(target);
    if (auto* holder = static_cast<CDCHolder*>(cairo_surface_get_user_data(target, &g_dcHolderKey)))
        EndHolderDrawing(*holder);
}

cairo_surface_t* CreateCairoSurfaceForHandle(Win::HBITMAP handle, cairo_surface_t*)
{
    return CreateSurfaceOverBitmap(handle, false);
}

Win::HDC GetContextDC(cairo_t* context)
{
    cairo_surface_t* target = context != nullptr ? cairo_get_target(context) : nullptr;
    return target != nullptr ? static_cast<Win::HDC>(cairo_surface_get_user_data(target, &g_dcKey)) : nullptr;
}

void ApplyTransformToDC(cairo_t* context, Win::HDC dc)
{
    if (context == nullptr || dc == nullptr)
        return;
    const cairo_matrix_t m = FullTransform(context);
    Win::OffsetViewportOrgEx(dc, static_cast<int>(RoundHalfAway(m.x0)), static_cast<int>(RoundHalfAway(m.y0)), nullptr);
}

void ApplyClipToDC(cairo_t* context, Win::HDC dc)
{
    if (context == nullptr || dc == nullptr)
        return;
    std::vector<cairo_rectangle_t> rectangles;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS)
        rectangles.assign(list->rectangles, list->rectangles + list->num_rectangles);
    else {
        double x1, y1, x2, y2;
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        if (x2 - x1 == 0 || y2 - y1 == 0) {
            cairo_rectangle_list_destroy(list);
            return;
        }
        rectangles.push_back({x1, y1, x2 - x1, y2 - y1});
    }
    cairo_rectangle_list_destroy(list);
    if (rectangles.empty())
        return;
    const cairo_matrix_t m = FullTransform(context);
    Win::POINT viewport;
    Win::GetViewportOrgEx(dc, &viewport);
    Win::HRGN all = Win::CreateRectRgn(0, 0, 0, 0);
    for (const cairo_rectangle_t& r : rectangles) {
        Win::HRGN one = Win::CreateRectRgn(
            viewport.x + RoundHalfAway(r.x * m.xx), viewport.y + RoundHalfAway(r.y * m.yy),
            viewport.x + RoundHalfAway((r.x + r.width) * m.xx), viewport.y + RoundHalfAway((r.y + r.height) * m.yy));
        Win::CombineRgn(all, all, one, Win::RGN_OR);
        Win::DeleteObject(one);
    }
    Win::SelectClipRgn(dc, all);
    Win::DeleteObject(all);
}

void ClipWithRegion(Win::HRGN region, cairo_t* context)
{
    if (region == nullptr || context == nullptr)
        return;
    const Win::DWORD bytes = Win::GetRegionData(region, 0, nullptr);
    if (bytes == 0)
        return;
    std::vector<std::uint8_t> buffer(bytes);
    auto* data = reinterpret_cast<Win::RGNDATA*>(buffer.data());
    if (Win::GetRegionData(region, bytes, data) == 0 || data->rdh.nCount == 0)
        return;
    const auto* rects = reinterpret_cast<const Win::RECT*>(data->Buffer);
    cairo_new_path(context);
    for (Win::DWORD i = 0; i < data->rdh.nCount; ++i)
        cairo_rectangle(context, rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                        rects[i].bottom - rects[i].top);
    cairo_clip(context);
}

void ClipWithDCRegion(Win::HDC dc, cairo_t* context)
{
    if (dc == nullptr || context == nullptr)
        return;
    Win::HRGN region = Win::CreateRectRgn(0, 0, 0, 0);
    if (Win::GetClipRgn(dc, region) == 1)
        ClipWithRegion(region, context);
    Win::DeleteObject(region);
}

// ---- fonts

double GetFontCharacterHeight(Win::HFONT font, Win::HDC dc)
{
    Win::LOGFONTW logfont;
    if (font == nullptr || Win::GetObjectW(font, sizeof logfont, &logfont) == 0)
        return 0;
    if (logfont.lfHeight <= 0)
        return -logfont.lfHeight;
    Win::HDC memory = Win::CreateCompatibleDC(dc);
    Win::HGDIOBJ old = Win::SelectObject(memory, font);
    Win::TEXTMETRICW metrics;
    const bool measured = Win::GetTextMetricsW(memory, &metrics) != 0;
    Win::SelectObject(memory, old);
    Win::DeleteDC(memory);
    return measured ? logfont.lfHeight - metrics.tmInternalLeading : logfont.lfHeight;
}

void SelectGdiFont(cairo_t* context, Win::HFONT font)
{
    Win::LOGFONTW logfont;
    if (context == nullptr || font == nullptr || Win::GetObjectW(font, sizeof logfont, &logfont) == 0)
        return;
    // Antialias from the quality: default and ClearType subpixel, antialiased grey, non-antialiased none.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(context, options);
    switch (logfont.lfQuality) {
    case Win::DEFAULT_QUALITY:
    case Win::CLEARTYPE_QUALITY:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        break;
    case Win::ANTIALIASED_QUALITY:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        break;
    case Win::NONANTIALIASED_QUALITY:
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
        break;
    default:
        break;
    }
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);

    std::string family;
    for (const Win::WCHAR* p = logfont.lfFaceName; *p != 0 && p < logfont.lfFaceName + Win::LF_FACESIZE; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
        if (c < 0x80)
            family += static_cast<char>(c);
        else if (c < 0x800)
            family += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            family += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
        else
            family += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    cairo_font_face_t* face = ResolvedFace(family, logfont.lfWeight > 400 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                                           logfont.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (face == nullptr)
        return;
    cairo_set_font_face(context, face);
    const double height = GetFontCharacterHeight(font, GetContextDC(context));
    if (height > 0)
        cairo_set_font_size(context, height);
}

// ---- DIB sections and other GDI helpers

Win::HBITMAP CreateDIB(const Core::C2DSize& size, int bitsPerPixel)
{
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    std::vector<std::uint8_t> buffer(sizeof(Win::BITMAPINFOHEADER) + 256 * sizeof(Win::RGBQUAD));
    auto* info = reinterpret_cast<Win::BITMAPINFO*>(buffer.data());
    info->bmiHeader = Win::BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = size.width;
    info->bmiHeader.biHeight = -size.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<Win::WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = Win::BI_RGB;
    auto* colours = reinterpret_cast<Win::RGBQUAD*>(buffer.data() + sizeof(Win::BITMAPINFOHEADER));
    if (bitsPerPixel == 1) {
        colours[0] = Win::RGBQUAD{0, 0, 0, 0};
        colours[1] = Win::RGBQUAD{255, 255, 255, 0};
        info->bmiHeader.biClrUsed = 2;
    } else if (bitsPerPixel == 8) {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<Win::BYTE>(i);
            colours[i] = Win::RGBQUAD{v, v, v, 0};
        }
        info->bmiHeader.biClrUsed = 256;
    }
    void* bits = nullptr;
    return Win::CreateDIBSection(nullptr, info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
}

int GetBitsPerPixel(Win::HBITMAP bitmap)
{
    Win::BITMAP record;
    return ReadBitmap(bitmap, record) ? record.bmBitsPixel : 0;
}

void* GetBitmapBits(Win::HBITMAP bitmap)
{
    Win::BITMAP record;
    return ReadBitmap(bitmap, record) ? record.bmBits : nullptr;
}

Core::C2DSize GetBitmapSize(Win::HBITMAP bitmap)
{
    Win::BITMAP record;
    if (!ReadBitmap(bitmap, record))
        return {};
    return {record.bmWidth, record.bmHeight < 0 ? -record.bmHeight : record.bmHeight};
}

bool IsBitmapBottomUp(Win::HBITMAP bitmap)
{
    Win::DIBSECTION section;
    return ReadDIBSection(bitmap, section) && section.dsBmih.biHeight > 0;
}

Win::HBITMAP GetSelectedDIB(Win::HDC dc)
{
    if (dc == nullptr)
        return nullptr;
    auto* bitmap = static_cast<Win::HBITMAP>(Win::GetCurrentObject(dc, Win::OBJ_BITMAP));
    return GetBitmapBits(bitmap) != nullptr ? bitmap : nullptr;
}

void DeleteBitmapHandle(Win::HBITMAP bitmap)
{
    if (bitmap != nullptr)
        Win::DeleteObject(bitmap);
}

Core::C2DPoint GetViewportOrigin(Win::HDC dc)
{
    Win::POINT origin;
    if (dc == nullptr || !Win::GetViewportOrgEx(dc, &origin))
        return {};
    return {origin.x, origin.y};
}

void OffsetViewport(Win::HDC dc, int dx, int dy)
{
    if (dc != nullptr)
        Win::OffsetViewportOrgEx(dc, dx, dy, nullptr);
}

void IntersectClip(Win::HDC dc, const Core::C2DRectangle& r)
{
    if (dc != nullptr)
        Win::IntersectClipRect(dc, r.x, r.y, r.x + r.width, r.y + r.height);
}

void SaveDeviceContext(Win::HDC dc)
{
    if (dc != nullptr)
        Win::SaveDC(dc);
}

void RestoreDeviceContext(Win::HDC dc)
{
    if (dc != nullptr)
        Win::RestoreDC(dc, -1);
}

void ReleaseDeviceContext(Win::HDC dc)
{
    if (dc == nullptr)
        return;
    if (Win::HWND window = Win::WindowFromDC(dc))
        Win::ReleaseDC(window, dc);
    else
        Win::DeleteDC(dc);
}

void BlitBitmap(Win::HDC dc, Win::HBITMAP bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                const Core::C2DSize& size)
{
    if (dc == nullptr || bitmap == nullptr)
        return;
    Win::HDC memory = Win::CreateCompatibleDC(dc);
    Win::HGDIOBJ old = Win::SelectObject(memory, bitmap);
    Win::BitBlt(dc, destination.x, destination.y, size.width, size.height, memory, source.x, source.y, Win::SRCCOPY);
    Win::SelectObject(memory, old);
    Win::DeleteDC(memory);
}

Win::HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    auto* bitmap = static_cast<Win::HBITMAP>(
        Win::LoadImageA(nullptr, path, Win::IMAGE_BITMAP, 0, 0, Win::LR_LOADFROMFILE | Win::LR_CREATEDIBSECTION));
    if (bitmap == nullptr)
        return nullptr;
    if (GetBitsPerPixel(bitmap) == 32) {
        const Core::C2DSize size = GetBitmapSize(bitmap);
        auto* bits = static_cast<std::uint8_t*>(GetBitmapBits(bitmap));
        const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
        bool anyAlpha = false;
        for (std::size_t i = 0; bits != nullptr && i < count && !anyAlpha; ++i)
            anyAlpha = bits[i * 4 + 3] != 0;
        // Many writers leave the fourth byte 0: such a file is an opaque picture, not an invisible one.
        for (std::size_t i = 0; bits != nullptr && i < count; ++i) {
            std::uint8_t* p = bits + i * 4;
            if (!anyAlpha)
                p[3] = 255;
            else
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
        }
        if (hasAlpha != nullptr)
            *hasAlpha = anyAlpha;
        return bitmap;
    }
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    return ConvertTo32Bits(bitmap);
}

Win::HBITMAP ConvertTo32Bits(Win::HBITMAP bitmap)
{
    const Core::C2DSize size = GetBitmapSize(bitmap);
    if (GetBitsPerPixel(bitmap) != 24 || size.width <= 0 || size.height <= 0)
        return bitmap;
    Win::HBITMAP converted = CreateDIB(size, 32);
    if (converted == nullptr)
        return bitmap;
    Win::HDC target = Win::CreateCompatibleDC(nullptr);
    Win::HGDIOBJ old = Win::SelectObject(target, converted);
    BlitBitmap(target, bitmap, {0, 0}, {0, 0}, size);
    Win::SelectObject(target, old);
    Win::DeleteDC(target);
    Win::DeleteObject(bitmap);
    auto* p = static_cast<std::uint8_t*>(GetBitmapBits(converted));
    const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    for (std::size_t i = 0; i < count; ++i)
        p[i * 4 + 3] = 255;
    return converted;
}

} // namespace Tessik::Graphics
