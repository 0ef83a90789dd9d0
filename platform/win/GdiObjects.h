// Internal to GDI: the object records behind the handles, the handle table and the one lock every GDI
// function holds (a recursive one, since the functions call each other).
#pragma once

#include "platform/win/GdiDetail.h"

#include <cairo.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Tessik::Win::Detail {

// A pixman region with value semantics.
class PixRegion
{
public:
    PixRegion() { pixman_region32_init(&m_region); }
    explicit PixRegion(const RECT& rect);
    PixRegion(const PixRegion& other);
    PixRegion& operator=(const PixRegion& other);
    ~PixRegion() { pixman_region32_fini(&m_region); }
    pixman_region32_t* get() { return &m_region; }
    const pixman_region32_t* get() const { return &m_region; }
    bool Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&m_region)); }

private:
    pixman_region32_t m_region;
};

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const pixman_region32_t* region);
std::vector<RECT> RegionRects(const pixman_region32_t* region);

enum class GdiKind
{
    Region,
    Brush,
    Pen,
    Bitmap,
    Font,
    DC
};

struct GdiObject
{
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    const GdiKind kind;
    bool stock = false;
    int selections = 0; // DC states (current and saved) holding it
    bool deletePending = false;
};

struct RegionObject : GdiObject
{
    RegionObject() : GdiObject(GdiKind::Region) {}
    PixRegion region;
};

struct BrushObject : GdiObject
{
    BrushObject() : GdiObject(GdiKind::Brush) {}
    LOGBRUSH logBrush;
};

struct PenObject : GdiObject
{
    PenObject() : GdiObject(GdiKind::Pen) {}
    LOGPEN logPen;
};

// Pixel memory in a DIB layout (rows aligned to 4 bytes, bottom up unless topDown) and a cairo ARGB32
// surface over it. 32 bits share the memory; other depths keep a 32-bit copy, converted in BeginDCDrawing
// and back in EndDCDrawing. Those conversions touch only the rows that changed since the two last matched
// (and, back, only within the area drawn on): a window-sized buffer costs a paint what it drew, not its size.
struct BitmapObject : GdiObject
{
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    ~BitmapObject() override;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    bool topDown = true;
    bool dibSection = false; // the caller sees the pixel memory
    DWORD compression = BI_RGB;
    DWORD masks[3] = {};
    int stride = 0;
    std::unique_ptr<std::uint8_t[]> memory;
    std::vector<RGBQUAD> colours;
    cairo_surface_t* surface = nullptr;
    int selectedIn = 0; // DCs whose current bitmap it is

    std::uint8_t* Row(int y) { return memory.get() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride; }
    bool shadow = false; // the surface is a 32-bit copy of the memory
    bool Converted() const { return shadow; }
    // The DIB pixels of the area (surface coordinates) into the surface where the memory changed; and the
    // surface's changes within the area back into the memory.
    void Pull(const pixman_region32_t* area);
    void Push(const pixman_region32_t* area);

private:
    // The memory and the surface as they last matched; none until the first Pull.
    std::unique_ptr<std::uint8_t[]> m_syncedMemory;
    std::unique_ptr<std::uint32_t[]> m_syncedSurface;
};

// Creates the bitmap's memory and surface; null for an unsupported depth or size.
std::unique_ptr<BitmapObject> MakeBitmap(int width, int height, int bitsPerPixel, bool topDown, const RGBQUAD* colours,
                                         int colourCount);
// The 1x1 monochrome bitmap of a new memory DC.
HGDIOBJ StockBitmap();

struct FontObject : GdiObject
{
    FontObject() : GdiObject(GdiKind::Font) {}
    ~FontObject() override;
    LOGFONTW logFont;
    cairo_scaled_font_t* scaled = nullptr; // at the em size in pixels
    double emPixels = 0;
    TEXTMETRICW metrics;
};

struct DcState
{
    POINT viewport;
    bool hasClip = false;
    PixRegion clip; // device coordinates
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
};

struct DeviceContext : GdiObject
{
    enum class Type
    {
        Memory,
        Surface,
        Screen
    };
    DeviceContext() : GdiObject(GdiKind::DC) {}
    ~DeviceContext() override;
    Type type = Type::Memory;
    cairo_surface_t* surface = nullptr; // a surface DC's own reference
    HWND window = nullptr;
    POINT origin; // device (0,0) on the surface
    bool hasSystemClip = false;
    PixRegion systemClip; // surface coordinates
    DcState state;
    std::vector<DcState> saved;
};

std::recursive_mutex& GdiMutex();
using GdiLock = std::lock_guard<std::recursive_mutex>;

// Takes ownership; answers the new handle.
void* AddObject(std::unique_ptr<GdiObject> object);
GdiObject* FindObject(const void* handle);
// Also an object whose deletion waits for its DCs: what a DC has selected.
template <typename T>
T* FindSelected(const void* handle, GdiKind kind)
{
    GdiObject* object = FindObject(handle);
    return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
// A live object, as the caller's handles may name it.
template <typename T>
T* Find(const void* handle, GdiKind kind)
{
    T* object = FindSelected<T>(handle, kind);
    return object && !object->deletePending ? object : nullptr;
}
inline DeviceContext* FindDC(HDC dc)
{
    return Find<DeviceContext>(dc, GdiKind::DC);
}
// A selection held by a DC state; releasing the last one frees an object whose deletion was asked for.
void Hold(HGDIOBJ object);
void Release(HGDIOBJ object);
void RemoveObject(const void* handle);

// The surface a DC draws on (its bitmap's for a memory DC), null when none.
cairo_surface_t* SurfaceOf(DeviceContext& dc);
BitmapObject* BitmapOf(DeviceContext& dc);
// The effective clip in surface coordinates: the surface, the system clip and the application clip.
PixRegion EffectiveClip(DeviceContext& dc);
// A cairo context in the DC's logical coordinates, clipped to the effective clip; null without a surface.
cairo_t* CreateContext(DeviceContext& dc);
// Around every drawing on a DC's surface.
// Before drawing on the DC's target within its clip, or reading the area (surface coordinates) of it.
void BeginDrawing(DeviceContext& dc);
void BeginDrawing(DeviceContext& dc, const RECT& area);
void EndDrawing(DeviceContext& dc);

// A solid brush's colour; false for a null brush or a bad handle. Accepts COLOR_* + 1.
bool BrushColour(HBRUSH brush, COLORREF* colour);
FontObject* FontOf(DeviceContext& dc);
HFONT DefaultGuiFont();

// UTF-16 and UTF-8 (a count of -1: up to the terminating zero); a bad sequence becomes U+FFFD.
std::string ToUtf8(const WCHAR* text, int count);
std::u16string ToUtf16(const char* text, int count);

// The fields LOGFONTA and LOGFONTW share (all but the face name).
template <typename To, typename From>
void CopyFontFields(const From& from, To& to)
{
    to.lfHeight = from.lfHeight;
    to.lfWidth = from.lfWidth;
    to.lfEscapement = from.lfEscapement;
    to.lfOrientation = from.lfOrientation;
    to.lfWeight = from.lfWeight;
    to.lfItalic = from.lfItalic;
    to.lfUnderline = from.lfUnderline;
    to.lfStrikeOut = from.lfStrikeOut;
    to.lfCharSet = from.lfCharSet;
    to.lfOutPrecision = from.lfOutPrecision;
    to.lfClipPrecision = from.lfClipPrecision;
    to.lfQuality = from.lfQuality;
    to.lfPitchAndFamily = from.lfPitchAndFamily;
}

inline void SetSourceColour(cairo_t* cr, COLORREF colour)
{
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
}

} // namespace Tessik::Win::Detail
