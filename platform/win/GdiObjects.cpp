// The GDI handle table, stock objects, system colours, brushes and pens, and the object queries.
#include "platform/win/GdiObjects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

namespace Tessik::Win {

namespace Detail {

// An empty or inverted rectangle gives an empty region. The test comes before the subtraction
// because pixman takes unsigned sizes: left 10 and right 4 would turn -6 into a huge width.
PixRegion::PixRegion(const RECT& rect)
{
    if (rect.right > rect.left && rect.bottom > rect.top)
        pixman_region32_init_rect(&m_region, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                                  static_cast<unsigned>(rect.bottom - rect.top));
    else
        pixman_region32_init(&m_region);
}

PixRegion::PixRegion(const PixRegion& other)
{
    // pixman's copy writes into an existing region and releases what it held, so the destination
    // has to be initialised first.
    pixman_region32_init(&m_region);
    pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(other.get()));
}

// Unlike the copy constructor, this needs no init: m_region is already a valid region, and the
// copy replaces its rectangles.
PixRegion& PixRegion::operator=(const PixRegion& other)
{
    if (this != &other)
        pixman_region32_copy(&m_region, const_cast<pixman_region32_t*>(other.get()));
    return *this;
}

// pixman keeps a region as non-overlapping rectangles merged into a canonical form, so a count of
// one means the area really is a single rectangle.
int RegionType(const pixman_region32_t* region)
{
    const int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(region));
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Returns a copy that stays valid when the region changes later. The rectangles come in pixman's
// order, top to bottom and then left to right, with right and bottom exclusive as in RECT.
std::vector<RECT> RegionRects(const pixman_region32_t* region)
{
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(region), &n);
    std::vector<RECT> rects;
    rects.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rects.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return rects;
}

namespace {

// Owns the GDI objects by handle. The two arrays hold plain handles into the map, so an entry
// stays usable only because DeleteObject leaves stock objects alone.
struct Table
{
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
    // Above the system colour indices that stand for brushes (COLOR_* + 1).
    std::uintptr_t next = 0x400000;
    // Indexed by the stock object number. Slots that InitStock doesn't fill stay null, and
    // GetStockObject returns that null to its caller.
    std::array<HGDIOBJ, 20> stock = {};
    // Filled on demand by GetSysColorBrush, one slot for each entry of the table in SystemColour;
    // the two sizes must stay equal.
    std::array<HBRUSH, 31> systemBrushes = {};
};

// Never destroyed: other layers' static destructors may still release objects at exit.
Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

// The flag is set before the object gets a handle. From then on DeleteObject reports success for
// it without freeing anything.
void* AddStock(std::unique_ptr<GdiObject> object)
{
    object->stock = true;
    return AddObject(std::move(object));
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    brush->logBrush.lbStyle = style;
    brush->logBrush.lbColor = colour;
    return AddStock(std::move(brush));
}

HGDIOBJ MakeStockPen(int style, COLORREF colour)
{
    auto pen = std::make_unique<PenObject>();
    pen->logPen.lopnStyle = static_cast<UINT>(style);
    pen->logPen.lopnWidth.x = 1;
    pen->logPen.lopnColor = colour;
    return AddStock(std::move(pen));
}

// CreateFontIndirectA has already put the font into the table, so the stock flag is set afterwards
// through a lookup, not through AddStock. A negative height asks for character height, not cell
// height.
HFONT MakeStockFont(const char* face, LONG height)
{
    LOGFONTA logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = FW_NORMAL;
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&logFont);
    if (GdiObject* object = FindObject(font))
        object->stock = true;
    return font;
}

void InitStock(Table& table)
{
    // The white brush doubles as the "already filled" mark. It is set first, so a nested call on
    // the same thread returns here instead of building a second set.
    if (table.stock[WHITE_BRUSH])
        return;
    table.stock[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    table.stock[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    table.stock[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    table.stock[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    table.stock[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    table.stock[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    table.stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    table.stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    table.stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    table.stock[SYSTEM_FONT] = MakeStockFont("DejaVu Sans", -13);
    table.stock[DEFAULT_GUI_FONT] = MakeStockFont("DejaVu Sans", -11);
}

void Free(Table& table, const void* handle)
{
    // Moved out first: a DC's destructor releases its objects through the table.
    auto it = table.objects.find(handle);
    if (it == table.objects.end())
        return;
    std::unique_ptr<GdiObject> object = std::move(it->second);
    // Erased before the object is destroyed, so calls into the table from its destructor no longer
    // find this handle, and changes they make to the map can't invalidate an iterator still in
    // use.
    table.objects.erase(it);
    object.reset();
}

} // namespace

std::recursive_mutex& GdiMutex()
{
    // Never destroyed (static destructors elsewhere may still release GDI objects), and not on the heap:
    // a host that unloads the plug-in keeps nothing of it.
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    // Only a pointer is static, so no destructor is registered for exit. The mutex is recursive
    // because functions holding it call others that lock it again, as GetStockObject does through
    // AddObject.
    static std::recursive_mutex* mutex = new (storage) std::recursive_mutex;
    return *mutex;
}

// Takes ownership and returns the new handle. Handles run 0x400000, 0x400004 and so on; the
// counter only goes up, so a stale handle doesn't come to mean a newer object.
void* AddObject(std::unique_ptr<GdiObject> object)
{
    GdiLock lock(GdiMutex());
    Table& table = TheTable();
    void* handle = reinterpret_cast<void*>(table.next);
    table.next += 4;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

// The lock covers the lookup only. The pointer lasts as long as the table entry, so callers such
// as DeleteObject take the mutex first and keep it while they use the object.
GdiObject* FindObject(const void* handle)
{
    if (!handle)
        return nullptr;
    GdiLock lock(GdiMutex());
    Table& table = TheTable();
    auto it = table.objects.find(handle);
    return it == table.objects.end() ? nullptr : it->second.get();
}

// Counts one more use of the object, which makes DeleteObject postpone or refuse the deletion.
// Each Hold needs a matching Release. Handles not in the table are ignored.
void Hold(HGDIOBJ handle)
{
    if (GdiObject* object = FindObject(handle))
        ++object->selections;
}

void Release(HGDIOBJ handle)
{
    GdiObject* object = FindObject(handle);
    if (!object)
        return;
    // Completes a postponed deletion. A pen held twice and then deleted survives the first Release
    // (count 1) and is freed by the second (count 0). Without a pending deletion the object stays,
    // even at zero.
    if (--object->selections <= 0 && object->deletePending)
        Free(TheTable(), handle);
}

// Frees at once, whatever the selection count or stock flag say. Those checks are in DeleteObject,
// which also turns DCs away.
void RemoveObject(const void* handle)
{
    GdiLock lock(GdiMutex());
    Free(TheTable(), handle);
}

HFONT DefaultGuiFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The position in the table is the COLOR_* value, so entries can't be reordered or dropped. A
// change in length also affects Table::systemBrushes and the range test in BrushColour.
COLORREF SystemColour(int index)
{
    // A plain light scheme: black text on white, light grey faces, a blue highlight.
    static constexpr COLORREF colours[] = {
        RGB(200, 200, 200), // COLOR_SCROLLBAR
        RGB(0, 0, 0),       // COLOR_BACKGROUND
        RGB(153, 180, 209), // COLOR_ACTIVECAPTION
        RGB(191, 205, 219), // COLOR_INACTIVECAPTION
        RGB(240, 240, 240), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(100, 100, 100), // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
        RGB(180, 180, 180), // COLOR_ACTIVEBORDER
        RGB(244, 247, 252), // COLOR_INACTIVEBORDER
        RGB(171, 171, 171), // COLOR_APPWORKSPACE
        RGB(0, 120, 215),   // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240), // COLOR_BTNFACE
        RGB(160, 160, 160), // COLOR_BTNSHADOW
        RGB(109, 109, 109), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(67, 78, 84),    // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105), // COLOR_3DDKSHADOW
        RGB(227, 227, 227), // COLOR_3DLIGHT
        RGB(0, 0, 0),       // COLOR_INFOTEXT
        RGB(255, 255, 225), // COLOR_INFOBK
        RGB(0, 0, 0),       // 25: unused
        RGB(0, 102, 204),   // COLOR_HOTLIGHT
        RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
        RGB(0, 120, 215),   // COLOR_MENUHILIGHT
        RGB(240, 240, 240), // COLOR_MENUBAR
    };
    // Index 25 has an entry only to keep the later colours in place; it is answered like an index
    // out of range.
    if (index < 0 || index >= static_cast<int>(std::size(colours)) || index == 25)
        return CLR_INVALID;
    return colours[index];
}

// A negative count means the text ends at its terminator; otherwise exactly count units are
// converted, zeros included. Null text gives an empty string.
std::string ToUtf8(const WCHAR* text, int count)
{
    std::string out;
    if (!text)
        return out;
    const std::size_t n = count < 0 ? std::char_traits<WCHAR>::length(text) : static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair and skips its second half: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form, so it becomes the
            // replacement character. This includes a high surrogate that is the last unit.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example U+00E9: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9. The longer forms
            // split off six bits per byte in the same way.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(const char* text, int count)
{
    std::u16string out;
    if (!text)
        return out;
    const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = s[i];
        // The number of continuation bytes the lead byte announces; -1 for a byte that can't start
        // a character, such as a stray continuation byte.
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // The defaults stand for bad input: one replacement character for one byte, and decoding
        // resumes at the next byte. In E2 41 the E2 is replaced and the 41 still comes out as "A".
        std::uint32_t c = 0xFFFD;
        std::size_t used = 1;
        if (extra >= 0 && i + static_cast<std::size_t>(extra) < n) {
            // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or
            // three further bytes. E2 82 AC starts at 2, becomes 0x82 and ends as 0x20AC.
            std::uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
            bool good = true;
            for (int k = 1; k <= extra; ++k) {
                if ((s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
                    good = false;
                    break;
                }
                value = (value << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
            }
            static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms as well as surrogates and values past Unicode's end. C0 80
            // decodes to 0, which is below the 0x80 a two-byte form must reach.
            if (good && value >= least[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                c = value;
                used = static_cast<std::size_t>(extra) + 1;
            }
        }
        i += used;
        if (c >= 0x10000) {
            // The reverse of the joining in ToUtf8: 0x1F600 leaves 0xF600, whose upper part 0x3D
            // gives D83D and lower part 0x200 gives DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Gives a colour only for brushes that paint one solid colour; otherwise returns false and leaves
// the output untouched.
bool BrushColour(HBRUSH brush, COLORREF* colour)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are a system colour index plus one, not handles: 6 means COLOR_WINDOW. 26 maps
    // to the unused index 25 and fails.
    if (value >= 1 && value <= 31) {
        const COLORREF system = SystemColour(static_cast<int>(value) - 1);
        if (system == CLR_INVALID)
            return false;
        *colour = system;
        return true;
    }
    auto* object = Find<BrushObject>(brush, GdiKind::Brush);
    if (!object || object->logBrush.lbStyle != BS_SOLID)
        return false;
    *colour = object->logBrush.lbColor;
    return true;
}

} // namespace Detail

using namespace Detail;

// The first call builds the whole stock set, whatever index it asks for. Unknown indices give
// null.
HGDIOBJ GetStockObject(int index)
{
    GdiLock lock(GdiMutex());
    Table& table = TheTable();
    InitStock(table);
    if (index < 0 || index >= static_cast<int>(table.stock.size()))
        return nullptr;
    return table.stock[static_cast<std::size_t>(index)];
}

BOOL DeleteObject(HGDIOBJ handle)
{
    GdiLock lock(GdiMutex());
    GdiObject* object = FindObject(handle);
    // An object whose deletion is pending counts as already deleted, so a second call fails.
    if (!object || object->kind == GdiKind::DC || object->deletePending)
        return FALSE;
    if (object->stock)
        return TRUE;
    // An object in use can't be freed yet. A bitmap is refused and stays fully usable; other kinds
    // are marked, and the Release that brings the count to zero frees them.
    if (object->selections > 0) {
        if (object->kind == GdiKind::Bitmap)
            return FALSE;
        object->deletePending = true;
        return TRUE;
    }
    RemoveObject(handle);
    return TRUE;
}

// Returns 0 for an object awaiting deletion, although a DC may still be holding it.
DWORD GetObjectType(HGDIOBJ handle)
{
    GdiLock lock(GdiMutex());
    GdiObject* object = FindObject(handle);
    if (!object || object->deletePending)
        return 0;
    switch (object->kind) {
    case GdiKind::Region:
        return OBJ_REGION;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Pen:
        return OBJ_PEN;
    case GdiKind::Bitmap:
        return OBJ_BITMAP;
    case GdiKind::Font:
        return OBJ_FONT;
    case GdiKind::DC:
        return static_cast<DeviceContext*>(object)->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

namespace {

// A null buffer asks for the size needed. A buffer that is too small gets nothing and the result
// is 0; a larger one has only the record's bytes written.
template <typename T>
int CopyOut(const T& record, int size, void* buffer)
{
    if (!buffer)
        return static_cast<int>(sizeof record);
    if (size < static_cast<int>(sizeof record))
        return 0;
    std::memcpy(buffer, &record, sizeof record);
    return static_cast<int>(sizeof record);
}

BITMAP BitmapRecord(const BitmapObject& bitmap)
{
    BITMAP record;
    record.bmWidth = bitmap.width;
    record.bmHeight = bitmap.height;
    record.bmWidthBytes = bitmap.stride;
    record.bmPlanes = 1;
    record.bmBitsPixel = static_cast<WORD>(bitmap.bitsPerPixel);
    // Only a DIB section exposes its pixels. The pointer is borrowed from the bitmap object and
    // dies with it.
    record.bmBits = bitmap.dibSection ? bitmap.memory.get() : nullptr;
    return record;
}

} // namespace

int GetObjectW(HGDIOBJ handle, int size, void* buffer)
{
    GdiLock lock(GdiMutex());
    GdiObject* object = FindObject(handle);
    if (!object || object->deletePending)
        return 0;
    switch (object->kind) {
    case GdiKind::Bitmap: {
        const auto& bitmap = *static_cast<BitmapObject*>(object);
        // A DIB section answers a size query with the DIBSECTION size, but a caller whose buffer
        // is smaller than that falls through and gets the plain BITMAP.
        if (bitmap.dibSection && (!buffer || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION record;
            record.dsBm = BitmapRecord(bitmap);
            record.dsBmih.biWidth = bitmap.width;
            // The sign carries the row order: a top-down bitmap 40 rows high reports -40, a
            // bottom-up one 40.
            record.dsBmih.biHeight = bitmap.topDown ? -bitmap.height : bitmap.height;
            record.dsBmih.biBitCount = static_cast<WORD>(bitmap.bitsPerPixel);
            record.dsBmih.biCompression = bitmap.compression;
            record.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.stride * bitmap.height);
            record.dsBmih.biClrUsed = static_cast<DWORD>(bitmap.colours.size());
            std::memcpy(record.dsBitfields, bitmap.masks, sizeof record.dsBitfields);
            return CopyOut(record, size, buffer);
        }
        return CopyOut(BitmapRecord(bitmap), size, buffer);
    }
    case GdiKind::Font:
        return CopyOut(static_cast<FontObject*>(object)->logFont, size, buffer);
    case GdiKind::Brush:
        return CopyOut(static_cast<BrushObject*>(object)->logBrush, size, buffer);
    case GdiKind::Pen:
        return CopyOut(static_cast<PenObject*>(object)->logPen, size, buffer);
    default:
        return 0;
    }
}

// Only fonts differ between the two variants, because of the face name; other kinds go to
// GetObjectW.
int GetObjectA(HGDIOBJ handle, int size, void* buffer)
{
    GdiLock lock(GdiMutex());
    auto* font = Find<FontObject>(handle, GdiKind::Font);
    if (!font)
        return GetObjectW(handle, size, buffer);
    // The face name back in UTF-8.
    LOGFONTA record;
    CopyFontFields(font->logFont, record);
    std::string face = ToUtf8(font->logFont.lfFaceName, -1);
    // At most 31 bytes, cut between characters.
    std::size_t end = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    // If a three-byte character fills bytes 30 to 32, the cut at 31 lands on a continuation byte
    // and moves back to 30, dropping the character whole. Names that already fit skip the loop.
    while (end < face.size() && end > 0 && (static_cast<unsigned char>(face[end]) & 0xC0) == 0x80)
        --end;
    face.resize(end);
    std::strncpy(record.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return CopyOut(record, size, buffer);
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<BrushObject>();
    // Keeps the three colour bytes and clears the top one, which in a COLORREF can carry flags
    // instead of colour.
    brush->logBrush.lbColor = colour & 0x00FFFFFF;
    return static_cast<HBRUSH>(AddObject(std::move(brush)));
}

HBRUSH GetSysColorBrush(int index)
{
    GdiLock lock(GdiMutex());
    Table& table = TheTable();
    // This check also guards the array access below: only indices inside the table get past it.
    const COLORREF colour = SystemColour(index);
    if (colour == CLR_INVALID)
        return nullptr;
    HBRUSH& brush = table.systemBrushes[static_cast<std::size_t>(index)];
    // Created once and then shared. Being a stock object, the brush survives a caller's
    // DeleteObject, so the cached handle stays good.
    if (!brush)
        brush = static_cast<HBRUSH>(MakeStockBrush(BS_SOLID, colour));
    return brush;
}

// The width is stored as given. The new pen has no selections yet, so DeleteObject would free it
// at once.
HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto pen = std::make_unique<PenObject>();
    pen->logPen.lopnStyle = static_cast<UINT>(style);
    pen->logPen.lopnWidth.x = width;
    pen->logPen.lopnColor = colour & 0x00FFFFFF;
    return static_cast<HPEN>(AddObject(std::move(pen)));
}

} // namespace Tessik::Win
