// A drawer that fills its whole area with one colour: the background of plain skin widgets, panes and
// dialogs.
#pragma once

#include "core/Color.h"
#include "graphics/2DGraphicsBase.h"

namespace Tessik::Graphics {

class CColorDrawer : public C2DGraphicsBase
{
public:
    CColorDrawer(const Core::CColor& color, bool transparent) : m_color(color), m_transparent(transparent) {}

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return m_transparent; }
    // Kept as given; 1 or more draws opaque.
    bool SetOpacity(double opacity) override
    {
        m_opacity = opacity;
        return true;
    }

    const Core::CColor& GetColor() const { return m_color; }
    // Redraws the whole area only when the colour changed.
    void SetColor(const Core::CColor& color);

private:
    Core::CColor m_color;
    bool m_transparent;
    double m_opacity = 1.0;
};

} // namespace Tessik::Graphics
