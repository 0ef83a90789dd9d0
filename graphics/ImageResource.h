// Image resources: what widgets hold to show an image file. A drawer with a size of its own that hands out
// bitmaps of itself at any zoom: over a cached bitmap, over a cached SVG picture, or empty. Both draw from a
// bitmap made at the device's resolution where that gives the pixels a direct drawing would.
#pragma once

#include "core/CharString.h"
#include "core/Geometry.h"
#include "datamodel/2DGraphics.h"
#include "graphics/Bitmap.h"
#include "graphics/SVGImage.h"

#include <memory>

namespace Tessik::Graphics {

class CGraphicResourcesManagerBase;

class ISharedImageResource : public virtual I2DDrawer
{
public:
    virtual Core::C2DSize& GetSize(Core::C2DSize& out) const = 0;
    // A new share owned by the caller, or null.
    virtual ISharedBitmap* CreateBitmapForScale(double zoom) const = 0;
    virtual bool IsTransparent() const = 0;
    // Drawing extends the edge pixels beyond the image instead of leaving them transparent.
    virtual void SetPadEdges(bool pad) = 0;
    // The bitmap handle of a bitmap resource, the IConstSVGImage of an SVG one.
    virtual const void* GetNativeImage() const = 0;

    // The source rectangle of the resource drawn with its origin at the destination; nothing when the
    // resource cannot apply an alpha below 1 itself.
    void DrawPart(IDrawSurface& surface, const CDoubleRectangle& source, double x, double y, double alpha);
    void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& source, const Core::C2DPoint& destination,
                  double alpha);
    void DrawAt(IDrawSurface& surface, const Core::C2DPoint& point, double alpha);
};

// One count of a picture in the manager's SVG cache; changed under the manager's lock only.
class CSVGHolder
{
public:
    explicit CSVGHolder(IConstSVGImage* picture) : m_picture(picture) {}
    CSVGHolder(const CSVGHolder&) = delete;
    CSVGHolder& operator=(const CSVGHolder&) = delete;

    void AddRef() { ++m_count; }
    void Release()
    {
        if (--m_count == 0)
            delete this;
    }
    int GetCount() const { return m_count; }
    const IConstSVGImage& GetPicture() const { return *m_picture; }

private:
    ~CSVGHolder() = default;

    std::unique_ptr<IConstSVGImage> m_picture;
    int m_count = 1;
};

class CSharedBitmapResource : public ISharedImageResource
{
public:
    // Takes the share. The bitmap was made at bitmapScale; the resource shows it at resourceScale.
    CSharedBitmapResource(ISharedBitmap* bitmap, double resourceScale, bool hasAlpha,
                          CGraphicResourcesManagerBase* manager, const char* key, double bitmapScale = 1.0,
                          bool fromBitmapCache = false);
    CSharedBitmapResource(const CSharedBitmapResource&) = delete;
    CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;
    ~CSharedBitmapResource() override = default;

    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    ISharedBitmap* CreateBitmapForScale(double zoom) const override;
    bool IsTransparent() const override { return m_hasAlpha; }
    void SetPadEdges(bool pad) override { m_padEdges = pad; }
    const void* GetNativeImage() const override { return m_bitmap->GetHandle(); }
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double opacity) override;

    const ISharedBitmap* GetDeviceBitmap() const { return m_deviceBitmap.get(); }

private:
    bool m_fromBitmapCache;
    double m_bitmapScale;
    std::unique_ptr<ISharedBitmap> m_bitmap;
    double m_resourceScale;
    bool m_hasAlpha;
    CGraphicResourcesManagerBase* m_manager;
    Core::CCharString m_key;
    // Goes before the bitmap it was made from.
    std::unique_ptr<ISharedBitmap> m_deviceBitmap;
    double m_opacity = 1.0;
    bool m_padEdges = false;
};

class CSharedSVGResource : public ISharedImageResource
{
public:
    // Takes one count of the holder.
    CSharedSVGResource(CSVGHolder* picture, double scale, CGraphicResourcesManagerBase* manager, const char* path);
    CSharedSVGResource(const CSharedSVGResource&) = delete;
    CSharedSVGResource& operator=(const CSharedSVGResource&) = delete;
    ~CSharedSVGResource() override;

    Core::C2DSize& GetSize(Core::C2DSize& out) const override;
    ISharedBitmap* CreateBitmapForScale(double zoom) const override;
    bool IsTransparent() const override;
    void SetPadEdges(bool) override {}
    const void* GetNativeImage() const override { return &m_picture->GetPicture(); }
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;
    bool SetOpacity(double) override { return false; }

    const ISharedBitmap* GetDeviceBitmap() const { return m_deviceBitmap.get(); }

private:
    void Render() const;

    CSVGHolder* m_picture;
    double m_scale;
    Core::C2DSize m_size;
    mutable bool m_transparent = true;
    mutable std::unique_ptr<ISharedBitmap> m_rendered;
    // The picture at the device resolution it was last drawn at, and that device size.
    std::unique_ptr<ISharedBitmap> m_deviceBitmap;
    Core::C2DSize m_deviceSize;
    CGraphicResourcesManagerBase* m_manager;
    Core::CCharString m_path;
};

// Stands in when there is no image: no size, no bitmap, draws and hits nothing.
class CEmptyResource : public ISharedImageResource
{
public:
    Core::C2DSize& GetSize(Core::C2DSize& out) const override
    {
        out = Core::C2DSize();
        return out;
    }
    ISharedBitmap* CreateBitmapForScale(double) const override { return nullptr; }
    bool IsTransparent() const override { return true; }
    void SetPadEdges(bool) override {}
    const void* GetNativeImage() const override { return nullptr; }
    void Draw(IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint&) const override { return false; }
    bool SetOpacity(double) override { return true; }
};

} // namespace Tessik::Graphics
