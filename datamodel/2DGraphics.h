// Drawable objects: anything that paints itself into a rectangle of its own size on a drawing surface,
// tells its holder when it must be repainted, and clips out the area it covers opaquely.
// The data model holds such objects (action icons), so this header needs nothing above core; the drawers'
// base classes are the graphics layer's (graphics/2DGraphicsBase.h).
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

} // namespace Tessik::Graphics
