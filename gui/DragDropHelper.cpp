/*
 * Connects the widgets' drag sources and drop targets to the system's OLE drag and drop. Outgoing,
 * a left press picks a source and a later move past the drag threshold starts the system drag,
 * which blocks until it ends; meanwhile a data object asks the source for data on demand and
 * stores it in a container. Incoming, one drop target registered for the window turns the system's
 * calls into logical coordinates, a clipboard view and a mouse event, then hands them to the drop
 * target found under the pointer. The current source and current target are bare pointers, so
 * removing either during a drag has to clear them here.
 */
#include "gui/DragDropHelper.h"

#include "core/ClipboardFormat.h"
#include "gui/GraphicsPainter.h"
#include "gui/LightWidgetAdapter.h"
#include "gui/Win32Helpers.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tessik::GUI {

// Compares whole values, not bits: 2 gives a move, while a combination such as 3 (copy and move)
// gives none.
int DropEffectToOperation(Win::DWORD effect)
{
    return effect == Win::DROPEFFECT_COPY || effect == Win::DROPEFFECT_MOVE || effect == Win::DROPEFFECT_LINK
               ? static_cast<int>(effect)
               : kDragDropNone;
}

// The operation constants equal the drop effects, so a cast is enough for a single operation; a
// mask of several becomes no effect.
Win::DWORD OperationToDropEffect(int operation)
{
    return operation == kDragDropCopy || operation == kDragDropMove || operation == kDragDropLink
               ? static_cast<Win::DWORD>(operation)
               : Win::DROPEFFECT_NONE;
}

// Asks for the whole content (index -1) in global memory, for no particular target device. Data
// passed through the clipboard view uses this one shape.
Win::FORMATETC MakeFormatEtc(Win::CLIPFORMAT format)
{
    return Win::FORMATETC{format, nullptr, Win::DVASPECT_CONTENT, -1, Win::TYMED_HGLOBAL};
}

namespace {

// tdSize counts the whole structure with its variable tail, so that many bytes are copied. The
// copy comes from the COM task allocator because the container frees it with CoTaskMemFree. Null
// for no device or when allocation fails.
Win::DVTARGETDEVICE* CopyTargetDevice(const Win::DVTARGETDEVICE* device)
{
    // A size too small to cover the size field itself cannot describe a device.
    if (!device || device->tdSize < sizeof(Win::DWORD))
        return nullptr;
    auto* copy = static_cast<Win::DVTARGETDEVICE*>(Win::CoTaskMemAlloc(device->tdSize));
    if (copy)
        std::memcpy(copy, device, device->tdSize);
    return copy;
}

// The copy has its own handle (or its own reference); the original is left as it is.
void CopyMedium(const Win::STGMEDIUM& from, Win::CLIPFORMAT format, Win::STGMEDIUM& to)
{
    to = Win::STGMEDIUM();
    to.tymed = from.tymed;
    switch (from.tymed) {
    case Win::TYMED_HGLOBAL:
    case Win::TYMED_FILE:
    case Win::TYMED_GDI:
    case Win::TYMED_MFPICT:
    case Win::TYMED_ENHMF:
        // These media are handles, which two owners cannot both free, so the data is duplicated.
        // The clipboard format tells OLE what kind of handle it is.
        to.hGlobal = Win::OleDuplicateData(from.hGlobal, format, 0);
        break;
    case Win::TYMED_ISTREAM:
        // Streams and storages are shared, not duplicated: both media point at the same object,
        // and the extra reference lets each be released on its own.
        to.pstm = from.pstm;
        if (to.pstm)
            to.pstm->AddRef();
        break;
    case Win::TYMED_ISTORAGE:
        to.pstg = from.pstg;
        if (to.pstg)
            to.pstg->AddRef();
        break;
    default:
        break;
    }
    to.pUnkForRelease = from.pUnkForRelease;
    if (to.pUnkForRelease)
        to.pUnkForRelease->AddRef();
}

// Medium type and target device are left out on purpose of the key: storing the same format,
// aspect and index again replaces the entry even if the medium type differs, and Fetch checks the
// medium type separately.
bool SameRecord(const Win::FORMATETC& a, const Win::FORMATETC& b)
{
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}

} // namespace

// Each entry owns its target device copy and its medium; CoTaskMemFree accepts the null of an
// entry without a device.
CGenericDataObjectContainer::~CGenericDataObjectContainer()
{
    for (CEntry& entry : m_entries) {
        Win::CoTaskMemFree(entry.format.ptd);
        Win::ReleaseStgMedium(&entry.medium);
    }
}

// Keeps at most one entry per format, aspect and index. With takeOwnership the handle itself moves
// in and the container releases it later, so the caller must not; otherwise the caller keeps its
// medium and a copy is stored. On E_INVALIDARG nothing is taken over.
Win::HRESULT CGenericDataObjectContainer::Store(const Win::FORMATETC* format, Win::STGMEDIUM* medium,
                                                bool takeOwnership)
{
    if (!format || !medium)
        return Win::E_INVALIDARG;
    CEntry* entry = nullptr;
    for (CEntry& existing : m_entries)
        if (SameRecord(existing.format, *format)) {
            // The old device and medium are released before the entry is overwritten below, since
            // nothing else refers to them afterwards.
            Win::CoTaskMemFree(existing.format.ptd);
            Win::ReleaseStgMedium(&existing.medium);
            entry = &existing;
            break;
        }
    if (!entry)
        entry = &m_entries.emplace_back();
    entry->format = *format;
    // The assignment above also copied the caller's device pointer; it is replaced by an own copy,
    // or the destructor would free memory belonging to the caller.
    entry->format.ptd = CopyTargetDevice(format->ptd);
    if (takeOwnership)
        entry->medium = *medium;
    else
        CopyMedium(*medium, format->cfFormat, entry->medium);
    return Win::S_OK;
}

// Answers from the stored entries without copying any data. Format and medium type must match
// within one entry; the index is not compared here, while Fetch does compare it.
Win::HRESULT CGenericDataObjectContainer::Query(const Win::FORMATETC* format) const
{
    if (!format)
        return Win::E_INVALIDARG;
    if (!(format->dwAspect & Win::DVASPECT_CONTENT))
        return Win::DV_E_DVASPECT;
    if (m_entries.empty())
        return Win::DV_E_TYMED;
    for (const CEntry& entry : m_entries)
        if ((entry.format.tymed & format->tymed) && entry.format.cfFormat == format->cfFormat)
            return Win::S_OK;
    // With no match, the last entry picks the error: if it shares a medium type with the request
    // the format is blamed, otherwise the medium type. The list is not empty at this point, so
    // back() is valid.
    return (m_entries.back().format.tymed & format->tymed) ? Win::DV_E_CLIPFORMAT : Win::DV_E_TYMED;
}

// Hands out a copy, so the caller can release its medium and the stored one still serves later
// requests. Store keeps records unique, hence the first match decides, even when its medium type
// is not the one asked for.
Win::HRESULT CGenericDataObjectContainer::Fetch(const Win::FORMATETC* format, Win::STGMEDIUM* medium) const
{
    if (!format)
        return Win::E_INVALIDARG;
    if (!medium)
        return Win::E_POINTER;
    for (const CEntry& entry : m_entries)
        if (SameRecord(entry.format, *format)) {
            if (!(entry.medium.tymed & format->tymed))
                return Win::DV_E_TYMED;
            CopyMedium(entry.medium, entry.format.cfFormat, *medium);
            return Win::S_OK;
        }
    return Win::DV_E_FORMATETC;
}

namespace {

// The bytes of a received global-memory medium, locked on first read; the medium is released with it.
class CWin32OwnedGlobalDataBuffer : public virtual Core::IConstBuffer
{
public:
    // Takes over the medium by plain copy; the creator must not release it afterwards.
    explicit CWin32OwnedGlobalDataBuffer(const Win::STGMEDIUM& medium) : m_medium(medium) {}
    ~CWin32OwnedGlobalDataBuffer() override
    {
        // Unlocks before the release, which frees the memory.
        if (m_locked)
            Win::GlobalUnlock(m_medium.hGlobal);
        Win::ReleaseStgMedium(&m_medium);
    }
    CWin32OwnedGlobalDataBuffer(const CWin32OwnedGlobalDataBuffer&) = delete;
    CWin32OwnedGlobalDataBuffer& operator=(const CWin32OwnedGlobalDataBuffer&) = delete;

    const void* GetData() const override
    {
        // The pointer is kept so that repeated reads add a single lock, matching the single unlock
        // in the destructor. It stays valid as long as this buffer lives.
        if (!m_locked)
            m_locked = Win::GlobalLock(m_medium.hGlobal);
        return m_locked;
    }
    // The system may round an allocation up, so this can exceed the number of bytes written; a
    // reader that needs the exact length must find it in the data.
    std::size_t GetSize() const override { return Win::GlobalSize(m_medium.hGlobal); }

private:
    Win::STGMEDIUM m_medium;
    mutable void* m_locked = nullptr;
};

// The names of a data object's formats, read through its enumerator.
class Win32DataObjectFormatsIter : public virtual Containers::IConstValueIterator<const char*>
{
public:
    // Starts at the end, with no enumerator: GoToFirst has to be called before the first name can
    // be read. The reference keeps the data object alive as long as the iterator.
    explicit Win32DataObjectFormatsIter(Win::IDataObject* data) : m_data(data)
    {
        if (m_data)
            m_data->AddRef();
    }
    ~Win32DataObjectFormatsIter() override
    {
        GoToEnd();
        if (m_data)
            m_data->Release();
    }
    Win32DataObjectFormatsIter(const Win32DataObjectFormatsIter&) = delete;
    Win32DataObjectFormatsIter& operator=(const Win32DataObjectFormatsIter&) = delete;

    // The enumerator doubles as the position mark; having none means the end.
    bool IsEnd() const override { return m_enumerator == nullptr; }
    void GoToEnd() override
    {
        if (m_enumerator)
            m_enumerator->Release();
        m_enumerator = nullptr;
        m_name[0] = 0;
    }
    // Rewinds the open enumerator or, at the start and after the end was reached, asks the data
    // object for a new one. Without a data object or on failure the iterator simply stays at the
    // end.
    void GoToFirst() override
    {
        if (m_enumerator)
            m_enumerator->Reset();
        else if (!m_data || m_data->EnumFormatEtc(Win::DATADIR_GET, &m_enumerator) != Win::S_OK)
            m_enumerator = nullptr;
        // Reading the first format is the same step as reading any next one.
        GoToNext();
    }
    void GoToNext() override
    {
        if (!m_enumerator)
            return;
        Win::FORMATETC format;
        Win::ULONG fetched = 0;
        // Running out or failing closes the enumerator, which makes IsEnd true and the name empty.
        if (m_enumerator->Next(1, &format, &fetched) != Win::S_OK || fetched != 1) {
            GoToEnd();
            return;
        }
        // The enumerator passes ownership of the target device to its caller; only the format
        // number is needed here.
        Win::CoTaskMemFree(format.ptd);
        System::ClipboardFormatToName(format.cfFormat, m_name, sizeof m_name);
    }
    // Points into the iterator's own buffer, which the next move overwrites; copy the name to keep
    // it.
    const char* GetValue() const override { return m_name; }

private:
    Win::IDataObject* m_data;
    Win::IEnumFORMATETC* m_enumerator = nullptr;
    char m_name[256] = {};
};

} // namespace

// Holds a reference for its lifetime. A null data object is allowed: reads then find nothing and
// writes fail.
Win32DataObjectClipboard::Win32DataObjectClipboard(Win::IDataObject* data) : m_data(data)
{
    if (m_data)
        m_data->AddRef();
}

Win32DataObjectClipboard::~Win32DataObjectClipboard()
{
    if (m_data)
        m_data->Release();
}

// Copies the bytes into a new global block and offers it to the data object. False for an unknown
// format name, null bytes, a size of zero or less, or a refusal.
bool Win32DataObjectClipboard::SetData(const void* bytes, int size, const char* formatName)
{
    const Win::UINT format = System::NameToClipboardFormat(formatName);
    if (!m_data || format == 0 || !bytes || size <= 0)
        return false;
    Win::FORMATETC record = MakeFormatEtc(static_cast<Win::CLIPFORMAT>(format));
    Win::STGMEDIUM medium;
    medium.tymed = Win::TYMED_HGLOBAL;
    // Movable memory gives a handle rather than an address, so it must be locked for the copy and
    // unlocked before it is handed over.
    medium.hGlobal = Win::GlobalAlloc(Win::GMEM_MOVEABLE, static_cast<Win::SIZE_T>(size));
    if (!medium.hGlobal)
        return false;
    std::memcpy(Win::GlobalLock(medium.hGlobal), bytes, static_cast<std::size_t>(size));
    Win::GlobalUnlock(medium.hGlobal);
    // TRUE passes ownership of the block along with the call, but only if it succeeds; after a
    // refusal the block is still ours and is freed below.
    if (m_data->SetData(&record, &medium, Win::TRUE) == Win::S_OK)
        return true;
    Win::GlobalFree(medium.hGlobal);
    return false;
}

// Only queries, so the data need not be rendered: a drag source's type counts as available before
// its data has been produced.
bool Win32DataObjectClipboard::IsFormatAvailable(const char* formatName) const
{
    const Win::UINT format = System::NameToClipboardFormat(formatName);
    if (!m_data || format == 0)
        return false;
    Win::FORMATETC record = MakeFormatEtc(static_cast<Win::CLIPFORMAT>(format));
    return m_data->QueryGetData(&record) == Win::S_OK;
}

// The returned buffer owns the received medium, and the caller owns the buffer. Null covers every
// failure, from an unknown name to a refused request.
Core::IConstBuffer* Win32DataObjectClipboard::GetData(const char* formatName) const
{
    const Win::UINT format = System::NameToClipboardFormat(formatName);
    if (!m_data || format == 0)
        return nullptr;
    Win::FORMATETC record = MakeFormatEtc(static_cast<Win::CLIPFORMAT>(format));
    Win::STGMEDIUM medium;
    if (m_data->GetData(&record, &medium) != Win::S_OK)
        return nullptr;
    // The buffer can only lock global memory, so any other medium is released here instead of
    // being wrapped.
    if (medium.tymed != Win::TYMED_HGLOBAL) {
        Win::ReleaseStgMedium(&medium);
        return nullptr;
    }
    return new CWin32OwnedGlobalDataBuffer(medium);
}

// The iterator comes back at its end position; call GoToFirst before reading. The caller deletes
// it.
Containers::IConstValueIterator<const char*>* Win32DataObjectClipboard::GetFormats() const
{
    return new Win32DataObjectFormatsIter(m_data);
}

// A fixed snapshot of one drag callback: key and button answers come from this mask, not from the
// keyboard's present state.
CDragDropMouseEvent::CDragDropMouseEvent(Win::DWORD keyState, const Core::C2DPoint& position)
    : m_keyState(keyState), m_position(position)
{
}

// The event is built from a key mask and a position, with no native event behind it; a shared
// placeholder spares callers a null.
INativeEvent* CDragDropMouseEvent::GetNativeEvent() const
{
    static Private::CDummyEvent placeholder;
    return &placeholder;
}

Core::C2DPoint& CDragDropMouseEvent::GetPosition(Core::C2DPoint& out) const
{
    out = m_position;
    return out;
}

bool CDragDropMouseEvent::IsKeyDown(int key) const
{
    switch (key) {
    case kKeyAlt:
        return (m_keyState & Win::MK_ALT) != 0;
    case kKeyShift:
        return (m_keyState & Win::MK_SHIFT) != 0;
    case kKeyControl:
        return (m_keyState & Win::MK_CONTROL) != 0;
    default:
        return false;
    }
}

bool CDragDropMouseEvent::IsButtonDown(int button) const
{
    switch (button) {
    case kButtonLeft:
        return (m_keyState & Win::MK_LBUTTON) != 0;
    case kButtonRight:
        return (m_keyState & Win::MK_RBUTTON) != 0;
    case kButtonMiddle:
        return (m_keyState & Win::MK_MBUTTON) != 0;
    case kButtonExtra:
        return (m_keyState & 0x60) != 0;
    default:
        return false;
    }
}

bool CDragDropMouseEvent::IsAnyButtonDown() const
{
    return (m_keyState & 0x73) != 0;
}

namespace {

// The data object the system sees during a drag. It offers the source's types at once but asks for
// the data only when someone requests it, and keeps each result in the container.
class Win32DragDataObject final : public Win::Detail::TComObject<Win::IDataObject>
{
public:
    explicit Win32DragDataObject(IDragDropSource* source) : m_source(source) {}
    // After the drag, or once the source is gone, only what was rendered stays.
    void ForgetSource() { m_source = nullptr; }

    // Looks in the container first; if that fails, the source writes into a clipboard view of this
    // same object, which ends in SetData and so in the container, and the second fetch copies it
    // out. A type rendered once is therefore served later without the source.
    Win::HRESULT GetData(Win::FORMATETC* format, Win::STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return Win::DV_E_FORMATETC;
        if (m_container.Fetch(format, medium) == Win::S_OK)
            return Win::S_OK;
        // The clipboard view stores global memory only, so asking the source for another medium
        // could not succeed.
        if (!(format->tymed & Win::TYMED_HGLOBAL))
            return Win::DV_E_TYMED;
        char name[256] = {};
        if (!m_source || System::ClipboardFormatToName(format->cfFormat, name, sizeof name) == 0)
            return Win::DV_E_CLIPFORMAT;
        Win32DataObjectClipboard self(this);
        if (!m_source->GetData(self, name))
            return Win::DV_E_CLIPFORMAT;
        return m_container.Fetch(format, medium) == Win::S_OK ? Win::S_OK : Win::DV_E_CLIPFORMAT;
    }
    Win::HRESULT GetDataHere(Win::FORMATETC*, Win::STGMEDIUM*) override { return Win::STG_E_MEDIUMFULL; }
    // Promises a type if it is stored or if the source says it has it; nothing is rendered, so a
    // later GetData can still fail.
    Win::HRESULT QueryGetData(Win::FORMATETC* format) override
    {
        if (m_container.Query(format) == Win::S_OK)
            return Win::S_OK;
        // Query answers a null format with an error and does not read it, which is why this test
        // may follow it.
        if (!format)
            return Win::DV_E_FORMATETC;
        if (!(format->tymed & Win::TYMED_HGLOBAL))
            return Win::DV_E_TYMED;
        char name[256] = {};
        if (m_source && System::ClipboardFormatToName(format->cfFormat, name, sizeof name) > 0 &&
            m_source->HasDataType(name))
            return Win::S_OK;
        return Win::DV_E_CLIPFORMAT;
    }
    // Stored entries are matched without regard to the target device, so the canonical form is the
    // same request with the device removed.
    Win::HRESULT GetCanonicalFormatEtc(Win::FORMATETC* format, Win::FORMATETC* canonical) override
    {
        if (!format || !canonical)
            return Win::E_INVALIDARG;
        *canonical = *format;
        canonical->ptd = nullptr;
        return Win::DATA_S_SAMEFORMATETC;
    }
    // A true release flag means the container takes over the caller's medium; otherwise it stores
    // a copy.
    Win::HRESULT SetData(Win::FORMATETC* format, Win::STGMEDIUM* medium, Win::BOOL release) override
    {
        return m_container.Store(format, medium, release != Win::FALSE);
    }
    // What is stored, then the source's types not stored yet.
    Win::HRESULT EnumFormatEtc(Win::DWORD, Win::IEnumFORMATETC** enumerator) override
    {
        if (!enumerator)
            return Win::E_POINTER;
        std::vector<Win::FORMATETC> formats;
        for (int i = 0; i < m_container.GetCount(); ++i)
            formats.push_back(m_container.GetFormat(i));
        if (m_source)
            for (const std::string& name : TakeTypeNames(m_source->BuildProvidedTypesIterator())) {
                const auto format = static_cast<Win::CLIPFORMAT>(System::NameToClipboardFormat(name.c_str()));
                Win::FORMATETC record = MakeFormatEtc(format);
                // Zero means the name gave no format. Types already in the container were added
                // above and would otherwise be listed twice.
                if (format != 0 && m_container.Query(&record) != Win::S_OK)
                    formats.push_back(record);
            }
        return Win::SHCreateStdEnumFmtEtc(static_cast<Win::UINT>(formats.size()), formats.data(), enumerator);
    }
    Win::HRESULT DAdvise(Win::FORMATETC*, Win::DWORD, Win::IAdviseSink*, Win::DWORD*) override
    {
        return Win::OLE_E_ADVISENOTSUPPORTED;
    }
    Win::HRESULT DUnadvise(Win::DWORD) override { return Win::OLE_E_ADVISENOTSUPPORTED; }
    Win::HRESULT EnumDAdvise(Win::IEnumSTATDATA**) override { return Win::OLE_E_ADVISENOTSUPPORTED; }

private:
    IDragDropSource* m_source;
    CGenericDataObjectContainer m_container;
};

// Decides for the system when the drag ends and which cursor it shows. It asks the helper for the
// source at each feedback call instead of keeping it, so a source removed during the drag is no
// longer called.
class CWin32DropSource final : public Win::Detail::TComObject<Win::IDropSource>
{
public:
    explicit CWin32DropSource(CWin32DragDropHelper& helper) : m_helper(helper) {}

    Win::HRESULT QueryContinueDrag(Win::BOOL escapePressed, Win::DWORD keyState) override
    {
        // Escape is tested first and cancels even if the button was released at the same moment.
        // Otherwise the drag lasts while the left button is held, and letting go drops.
        if (escapePressed)
            return Win::DRAGDROP_S_CANCEL;
        return (keyState & Win::MK_LBUTTON) ? Win::S_OK : Win::DRAGDROP_S_DROP;
    }
    // S_OK tells the system to leave the cursor alone, so it is returned only when the source has
    // set one; otherwise the standard cursors are used.
    Win::HRESULT GiveFeedback(Win::DWORD effect) override
    {
        IDragDropSource* source = m_helper.GetCurrentSource();
        if (source && source->GiveDragFeedback(DropEffectToOperation(effect)))
            return Win::S_OK;
        return Win::DRAGDROP_S_USEDEFAULTCURSORS;
    }

private:
    CWin32DragDropHelper& m_helper;
};

// The drag image drawn at the window's scale; null without a painter or a size.
Win::HBITMAP DrawDragImage(Win::HWND window, Graphics::I2DGraphics& image, Win::SIZE& size)
{
    IGraphicsPainter* painter = GetGraphicsPainter();
    Core::C2DSize logical;
    image.GetSize(logical);
    const Core::C2DSize device = ToDevicePixels(window, logical);
    if (!painter || device.width <= 0 || device.height <= 0)
        return nullptr;
    Win::BITMAPINFO info{};
    info.bmiHeader.biWidth = device.width;
    // A negative height orders the rows from the top down.
    info.bmiHeader.biHeight = -device.height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Win::HBITMAP bitmap = Win::CreateDIBSection(nullptr, &info, Win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // Clears four bytes per pixel, 20000 for a 100 by 50 image, so that parts the painter leaves
    // untouched stay fully transparent.
    std::memset(bits, 0, static_cast<std::size_t>(device.width) * static_cast<std::size_t>(device.height) * 4);
    Win::HDC dc = Win::CreateCompatibleDC(nullptr);
    Win::HGDIOBJ previous = Win::SelectObject(dc, bitmap);
    const double scale = GetScaleFactorOrOne(window);
    painter->Paint(image, dc, scale, scale);
    // The bitmap has to be out of the device context before it is passed on; the context is then
    // deleted without it.
    Win::SelectObject(dc, previous);
    Win::DeleteDC(dc);
    size = Win::SIZE{device.width, device.height};
    return bitmap;
}

// Prefers the source's own image and falls back to one from the window when there is none or it
// could not be drawn. Once a bitmap was drawn the window is not asked, even if the helper refuses
// the bitmap.
void PrepareDragImage(Win::HWND window, IDragDropSource& source, const IMouseEvent& event, Win::IDataObject* data,
                      Win::IDragSourceHelper* helper)
{
    Core::C2DPoint position;
    event.GetPosition(position);
    if (Graphics::I2DGraphics* image = source.GetDragImage()) {
        Win::SHDRAGIMAGE shown{};
        if (Win::HBITMAP bitmap = DrawDragImage(window, *image, shown.sizeDragImage)) {
            Core::C2DPoint origin;
            source.GetDragImageOrigin(origin);
            // Where the cursor sits inside the image: a cursor at (50, 40) over an image whose
            // origin is (30, 30) gives (20, 10), then converted to device pixels like the bitmap.
            const Core::C2DPoint offset =
                ToDevicePixels(window, Core::C2DPoint(position.x - origin.x, position.y - origin.y));
            shown.ptOffset = Win::POINT{offset.x, offset.y};
            shown.hbmpDragImage = bitmap;
            shown.crColorKey = Win::GetSysColor(Win::COLOR_WINDOW);
            // The helper owns the bitmap once it took it.
            if (helper->InitializeFromBitmap(&shown, data) != Win::S_OK)
                Win::DeleteObject(bitmap);
            return;
        }
    }
    const Core::C2DPoint device = ToDevicePixels(window, position);
    Win::POINT at{device.x, device.y};
    helper->InitializeFromWindow(window, &at, data);
}

} // namespace

// The object keeps the bare source pointer, so the source must outlive requests for data not yet
// rendered. The caller releases the object.
Win::IDataObject* CreateDragDataObject(IDragDropSource* source)
{
    return new Win32DragDataObject(source);
}

// One object serves all drop targets of the window. It remembers which one the pointer is over, so
// that moving between widgets becomes a leave and an enter although the system sees a single
// window.
class CWin32DragDropHelper::CWin32DropTarget final : public Win::Detail::TComObject<Win::IDropTarget>
{
public:
    explicit CWin32DropTarget(CWin32DragDropHelper& helper) : m_helper(helper)
    {
        // The shell helper only draws the drag image over the window; without it dropping works
        // the same. COM must already be initialized, which RegisterDropTarget does before creating
        // this object.
        if (Win::CoCreateInstance(Win::CLSID_DragDropHelper, nullptr, Win::CLSCTX_INPROC_SERVER,
                                  Win::IID_IDropTargetHelper, reinterpret_cast<void**>(&m_shell)) != Win::S_OK)
            m_shell = nullptr;
    }

    // Clears the pointer without calling DragLeave, so the removed target is not called again
    // through it.
    void Forget(IDragDropTarget* target)
    {
        if (m_current == target)
            m_current = nullptr;
    }
    IDragDropTarget* GetCurrent() const { return m_current; }

    Win::HRESULT DragEnter(Win::IDataObject* data, Win::DWORD keyState, Win::POINTL point, Win::DWORD* effect) override
    {
        // The system passes the data object on entering but not on moving, so it is kept for the
        // DragOver calls that follow. It must be set before Switch, which builds its view from it.
        Keep(data);
        Switch(keyState, point, effect, &EnterDropTarget);
        if (m_shell) {
            Win::POINT at{point.x, point.y};
            m_shell->DragEnter(m_helper.GetWindow(), m_data, &at, *effect);
        }
        return Win::S_OK;
    }
    Win::HRESULT DragOver(Win::DWORD keyState, Win::POINTL point, Win::DWORD* effect) override
    {
        Switch(keyState, point, effect, &OverDropTarget);
        if (m_shell) {
            Win::POINT at{point.x, point.y};
            m_shell->DragOver(&at, *effect);
        }
        return Win::S_OK;
    }
    Win::HRESULT DragLeave() override
    {
        Keep(nullptr);
        LeaveDropTarget(m_current);
        if (m_shell)
            m_shell->DragLeave();
        return Win::S_OK;
    }
    // Asks first, then drops with what the answer allows.
    Win::HRESULT Drop(Win::IDataObject* data, Win::DWORD keyState, Win::POINTL point, Win::DWORD* effect) override
    {
        Keep(data);
        // The effect carries the result between the two steps: with 3 allowed and an answer of 2
        // (move), the drop below is offered only 2. An answer of 0 leaves nothing allowed.
        Switch(keyState, point, effect, &PrepareDropOnTarget);
        Switch(keyState, point, effect, &DropOnTarget);
        if (m_shell) {
            Win::POINT at{point.x, point.y};
            m_shell->Drop(m_data, &at, *effect);
        }
        Keep(nullptr);
        return Win::S_OK;
    }

private:
    using Step = int (*)(IDragDropTarget*&, IDragDropTarget*, const System::IClipboard&, const IMouseEvent&, int);

    ~CWin32DropTarget() override
    {
        Keep(nullptr);
        if (m_shell)
            m_shell->Release();
    }

    // Takes the new reference before giving up the old one: Drop may pass the very object already
    // held, which could otherwise be destroyed in between.
    void Keep(Win::IDataObject* data)
    {
        if (data)
            data->AddRef();
        if (m_data)
            m_data->Release();
        m_data = data;
    }

    // The common path of enter, over, prepare and drop: it finds the target under the pointer,
    // runs the given step on it and writes the answer back as the effect.
    int Switch(Win::DWORD keyState, Win::POINTL point, Win::DWORD* effect, Step step)
    {
        // On entry the effect holds what the source allows; bits other than copy, move and link
        // are cut off. A null effect allows nothing.
        const Win::DWORD allowed = effect ? (*effect & kDragDropAllOperations) : 0;
        Win::POINT client{point.x, point.y};
        const Win::HWND window = m_helper.GetWindow();
        // The system reports screen pixels; targets are looked up in the window's logical
        // coordinates, so the point is converted twice.
        Win::ScreenToClient(window, &client);
        const Core::C2DPoint logical = ToLogicalPixels(window, Core::C2DPoint(client.x, client.y));
        IDragDropTarget* found = FindDropTargetAt(m_helper.GetDropTargets(), logical);
        // The view and the event live on the stack for this one step; a target must copy what it
        // wants to keep.
        Win32DataObjectClipboard view(m_data);
        CDragDropMouseEvent event(keyState, logical);
        const int result = step(m_current, found, view, event, static_cast<int>(allowed));
        if (effect)
            *effect = OperationToDropEffect(result);
        return result;
    }

    CWin32DragDropHelper& m_helper;
    Win::IDropTargetHelper* m_shell = nullptr;
    Win::IDataObject* m_data = nullptr;
    IDragDropTarget* m_current = nullptr;
};

// Registration ends first, because the system's drop target refers back to this helper and its
// target list.
CWin32DragDropHelper::~CWin32DragDropHelper()
{
    Revoke();
    m_sources.clear();
    m_targets.clear();
}

// Revoking needs the old window, so it comes before the change. The new window is registered only
// if there are targets; otherwise the first AddDropTarget does it.
void CWin32DragDropHelper::SetWindow(Win::HWND window)
{
    if (window == m_window)
        return;
    Revoke();
    m_window = window;
    if (m_window && !m_targets.empty())
        RegisterDropTarget();
}

bool CWin32DragDropHelper::AddDragSource(IDragDropSource* source)
{
    return AddDragDropItem(m_sources, source);
}

bool CWin32DragDropHelper::RemoveDragSource(IDragDropSource* source)
{
    // Clearing the pointer keeps OnMouseDrag from calling EndDrag on the removed source, and the
    // data object is told to stop asking it for data. The cast holds because m_dragData is set
    // only by OnMouseDrag, to this type.
    if (source && source == m_currentSource) {
        m_currentSource = nullptr;
        if (m_dragData)
            static_cast<Win32DragDataObject*>(m_dragData)->ForgetSource();
    }
    return RemoveDragDropItem(m_sources, source);
}

bool CWin32DragDropHelper::AddDropTarget(IDragDropTarget* target)
{
    AddDragDropItem(m_targets, target);
    // Takes effect for the first target only; later calls find the registration in place. Without
    // a window yet, SetWindow registers later.
    RegisterDropTarget();
    return true;
}

bool CWin32DragDropHelper::RemoveDropTarget(IDragDropTarget* target)
{
    const bool removed = RemoveDragDropItem(m_targets, target);
    // Another entry of the same target may still be listed; the drag goes on with it only then.
    if (removed && m_systemTarget && !std::count(m_targets.begin(), m_targets.end(), target))
        m_systemTarget->Forget(target);
    // With no targets left the window stops being a drop target; adding one later registers it
    // again.
    if (removed && m_targets.empty())
        Revoke();
    return removed;
}

Win::HRESULT CWin32DragDropHelper::RegisterDropTarget()
{
    if (m_systemTarget || !m_window)
        return Win::S_OK;
    // Has to precede both the drop target's creation, which uses COM, and the registration. Revoke
    // holds the matching OleUninitialize.
    Win::OleInitialize(nullptr);
    m_systemTarget = new CWin32DropTarget(*this);
    return Win::RegisterDragDrop(m_window, m_systemTarget);
}

// Undoes RegisterDropTarget in reverse: the system lets go of the object, then our reference is
// released, and OLE is closed last. Does nothing when not registered, so repeated calls are
// harmless.
void CWin32DragDropHelper::Revoke()
{
    if (!m_window || !m_systemTarget)
        return;
    Win::RevokeDragDrop(m_window);
    m_systemTarget->Release();
    m_systemTarget = nullptr;
    Win::OleUninitialize();
}

// Only remembers the source and the place of the press; the drag itself waits for OnMouseDrag. A
// left press replaces the previous source, with null if none is found there. True when a source
// was found.
bool CWin32DragDropHelper::OnButtonDown(const IMouseEvent& event)
{
    Core::C2DPoint position;
    event.GetPosition(position);
    bool found = false;
    if (!m_sources.empty() && event.IsButtonDown(kButtonLeft)) {
        m_currentSource = FindDragSourceAt(m_sources, position);
        found = m_currentSource != nullptr;
    }
    m_pressPosition = position;
    return found;
}

// Starts a drag for the source chosen by the press and returns after it has ended. A data object
// already set means a drag is running, and since the system handles messages during it, this test
// stops a second one. True means a drag ran, even if cancelled.
bool CWin32DragDropHelper::OnMouseDrag(const IMouseEvent& event)
{
    if (!m_currentSource || !event.IsButtonDown(kButtonLeft) || m_dragData)
        return false;
    Core::C2DPoint position;
    event.GetPosition(position);
    // The drag rectangle is centred on the press, hence half its size each way: with a width of 4,
    // a move of 2 does not start a drag and 3 does. Going beyond it in one direction is enough.
    if (std::abs(position.x - m_pressPosition.x) <= GetLogicalSystemMetric(Win::SM_CXDRAG) / 2 &&
        std::abs(position.y - m_pressPosition.y) <= GetLogicalSystemMetric(Win::SM_CYDRAG) / 2)
        return false;
    // The source gets the point of the press, not the present one, since that is where the user
    // took hold.
    const int allowed = m_currentSource->BeginDrag(m_pressPosition, event) & kDragDropAllOperations;
    if (allowed == kDragDropNone) {
        // One refusal per press: the next moves do not ask again.
        m_currentSource = nullptr;
        return false;
    }
    auto* data = new Win32DragDataObject(m_currentSource);
    m_dragData = data;
    auto* dropSource = new CWin32DropSource(*this);
    Win::OleInitialize(nullptr);
    Win::IDragSourceHelper* shell = nullptr;
    if (Win::CoCreateInstance(Win::CLSID_DragDropHelper, nullptr, Win::CLSCTX_INPROC_SERVER, Win::IID_IDragSourceHelper,
                              reinterpret_cast<void**>(&shell)) == Win::S_OK &&
        shell) {
        Win::IDragSourceHelper2* second = nullptr;
        // The newer interface is a second reference to the helper; the first is released so that
        // one release at the end suffices.
        if (shell->QueryInterface(Win::IID_IDragSourceHelper2, reinterpret_cast<void**>(&second)) == Win::S_OK &&
            second) {
            // Lets drop targets show a description beside the image; it must be set before the
            // image is prepared.
            second->SetFlags(Win::DSH_ALLOWDROPDESCRIPTIONTEXT);
            shell->Release();
            shell = second;
        }
        PrepareDragImage(m_window, *m_currentSource, event, data, shell);
    }
    Win::DWORD effect = Win::DROPEFFECT_NONE;
    // Blocks in the system's own loop until drop or cancel; meanwhile the data object and the drop
    // source are called back, and effect receives the operation performed.
    const Win::HRESULT result = Win::DoDragDrop(data, dropSource, static_cast<Win::DWORD>(allowed), &effect);
    if (shell)
        shell->Release();
    // The source may have been removed while the drag ran.
    if (m_currentSource) {
        if (result == Win::DRAGDROP_S_DROP)
            m_currentSource->EndDrag(DropEffectToOperation(effect));
        else if (result == Win::DRAGDROP_S_CANCEL)
            m_currentSource->EndDrag(kDragDropNone);
    }
    Win::OleUninitialize();
    m_currentSource = nullptr;
    m_dragData = nullptr;
    // Another program part may still hold the data object after our release below, so the source
    // pointer is removed first; data already rendered stays readable.
    data->ForgetSource();
    dropSource->Release();
    data->Release();
    return true;
}

} // namespace Tessik::GUI
