/*
 * Keeps image elements in numbered slots and passes drawing, size, hit and opacity requests on to
 * the element of a slot. Element() turns a bad index or an empty slot into null, and the
 * forwarding methods test that result and then the element's image before using either. The
 * elements paint by shifting the surface's transform between SaveState and RestoreState, so the
 * caller's transform and clip come back afterwards.
 */
#include "widgets/ImageCatalog.h"

#include "graphics/DrawFunctions.h"

namespace Tessik::Graphics {

void CNormalImageElement::DrawPart(IDrawSurface& surface, const CDoubleRectangle& source, double x, double y)
{
    surface.SaveState();
    surface.GetTransform().Translate(x, y);
    // The two shifts add up to destination minus source. With source.x 32 and x 5 the image moves
    // by -27, so its column 32 lands at 5.
    surface.GetTransform().Translate(-source.x, -source.y);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Given in image coordinates, because the transform already carries the source origin to the
    // destination.
    path.Rectangle(source.x, source.y, source.width, source.height);
    surface.ClipWithPath();
    // The clip is set by now; clearing keeps its rectangle out of any path built while the image
    // draws.
    path.Clear();
    GetImage()->Draw(surface);
    surface.RestoreState();
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                   const Core::C2DPoint& destination)
{
    DrawPart(surface, CDoubleRectangle(source.x, source.y, source.width, source.height), destination.x, destination.y);
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& point)
{
    surface.SaveState();
    surface.GetTransform().Translate(point.x, point.y);
    GetImage()->Draw(surface);
    surface.RestoreState();
}

// A negative count is taken as 0, since converted to the vector's unsigned size it would ask for a
// huge allocation. The slots start out null.
CImageCatalog::CImageCatalog(int count) : m_elements(count > 0 ? count : 0)
{
}

CImageCatalog::~CImageCatalog() = default;

CImageElement* CImageCatalog::Element(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_elements[index].get();
}

bool CImageCatalog::SetImage(int index, ISharedImageResource* image, ISharedImageResource* mask)
{
    if (index < 0 || index >= GetCount())
        return false;
    // The element that was in the slot is deleted here together with its image and mask, so the
    // pointers passed in must not be ones that a slot already owns.
    m_elements[index] = std::make_unique<CNormalImageElement>(image, mask);
    return true;
}

Core::C2DSize CImageCatalog::GetImageSize(int index) const
{
    Core::C2DSize size;
    if (const CImageElement* element = Element(index); element != nullptr && element->GetImage() != nullptr)
        element->GetImage()->GetSize(size);
    return size;
}

ISharedImageResource& CImageCatalog::GetImage(int index) const
{
    // Indexes directly instead of through Element(): a bad index or an empty slot is undefined
    // behaviour here, not a neutral answer.
    return *m_elements[index]->GetImage();
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const CDoubleRectangle& source, double x, double y) const
{
    if (CImageElement* element = Element(index); element != nullptr && element->GetImage() != nullptr)
        element->DrawPart(surface, source, x, y);
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, const Core::C2DRectangle& source,
                             const Core::C2DPoint& destination) const
{
    if (CImageElement* element = Element(index); element != nullptr && element->GetImage() != nullptr)
        element->DrawPart(surface, source, destination);
}

void CImageCatalog::DrawAt(int index, IDrawSurface& surface, const Core::C2DPoint& point) const
{
    if (CImageElement* element = Element(index); element != nullptr && element->GetImage() != nullptr)
        element->DrawAt(surface, point);
}

bool CImageCatalog::HitTest(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const
{
    const CImageElement* element = Element(index);
    if (element == nullptr || element->GetImage() == nullptr)
        return false;
    const Core::C2DPoint local(point.x - origin.x, point.y - origin.y);
    if (element->GetMask() != nullptr)
        return element->GetMask()->HitTest(local);
    Core::C2DSize size;
    element->GetImage()->GetSize(size);
    // The right and bottom edges are outside: a width of 20 accepts x from 0 up to, but not
    // including, 20.
    return local.x >= 0 && local.x < size.width && local.y >= 0 && local.y < size.height;
}

bool CImageCatalog::SetOpacity(int index, double opacity)
{
    CImageElement* element = Element(index);
    // With no image there is nothing to change, and that counts as success.
    if (element == nullptr || element->GetImage() == nullptr)
        return true;
    return element->GetImage()->SetOpacity(opacity);
}

bool CImageCatalog::IsTransparent(int index) const
{
    const CImageElement* element = Element(index);
    if (element == nullptr || element->GetImage() == nullptr)
        return true;
    return element->GetImage()->IsTransparent();
}

bool CImageCatalog::AreSameImage(int first, int second) const
{
    const CImageElement* a = Element(first);
    const CImageElement* b = Element(second);
    if (a == nullptr || b == nullptr || a->GetImage() == nullptr || b->GetImage() == nullptr)
        return false;
    // Compares the underlying native images, so two separate resource objects over one native
    // image are the same. Empty slots never match, not even a slot with itself.
    return a->GetImage()->GetNativeImage() == b->GetImage()->GetNativeImage();
}

void CDynamicImageCatalog::SetCount(int count)
{
    m_elements.resize(count > 0 ? count : 0);
}

} // namespace Tessik::Graphics
