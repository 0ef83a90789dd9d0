// Drops from other programs through XDND: files (text/uri-list) and text reach the layer's drop targets
// as a data object, through the same tracker the layer's own drags use.
#include "platform/win/x11/Connection.h"

#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace Tessik::Win::X11::Detail {

// Receives XDND drags from other programs and replays them on the layer's drop targets.
// HandleDropEvent dispatches the client messages: Enter records the source and its types in
// connection.drop, the first Position reads the data and builds a tracker over it, and later
// positions, a leave or a drop go to that tracker. Position and Drop ignore a message whose source
// is not the one that entered. Position answers with a status and Drop with a finished message,
// which lets the source continue.
struct DropState
{
    ::Window source = 0;
    ::Window target = 0;
    long version = 0;
    std::vector<Atom> types;
    // An owned reference, null until the first position and also afterwards if the object could
    // not be created.
    IDataObject* data = nullptr;
    std::unique_ptr<Tessik::Win::Detail::CDropTargetTracker> tracker;
    POINT point{};
    DWORD allowed = DROPEFFECT_COPY;
    // Set at the start of the first read, so a source whose data could not be read is not asked
    // again at each position.
    bool fetched = false;
    // True while FetchData runs; HandleDropEvent then swallows XDND messages, so the state is not
    // replaced or dropped halfway through the read.
    bool busy = false;

    ~DropState()
    {
        // The tracker was built over the data object, so it goes before the reference to that
        // object is released.
        tracker.reset();
        if (data)
            data->Release();
    }
};

namespace {

// A long, because Xlib reads 32-bit property items through a pointer to long and MarkDropSite
// passes this constant's address.
constexpr long kXdndVersion = 5;

// With TRUE the data object takes over the block when SetData succeeds; otherwise the block is
// still ours and is freed here.
void SetGlobal(IDataObject* data, UINT format, const void* bytes, std::size_t size)
{
    FORMATETC record{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = Tessik::Win::Detail::GlobalFromBytes(bytes, size);
    if (medium.hGlobal && data->SetData(&record, &medium, TRUE) != S_OK)
        GlobalFree(medium.hGlobal);
}

bool Offers(const DropState& drop, Atom type)
{
    return std::find(drop.types.begin(), drop.types.end(), type) != drop.types.end();
}

// What the source offers, as the layer's formats, read once with the position's time.
void FetchData(Connection& connection, DropState& drop, Time time)
{
    drop.fetched = true;
    // Without a data object there is no tracker either: positions are then answered as refused and
    // a drop finishes without effect.
    if (Tessik::Win::Detail::CreateDataObject(&drop.data) != S_OK)
        return;
    const Atoms& atoms = connection.atoms;
    std::vector<unsigned char> bytes;
    Atom type = 0;
    int format = 0;
    if (Offers(drop, atoms.uriList) &&
        FetchSelection(connection, atoms.xdndSelection, atoms.uriList, time, &bytes, &type, &format)) {
        // A list that yields no paths adds no CF_HDROP, so targets do not see an empty file drop.
        const std::vector<std::string> paths = PathsOfUriList(std::string(bytes.begin(), bytes.end()));
        if (HGLOBAL block = paths.empty() ? nullptr : Tessik::Win::Detail::MakeDropFiles(paths)) {
            FORMATETC record{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium;
            medium.tymed = TYMED_HGLOBAL;
            medium.hGlobal = block;
            if (drop.data->SetData(&record, &medium, TRUE) != S_OK)
                GlobalFree(block);
        }
    }
    // The types are tried in order of preference and the first one that can be read supplies both
    // text formats. A type that is offered but fails to arrive falls through to the next.
    for (Atom text : {atoms.utf8String, atoms.textPlainUtf8, atoms.textPlain}) {
        if (!Offers(drop, text) || !FetchSelection(connection, atoms.xdndSelection, text, time, &bytes, &type, &format))
            continue;
        // Text ends at the first zero byte if the source sent one. The terminator is then added
        // back for the layer: "abc" is stored as 4 bytes.
        const std::string utf8(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
        SetGlobal(drop.data, CF_TEXT, utf8.c_str(), utf8.size() + 1);
        const std::vector<unsigned char> wide = Utf16WithZero(utf8);
        SetGlobal(drop.data, CF_UNICODETEXT, wide.data(), wide.size());
        break;
    }
    drop.tracker = std::make_unique<Tessik::Win::Detail::CDropTargetTracker>(drop.data);
}

// An unknown or missing action counts as copy, unlike EffectOf on the drag side, where None means
// no effect.
DWORD EffectOfAction(const Atoms& atoms, Atom action)
{
    if (action == atoms.xdndActionMove)
        return DROPEFFECT_MOVE;
    if (action == atoms.xdndActionLink)
        return DROPEFFECT_LINK;
    return DROPEFFECT_COPY;
}

// Names one action when several effects are set, copy before move before link; a zero effect gives
// None, which goes with a refusal.
Atom ActionOfEffect(const Atoms& atoms, DWORD effect)
{
    if (effect & DROPEFFECT_COPY)
        return atoms.xdndActionCopy;
    if (effect & DROPEFFECT_MOVE)
        return atoms.xdndActionMove;
    if (effect & DROPEFFECT_LINK)
        return atoms.xdndActionLink;
    return None;
}

void Enter(Connection& connection, const XClientMessageEvent& message)
{
    // A new enter can arrive while an earlier drag is still open, so the target under that drag is
    // told it has left before the state is replaced.
    if (connection.drop && connection.drop->tracker)
        connection.drop->tracker->Leave();
    auto drop = std::make_shared<DropState>();
    drop->source = static_cast<::Window>(message.data.l[0]);
    drop->target = message.window;
    // The version is in the top byte and bit 0 announces a type list: 0x05000001 means version 5
    // with more than three types.
    drop->version = message.data.l[1] >> 24;
    if (message.data.l[1] & 1) {
        // More than three types: the source's list.
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* list = nullptr;
        // The length counts 32-bit units, so at most 1024 types are read.
        if (XGetWindowProperty(connection.display, drop->source, connection.atoms.xdndTypeList, 0, 1024, False, XA_ATOM,
                               &type, &format, &count, &after, &list) == Success &&
            list) {
            // Xlib delivers 32-bit property items as long, whatever the size of long on the
            // platform.
            const auto* atoms = reinterpret_cast<const long*>(list);
            for (unsigned long i = 0; i < count; ++i)
                drop->types.push_back(static_cast<Atom>(atoms[i]));
            XFree(list);
        }
    } else {
        // The message itself carries up to three types; zero marks an empty slot.
        for (int i = 2; i < 5; ++i)
            if (message.data.l[i])
                drop->types.push_back(static_cast<Atom>(message.data.l[i]));
    }
    connection.drop = std::move(drop);
}

void Position(Connection& connection, const XClientMessageEvent& message)
{
    // A reference of its own keeps the state valid through the read and the call into the drop
    // target, even if connection.drop changes meanwhile.
    std::shared_ptr<DropState> drop = connection.drop;
    if (!drop || drop->source != static_cast<::Window>(message.data.l[0]))
        return;
    // Undoes the packing of the position message: 19661000 gives x 300 and y 200, in root
    // coordinates.
    drop->point =
        POINT{static_cast<LONG>((message.data.l[2] >> 16) & 0xFFFF), static_cast<LONG>(message.data.l[2] & 0xFFFF)};
    const Time time = static_cast<Time>(message.data.l[3]);
    // Copy is added to whatever the source proposes, so a target that can just copy may also
    // accept a proposed move: 2 | 1 = 3.
    drop->allowed = EffectOfAction(connection.atoms, static_cast<Atom>(message.data.l[4])) | DROPEFFECT_COPY;
    if (!drop->fetched) {
        drop->busy = true;
        FetchData(connection, *drop, time);
        drop->busy = false;
    }
    DWORD effect = DROPEFFECT_NONE;
    if (drop->tracker)
        effect = drop->tracker->Over(drop->point, Tessik::Win::Detail::CurrentDragKeyState(), drop->allowed);
    // Accepted or not, and please send every position: the targets are smaller than our window.
    SendXdndMessage(connection, drop->target, drop->source, connection.atoms.xdndStatus, (effect ? 1L : 0L) | 2L, 0, 0,
                    static_cast<long>(ActionOfEffect(connection.atoms, effect)));
}

void Drop(Connection& connection, const XClientMessageEvent& message)
{
    std::shared_ptr<DropState> drop = connection.drop;
    if (!drop || drop->source != static_cast<::Window>(message.data.l[0]))
        return;
    // Taken off the connection before the target runs, so an enter that arrives during the drop
    // starts a fresh state; the local reference keeps this one alive until the answer is sent.
    connection.drop.reset();
    DWORD effect = DROPEFFECT_NONE;
    if (drop->tracker)
        effect = drop->tracker->Drop(drop->point, Tessik::Win::Detail::CurrentDragKeyState(), drop->allowed);
    // Sent after the target has returned, and also when nothing accepted the drop, so that the
    // source need not wait for its timeout.
    SendXdndMessage(connection, drop->target, drop->source, connection.atoms.xdndFinished, effect ? 1L : 0L,
                    static_cast<long>(ActionOfEffect(connection.atoms, effect)), 0, 0);
}

} // namespace

// Shared by both directions. The first data item names the sender, which the receiver uses to
// match the message to its drag, and the flush sends it out without waiting for another X call.
void SendXdndMessage(Connection& connection, ::Window from, ::Window to, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(from);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(connection.display, to, False, NoEventMask, &event);
    XFlush(connection.display);
}

// Other programs look for this property before they send any XDND message, so a window without it
// gets no drops from them.
void MarkDropSite(Connection& connection, ::Window window)
{
    XChangeProperty(connection.display, window, connection.atoms.xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&kXdndVersion), 1);
}

// Returns true when the message was consumed. Status and finished messages answer our own drags,
// so they are left to others by returning false.
bool HandleDropEvent(Connection& connection, XEvent& event)
{
    if (event.type != ClientMessage)
        return false;
    const XClientMessageEvent& message = event.xclient;
    const Atoms& atoms = connection.atoms;
    const Atom type = message.message_type;
    if (type != atoms.xdndEnter && type != atoms.xdndPosition && type != atoms.xdndLeave && type != atoms.xdndDrop)
        return false;
    // A message that arrives while we read the source's data waits for the source to send it again.
    if (connection.drop && connection.drop->busy)
        return true;
    if (type == atoms.xdndEnter) {
        Enter(connection, message);
    } else if (type == atoms.xdndPosition) {
        Position(connection, message);
    } else if (type == atoms.xdndLeave) {
        // The target must hear of the leave before the reset destroys the tracker.
        if (connection.drop && connection.drop->tracker)
            connection.drop->tracker->Leave();
        connection.drop.reset();
    } else {
        Drop(connection, message);
    }
    return true;
}

} // namespace Tessik::Win::X11::Detail
