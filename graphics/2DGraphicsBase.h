// The base classes of the drawers: size, events and the opaque-area exclusion every drawer shares, and the
// drawer that draws nothing.
#pragma once

#include "datamodel/2DGraphics.h"

namespace Tessik::Graphics {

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
