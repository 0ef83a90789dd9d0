/*
 * Fills the drawer's area with its colour and opacity, and invalidates it when a different colour
 * is set.
 */
#include "graphics/ColorDrawer.h"

#include "graphics/DrawFunctions.h"

namespace Tessik::Graphics {

void CColorDrawer::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    SelectSourceColor(surface, m_color, m_opacity);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Starts at 0, 0 because the drawer paints in its own coordinates.
    path.Rectangle(0, 0, size.width, size.height);
    surface.FillPath();
}

void CColorDrawer::SetColor(const Core::CColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

} // namespace Tessik::Graphics
