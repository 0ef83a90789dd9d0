// The X windows of the layer's windows: created when a top-level window is first shown, kept in step
// with its state (map, geometry, title, owner, opacity, z-order) and painted from its back buffer's
// damage, XShm when the server offers it, XPutImage otherwise.
#include "platform/win/x11/Connection.h"

#include "platform/win/Cursor.h"
#include "platform/win/LayerState.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace Tessik::Win::X11::Detail {

namespace {

// What the layer holds for one top-level window of the calling thread.
struct LayerTop
{
    HWND hwnd = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    HWND owner = nullptr;
    BYTE alpha = 255;
    DWORD layeredFlags = 0;
    // Of a foreign wrapper: how far its visible children reach.
    bool hasVisibleChild = false;
    int extentWidth = 0, extentHeight = 0;
    std::string className;
    HICON icon = nullptr; // its class's
};

// Into the caller's list, whose elements (and their strings) are reused from call to call.
void SnapshotTops(std::vector<LayerTop>& tops)
{
    std::size_t count = 0;
    auto& state = Tessik::Win::Detail::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto self = Tessik::Win::Detail::CurrentQueue();
    for (HWND hwnd : state.topLevel) {
        auto* window = Tessik::Win::Detail::FindLocked(hwnd);
        if (!window || window->queue != self || window->destroying)
            continue;
        if (count == tops.size())
            tops.emplace_back();
        LayerTop& top = tops[count++];
        top.hwnd = hwnd;
        top.style = window->style;
        top.exStyle = window->exStyle;
        top.x = window->x;
        top.y = window->y;
        top.width = window->width;
        top.height = window->height;
        top.text = window->text;
        top.owner = window->owner;
        top.alpha = window->layeredAlpha;
        top.layeredFlags = window->layeredFlags;
        if (window->windowClass) {
            top.className = window->windowClass->name;
            const WNDCLASSEXA& record = window->windowClass->record;
            top.icon = record.hIcon ? record.hIcon : record.hIconSm;
        } else {
            top.className.clear();
            top.icon = nullptr;
        }
        top.hasVisibleChild = false;
        top.extentWidth = 0;
        top.extentHeight = 0;
        for (HWND child : window->children) {
            auto* c = Tessik::Win::Detail::FindLocked(child);
            if (!c || !(c->style & WS_VISIBLE))
                continue;
            top.hasVisibleChild = true;
            top.extentWidth = std::max(top.extentWidth, c->x + c->width);
            top.extentHeight = std::max(top.extentHeight, c->y + c->height);
        }
    }
    tops.resize(count);
}

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask;

// Menus, combo lists, tooltips and other frameless popups bypass the window manager.
bool IsOverrideRedirect(const LayerTop& top)
{
    return (top.style & WS_POPUP) && !(top.style & WS_DLGFRAME) && !(top.style & WS_THICKFRAME);
}

bool IsTooltip(const LayerTop& top)
{
    return Tessik::Win::Detail::LowerAscii(top.className.c_str()) == "tooltips_class32";
}

// The host's top-level X window above a window of the host: what our dialogs are transient for.
::Window TopLevelAbove(Connection& connection, ::Window window)
{
    for (int depth = 0; window && depth < 64; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection.display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || !parent)
            return window;
        window = parent;
    }
    return 0;
}

void SetTitle(Connection& connection, XWindow& window, const std::string& title)
{
    window.title = title;
    XChangeProperty(connection.display, window.xid, connection.atoms.netWmName, connection.atoms.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    // The old property for window managers that read only it: ASCII, the rest as '?'.
    std::string ascii;
    for (unsigned char c : title)
        if (c < 0x80)
            ascii += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80)
            ascii += '?';
    XStoreName(connection.display, window.xid, ascii.c_str());
}

void SetOpacity(Connection& connection, XWindow& window, int alpha)
{
    window.alpha = alpha;
    if (alpha < 0 || alpha >= 255) {
        XDeleteProperty(connection.display, window.xid, connection.atoms.netWmWindowOpacity);
        return;
    }
    // The property is a fraction of 0xFFFFFFFF, in a long as 32-bit properties are on the client side.
    const unsigned long value = static_cast<unsigned long>(alpha) * 0xFFFFFFFFul / 255ul;
    XChangeProperty(connection.display, window.xid, connection.atoms.netWmWindowOpacity, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

void SetTransient(Connection& connection, XWindow& window, HWND owner)
{
    window.transientFor = owner;
    ::Window target = 0;
    if (XWindow* ownerWindow = owner ? Find(connection, owner) : nullptr)
        target = ownerWindow->foreign ? TopLevelAbove(connection, ownerWindow->hostWindow) : ownerWindow->xid;
    if (target)
        XSetTransientForHint(connection.display, window.xid, target);
    else
        XDeleteProperty(connection.display, window.xid, XA_WM_TRANSIENT_FOR);
}

void SetPositionHints(Connection& connection, XWindow& window)
{
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize;
    hints->x = window.x;
    hints->y = window.y;
    hints->width = window.width;
    hints->height = window.height;
    XSetWMNormalHints(connection.display, window.xid, hints);
    XFree(hints);
}

XWindow* CreateTopLevel(Connection& connection, const LayerTop& top)
{
    auto window = std::make_unique<XWindow>();
    window->hwnd = top.hwnd;
    window->overrideRedirect = IsOverrideRedirect(top);
    window->x = top.x;
    window->y = top.y;
    window->width = std::max(top.width, 1);
    window->height = std::max(top.height, 1);
    XSetWindowAttributes set{};
    set.event_mask = kEventMask;
    set.colormap = connection.colormap;
    set.background_pixmap = None;
    set.border_pixel = 0;
    set.override_redirect = window->overrideRedirect ? True : False;
    set.save_under = window->overrideRedirect ? True : False;
    window->xid =
        XCreateWindow(connection.display, connection.root, window->x, window->y, static_cast<unsigned>(window->width),
                      static_cast<unsigned>(window->height), 0, connection.depth, InputOutput, connection.visual,
                      CWEventMask | CWColormap | CWBackPixmap | CWBorderPixel | CWOverrideRedirect | CWSaveUnder, &set);
    if (!window->xid)
        return nullptr;
    Atom protocols[] = {connection.atoms.wmDeleteWindow};
    XSetWMProtocols(connection.display, window->xid, protocols, 1);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(connection.display, window->xid, connection.atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    Atom type = connection.atoms.typeNormal;
    if (window->overrideRedirect)
        type = IsTooltip(top) ? connection.atoms.typeTooltip : connection.atoms.typePopupMenu;
    else if (top.owner)
        type = connection.atoms.typeDialog;
    XChangeProperty(connection.display, window->xid, connection.atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XClassHint classHint{const_cast<char*>("tessik"), const_cast<char*>("Tessik")};
    XSetClassHint(connection.display, window->xid, &classHint);
    SetPositionHints(connection, *window);
    MarkDropSite(connection, window->xid);
    SetTitle(connection, *window, top.text);
    SetTransient(connection, *window, top.owner);
    if (!window->overrideRedirect && top.icon)
        SetIcon(connection, window->xid, top.icon);
    XWindow* result = window.get();
    connection.byXid[window->xid] = top.hwnd;
    connection.windows[top.hwnd] = std::move(window);
    if (connection.cursor)
        XDefineCursor(connection.display, result->xid, CursorFor(connection, connection.cursor));
    return result;
}

void Map(Connection& connection, XWindow& window, bool grab)
{
    XMapWindow(connection.display, window.xid);
    window.mapped = true;
    if (grab) {
        // Clicks outside the popup reach it (and close it) while it is open.
        const int status =
            XGrabPointer(connection.display, window.xid, True,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        window.grabbed = status == GrabSuccess;
    }
}

void Unmap(Connection& connection, XWindow& window)
{
    if (window.grabbed) {
        XUngrabPointer(connection.display, CurrentTime);
        window.grabbed = false;
    }
    XUnmapWindow(connection.display, window.xid);
    window.mapped = false;
}

// Brings the foreign wrapper to its children's size, and the host's window with it when the host kept
// it smaller than asked.
void SyncForeign(Connection& connection, XWindow& window, const LayerTop& top)
{
    if (top.hasVisibleChild) {
        const int width = std::max(top.extentWidth, 1);
        const int height = std::max(top.extentHeight, 1);
        if (width != top.width || height != top.height)
            SetWindowPos(top.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (width != window.width || height != window.height) {
            window.width = width;
            window.height = height;
            XResizeWindow(connection.display, window.xid, static_cast<unsigned>(width), static_cast<unsigned>(height));
            ::Window root = 0;
            int x = 0, y = 0;
            unsigned hostWidth = 0, hostHeight = 0, border = 0, depth = 0;
            if (XGetGeometry(connection.display, window.hostWindow, &root, &x, &y, &hostWidth, &hostHeight, &border,
                             &depth) &&
                (static_cast<int>(hostWidth) < width || static_cast<int>(hostHeight) < height))
                XResizeWindow(connection.display, window.hostWindow,
                              static_cast<unsigned>(std::max(static_cast<int>(hostWidth), width)),
                              static_cast<unsigned>(std::max(static_cast<int>(hostHeight), height)));
        }
    }
    const bool show = (top.style & WS_VISIBLE) && top.hasVisibleChild;
    if (show && !window.mapped) {
        Map(connection, window, false);
        // Where the host put us, for screen coordinates until the pointer tells us again.
        ::Window child = 0;
        int x = 0, y = 0;
        if (XTranslateCoordinates(connection.display, window.xid, connection.root, 0, 0, &x, &y, &child) &&
            (x != top.x || y != top.y))
            SetWindowPos(top.hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!show && window.mapped) {
        Unmap(connection, window);
    }
}

void SyncTopLevel(Connection& connection, XWindow& window, const LayerTop& top)
{
    if (MoveResize(connection, window, top.x, top.y, top.width, top.height))
        SetPositionHints(connection, window);
    if (top.text != window.title)
        SetTitle(connection, window, top.text);
    if (top.owner != window.transientFor)
        SetTransient(connection, window, top.owner);
    const int alpha = (top.exStyle & WS_EX_LAYERED) && (top.layeredFlags & LWA_ALPHA) ? top.alpha : -1;
    if (alpha != window.alpha)
        SetOpacity(connection, window, alpha);
    const bool show = (top.style & WS_VISIBLE) != 0;
    if (show && !window.mapped)
        Map(connection, window, window.overrideRedirect && !IsTooltip(top));
    else if (!show && window.mapped)
        Unmap(connection, window);
}

bool VisualIsArgbCompatible(const Connection& connection)
{
    const Visual* visual = connection.visual;
    return (connection.depth == 24 || connection.depth == 32) && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// A width by height image in a new segment attached to the server; null (and shared memory off for the
// connection, with its reason logged) when the server cannot use it.
XImage* AttachSegment(Connection& connection, int width, int height, XShmSegmentInfo& shm)
{
    shm = XShmSegmentInfo{};
    XImage* image =
        XShmCreateImage(connection.display, connection.visual, static_cast<unsigned>(connection.depth), ZPixmap,
                        nullptr, &shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image && image->bits_per_pixel == 32) {
        shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        void* address = shm.shmid >= 0 ? shmat(shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (address != reinterpret_cast<void*>(-1)) {
            shm.shmaddr = static_cast<char*>(address);
            image->data = shm.shmaddr;
            shm.readOnly = False;
            ErrorScope scope(&connection);
            XShmAttach(connection.display, &shm);
            const bool failed = scope.Failed();
            // Freed with the last attachment, the server's included.
            shmctl(shm.shmid, IPC_RMID, nullptr);
            if (!failed)
                return image;
            shmdt(address);
            Log("shared memory is not usable with this server; images go through the connection");
        } else if (shm.shmid >= 0) {
            shmctl(shm.shmid, IPC_RMID, nullptr);
        }
    }
    if (image) {
        image->data = nullptr;
        XDestroyImage(image);
    }
    shm = XShmSegmentInfo{};
    connection.shm = false;
    return nullptr;
}

// Makes the blit image when there is none of the surface's size; fresh says whether it was made now (a new
// segment holds none of the picture yet).
bool EnsureImage(Connection& connection, XWindow& window, cairo_surface_t* surface, bool& fresh)
{
    fresh = false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (window.image && window.imageWidth == width && window.imageHeight == height &&
        (window.shmImage || window.image->data == reinterpret_cast<char*>(data)))
        return true;
    FreeImage(connection, window);
    if (width <= 0 || height <= 0 || !data)
        return false;
    fresh = true;
    if (connection.shm) {
        if (XImage* image = AttachSegment(connection, width, height, window.shm)) {
            window.image = image;
            window.shmImage = true;
            window.imageWidth = width;
            window.imageHeight = height;
            return true;
        }
    }
    XImage* image = XCreateImage(connection.display, connection.visual, static_cast<unsigned>(connection.depth),
                                 ZPixmap, 0, reinterpret_cast<char*>(data), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, cairo_image_surface_get_stride(surface));
    if (!image)
        return false;
    // cairo's pixels are native 32-bit words.
    image->byte_order = LSBFirst;
    window.image = image;
    window.shmImage = false;
    window.imageWidth = width;
    window.imageHeight = height;
    return true;
}

const cairo_user_data_key_t kSharedBackBufferKey{};

SharedBackBuffer* SharedBackBufferOf(cairo_surface_t* surface)
{
    return static_cast<SharedBackBuffer*>(cairo_surface_get_user_data(surface, &kSharedBackBufferKey));
}

void FreeSharedImage(SharedBackBuffer& buffer)
{
    if (!buffer.image)
        return;
    buffer.image->data = nullptr;
    XDestroyImage(buffer.image);
    buffer.image = nullptr;
    shmdt(buffer.shm.shmaddr);
}

// The surface's end. The server may still be reading the segment: it detaches only after the requests before
// the detach, and the memory lasts until its attachment goes.
void DestroySharedBackBuffer(void* data)
{
    auto* buffer = static_cast<SharedBackBuffer*>(data);
    Connection* connection = buffer->connection;
    if (connection && connection != Current()) {
        // Not the connection's thread: the connection finishes the rest when it closes. Only the layer's teardown
        // at exit or unload comes here (a window's own thread drops its buffers, and a thread that takes windows
        // over drops them through their connection), on the thread that then releases the connections' lists.
        FreeSharedImage(*buffer);
        buffer->orphaned = true;
        return;
    }
    if (connection) {
        connection->sharedBackBuffers.erase(buffer);
        if (!connection->dead) {
            ErrorScope scope(connection);
            XShmDetach(connection->display, &buffer->shm);
        }
    }
    FreeSharedImage(*buffer);
    delete buffer;
}

// The segment is ours to write again once the server has read it: every shared put asks for the server's
// completion event, which by the next paint has normally come in (reading it tells Xlib how far the server
// got), and only when it has not does the paint wait for the server.
void WaitForSegment(Connection& connection, XWindow& window)
{
    if (!window.shmPutPending)
        return;
    Display* display = connection.display;
    if (LastKnownRequestProcessed(display) < window.shmLastPut)
        XEventsQueued(display, QueuedAfterReading);
    if (LastKnownRequestProcessed(display) < window.shmLastPut)
        XSync(display, False);
    window.shmPutPending = false;
    // The completion events have said what they had to; left in the queue they would only be read once more.
    XEvent event;
    while (XQLength(display) > 0 && XCheckTypedEvent(display, connection.shmCompletion, &event)) {
    }
}

void Blit(Connection& connection, XWindow& window)
{
    std::vector<RECT>& rectangles = connection.damage;
    Tessik::Win::Detail::TakeDamage(window.hwnd, rectangles);
    for (const XRectangle& r : window.exposed)
        rectangles.push_back(RECT{r.x, r.y, r.x + r.width, r.y + r.height});
    window.exposed.clear();
    // Nothing is drawn while unmapped: the map's Expose brings the whole picture.
    if (!window.mapped || rectangles.empty() || window.gl)
        return;
    cairo_surface_t* surface = nullptr;
    if (!Tessik::Win::Detail::GetTopLevelSurface(window.hwnd, &surface) || !surface)
        return;
    static bool warned = false;
    if (!VisualIsArgbCompatible(connection)) {
        if (!warned)
            Log("the screen's visual is not 24-bit true colour; nothing is painted");
        warned = true;
        return;
    }
    cairo_surface_flush(surface);
    // The back buffer over a segment is put as it is; otherwise the blit image takes the damage.
    SharedBackBuffer* shared = SharedBackBufferOf(surface);
    if (shared && (shared->connection != &connection || !connection.shm))
        shared = nullptr;
    bool fresh = false;
    if (shared) {
        if (window.image)
            FreeImage(connection, window);
    } else if (!EnsureImage(connection, window, surface, fresh)) {
        return;
    }
    XImage* image = shared ? shared->image : window.image;
    std::vector<XRectangle>& boxes = connection.boxes;
    boxes.clear();
    for (RECT r : rectangles) {
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, image->width);
        r.bottom = std::min<LONG>(r.bottom, image->height);
        if (r.right > r.left && r.bottom > r.top)
            boxes.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                       static_cast<unsigned short>(r.right - r.left),
                                       static_cast<unsigned short>(r.bottom - r.top)});
    }
    if (boxes.empty())
        return;
    if (!shared && !window.shmImage) {
        for (const XRectangle& r : boxes)
            XPutImage(connection.display, window.xid, connection.gc, image, r.x, r.y, r.x, r.y, r.width, r.height);
        return;
    }
    if (!shared) {
        // The segment keeps the whole picture: each paint copies only what changed, and a new segment all of it.
        WaitForSegment(connection, window);
        const unsigned char* source = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto copy = [&](int left, int top, int width, int height) {
            for (int y = top; y < top + height; ++y)
                std::memcpy(image->data + y * image->bytes_per_line + left * 4, source + y * stride + left * 4,
                            static_cast<std::size_t>(width) * 4);
        };
        if (fresh)
            copy(0, 0, image->width, image->height);
        else
            for (const XRectangle& r : boxes)
                copy(r.x, r.y, r.width, r.height);
    }
    // One put for the paint: the rectangles' bounds, clipped to the rectangles when there are several.
    int left = boxes[0].x, top = boxes[0].y, right = left + boxes[0].width, bottom = top + boxes[0].height;
    for (const XRectangle& r : boxes) {
        left = std::min<int>(left, r.x);
        top = std::min<int>(top, r.y);
        right = std::max<int>(right, r.x + r.width);
        bottom = std::max<int>(bottom, r.y + r.height);
    }
    if (boxes.size() > 1)
        XSetClipRectangles(connection.display, connection.gc, 0, 0, boxes.data(), static_cast<int>(boxes.size()),
                           Unsorted);
    window.shmLastPut = NextRequest(connection.display);
    window.shmPutPending = true;
    window.putFromBackBuffer = shared != nullptr;
    // The completion event carries the server's progress back without a round trip.
    XShmPutImage(connection.display, window.xid, connection.gc, image, left, top, left, top,
                 static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), True);
    if (boxes.size() > 1)
        XSetClipMask(connection.display, connection.gc, None);
}

} // namespace

bool MoveResize(Connection& connection, XWindow& window, int x, int y, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (x == window.x && y == window.y && width == window.width && height == window.height)
        return false;
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    XMoveResizeWindow(connection.display, window.xid, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    return true;
}

XWindow* Find(Connection& connection, HWND hwnd)
{
    auto it = connection.windows.find(hwnd);
    return it == connection.windows.end() ? nullptr : it->second.get();
}

void FreeImage(Connection& connection, XWindow& window)
{
    if (!window.image)
        return;
    if (window.shmImage) {
        XShmDetach(connection.display, &window.shm);
        XSync(connection.display, False);
        shmdt(window.shm.shmaddr);
        window.shm = XShmSegmentInfo{};
        window.shmPutPending = false;
    }
    window.image->data = nullptr;
    XDestroyImage(window.image);
    window.image = nullptr;
    window.shmImage = false;
}

cairo_surface_t* MakeSharedBackBuffer(HWND hwnd, int width, int height)
{
    Connection* connection = Current();
    if (!connection || connection->dead || !connection->shm || !VisualIsArgbCompatible(*connection) || width <= 0 ||
        height <= 0)
        return nullptr;
    // Only for a window of this thread's connection that X shows from a back buffer.
    XWindow* window = Find(*connection, hwnd);
    if (!window || window->gl)
        return nullptr;
    auto buffer = std::make_unique<SharedBackBuffer>();
    buffer->image = AttachSegment(*connection, width, height, buffer->shm);
    if (!buffer->image)
        return nullptr;
    buffer->connection = connection;
    cairo_surface_t* surface = nullptr;
    if (buffer->image->bytes_per_line == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer->shm.shmaddr),
                                                CAIRO_FORMAT_ARGB32, width, height, buffer->image->bytes_per_line);
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kSharedBackBufferKey, buffer.get(), DestroySharedBackBuffer) !=
            CAIRO_STATUS_SUCCESS) {
        if (surface)
            cairo_surface_destroy(surface);
        DestroySharedBackBuffer(buffer.release());
        return nullptr;
    }
    connection->sharedBackBuffers.insert(buffer.release());
    return surface;
}

void BeforeDrawing(HWND hwnd)
{
    Connection* connection = Current();
    if (!connection || connection->dead)
        return;
    XWindow* window = Find(*connection, hwnd);
    if (!window || !window->shmPutPending || !window->putFromBackBuffer)
        return;
    ErrorScope scope(connection);
    WaitForSegment(*connection, *window);
}

void ReleaseSharedBackBuffers(Connection& connection, bool detach)
{
    for (SharedBackBuffer* buffer : connection.sharedBackBuffers) {
        if (detach && !connection.dead)
            XShmDetach(connection.display, &buffer->shm);
        buffer->connection = nullptr;
        if (buffer->orphaned)
            delete buffer;
    }
    connection.sharedBackBuffers.clear();
}

void DestroyXWindow(Connection& connection, HWND hwnd)
{
    auto it = connection.windows.find(hwnd);
    if (it == connection.windows.end())
        return;
    XWindow& window = *it->second;
    if (window.grabbed)
        XUngrabPointer(connection.display, CurrentTime);
    if (window.ic)
        XDestroyIC(window.ic);
    FreeImage(connection, window);
    if (window.xid && !window.destroyedByServer) {
        XDestroyWindow(connection.display, window.xid);
        if (window.foreign)
            XSelectInput(connection.display, window.hostWindow, NoEventMask);
    }
    if (window.colormap)
        XFreeColormap(connection.display, window.colormap);
    connection.byXid.erase(window.xid);
    if (connection.topmost == hwnd)
        connection.topmost = nullptr;
    connection.windows.erase(it);
}

void Present(Connection& connection, ErrorScope& scope)
{
    // Kept for the thread: an idle present allocates nothing (a present from inside one takes a list of its own).
    thread_local std::vector<LayerTop> kept;
    thread_local bool keptInUse = false;
    std::vector<LayerTop> own;
    std::vector<LayerTop>& tops = keptInUse ? own : kept;
    struct InUse
    {
        bool& flag;
        bool was;
        ~InUse() { flag = was; }
    } inUse{keptInUse, keptInUse};
    keptInUse = true;
    SnapshotTops(tops);
    if (connection.shmPutFailed) {
        // The server refused a shared put, so a picture is missing: from now on the whole of every window goes
        // through the connection.
        connection.shmPutFailed = false;
        if (connection.shm)
            Log("the server refused a shared image; images go through the connection");
        connection.shm = false;
        for (auto& entry : connection.windows) {
            XWindow& window = *entry.second;
            if (window.shmImage)
                FreeImage(connection, window);
            window.shmPutPending = false;
            window.exposed.push_back(XRectangle{0, 0, static_cast<unsigned short>(window.width),
                                                static_cast<unsigned short>(window.height)});
        }
    }
    HWND topmost = nullptr;
    for (const LayerTop& top : tops) {
        XWindow* window = Find(connection, top.hwnd);
        if (window && window->foreign) {
            SyncForeign(connection, *window, top);
            continue;
        }
        if (!window) {
            if (!(top.style & WS_VISIBLE))
                continue;
            window = CreateTopLevel(connection, top);
            if (!window)
                continue;
        }
        SyncTopLevel(connection, *window, top);
        if (!topmost && window->mapped)
            topmost = top.hwnd;
    }
    SyncGlWindows(connection);
    // The layer's z-order reaches X where it changed at the top.
    if (topmost && topmost != connection.topmost) {
        if (XWindow* window = Find(connection, topmost))
            XRaiseWindow(connection.display, window->xid);
        connection.topmost = topmost;
    }
    const HCURSOR cursor = GetCursor();
    if (cursor != connection.cursor) {
        connection.cursor = cursor;
        const ::Cursor xCursor = cursor ? CursorFor(connection, cursor) : None;
        for (auto& entry : connection.windows)
            if (entry.second->xid && !entry.second->destroyedByServer)
                XDefineCursor(connection.display, entry.second->xid, xCursor);
    }
    const unsigned long firstPut = NextRequest(connection.display);
    for (auto& entry : connection.windows)
        if (!entry.second->destroyedByServer)
            Blit(connection, *entry.second);
    // The puts need no answer: their errors reach the connection's hooks whenever they come, and the completion
    // events say when the server has read the segments.
    scope.NeedsNoAnswer(firstPut, NextRequest(connection.display));
    // No flush of its own: the scope's end sends what is queued.
}

} // namespace Tessik::Win::X11::Detail
