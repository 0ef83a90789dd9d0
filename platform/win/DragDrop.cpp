// Drop-target registry, media and data objects, and the DoDragDrop loop. The loop keeps its state on a
// hidden window that holds the capture, so that mouse input reaches the drag also through a pump nested
// in a target's or the source's callback.
#include "platform/win/DragDrop.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/ShellWindow.h"
#include "platform/win/Window.h"

namespace Tessik::Win {

// Implements in-process drag and drop with the OLE interfaces. DoDragDrop puts a DragSession on
// its stack and pumps messages. Each mouse or key message leads to DragSession::Evaluate, which
// asks the source whether to go on and then passes the pointer to CDropTargetTracker or, when no
// window lies under it, to the drag back end. The tracker finds targets in the registry that
// RegisterDragDrop fills, a map shared by threads under a mutex. CDataObject and CEnumFormatEtc
// own deep copies of the format records they keep. A thread must call OleInitialize before it
// registers a target or starts a drag.
const IID& IID_IDataObject = IDataObject::kIid;
const IID& IID_IEnumFORMATETC = IEnumFORMATETC::kIid;
const IID& IID_IDropTarget = IDropTarget::kIid;
const IID& IID_IDropSource = IDropSource::kIid;
const IID& IID_IDropTargetHelper = IDropTargetHelper::kIid;
const IID& IID_IDragSourceHelper = IDragSourceHelper::kIid;
const IID& IID_IDragSourceHelper2 = IDragSourceHelper2::kIid;
const CLSID CLSID_DragDropHelper{0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

namespace {

// Nesting depth of OleInitialize on this thread; RegisterDragDrop and DoDragDrop refuse to work
// while it is 0.
thread_local int t_oleInitialised = 0;

std::mutex g_targetsMutex;
// Call with g_targetsMutex held. Each entry owns one reference to its target, taken in
// RegisterDragDrop and given back in RevokeDragDrop.
std::map<HWND, IDropTarget*>& Targets()
{
    static std::map<HWND, IDropTarget*> targets;
    return targets;
}

// Not owned, and null when there is no back end, so uses of it in a drag test it first.
Detail::IDragBackEnd* g_dragBackEnd = nullptr;

// The registered target of the window or its nearest ancestor, with a reference for the caller.
IDropTarget* TargetFor(HWND window, HWND* registered)
{
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    // The walk starts at the window itself, so a child's own registration wins over its parent's.
    for (HWND at = window; at; at = GetAncestor(at, GA_PARENT)) {
        const auto found = Targets().find(at);
        if (found != Targets().end()) {
            // The reference is taken under the lock; otherwise another thread could revoke the
            // target and release it for the last time before the caller uses it.
            found->second->AddRef();
            *registered = at;
            return found->second;
        }
    }
    *registered = nullptr;
    return nullptr;
}

// The structure has a variable length: tdSize counts the header and the data behind it, so the
// copy goes by tdSize and not by sizeof. Returns null for no device, for a size too small to hold
// tdSize itself, and when memory runs out. The caller frees the result with CoTaskMemFree.
DVTARGETDEVICE* CopyTargetDevice(const DVTARGETDEVICE* device)
{
    if (!device || device->tdSize < sizeof(DWORD))
        return nullptr;
    auto* copy = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(device->tdSize));
    if (copy)
        std::memcpy(copy, device, device->tdSize);
    return copy;
}

// The plain assignment copies the ptd pointer, which is then replaced by a separate block, so both
// records can be freed independently.
FORMATETC CopyFormat(const FORMATETC& format)
{
    FORMATETC copy = format;
    copy.ptd = CopyTargetDevice(format.ptd);
    return copy;
}

// Builds the result in a local, so that *to stays untouched on failure. Memory and file names are
// duplicated, while streams and storages are shared through one more reference.
HRESULT CopyMedium(const STGMEDIUM& from, CLIPFORMAT format, STGMEDIUM* to)
{
    STGMEDIUM copy;
    copy.tymed = from.tymed;
    switch (from.tymed) {
    case TYMED_NULL:
        break;
    case TYMED_HGLOBAL:
    case TYMED_FILE:
        // File names take the same path because lpszFileName shares the union's storage with
        // hGlobal and is held in a global block here.
        copy.hGlobal = OleDuplicateData(from.hGlobal, format, 0);
        // A null source also gives a null copy, which is a valid empty medium; only a null copy of
        // a real handle means failure.
        if (from.hGlobal && !copy.hGlobal)
            return E_OUTOFMEMORY;
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        copy.pstm = from.pstm;
        if (copy.pstm)
            copy.pstm->AddRef();
        break;
    default:
        return DV_E_TYMED; // GDI and metafile handles are not the layer's to copy
    }
    copy.pUnkForRelease = from.pUnkForRelease;
    if (copy.pUnkForRelease)
        copy.pUnkForRelease->AddRef();
    *to = copy;
    return S_OK;
}

// Holds its own copy of the records, so it stays valid when the data object it came from changes
// or goes away. The invariant is m_position <= m_formats.size().
class CEnumFormatEtc final : public Detail::TComObject<IEnumFORMATETC>
{
public:
    CEnumFormatEtc(const FORMATETC* formats, UINT count, ULONG position) : m_position(position)
    {
        for (UINT i = 0; i < count; ++i)
            m_formats.push_back(CopyFormat(formats[i]));
    }
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        // The count may be left out only when one record is asked for, since S_OK or S_FALSE then
        // already tells whether it was delivered.
        if (!formats || (count > 1 && !fetched))
            return E_POINTER;
        // With 3 records and position 2, Next(2) delivers one record, sets *fetched to 1 and
        // returns S_FALSE. Each delivered record has its own ptd, which the caller frees.
        ULONG done = 0;
        while (done < count && m_position < m_formats.size())
            formats[done++] = CopyFormat(m_formats[m_position++]);
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Comparing with what is left, rather than adding first, keeps a huge count from wrapping
        // the position. With 3 records at position 2, Skip(2) stops at 3 and returns S_FALSE.
        const ULONG left = static_cast<ULONG>(m_formats.size()) - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** copy) override
    {
        // The clone copies the records again and starts at the current position, not at the
        // beginning.
        if (!copy)
            return E_POINTER;
        *copy = new CEnumFormatEtc(m_formats.data(), static_cast<UINT>(m_formats.size()), m_position);
        return S_OK;
    }

private:
    ~CEnumFormatEtc() override
    {
        for (FORMATETC& format : m_formats)
            CoTaskMemFree(format.ptd);
    }
    std::vector<FORMATETC> m_formats;
    ULONG m_position;
};

// Leaves out ptd and tymed: the target device plays no part in the match, and callers test the
// medium separately so that they can report DV_E_TYMED.
bool SameFormat(const FORMATETC& a, const FORMATETC& b)
{
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect && a.lindex == b.lindex;
}

// Keeps at most one item for each combination of cfFormat, dwAspect and lindex, because SetData
// replaces a matching one. Items own their target device and their medium.
class CDataObject final : public Detail::TComObject<IDataObject>
{
public:
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        // The query picks the error code; once it says S_OK, the loop below finds the same item
        // again. The caller gets a copy to release with ReleaseStgMedium, and the stored medium
        // stays here.
        const HRESULT found = QueryGetData(format);
        if (found != S_OK)
            return found;
        for (const Item& item : m_items)
            if (SameFormat(item.format, *format) && (item.format.tymed & format->tymed))
                return CopyMedium(item.medium, item.format.cfFormat, medium);
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format)
            return E_INVALIDARG;
        bool sameFormat = false;
        for (const Item& item : m_items) {
            if (!SameFormat(item.format, *format))
                continue;
            // The request's tymed is a set of acceptable media. For an item stored as
            // TYMED_HGLOBAL (1), a request of 5 matches (5 & 1 = 1), while TYMED_ISTREAM (4) gives
            // 0 and ends as DV_E_TYMED.
            if (item.format.tymed & format->tymed)
                return S_OK;
            sameFormat = true;
        }
        return sameFormat ? DV_E_TYMED : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override
    {
        if (!format || !canonical)
            return E_INVALIDARG;
        *canonical = *format;
        // Data here does not depend on a target device, so the canonical form has none. It also
        // keeps the two records from sharing one ptd block.
        canonical->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    // With release set, the object takes over the medium on success and the caller must no longer
    // free it; otherwise it stores a copy and the caller keeps the original.
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        Item item{CopyFormat(*format), STGMEDIUM()};
        // The record gets the medium's actual type, since the caller's format may name several;
        // QueryGetData relies on this.
        item.format.tymed = medium->tymed;
        if (release) {
            item.medium = *medium;
        } else if (const HRESULT copied = CopyMedium(*medium, format->cfFormat, &item.medium); FAILED(copied)) {
            CoTaskMemFree(item.format.ptd);
            return copied;
        }
        for (Item& existing : m_items)
            if (SameFormat(existing.format, item.format)) {
                // Item has no destructor, so the old contents are freed by hand before the plain
                // assignment moves ownership of the new ones into the slot.
                Free(existing);
                existing = item;
                return S_OK;
            }
        m_items.push_back(item);
        return S_OK;
    }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        if (direction != DATADIR_GET) {
            *enumerator = nullptr;
            return E_NOTIMPL;
        }
        // These records only borrow the items' ptd pointers and are not freed here; the enumerator
        // makes its own copies.
        std::vector<FORMATETC> formats;
        for (const Item& item : m_items)
            formats.push_back(item.format);
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), enumerator);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    struct Item
    {
        FORMATETC format;
        STGMEDIUM medium;
    };
    // Leaves format.ptd dangling, so the item must be overwritten or discarded right after.
    static void Free(Item& item)
    {
        CoTaskMemFree(item.format.ptd);
        ReleaseStgMedium(&item.medium);
    }
    ~CDataObject() override
    {
        for (Item& item : m_items)
            Free(item);
    }
    std::vector<Item> m_items;
};

} // namespace

// Each call also enters COM once, matched by the CoUninitialize in OleUninitialize. The first call
// on a thread returns S_OK, nested ones S_FALSE.
HRESULT OleInitialize(void*)
{
    CoInitialize(nullptr);
    return t_oleInitialised++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize()
{
    // A surplus call does nothing, which keeps the count from going negative and COM calls in
    // balance.
    if (t_oleInitialised > 0) {
        --t_oleInitialised;
        CoUninitialize();
    }
}

HRESULT RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(window))
        return DRAGDROP_E_INVALIDHWND;
    if (t_oleInitialised == 0)
        return CO_E_NOTINITIALIZED;
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    // emplace leaves an existing entry alone, so a second registration fails without disturbing
    // the first target or taking a reference.
    if (!Targets().emplace(window, target).second)
        return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    return S_OK;
}

HRESULT RevokeDragDrop(HWND window)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_targetsMutex);
        const auto found = Targets().find(window);
        if (found == Targets().end())
            return DRAGDROP_E_NOTREGISTERED;
        target = found->second;
        Targets().erase(found);
    }
    // Released outside the lock: this may destroy the target, and a destructor that came back to
    // the registry would deadlock on the non-recursive mutex.
    target->Release();
    return S_OK;
}

// Copies the block byte for byte whatever the format; the format and the flags are not used.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT, UINT)
{
    if (!source)
        return nullptr;
    const SIZE_T size = GlobalSize(source);
    const void* bytes = GlobalLock(source);
    if (!bytes)
        return nullptr;
    HGLOBAL copy = Detail::GlobalFromBytes(bytes, size);
    GlobalUnlock(source);
    return copy;
}

// The medium is reset to empty at the end, so that releasing the same structure a second time does
// nothing.
void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
        case TYMED_FILE: // a file name in a block of the layer's
            GlobalFree(medium->hGlobal);
            break;
        case TYMED_ISTREAM:
        case TYMED_ISTORAGE:
            if (medium->pstm)
                medium->pstm->Release();
            break;
        default:
            break;
        }
    }
    *medium = STGMEDIUM();
}

HRESULT SHCreateStdEnumFmtEtc(UINT count, const FORMATETC* formats, IEnumFORMATETC** enumerator)
{
    if (!enumerator || (count > 0 && !formats))
        return E_INVALIDARG;
    *enumerator = new CEnumFormatEtc(formats, count, 0);
    return S_OK;
}

namespace Detail {

HRESULT CreateDataObject(IDataObject** object)
{
    if (!object)
        return E_POINTER;
    *object = new CDataObject;
    return S_OK;
}

// GetKeyState returns a negative value while a key is down, since the high bit is the pressed
// state. Left button and Control together give MK_LBUTTON | MK_CONTROL.
DWORD CurrentDragKeyState()
{
    DWORD keys = 0;
    const struct
    {
        int key;
        DWORD flag;
    } map[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
               {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT}};
    for (const auto& entry : map)
        if (GetKeyState(entry.key) < 0)
            keys |= entry.flag;
    return keys;
}

CDropTargetTracker::CDropTargetTracker(IDataObject* data) : m_data(data)
{
    if (m_data)
        m_data->AddRef();
}

CDropTargetTracker::~CDropTargetTracker()
{
    // Leave comes first, so that a target still entered gets its DragLeave while the data object
    // is still referenced.
    Leave();
    if (m_data)
        m_data->Release();
}

// The effect goes in as the allowed set and the target narrows it. With allowed = 3 (copy and
// move), an answer of DROPEFFECT_LINK (4) is masked to 0, which is DROPEFFECT_NONE.
DWORD CDropTargetTracker::Over(POINT screen, DWORD keyState, DWORD allowed)
{
    HWND window = nullptr;
    IDropTarget* target = TargetFor(WindowFromPoint(screen), &window);
    const POINTL point{screen.x, screen.y};
    DWORD effect = allowed;
    if (target && target == m_target) {
        // The tracker already holds a reference from when it entered this target, so the one from
        // the lookup is given back.
        target->Release();
        m_target->DragOver(keyState, point, &effect);
        return effect & allowed;
    }
    // The old target hears DragLeave before the new one hears DragEnter.
    Leave();
    if (!target)
        return DROPEFFECT_NONE;
    // The reference from TargetFor passes to m_target here; Leave or Drop releases it.
    m_target = target;
    m_window = window;
    m_target->DragEnter(m_data, keyState, point, &effect);
    return effect & allowed;
}

void CDropTargetTracker::Leave()
{
    if (!m_target)
        return;
    // The members are cleared before the callback, so that a nested call to Leave finds nothing
    // and the target is left and released once.
    IDropTarget* target = m_target;
    m_target = nullptr;
    m_window = nullptr;
    target->DragLeave();
    target->Release();
}

DWORD CDropTargetTracker::Drop(POINT screen, DWORD keyState, DWORD allowed)
{
    // The target the pointer was last over takes the drop, as its last answer promised.
    if (!m_target)
        return DROPEFFECT_NONE;
    // Drop takes the place of DragLeave. Clearing the members first means that neither a later
    // Leave nor the destructor notifies this target again.
    IDropTarget* target = m_target;
    m_target = nullptr;
    m_window = nullptr;
    DWORD effect = allowed;
    target->Drop(m_data, keyState, POINTL{screen.x, screen.y}, &effect);
    target->Release();
    return effect & allowed;
}

// Takes no ownership; the previous back end is returned so that the caller can put it back.
IDragBackEnd* SetDragBackEnd(IDragBackEnd* backEnd)
{
    IDragBackEnd* previous = g_dragBackEnd;
    g_dragBackEnd = backEnd;
    return previous;
}

} // namespace Detail

namespace {

constexpr const char* kDragWindowClass = "Tessik::Win::DragTracker";

// State of one DoDragDrop call. It lives on that function's stack, and the drag window reaches it
// through GWLP_USERDATA.
struct DragSession
{
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    DWORD allowed = 0;
    Detail::CDropTargetTracker* tracker = nullptr;
    bool escape = false;
    // True while the drag is offered to the back end, which is then owed a ForeignLeave or a
    // ForeignDrop.
    bool foreign = false;
    bool done = false;
    // Set while Evaluate runs. Callbacks may pump messages that lead back into Evaluate, and such
    // nested calls return at once.
    bool evaluating = false;
    HRESULT result = DRAGDROP_S_CANCEL;
    // The last answer of the target while the drag runs, then the final effect for the caller. It
    // starts as none, so a drop before any target has answered delivers nothing.
    DWORD effect = DROPEFFECT_NONE;

    void LeaveAll()
    {
        tracker->Leave();
        if (foreign && g_dragBackEnd)
            g_dragBackEnd->ForeignLeave();
        foreign = false;
    }

    // Only records the outcome; the caller must already have told the target or the back end that
    // the drag left or dropped.
    void Finish(HRESULT with, DWORD finalEffect)
    {
        done = true;
        result = with;
        effect = finalEffect;
    }

    DWORD MoveTo(POINT point, DWORD keys)
    {
        // The layer's own windows come first. Without a back end, a point outside them also goes
        // to the tracker, which finds no target, leaves the old one and answers none.
        if (WindowFromPoint(point) || !g_dragBackEnd) {
            if (foreign && g_dragBackEnd)
                g_dragBackEnd->ForeignLeave();
            foreign = false;
            return tracker->Over(point, keys, allowed);
        }
        // The target inside the layer is left before the other side is offered the drag, so that
        // the two are not entered at once.
        tracker->Leave();
        foreign = true;
        return g_dragBackEnd->ForeignOver(data, point, keys, allowed) & allowed;
    }

    // After each input: the source decides, the target under the pointer answers.
    void Evaluate()
    {
        if (done || evaluating)
            return;
        evaluating = true;
        const DWORD keys = Detail::CurrentDragKeyState();
        POINT point;
        GetCursorPos(&point);
        // The source is asked before the target, so on a drop or a cancel the target gets no
        // further DragOver.
        const HRESULT decision = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (decision == S_OK) {
            effect = MoveTo(point, keys);
            // The source may set its own cursor; the standard ones are used only when it asks for
            // them.
            if (source->GiveFeedback(effect) == DRAGDROP_S_USEDEFAULTCURSORS)
                SetCursor(LoadCursorA(nullptr, effect == DROPEFFECT_NONE ? IDC_NO : IDC_ARROW));
        } else if (decision == DRAGDROP_S_DROP) {
            DWORD dropped = DROPEFFECT_NONE;
            // A target that last refused gets a leave instead of a drop. The result is still
            // DRAGDROP_S_DROP, with no effect.
            if (effect == DROPEFFECT_NONE)
                LeaveAll();
            else if (foreign && g_dragBackEnd)
                dropped = g_dragBackEnd->ForeignDrop(data, point, keys, allowed) & allowed;
            else
                dropped = tracker->Drop(point, keys, allowed);
            // ForeignDrop has ended the offer, so no ForeignLeave may follow.
            foreign = false;
            Finish(DRAGDROP_S_DROP, dropped);
        } else {
            // Reached for a cancel and also for any error code from the source, which becomes
            // DoDragDrop's result.
            LeaveAll();
            Finish(decision == DRAGDROP_S_CANCEL ? DRAGDROP_S_CANCEL : decision, DROPEFFECT_NONE);
        }
        evaluating = false;
    }
};

LRESULT DragWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while the window is being created and after DoDragDrop has detached the session.
    auto* session = reinterpret_cast<DragSession*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!session)
        return DefWindowProcA(window, message, wParam, lParam);
    // The message's own coordinates are not needed, since Evaluate reads the cursor position and
    // the keys itself.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        session->Evaluate();
        return 0;
    }
    // lParam names the window that gains the capture. Losing it to another window means that mouse
    // input no longer arrives here, so the drag is cancelled.
    if (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != window && !session->done) {
        session->LeaveAll();
        session->Finish(DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool IsKeyMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// The window has no size and no WS_VISIBLE style: it exists to hold the capture and the session
// pointer.
HWND CreateDragWindow()
{
    Detail::RegisterShellClass(kDragWindowClass, DragWindowProc);
    return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kDragWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr);
}

} // namespace

// Runs a modal loop and returns only when the session is done. The source gets no reference here,
// so the caller must keep it alive throughout.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (t_oleInitialised == 0)
        return CO_E_NOTINITIALIZED;
    HWND window = CreateDragWindow();
    if (!window)
        return E_OUTOFMEMORY;
    Detail::CDropTargetTracker tracker(data);
    DragSession session;
    session.data = data;
    session.source = source;
    session.allowed = allowed;
    session.tracker = &tracker;
    // Attached before SetCapture, so that the first captured mouse message already finds the
    // session.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
    const HCURSOR cursor = GetCursor();
    SetCapture(window);
    // Evaluated once before waiting, so that a target already under the pointer is entered without
    // any further input.
    session.Evaluate();
    MSG msg;
    while (!session.done) {
        // Checked on every pass, because a dispatched message or a callback may have destroyed the
        // window or moved the capture.
        if (!IsWindow(window) || GetCapture() != window) {
            session.LeaveAll();
            session.Finish(DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
            break;
        }
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit message was removed from the queue, so it is posted again for the outer
            // message loop to end on.
            PostQuitMessage(static_cast<int>(msg.wParam));
            session.LeaveAll();
            session.Finish(DRAGDROP_S_CANCEL, DROPEFFECT_NONE);
            break;
        }
        // Keys belong to the drag: Escape cancels, modifiers change the effect.
        if (IsKeyMessage(msg.message)) {
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE)
                session.escape = true;
            // Any key message leads to an evaluation, so pressing or letting go of Control changes
            // the effect without a mouse move.
            session.Evaluate();
            continue;
        }
        DispatchMessageW(&msg);
    }
    // Detached before the capture and the window go, so that the messages these steps cause no
    // longer reach the session.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (GetCapture() == window)
        ReleaseCapture();
    DestroyWindow(window);
    SetCursor(cursor);
    *effect = session.effect;
    return session.result;
}

// Runs its own message loop with the mouse captured. Besides the documented endings, losing the
// capture or a WM_QUIT also gives FALSE.
BOOL DragDetect(HWND window, POINT point)
{
    if (!IsWindow(window) || GetKeyState(VK_LBUTTON) >= 0)
        return FALSE;
    // With a width of 4 the half is 2: for point.x = 100, positions 98 to 102 are still inside and
    // 103 starts a drag.
    const int halfWidth = GetSystemMetrics(SM_CXDRAG) / 2;
    const int halfHeight = GetSystemMetrics(SM_CYDRAG) / 2;
    SetCapture(window);
    BOOL dragged = FALSE;
    MSG msg;
    for (;;) {
        if (GetCapture() != window)
            break;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            POINT at;
            // A mouse message carries client coordinates, while the point is in screen
            // coordinates, so the cursor position is used.
            GetCursorPos(&at);
            if (at.x < point.x - halfWidth || at.x > point.x + halfWidth || at.y < point.y - halfHeight ||
                at.y > point.y + halfHeight) {
                dragged = TRUE;
                break;
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        // Other keys and mouse messages are swallowed while the outcome is open; the rest, such as
        // painting, is dispatched.
        if (IsKeyMessage(msg.message) || (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
            continue;
        DispatchMessageW(&msg);
    }
    // If another window has taken the capture meanwhile, it keeps it.
    if (GetCapture() == window)
        ReleaseCapture();
    return dragged;
}

} // namespace Tessik::Win
