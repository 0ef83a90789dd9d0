// The cairo side of the bridge: surfaces for bitmaps, the target bitmap view and PNG writing.
#include "graphics/GdiBridge.h"

#include "graphics/Bitmap.h"

namespace Tessik::Graphics {

// Bitmaps over cairo surfaces are their own surface; every other bitmap is drawn through a DC of the layer.
cairo_surface_t* CreateCairoSurfaceForDrawing(IBitmap& bitmap)
{
    if (auto* cairoBitmap = dynamic_cast<CCairoBitmap*>(&bitmap))
        return cairoBitmap->GetCairoSurface() != nullptr ? cairo_surface_reference(cairoBitmap->GetCairoSurface())
                                                         : nullptr;
    return CreateSurfaceOverBitmap(bitmap.GetHandle(), true);
}

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap, cairo_surface_t*)
{
    if (const auto* cairoBitmap = dynamic_cast<const CCairoBitmap*>(&bitmap))
        return cairoBitmap->GetCairoSurface() != nullptr ? cairo_surface_reference(cairoBitmap->GetCairoSurface())
                                                         : nullptr;
    return CreateSurfaceOverBitmap(bitmap.GetHandle(), false);
}

IBitmap* CreateTargetBitmap(cairo_t* context)
{
    cairo_surface_t* target = context != nullptr ? cairo_get_target(context) : nullptr;
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    if (Win::HBITMAP dib = GetSelectedDIB(GetContextDC(context))) {
        auto* adapter = new CBitmapAdapter(dib);
        adapter->DisownHandle();
        return adapter;
    }
    return new CCairoBitmap(target);
}

bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path)
{
    if (path == nullptr)
        return false;
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap, nullptr);
    if (surface == nullptr)
        return false;
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace Tessik::Graphics
