/*
 * Loads image files into shared bitmap handles, picking the decoder by file extension. PNG data
 * goes through libpng into a 32-bit bitmap as R, G, B, A bytes, then a second pass over the same
 * pixels turns them into premultiplied B, G, R, A and finds out whether there is transparency. SVG
 * goes to a replaceable loader held in an atomic pointer, and other extensions go to the general
 * bitmap loader. Failed PNG reads return null.
 */
#include "graphics/ImageFile.h"

#include "core/FilePath.h"
#include "graphics/GdiBridge.h"
#include "graphics/SVGImage.h"

#include <png.h>

#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Graphics {

namespace {

std::atomic<SvgImageLoader> g_svgLoader{nullptr};

// Deleter for unique_ptr, which skips it for a null pointer, so a failed fopen never reaches
// fclose.
struct CFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Drops libpng warnings. Errors keep the library's default handler, which ends in the longjmp that
// ReadPng catches.
void SilentWarning(png_structp, png_const_charp)
{
}

// libpng reports errors by longjmp; nothing with a destructor lives in this frame.
bool ReadPng(std::FILE* file, Win::HBITMAP& bitmap)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, SilentWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Volatile because it is assigned after setjmp; otherwise its value would be indeterminate
    // after a longjmp and the delete[] below could free garbage.
    png_bytep* volatile rows = nullptr;
    // Later libpng errors and both png_error calls below land here, so this one branch frees
    // whatever exists so far; rows and bitmap may still be null.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        if (bitmap != nullptr)
            DeleteBitmapHandle(bitmap);
        bitmap = nullptr;
        return false;
    }
    png_init_io(png, file);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // The transformations from here on bring every colour type and depth to four 8-bit channels,
    // the layout of the 32-bit bitmap.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    // Images with neither an alpha channel nor tRNS get an opaque fourth byte, so Premultiply
    // leaves their colour values unchanged.
    if (!hasTrns && (colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Must follow png_read_update_info, which makes the row size reflect the transformations. A
    // width of 10 has to give 40 bytes, or rows would overrun their place in the bitmap.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected row layout");

    bitmap = CreateDIB(Core::C2DSize(static_cast<int>(width), static_cast<int>(height)), 32);
    auto* pixels = static_cast<png_bytep>(GetBitmapBits(bitmap));
    if (pixels == nullptr)
        png_error(png, "no bitmap");
    rows = new png_bytep[height];
    // Rows point straight into the bitmap, so libpng decodes without an intermediate copy. At 4
    // bytes per pixel they need no padding.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    return true;
}

// R, G, B, A bytes become premultiplied B, G, R, A; answers whether any pixel is not opaque.
bool Premultiply(Win::HBITMAP bitmap)
{
    const Core::C2DSize size = GetBitmapSize(bitmap);
    auto* p = static_cast<std::uint8_t*>(GetBitmapBits(bitmap));
    const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    bool transparent = false;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        // All channels are read before any is written, since red and blue swap places.
        const unsigned r = p[0];
        const unsigned g = p[1];
        const unsigned b = p[2];
        const unsigned a = p[3];
        if (a != 255)
            transparent = true;
        // Adding 127 rounds to nearest: red 200 with alpha 128 gives 25727 / 255 = 100, stored in
        // the third byte.
        p[0] = static_cast<std::uint8_t>((b * a + 127) / 255);
        p[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
    }
    return transparent;
}

} // namespace

CSharedBitmapHandle* LoadPngFile(const char* path, bool* hasTransparency)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    std::unique_ptr<std::FILE, CFileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return nullptr;
    Win::HBITMAP bitmap = nullptr;
    if (!ReadPng(file.get(), bitmap))
        return nullptr;
    const bool transparent = Premultiply(bitmap);
    // Written only on success; after a failure the caller's flag keeps its old value.
    if (hasTransparency != nullptr)
        *hasTransparency = transparent;
    return new CSharedBitmapHandle(bitmap, true);
}

// Passing null brings back the default loader, because LoadImageFile falls back to it when the
// pointer is null.
void SetSvgImageLoader(SvgImageLoader loader)
{
    g_svgLoader.store(loader);
}

CSharedBitmapHandle* LoadImageFile(const char* path, bool* hasTransparency)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    std::unique_ptr<char[]> extension(System::CFilePath(path).GetExtension());
    std::string lower(extension.get());
    // The cast to unsigned char matters: tolower is undefined for negative values, which non-ASCII
    // bytes can give where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".png")
        return LoadPngFile(path, hasTransparency);
    if (lower == ".svg") {
        // Loaded once into a local, so a concurrent SetSvgImageLoader cannot change the pointer
        // between the null test and the call.
        SvgImageLoader loader = g_svgLoader.load();
        if (loader == nullptr)
            loader = GetDefaultSvgImageLoader();
        return loader(path, 1.0, hasTransparency);
    }
    Win::HBITMAP bitmap = LoadBitmapFile(path, hasTransparency);
    return bitmap != nullptr ? new CSharedBitmapHandle(bitmap, true) : nullptr;
}

} // namespace Tessik::Graphics
