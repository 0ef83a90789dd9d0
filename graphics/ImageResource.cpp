// Image resources over cached bitmaps and SVG pictures, and drawing parts of them.
#include "graphics/ImageResource.h"

#include "graphics/BitmapUtilities.h"
#include "graphics/DrawFunctions.h"
#include "graphics/GraphicResourcesManager.h"
#include "graphics/ImageFile.h"
#include "graphics/Rounding.h"

#include <cairo.h>

#include <cmath>

namespace Tessik::Graphics {

namespace {

// The device scale when the user space maps onto whole pixels of an image in memory at one scale on both axes,
// without rotation (there a bitmap at that scale gives what drawing the vectors gives); else 0. A recording or
// vector target keeps the vectors.
double WholePixelScale(IDrawSurface& surface)
{
    auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextInterfaceId));
    if (context == nullptr || cairo_status(context) != CAIRO_STATUS_SUCCESS)
        return 0;
    cairo_surface_t* target = cairo_get_group_target(context);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    double deviceX = 1, deviceY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &deviceX, &deviceY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    const double scaleX = m.xx * deviceX, scaleY = m.yy * deviceY;
    const double x = m.x0 * deviceX + offsetX, y = m.y0 * deviceY + offsetY;
    if (m.xy != 0 || m.yx != 0 || !(scaleX > 0) || scaleX != scaleY || x != std::floor(x) || y != std::floor(y) ||
        std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
        return 0;
    return scaleX;
}

} // namespace

// ---- ISharedImageResource helpers

void ISharedImageResource::DrawPart(IDrawSurface& surface, const CDoubleRectangle& source, double x, double y,
                                    double alpha)
{
    if (alpha < 1 && !SetOpacity(alpha))
        return;
    surface.SaveState();
    surface.GetTransform().Translate(x, y);
    surface.GetTransform().Translate(-source.x, -source.y);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(source.x, source.y, source.width, source.height);
    surface.ClipWithPath();
    Draw(surface);
    surface.RestoreState();
}

void ISharedImageResource::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source,
                                    const Core::C2DPoint& destination, double alpha)
{
    DrawPart(surface, CDoubleRectangle(source.x, source.y, source.width, source.height), destination.x, destination.y,
             alpha);
}

void ISharedImageResource::DrawAt(IDrawSurface& surface, const Core::C2DPoint& point, double alpha)
{
    if (alpha < 1 && !SetOpacity(alpha))
        return;
    surface.SaveState();
    surface.GetTransform().Translate(point.x, point.y);
    Draw(surface);
    surface.RestoreState();
}

// ---- CSharedBitmapResource

CSharedBitmapResource::CSharedBitmapResource(ISharedBitmap* bitmap, double resourceScale, bool hasAlpha,
                                             CGraphicResourcesManagerBase* manager, const char* key, double bitmapScale,
                                             bool fromBitmapCache)
    : m_fromBitmapCache(fromBitmapCache), m_bitmapScale(bitmapScale > 0 ? bitmapScale : 1.0), m_bitmap(bitmap),
      m_resourceScale(resourceScale), m_hasAlpha(hasAlpha), m_manager(manager), m_key(key != nullptr ? key : "")
{
}

// The size is the natural size (bitmap ÷ bitmap scale) at bitmap scale × resource scale: a bitmap made at
// a scale above 1 (an SVG file) counts that scale once, not twice.
Core::C2DSize& CSharedBitmapResource::GetSize(Core::C2DSize& out) const
{
    const Core::C2DSize bitmap = m_bitmap->GetSize();
    const double factor = m_bitmapScale * m_resourceScale;
    out = Core::C2DSize(RoundPixels(bitmap.width / m_bitmapScale * factor),
                        RoundPixels(bitmap.height / m_bitmapScale * factor));
    return out;
}

ISharedBitmap* CSharedBitmapResource::CreateBitmapForScale(double zoom) const
{
    double scale = m_bitmapScale * m_resourceScale * zoom;
    Core::C2DSize size;
    GetSize(size);
    const Core::C2DSize bitmap = m_bitmap->GetSize();
    const double naturalWidth = bitmap.width / m_bitmapScale;
    const double naturalHeight = bitmap.height / m_bitmapScale;
    if (size.width != 0 && size.height != 0 && naturalWidth > 0 && naturalHeight > 0) {
        const int targetWidth = RoundPixels(size.width * zoom);
        const int targetHeight = RoundPixels(size.height * zoom);
        // The larger side lands exactly on the target.
        if (targetWidth != RoundPixels(naturalWidth * scale) || targetHeight != RoundPixels(naturalHeight * scale))
            scale = bitmap.width > bitmap.height ? targetWidth / naturalWidth : targetHeight / naturalHeight;
    }
    if (m_manager != nullptr)
        return m_manager->FindBitmap(m_key.GetCString(), scale, m_fromBitmapCache);
    return CreateScaledCopy(*m_bitmap, scale / m_bitmapScale);
}

void CSharedBitmapResource::Draw(IDrawSurface& surface)
{
    Core::C2DSize size;
    GetSize(size);
    // A zero size would make the transform singular and stop the surface drawing.
    if (size.width == 0 || size.height == 0)
        return;
    const ISharedBitmap* source = m_bitmap.get();
    const Core::C2DVector scale = surface.GetDeviceScale();
    const double deviceWidth = size.width * scale.x;
    const double deviceHeight = size.height * scale.x;
    if (scale.x == scale.y && deviceWidth == std::floor(deviceWidth) && deviceHeight == std::floor(deviceHeight) &&
        deviceWidth <= 32767 && deviceHeight <= 32767) {
        const Core::C2DSize device(static_cast<int>(deviceWidth), static_cast<int>(deviceHeight));
        if (m_deviceBitmap == nullptr || m_deviceBitmap->GetSize() != device) {
            m_deviceBitmap.reset(CreateBitmapForScale(scale.x));
        }
        if (m_deviceBitmap != nullptr)
            source = m_deviceBitmap.get();
    }
    DrawBitmapScaled(surface, *source, Core::C2DRectangle(Core::C2DPoint(), source->GetSize()),
                     Core::C2DRectangle(Core::C2DPoint(), size), m_padEdges ? kExtendPad : kExtendNone, m_opacity,
                     true);
}

bool CSharedBitmapResource::HitTest(const Core::C2DPoint& point) const
{
    Core::C2DPoint pixel = point;
    if (m_resourceScale != 1 && m_resourceScale != 0)
        pixel = Core::C2DPoint(RoundPixels(point.x / m_resourceScale), RoundPixels(point.y / m_resourceScale));
    const Core::C2DSize size = m_bitmap->GetSize();
    if (pixel.x >= size.width || pixel.y > size.height || pixel.x < 0 || pixel.y < 0)
        return false;
    return IsBrightPixel(*m_bitmap, pixel);
}

bool CSharedBitmapResource::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// ---- CSharedSVGResource

CSharedSVGResource::CSharedSVGResource(CSVGHolder* picture, double scale, CGraphicResourcesManagerBase* manager,
                                       const char* path)
    : m_picture(picture), m_scale(scale), m_size(RoundPixels(picture->GetPicture().GetWidth() * scale),
                                                 RoundPixels(picture->GetPicture().GetHeight() * scale)),
      m_manager(manager), m_path(path != nullptr ? path : "")
{
}

CSharedSVGResource::~CSharedSVGResource()
{
    m_deviceBitmap.reset();
    m_rendered.reset();
    // The holder's count is changed under the manager's lock, as the cache changes it.
    Core::CLockGuard guard(m_manager);
    m_picture->Release();
}

Core::C2DSize& CSharedSVGResource::GetSize(Core::C2DSize& out) const
{
    out = m_size;
    return out;
}

ISharedBitmap* CSharedSVGResource::CreateBitmapForScale(double zoom) const
{
    if (m_manager != nullptr)
        if (ISharedBitmap* found = m_manager->FindBitmap(m_path.GetCString(), zoom * m_scale, false))
            return found;
    Win::HBITMAP handle = m_picture->GetPicture().Rasterize(zoom * m_scale);
    return handle != nullptr ? new CSharedBitmap(handle) : nullptr;
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
    const IConstSVGImage& picture = m_picture->GetPicture();
    // A zero size would make the transform singular and stop the surface drawing.
    if (m_size.width == 0 || m_size.height == 0)
        return;
    // Drawn as vectors, a film strip would cost all its frames at every paint of one of them.
    if (const double scale = WholePixelScale(surface); scale > 0) {
        const double width = m_size.width * scale, height = m_size.height * scale;
        if (width == std::floor(width) && height == std::floor(height) && width <= kMaxImageSide &&
            height <= kMaxImageSide) {
            const Core::C2DSize device(static_cast<int>(width), static_cast<int>(height));
            // Asked once for each device size: a bitmap of another size (a picture whose sides round
            // elsewhere) is not asked for again at every paint.
            if (device != m_deviceSize) {
                m_deviceSize = device;
                m_deviceBitmap.reset(CreateBitmapForScale(scale));
            }
            if (m_deviceBitmap != nullptr && m_deviceBitmap->GetSize() == device) {
                DrawBitmapScaled(surface, *m_deviceBitmap, Core::C2DRectangle(Core::C2DPoint(), device),
                                 Core::C2DRectangle(Core::C2DPoint(), m_size), kExtendNone, 1.0, true);
                return;
            }
        }
    }
    if (picture.GetWidth() > 0 && picture.GetHeight() > 0)
        surface.GetTransform().Scale(m_size.width / picture.GetWidth(), m_size.height / picture.GetHeight());
    picture.Draw(surface);
}

void CSharedSVGResource::Render() const
{
    if (m_rendered != nullptr)
        return;
    m_rendered.reset(CreateBitmapForScale(1.0));
    m_transparent = true;
    if (m_rendered != nullptr && m_rendered->GetBits() != nullptr)
        m_transparent = ScanBitmapForTransparency(*m_rendered);
}

bool CSharedSVGResource::IsTransparent() const
{
    Render();
    return m_transparent;
}

bool CSharedSVGResource::HitTest(const Core::C2DPoint& point) const
{
    if (point.x >= m_size.width || point.y > m_size.height || point.x < 0 || point.y < 0)
        return false;
    Render();
    return m_rendered != nullptr && IsBrightPixel(*m_rendered, point);
}

} // namespace Tessik::Graphics
