// GLX for the layer's OpenGL windows: pixel formats as frame-buffer configurations, an X child window
// with the configuration's visual inside the top-level's X window, contexts, swaps.
#include "platform/win/x11/Gl.h"

#include "platform/win/Gdi.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"
#include "platform/win/x11/Connection.h"

#include <GL/glx.h>

#include <algorithm>
#include <cstring>

namespace Tessik::Win {

namespace X11::Detail {

namespace {

// GLX keeps a current context for each thread, and these two mirror it. They are set together and
// cleared together; t_current points at an entry of glContexts and must be cleared before that
// entry is erased.
thread_local HGLRC t_current = nullptr;
thread_local HDC t_currentDC = nullptr;

// The configuration of a pixel format: double-buffered RGBA with depth, samples when asked.
GLXFBConfig ChooseConfig(Connection& connection, int samples)
{
    // Name and value pairs, ended by None. The sizes are minimums. A request for 4 samples sets
    // GLX_SAMPLE_BUFFERS to 1 and GLX_SAMPLES to 4.
    int attributes[] = {GLX_X_RENDERABLE,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_X_VISUAL_TYPE,
                        GLX_TRUE_COLOR,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        16,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_SAMPLE_BUFFERS,
                        samples ? 1 : 0,
                        GLX_SAMPLES,
                        samples,
                        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(connection.display, connection.screen, attributes, &count);
    // GLX sorts the matches with the best first. XFree releases the array alone, and the chosen
    // handle stays valid after it.
    GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
    if (configs)
        XFree(configs);
    return chosen;
}

// Formats are numbered from 1 because 0 means failure in ChoosePixelFormat. A known configuration
// gets its old number again, and new ones go at the end, so numbers already handed out keep their
// meaning.
int AddFormat(Connection& connection, GLXFBConfig config)
{
    for (std::size_t i = 0; i < connection.pixelFormats.size(); ++i)
        if (connection.pixelFormats[i] == config)
            return static_cast<int>(i + 1);
    connection.pixelFormats.push_back(config);
    return static_cast<int>(connection.pixelFormats.size());
}

Connection* ConnectionForDC(HDC dc, HWND* window)
{
    *window = WindowFromDC(dc);
    // A DC without a live window gives null, so callers can check the result alone.
    if (!*window || !IsWindow(*window))
        return nullptr;
    return Open();
}

// The connection's entry for a context handle, or the list's end.
std::vector<std::unique_ptr<HGLRC__>>::iterator FindContext(Connection& connection, HGLRC context)
{
    return std::find_if(connection.glContexts.begin(), connection.glContexts.end(),
                        [context](const std::unique_ptr<HGLRC__>& entry) { return entry.get() == context; });
}

// Where a window lies in its top-level window.
RECT RectInTop(HWND window, HWND top)
{
    RECT rect{}, topRect{};
    GetWindowRect(window, &rect);
    GetWindowRect(top, &topRect);
    // A window from (130, 80) to (530, 380) in a top-level at (100, 50) becomes (30, 30) to (430,
    // 330).
    return RECT{rect.left - topRect.left, rect.top - topRect.top, rect.right - topRect.left, rect.bottom - topRect.top};
}

} // namespace

void ReleaseGl(Connection& connection, HWND hwnd)
{
    auto& contexts = connection.glContexts;
    for (auto it = contexts.begin(); it != contexts.end();) {
        HGLRC context = it->get();
        if (context->window != hwnd) {
            ++it;
            continue;
        }
        // GLX puts off destroying a context that is still current, so it is unbound first, and the
        // thread's handles are cleared before the entry goes.
        if (t_current == context) {
            glXMakeContextCurrent(connection.display, None, None, nullptr);
            t_current = nullptr;
            t_currentDC = nullptr;
        }
        glXDestroyContext(connection.display, context->context);
        // The iterator that erase returns is already the next entry, which is why the loop header
        // does not advance.
        it = contexts.erase(it);
    }
}

void ReleaseCurrentGl(Connection& connection)
{
    if (!t_current)
        return;
    glXMakeContextCurrent(connection.display, None, None, nullptr);
    t_current = nullptr;
    t_currentDC = nullptr;
}

void SyncGlWindows(Connection& connection)
{
    for (auto& entry : connection.windows) {
        XWindow& window = *entry.second;
        if (!window.gl || window.destroyedByServer)
            continue;
        const HWND top = GetAncestor(window.hwnd, GA_ROOT);
        // However deep the window is nested in the layer, its X window is a direct child of the
        // top-level's, so its place is measured from the root ancestor.
        const RECT rect = RectInTop(window.hwnd, top);
        MoveResize(connection, window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        const bool show = IsWindowVisible(window.hwnd) != FALSE;
        // The mapped flag holds what X was last told, so map and unmap requests go out on a change
        // only. The window has been moved by then and appears in its right place.
        if (show && !window.mapped) {
            XMapWindow(connection.display, window.xid);
            // What was drawn before the window was shown did not reach the screen: it paints again.
            InvalidateRect(window.hwnd, nullptr, FALSE);
        } else if (!show && window.mapped)
            XUnmapWindow(connection.display, window.xid);
        window.mapped = show;
    }
}

} // namespace X11::Detail

namespace X11::Detail {

namespace {

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    HWND window = nullptr;
    Connection* connection = ConnectionForDC(dc, &window);
    // Of the descriptor just the OpenGL flag is read; colour and depth follow ChooseConfig's fixed
    // request, here without samples.
    if (!connection || !descriptor || !(descriptor->dwFlags & PFD_SUPPORT_OPENGL))
        return 0;
    ErrorScope scope(connection);
    GLXFBConfig config = ChooseConfig(*connection, 0);
    return config ? AddFormat(*connection, config) : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    HWND hwnd = nullptr;
    Connection* connection = ConnectionForDC(dc, &hwnd);
    if (!connection || format < 1 || static_cast<std::size_t>(format) > connection->pixelFormats.size())
        return FALSE;
    // Asking again for the same format succeeds without any work. Another format is refused, and
    // so is a window whose X window was not made for GL.
    if (XWindow* existing = Find(*connection, hwnd))
        return existing->gl && existing->pixelFormat == format ? TRUE : FALSE; // set once
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    ErrorScope scope(connection);
    // The top-level's X window may not exist before its first showing.
    if (!Find(*connection, top))
        Present(*connection, scope);
    XWindow* parent = Find(*connection, top);
    // The GL window needs an X parent other than itself, so a top-level cannot take a pixel
    // format.
    if (!parent || top == hwnd)
        return FALSE;
    auto config = static_cast<GLXFBConfig>(connection->pixelFormats[static_cast<std::size_t>(format - 1)]);
    XVisualInfo* visual = glXGetVisualFromFBConfig(connection->display, config);
    if (!visual)
        return FALSE;
    auto window = std::make_unique<XWindow>();
    window->hwnd = hwnd;
    window->gl = true;
    window->pixelFormat = format;
    const RECT rect = RectInTop(hwnd, top);
    window->x = rect.left;
    window->y = rect.top;
    // X rejects a window of zero width or height, so an empty window starts at 1 by 1 and gets its
    // real size from SyncGlWindows.
    window->width = std::max<int>(rect.right - rect.left, 1);
    window->height = std::max<int>(rect.bottom - rect.top, 1);
    // The chosen visual may differ from the parent's. X then refuses a window that inherits
    // colormap or border, so both are given explicitly.
    window->colormap = XCreateColormap(connection->display, parent->xid, visual->visual, AllocNone);
    XSetWindowAttributes set{};
    set.colormap = window->colormap;
    set.border_pixel = 0;
    set.background_pixmap = None;
    // No input of its own: the pointer's events reach the top-level's window, which routes them.
    set.event_mask = NoEventMask;
    window->xid =
        XCreateWindow(connection->display, parent->xid, window->x, window->y, static_cast<unsigned>(window->width),
                      static_cast<unsigned>(window->height), 0, visual->depth, InputOutput, visual->visual,
                      CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &set);
    XFree(visual);
    // XCreateWindow returns an id at once, even if the server later refuses the request. The id
    // alone proves nothing, and the error scope has to be asked as well.
    if (scope.Failed() || !window->xid) {
        if (window->xid)
            XDestroyWindow(connection->display, window->xid);
        XFreeColormap(connection->display, window->colormap);
        return FALSE;
    }
    if (IsWindowVisible(hwnd)) {
        XMapWindow(connection->display, window->xid);
        window->mapped = true;
    }
    // The id is read here before the record is moved into the map on the next line, which leaves
    // the local pointer null. Both maps are filled only after creation has succeeded.
    connection->byXid[window->xid] = hwnd;
    connection->windows[hwnd] = std::move(window);
    return TRUE;
}

HGLRC wglCreateContext(HDC dc)
{
    HWND hwnd = nullptr;
    Connection* connection = ConnectionForDC(dc, &hwnd);
    XWindow* window = connection ? Find(*connection, hwnd) : nullptr;
    if (!window || !window->gl)
        return nullptr;
    ErrorScope scope(connection);
    auto config = static_cast<GLXFBConfig>(connection->pixelFormats[static_cast<std::size_t>(window->pixelFormat - 1)]);
    // The configuration is the window's own, so context and drawable match in wglMakeCurrent. The
    // null means that no objects are shared with another context, and True asks for direct
    // rendering.
    GLXContext context = glXCreateNewContext(connection->display, config, GLX_RGBA_TYPE, nullptr, True);
    if (!context || scope.Failed()) {
        if (context)
            glXDestroyContext(connection->display, context);
        return nullptr;
    }
    // The handle is the address of the entry. Holding it through unique_ptr keeps that address
    // fixed when the vector grows.
    connection->glContexts.push_back(std::make_unique<HGLRC__>(HGLRC__{context, hwnd, connection->display}));
    return connection->glContexts.back().get();
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    Connection* connection = Current();
    if (!connection)
        return FALSE;
    if (!context) {
        ReleaseCurrentGl(*connection);
        return TRUE;
    }
    // The handle is searched for before it is dereferenced, so one that has been deleted is
    // refused here.
    if (FindContext(*connection, context) == connection->glContexts.end())
        return FALSE;
    XWindow* window = Find(*connection, WindowFromDC(dc));
    if (!window || !window->gl)
        return FALSE;
    if (!glXMakeContextCurrent(connection->display, window->xid, window->xid, context->context))
        return FALSE;
    // Reached only after GLX has switched; a failed call leaves the previous context and DC
    // recorded.
    t_current = context;
    t_currentDC = dc;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context)
{
    Connection* connection = Current();
    if (!connection)
        return FALSE;
    auto& contexts = connection->glContexts;
    auto it = FindContext(*connection, context);
    if (it == contexts.end())
        return FALSE;
    // The entry is about to be freed, and wglGetCurrentContext must not go on returning its
    // address.
    if (t_current == context)
        ReleaseCurrentGl(*connection);
    glXDestroyContext(connection->display, context->context);
    contexts.erase(it);
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return t_current;
}

HDC wglGetCurrentDC()
{
    return t_currentDC;
}

BOOL SwapBuffers(HDC dc)
{
    Connection* connection = Current();
    XWindow* window = connection ? Find(*connection, WindowFromDC(dc)) : nullptr;
    if (!window || !window->gl)
        return FALSE;
    // The DC's window is what gets swapped, whichever context is current.
    glXSwapBuffers(connection->display, window->xid);
    return TRUE;
}

BOOL ChoosePixelFormatArb(HDC dc, const int* intAttributes, const float*, UINT maxFormats, int* formats, UINT* count)
{
    if (count)
        *count = 0;
    HWND window = nullptr;
    Connection* connection = ConnectionForDC(dc, &window);
    if (!connection || !formats || !count)
        return FALSE;
    int samples = 0;
    // Pairs up to a zero name. Only the sample count is read, and if it appears twice the last
    // value counts.
    for (const int* a = intAttributes; a && a[0]; a += 2)
        if (a[0] == WGL_SAMPLES_ARB)
            samples = a[1];
    ErrorScope scope(connection);
    GLXFBConfig config = ChooseConfig(*connection, samples);
    // At most one format is offered, however many the caller has room for. Finding none still
    // returns TRUE with a count of 0, so the caller has to look at the count.
    if (config && maxFormats > 0) {
        formats[0] = AddFormat(*connection, config);
        *count = 1;
    }
    return TRUE;
}

PROC wglGetProcAddress(LPCSTR name)
{
    // This is the one name answered here; any other gives null.
    if (name && std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return reinterpret_cast<PROC>(&ChoosePixelFormatArb);
    return nullptr;
}

} // namespace

const Tessik::Win::Detail::GlBackEnd& GlBackEndTable()
{
    // Filled on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const Tessik::Win::Detail::GlBackEnd table = [] {
        Tessik::Win::Detail::GlBackEnd gl;
        gl.choosePixelFormat = ChoosePixelFormat;
        gl.setPixelFormat = SetPixelFormat;
        gl.createContext = wglCreateContext;
        gl.makeCurrent = wglMakeCurrent;
        gl.deleteContext = wglDeleteContext;
        gl.currentContext = wglGetCurrentContext;
        gl.currentDC = wglGetCurrentDC;
        gl.swapBuffers = SwapBuffers;
        gl.getProcAddress = wglGetProcAddress;
        return gl;
    }();
    return table;
}

} // namespace X11::Detail

} // namespace Tessik::Win
