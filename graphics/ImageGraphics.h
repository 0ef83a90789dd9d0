// The drawer that shows one image resource in its area: at the image's size (optionally stretched along
// an axis), tiled, or stretched, with tiled and stretched renderings cached at the device resolution and
// edges snapped to whole device pixels on fractional display scales (nine-patch pieces meet exactly).
#pragma once

#include "core/Ownership.h"
#include "graphics/2DGraphicsBase.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageResource.h"

#include <functional>

namespace Tessik::Graphics {

enum ImageDrawMode
{
    kImageNaturalSize = 0,
    kImageTiled = 1,
    kImageStretched = 2
};
enum ImageSnapEdges
{
    kSnapTop = 1,
    kSnapLeft = 2,
    kSnapBottom = 4,
    kSnapRight = 8
};

class CImageGraphics : public C2DGraphicsBase
{
public:
    CImageGraphics();
    ~CImageGraphics() override = default;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() const override;
    void SetScaleFactor(double) override {}

    // Null shows nothing. Does not ask for a redraw.
    void SetImage(ISharedImageResource* image, bool owned);
    void SetDrawMode(int mode);
    int GetDrawMode() const { return m_mode; }
    void SetHorizontalStretch(bool stretch);
    void SetVerticalStretch(bool stretch);
    void SetPixelSnapEdges(int flags);
    Core::C2DSize GetImageSize() const;
    void FitSizeToImage();

    // For tests: the cached rendering of the tiled and stretched modes.
    const CDIBBitmap& GetCache() const { return m_cache; }

private:
    ISharedImageResource& Image() const
    {
        ISharedImageResource* image = m_image.GetObject();
        return image != nullptr ? *image : m_empty;
    }
    CDoubleRectangle SnappedArea(IDrawSurface& surface, const Core::C2DSize& size) const;
    void ResizeCache(const Core::C2DSize& size);
    void RenderCache(const std::function<void(IDrawSurface&)>& render);
    void UpdateTileCache(double scale, const Core::C2DSize& image, const Core::C2DSize& size);
    void UpdateStretchCache(double sx, double sy, const Core::C2DSize& image, const Core::C2DSize& size);

    // Drawn while no image is set.
    mutable CEmptyResource m_empty;
    Core::TOwnership<ISharedImageResource> m_image;
    int m_mode = kImageNaturalSize;
    CDIBBitmap m_cache;
    bool m_dirty = false;
    double m_tileScale = 0;
    double m_opacity = 1.0;
    int m_snapEdges = 0;
    bool m_horizontalStretch = false;
    bool m_verticalStretch = false;
};

} // namespace Tessik::Graphics
