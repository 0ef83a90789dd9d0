// X events into the layer: pointer, buttons, wheel, crossing and keys into raw input (virtual keys from
// the keysym, text from the input method or the keyboard layout), focus into activation, exposure
// into re-blits, the window manager's moves and close requests into messages.
#include "platform/win/x11/Connection.h"

#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/LayerState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Mouse.h"
#include "platform/win/RawInput.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace Tessik::Win::X11::Detail {

namespace {

using Tessik::Win::Detail::MouseButton;

// Message codes of the XEMBED protocol, compared with data.l[1] of a client message. Handle treats
// activation like focus in, and deactivation like focus out.
constexpr long kXembedWindowActivate = 1;
constexpr long kXembedWindowDeactivate = 2;
constexpr long kXembedFocusIn = 4;
constexpr long kXembedFocusOut = 5;

// The extended flag separates keys that share a virtual key: XK_Home and XK_KP_Home both give
// VK_HOME, but just the first sets it, as on a PC keyboard.
struct KeyMapping
{
    KeySym keysym;
    UINT virtualKey;
    bool extended;
};

// Keys whose virtual key does not follow from a letter or digit.
constexpr KeyMapping kKeys[] = {
    {XK_BackSpace, VK_BACK, false},
    {XK_Tab, VK_TAB, false},
    {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_Return, VK_RETURN, false},
    {XK_Escape, VK_ESCAPE, false},
    {XK_space, VK_SPACE, false},
    {XK_Pause, VK_PAUSE, false},
    {XK_Print, VK_SNAPSHOT, true},
    {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_Num_Lock, VK_NUMLOCK, true},
    {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Clear, VK_CLEAR, false},
    {XK_Insert, VK_INSERT, true},
    {XK_Delete, VK_DELETE, true},
    {XK_Home, VK_HOME, true},
    {XK_End, VK_END, true},
    {XK_Prior, VK_PRIOR, true},
    {XK_Next, VK_NEXT, true},
    {XK_Left, VK_LEFT, true},
    {XK_Up, VK_UP, true},
    {XK_Right, VK_RIGHT, true},
    {XK_Down, VK_DOWN, true},
    {XK_Shift_L, VK_LSHIFT, false},
    {XK_Shift_R, VK_RSHIFT, false},
    {XK_Control_L, VK_LCONTROL, false},
    {XK_Control_R, VK_RCONTROL, true},
    {XK_Alt_L, VK_LMENU, false},
    {XK_Alt_R, VK_RMENU, true},
    {XK_ISO_Level3_Shift, VK_RMENU, true},
    {XK_Meta_L, VK_LMENU, false},
    {XK_Meta_R, VK_RMENU, true},
    {XK_Super_L, VK_LWIN, true},
    {XK_Super_R, VK_RWIN, true},
    {XK_Menu, VK_APPS, true},
    {XK_semicolon, VK_OEM_1, false},
    {XK_equal, VK_OEM_PLUS, false},
    {XK_comma, VK_OEM_COMMA, false},
    {XK_minus, VK_OEM_MINUS, false},
    {XK_period, VK_OEM_PERIOD, false},
    {XK_slash, VK_OEM_2, false},
    {XK_grave, VK_OEM_3, false},
    {XK_bracketleft, VK_OEM_4, false},
    {XK_backslash, VK_OEM_5, false},
    {XK_bracketright, VK_OEM_6, false},
    {XK_apostrophe, VK_OEM_7, false},
    // The keypad, as Num Lock makes it.
    {XK_KP_Multiply, VK_MULTIPLY, false},
    {XK_KP_Add, VK_ADD, false},
    {XK_KP_Separator, VK_SEPARATOR, false},
    {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Decimal, VK_DECIMAL, false},
    {XK_KP_Divide, VK_DIVIDE, true},
    {XK_KP_Enter, VK_RETURN, true},
    {XK_KP_Home, VK_HOME, false},
    {XK_KP_End, VK_END, false},
    {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Next, VK_NEXT, false},
    {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Up, VK_UP, false},
    {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false},
    {XK_KP_Begin, VK_CLEAR, false},
};

// Relies on the keypad keysyms forming one run, with the navigation names such as XK_KP_Home
// inside it and the digits at its end.
bool IsKeypad(KeySym keysym)
{
    return keysym >= XK_KP_Space && keysym <= XK_KP_9;
}

// The virtual key of a key: the unshifted keysym names it, except on the keypad, where Num Lock decides.
KeyMapping MapKey(KeySym unshifted, KeySym actual)
{
    // Keypad 7 has XK_KP_Home as its unshifted keysym. With Num Lock on, actual is XK_KP_7 and the
    // result is VK_NUMPAD7; with it off, actual is XK_KP_Home and the table gives VK_HOME without
    // the extended flag.
    const KeySym keysym = IsKeypad(unshifted) ? actual : unshifted;
    // The virtual key of a letter is the capital's ASCII code, so XK_c gives 'A' + 2, which is
    // 'C'.
    if (keysym >= XK_a && keysym <= XK_z)
        return {keysym, static_cast<UINT>('A' + (keysym - XK_a)), false};
    if (keysym >= XK_A && keysym <= XK_Z)
        return {keysym, static_cast<UINT>('A' + (keysym - XK_A)), false};
    if (keysym >= XK_0 && keysym <= XK_9)
        return {keysym, static_cast<UINT>('0' + (keysym - XK_0)), false};
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return {keysym, static_cast<UINT>(VK_NUMPAD0 + (keysym - XK_KP_0)), false};
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return {keysym, static_cast<UINT>(VK_F1 + (keysym - XK_F1)), false};
    for (const KeyMapping& mapping : kKeys)
        if (mapping.keysym == keysym)
            return mapping;
    // Zero means that no virtual key is known; Key then sends the typed text as VK_PACKET or drops
    // the event.
    return {keysym, 0, false};
}

// The PC scan code of an evdev key code (X key code - 8): the same below the extended block.
UINT ScanCode(unsigned keycode)
{
    // X key code 38 is evdev 30 and passes through as scan code 0x1E, while 113 is evdev 105 and
    // becomes 0x4B from the table. Codes below 8 end as 0, and so do evdev codes from 0x80 up.
    const unsigned evdev = keycode >= 8 ? keycode - 8 : 0;
    struct
    {
        unsigned evdev;
        UINT scan;
    } constexpr kExtended[] = {{96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38},
                               {102, 0x47}, {103, 0x48}, {104, 0x49}, {105, 0x4B}, {106, 0x4D},
                               {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52}, {111, 0x53},
                               {119, 0x45}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D}};
    // The table goes first, because its codes are below 0x80 too and would otherwise pass through
    // unchanged.
    for (const auto& entry : kExtended)
        if (entry.evdev == evdev)
            return entry.scan;
    return evdev < 0x80 ? evdev : 0;
}

// The context is made when a key press first needs it and is kept in the window. Without an input
// method, or when creation fails, the result is null and KeyText falls back to XLookupString.
XIC InputContext(Connection& connection, XWindow& window)
{
    if (!window.ic && connection.im)
        window.ic = XCreateIC(connection.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                              window.xid, XNFocusWindow, window.xid, nullptr);
    return window.ic;
}

// The text a key press types (UTF-8) and the keysym it produces with the modifiers held.
std::string KeyText(Connection& connection, XWindow& window, XKeyEvent& event, KeySym* actual)
{
    char buffer[64] = {};
    std::string text;
    *actual = NoSymbol;
    if (XIC ic = InputContext(connection, window)) {
        Status status = 0;
        // Text too long for the buffer comes back with another status and leaves the string empty.
        // With XLookupChars no keysym is delivered, so actual keeps NoSymbol.
        const int length = Xutf8LookupString(ic, &event, buffer, sizeof buffer - 1, actual, &status);
        if ((status == XLookupChars || status == XLookupBoth) && length > 0)
            text.assign(buffer, static_cast<std::size_t>(length));
    } else {
        // Latin-1 from the keyboard layout.
        const int length = XLookupString(&event, buffer, sizeof buffer - 1, actual, nullptr);
        // A Latin-1 byte equals its code point, so 0xE9 becomes the two bytes C3 A9. The cast
        // keeps bytes from 0x80 up from being read as negative.
        for (int i = 0; i < length; ++i)
            AppendUtf8(text, static_cast<unsigned char>(buffer[i]));
    }
    // Keysyms of the form 0x01000000 plus a code point name a Unicode character directly:
    // 0x010020AC gives U+20AC. This is used just when the lookup gave no text.
    if (text.empty() && (*actual & 0xFF000000) == 0x01000000)
        AppendUtf8(text, static_cast<unsigned>(*actual & 0x00FFFFFF));
    // X gives Delete a character; the layer's keyboard does not.
    if (text == "\x7f")
        text.clear();
    return text;
}

// A release followed at once by a press of the same key at the same time is X's auto-repeat.
bool IsRepeatRelease(Display* display, const XKeyEvent& release)
{
    // QueuedAfterReading also takes in what has arrived on the socket but is not queued yet. With
    // an event in the queue XPeekEvent cannot block, and it leaves the press there to be handled
    // in its turn.
    if (XEventsQueued(display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

// Where the window's origin is on the screen, from an event that carries both positions.
void UpdateOrigin(XWindow& window, int rootX, int rootY, int x, int y)
{
    // A pointer at 500 on the screen and at 20 in the window puts the window's left edge at 480.
    const int originX = rootX - x;
    const int originY = rootY - y;
    RECT rect;
    if (!GetWindowRect(window.hwnd, &rect) || (rect.left == originX && rect.top == originY))
        return;
    // The record changes before SetWindowPos does its work, so that Configure sees no difference
    // when the server reports the same geometry. The record of a foreign window is left as it is.
    if (!window.foreign) {
        window.x = originX;
        window.y = originY;
    }
    SetWindowPos(window.hwnd, nullptr, originX, originY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs for X focus events and for XEMBED messages alike, so one change of focus may bring it here
// more than once.
void FocusGained(Connection& connection, XWindow& window)
{
    if (window.ic)
        XSetICFocus(window.ic);
    Tessik::Win::Detail::ActivateWindow(window.hwnd, WA_ACTIVE);
    // Back to where the focus was when X focus left, else to the window (the editor's root for the
    // host's window, which takes no keys itself).
    HWND saved = window.savedFocus;
    // The saved window is used once, and it counts only if it still exists and still lies inside
    // this window.
    window.savedFocus = nullptr;
    if (saved && !(IsWindow(saved) && (saved == window.hwnd || IsChild(window.hwnd, saved))))
        saved = nullptr;
    const HWND focus = GetFocus();
    const bool inside = focus && (focus == window.hwnd || IsChild(window.hwnd, focus));
    // Without a saved window, a focus that is already inside stays where it is. The exception is a
    // focus resting on the foreign window itself, which moves on to that window's first child.
    HWND target = saved;
    if (!target && (!inside || (window.foreign && focus == window.hwnd)))
        target = window.foreign ? GetWindow(window.hwnd, GW_CHILD) : window.hwnd;
    if (target && target != focus)
        SetFocus(target);
    (void)connection;
}

void FocusLost(XWindow& window)
{
    if (window.ic)
        XUnsetICFocus(window.ic);
    // The focus is noted before the deactivation below, and only when it lies inside this window,
    // so FocusGained does not bring back a focus that belonged to another top-level.
    const HWND focus = GetFocus();
    if (focus && (focus == window.hwnd || IsChild(window.hwnd, focus)))
        window.savedFocus = focus;
    // Another window may have become active already; it must not lose its activation to a late
    // event for this one.
    if (GetActiveWindow() == window.hwnd)
        Tessik::Win::Detail::ActivateWindow(nullptr, WA_INACTIVE);
}

void Button(Connection& connection, XWindow& window, const XButtonEvent& event, bool down)
{
    connection.lastEventTime = event.time;
    UpdateOrigin(window, event.x_root, event.y_root, event.x, event.y);
    const POINT screen{event.x_root, event.y_root};
    // When the press happened: the editor reads its events only when the host calls it.
    const auto time = static_cast<DWORD>(event.time);
    // Wheel and side buttons do not move the X focus. Neither does a press in an override-redirect
    // window, so keys keep going where they went before.
    if (down && (event.button == Button1 || event.button == Button2 || event.button == Button3) &&
        !window.overrideRedirect)
        // Keys come to the window the user clicked, the embedded one included.
        XSetInputFocus(connection.display, window.xid, RevertToParent, event.time);
    switch (event.button) {
    case Button1:
        Tessik::Win::Detail::RawMouseButton(screen, MouseButton::Left, down, time);
        break;
    case Button2:
        Tessik::Win::Detail::RawMouseButton(screen, MouseButton::Middle, down, time);
        break;
    case Button3:
        Tessik::Win::Detail::RawMouseButton(screen, MouseButton::Right, down, time);
        break;
    // X reports a wheel step as a press and a release of button 4 or 5. Counting presses alone
    // gives one WHEEL_DELTA per step.
    case Button4:
    case Button5:
        if (down)
            Tessik::Win::Detail::RawMouseWheel(screen, event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, false);
        break;
    // By convention these are the horizontal wheel, 6 to the left and 7 to the right, with right
    // as the positive direction.
    case 6:
    case 7:
        if (down)
            Tessik::Win::Detail::RawMouseWheel(screen, event.button == 7 ? WHEEL_DELTA : -WHEEL_DELTA, true);
        break;
    case 8:
        Tessik::Win::Detail::RawMouseButton(screen, MouseButton::X1, down, time);
        break;
    case 9:
        Tessik::Win::Detail::RawMouseButton(screen, MouseButton::X2, down, time);
        break;
    default:
        break;
    }
}

void Key(Connection& connection, XWindow& window, XKeyEvent& event, bool down)
{
    connection.lastEventTime = event.time;
    // Dropping these releases turns a held key into a row of presses with one release at the end.
    if (!down && IsRepeatRelease(connection.display, event))
        return;
    KeySym actual = NoSymbol;
    std::string text;
    if (down)
        text = KeyText(connection, window, event, &actual);
    else
        XLookupString(&event, nullptr, 0, &actual, nullptr);
    // Index 0 leaves Shift out: on a US layout Shift+1 still gives XK_1 and so the virtual key
    // '1', while the text carries the exclamation mark.
    const KeySym unshifted = XLookupKeysym(&event, 0);
    KeyMapping mapping = MapKey(unshifted, actual);
    UINT virtualKey = mapping.virtualKey;
    if (!virtualKey) {
        // A key of another layout's own: what it types arrives as a packet.
        if (text.empty())
            return;
        // Text is filled for presses only, so the release of such a key ends at the return above
        // and a packet has no matching release.
        virtualKey = VK_PACKET;
    }
    Tessik::Win::Detail::RawKeyEvent(virtualKey, ScanCode(event.keycode), down, mapping.extended,
                                     text.empty() ? nullptr : text.c_str());
}

void Configure(Connection& connection, XWindow& window, const XConfigureEvent& event)
{
    // Geometry flows from X to the layer here. For GL children it flows the other way, in
    // SyncGlWindows, and their X positions are relative to the top-level, not to the screen.
    if (window.foreign || window.gl)
        return;
    int x = event.x, y = event.y;
    // A real configure event is relative to the parent, which a window manager may have put around us.
    if (!event.send_event) {
        ::Window child = 0;
        // Translating the window's own corner (0, 0) to the root gives its screen position even
        // inside a frame. Events sent by a window manager already carry root coordinates, hence
        // the test.
        XTranslateCoordinates(connection.display, window.xid, connection.root, 0, 0, &x, &y, &child);
    }
    // Reports of a geometry the record already holds stop here and do not cause another
    // SetWindowPos.
    if (x == window.x && y == window.y && event.width == window.width && event.height == window.height)
        return;
    window.x = x;
    window.y = y;
    window.width = event.width;
    window.height = event.height;
    SetWindowPos(window.hwnd, nullptr, x, y, event.width, event.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Handle(Connection& connection, XEvent& event)
{
    // These two see the event before the window lookup, and what they take goes no further.
    if (HandleClipboardEvent(connection, event) || HandleDropEvent(connection, event))
        return;
    if (event.type == MappingNotify) {
        // The layout changed: key codes name other keysyms now.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    auto found = connection.byXid.find(event.xany.window);
    if (found == connection.byXid.end()) {
        // The host's window: when it goes, our child went with it.
        if (event.type == DestroyNotify)
            for (auto& entry : connection.windows)
                if (entry.second->foreign && entry.second->hostWindow == event.xdestroywindow.window)
                    entry.second->destroyedByServer = true;
        return;
    }
    // An id may still be mapped to an HWND that has no record, so both steps are checked.
    XWindow* window = Find(connection, found->second);
    if (!window)
        return;
    switch (event.type) {
    case Expose:
        // The area is only gathered here, and several exposures in a row add up in the list.
        window->exposed.push_back(XRectangle{static_cast<short>(event.xexpose.x), static_cast<short>(event.xexpose.y),
                                             static_cast<unsigned short>(event.xexpose.width),
                                             static_cast<unsigned short>(event.xexpose.height)});
        break;
    case ButtonPress:
    case ButtonRelease:
        Button(connection, *window, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify: {
        // Only the latest position matters.
        while (XCheckTypedWindowEvent(connection.display, event.xany.window, MotionNotify, &event)) {
        }
        // The loop has overwritten the event with the newest motion, so these coordinates are not
        // those the function was called with if more were waiting.
        UpdateOrigin(*window, event.xmotion.x_root, event.xmotion.y_root, event.xmotion.x, event.xmotion.y);
        Tessik::Win::Detail::RawMouseMove(POINT{event.xmotion.x_root, event.xmotion.y_root});
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        // Crossings caused by a grab starting or ending are not pointer movement. A normal
        // LeaveNotify is passed on as a move too, with a position that may lie outside the window.
        if (event.xcrossing.mode != NotifyNormal)
            break;
        UpdateOrigin(*window, event.xcrossing.x_root, event.xcrossing.y_root, event.xcrossing.x, event.xcrossing.y);
        Tessik::Win::Detail::RawMouseMove(POINT{event.xcrossing.x_root, event.xcrossing.y_root});
        break;
    case KeyPress:
    case KeyRelease:
        Key(connection, *window, event.xkey, event.type == KeyPress);
        break;
    case FocusIn:
        // NotifyPointer reports where the pointer is, not a real change of focus, and the grab
        // modes come from a keyboard grab that starts or ends, such as a window manager's
        // shortcut.
        if (event.xfocus.detail != NotifyPointer && event.xfocus.mode != NotifyGrab &&
            event.xfocus.mode != NotifyUngrab)
            FocusGained(connection, *window);
        break;
    case FocusOut:
        // NotifyInferior is left out as well: the focus went to an X child of this window, so it
        // is still inside.
        if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior &&
            event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab)
            FocusLost(*window);
        break;
    case ConfigureNotify:
        Configure(connection, *window, event.xconfigure);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window->xid)
            window->destroyedByServer = true;
        break;
    case ClientMessage:
        if (event.xclient.message_type == connection.atoms.wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection.atoms.wmDeleteWindow) {
            // The close button is a request. It goes through the queue as WM_CLOSE and nothing is
            // destroyed here.
            PostMessageA(window->hwnd, WM_CLOSE, 0, 0);
        } else if (event.xclient.message_type == connection.atoms.xembed) {
            const long message = event.xclient.data.l[1];
            if (message == kXembedFocusIn || message == kXembedWindowActivate)
                FocusGained(connection, *window);
            else if (message == kXembedFocusOut || message == kXembedWindowDeactivate)
                FocusLost(*window);
        }
        break;
    default:
        break;
    }
}

} // namespace

// The range decides the length, from one byte to four. U+20AC is below 0x10000 and gives E2 82 AC;
// U+1F600 gives F0 9F 98 80.
void AppendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Serves callers that already hold an event, and gives the input method the same first look as
// ReadEvents does.
void HandleEvent(Connection& connection, XEvent& event)
{
    if (!XFilterEvent(&event, None))
        Handle(connection, event);
}

void ReadEvents(Connection& connection)
{
    Display* display = connection.display;
    // The dead flag is tested before each XPending, so the loop makes no further Xlib call once
    // handling an event has set it. XPending also flushes requests still waiting to be sent.
    while (!connection.dead && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // The input method takes what composes (dead keys).
        if (XFilterEvent(&event, None))
            continue;
        Handle(connection, event);
    }
}

} // namespace Tessik::Win::X11::Detail
