/*
 * Gives graphics a stored size, whose changes are announced through m_sizeChanged, and redraw
 * requests, which go out through m_redraw; the empty graphic draws nothing yet can still be hit.
 */
#include "graphics/2DGraphicsBase.h"

#include "graphics/DrawFunctions.h"

namespace Tessik::Graphics {

bool C2DGraphicsBase::SetOpacity(double)
{
    return false;
}
void C2DGraphicsBase::SetScaleFactor(double)
{
}

Core::C2DSize& C2DGraphicsBase::GetSize(Core::C2DSize& out) const
{
    out = m_size;
    return out;
}

void C2DGraphicsBase::SetSize(const Core::C2DSize& size)
{
    if (size == m_size)
        return;
    // Negative sides are stored as 0: (-5, 10) becomes (0, 10).
    m_size = Core::C2DSize(size.width < 0 ? 0 : size.width, size.height < 0 ? 0 : size.height);
    m_sizeChanged.Notify();
}

void C2DGraphicsBase::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& position,
                                        const Core::C2DRectangle& clip)
{
    if (IsTransparent())
        return;
    Core::C2DSize size;
    GetSize(size);
    // Only the part inside the clip counts: 10 wide at x 8, under a clip from 0 to 12, leaves 4.
    const Core::C2DRectangle covered = Core::C2DRectangle::Intersection(Core::C2DRectangle(position, size), clip);
    if (covered.width > 0 && covered.height > 0)
        ExcludeRectangleFromClip(surface, covered);
}

void C2DGraphicsBase::Invalidate()
{
    Core::C2DSize size;
    GetSize(size);
    Invalidate(Core::C2DRectangle(0, 0, size.width, size.height));
}

void C2DGraphicsBase::Invalidate(const Core::C2DRectangle& area)
{
    m_redraw.Notify(area);
}

void C2DEmptyGraphics::Draw(IDrawSurface&)
{
}

bool C2DEmptyGraphics::HitTest(const Core::C2DPoint& point) const
{
    Core::C2DSize size;
    GetSize(size);
    // The far edges are outside: width 10 takes x from 0 to just below 10, so an empty size is
    // never hit.
    return m_hitTestable && point.x >= 0 && point.x < size.width && point.y >= 0 && point.y < size.height;
}

bool C2DEmptyGraphics::SetOpacity(double)
{
    return true;
}

} // namespace Tessik::Graphics
