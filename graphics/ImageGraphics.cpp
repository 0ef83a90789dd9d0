// Image graphics: natural, tiled and stretched drawing of an image resource with cached renderings.
#include "graphics/ImageGraphics.h"

#include "graphics/DrawFunctions.h"
#include "graphics/Rounding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace Tessik::Graphics {

// The cache starts at zero by zero, so the first tiled or stretched drawing that gives it a size
// also marks it dirty through ResizeCache; m_dirty can therefore start out false.
CImageGraphics::CImageGraphics() : m_cache(Core::C2DSize(0, 0))
{
}

void CImageGraphics::SetImage(ISharedImageResource* image, bool owned)
{
    // The empty image is never owned; setting the image already held only changes the flag.
    if (image == &m_empty)
        image = nullptr;
    m_image.Set(image, owned && image != nullptr);
    // Set even when the same image comes in again, so the next tiled or stretched drawing renders
    // the cache anew.
    m_dirty = true;
}

void CImageGraphics::SetDrawMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Both cached modes share m_cache. Without this, a switch between them at an equal cache size
    // could go on showing the other mode's pixels.
    m_dirty = true;
    Invalidate();
}

// The stretch and snap flags leave m_dirty alone: they act through the transform and clip in Draw,
// not through the cached pixels, so a redraw is enough.
void CImageGraphics::SetHorizontalStretch(bool stretch)
{
    if (stretch == m_horizontalStretch)
        return;
    m_horizontalStretch = stretch;
    Invalidate();
}

void CImageGraphics::SetVerticalStretch(bool stretch)
{
    if (stretch == m_verticalStretch)
        return;
    m_verticalStretch = stretch;
    Invalidate();
}

void CImageGraphics::SetPixelSnapEdges(int flags)
{
    if (flags == m_snapEdges)
        return;
    m_snapEdges = flags;
    Invalidate();
}

Core::C2DSize CImageGraphics::GetImageSize() const
{
    Core::C2DSize size;
    return Image().GetSize(size);
}

void CImageGraphics::FitSizeToImage()
{
    SetSize(GetImageSize());
}

CDoubleRectangle CImageGraphics::SnappedArea(IDrawSurface& surface, const Core::C2DSize& size) const
{
    CDoubleRectangle area(0, 0, size.width, size.height);
    const Core::C2DVector scale = surface.GetDeviceScale();
    if (m_snapEdges == 0 || scale.x == std::floor(scale.x) || scale.y == std::floor(scale.y))
        return area;
    double left = 0, top = 0, right = size.width, bottom = size.height;
    double snappedLeft = left, snappedTop = top, snappedRight = right, snappedBottom = bottom;
    surface.UserToDevice(snappedLeft, snappedTop);
    surface.UserToDevice(snappedRight, snappedBottom);
    // Each flag replaces one edge on its own; an edge without its flag keeps the unsnapped value,
    // so width and height are taken from the final edges.
    if (m_snapEdges & kSnapTop)
        top = snappedTop;
    if (m_snapEdges & kSnapLeft)
        left = snappedLeft;
    if (m_snapEdges & kSnapBottom)
        bottom = snappedBottom;
    if (m_snapEdges & kSnapRight)
        right = snappedRight;
    return CDoubleRectangle(left, top, right - left, bottom - top);
}

void CImageGraphics::ResizeCache(const Core::C2DSize& size)
{
    if (m_cache.GetSize() == size)
        return;
    m_cache.SetSize(size);
    m_dirty = true;
}

// Callers settle the cache size first, because ResizeCache raises the flag that is tested and
// lowered here.
void CImageGraphics::RenderCache(const std::function<void(IDrawSurface&)>& render)
{
    if (!m_dirty)
        return;
    // Cleared first: a reused cache must not show the previous image through transparent pixels.
    m_cache.Clear();
    if (std::unique_ptr<IDrawSurface> surface{m_cache.CreateDrawSurface()})
        render(*surface);
    m_dirty = false;
}

void CImageGraphics::UpdateTileCache(double scale, const Core::C2DSize& image, const Core::C2DSize& size)
{
    if (scale == m_tileScale && !m_dirty)
        return;
    m_tileScale = scale;
    // This share lives until the function returns, so the lambda, which holds it by reference and
    // runs inside RenderCache, can read it.
    std::unique_ptr<ISharedBitmap> tile(Image().CreateBitmapForScale(scale));
    if (tile && image.width != 0 && image.height != 0) {
        const Core::C2DSize resolution = tile->GetSize();
        // The cache holds the whole drawing at the tile's own resolution: a size 100 wide over an
        // image 20 wide, with a tile of 30 pixels, gives 100 * 30 / 20 = 150 pixels, room for five
        // tiles drawn pixel for pixel.
        ResizeCache(Core::C2DSize(RoundPixels(static_cast<double>(size.width) * resolution.width / image.width),
                                  RoundPixels(static_cast<double>(size.height) * resolution.height / image.height)));
    }
    RenderCache([&tile](IDrawSurface& surface) {
        if (!tile)
            return;
        surface.GetSource().SetBitmap(*tile, 0, 0, kExtendRepeat, kFilterBilinear);
        surface.Paint();
    });
}

void CImageGraphics::UpdateStretchCache(double sx, double sy, const Core::C2DSize& image, const Core::C2DSize& size)
{
    const Core::C2DSize wanted(RoundPixels(size.width * sx), RoundPixels(size.height * sy));
    ResizeCache(wanted);
    RenderCache([&](IDrawSurface& surface) {
        // Derived from the rounded cache size rather than from sx and sy, so the image fills the
        // cache exactly: size 100 at scale 1.5 gives 150 pixels, and an image 50 wide is scaled by
        // 3.
        surface.GetTransform().Scale(static_cast<double>(wanted.width) / image.width,
                                     static_cast<double>(wanted.height) / image.height);
        Image().SetPadEdges(true);
        Image().Draw(surface);
        // The flag stays on the resource, so it is lowered again before the image is drawn
        // elsewhere.
        Image().SetPadEdges(false);
    });
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
    const Core::C2DSize image = GetImageSize();
    Core::C2DSize size;
    GetSize(size);
    // The divisions by image and drawing size below, and in UpdateStretchCache, rely on this
    // check.
    if (image.width == 0 || image.height == 0 || size.width == 0 || size.height == 0)
        return;
    const CDoubleRectangle area = SnappedArea(surface, size);
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(area.x, area.y, area.width, area.height);
    surface.ClipWithPath();
    // A snapped area without extent is clipped away; its scale would be singular.
    if (IsClipEmpty(surface) || area.width <= 0 || area.height <= 0) {
        // This return skips the RestoreState at the end, so it must balance SaveState itself; a
        // break inside the switch still reaches the last one.
        surface.RestoreState();
        return;
    }
    IDrawTransform& transform = surface.GetTransform();
    transform.Translate(area.x, area.y);
    switch (m_mode) {
    case kImageNaturalSize:
        // Natural size draws the resource directly, without the cache: an image 50 wide in an area
        // 200 wide is scaled by 4. m_opacity is not applied here, since SetOpacity hands it to the
        // image.
        if (m_horizontalStretch)
            transform.Scale(area.width / image.width, 1);
        if (m_verticalStretch)
            transform.Scale(1, area.height / image.height);
        if (m_horizontalStretch || m_verticalStretch)
            Image().SetPadEdges(true);
        Image().Draw(surface);
        Image().SetPadEdges(false);
        break;
    case kImageTiled: {
        const Core::C2DVector scale = surface.GetDeviceScale();
        // One scale serves both axes; the larger gives the tile enough pixels for the finer one.
        UpdateTileCache(std::max(scale.x, scale.y), image, size);
        const Core::C2DSize cache = m_cache.GetSize();
        if (cache.width == 0 || cache.height == 0)
            break;
        const double kx = static_cast<double>(size.width) / cache.width;
        const double ky = static_cast<double>(size.height) / cache.height;
        transform.Scale(kx, ky);
        double width = area.width, height = area.height;
        if (m_horizontalStretch) {
            transform.Scale(area.width / size.width, 1);
            width = size.width;
        }
        if (m_verticalStretch) {
            transform.Scale(1, area.height / size.height);
            height = size.height;
        }
        surface.GetSource().SetBitmap(m_cache, 0, 0, kExtendPad, kFilterBilinear);
        surface.GetPath().Clear();
        // The units are now cache pixels, hence the division: width 100 with a 150 pixel cache has
        // kx = 100 / 150 and gives 150 again. A stretched axis uses the drawing size, because the
        // extra scale already carries it to the area.
        surface.GetPath().Rectangle(0, 0, width / kx, height / ky);
        surface.ClipWithPath();
        if (m_opacity != 1)
            surface.PaintWithAlpha(m_opacity);
        else
            surface.Paint();
        break;
    }
    case kImageStretched: {
        const Core::C2DVector scale = surface.GetDeviceScale();
        UpdateStretchCache(scale.x, scale.y, image, size);
        const Core::C2DSize cache = m_cache.GetSize();
        if (cache.width == 0 || cache.height == 0)
            break;
        // Maps the whole cache onto the snapped area, so moved edges need no new rendering.
        transform.Scale(area.width / cache.width, area.height / cache.height);
        surface.GetSource().SetBitmap(m_cache, 0, 0, kExtendNone, kFilterBilinear);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0, 0, cache.width, cache.height);
        surface.ClipWithPath();
        surface.PaintWithAlpha(m_opacity);
        break;
    }
    default:
        break;
    }
    surface.RestoreState();
}

bool CImageGraphics::HitTest(const Core::C2DPoint& point) const
{
    const Core::C2DSize image = GetImageSize();
    Core::C2DPoint inImage = point;
    if (m_mode == kImageTiled) {
        if (image.width == 0 || image.height == 0)
            return false;
        // Folds the point back into the first tile: x = 45 over an image 20 wide becomes 5.
        inImage = Core::C2DPoint(point.x % image.width, point.y % image.height);
    } else if (m_mode == kImageStretched) {
        Core::C2DSize size;
        GetSize(size);
        if (size.width == 0 || size.height == 0)
            return false;
        // The drawing is the image scaled from its size to the drawing size: scale the point back.
        inImage =
            Core::C2DPoint(static_cast<int>(std::floor(static_cast<double>(point.x) * image.width / size.width)),
                           static_cast<int>(std::floor(static_cast<double>(point.y) * image.height / size.height)));
    }
    // Tests bounds only, not pixels. Stretched from 50 to 200, x = 199 becomes 49 and hits, 200
    // becomes 50 and misses; flooring turns -1 into -1, where truncation would give 0 and hit.
    return inImage.x >= 0 && inImage.y >= 0 && inImage.x < image.width && inImage.y < image.height;
}

bool CImageGraphics::SetOpacity(double opacity)
{
    if (m_mode != kImageNaturalSize) {
        m_opacity = opacity;
        return true;
    }
    // Only the image can apply opacity in this mode; an SVG resource refuses, and m_opacity then
    // returns to 1.
    const bool accepted = Image().SetOpacity(opacity);
    m_opacity = accepted ? opacity : 1.0;
    return accepted;
}

bool CImageGraphics::IsTransparent() const
{
    const bool transparent = Image().IsTransparent();
    if (m_mode != kImageNaturalSize)
        return transparent;
    Core::C2DSize size;
    GetSize(size);
    const Core::C2DSize image = GetImageSize();
    // Unstretched, an image smaller than the drawing leaves part of it uncovered, so even an
    // opaque one counts as transparent.
    return transparent || image.width < size.width || image.height < size.height;
}

} // namespace Tessik::Graphics
