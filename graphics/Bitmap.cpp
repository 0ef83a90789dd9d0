/*
 * Keeps a platform bitmap alive through a counted record that several images and bitmaps can hold
 * at once, and turns its pixels into cairo surfaces and pixel accessors. Images and bitmaps reach
 * the handle through the record at each call, so a change to the record shows in all its shares.
 * Drawing, clearing and pixel access are written against a pixel pointer, a row stride and a
 * depth, which platform bitmaps and cairo image surfaces each supply. Draw surfaces, accessors,
 * clones and shares are created with new and belong to the caller.
 */
#include "graphics/Bitmap.h"

#include "graphics/CairoDrawSurface.h"
#include "graphics/GdiBridge.h"

#include <cstdlib>
#include <cstring>

namespace Tessik::Graphics {

// ---- record

CSharedBitmapHandle* CSharedBitmapHandle::AddShare()
{
    // The count goes up before the event fires, so a listener that reads it sees the new share.
    // Release sends no event.
    m_count.fetch_add(1);
    m_changed.Notify();
    return this;
}

void CSharedBitmapHandle::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last share, and of
    // several threads releasing at once just one sees it. The caller must not touch the record
    // afterwards.
    if (m_count.fetch_sub(1) == 1)
        delete this;
}

CSharedBitmapHandle::~CSharedBitmapHandle()
{
    // A disowned handle is left to its other holder, and a detached one is already null here.
    if (m_owned && m_handle != nullptr)
        DeleteBitmapHandle(m_handle);
}

Win::HBITMAP CSharedBitmapHandle::DetachHandle()
{
    Win::HBITMAP handle = m_handle;
    // The record is common to all its shares, so each of them answers with a null handle from now
    // on.
    m_handle = nullptr;
    return handle;
}

// ---- images

CImage::CImage(CSharedBitmapHandle* record) : m_record(record != nullptr ? record->AddShare() : nullptr)
{
}

CImage::~CImage()
{
    if (m_record != nullptr)
        m_record->Release();
}

Win::HBITMAP CImage::GetHandle() const
{
    return m_record != nullptr ? m_record->GetHandle() : nullptr;
}
Win::HBITMAP CImage::GetHandle()
{
    return m_record != nullptr ? m_record->GetHandle() : nullptr;
}
Core::C2DSize CImage::GetSize() const
{
    return GetBitmapSize(GetHandle());
}
int CImage::GetPixelFormat() const
{
    return GetBitsPerPixel(GetHandle());
}

// A new record starts with a count of 1, and that share is adopted here. The other CImage
// constructor would raise it to 2, and the bitmap would never be deleted.
CSharedImage::CSharedImage(Win::HBITMAP handle) : CImage(new CSharedBitmapHandle(handle, true), AdoptTag{})
{
}

ISharedImage* CSharedImage::Share() const
{
    // The cast selects the handle constructor, since a bare nullptr would fit both pointer
    // parameters. The result has a record of its own around a null handle.
    if (m_record == nullptr)
        return new CSharedImage(static_cast<Win::HBITMAP>(nullptr));
    return new CSharedImage(m_record);
}

ISharedImage* CSharedImage::Share()
{
    // The cast to const picks the other overload; without it the call would recurse endlessly.
    return static_cast<const CSharedImage*>(this)->Share();
}
int CSharedImage::GetReferenceCount() const
{
    return m_record != nullptr ? m_record->GetCount() : 0;
}

// ---- shared bitmap operations

const void* CBitmapBase::GetBits() const
{
    return Pixels();
}
void* CBitmapBase::GetBits()
{
    return Pixels();
}

IDrawSurface* CBitmapBase::CreateDrawSurface() const
{
    return const_cast<CBitmapBase*>(this)->CreateDrawSurface();
}

IDrawSurface* CBitmapBase::CreateDrawSurface()
{
    cairo_surface_t* surface = CreateCairoSurfaceForDrawing(*this);
    if (surface == nullptr)
        return nullptr;
    cairo_t* context = cairo_create(surface);
    // cairo_create reports failure through the status of the context it returns, not by a null
    // pointer.
    IDrawSurface* result = cairo_status(context) == CAIRO_STATUS_SUCCESS ? new CairoDrawSurface(context) : nullptr;
    // The draw surface holds its own reference to the context, and the context holds the cairo
    // surface, so both local references can go.
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return result;
}

// The real row stride, not one derived from the depth: cairo keeps 24-bit pixels in 4 bytes.
void CBitmapBase::Clear()
{
    void* pixels = Pixels();
    const int depth = GetPixelFormat();
    if (pixels == nullptr || (depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return;
    const Core::C2DSize size = GetSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    // A cairo surface 10 pixels wide in a 24-bit format has rows of at least 40 bytes, where the
    // DIB rule gives 30 rounded up to 32. An unknown stride of 0 clears nothing.
    const int stride = RowStride();
    auto* first = static_cast<std::uint8_t*>(pixels);
    for (int y = 0; y < size.height; ++y)
        std::memset(first + static_cast<std::ptrdiff_t>(y) * stride, 0, static_cast<std::size_t>(std::abs(stride)));
}

IRGBPixelAccess* CBitmapBase::CreatePixelAccess() const
{
    return const_cast<CBitmapBase*>(this)->CreatePixelAccess();
}

namespace {

// Depths without an iterator of their own go through the layer's pixel functions on a memory DC.
class CSysBitmapPixelAccess : public virtual IRGBPixelAccess
{
public:
    explicit CSysBitmapPixelAccess(Win::HBITMAP bitmap) : m_dc(Win::CreateCompatibleDC(nullptr))
    {
        m_old = Win::SelectObject(m_dc, bitmap);
    }
    CSysBitmapPixelAccess(const CSysBitmapPixelAccess&) = delete;
    CSysBitmapPixelAccess& operator=(const CSysBitmapPixelAccess&) = delete;
    ~CSysBitmapPixelAccess() override
    {
        // The bitmap must leave the DC before the DC is released, so the object selected before it
        // goes back first.
        if (m_old != nullptr)
            Win::SelectObject(m_dc, m_old);
        ReleaseDeviceContext(m_dc);
    }
    Core::CColor GetPixel(const Core::C2DPoint& point) override
    {
        const Win::COLORREF c = Win::GetPixel(m_dc, point.x, point.y);
        return {Win::GetRValue(c), Win::GetGValue(c), Win::GetBValue(c)};
    }
    void SetPixel(const Core::C2DPoint& point, const Core::CColor& color) override
    {
        Win::SetPixel(m_dc, point.x, point.y, Win::RGB(color.r, color.g, color.b));
    }

private:
    Win::HDC m_dc;
    Win::HGDIOBJ m_old = nullptr;
};

} // namespace

// Rows in the bitmap's own order: a bottom-up file keeps its orientation under every depth.
IRGBPixelAccess* CBitmapBase::CreatePixelAccess()
{
    // A bitmap whose pixels cannot be reached gets no accessor, even when it has a handle. The
    // memory DC serves depths for which CreateDIBPixelAccess returns null.
    void* pixels = Pixels();
    if (pixels == nullptr)
        return nullptr;
    if (IRGBPixelAccess* access =
            CreateDIBPixelAccess(pixels, GetSize(), GetPixelFormat(), RowStride(), IsBitmapBottomUp(GetHandle())))
        return access;
    return GetHandle() != nullptr ? new CSysBitmapPixelAccess(GetHandle()) : nullptr;
}

// ---- bitmaps over a record

CBitmap::CBitmap(Win::HBITMAP handle) : m_record(new CSharedBitmapHandle(handle, true))
{
}
CBitmap::CBitmap(CSharedBitmapHandle* record, ShareTag) : m_record(record != nullptr ? record->AddShare() : nullptr)
{
}

CBitmap::~CBitmap()
{
    if (m_record != nullptr)
        m_record->Release();
}

Win::HBITMAP CBitmap::GetHandle() const
{
    return m_record != nullptr ? m_record->GetHandle() : nullptr;
}
Core::C2DSize CBitmap::GetSize() const
{
    return GetBitmapSize(GetHandle());
}
int CBitmap::GetPixelFormat() const
{
    return GetBitsPerPixel(GetHandle());
}
void* CBitmap::Pixels() const
{
    return GetBitmapBits(GetHandle());
}
int CBitmap::RowStride() const
{
    // The handle is taken to hold DIB rows: 5 pixels of 24 bits are 15 bytes, padded to 16.
    return GetDIBRowStride(GetSize().width, GetPixelFormat());
}
ISharedImage* CBitmap::Clone() const
{
    return m_record != nullptr ? new CSharedImage(m_record) : nullptr;
}

void CBitmap::ReplaceRecord(CSharedBitmapHandle* record)
{
    // Takes over a share the caller has already counted and adds none. The old record, and the
    // bitmap it owns, may be deleted here.
    if (m_record != nullptr)
        m_record->Release();
    m_record = record;
}

void CBitmap::SetHandle(Win::HBITMAP handle)
{
    // The new record owns its handle even if the previous one was disowned. Shares made earlier
    // stay on the old record and keep the old bitmap. The handle must not be one the old record
    // still owns, since releasing that record can delete it.
    ReplaceRecord(new CSharedBitmapHandle(handle, true));
}

CSharedBitmap::CSharedBitmap(CSharedBitmapHandle* record) : CBitmap(record, ShareTag{})
{
}

ISharedBitmap* CSharedBitmap::Share() const
{
    if (m_record == nullptr)
        return new CSharedBitmap(static_cast<Win::HBITMAP>(nullptr));
    return new CSharedBitmap(m_record);
}

ISharedBitmap* CSharedBitmap::Share()
{
    return static_cast<const CSharedBitmap*>(this)->Share();
}
int CSharedBitmap::GetShareCount() const
{
    return m_record != nullptr ? m_record->GetCount() : 0;
}

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel)
    : CSharedBitmap(CreateDIB(size, bitsPerPixel)), m_bitsPerPixel(bitsPerPixel)
{
}

int CDIBBitmap::GetPixelFormat() const
{
    // Without a handle there is no bitmap to ask, so the last known depth answers.
    if (GetHandle() == nullptr)
        return m_bitsPerPixel;
    return GetBitsPerPixel(GetHandle());
}

void CDIBBitmap::SetSize(const Core::C2DSize& size)
{
    // The same size keeps the record and its pixels. Any other size starts a new record without
    // copying the picture.
    if (size == GetSize() && GetHandle() != nullptr)
        return;
    // The depth is read before the handle goes. An 8-bit bitmap set to width 0 loses its handle
    // but remembers 8, so a later SetSize to 10 by 10 asks for 8 bits again.
    m_bitsPerPixel = GetPixelFormat();
    SetHandle(size.width > 0 && size.height > 0 ? CreateDIB(size, m_bitsPerPixel) : nullptr);
}

Win::HBITMAP CBitmapAdapter::DetachHandle()
{
    return m_record != nullptr ? m_record->DetachHandle() : nullptr;
}

void CBitmapAdapter::DisownHandle()
{
    // Ownership is a flag of the record, so this holds for clones too: the handle outlives the
    // last share.
    if (m_record != nullptr)
        m_record->Disown();
}

// ---- bitmap over a cairo image surface

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface)
    : m_surface(surface != nullptr ? cairo_surface_reference(surface) : nullptr)
{
}

CCairoBitmap::~CCairoBitmap()
{
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
}

Core::C2DSize CCairoBitmap::GetSize() const
{
    if (m_surface == nullptr || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    return {cairo_image_surface_get_width(m_surface), cairo_image_surface_get_height(m_surface)};
}

int CCairoBitmap::GetPixelFormat() const
{
    if (m_surface == nullptr || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    switch (cairo_image_surface_get_format(m_surface)) {
    case CAIRO_FORMAT_ARGB32:
        return 32;
    case CAIRO_FORMAT_RGB24:
    // Both formats report 24, so the depth alone does not tell the layout; CreatePixelAccess goes
    // by the cairo format instead.
    case CAIRO_FORMAT_RGB30:
        return 24;
    case CAIRO_FORMAT_A8:
        return 8;
    case CAIRO_FORMAT_A1:
        return 1;
    case CAIRO_FORMAT_RGB16_565:
        return 16;
    default:
        return 0;
    }
}

void* CCairoBitmap::Pixels() const
{
    if (m_surface == nullptr || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Drawing that cairo still holds back must reach the memory before the pointer is used.
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}

int CCairoBitmap::RowStride() const
{
    if (m_surface == nullptr || cairo_surface_get_type(m_surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    return cairo_image_surface_get_stride(m_surface);
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const
{
    return const_cast<CCairoBitmap*>(this)->CreatePixelAccess();
}

// cairo holds 24-bit pixels in 4 bytes, and its 16-bit format is 5-6-5: only the layouts that match a DIB
// accessor get one.
IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    void* pixels = Pixels();
    if (pixels == nullptr)
        return nullptr;
    switch (cairo_image_surface_get_format(m_surface)) {
    case CAIRO_FORMAT_ARGB32:
    case CAIRO_FORMAT_RGB24:
        // Rows of a cairo image run from the top, hence no bottom-up order.
        return CreateDIBPixelAccess(pixels, GetSize(), 32, RowStride(), false);
    case CAIRO_FORMAT_A8:
        return CreateDIBPixelAccess(pixels, GetSize(), 8, RowStride(), false);
    default:
        return nullptr;
    }
}

} // namespace Tessik::Graphics
