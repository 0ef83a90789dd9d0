// COM basics of the layer: per-thread initialisation counts, task memory, GUIDs, and the objects the layer
// creates itself (the shell's drag-image helper, which draws nothing here).
#include "platform/win/Com.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/win/DragDrop.h"
#include "platform/win/Gdi.h"

namespace Tessik::Win {

// Provides the small part of COM the layer answers by itself; the drag-image helper is the one
// class that can be created. CoCreateInstance makes the helper, asks it for the wanted interface
// and gives up its own reference, so the object lives on through the caller's pointer. The
// initialisation count is kept per thread and the other functions here do not consult it. Task
// memory comes from the C heap.
const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

thread_local int t_comInitialised = 0;

// Answers the three helper interfaces with one object; each call succeeds and shows nothing.
class CDragImageHelper final : public IDropTargetHelper, public IDragSourceHelper2
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // The object has two interface bases, so the cast decides which pointer a caller gets.
        // IID_IUnknown is answered through IDropTargetHelper whichever pointer was asked, which
        // keeps the object's identity pointer the same.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IDropTargetHelper::kIid))
            *object = static_cast<IDropTargetHelper*>(this);
        else if (IsEqualIID(iid, IDragSourceHelper::kIid) || IsEqualIID(iid, IDragSourceHelper2::kIid))
            *object = static_cast<IDragSourceHelper2*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because m_references is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT DragEnter(HWND, IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT DragOver(POINT*, DWORD) override { return S_OK; }
    HRESULT Drop(IDataObject*, POINT*, DWORD) override { return S_OK; }
    HRESULT Show(BOOL) override { return S_OK; }
    // Taking the image means owning its bitmap, which nothing shows here.
    HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject*) override
    {
        if (image && image->hbmpDragImage)
            DeleteObject(image->hbmpDragImage);
        return S_OK;
    }
    HRESULT InitializeFromWindow(HWND, POINT*, IDataObject*) override { return S_OK; }
    HRESULT SetFlags(DWORD) override { return S_OK; }

private:
    ~CDragImageHelper() = default;
    ULONG m_references = 1;
};

} // namespace

bool IsEqualGUID(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    static thread_local std::random_device device;
    BYTE bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const unsigned value = device();
        std::memcpy(bytes + i, &value, 4);
    }
    // The top four bits of byte 6 become the top of Data3: a random 0xAB turns into 0x4B.
    bytes[6] = static_cast<BYTE>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80); // the standard variant
    guid->Data1 = static_cast<DWORD>(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
    guid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    guid->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return S_OK;
}

HRESULT CoInitialize(void*)
{
    return t_comInitialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call is ignored; a count of -1 would make the next first CoInitialize answer
    // S_FALSE.
    if (t_comInitialised > 0)
        --t_comInitialised;
}

void* CoTaskMemAlloc(std::size_t bytes)
{
    return std::malloc(bytes ? bytes : 1);
}

void* CoTaskMemRealloc(void* memory, std::size_t bytes)
{
    // Size 0 is raised to 1 as in CoTaskMemAlloc, so that realloc is not asked for an empty block,
    // which may free the old one. Null memory allocates a new block.
    return std::realloc(memory, bytes ? bytes : 1);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_DragDropHelper))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* helper = new CDragImageHelper;
    const HRESULT result = static_cast<IDropTargetHelper*>(helper)->QueryInterface(iid, object);
    // The helper starts with one reference. After a successful QueryInterface it has 2, and this
    // leaves 1 for the caller; after a refusal this takes it to 0 and deletes it, with *object
    // null.
    static_cast<IDropTargetHelper*>(helper)->Release();
    return result;
}

} // namespace Tessik::Win
