// The connection's own error hooks: Xlib converts every error through a per-display table before it calls the
// process-wide handler, and a conversion that answers False ends the error there. Ours notes the error and
// answers False, so that an error of our connection never reaches the host's handler, inside our calls or not.
#include "platform/win/x11/Connection.h"

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace Tessik::Win::X11::Detail {

namespace {

using Conversion = Bool (*)(Display*, XErrorEvent*, xError*);

Bool TakeError(Display* display, XErrorEvent* error, xError* wire)
{
    // The display's own table, of the connection the thread works on.
    Connection* connection = Current();
    const auto before = connection && connection->display == display
                            ? reinterpret_cast<Conversion>(connection->conversionsBefore[error->error_code & 0xFF])
                            : nullptr;
    if (before && !before(display, error, wire))
        return False;
    NoteError(*error);
    return False;
}

void TakeOver(Connection& connection, int first)
{
    for (int code = first; code < 256; ++code) {
        const Conversion was = XESetWireToError(connection.display, code, TakeError);
        if (was != TakeError)
            connection.conversionsBefore[static_cast<std::size_t>(code)] = reinterpret_cast<void (*)()>(was);
    }
}

} // namespace

void InterceptErrors(Connection& connection)
{
    Display* display = connection.display;
    if (!display)
        return;
    if (connection.extensionsSeen < 0)
        TakeOver(connection, 1);
    else if (display->ext_number != connection.extensionsSeen)
        // An extension registered since may have put its own conversion over ours for its codes.
        TakeOver(connection, 128);
    connection.extensionsSeen = display->ext_number;
}

} // namespace Tessik::Win::X11::Detail
