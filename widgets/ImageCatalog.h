// Images by slot, each with an optional mouse mask. A bad index or an empty slot answers neutrally (no
// size, no drawing, no hit, transparent), so drawers never check which state images a skin supplied.
// State-driven widgets use the slots 0 disabled, 1 normal, 2 focused, 3 mouse over, 4 pushed.
#pragma once

#include "graphics/ImageResource.h"

#include <memory>
#include <vector>

namespace Tessik::Graphics {

class CImageElement
{
public:
    // Takes both; the mask may be null.
    CImageElement(ISharedImageResource* image, ISharedImageResource* mask) : m_image(image), m_mask(mask) {}
    virtual ~CImageElement() = default;
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    // The source rectangle's origin lands on the destination; only a source-sized area is painted.
    virtual void DrawPart(IDrawSurface& surface, const CDoubleRectangle& source, double x, double y) = 0;
    virtual void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                          const Core::C2DPoint& destination) = 0;
    virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& point) = 0;

    ISharedImageResource* GetImage() const { return m_image.get(); }
    ISharedImageResource* GetMask() const { return m_mask.get(); }

private:
    std::unique_ptr<ISharedImageResource> m_image;
    std::unique_ptr<ISharedImageResource> m_mask;
};

// Draws at full opacity.
class CNormalImageElement : public CImageElement
{
public:
    using CImageElement::CImageElement;
    void DrawPart(IDrawSurface& surface, const CDoubleRectangle& source, double x, double y) override;
    void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination) override;
    void DrawAt(IDrawSurface& surface, const Core::C2DPoint& point) override;
};

class CImageCatalog
{
public:
    explicit CImageCatalog(int count);
    virtual ~CImageCatalog();
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;

    int GetCount() const { return static_cast<int>(m_elements.size()); }
    // Takes image and mask only when the index is valid; otherwise nothing changes and the caller keeps them.
    bool SetImage(int index, ISharedImageResource* image, ISharedImageResource* mask);
    Core::C2DSize GetImageSize(int index) const;
    // The caller guarantees a valid index and a filled slot.
    ISharedImageResource& GetImage(int index) const;
    bool HasImage(int index) const { return Element(index) != nullptr; }
    void DrawPart(int index, IDrawSurface& surface, const CDoubleRectangle& source, double x, double y) const;
    void DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                  const Core::C2DPoint& destination) const;
    void DrawAt(int index, IDrawSurface& surface, const Core::C2DPoint& point) const;
    // The point, less the origin, on the mask when there is one, else inside the image's size.
    bool HitTest(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const;
    bool SetOpacity(int index, double opacity);
    bool IsTransparent(int index) const;
    bool AreSameImage(int first, int second) const;

protected:
    CImageElement* Element(int index) const;
    std::vector<std::unique_ptr<CImageElement>> m_elements;
};

class CDynamicImageCatalog : public CImageCatalog
{
public:
    explicit CDynamicImageCatalog(int count = 0) : CImageCatalog(count) {}
    // Deletes the elements of slots count and above; new slots are empty.
    void SetCount(int count);
};

} // namespace Tessik::Graphics
