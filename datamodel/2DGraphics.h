// Drawable objects: anything that paints itself into a rectangle of its own size on a drawing surface,
// tells its holder when it must be repainted, and clips out the area it covers opaquely.
// The data model holds such objects (action icons), so this header needs nothing above core.
#pragma once

#include "core/EventProvider.h"
#include "core/Geometry.h"

namespace Tessik::Graphics {

class IDrawSurface;

class IConst2DSize
{
public:
    virtual Core::C2DSize& GetSize(Core::C2DSize& out) const = 0;
    // Fired after the size changed.
    virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
    virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
    virtual void SetSize(const Core::C2DSize& size) = 0;
};

class I2DDrawer
{
public:
    // Paints the area from (0, 0) to the size; the caller saves and restores the surface state around it.
    virtual void Draw(IDrawSurface& surface) = 0;
    virtual bool HitTest(const Core::C2DPoint& point) const = 0;
    // True when the drawer applies the opacity itself; false makes the caller blend it.
    virtual bool SetOpacity(double opacity) = 0;
    virtual ~I2DDrawer() = default;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize, public virtual IConst2DSize
{
public:
    // The argument is the area to repaint, in the drawer's coordinates.
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() = 0;
    // False promises that Draw covers every pixel of the area with opaque colour.
    virtual bool IsTransparent() const = 0;
    // Removes from the clip what the drawer covers opaquely; position and clip in the surface's coordinates.
    virtual void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& position,
                                   const Core::C2DRectangle& clip) = 0;
    virtual void SetScaleFactor(double factor) = 0;
    ~I2DGraphics() override = default;
};

// The base of every drawer: size, size-changed and redraw events, and the opaque-area exclusion.
class C2DGraphicsBase : public virtual I2DGraphics
{
public:
    C2DGraphicsBase() = default;
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

    bool SetOpacity(double opacity) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return m_redraw; }
    void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& position,
                           const Core::C2DRectangle& clip) override;
    void SetScaleFactor(double factor) override;
    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }
    // Negative components become 0; fires only on change.
    void SetSize(const Core::C2DSize& size) override;

    // Asks the holder to repaint the whole area, or a part of it in the drawer's coordinates.
    void Invalidate();
    void Invalidate(const Core::C2DRectangle& area);

private:
    Core::C2DSize m_size;
    Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};

// Draws nothing.
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    C2DEmptyGraphics(bool transparent, bool hitTestable) : m_transparent(transparent), m_hitTestable(hitTestable) {}

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override { return m_transparent; }

private:
    bool m_transparent;
    bool m_hitTestable;
};

} // namespace Tessik::Graphics
