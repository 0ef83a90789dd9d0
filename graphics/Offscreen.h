// The paint surface made over a device context for one paint, and offscreen buffers: bitmaps compatible
// with a device context in which a widget draws before the result reaches the screen.
#pragma once

#include "graphics/Bitmap.h"
#include "graphics/CairoDrawSurface.h"

namespace Tessik::Graphics {

class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Ends the drawing (flushed into the DC) and hands the DC back; null once detached. The DC is never
    // released by the surface.
    virtual Win::HDC Detach() = 0;
};

class CAdaptedCairoSurface : public virtual IAdaptedDrawSurface, public CairoDrawSurface
{
public:
    CAdaptedCairoSurface(cairo_t* context, Win::HDC dc) : CairoDrawSurface(context), m_dc(dc) {}
    ~CAdaptedCairoSurface() override;
    Win::HDC Detach() override;

private:
    Win::HDC m_dc;
    bool m_attached = true;
};

// Null for a null DC or one cairo cannot draw on. The integer is ignored (callers pass -1).
IAdaptedDrawSurface* CreateDrawSurfaceForDC(Win::HDC dc, int unused = -1);

class IOffscreen
{
public:
    virtual Win::HBITMAP GetHandle() const = 0;
    virtual Win::HBITMAP GetHandle() = 0;
    virtual Core::C2DSize GetSize() const = 0;
    // Owned by the caller and destroyed before the buffer; null without a bitmap.
    virtual IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) const = 0;
    virtual IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) = 0;
    virtual ~IOffscreen() = default;
};

class COffscreen : public virtual IOffscreen
{
public:
    COffscreen() : m_record(new CSharedBitmapHandle(nullptr, true)) {}
    COffscreen(const COffscreen&) = delete;
    COffscreen& operator=(const COffscreen&) = delete;
    ~COffscreen() override { m_record->Release(); }

    Win::HBITMAP GetHandle() const override { return m_record->GetHandle(); }
    Win::HBITMAP GetHandle() override { return m_record->GetHandle(); }
    Core::C2DSize GetSize() const override;
    IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) const override;
    IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) override;

protected:
    // A new owning record for the handle; the old record is released.
    void SetHandle(Win::HBITMAP handle);

private:
    CSharedBitmapHandle* m_record;
};

// A device-dependent bitmap compatible with the reference surface's DC, or with the screen.
class CDDBOffscreen : public COffscreen
{
public:
    CDDBOffscreen(const Core::C2DSize& size, const IDrawSurface* reference);
};

} // namespace Tessik::Graphics
