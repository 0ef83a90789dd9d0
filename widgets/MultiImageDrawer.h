// Drawers that show one image of a catalog chosen by an index: the whole image, or one frame of a film
// strip (frames stacked top to bottom, or left to right) of the image of the current state.
#pragma once

#include "graphics/2DGraphicsBase.h"
#include "widgets/ImageCatalog.h"

namespace Tessik::Graphics {

class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    // Redraws only when the index changed.
    void SetIndex(int index);
    int GetIndex() const { return m_index; }
    bool SetImage(int slot, ISharedImageResource* image, ISharedImageResource* mask)
    {
        return m_catalog.SetImage(slot, image, mask);
    }
    void SetCount(int count) { m_catalog.SetCount(count); }
    const CDynamicImageCatalog& GetCatalog() const { return m_catalog; }
    // The widest and the tallest image, taken separately.
    void UpdateSize();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override { return m_catalog.SetOpacity(m_index, opacity); }
    bool IsTransparent() const override { return m_catalog.IsTransparent(m_index); }

private:
    CDynamicImageCatalog m_catalog;
    int m_index = 0;
};

class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    explicit CMultiFilmStripDrawer(bool vertical = true) : m_vertical(vertical) {}

    bool SetImage(int slot, ISharedImageResource* image, ISharedImageResource* mask);
    void SetCount(int count) { m_catalog.SetCount(count); }
    const CDynamicImageCatalog& GetCatalog() const { return m_catalog; }
    // At least 1.
    void SetFramesCount(int count);
    int GetFramesCount() const { return m_frames; }
    void SetVertical(bool vertical);
    bool IsVertical() const { return m_vertical; }
    // Redraws when the frame changed; drawn clamped to the strip's frames.
    void SetFrameIndex(int frame);
    int GetFrameIndex() const { return m_frame; }
    // Redraws unless both slots hold the same image. An index without an image draws nothing.
    void SetImageIndex(int image);
    int GetImageIndex() const { return m_image; }
    // One frame of the widest and tallest image.
    void UpdateSize();

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override { return m_catalog.SetOpacity(m_image, opacity); }
    bool IsTransparent() const override { return m_catalog.IsTransparent(m_image); }

private:
    Core::C2DPoint FrameOrigin() const;

    CDynamicImageCatalog m_catalog;
    int m_frames = 1;
    bool m_vertical;
    int m_image = 0;
    int m_frame = 0;
};

} // namespace Tessik::Graphics
