// A drawing surface over a small ARGB32 image surface, with pixel reads for the assertions.
#pragma once

#include "graphics/CairoDrawSurface.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace Tessik::Tests {

class CImageSurface
{
public:
    // The pixel readers take four bytes per pixel, so they suit only formats that store 32 bits
    // per pixel.
    CImageSurface(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32)
        : image(cairo_image_surface_create(format, width, height))
    {
        cairo_t* context = cairo_create(image);
        surface = std::make_unique<Graphics::CairoDrawSurface>(context);
        // This gives up only the local reference. Context() uses the same context later, so the
        // draw surface has to hold a reference of its own.
        cairo_destroy(context);
    }
    ~CImageSurface()
    {
        // Without this reset the member would be destroyed only after the body, when the image
        // reference is already gone.
        surface.reset();
        cairo_surface_destroy(image);
    }
    CImageSurface(const CImageSurface&) = delete;
    CImageSurface& operator=(const CImageSurface&) = delete;

    // Premultiplied A, R, G, B as cairo stores it.
    std::uint32_t Pixel(int x, int y) const
    {
        // Cairo may hold back drawing; flushing brings it into memory before the bytes are read
        // directly.
        cairo_surface_flush(image);
        // The stride counts bytes and may exceed width * 4, so the row is found on a byte pointer.
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    unsigned Alpha(int x, int y) const { return Pixel(x, y) >> 24; }
    unsigned Red(int x, int y) const { return (Pixel(x, y) >> 16) & 0xFF; }
    unsigned Green(int x, int y) const { return (Pixel(x, y) >> 8) & 0xFF; }
    unsigned Blue(int x, int y) const { return Pixel(x, y) & 0xFF; }
    int CountInk() const
    {
        int count = 0;
        for (int y = 0; y < cairo_image_surface_get_height(image); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
                count += Alpha(x, y) != 0 ? 1 : 0;
        return count;
    }
    cairo_t* Context() const { return surface->GetCairoContext(); }

    cairo_surface_t* image;
    std::unique_ptr<Graphics::CairoDrawSurface> surface;
};

} // namespace Tessik::Tests
