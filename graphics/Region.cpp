/*
 * Keeps a GDI region handle and does rectangle arithmetic on it, converting between
 * origin-and-extent rectangles and the corner coordinates GDI uses. Intersect and Offset change
 * the held region in place, while Clone and GetIntersectionBounds work on a fresh region and leave
 * it as it was. A null handle is accepted: it reads as empty bounds and ignores changes. Temporary
 * regions are deleted by the method that made them.
 */
#include "graphics/Region.h"

namespace Tessik::Graphics {

namespace {

Win::HRGN RectangleRegion(const Core::C2DRectangle& r)
{
    // GDI wants the far corner, not the extent: x 10 and width 5 give a right edge of 15, which
    // Bounds turns back into 5.
    return Win::CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
}

Core::C2DRectangle Bounds(Win::HRGN region)
{
    Win::RECT box;
    if (region == nullptr || Win::GetRgnBox(region, &box) == Win::ERROR)
        return {};
    return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

} // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rectangle)
    : m_region(RectangleRegion(rectangle)), m_owned(true)
{
}

CSimple2DRegion::~CSimple2DRegion()
{
    if (m_owned && m_region != nullptr)
        Win::DeleteObject(m_region);
}

Core::C2DRectangle CSimple2DRegion::GetBounds() const
{
    return Bounds(m_region);
}

bool CSimple2DRegion::IsEmpty() const
{
    const Core::C2DRectangle bounds = GetBounds();
    return bounds.width == 0 || bounds.height == 0;
}

ISimple2DRegion* CSimple2DRegion::Clone() const
{
    // CombineRgn writes into a region that must already exist, hence the empty one. A null source
    // leaves it empty, so the clone still owns a real handle.
    Win::HRGN copy = Win::CreateRectRgn(0, 0, 0, 0);
    if (m_region != nullptr)
        Win::CombineRgn(copy, m_region, nullptr, Win::RGN_COPY);
    return new CSimple2DRegion(copy, true);
}

void CSimple2DRegion::Intersect(const Core::C2DRectangle& rectangle)
{
    if (m_region == nullptr)
        return;
    Win::HRGN other = RectangleRegion(rectangle);
    Win::CombineRgn(m_region, m_region, other, Win::RGN_AND);
    Win::DeleteObject(other);
}

void CSimple2DRegion::Offset(const Core::C2DPoint& offset)
{
    if (m_region != nullptr)
        Win::OffsetRgn(m_region, offset.x, offset.y);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(const Core::C2DRectangle& rectangle) const
{
    if (m_region == nullptr)
        return {};
    Win::HRGN other = RectangleRegion(rectangle);
    // The temporary serves as source and destination, so m_region is only read.
    Win::CombineRgn(other, other, m_region, Win::RGN_AND);
    const Core::C2DRectangle bounds = Bounds(other);
    Win::DeleteObject(other);
    return bounds;
}

} // namespace Tessik::Graphics
