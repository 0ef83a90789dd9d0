// Drags of ours that leave the layer's windows: offered to the XDND-aware window under the pointer with
// our data object's formats, which we serve from XdndSelection while the drag lasts.
#include "platform/win/x11/Connection.h"

#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace Tessik::Win::X11::Detail {

// Acts as the source side of XDND for a drag that has left the layer's own windows. ForeignOver
// finds the window under the pointer, sends enter and position messages and waits for its status;
// ForeignLeave and ForeignDrop end the exchange with that target. The state sits in
// connection.drag between calls: Begin creates it on the first move and takes XdndSelection, and
// DragSourceContent hands its formats and a reader to whoever answers requests for that selection.
// ForeignDrop depends on the target and effect left by the last ForeignOver, so a drop without an
// accepted position yields no effect.
struct DragState
{
    // An owned reference: Begin calls AddRef and the destructor releases it, so the object lives
    // as long as any holder of this state.
    IDataObject* data = nullptr;
    std::vector<UINT> formats;
    std::vector<Atom> types;
    ::Window target = 0;
    // The last status answer, already masked with the allowed effects; ForeignDrop refuses to drop
    // while it is zero.
    DWORD effect = DROPEFFECT_NONE;

    ~DragState()
    {
        if (data)
            data->Release();
    }
};

namespace {

// Answers from the target come within this, or the target counts as refusing.
constexpr int kStatusTimeoutMs = 1000;
// Longer than the status wait because the target reads our data before it reports that it has
// finished.
constexpr int kFinishTimeoutMs = 3000;

// Keeps the formats offered as global memory, the one medium ReadData asks for. An object that
// cannot be enumerated gives an empty list.
std::vector<UINT> FormatsOf(IDataObject* data)
{
    std::vector<UINT> formats;
    IEnumFORMATETC* enumerator = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &enumerator) != S_OK || !enumerator)
        return formats;
    FORMATETC record;
    ULONG fetched = 0;
    while (enumerator->Next(1, &record, &fetched) == S_OK && fetched == 1)
        if (record.tymed & TYMED_HGLOBAL)
            formats.push_back(record.cfFormat);
    enumerator->Release();
    return formats;
}

// Copies the block's bytes out before the medium is released, so the result does not depend on the
// data object. A refused format or another medium gives an empty vector, which looks the same as
// empty data.
std::vector<unsigned char> ReadData(IDataObject* data, UINT format)
{
    std::vector<unsigned char> bytes;
    FORMATETC record{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    if (data->GetData(&record, &medium) != S_OK)
        return bytes;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const auto* begin = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
        if (begin)
            bytes.assign(begin, begin + GlobalSize(medium.hGlobal));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return bytes;
}

// Maps the layer's formats to X types in the order of the data object, without duplicates. CF_TEXT
// and CF_UNICODETEXT lead to the same two text types, so an object with files and both text
// formats offers three types, not five. Registered formats travel under their own name; other
// formats are not offered.
std::vector<Atom> TypesOf(Connection& connection, const std::vector<UINT>& formats)
{
    std::vector<Atom> types;
    auto add = [&](Atom atom) {
        if (std::find(types.begin(), types.end(), atom) == types.end())
            types.push_back(atom);
    };
    for (UINT format : formats) {
        if (format == CF_HDROP) {
            add(connection.atoms.uriList);
        } else if (format == CF_TEXT || format == CF_UNICODETEXT) {
            add(connection.atoms.utf8String);
            add(connection.atoms.textPlainUtf8);
        } else if (format >= kFirstRegisteredClipboardFormat) {
            char name[256] = {};
            if (GetClipboardFormatNameA(format, name, sizeof name) > 0)
                add(XInternAtom(connection.display, name, False));
        }
    }
    return types;
}

// The XDND-aware window under a screen point (the top-level of another program), 0 for none.
::Window AwareWindowAt(Connection& connection, POINT screen)
{
    ::Window current = connection.root;
    // Descends from the root through the child under the point, since a window manager's frame may
    // lie above the window that carries the property. The first window with XdndAware wins, and
    // the depth limit bounds the number of round trips.
    for (int depth = 0; depth < 16; ++depth) {
        ::Window child = 0;
        int x = 0, y = 0;
        // A zero child means nothing lies deeper at this point, so no aware window was found.
        if (!XTranslateCoordinates(connection.display, connection.root, current, screen.x, screen.y, &x, &y, &child) ||
            !child)
            return 0;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The call also succeeds when the property is missing, so the returned data pointer is
        // what tells that the window is aware.
        if (XGetWindowProperty(connection.display, child, connection.atoms.xdndAware, 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            XFree(data);
            // Our own windows take drags in the layer.
            return connection.byXid.count(child) ? 0 : child;
        }
        current = child;
    }
    return 0;
}

// The sender is the window that Begin makes owner of XdndSelection, and targets address their
// status and finished messages to it.
void Send(Connection& connection, ::Window to, Atom type, long l1, long l2, long l3, long l4)
{
    SendXdndMessage(connection, connection.selectionWindow, to, type, l1, l2, l3, l4);
}

// XDND proposes a single action, so a set of allowed effects is reduced in the order copy, move,
// link: copy and move together propose copy.
Atom ActionOf(const Atoms& atoms, DWORD allowed)
{
    if (allowed & DROPEFFECT_COPY)
        return atoms.xdndActionCopy;
    if (allowed & DROPEFFECT_MOVE)
        return atoms.xdndActionMove;
    if (allowed & DROPEFFECT_LINK)
        return atoms.xdndActionLink;
    return None;
}

// An action other than move, link or None counts as copy, so a target answering with an action of
// its own still gets a usable effect.
DWORD EffectOf(const Atoms& atoms, Atom action)
{
    if (action == atoms.xdndActionMove)
        return DROPEFFECT_MOVE;
    if (action == atoms.xdndActionLink)
        return DROPEFFECT_LINK;
    return action == None ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

void SendEnter(Connection& connection, DragState& drag)
{
    const std::vector<Atom>& types = drag.types;
    // The enter message has room for three types. With four or more, bit 0 of its flags is set and
    // the full list goes into a property on the source window, written before the message so that
    // the target finds it. Xlib takes 32-bit property items as an array of long, hence the
    // conversion.
    if (types.size() > 3)
        XChangeProperty(connection.display, connection.selectionWindow, connection.atoms.xdndTypeList, XA_ATOM, 32,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(std::vector<long>(types.begin(), types.end()).data()),
                        static_cast<int>(types.size()));
    auto type = [&](std::size_t i) { return i < types.size() ? static_cast<long>(types[i]) : 0L; };
    // The top byte carries protocol version 5. Unused type slots are zero.
    Send(connection, drag.target, connection.atoms.xdndEnter, (5L << 24) | (types.size() > 3 ? 1L : 0L), type(0),
         type(1), type(2));
}

class CX11Drag : public Tessik::Win::Detail::IDragBackEnd
{
public:
    DWORD ForeignOver(IDataObject* data, POINT screen, DWORD, DWORD allowed) override
    {
        Connection* connection = Current();
        if (!connection || connection->dead || !data)
            return DROPEFFECT_NONE;
        ErrorScope scope(connection);
        DragState& drag = Begin(*connection, data);
        const ::Window target = AwareWindowAt(*connection, screen);
        // The old target must get its leave and the new one its enter before any position. The old
        // effect is cleared as well, because it was another window's answer.
        if (target != drag.target) {
            if (drag.target)
                Send(*connection, drag.target, connection->atoms.xdndLeave, 0, 0, 0, 0);
            drag.target = target;
            drag.effect = DROPEFFECT_NONE;
            if (target)
                SendEnter(*connection, drag);
        }
        if (!target)
            return DROPEFFECT_NONE;
        // Both root coordinates share one long, x in the upper half: x 300 and y 200 give 300 *
        // 65536 + 200 = 19661000.
        Send(*connection, target, connection->atoms.xdndPosition, 0,
             (static_cast<long>(screen.x) << 16) | (screen.y & 0xFFFF), static_cast<long>(connection->lastEventTime),
             static_cast<long>(ActionOf(connection->atoms, allowed)));
        const Atoms& atoms = connection->atoms;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStatusTimeoutMs);
        // Cleared before the wait, so a target that does not answer in time counts as refusing
        // even if it accepted the previous position.
        drag.effect = DROPEFFECT_NONE;
        // Comparing the sender keeps a late status from a window the pointer has already left from
        // being taken for this target's answer.
        WaitFor(*connection, deadline, [&](XEvent& event) {
            if (event.type != ClientMessage || event.xclient.message_type != atoms.xdndStatus ||
                static_cast<::Window>(event.xclient.data.l[0]) != target)
                return false;
            // Bit 0 says whether the target accepts. Its action is masked with what the source
            // allows: copy answered to a drag that allows just move gives 1 & 2 = 0, a refusal.
            drag.effect = (event.xclient.data.l[1] & 1)
                              ? EffectOf(atoms, static_cast<Atom>(event.xclient.data.l[4])) & allowed
                              : DROPEFFECT_NONE;
            return true;
        });
        return drag.effect;
    }

    void ForeignLeave() override
    {
        Connection* connection = Current();
        if (!connection || !connection->drag || !connection->drag->target)
            return;
        ErrorScope scope(connection);
        Send(*connection, connection->drag->target, connection->atoms.xdndLeave, 0, 0, 0, 0);
        // The state and the selection stay for a return of the same drag; with the target at zero,
        // the next ForeignOver sends a new enter.
        connection->drag->target = 0;
    }

    DWORD ForeignDrop(IDataObject*, POINT, DWORD, DWORD allowed) override
    {
        Connection* connection = Current();
        if (!connection || !connection->drag)
            return DROPEFFECT_NONE;
        ErrorScope scope(connection);
        // This reference keeps the state alive through the wait and past the reset of
        // connection->drag.
        std::shared_ptr<DragState> drag = connection->drag;
        // Without an accepted position there is nothing to drop: a target that refused is sent a
        // leave instead, and the drag ends.
        if (!drag->target || !drag->effect) {
            ForeignLeave();
            connection->drag.reset();
            return DROPEFFECT_NONE;
        }
        Send(*connection, drag->target, connection->atoms.xdndDrop, 0, static_cast<long>(connection->lastEventTime), 0,
             0);
        const Atoms& atoms = connection->atoms;
        DWORD effect = DROPEFFECT_NONE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishTimeoutMs);
        // The target fetches our data meanwhile: the wait serves it.
        WaitFor(*connection, deadline, [&](XEvent& event) {
            if (event.type != ClientMessage || event.xclient.message_type != atoms.xdndFinished ||
                static_cast<::Window>(event.xclient.data.l[0]) != drag->target)
                return false;
            effect = (event.xclient.data.l[1] & 1) ? EffectOf(atoms, static_cast<Atom>(event.xclient.data.l[2]))
                                                   : DROPEFFECT_NONE;
            // A target may report success without naming an action; the effect from its last
            // status then stands.
            if (effect == DROPEFFECT_NONE && (event.xclient.data.l[1] & 1))
                effect = drag->effect;
            return true;
        });
        // From here DragSourceContent finds no drag. It has to come after the wait, during which
        // the target still requests the data.
        connection->drag.reset();
        return effect & allowed;
    }

private:
    DragState& Begin(Connection& connection, IDataObject* data)
    {
        // The object's address identifies the drag. The reference held by the state keeps that
        // address from being reused by another object while it is compared.
        if (!connection.drag || connection.drag->data != data) {
            auto drag = std::make_shared<DragState>();
            data->AddRef();
            drag->data = data;
            drag->formats = FormatsOf(data);
            drag->types = TypesOf(connection, drag->formats);
            XSetSelectionOwner(connection.display, connection.atoms.xdndSelection, connection.selectionWindow,
                               connection.lastEventTime);
            // Replaces the state of an earlier drag, which releases its data object unless a
            // reader still holds it.
            connection.drag = std::move(drag);
        }
        return *connection.drag;
    }
};

} // namespace

bool DragSourceContent(Connection& connection, ContentSource* source)
{
    std::shared_ptr<DragState> drag = connection.drag;
    if (!drag || !drag->data)
        return false;
    source->formats = drag->formats;
    // The reader captures the shared state, so it can still read the data after the drag has been
    // reset.
    source->read = [drag](UINT format) { return ReadData(drag->data, format); };
    return true;
}

void InstallDrag()
{
    // Static, so the pointer handed to the layer stays valid after this function returns.
    static CX11Drag drag;
    Tessik::Win::Detail::SetDragBackEnd(&drag);
}

} // namespace Tessik::Win::X11::Detail
