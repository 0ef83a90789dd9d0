// The connection's own error hooks: Xlib converts every error through a per-display table before it calls the
// process-wide handler, and a conversion that answers False ends the error there. Ours notes the error and
// answers False, so that an error of our connection never reaches the host's handler, inside our calls or not.
#include "platform/win/x11/Connection.h"

#include <array>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace Tessik::Win::X11::Detail {

namespace {

using Conversion = Bool (*)(Display*, XErrorEvent*, xError*);

// What the table held before us, per error code (an extension's conversion fills in its own fields).
thread_local std::array<Conversion, 256> t_before{};
// The number of extensions registered on the display when the table was last taken over.
thread_local int t_extensionsSeen = -1;

Bool TakeError(Display* display, XErrorEvent* error, xError* wire)
{
    const Conversion before = t_before[error->error_code & 0xFF];
    if (before && !before(display, error, wire))
        return False;
    NoteError(*error);
    return False;
}

void TakeOver(Display* display, int first)
{
    for (int code = first; code < 256; ++code) {
        const Conversion was = XESetWireToError(display, code, TakeError);
        if (was != TakeError)
            t_before[static_cast<std::size_t>(code)] = was;
    }
}

} // namespace

void InterceptErrors(Display* display)
{
    if (!display)
        return;
    if (t_extensionsSeen < 0) {
        t_before.fill(nullptr);
        TakeOver(display, 1);
    } else if (display->ext_number != t_extensionsSeen) {
        // An extension registered since may have put its own conversion over ours for its codes.
        TakeOver(display, 128);
    }
    t_extensionsSeen = display->ext_number;
}

void ForgetErrorHooks()
{
    t_extensionsSeen = -1;
    t_before.fill(nullptr);
}

} // namespace Tessik::Win::X11::Detail
