// The layer's clipboard on the desktop's CLIPBOARD selection: we own it when the layer's content
// changes and serve other programs' requests from the pump (TARGETS, UTF-8 text, file lists as
// text/uri-list, an atom per registered format; INCR for large answers); while another program owns
// it, the layer reads through us with a bounded wait that keeps handling X events.
#include "platform/win/x11/Connection.h"

#include "platform/win/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <poll.h>

namespace Tessik::Win::X11::Detail {

namespace {

// Answers above this go in pieces of kIncrementalChunk.
constexpr std::size_t kIncrementalThreshold = 256 * 1024;
// Transfers that are already running read this for each piece, so it must stay above zero: a piece
// of size zero tells the requestor that the content is complete.
constexpr std::size_t kIncrementalChunk = 64 * 1024;
// How long a read of another program's clipboard may take.
constexpr int kFetchTimeoutMs = 3000;
// Registered formats are numbered from 0xC000 without gaps; a bound on the search.
constexpr UINT kRegisteredFormatSearch = 0x4000;

// Empty when the format has no name; callers take that as "not a registered format".
std::string FormatName(UINT format)
{
    char name[256] = {};
    const int length = GetClipboardFormatNameA(format, name, sizeof name);
    return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

// The registered format of an atom's name, 0 when this process registered none of that name.
UINT RegisteredFormatNamed(const std::string& name)
{
    for (UINT format = kFirstRegisteredClipboardFormat;
         format < kFirstRegisteredClipboardFormat + kRegisteredFormatSearch; ++format) {
        const std::string known = FormatName(format);
        // The first number without a name ends the search, which relies on the numbering having no
        // gaps. Each step is a name lookup, so the cost grows with the number of registered
        // formats.
        if (known.empty())
            return 0;
        if (known == name)
            return format;
    }
    return 0;
}

// Works on the bytes of the UTF-8 path, so "é" (C3 A9) becomes "%C3%A9". The slash stays as it is
// to keep the path's structure.
std::string PercentEncode(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would make c >> 4 a negative index into hex.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound asks for two characters after the percent sign: in "%41" at i = 0, 2 < 3
        // holds. A percent sign too close to the end is copied as plain text.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string digits = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(digits.c_str(), &end, 16);
            // When strtol stops before the end of both characters, as in "%zz", the percent sign
            // is kept literally and the scan goes on with the next character.
            if (digits.size() == 2 && end == digits.c_str() + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::vector<std::string> PathsOfUriList(const std::string& list)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Lines of a uri-list end in CR LF; the search splits at LF alone, so lists with bare LF
        // endings are read too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string scheme = "file://";
        if (line.compare(0, scheme.size(), scheme) != 0)
            continue;
        std::string rest = line.substr(scheme.size());
        // An authority of this host, or none.
        if (rest.compare(0, 9, "localhost") == 0)
            rest = rest.substr(9);
        if (rest.empty() || rest[0] != '/')
            continue;
        paths.push_back(PercentDecode(rest));
    }
    return paths;
}

namespace {

// The read callback for our own clipboard content. An empty result stands for failure, which is
// how Answer recognises text it cannot supply.
std::vector<BYTE> ReadOwn(UINT format)
{
    std::vector<BYTE> bytes;
    if (!Tessik::Win::Detail::ReadClipboardContent(format, &bytes))
        bytes.clear();
    return bytes;
}

// UTF-16 with a terminating zero to UTF-8 without one.
std::vector<BYTE> Utf8OfUtf16(const std::vector<BYTE>& bytes)
{
    // Rounds down, so an odd last byte is dropped. The memcpy below fills properly aligned units
    // from a byte buffer.
    std::vector<char16_t> units(bytes.size() / 2);
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    std::string out;
    for (std::size_t i = 0; i < units.size() && units[i]; ++i) {
        unsigned code = units[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A surrogate without its partner goes on as a single code.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, code);
    }
    return std::vector<BYTE>(out.begin(), out.end());
}

// ReadDropFiles works on a global memory block, so the bytes are put into a temporary one that is
// freed here once the paths are copied out.
std::vector<std::string> PathsOfDropBlock(const std::vector<BYTE>& block)
{
    HGLOBAL memory = Tessik::Win::Detail::GlobalFromBytes(block.data(), block.size());
    if (!memory)
        return {};
    std::vector<std::string> paths = Tessik::Win::Detail::ReadDropFiles(memory);
    GlobalFree(memory);
    return paths;
}

// What we answer for a target: the bytes and their type; false when we do not have it.
bool Answer(Connection& connection, const ContentSource& source, Atom target, std::vector<unsigned char>* bytes,
            Atom* type, int* format)
{
    const Atoms& atoms = connection.atoms;
    const std::vector<UINT>& formats = source.formats;
    auto has = [&](UINT f) { return std::find(formats.begin(), formats.end(), f) != formats.end(); };
    *format = 8;
    if (target == atoms.targets) {
        // TARGETS lists what the other branches can deliver, so a format added below has to be
        // announced here as well. Conversions count: either text format is offered as both UTF-8
        // targets.
        std::vector<Atom> list{atoms.targets};
        if (has(CF_TEXT) || has(CF_UNICODETEXT)) {
            list.push_back(atoms.utf8String);
            list.push_back(atoms.textPlainUtf8);
        }
        if (has(CF_HDROP))
            list.push_back(atoms.uriList);
        // A registered format travels under its name as an atom; the last branch of this function
        // goes the opposite way, from atom to name to format number.
        for (UINT f : formats)
            if (f >= kFirstRegisteredClipboardFormat)
                if (const std::string name = FormatName(f); !name.empty())
                    list.push_back(XInternAtom(connection.display, name.c_str(), False));
        // 32-bit items are C longs on the client side.
        std::vector<long> items(list.begin(), list.end());
        // The byte count is in client-side longs: three atoms take 24 bytes where long has 8, and
        // Serve divides by sizeof(long) to get back to 3 items.
        bytes->assign(reinterpret_cast<unsigned char*>(items.data()),
                      reinterpret_cast<unsigned char*>(items.data() + items.size()));
        *type = XA_ATOM;
        *format = 32;
        return true;
    }
    if (target == atoms.utf8String || target == atoms.textPlainUtf8) {
        // CF_TEXT is already UTF-8 in this layer and goes out unconverted; the UTF-16 form is read
        // only when CF_TEXT is absent or comes back empty.
        std::vector<BYTE> text = has(CF_TEXT) ? source.read(CF_TEXT) : std::vector<BYTE>();
        if (text.empty() && has(CF_UNICODETEXT))
            text = Utf8OfUtf16(source.read(CF_UNICODETEXT));
        if (text.empty())
            return false;
        // An X property carries its own length, so terminating zeros would reach the other program
        // as part of the text.
        while (!text.empty() && text.back() == 0)
            text.pop_back();
        bytes->assign(text.begin(), text.end());
        *type = target;
        return true;
    }
    if (target == atoms.uriList) {
        const std::vector<std::string> paths = PathsOfDropBlock(source.read(CF_HDROP));
        if (paths.empty())
            return false;
        std::string list;
        for (const std::string& path : paths)
            list += "file://" + PercentEncode(path) + "\r\n";
        bytes->assign(list.begin(), list.end());
        *type = target;
        return true;
    }
    char* name = XGetAtomName(connection.display, target);
    const UINT registered = name ? RegisteredFormatNamed(name) : 0;
    if (name)
        XFree(name);
    // Being registered is not enough: the format must also be among those the source holds now.
    if (!registered || !has(registered))
        return false;
    const std::vector<BYTE> data = source.read(registered);
    bytes->assign(data.begin(), data.end());
    *type = target;
    return true;
}

// Answers one request in two steps: the data goes into a property on the requestor's window, then
// a SelectionNotify names that property. The notification goes out on failure too, since the
// requestor would otherwise wait for its own timeout.
void Serve(Connection& connection, const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None means refusal; it is replaced only once the property has been written.
    reply.property = None;
    // Old clients name no property: the target is the property then.
    const Atom property = request.property ? request.property : request.target;
    std::vector<unsigned char> bytes;
    Atom type = 0;
    int format = 8;
    ContentSource source;
    bool have = false;
    // The selection decides where the content comes from: the clipboard while we own it, or the
    // running drag for the drag-and-drop selection. For anything else have stays false and the
    // request is refused.
    if (request.selection == connection.atoms.clipboard && connection.ownsClipboard) {
        source.formats = Tessik::Win::Detail::ClipboardContentFormats();
        source.read = ReadOwn;
        have = true;
    } else if (request.selection == connection.atoms.xdndSelection) {
        have = DragSourceContent(connection, &source);
    }
    if (have && Answer(connection, source, request.target, &bytes, &type, &format)) {
        const int items = static_cast<int>(bytes.size() / (format == 32 ? sizeof(long) : 1));
        // Only 8-bit content is sent in pieces; a list of atoms goes out in one request whatever
        // its size.
        if (format == 8 && bytes.size() > kIncrementalThreshold) {
            IncrementalTransfer transfer;
            transfer.requestor = request.requestor;
            transfer.property = property;
            transfer.type = type;
            transfer.bytes = std::move(bytes);
            const long size = static_cast<long>(transfer.bytes.size());
            // Selected before the INCR property is written: the requestor's deletion of that
            // property starts the transfer, and we would miss the event if we asked for it
            // afterwards.
            XSelectInput(connection.display, request.requestor, PropertyChangeMask);
            XChangeProperty(connection.display, request.requestor, property, connection.atoms.incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            // The transfer owns its bytes from here on, so later pieces do not depend on what the
            // clipboard holds by then.
            connection.transfers.push_back(std::move(transfer));
        } else {
            XChangeProperty(connection.display, request.requestor, property, type, format, PropModeReplace,
                            bytes.data(), items);
        }
        reply.property = property;
    }
    XEvent event{};
    event.xselection = reply;
    // With an empty event mask the server delivers the event to the client that created the
    // requestor window.
    XSendEvent(connection.display, request.requestor, False, NoEventMask, &event);
}

// The requestor took a piece: the next one, and an empty one at the end.
bool ContinueTransfer(Connection& connection, const XPropertyEvent& event)
{
    // A deletion means the requestor has read the last piece. Our own writes raise
    // PropertyNewValue on the same window and must not trigger another piece.
    if (event.state != PropertyDelete)
        return false;
    for (auto it = connection.transfers.begin(); it != connection.transfers.end(); ++it) {
        if (it->requestor != event.window || it->property != event.atom)
            continue;
        // 300 KiB go out as four pieces of 64 KiB and one of 44 KiB; the next deletion finds
        // nothing left, and size 0 produces the closing empty piece.
        const std::size_t size = std::min(kIncrementalChunk, it->bytes.size() - it->sent);
        XChangeProperty(connection.display, it->requestor, it->property, it->type, 8, PropModeReplace,
                        it->bytes.data() + it->sent, static_cast<int>(size));
        it->sent += size;
        if (size == 0) {
            XSelectInput(connection.display, it->requestor, NoEventMask);
            // Erasing invalidates the iterator, which is why the function returns without going
            // round the loop again.
            connection.transfers.erase(it);
        }
        return true;
    }
    return false;
}

// Reads and deletes our property; false without one.
bool TakeProperty(Connection& connection, std::vector<unsigned char>* bytes, Atom* type, int* format)
{
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units and is large enough to take the whole property at
    // once. The True argument deletes it after reading, which during an INCR transfer also asks
    // the owner for the next piece.
    if (XGetWindowProperty(connection.display, connection.selectionWindow, connection.atoms.selectionProperty, 0,
                           LONG_MAX / 4, True, AnyPropertyType, type, format, &count, &after, &data) != Success)
        return false;
    // Xlib hands out 32-bit items as longs and 16-bit items as shorts, so the size in memory
    // follows the C type and not the format number.
    const std::size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
    if (data) {
        bytes->assign(data, data + count * unit);
        XFree(data);
    }
    // The server reports type None for a property that does not exist; an existing but empty one
    // succeeds with no bytes.
    return *type != None;
}

} // namespace

// Runs the connection's events until done accepts one. Everything else goes to HandleEvent, so
// requests from other programs are still served during the wait, and handlers can change the
// connection's state before this returns.
bool WaitFor(Connection& connection, std::chrono::steady_clock::time_point deadline,
             const std::function<bool(XEvent&)>& done)
{
    for (;;) {
        while (XPending(connection.display) > 0) {
            XEvent event;
            XNextEvent(connection.display, &event);
            // In a SelectionNotify the requestor sits where other events have their window, so
            // this test covers selection answers as well as property changes on our window.
            if (event.xany.window == connection.selectionWindow && done(event))
                return true;
            HandleEvent(connection, event);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Checked after the queue is drained, so an answer that has already arrived is accepted
        // even when the deadline has passed.
        if (left <= 0 || connection.dead)
            return false;
        pollfd descriptor{ConnectionNumber(connection.display), POLLIN, 0};
        // Woken by data on the socket or by the time running out; in both cases the loop looks at
        // the queue and the clock again, so an early return does no harm.
        poll(&descriptor, 1, static_cast<int>(left));
    }
}

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// Reads a selection through our own window: ask for the conversion, wait for the notification,
// take the property, and collect the pieces if the owner answers with INCR. The output is
// meaningful only when the result is true; after a failure midway, bytes may hold part of the
// content.
bool FetchSelection(Connection& connection, Atom selection, Atom target, Time time, std::vector<unsigned char>* bytes,
                    Atom* type, int* format)
{
    const Atoms& atoms = connection.atoms;
    ErrorScope scope(&connection);
    // Removes what an earlier read that timed out may have left, so that it is not taken for this
    // answer.
    XDeleteProperty(connection.display, connection.selectionWindow, atoms.selectionProperty);
    XConvertSelection(connection.display, selection, target, atoms.selectionProperty, connection.selectionWindow, time);
    XFlush(connection.display);
    // One deadline for the whole read, pieces included: a large transfer does not get fresh time
    // with each piece.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kFetchTimeoutMs);
    bool refused = false;
    if (!WaitFor(connection, deadline, [&](XEvent& event) {
            // An answer to an earlier request for another target may still come in; it must not
            // end this wait.
            if (event.type != SelectionNotify || event.xselection.selection != selection ||
                event.xselection.target != target)
                return false;
            refused = event.xselection.property == None;
            return true;
        }))
        return false;
    if (refused || !TakeProperty(connection, bytes, type, format))
        return false;
    // For INCR, the property just taken held only a size announcement, and deleting it has already
    // told the owner to begin.
    if (*type != atoms.incr)
        return true;
    // In pieces: each deletion asks for the next; an empty piece ends it.
    bytes->clear();
    for (;;) {
        bool arrived = false;
        // Only a new value counts. Each TakeProperty also raises a PropertyDelete on this window,
        // which goes to HandleEvent as an ordinary event.
        if (!WaitFor(connection, deadline, [&](XEvent& event) {
                arrived = event.type == PropertyNotify && event.xproperty.atom == atoms.selectionProperty &&
                          event.xproperty.state == PropertyNewValue;
                return arrived;
            }))
            return false;
        std::vector<unsigned char> piece;
        if (!TakeProperty(connection, &piece, type, format))
            return false;
        if (piece.empty())
            return true;
        bytes->insert(bytes->end(), piece.begin(), piece.end());
    }
}

namespace {

bool Fetch(Connection& connection, Atom target, std::vector<unsigned char>* bytes, Atom* type, int* format)
{
    return FetchSelection(connection, connection.atoms.clipboard, target, connection.lastEventTime, bytes, type,
                          format);
}

} // namespace

// Converts leniently: continuation bytes are masked without being checked, and a sequence cut off
// by the end of the text yields the bits read so far. For "€" (E2 82 AC) the code grows from 0x2
// to 0x82 to 0x20AC.
std::vector<BYTE> Utf16WithZero(const std::string& utf8)
{
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        int extra = 0;
        if (c >= 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        // Codes beyond 16 bits need two units: 0x1F600 leaves 0xF600, which splits into D83D and
        // DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    // The zero is part of the string's size here, so "A" gives four bytes.
    out += u'\0';
    const auto* begin = reinterpret_cast<const BYTE*>(out.data());
    return std::vector<BYTE>(begin, begin + out.size() * sizeof(char16_t));
}

namespace {

// Connects the layer's clipboard to the X selection in both directions: it claims ownership when
// the layer's content changes, and lists and reads another program's content on demand. It keeps
// no state of its own; every call asks for the current connection and does nothing, or reports
// nothing, without a usable one.
class CX11Clipboard : public Tessik::Win::Detail::IClipboardBackEnd
{
public:
    void ContentChanged() override
    {
        Connection* connection = Current();
        if (!connection || connection->dead || !connection->selectionWindow)
            return;
        ErrorScope scope(connection);
        XSetSelectionOwner(connection->display, connection->atoms.clipboard, connection->selectionWindow,
                           connection->lastEventTime);
        // The server ignores a claim whose time is older than the present owner's and does not
        // report that, so ownership is confirmed by asking who holds the selection now.
        connection->ownsClipboard =
            XGetSelectionOwner(connection->display, connection->atoms.clipboard) == connection->selectionWindow;
    }

    std::vector<UINT> ForeignFormats() override
    {
        std::vector<UINT> formats;
        Connection* connection = Current();
        if (!connection || connection->dead || !connection->selectionWindow)
            return formats;
        std::vector<unsigned char> bytes;
        Atom type = 0;
        int format = 0;
        // A list of atoms must come as 32-bit items; any other format could not be read as longs
        // below.
        if (!Fetch(*connection, connection->atoms.targets, &bytes, &type, &format) || format != 32)
            return formats;
        const auto* atoms = reinterpret_cast<const long*>(bytes.data());
        const std::size_t count = bytes.size() / sizeof(long);
        // Several targets lead to the same format: UTF8_STRING, text/plain and STRING each stand
        // for both text formats, which must be listed once.
        auto add = [&](UINT f) {
            if (std::find(formats.begin(), formats.end(), f) == formats.end())
                formats.push_back(f);
        };
        for (std::size_t i = 0; i < count; ++i) {
            const auto atom = static_cast<Atom>(atoms[i]);
            if (atom == connection->atoms.utf8String || atom == connection->atoms.textPlainUtf8 || atom == XA_STRING) {
                add(CF_UNICODETEXT);
                add(CF_TEXT);
            } else if (atom == connection->atoms.uriList) {
                add(CF_HDROP);
            } else if (char* name = XGetAtomName(connection->display, atom)) {
                // Targets whose names this process has not registered as formats are left out, as
                // the layer has no number for them.
                if (const UINT registered = RegisteredFormatNamed(name))
                    add(registered);
                XFree(name);
            }
        }
        return formats;
    }

    bool FetchForeign(UINT format, std::vector<BYTE>* out) override
    {
        Connection* connection = Current();
        if (!connection || connection->dead || !connection->selectionWindow || !out)
            return false;
        std::vector<unsigned char> bytes;
        Atom type = 0;
        int unit = 0;
        const Atoms& atoms = connection->atoms;
        if (format == CF_TEXT || format == CF_UNICODETEXT) {
            // The second target is tried when the first fails. Each attempt has its own limit of
            // 3000 ms, so an owner that never answers can hold the caller for about six seconds.
            if (!Fetch(*connection, atoms.utf8String, &bytes, &type, &unit) &&
                !Fetch(*connection, atoms.textPlainUtf8, &bytes, &type, &unit))
                return false;
            // Some owners include the terminating zero; cutting at the first one leaves exactly
            // one after it is added back below.
            const std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
            if (format == CF_TEXT) {
                out->assign(text.begin(), text.end());
                out->push_back(0);
            } else {
                *out = Utf16WithZero(text);
            }
            return true;
        }
        if (format == CF_HDROP) {
            if (!Fetch(*connection, atoms.uriList, &bytes, &type, &unit))
                return false;
            HGLOBAL block = Tessik::Win::Detail::MakeDropFiles(PathsOfUriList(std::string(bytes.begin(), bytes.end())));
            if (!block)
                return false;
            const auto* data = static_cast<const BYTE*>(GlobalLock(block));
            // Copied out because the block is only a vehicle for the drop-files layout and is
            // freed here; the caller gets plain bytes.
            out->assign(data, data + GlobalSize(block));
            GlobalUnlock(block);
            GlobalFree(block);
            return true;
        }
        const std::string name = FormatName(format);
        if (name.empty())
            return false;
        // Asks for the atom that bears the format's name, the same mapping Answer uses for our own
        // registered formats, and passes the bytes on unconverted.
        if (!Fetch(*connection, XInternAtom(connection->display, name.c_str(), False), &bytes, &type, &unit))
            return false;
        out->assign(bytes.begin(), bytes.end());
        return true;
    }
};

} // namespace

// Creates the window that stands for the layer in selection traffic, as owner and as requestor. It
// must exist before anything else here works, and it is not mapped, so nothing appears on the
// screen.
void SetUpClipboard(Connection& connection)
{
    XSetWindowAttributes set{};
    // Property events on this window announce the pieces of an INCR answer; without them
    // FetchSelection would wait until its deadline.
    set.event_mask = PropertyChangeMask;
    connection.selectionWindow = XCreateWindow(connection.display, connection.root, -10, -10, 1, 1, 0, 0, InputOnly,
                                               CopyFromParent, CWEventMask, &set);
    int error = 0;
    // SelectionClear tells us only that we lost a selection we owned. XFixes also reports changes
    // between other programs; without it, -1 switches off that check in HandleClipboardEvent.
    if (XFixesQueryExtension(connection.display, &connection.fixesEventBase, &error))
        XFixesSelectSelectionInput(connection.display, connection.selectionWindow, connection.atoms.clipboard,
                                   XFixesSetSelectionOwnerNotifyMask);
    else
        connection.fixesEventBase = -1;
    // Another program's content is what the desktop's clipboard holds now.
    const ::Window owner = XGetSelectionOwner(connection.display, connection.atoms.clipboard);
    if (owner != None)
        Tessik::Win::Detail::TakeClipboardForForeignOwner();
}

// Returns true when the event was dealt with here, false to leave it to other handlers.
bool HandleClipboardEvent(Connection& connection, XEvent& event)
{
    switch (event.type) {
    case SelectionRequest:
        if (event.xselectionrequest.owner != connection.selectionWindow)
            return false;
        Serve(connection, event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != connection.selectionWindow)
            return false;
        // Losing the drag-and-drop selection also arrives here and leaves the clipboard alone.
        if (event.xselectionclear.selection == connection.atoms.clipboard && connection.ownsClipboard) {
            connection.ownsClipboard = false;
            Tessik::Win::Detail::TakeClipboardForForeignOwner();
        }
        return true;
    case PropertyNotify:
        return ContinueTransfer(connection, event.xproperty);
    default:
        break;
    }
    // Extension events are numbered from a base known only at run time, so this cannot be a case
    // of the switch.
    if (connection.fixesEventBase >= 0 && event.type == connection.fixesEventBase + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        // Our own claim is reported as well and must not discard the content just offered. An
        // owner of None brings no new content, so the layer's state stays as it is.
        if (notify.selection == connection.atoms.clipboard && notify.owner != connection.selectionWindow &&
            notify.owner != None) {
            connection.ownsClipboard = false;
            // When another program takes the clipboard from us, this can follow the same call made
            // for SelectionClear, so the call has to tolerate being repeated.
            Tessik::Win::Detail::TakeClipboardForForeignOwner();
        }
        return true;
    }
    return false;
}

void InstallClipboard()
{
    // Static, because the layer is given its address and the object has to outlive this call.
    static CX11Clipboard clipboard;
    Tessik::Win::Detail::SetClipboardBackEnd(&clipboard);
}

} // namespace Tessik::Win::X11::Detail
