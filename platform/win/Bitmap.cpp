// Bitmaps and DIB sections, their pixel formats, and the blits between DCs.
#include "platform/win/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tessik::Win {

using namespace Detail;

namespace {

// 67,108,864 pixels, the most MakeBitmap accepts. A row takes at most 4 bytes per pixel of width,
// even with its padding, so the memory stays within 268,435,456 bytes and stride times height fits
// an int.
constexpr int kMaxPixels = 1 << 26;

// Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the layout of Cairo's ARGB32;
// alpha is full.
std::uint32_t Opaque(BYTE r, BYTE g, BYTE b)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// Counts the zero bits below the mask: 0x7C00 gives 10 and 0x03E0 gives 5. The test for a zero
// mask ends a loop that would otherwise never meet a set bit.
int MaskShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a field to 0..255, rounding to nearest. With mask 0x7C00 the value 0x4000 holds 16 of at
// most 31, and (16 * 255 + 15) / 31 gives 132. An empty mask has no range and would divide by
// zero, so it reads as 0.
BYTE FromMask(DWORD value, DWORD mask)
{
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const DWORD max = mask >> shift;
    return static_cast<BYTE>((((value & mask) >> shift) * 255 + max / 2) / max);
}

// The reverse of FromMask, also rounded: 132 under 0x7C00 gives (132 * 31 + 127) / 255 = 16,
// shifted back to 0x4000, so the value read above survives a round trip.
DWORD ToMask(BYTE value, DWORD mask)
{
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const DWORD max = mask >> shift;
    return ((static_cast<DWORD>(value) * max + 127) / 255) << shift;
}

// The pixel at (x, y), image rows from the top, as ARGB32.
std::uint32_t ReadPixel(BitmapObject& bitmap, int x, int y)
{
    const std::uint8_t* row = bitmap.Row(y);
    // A table may be shorter than the depth allows, since a header can ask for fewer colours, so
    // an index past its end reads as black.
    auto fromTable = [&](unsigned index) {
        if (index >= bitmap.colours.size())
            return Opaque(0, 0, 0);
        const RGBQUAD& c = bitmap.colours[index];
        return Opaque(c.rgbRed, c.rgbGreen, c.rgbBlue);
    };
    switch (bitmap.bitsPerPixel) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
        return fromTable((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        // An even x has the high half of the byte and an odd x the low half, so x = 5 is the low
        // half of byte 2.
        return fromTable((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8:
        return fromTable(row[x]);
    case 16: {
        // The two bytes are joined low byte first, before the masks pick out the fields.
        const DWORD v = row[2 * x] | (row[2 * x + 1] << 8);
        return Opaque(FromMask(v, bitmap.masks[0]), FromMask(v, bitmap.masks[1]), FromMask(v, bitmap.masks[2]));
    }
    case 24:
        // The bytes lie blue, green, red.
        return Opaque(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: {
        std::uint32_t v;
        // 32-bit pixels are already ARGB32 and keep their stored alpha, where the other depths
        // come back opaque. The memcpy reads the word without breaking the aliasing rules.
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

// Compares squared distances over red, green and blue, ignoring alpha; the largest, 3 * 255 * 255
// = 195075, fits an int. The strict comparison lets the first of several equal entries win, an
// exact match ends the search, and an empty table gives 0.
unsigned NearestColour(const std::vector<RGBQUAD>& colours, std::uint32_t argb)
{
    const int r = static_cast<int>((argb >> 16) & 0xFF), g = static_cast<int>((argb >> 8) & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    unsigned best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (unsigned i = 0; i < colours.size(); ++i) {
        const int dr = r - colours[i].rgbRed, dg = g - colours[i].rgbGreen, db = b - colours[i].rgbBlue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

// The nearest table entry of each colour written, remembered in a small table that holds many colours at once
// (the shades of an anti-aliased edge as much as runs of one colour): a colour costs the table search once.
class CColourCache
{
public:
    // Only a reference to the table is kept, so the table must outlive the cache and stay
    // unchanged while it is in use, or remembered indices would go stale.
    explicit CColourCache(const std::vector<RGBQUAD>& colours) : m_colours(colours) {}
    unsigned Find(std::uint32_t argb)
    {
        // Alpha plays no part in the match, so pixels that differ only in alpha share an entry.
        const std::uint32_t rgb = argb & 0xFFFFFF;
        // Runs of one colour end here. The starting value has its top byte set, so no masked
        // colour equals it before the first search.
        if (rgb == m_lastColour)
            return m_lastIndex;
        // The slots are allocated on the first search, so depths without a colour table never pay
        // for them.
        if (m_slots.empty())
            m_slots.assign(std::size_t{1} << kSlotBits, Slot{kNoColour, 0});
        // The product wraps at 32 bits and its top 10 bits choose one of 1024 slots; colour 1, for
        // example, lands in slot 632.
        Slot& slot = m_slots[(rgb * 2654435761u) >> (32 - kSlotBits)];
        // Two colours can share a slot. The stored colour is compared in full, so a clash costs
        // another table search and replaces the entry, but never returns the other colour's index.
        if (slot.colour != rgb) {
            slot.colour = rgb;
            slot.index = NearestColour(m_colours, rgb);
        }
        m_lastColour = rgb;
        m_lastIndex = slot.index;
        return slot.index;
    }

private:
    static constexpr int kSlotBits = 10;
    static constexpr std::uint32_t kNoColour = 0xFFFFFFFF; // no 24-bit colour
    struct Slot
    {
        std::uint32_t colour;
        unsigned index;
    };
    const std::vector<RGBQUAD>& m_colours;
    std::vector<Slot> m_slots;
    std::uint32_t m_lastColour = kNoColour;
    unsigned m_lastIndex = 0;
};

void WritePixel(BitmapObject& bitmap, int x, int y, std::uint32_t argb, CColourCache& cache)
{
    std::uint8_t* row = bitmap.Row(y);
    const BYTE r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Wrapped in a lambda so that the table is searched only in the cases with 8 bits or fewer.
    auto index = [&]() { return cache.Find(argb); };
    switch (bitmap.bitsPerPixel) {
    case 1: {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        // A nonzero index sets the pixel's bit and 0 clears it, leaving the seven neighbours
        // alone. For x = 10 the bit is 0x20 in byte 1.
        row[x >> 3] = static_cast<std::uint8_t>(index() ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const unsigned i = index();
        std::uint8_t& cell = row[x >> 1];
        // Two pixels share the byte, so the other half is masked out and kept. The index fits 4
        // bits because MakeBitmap cuts the table to 16 entries.
        cell = static_cast<std::uint8_t>((x & 1) ? (cell & 0xF0) | i : (cell & 0x0F) | (i << 4));
        break;
    }
    case 8:
        row[x] = static_cast<std::uint8_t>(index());
        break;
    case 16: {
        // Each channel is reduced to its own mask and alpha is dropped.
        const DWORD v = ToMask(r, bitmap.masks[0]) | ToMask(g, bitmap.masks[1]) | ToMask(b, bitmap.masks[2]);
        row[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        break;
    }
    case 24:
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
        break;
    default:
        std::memcpy(row + 4 * x, &argb, 4);
        break;
    }
}

// Pixels [from, to) of an image row as ARGB32 into out (indexed by x); the common depths without a call a pixel.
void ReadRow(BitmapObject& bitmap, int y, int from, int to, std::uint32_t* out)
{
    const std::uint8_t* row = bitmap.Row(y);
    if (bitmap.bitsPerPixel == 24) {
        for (int x = from; x < to; ++x) {
            const std::uint8_t* p = row + 3 * x;
            out[x] = Opaque(p[2], p[1], p[0]);
        }
    } else if (bitmap.bitsPerPixel == 32) {
        // The words are copied as they are, alpha included, unlike the 24-bit branch, which makes
        // each pixel opaque.
        std::memcpy(out + from, row + 4 * from, 4u * static_cast<std::size_t>(to - from));
    } else {
        for (int x = from; x < to; ++x)
            out[x] = ReadPixel(bitmap, x, y);
    }
}

// ARGB32 pixels [from, to) of in (indexed by x) into an image row.
void WriteRow(BitmapObject& bitmap, int y, int from, int to, const std::uint32_t* in, CColourCache& cache)
{
    std::uint8_t* row = bitmap.Row(y);
    if (bitmap.bitsPerPixel == 24) {
        for (int x = from; x < to; ++x) {
            std::uint8_t* p = row + 3 * x;
            const std::uint32_t v = in[x];
            // The casts keep the low byte, so blue is stored first, then green, then red; alpha is
            // lost.
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
        }
    } else if (bitmap.bitsPerPixel == 32) {
        std::memcpy(row + 4 * from, in + from, 4u * static_cast<std::size_t>(to - from));
    } else {
        for (int x = from; x < to; ++x)
            WritePixel(bitmap, x, y, in[x], cache);
    }
}

// Row 0 is the top of the image. The stride is negative for a bottom-up 32-bit bitmap, so the
// offset is signed and steps back through memory. Direct access needs a cairo_surface_flush before
// it, and a cairo_surface_mark_dirty after any write.
std::uint32_t* SurfaceRow(cairo_surface_t* surface, int y)
{
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

// Rounds a row up to whole units of alignment bytes. Ten pixels of 1 bit take 4 bytes at alignment
// 4, and 2 bytes at alignment 2 or 1; five pixels of 24 bits are 15 bytes, which alignment 4 makes
// 16.
int RowBytes(int width, int bitsPerPixel, int alignment)
{
    const long bits = static_cast<long>(width) * bitsPerPixel;
    return static_cast<int>((bits + alignment * 8 - 1) / (alignment * 8) * alignment);
}

// Depths above 8 bits have no table. A biClrUsed of 0 stands for a full one, so an 8-bit header
// gives 256 entries with 0 and 16 entries with 16.
int ColourCount(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    const int full = 1 << header.biBitCount;
    return header.biClrUsed && static_cast<int>(header.biClrUsed) < full ? static_cast<int>(header.biClrUsed) : full;
}

bool GoodHeader(const BITMAPINFO* info)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
        return false;
    // This height has no positive counterpart, and CreateDIBSection negates negative heights.
    if (h.biHeight == std::numeric_limits<LONG>::min())
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        return h.biCompression == BI_RGB;
    case 16:
    // Bit masks are accepted for these two depths alone; CreateDIBSection then checks the masks
    // themselves.
    case 32:
        return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default:
        return false;
    }
}

// A copy of a rectangle of a surface (surface coordinates), transparent where it leaves the surface.
cairo_surface_t* CopyRect(cairo_surface_t* source, int x, int y, int width, int height)
{
    // The offset brings (x, y) of the source to (0, 0) of the copy, and the SOURCE operator
    // carries alpha over instead of blending it. The caller owns the result and must destroy it.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Callers may go on to touch the pixels directly, as AlphaBlend does, so pending drawing must
    // be finished first.
    cairo_surface_flush(copy);
    return copy;
}

struct BlitGeometry
{
    int x, y, width, height;                         // destination, logical, normalised
    int sourceX, sourceY, sourceWidth, sourceHeight; // source, surface coordinates, normalised
    bool mirrorX, mirrorY;
};

// Negative extents mirror, as in GDI.
BlitGeometry Normalise(int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    BlitGeometry g{x, y, w, h, sx, sy, sw, sh, false, false};
    // A negative extent becomes a positive one measured from the other edge: position 100 with
    // extent -20 turns into 80 with 20, mirrored. The flag is toggled, so source and destination
    // both negative cancel out.
    auto flip = [](int& position, int& extent, bool& mirror) {
        if (extent < 0) {
            position += extent;
            extent = -extent;
            mirror = !mirror;
        }
    };
    flip(g.x, g.width, g.mirrorX);
    flip(g.y, g.height, g.mirrorY);
    flip(g.sourceX, g.sourceWidth, g.mirrorX);
    flip(g.sourceY, g.sourceHeight, g.mirrorY);
    return g;
}

// A pattern of the copied source rectangle laid over the destination rectangle (logical coordinates).
cairo_pattern_t* SourcePattern(cairo_surface_t* copy, const BlitGeometry& g, bool smooth)
{
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(copy);
    // Source pixels per destination unit. The destination extents must not be zero; Blit and
    // AlphaBlend return before this for empty rectangles.
    const double kx = static_cast<double>(g.sourceWidth) / g.width;
    const double ky = static_cast<double>(g.sourceHeight) / g.height;
    cairo_matrix_t matrix;
    // Cairo's pattern matrix leads from the destination back to the source. With x = 10, width 20
    // and source width 40, kx is 2 and 10..30 maps to 0..40. Mirrored, the offset is 40 + 20 = 60,
    // so 10 maps to 40 and 30 to 0.
    cairo_matrix_init(&matrix, g.mirrorX ? -kx : kx, 0, 0, g.mirrorY ? -ky : ky,
                      g.mirrorX ? g.sourceWidth + kx * g.x : -kx * g.x,
                      g.mirrorY ? g.sourceHeight + ky * g.y : -ky * g.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    // At equal size each pixel has exactly one source pixel, so smoothing is left off and the copy
    // stays sharp.
    const bool exact = g.width == g.sourceWidth && g.height == g.sourceHeight;
    cairo_pattern_set_filter(pattern, smooth && !exact ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Repeating the edge pixels keeps a smoothing filter from mixing transparency into the border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

// For these four codes Blit accepts a null source DC. An unknown code counts as needing a source,
// and is refused later in Blit's switch.
bool NeedsSource(DWORD rop)
{
    return rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY && rop != DSTINVERT;
}

// Works on the whole word and then forces alpha to full, since the bitwise operators also change
// the alpha byte. SRCINVERT of white with red, 0xFFFFFFFF and 0xFFFF0000, gives cyan, 0xFF00FFFF.
std::uint32_t Combine(DWORD rop, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t rgb = 0;
    switch (rop) {
    case SRCAND:
        rgb = s & d;
        break;
    case SRCPAINT:
        rgb = s | d;
        break;
    case SRCINVERT:
        rgb = s ^ d;
        break;
    case NOTSRCCOPY:
        rgb = ~s;
        break;
    case DSTINVERT:
        rgb = ~d;
        break;
    default:
        rgb = s;
        break;
    }
    return 0xFF000000u | (rgb & 0x00FFFFFF);
}

// The destination rectangle in surface coordinates, within the DC's clip.
PixRegion DestinationArea(DeviceContext& dc, const BlitGeometry& g)
{
    // The viewport and the DC's origin turn logical into surface coordinates. The clip is applied
    // here because the bitwise codes write pixels directly, where a Cairo context's clip has no
    // effect.
    PixRegion area(RECT{g.x + dc.state.viewport.x + dc.origin.x, g.y + dc.state.viewport.y + dc.origin.y,
                        g.x + g.width + dc.state.viewport.x + dc.origin.x,
                        g.y + g.height + dc.state.viewport.y + dc.origin.y});
    PixRegion clip = EffectiveClip(dc);
    pixman_region32_intersect(area.get(), area.get(), clip.get());
    return area;
}

// Shared by BitBlt and StretchBlt. It normalises the rectangles, takes the source as a copy or in
// place, then lets Cairo paint the copies and solid fills, while the bitwise codes are worked out
// pixel by pixel. The lock is held throughout because the DC and surface pointers are used to the
// end.
BOOL Blit(HDC destination, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dst = FindDC(destination);
    DeviceContext* src = FindDC(source);
    if (!dst || (NeedsSource(rop) && !src))
        return FALSE;
    // The source origin goes in as 0, so sourceX and sourceY hold just the shift from a negative
    // extent: -20 for a source width of -20. It is added to sx and sy below.
    BlitGeometry g = Normalise(x, y, w, h, 0, 0, sw, sh);
    // An empty rectangle is a success that draws nothing, and returning here keeps zero widths out
    // of SourcePattern's division.
    if (g.width == 0 || g.height == 0 || (NeedsSource(rop) && (g.sourceWidth == 0 || g.sourceHeight == 0)))
        return TRUE;
    cairo_surface_t* target = SurfaceOf(*dst);
    // No surface to draw on still counts as success, whereas a required source without one fails
    // below.
    if (!target)
        return TRUE;
    cairo_surface_t* copy = nullptr;
    cairo_surface_t* from = nullptr;
    int fromX = 0, fromY = 0;
    bool inPlace = false;
    if (NeedsSource(rop)) {
        from = SurfaceOf(*src);
        if (!from)
            return FALSE;
        fromX = sx + g.sourceX + src->state.viewport.x + src->origin.x;
        fromY = sy + g.sourceY + src->state.viewport.y + src->origin.y;
        BeginDrawing(*src, RECT{fromX, fromY, fromX + g.sourceWidth, fromY + g.sourceHeight});
        // A plain copy from inside another surface reads it where it is: no copy of the source per blit.
        inPlace = rop == SRCCOPY && from != target && !g.mirrorX && !g.mirrorY && g.width == g.sourceWidth &&
                  g.height == g.sourceHeight && fromX >= 0 && fromY >= 0 &&
                  fromX + g.sourceWidth <= cairo_image_surface_get_width(from) &&
                  fromY + g.sourceHeight <= cairo_image_surface_get_height(from);
        // The copy is what makes overlapping blits within one surface work: painting would
        // otherwise read pixels it had just overwritten. It also supplies the transparent parts of
        // a rectangle that leaves the source.
        if (!inPlace)
            copy = CopyRect(from, fromX, fromY, g.sourceWidth, g.sourceHeight);
    }
    BeginDrawing(*dst);
    cairo_t* cr = CreateContext(*dst);
    cairo_rectangle(cr, g.x, g.y, g.width, g.height);
    switch (rop) {
    case SRCCOPY: {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (inPlace) {
            // Places source pixel (fromX, fromY) on (g.x, g.y): with g.x = 10 and fromX = 3 the
            // surface shifts by 7. No copy exists on this path, so it must leave the switch before
            // SourcePattern.
            cairo_set_source_surface(cr, from, g.x - fromX, g.y - fromY);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_fill(cr);
            break;
        }
        // Stretching smooths only in HALFTONE mode; other modes take the nearest pixel.
        cairo_pattern_t* pattern = SourcePattern(copy, g, dst->state.stretchMode == HALFTONE);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
        break;
    }
    case BLACKNESS:
    case WHITENESS:
    case PATCOPY: {
        COLORREF colour = rop == WHITENESS ? RGB(255, 255, 255) : 0;
        // When the brush yields no colour, nothing is painted and the blit still succeeds.
        if (rop == PATCOPY && !BrushColour(static_cast<HBRUSH>(dst->state.brush), &colour))
            break;
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        SetSourceColour(cr, colour);
        cairo_fill(cr);
        break;
    }
    case SRCAND:
    case SRCPAINT:
    case SRCINVERT:
    case NOTSRCCOPY:
    case DSTINVERT: {
        // Bitwise on the colour bytes: the source laid out at the destination's size first.
        cairo_surface_t* laid = nullptr;
        // DSTINVERT has no source, so laid stays null and Combine receives a 0 that it ignores for
        // this code.
        if (copy) {
            laid = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.width, g.height);
            cairo_t* lay = cairo_create(laid);
            // SourcePattern works in logical coordinates, so the context is shifted until (g.x,
            // g.y) falls on pixel (0, 0) of laid.
            cairo_translate(lay, -g.x, -g.y);
            // Sampling is to the nearest pixel, because blended shades at the edge of a black and
            // white mask would leave stray bits in the result.
            cairo_pattern_t* pattern = SourcePattern(copy, g, false);
            cairo_set_operator(lay, CAIRO_OPERATOR_SOURCE);
            cairo_set_source(lay, pattern);
            cairo_paint(lay);
            cairo_pattern_destroy(pattern);
            cairo_destroy(lay);
            cairo_surface_flush(laid);
        }
        // The loops below read and write the target's memory directly, so Cairo must finish its
        // drawing first and be told of the changes afterwards.
        cairo_surface_flush(target);
        PixRegion area = DestinationArea(*dst, g);
        // The surface position of laid's corner. The area lies within the destination rectangle,
        // so px - left and py - top stay inside laid.
        const int left = g.x + dst->state.viewport.x + dst->origin.x;
        const int top = g.y + dst->state.viewport.y + dst->origin.y;
        for (const RECT& r : RegionRects(area.get()))
            for (int py = r.top; py < r.bottom; ++py) {
                std::uint32_t* row = SurfaceRow(target, py);
                const std::uint32_t* laidRow = laid ? SurfaceRow(laid, py - top) : nullptr;
                for (int px = r.left; px < r.right; ++px)
                    row[px] = Combine(rop, laidRow ? laidRow[px - left] : 0, row[px]);
            }
        cairo_surface_mark_dirty(target);
        if (laid)
            cairo_surface_destroy(laid);
        break;
    }
    default:
        // A code outside the list counts as needing a source, so a copy may exist by now; it and
        // the context are released before the call fails.
        cairo_destroy(cr);
        if (copy)
            cairo_surface_destroy(copy);
        return FALSE;
    }
    cairo_destroy(cr);
    if (copy)
        cairo_surface_destroy(copy);
    EndDrawing(*dst);
    return TRUE;
}

} // namespace

// The body runs before the members are destroyed, so the surface goes first; for 32 bits it draws
// in the bitmap's own memory, which must still exist then. The surface is null if MakeBitmap gives
// up early.
BitmapObject::~BitmapObject()
{
    if (surface)
        cairo_surface_destroy(surface);
}

// Within the area's spans (clamped to the bitmap) of each row: from the first span to the last.
template <typename Span>
void ForEachSpan(const pixman_region32_t* area, int width, int height, Span span)
{
    // Each rectangle is a copy, so clamping leaves the region as it was. One that lies outside the
    // bitmap ends up empty and yields no spans.
    for (RECT r : RegionRects(area)) {
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, width);
        r.bottom = std::min<LONG>(r.bottom, height);
        if (r.right > r.left)
            for (int y = r.top; y < r.bottom; ++y)
                span(y, static_cast<int>(r.left), static_cast<int>(r.right));
    }
}

// Brings changes made in the bitmap's memory to the surface. Two snapshots record the last agreed
// state, one of the raw bytes and one of the ARGB32 pixels. Comparing bytes with the first finds
// what was written to memory, so unchanged spans keep whatever has been drawn on the surface; Push
// uses the second in the same way.
void BitmapObject::Pull(const pixman_region32_t* area)
{
    cairo_surface_flush(surface);
    if (!m_syncedMemory) {
        // The first time the whole of it, whatever the area.
        m_syncedMemory.reset(new std::uint8_t[static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)]);
        m_syncedSurface.reset(new std::uint32_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]);
        for (int y = 0; y < height; ++y) {
            std::uint32_t* pixels = SurfaceRow(surface, y);
            ReadRow(*this, y, 0, width, pixels);
            std::memcpy(m_syncedMemory.get() + static_cast<std::ptrdiff_t>(y) * stride, Row(y),
                        static_cast<std::size_t>(stride));
            std::memcpy(m_syncedSurface.get() + static_cast<std::ptrdiff_t>(y) * width, pixels,
                        4u * static_cast<std::size_t>(width));
        }
        cairo_surface_mark_dirty(surface);
        return;
    }
    bool changed = false;
    ForEachSpan(area, width, height, [&](int y, int left, int right) {
        // The bytes of the memory that hold the span's pixels.
        const int firstByte = left * bitsPerPixel / 8;
        // Rounds outward to whole bytes: at 4 bits, pixels 3 to 5 start in byte 1 and end in byte
        // 2, so 2 bytes are compared.
        const std::size_t bytes = static_cast<std::size_t>((right * bitsPerPixel + 7) / 8 - firstByte);
        const std::uint8_t* row = Row(y) + firstByte;
        std::uint8_t* synced = m_syncedMemory.get() + static_cast<std::ptrdiff_t>(y) * stride + firstByte;
        if (std::memcmp(row, synced, bytes) == 0)
            return;
        std::uint32_t* pixels = SurfaceRow(surface, y);
        ReadRow(*this, y, left, right, pixels);
        std::memcpy(synced, row, bytes);
        // The new pixels go into the surface snapshot too, or the next Push would take them for
        // drawing and write them back.
        std::memcpy(m_syncedSurface.get() + static_cast<std::ptrdiff_t>(y) * width + left, pixels + left,
                    4u * static_cast<std::size_t>(right - left));
        changed = true;
    });
    if (changed)
        cairo_surface_mark_dirty(surface);
}

// Carries drawing from the surface to the memory, comparing with the surface snapshot. Before the
// first Pull there is no snapshot, and every span of the area is written.
void BitmapObject::Push(const pixman_region32_t* area)
{
    cairo_surface_flush(surface);
    // A new cache for each call, so that it never holds indices from an earlier state of the
    // colour table.
    CColourCache cache(colours);
    ForEachSpan(area, width, height, [&](int y, int left, int right) {
        const std::uint32_t* pixels = SurfaceRow(surface, y);
        std::uint32_t* synced =
            m_syncedSurface ? m_syncedSurface.get() + static_cast<std::ptrdiff_t>(y) * width : nullptr;
        const std::size_t pixelBytes = 4u * static_cast<std::size_t>(right - left);
        // An undrawn span is skipped, which leaves bytes the program wrote into the memory since
        // the last Pull in place.
        if (synced && std::memcmp(pixels + left, synced + left, pixelBytes) == 0)
            return;
        WriteRow(*this, y, left, right, pixels, cache);
        if (!synced)
            return;
        std::memcpy(synced + left, pixels + left, pixelBytes);
        const int firstByte = left * bitsPerPixel / 8;
        const std::size_t bytes = static_cast<std::size_t>((right * bitsPerPixel + 7) / 8 - firstByte);
        // The bytes just written become the agreed state. Without this the next Pull would see
        // them as changed and read them back, replacing drawn colours with their rounded or
        // nearest table colours.
        std::memcpy(m_syncedMemory.get() + static_cast<std::ptrdiff_t>(y) * stride + firstByte, Row(y) + firstByte,
                    bytes);
    });
}

// Builds the pixel memory, colour table or masks, and the Cairo surface. The handle is left to the
// caller, which passes the finished object to AddObject. Null means a size out of range or a
// surface Cairo could not create.
std::unique_ptr<BitmapObject> Detail::MakeBitmap(int width, int height, int bitsPerPixel, bool topDown,
                                                 const RGBQUAD* colours, int colourCount)
{
    // 8192 by 8192 is exactly the limit and passes; one more row is refused.
    if (width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxPixels)
        return nullptr;
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->topDown = topDown;
    bitmap->stride = RowBytes(width, bitsPerPixel, 4);
    const std::size_t bytes = static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(height);
    // The parentheses zero the memory, so a new bitmap starts with each pixel at index or value 0.
    bitmap->memory.reset(new std::uint8_t[bytes]());
    if (bitsPerPixel <= 8) {
        const int full = 1 << bitsPerPixel;
        // Entries beyond the depth's range are cut off, since an index to them would not fit a
        // pixel. Without a table, 1 bit gets black and white and other depths a grey ramp.
        if (colours && colourCount > 0)
            bitmap->colours.assign(colours, colours + std::min(colourCount, full));
        else if (bitsPerPixel == 1)
            bitmap->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        else
            for (int i = 0; i < full; ++i) {
                // Spreads the entries evenly from 0 to 255: at 4 bits the step is 17, so entry 5
                // is 85, and at 8 bits each entry is its own index.
                const BYTE v = static_cast<BYTE>(i * 255 / (full - 1));
                bitmap->colours.push_back(RGBQUAD{v, v, v, 0});
            }
    }
    if (bitsPerPixel == 16) {
        // BI_RGB 16 bits: 5-5-5.
        bitmap->masks[0] = 0x7C00;
        bitmap->masks[1] = 0x03E0;
        bitmap->masks[2] = 0x001F;
    }
    if (bitsPerPixel == 32) {
        // The memory is the surface's: a bottom-up DIB is seen from its last row with a negative stride.
        std::uint8_t* first = topDown ? bitmap->memory.get() : bitmap->memory.get() + bytes - bitmap->stride;
        // With stride 40 and height 3, a bottom-up bitmap starts at byte 80 and row y lies at 80 -
        // 40 * y, so surface row 0 is the top of the image in either order.
        bitmap->surface = cairo_image_surface_create_for_data(first, CAIRO_FORMAT_ARGB32, width, height,
                                                              topDown ? bitmap->stride : -bitmap->stride);
    } else {
        // Other depths draw on a separate ARGB32 surface, and Pull and Push carry pixels between
        // it and the memory.
        bitmap->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        bitmap->shadow = true;
    }
    // Cairo reports failure through an error surface and not a null pointer, so the status must be
    // asked for; the destructor then releases it.
    if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return bitmap;
}

HGDIOBJ Detail::StockBitmap()
{
    GdiLock lock(GdiMutex());
    // The static is initialised on the first call, so every later call returns the same handle.
    static HGDIOBJ stock = [] {
        auto bitmap = MakeBitmap(1, 1, 1, true, nullptr, 0);
        bitmap->stock = true;
        return AddObject(std::move(bitmap));
    }();
    return stock;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    GdiLock lock(GdiMutex());
    // Cleared before any check, so a failed call leaves the caller with null and not an old
    // pointer.
    if (bits)
        *bits = nullptr;
    // A file mapping or an offset into one is refused, not ignored, because the memory is
    // allocated here. A null DC is accepted, but a handle that matches no DC is not.
    if ((dc && !FindDC(dc)) || usage != DIB_RGB_COLORS || section || offset || !GoodHeader(info))
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative height means the rows run from the top; GoodHeader has ruled out the one value
    // whose negation overflows.
    const bool topDown = h.biHeight < 0;
    auto bitmap = MakeBitmap(h.biWidth, topDown ? -h.biHeight : h.biHeight, h.biBitCount, topDown, info->bmiColors,
                             ColourCount(h));
    if (!bitmap)
        return nullptr;
    // GetDIBits relies on this flag to report a top-down section with a negative height.
    bitmap->dibSection = true;
    bitmap->compression = h.biCompression;
    if (h.biCompression == BI_BITFIELDS) {
        DWORD masks[3];
        // Right after a 40-byte header; the longer headers hold them at the same place.
        std::memcpy(masks, reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
        // 32 bits are the surface's own format; other masks do not fit it. 16-bit masks lie in 16 bits.
        if (h.biBitCount == 32 && (masks[0] != 0xFF0000 || masks[1] != 0xFF00 || masks[2] != 0xFF))
            return nullptr;
        // An empty mask would lose its channel, and one above 0xFFFF would reach bits that the two
        // bytes of a pixel cannot hold.
        for (DWORD mask : masks)
            if (h.biBitCount == 16 && (mask == 0 || mask > 0xFFFF))
                return nullptr;
        std::memcpy(bitmap->masks, masks, sizeof masks);
    }
    // Taken before the move, after which bitmap is null. The pixel memory belongs to the object,
    // so the caller must not free it.
    void* memory = bitmap->memory.get();
    HBITMAP handle = static_cast<HBITMAP>(AddObject(std::move(bitmap)));
    if (bits)
        *bits = memory;
    return handle;
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dc = FindDC(handle);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    BitmapObject* selected = BitmapOf(*dc);
    // A DC with a 1-bit bitmap selected gives another 1-bit bitmap; otherwise the result has 32
    // bits.
    const int depth = selected && selected->bitsPerPixel == 1 ? 1 : 32;
    // An empty size gives a 1x1 monochrome bitmap, as in GDI.
    auto bitmap = width == 0 || height == 0 ? MakeBitmap(1, 1, 1, true, nullptr, 0)
                                            : MakeBitmap(width, height, depth, true, nullptr, 0);
    return bitmap ? static_cast<HBITMAP>(AddObject(std::move(bitmap))) : nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Just the monochrome and 32-bit formats in one plane are supported.
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return nullptr;
    auto bitmap = MakeBitmap(width, height, static_cast<int>(bitsPerPixel), true, nullptr, 0);
    if (!bitmap)
        return nullptr;
    if (bits) {
        // The caller's rows are padded to 2 bytes and the bitmap's to 4, so they are copied one at
        // a time without padding. Five 1-bit pixels are 1 byte of data, found every 2 bytes and
        // stored every 4.
        const int sourceStride = RowBytes(width, static_cast<int>(bitsPerPixel), 2);
        const int rowBytes = RowBytes(width, static_cast<int>(bitsPerPixel), 1);
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->Row(y),
                        static_cast<const std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * sourceStride,
                        static_cast<std::size_t>(rowBytes));
        // At 32 bits the memory just filled is the surface itself, so Cairo must be told that it
        // changed.
        cairo_surface_mark_dirty(bitmap->surface);
    }
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

// Source and destination share their extents, so nothing is scaled, and a negative extent flips
// both sides and cancels the mirroring.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    return Blit(destination, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

// The image is mirrored along an axis when its two extents differ in sign.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    return Blit(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

// Blends a private copy of the source over the destination, scaled if the sizes differ. Negative
// extents are refused, so Normalise never mirrors here.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    GdiLock lock(GdiMutex());
    DeviceContext* dst = FindDC(destination);
    DeviceContext* src = FindDC(source);
    if (!dst || !src || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return FALSE;
    cairo_surface_t* from = SurfaceOf(*src);
    cairo_surface_t* target = SurfaceOf(*dst);
    if (!from || !target)
        return FALSE;
    const int fx = sourceX + src->state.viewport.x + src->origin.x;
    const int fy = sourceY + src->state.viewport.y + src->origin.y;
    // As in GDI, the source rectangle must lie within the source.
    if (fx < 0 || fy < 0 || fx + sourceWidth > cairo_image_surface_get_width(from) ||
        fy + sourceHeight > cairo_image_surface_get_height(from))
        return FALSE;
    // Tested after the bounds, so an empty blend still fails when its source position is outside.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;
    BeginDrawing(*src, RECT{fx, fy, fx + sourceWidth, fy + sourceHeight});
    // The copy can have its alpha changed without touching the source, and lets both DCs share a
    // surface.
    cairo_surface_t* copy = CopyRect(from, fx, fy, sourceWidth, sourceHeight);
    // Without AC_SRC_ALPHA the source's alpha byte has no meaning and is often 0, which would make
    // the pixel disappear, so it is set to full. With the flag the colours are expected
    // premultiplied, as in Cairo's ARGB32.
    if (!(blend.AlphaFormat & AC_SRC_ALPHA)) {
        for (int py = 0; py < sourceHeight; ++py) {
            std::uint32_t* row = SurfaceRow(copy, py);
            for (int px = 0; px < sourceWidth; ++px)
                row[px] |= 0xFF000000u;
        }
        cairo_surface_mark_dirty(copy);
    }
    BeginDrawing(*dst);
    const BlitGeometry g = Normalise(x, y, width, height, 0, 0, sourceWidth, sourceHeight);
    cairo_t* cr = CreateContext(*dst);
    cairo_pattern_t* pattern = SourcePattern(copy, g, true);
    // The rectangle becomes a clip because painting with a constant alpha covers everything the
    // clip allows. A constant of 128 gives about 0.5.
    cairo_rectangle(cr, g.x, g.y, g.width, g.height);
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, blend.SourceConstantAlpha / 255.0);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(copy);
    EndDrawing(*dst);
    return TRUE;
}

// Works in three ways: a null bits with a zero bit count fills in the header, a null bits with a
// supported format just returns the height, and otherwise rows are converted to 24 or 32 bits.
int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    GdiLock lock(GdiMutex());
    auto* bitmap = FindSelected<BitmapObject>(handle, GdiKind::Bitmap);
    if (!FindDC(dc) || !bitmap || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        h.biWidth = bitmap->width;
        // Bitmaps that are not DIB sections may also be stored from the top, but they report a
        // positive height.
        h.biHeight = bitmap->topDown && bitmap->dibSection ? -bitmap->height : bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(bitmap->stride * bitmap->height);
        h.biClrUsed = 0;
        return bitmap->height;
    }
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth != bitmap->width)
        return 0;
    if (!bits)
        return bitmap->height;
    const bool topDown = h.biHeight < 0;
    const int stride = RowBytes(bitmap->width, h.biBitCount, 4);
    // Cuts the request at the bitmap's end: with height 100, start 90 and 20 lines, 10 are copied
    // and returned.
    const int end = static_cast<int>(std::min<UINT>(start + lines, static_cast<UINT>(bitmap->height)));
    int copied = 0;
    for (int line = static_cast<int>(start); line < end; ++line, ++copied) {
        const int y = topDown ? line : bitmap->height - 1 - line;
        // Output begins at the start of bits whatever start is, so the offset follows copied and
        // not line.
        auto* out = static_cast<std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(copied) * stride;
        for (int x = 0; x < bitmap->width; ++x) {
            // Read from the bitmap's memory, not from its surface.
            const std::uint32_t p = ReadPixel(*bitmap, x, y);
            if (h.biBitCount == 32) {
                std::memcpy(out + 4 * x, &p, 4);
            } else {
                out[3 * x] = p & 0xFF;
                out[3 * x + 1] = (p >> 8) & 0xFF;
                out[3 * x + 2] = (p >> 16) & 0xFF;
            }
        }
    }
    return copied;
}

// The counterpart of GetDIBits for 24 and 32-bit input, writing into a bitmap of any depth through
// WritePixel. The widths must match, and the DC may be null.
int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    GdiLock lock(GdiMutex());
    auto* bitmap = FindSelected<BitmapObject>(handle, GdiKind::Bitmap);
    if ((dc && !FindDC(dc)) || !bitmap || !bits || !info || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || (h.biBitCount != 24 && h.biBitCount != 32) ||
        h.biCompression != BI_RGB || h.biWidth != bitmap->width)
        return 0;
    const bool topDown = h.biHeight < 0;
    const int stride = RowBytes(bitmap->width, h.biBitCount, 4);
    const int end = static_cast<int>(std::min<UINT>(start + lines, static_cast<UINT>(bitmap->height)));
    // At 32 bits the writes below land in the surface's own memory, so pending drawing is finished
    // before them and the change is announced after the loop.
    cairo_surface_flush(bitmap->surface);
    CColourCache cache(bitmap->colours);
    int copied = 0;
    for (int line = static_cast<int>(start); line < end; ++line, ++copied) {
        const int y = topDown ? line : bitmap->height - 1 - line;
        const auto* in = static_cast<const std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(copied) * stride;
        for (int x = 0; x < bitmap->width; ++x) {
            std::uint32_t p;
            if (h.biBitCount == 32)
                std::memcpy(&p, in + 4 * x, 4);
            else
                p = Opaque(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            // 24-bit input arrives opaque, while 32-bit input keeps its alpha byte, which only a
            // 32-bit bitmap stores.
            WritePixel(*bitmap, x, y, p, cache);
        }
    }
    cairo_surface_mark_dirty(bitmap->surface);
    return copied;
}

} // namespace Tessik::Win
