// The COM shapes the framework's drag and drop and shell helpers are written against: GUIDs, HRESULT
// values, IUnknown with its reference count, task memory and the few objects the layer can create.
#pragma once

#include <cstddef>

#include "platform/win/HResult.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

using ULONG = std::uint32_t;

struct GUID
{
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

bool IsEqualGUID(const GUID& a, const GUID& b);
inline bool IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
inline bool operator==(const GUID& a, const GUID& b)
{
    return IsEqualGUID(a, b);
}

// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* guid);

class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default; // objects go with their last Release
};

extern const IID IID_IUnknown;

// Paired per thread; the first CoInitialize of a thread answers S_OK, later ones S_FALSE.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

void* CoTaskMemAlloc(std::size_t bytes);
void* CoTaskMemRealloc(void* memory, std::size_t bytes);
void CoTaskMemFree(void* memory);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

// The objects the layer itself provides (the shell's drag-image helper); REGDB_E_CLASSNOTREG otherwise.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

namespace Detail {

// A reference count and QueryInterface for objects implementing one interface I (besides IUnknown).
template <typename I>
class TComObject : public I
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, I::kIid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~TComObject() = default;

private:
    ULONG m_references = 1;
};

} // namespace Detail

} // namespace Tessik::Win
