#include "graphics/Offscreen.h"

#include "graphics/GdiBridge.h"

namespace Tessik::Graphics {

namespace {

IDrawSurface* CreateDrawSurfaceOverContext(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface);
    IDrawSurface* result = cairo_status(context) == CAIRO_STATUS_SUCCESS ? new CairoDrawSurface(context) : nullptr;
    cairo_destroy(context);
    return result;
}

} // namespace

CAdaptedCairoSurface::~CAdaptedCairoSurface()
{
    Detach();
}

Win::HDC CAdaptedCairoSurface::Detach()
{
    if (!m_attached)
        return nullptr;
    m_attached = false;
    Flush();
    // The context lives on in the views until the surface is destroyed; the DC's drawing ends now.
    EndContextDrawing(GetCairoContext());
    Win::HDC dc = m_dc;
    m_dc = nullptr;
    return dc;
}

IAdaptedDrawSurface* CreateDrawSurfaceForDC(Win::HDC dc, int)
{
    // Detach ends the drawing, as a paint context asks.
    cairo_t* context = CreatePaintContextForDC(dc);
    if (context == nullptr)
        return nullptr;
    auto* surface = new CAdaptedCairoSurface(context, dc);
    cairo_destroy(context);
    return surface;
}

Core::C2DSize COffscreen::GetSize() const
{
    return GetBitmapSize(GetHandle());
}

IDrawSurface* COffscreen::CreateDrawSurface(const IDrawSurface* reference) const
{
    return const_cast<COffscreen*>(this)->CreateDrawSurface(reference);
}

// The reference surface's target would be the one to be compatible with; the layer's bitmaps all are.
IDrawSurface* COffscreen::CreateDrawSurface(const IDrawSurface*)
{
    return CreateDrawSurfaceOverContext(CreateSurfaceOverBitmap(GetHandle(), true));
}

void COffscreen::SetHandle(Win::HBITMAP handle)
{
    m_record->Release();
    m_record = new CSharedBitmapHandle(handle, true);
}

CDDBOffscreen::CDDBOffscreen(const Core::C2DSize& size, const IDrawSurface* reference)
{
    if (size.width == 0 || size.height == 0)
        return;
    auto dc = reference != nullptr
                  ? static_cast<Win::HDC>(const_cast<void*>(reference->GetInterface(kDeviceContextInterfaceId)))
                  : nullptr;
    if (dc != nullptr) {
        SetHandle(Win::CreateCompatibleBitmap(dc, size.width, size.height));
        return;
    }
    Win::HDC screen = Win::GetDC(nullptr);
    SetHandle(Win::CreateCompatibleBitmap(screen, size.width, size.height));
    Win::ReleaseDC(nullptr, screen);
}

} // namespace Tessik::Graphics
