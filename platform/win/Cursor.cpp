// Cursors: the shared system cursors, .cur files read into premultiplied pixels for the back end, and
// the current cursor.
#include "platform/win/Cursor.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessik::Win {

namespace {

// Keeps cursor records in two maps behind one mutex and hands out their addresses as handles. A
// system identifier gets one shared record on first request, while LoadCursorFile parses a file,
// decodes one of its images and adds a new record on each successful call. The image bytes go to
// DecodePng or DecodeDib, which both fill premultiplied pixels from the top row down. Public calls
// take the mutex and look a handle up by comparing addresses, so a stale or foreign handle is
// found missing rather than dereferenced.
struct Cursor
{
    CursorInfo info;
    CursorImage image; // for the back end
};

// The mutex guards both maps and the current handle. The records sit behind unique_ptr, so their
// addresses, which are the handles, stay fixed while the maps grow and shrink.
struct CursorState
{
    std::mutex mutex;
    std::map<std::uint16_t, std::unique_ptr<Cursor>> system;
    std::map<HCURSOR, std::unique_ptr<Cursor>> loaded;
    HCURSOR current = nullptr;
};

CursorState& CursorStates()
{
    // Allocated once and never deleted, so cursor calls made while static objects are being
    // destroyed at exit still find the mutex and the maps alive.
    static CursorState* state = new CursorState;
    return *state;
}

// Gaps in the numbering are refused: 32647, for example, lies between two accepted values but is
// no identifier here. LoadCursorA relies on this test to keep its map to a fixed set of keys.
bool IsSystemId(std::uint16_t id)
{
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
        return true;
    default:
        return false;
    }
}

using Bytes = std::vector<unsigned char>;

// Reads little-endian and does not check the range: the caller must know that at + 1 lies inside
// the bytes. The bytes 0x20 0x01 give 0x0120.
unsigned Word(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

unsigned Dword(const Bytes& bytes, std::size_t at)
{
    return Word(bytes, at) | (Word(bytes, at + 2) << 16);
}

// Adding 127 before the division by 255 rounds to the nearest value. With c = 200 and a = 128 the
// sum is 25727, which gives 100; an alpha of 255 leaves c as it was and 0 clears it.
std::uint32_t Premultiplied(unsigned r, unsigned g, unsigned b, unsigned a)
{
    auto scale = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

struct PngReader
{
    const unsigned char* data;
    std::size_t left;
};

// cairo calls this repeatedly, so the reader moves forward by what was taken. A request for more
// than is left fails as a whole instead of filling part of the buffer, which makes a truncated PNG
// end in an error status.
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (length > reader->left)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data, length);
    reader->data += length;
    reader->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// Leaves the image untouched on failure. The surface is destroyed on both paths, because cairo
// returns a surface object, never null, even when reading fails.
bool DecodePng(const unsigned char* data, std::size_t size, CursorImage* image)
{
    PngReader reader{data, size};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // cairo reads a PNG without alpha as RGB24, whose unused byte is not an alpha.
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const bool good = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                      (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
    const std::uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
    if (good) {
        image->width = cairo_image_surface_get_width(surface);
        image->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* pixels = cairo_image_surface_get_data(surface);
        for (int y = 0; y < image->height; ++y) {
            // Rows are found by the stride in bytes, which may be larger than width * 4. The
            // pixels are already premultiplied 32-bit words in ARGB32, so they are copied without
            // going through Premultiplied.
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < image->width; ++x)
                image->argb.push_back(row[x] | opaque);
        }
    }
    cairo_surface_destroy(surface);
    return good;
}

// A DIB with its colour (XOR) rows followed by the 1-bit AND mask, both bottom up.
bool DecodeDib(const unsigned char* data, std::size_t size, CursorImage* image)
{
    // Copies at most 40 bytes so that Word and Dword can read the fields; the size test that
    // follows must pass before any of them is read.
    const Bytes header(data, data + std::min<std::size_t>(size, 40));
    if (size < 40 || Dword(header, 0) < 40)
        return false;
    const int width = static_cast<int>(Dword(header, 4));
    // The stored height counts the colour rows and the mask rows together, so a 32 pixel cursor
    // stores 64. A negative height, the mark of a top-down DIB, stays negative or becomes 0 and is
    // refused below.
    const int height = static_cast<int>(Dword(header, 8)) / 2;
    const unsigned bits = Word(header, 14);
    if (Dword(header, 16) != 0 || width <= 0 || height <= 0 || width > 256 || height > 256 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return false;
    std::size_t at = Dword(header, 0);
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        const unsigned used = Dword(header, 32);
        // A used count of 0, or one not below the full size, means the full palette: 16 entries
        // for 4 bits. The count is thus at least 1, which keeps palette.size() - 1 from wrapping
        // in the pixel loop.
        const std::size_t count = used && used < (1u << bits) ? used : (std::size_t{1} << bits);
        if (at + 4 * count > size)
            return false;
        for (std::size_t i = 0; i < count; ++i, at += 4)
            palette.push_back(data[at + 2] << 16 | data[at + 1] << 8 | data[at]);
    }
    // Rows are padded to 32 bits. A width of 48 at 4 bits is 192 bits, or 24 bytes; its mask row
    // of 48 bits is padded to 64, or 8 bytes.
    const std::size_t colourStride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t maskStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t colourAt = at;
    const std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(height);
    // This one test covers the colour rows and the mask together, and the loops below read without
    // further checks. The mask must be present for 32-bit images too.
    if (maskAt + maskStride * static_cast<std::size_t>(height) > size)
        return false;
    // A 32-bit image may leave its fourth byte 0 throughout. Taking that as alpha would make the
    // whole cursor invisible, so the bytes count as alpha only if at least one is not 0; otherwise
    // the mask decides.
    bool anyAlpha = false;
    for (int y = 0; bits == 32 && y < height && !anyAlpha; ++y)
        for (int x = 0; x < width && !anyAlpha; ++x)
            anyAlpha =
                data[colourAt + static_cast<std::size_t>(y) * colourStride + 4 * static_cast<std::size_t>(x) + 3] != 0;
    image->width = width;
    image->height = height;
    image->argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Row 0 of the result is the last row stored, hence height - 1 - y for both the colours
        // and the mask.
        const unsigned char* row = data + colourAt + static_cast<std::size_t>(height - 1 - y) * colourStride;
        const unsigned char* mask = data + maskAt + static_cast<std::size_t>(height - 1 - y) * maskStride;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts by
            // 5. A set bit means transparent.
            const bool masked = (mask[x >> 3] >> (7 - (x & 7))) & 1;
            std::uint32_t rgb = 0;
            unsigned alpha = masked ? 0 : 255;
            switch (bits) {
            case 1:
                // The index is held to the last palette entry, since a palette shorter than the
                // bit depth allows leaves indexes without a colour.
                rgb = palette[std::min<std::size_t>((row[x >> 3] >> (7 - (x & 7))) & 1, palette.size() - 1)];
                break;
            case 4:
                rgb = palette[std::min<std::size_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF, palette.size() - 1)];
                break;
            case 8:
                rgb = palette[std::min<std::size_t>(row[x], palette.size() - 1)];
                break;
            case 24:
                rgb = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
                break;
            default:
                rgb = row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x];
                if (anyAlpha)
                    alpha = row[4 * x + 3];
                break;
            }
            // A masked pixel with colour inverts the screen, which an image cannot: it shows black.
            if (masked && rgb && !(bits == 32 && anyAlpha)) {
                rgb = 0;
                alpha = 255;
            }
            image->argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                Premultiplied(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
        }
    }
    return true;
}

// The caller must hold the state's mutex, and keep it for as long as the returned record is used,
// because DestroyCursor frees loaded records under the same mutex.
Cursor* FindCursorLocked(CursorState& state, HCURSOR handle)
{
    for (auto& entry : state.system)
        if (reinterpret_cast<HCURSOR>(entry.second.get()) == handle)
            return entry.second.get();
    auto it = state.loaded.find(handle);
    return it == state.loaded.end() ? nullptr : it->second.get();
}

} // namespace

// The name is an identifier carried in the pointer's value and not a string to read. Repeated
// calls for one identifier return the same handle, whose record has a nominal 32 by 32 size and no
// pixels.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    const auto id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    if (!IsSystemId(id))
        return nullptr;
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto& cursor = state.system[id];
    if (!cursor) {
        cursor = std::make_unique<Cursor>();
        cursor->info.systemId = id;
        cursor->info.width = 32;
        cursor->info.height = 32;
    }
    return reinterpret_cast<HCURSOR>(cursor.get());
}

HCURSOR LoadCursorFromFileA(LPCSTR path)
{
    return LoadCursorFile(path, 32);
}

// A file that cannot be opened reads as no bytes and fails the length test below. Reading and
// decoding run before the mutex is taken, so a slow file does not hold up other cursor calls.
HCURSOR LoadCursorFile(LPCSTR path, int size)
{
    if (!path)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Header: reserved 0, type 2 (cursor), entries of 16 bytes whose images lie in the file.
    if (bytes.size() < 22 || Word(bytes, 0) != 0 || Word(bytes, 2) != 2 || Word(bytes, 4) == 0)
        return nullptr;
    // The count in the file is cut to the entries that fit, so the loop cannot read past the end.
    const std::size_t entries = std::min<std::size_t>(Word(bytes, 4), (bytes.size() - 6) / 16);
    std::size_t chosen = 0;
    int chosenDistance = -1;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = 6 + 16 * i;
        // A width byte of 0 stands for 256, which does not fit in a byte.
        const int width = bytes[entry] ? bytes[entry] : 256;
        const int distance = std::abs(width - size);
        // The strict comparison keeps the earlier entry on a tie: for size 32, widths 24 and 40
        // are both 8 away and the one listed first is taken.
        if (chosenDistance < 0 || distance < chosenDistance) {
            chosen = entry;
            chosenDistance = distance;
        }
    }
    const std::size_t imageSize = Dword(bytes, chosen + 8);
    const std::size_t offset = Dword(bytes, chosen + 12);
    // The image must start after the directory and end inside the file. Subtracting the offset,
    // already known not to exceed the size, avoids a sum that could wrap.
    if (imageSize == 0 || offset < 6 + 16 * entries || offset > bytes.size() || imageSize > bytes.size() - offset)
        return nullptr;
    auto cursor = std::make_unique<Cursor>();
    static constexpr unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const unsigned char* image = bytes.data() + offset;
    const bool decoded = imageSize >= 8 && std::memcmp(image, png, 8) == 0
                             ? DecodePng(image, imageSize, &cursor->image)
                             : DecodeDib(image, imageSize, &cursor->image);
    // An image we cannot decode still gives the cursor its size and hot spot; the back end then has no
    // pixels for it.
    if (!decoded) {
        cursor->image = CursorImage{};
        cursor->image.width = bytes[chosen] ? bytes[chosen] : 256;
        cursor->image.height = bytes[chosen + 1] ? bytes[chosen + 1] : 256;
    }
    cursor->info.width = cursor->image.width;
    cursor->info.height = cursor->image.height;
    cursor->info.hotSpotX = cursor->image.hotSpotX = static_cast<int>(Word(bytes, chosen + 4));
    cursor->info.hotSpotY = cursor->image.hotSpotY = static_cast<int>(Word(bytes, chosen + 6));
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The handle is taken before the move, which empties the pointer.
    const auto handle = reinterpret_cast<HCURSOR>(cursor.get());
    state.loaded.emplace(handle, std::move(cursor));
    return handle;
}

// Only loaded cursors can be destroyed; a system cursor or an unknown handle answers FALSE. If the
// cursor was the current one, the current handle is cleared so that GetCursor does not return a
// freed record's address.
BOOL DestroyCursor(HCURSOR cursor)
{
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.loaded.erase(cursor) == 0)
        return FALSE;
    if (state.current == cursor)
        state.current = nullptr;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    HCURSOR previous = state.current;
    // An unknown handle is treated like null and clears the current cursor; the previous one is
    // still returned.
    state.current = cursor && FindCursorLocked(state, cursor) ? cursor : nullptr;
    return previous;
}

HCURSOR GetCursor()
{
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.current;
}

// Copies the image under the lock. A file whose image could not be decoded still answers TRUE,
// with its size and hot spot but an empty argb, so callers must check for pixels before using
// them.
BOOL GetCursorImage(HCURSOR cursor, CursorImage* image)
{
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    Cursor* found = FindCursorLocked(state, cursor);
    if (!found || !image || found->info.systemId)
        return FALSE;
    *image = found->image;
    return TRUE;
}

BOOL GetCursorInfoOf(HCURSOR cursor, CursorInfo* info)
{
    CursorState& state = CursorStates();
    std::lock_guard<std::mutex> lock(state.mutex);
    Cursor* found = FindCursorLocked(state, cursor);
    if (!found || !info)
        return FALSE;
    *info = found->info;
    return TRUE;
}

} // namespace Tessik::Win
