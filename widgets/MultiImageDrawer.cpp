/*
 * Shows one catalog image picked by index, either whole or as a single frame of a film strip. The
 * drawer's size is derived from the largest image in the catalog, not from the one shown, so
 * switching the index does not resize it. Setting an image or the slot count does not recompute
 * that size; UpdateSize has to be called afterwards. Drawing and hit testing both work in the
 * drawer's own coordinates, starting at 0, 0.
 */
#include "widgets/MultiImageDrawer.h"

#include <algorithm>

namespace Tessik::Graphics {

namespace {

Core::C2DSize LargestImage(const CImageCatalog& catalog)
{
    Core::C2DSize largest;
    for (int slot = 0; slot < catalog.GetCount(); ++slot) {
        const Core::C2DSize size = catalog.GetImageSize(slot);
        // Width and height may come from different images: 10 by 40 and 30 by 20 give 30 by 40.
        // Empty slots add nothing.
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return largest;
}

} // namespace

void CMultiImageDrawer::SetIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Invalidate();
}

void CMultiImageDrawer::UpdateSize()
{
    SetSize(LargestImage(m_catalog));
}

void CMultiImageDrawer::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    m_catalog.DrawPart(m_index, surface, Core::C2DRectangle(Core::C2DPoint(), size), Core::C2DPoint());
}

bool CMultiImageDrawer::HitTest(const Core::C2DPoint& point) const
{
    return m_catalog.HitTest(m_index, point, Core::C2DPoint());
}

bool CMultiFilmStripDrawer::SetImage(int slot, ISharedImageResource* image, ISharedImageResource* mask)
{
    return m_catalog.SetImage(slot, image, mask);
}

void CMultiFilmStripDrawer::SetFramesCount(int count)
{
    // The count is a divisor in UpdateSize and FrameOrigin, so it must not reach 0.
    count = std::max(count, 1);
    if (count == m_frames)
        return;
    m_frames = count;
    UpdateSize();
    Invalidate();
}

void CMultiFilmStripDrawer::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    UpdateSize();
    Invalidate();
}

void CMultiFilmStripDrawer::SetFrameIndex(int frame)
{
    if (frame == m_frame)
        return;
    // Stored as given and clamped only in FrameOrigin, so an index beyond the strip takes effect
    // if the frame count later grows.
    m_frame = frame;
    Invalidate();
}

void CMultiFilmStripDrawer::SetImageIndex(int image)
{
    if (image == m_image)
        return;
    const int previous = m_image;
    m_image = image;
    if (!m_catalog.AreSameImage(previous, image))
        Invalidate();
}

void CMultiFilmStripDrawer::UpdateSize()
{
    Core::C2DSize size = LargestImage(m_catalog);
    if (m_vertical)
        size.height /= m_frames;
    else
        size.width /= m_frames;
    SetSize(size);
}

Core::C2DPoint CMultiFilmStripDrawer::FrameOrigin() const
{
    // Uses the size of the current image, whereas UpdateSize uses the largest one. For a vertical
    // strip 310 high with 31 frames, frame 4 starts at 4 * 310 / 31 = 40.
    const Core::C2DSize image = m_catalog.GetImageSize(m_image);
    // A frame outside the strip shows the nearest end rather than whatever lies past the bitmap.
    const int frame = std::clamp(m_frame, 0, m_frames - 1);
    if (m_vertical)
        return Core::C2DPoint(0, frame * image.height / m_frames);
    return Core::C2DPoint(frame * image.width / m_frames, 0);
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    m_catalog.DrawPart(m_image, surface, Core::C2DRectangle(FrameOrigin(), size), Core::C2DPoint());
}

bool CMultiFilmStripDrawer::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DPoint origin = FrameOrigin();
    Core::C2DSize size;
    GetSize(size);
    // Checked before the shift, because a point past the frame would otherwise land on a
    // neighbouring frame of the strip.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    // Moves the point onto the strip, where image and mask cover all frames: with the origin at 0,
    // 40 the point 3, 5 is tested at 3, 45.
    return m_catalog.HitTest(m_image, Core::C2DPoint(point.x + origin.x, point.y + origin.y), Core::C2DPoint());
}

} // namespace Tessik::Graphics
