// Image files written by the tests: bitmap files of any depth and row order, PNG files through libpng.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace Tessik::Tests {

// Channels stand in the order a PNG row wants them; the bitmap writer turns them round to blue,
// green, red itself.
struct CRgba
{
    std::uint8_t r, g, b, a;
};

inline std::string TempPath(const std::string& name)
{
    // Named after the process too: runs at the same time never write over each other's files.
    return testing::TempDir() + "graphics_" + std::to_string(getpid()) + "_" + name;
}

// Writes the low bytes first, as bitmap headers need, whatever the byte order of the machine. The
// value 0x1234 in two bytes becomes 0x34, 0x12; bits above the requested bytes are dropped.
inline void AppendLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A BI_RGB bitmap file of pixels given top row first. 1 bit indexes a palette of the (two) colours used;
// 8 bits are grey levels of a grey ramp (the red component); 16 bits are 5-5-5; 32 bits keep the alpha.
inline std::string WriteBmp(const std::string& name, int width, int height, int bits, bool topDown,
                            const std::vector<CRgba>& pixels)
{
    std::vector<CRgba> palette;
    // Entry i is grey i, so at 8 bits a pixel's red value is already its palette index and no
    // lookup is needed.
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            palette.push_back(
                CRgba{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    // Finds a colour by its three components, alpha ignored, and adds it when it is new, so
    // indices follow the order of first use. At 1 bit the pixels may hold two colours at most:
    // index 2 would not fit into one bit.
    auto index = [&](const CRgba& c) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b)
                return static_cast<unsigned>(i);
        palette.push_back(c);
        return static_cast<unsigned>(palette.size() - 1);
    };
    // Bitmap rows are padded to whole groups of four bytes. Three pixels of 24 bits are 72 bits:
    // (72 + 31) / 32 * 4 gives 12 bytes for 9 bytes of colour.
    const int stride = (width * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the last picture row first: with height 4, picture row 0 goes to
        // data row 3.
        std::uint8_t* row = data.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const CRgba& c = pixels[static_cast<std::size_t>(y * width + x)];
            switch (bits) {
            case 1:
                // The leftmost pixel takes the highest bit of its byte: x = 10 lands in byte 1,
                // shifted by 5.
                row[x / 8] |= static_cast<std::uint8_t>(index(c) << (7 - x % 8));
                break;
            case 8:
                row[x] = c.r;
                break;
            case 16: {
                // Five bits a component with the top bit left zero: pure red 255 becomes 31 << 10,
                // or 0x7C00.
                const unsigned v = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            // For 24 and 32 bits. Alpha is written at 32 bits only, as at 24 that byte is already
            // the next pixel's blue.
            default:
                row[x * (bits / 8)] = c.b;
                row[x * (bits / 8) + 1] = c.g;
                row[x * (bits / 8) + 2] = c.r;
                if (bits == 32)
                    row[x * 4 + 3] = c.a;
            }
        }
    }
    const int colours = bits <= 8 ? (1 << bits) : 0;
    // The table must hold exactly the entries that the data offset counts, so a 1-bit picture of a
    // single colour gets a black second entry.
    palette.resize(static_cast<std::size_t>(colours), CRgba{0, 0, 0, 0});
    std::vector<std::uint8_t> file{'B', 'M'};
    // File header, info header, then four bytes for each palette entry: 14 + 40 + 8 = 62 for a
    // 1-bit file.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    AppendLE(file, offset + static_cast<std::uint32_t>(data.size()), 4);
    AppendLE(file, 0, 4);
    AppendLE(file, offset, 4);
    AppendLE(file, 40, 4);
    AppendLE(file, static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored top first; the cast keeps its two's complement bits, so
    // -2 is written as 0xFFFFFFFE.
    AppendLE(file, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    AppendLE(file, 1, 2);
    AppendLE(file, static_cast<std::uint32_t>(bits), 2);
    // Compression, image size and both resolutions. Zero compression is BI_RGB, which lets the
    // image size be zero too.
    for (int i = 0; i < 4; ++i)
        AppendLE(file, 0, 4);
    AppendLE(file, static_cast<std::uint32_t>(colours), 4);
    AppendLE(file, 0, 4);
    for (const CRgba& c : palette)
        file.insert(file.end(), {c.b, c.g, c.r, 0});
    file.insert(file.end(), data.begin(), data.end());
    const std::string path = TempPath(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

// An 8-bit PNG of colour type 2 (RGB) or 6 (RGBA); a header-only file when rows is false.
inline std::string WritePng(const std::string& name, int width, int height, bool alpha,
                            const std::vector<CRgba>& pixels, bool rows = true)
{
    const std::string path = TempPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back to here. The path is
    // returned then too, so the file behind it may be cut short.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Without rows the file announces its size but has neither pixel data nor an end chunk.
    if (rows) {
        const int channels = alpha ? 4 : 3;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * channels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const CRgba& c = pixels[static_cast<std::size_t>(y * width + x)];
                const std::uint8_t v[] = {c.r, c.g, c.b, c.a};
                // For RGB just the first three values are copied, which drops the alpha.
                std::copy(v, v + channels, row.begin() + x * channels);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

} // namespace Tessik::Tests
