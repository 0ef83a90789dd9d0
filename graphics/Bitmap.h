// Bitmaps: the shared handle record, images and bitmaps over it, DIB sections made by the bitmap itself,
// bitmaps over cairo image surfaces and adapters over existing handles, and per-pixel access.
// New bitmaps are 32-bit top-down B, G, R, A, premultiplied when cairo draws into them.
#pragma once

#include "core/Color.h"
#include "core/EventProvider.h"
#include "core/Geometry.h"
#include "graphics/DrawSurface.h"
#include "platform/win/Gdi.h"

#include <cairo.h>

#include <atomic>
#include <cstdint>

namespace Tessik::Graphics {

enum EPixelFormat
{
    k8Bits = 8,
    k24Bits = 24,
    k32Bits = 32
};

// Coordinates are not checked against the size: callers check (see GetPixelColor).
class IRGBPixelAccess
{
public:
    virtual Core::CColor GetPixel(const Core::C2DPoint& point) = 0;
    virtual void SetPixel(const Core::C2DPoint& point, const Core::CColor& color) = 0;
    virtual ~IRGBPixelAccess() = default;
};

// The record every share of one bitmap holds; the handle goes with the last share when owned.
class CSharedBitmapHandle
{
public:
    CSharedBitmapHandle(Win::HBITMAP handle, bool owned) : m_handle(handle), m_owned(owned) {}
    CSharedBitmapHandle(const CSharedBitmapHandle&) = delete;
    CSharedBitmapHandle& operator=(const CSharedBitmapHandle&) = delete;

    // One more share; the record's event tells listeners.
    CSharedBitmapHandle* AddShare();
    void Release();
    int GetCount() const { return m_count.load(); }

    Win::HBITMAP GetHandle() const { return m_handle; }
    // Forgets the handle without deleting it.
    Win::HBITMAP DetachHandle();
    void Disown() { m_owned = false; }
    bool IsOwned() const { return m_owned; }
    Core::IEventProvider& GetChangedEvent() { return m_changed; }

private:
    ~CSharedBitmapHandle();

    Win::HBITMAP m_handle;
    bool m_owned;
    Core::CEventProvider m_changed;
    std::atomic<int> m_count{1};
};

class IImage
{
public:
    virtual Win::HBITMAP GetHandle() const = 0;
    virtual Win::HBITMAP GetHandle() = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetPixelFormat() const = 0;
    virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage
{
public:
    virtual ISharedImage* Share() const = 0;
    virtual ISharedImage* Share() = 0;
    virtual int GetReferenceCount() const = 0;
};

class IBitmap
{
public:
    virtual Win::HBITMAP GetHandle() const = 0;
    virtual Core::C2DSize GetSize() const = 0;
    virtual int GetPixelFormat() const = 0;
    virtual const void* GetBits() const = 0;
    virtual void* GetBits() = 0;
    virtual IDrawSurface* CreateDrawSurface() const = 0;
    virtual IDrawSurface* CreateDrawSurface() = 0;
    virtual void Clear() = 0;
    // A shared image over the same record; no pixels are copied. Null when there is no record.
    virtual ISharedImage* Clone() const = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap
{
public:
    virtual ISharedBitmap* Share() const = 0;
    virtual ISharedBitmap* Share() = 0;
    virtual int GetShareCount() const = 0;
};

class CImage : public virtual IImage
{
public:
    // Takes one share of the record (null allowed).
    explicit CImage(CSharedBitmapHandle* record);
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() override;

    Win::HBITMAP GetHandle() const override;
    Win::HBITMAP GetHandle() override;
    Core::C2DSize GetSize() const override;
    int GetPixelFormat() const override;

protected:
    struct AdoptTag
    {};
    // Takes over a share already counted for it.
    CImage(CSharedBitmapHandle* record, AdoptTag) : m_record(record) {}

    CSharedBitmapHandle* m_record;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
    explicit CSharedImage(CSharedBitmapHandle* record) : CImage(record) {}
    // A new owning record.
    explicit CSharedImage(Win::HBITMAP handle);

    ISharedImage* Share() const override;
    ISharedImage* Share() override;
    int GetReferenceCount() const override;
};

// What every bitmap over pixel memory does alike, by size, depth and pixel pointer.
class CBitmapBase : public virtual IBitmap
{
public:
    const void* GetBits() const override;
    void* GetBits() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;

protected:
    virtual void* Pixels() const = 0;
    // Bytes from one row to the next; 0 when unknown.
    virtual int RowStride() const = 0;
};

class CBitmap : public CBitmapBase
{
public:
    // A new record that owns the handle.
    explicit CBitmap(Win::HBITMAP handle);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    Win::HBITMAP GetHandle() const override;
    Core::C2DSize GetSize() const override;
    int GetPixelFormat() const override;
    ISharedImage* Clone() const override;

    // Replaces the record by a new owning one for the handle.
    void SetHandle(Win::HBITMAP handle);

protected:
    struct ShareTag
    {};
    CBitmap(CSharedBitmapHandle* record, ShareTag);
    void* Pixels() const override;
    int RowStride() const override;
    void ReplaceRecord(CSharedBitmapHandle* record);

    CSharedBitmapHandle* m_record;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(Win::HBITMAP handle) : CBitmap(handle) {}
    // Shares the record: count incremented, its event notified.
    explicit CSharedBitmap(CSharedBitmapHandle* record);

    ISharedBitmap* Share() const override;
    ISharedBitmap* Share() override;
    int GetShareCount() const override;
};

// A top-down DIB section that the bitmap makes itself.
class CDIBBitmap : public CSharedBitmap
{
public:
    explicit CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel = k32Bits);

    int GetPixelFormat() const override;
    void SetSize(const Core::C2DSize& size);

private:
    int m_bitsPerPixel;
};

// An existing handle, owned unless disowned.
class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(Win::HBITMAP handle) : CBitmap(handle) {}
    virtual void SetHandle(Win::HBITMAP handle) { CBitmap::SetHandle(handle); }
    // Returns the handle and forgets it.
    virtual Win::HBITMAP DetachHandle();
    void DisownHandle();
};

// A bitmap over a cairo image surface, for targets without a platform bitmap behind them.
class CCairoBitmap : public CBitmapBase
{
public:
    explicit CCairoBitmap(cairo_surface_t* surface);
    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;
    ~CCairoBitmap() override;

    Win::HBITMAP GetHandle() const override { return nullptr; }
    Core::C2DSize GetSize() const override;
    int GetPixelFormat() const override;
    ISharedImage* Clone() const override { return nullptr; }
    IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;

    cairo_surface_t* GetCairoSurface() const { return m_surface; }

protected:
    void* Pixels() const override;
    int RowStride() const override;

private:
    cairo_surface_t* m_surface;
};

// Per-pixel access over pixel memory of a depth: 8 (grey), 16 (5-5-5), 24 (B, G, R) or 32 (B, G, R, A),
// (0, 0) at the top left. A stride of 0 takes the DIB row size for the depth. Null for other depths.
// Without a row order, 16-bit memory is taken bottom-up (as bitmap files hold it), the others top-down.
IRGBPixelAccess* CreateDIBPixelAccess(void* pixels, const Core::C2DSize& size, int bitsPerPixel, int stride = 0);
IRGBPixelAccess* CreateDIBPixelAccess(void* pixels, const Core::C2DSize& size, int bitsPerPixel, int stride,
                                      bool bottomUp);
// The DIB row size in bytes, 4-byte aligned; 0 for depths without one.
int GetDIBRowStride(int width, int bitsPerPixel);

} // namespace Tessik::Graphics
