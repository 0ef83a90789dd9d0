// OLE-shaped drag and drop: data objects with format records and storage media, format enumerators,
// drop targets registered per window, and DoDragDrop, the modal loop that carries a drag over the
// layer's windows. Drags between the layer's windows run here alone; the display back end brings drags
// from other programs to the same targets (Detail::CDropTargetTracker) and takes drags that leave the
// layer's windows to other programs (Detail::IDragBackEnd).
#pragma once

#include <vector>

#include "platform/win/Com.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Mouse.h"
#include "platform/win/Types.h"

namespace Tessik::Win {

using CLIPFORMAT = WORD;
using LPOLESTR = char16_t*;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT DV_E_DVTARGETDEVICE = static_cast<HRESULT>(0x80040065);
constexpr HRESULT DV_E_STGMEDIUM = static_cast<HRESULT>(0x80040066);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069);
constexpr HRESULT DV_E_CLIPFORMAT = static_cast<HRESULT>(0x8004006A);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006B);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

// grfKeyState: the MK_ flags of the mouse messages, and Alt.
constexpr DWORD MK_ALT = 0x0020;

struct POINTL
{
    LONG x = 0;
    LONG y = 0;
};

struct DVTARGETDEVICE
{
    DWORD tdSize = 0;
    WORD tdDriverNameOffset = 0;
    WORD tdDeviceNameOffset = 0;
    WORD tdPortNameOffset = 0;
    WORD tdExtDevmodeOffset = 0;
    BYTE tdData[1] = {};
};

struct FORMATETC
{
    CLIPFORMAT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    DWORD dwAspect = 0;
    LONG lindex = 0;
    DWORD tymed = 0;
};

class IStream;
class IStorage;

struct STGMEDIUM
{
    DWORD tymed = TYMED_NULL;
    union
    {
        HANDLE hBitmap;
        HANDLE hMetaFilePict;
        HANDLE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease = nullptr;
    STGMEDIUM() : hGlobal(nullptr) {}
};

class IStream : public IUnknown
{
protected:
    ~IStream() = default;
};
class IStorage : public IUnknown
{
protected:
    ~IStorage() = default;
};
class IAdviseSink : public IUnknown
{
protected:
    ~IAdviseSink() = default;
};
class IEnumSTATDATA : public IUnknown
{
protected:
    ~IEnumSTATDATA() = default;
};

class IEnumFORMATETC : public IUnknown
{
public:
    static inline const IID kIid{0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

class IDataObject : public IUnknown
{
public:
    static inline const IID kIid{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;

protected:
    ~IDataObject() = default;
};

class IDropTarget : public IUnknown
{
public:
    static inline const IID kIid{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

class IDropSource : public IUnknown
{
public:
    static inline const IID kIid{0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

// The shell's drag-image helper. Nothing here draws a drag image: every call succeeds and does nothing.
struct SHDRAGIMAGE
{
    SIZE sizeDragImage;
    POINT ptOffset;
    HANDLE hbmpDragImage = nullptr;
    COLORREF crColorKey = 0;
};

constexpr DWORD DSH_ALLOWDROPDESCRIPTIONTEXT = 0x0001;

class IDropTargetHelper : public IUnknown
{
public:
    static inline const IID kIid{0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
    virtual HRESULT DragEnter(HWND target, IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* point, DWORD effect) = 0;
    virtual HRESULT Drop(IDataObject* data, POINT* point, DWORD effect) = 0;
    virtual HRESULT Show(BOOL show) = 0;

protected:
    ~IDropTargetHelper() = default;
};

class IDragSourceHelper : public IUnknown
{
public:
    static inline const IID kIid{0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
    virtual HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject* data) = 0;
    virtual HRESULT InitializeFromWindow(HWND window, POINT* point, IDataObject* data) = 0;

protected:
    ~IDragSourceHelper() = default;
};

class IDragSourceHelper2 : public IDragSourceHelper
{
public:
    static inline const IID kIid{0x83E07D0D, 0x0C5F, 0x4163, {0xBF, 0x1A, 0x60, 0xB2, 0x74, 0x05, 0x1E, 0x40}};
    virtual HRESULT SetFlags(DWORD flags) = 0;

protected:
    ~IDragSourceHelper2() = default;
};

extern const IID& IID_IDataObject;
extern const IID& IID_IEnumFORMATETC;
extern const IID& IID_IDropTarget;
extern const IID& IID_IDropSource;
extern const IID& IID_IDropTargetHelper;
extern const IID& IID_IDragSourceHelper;
extern const IID& IID_IDragSourceHelper2;
extern const CLSID CLSID_DragDropHelper;

// Paired per thread (S_OK first, S_FALSE after); drop targets and DoDragDrop need it.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

// The target is held with a reference until RevokeDragDrop; one target per window.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);

// Carries the drag until the source says drop or cancel: the mouse is captured, keys and mouse input go
// to the drag alone (Escape tells the source; other messages are dispatched as usual). After every
// input the source's QueryContinueDrag decides, the registered target under the pointer (that of the
// window or its nearest ancestor) gets DragEnter / DragOver / DragLeave, its effect (within allowed)
// goes to the source's GiveFeedback, and a drop goes to the target when its last effect was not none.
// Returns DRAGDROP_S_DROP with the target's effect, DRAGDROP_S_CANCEL with none, or an error.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);

// Global memory and file media get their own copy; GDI handles are not copied here (null).
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
// Releases through pUnkForRelease when set, otherwise frees what the medium holds.
void ReleaseStgMedium(STGMEDIUM* medium);

// An enumerator over a copy of the records (their target devices copied too).
HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator);

// Whether the pointer leaves the drag rectangle (SM_CXDRAG x SM_CYDRAG about the point, screen
// coordinates) while the left button is held: TRUE; FALSE when the button goes up or Escape is pressed.
BOOL DragDetect(HWND window, POINT point);

namespace Detail {

// A data object that keeps what SetData gives it, for drags the layer or the back end starts itself.
HRESULT CreateDataObject(IDataObject** object);

// One drag's view of the drop targets: follows the pointer over the layer's windows with enter, over and
// leave, and drops. DoDragDrop runs one; the display back end runs one per drag from another program.
class CDropTargetTracker
{
public:
    explicit CDropTargetTracker(IDataObject* data);
    ~CDropTargetTracker();
    CDropTargetTracker(const CDropTargetTracker&) = delete;
    CDropTargetTracker& operator=(const CDropTargetTracker&) = delete;

    // The effect the target under the screen point chooses (within allowed), none without a target.
    DWORD Over(POINT screen, DWORD keyState, DWORD allowed);
    void Leave();
    // Drops on the target the pointer was last over (none: no drop); the drag is over afterwards.
    DWORD Drop(POINT screen, DWORD keyState, DWORD allowed);
    // The window whose target the pointer is over (null when none).
    HWND Window() const { return m_window; }

private:
    IDataObject* m_data;
    HWND m_window = nullptr;
    IDropTarget* m_target = nullptr;
};

// The display back end's side of DoDragDrop: while the pointer is over no window of the layer, the drag
// is offered to other programs (XDND).
class IDragBackEnd
{
public:
    virtual ~IDragBackEnd() = default;
    virtual DWORD ForeignOver(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) = 0;
    virtual void ForeignLeave() = 0;
    virtual DWORD ForeignDrop(IDataObject* data, POINT screen, DWORD keyState, DWORD allowed) = 0;
};
IDragBackEnd* SetDragBackEnd(IDragBackEnd* backEnd);

// grfKeyState as GetKeyState gives it now.
DWORD CurrentDragKeyState();

} // namespace Detail

} // namespace Tessik::Win
