/*
 * Gives a plug-in's editor an X window to live in, saves that window as a PNG, and feeds a signal
 * to the plug-in from a thread that keeps time by the clock. Open makes the window, hands its id
 * to the editor and settles the size; after that the caller has to call Idle regularly, since
 * later size requests and window events are handled there. Idle only reports that the window was
 * closed, and Close does the teardown. The feeder is independent of the window: its thread calls
 * the host's Process, while Idle runs on whichever thread the caller uses.
 */
#include "tools/EditorHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace Tessik::Tools {

using namespace VST2;

namespace {

// The editor's size before and after open; 0 x 0 when it gives none.
void EditorSize(CVST2Host& host, int& width, int& height)
{
    ERect* rect = nullptr;
    width = height = 0;
    // The plug-in hands back a pointer to a rectangle of its own, so the numbers are copied out at
    // once. A rectangle with left 10 and right 650 gives a width of 640; one turned inside out
    // gives 0, which callers read as no size.
    if (host.Dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect != nullptr) {
        width = std::max(0, rect->right - rect->left);
        height = std::max(0, rect->bottom - rect->top);
    }
}

} // namespace

// The host is kept by reference and must outlive the window, because the destructor may still send
// it effEditClose.
CEditorWindow::CEditorWindow(CVST2Host& host) : m_host(host)
{
}

CEditorWindow::~CEditorWindow()
{
    Close();
}

bool CEditorWindow::Open(const char* displayName, const std::string& title, std::string& error)
{
    AEffect* effect = m_host.GetEffect();
    // Checked before anything is created, so this failure leaves nothing to undo.
    if (effect == nullptr || (effect->flags & effFlagsHasEditor) == 0) {
        error = "the plug-in has no editor";
        return false;
    }
    m_display = XOpenDisplay(displayName);
    if (m_display == nullptr) {
        error = "cannot open the X display";
        return false;
    }
    if (sizeBeforeOpen)
        EditorSize(m_host, m_width, m_height);
    // Some editors know their size only once open: a small window then grows to it.
    const int width = m_width > 0 ? m_width : 320;
    const int height = m_height > 0 ? m_height : 200;
    m_window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, BlackPixel(m_display, DefaultScreen(m_display)));
    XStoreName(m_display, m_window, title.c_str());
    Atom deleteAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    m_deleteAtom = deleteAtom;
    XSetWMProtocols(m_display, m_window, &deleteAtom, 1);
    XSelectInput(m_display, m_window, StructureNotifyMask);
    Resize(width, height);
    XMapWindow(m_display, m_window);
    // An editor that talks to the server over an X connection of its own can use the window only
    // once the server has processed its creation, so the requests must be through before
    // effEditOpen.
    XSync(m_display, False);

    // The window id itself travels in the pointer argument; it is not the address of m_window.
    if (m_host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(m_window)) == 0) {
        error = "the plug-in's editor did not open";
        // m_editorOpen is still false here, so Close takes down the window and the display without
        // sending effEditClose to an editor that never opened.
        Close();
        return false;
    }
    m_editorOpen = true;
    int openedWidth = 0, openedHeight = 0;
    EditorSize(m_host, openedWidth, openedHeight);
    // An editor that gives no size even now keeps the size the window was made with, 320 x 200
    // when none was known before.
    if (openedWidth > 0 && openedHeight > 0 && (openedWidth != width || openedHeight != height))
        Resize(openedWidth, openedHeight);
    XSync(m_display, False);
    return true;
}

// Needs an open display and window. The stored size is also what SavePng reads back, so a change
// of size has to go through here.
void CEditorWindow::Resize(int width, int height)
{
    m_width = width;
    m_height = height;
    // The editor decides the size; the user does not.
    XSizeHints hints{};
    // Equal minimum and maximum sizes tell the window manager that the window has one size only.
    // They are set before the resize, so that the old limits do not stand against the new size.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(m_display, m_window, &hints);
    XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

bool CEditorWindow::Idle()
{
    if (m_window == 0)
        return false;
    // The editor is idled first, so a size it asks for during this call is applied in the same
    // round.
    m_host.Dispatch(effEditIdle);
    int width = 0, height = 0;
    // TakeSizeRequest has already consumed the request, so a size that is zero, negative or above
    // 16384 is dropped and not tried again.
    if (m_host.TakeSizeRequest(width, height) && width > 0 && height > 0 && width <= 16384 && height <= 16384)
        Resize(width, height);
    bool closed = false;
    // XNextEvent blocks on an empty queue, hence the XPending test. The queue is drained even
    // after a close was seen.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The window manager's close button arrives as a message carrying the atom registered in
        // Open; the window still exists at that point.
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom)
            closed = true;
        else if (event.type == DestroyNotify && event.xdestroywindow.window == m_window)
            closed = true;
    }
    XFlush(m_display);
    return !closed;
}

void CEditorWindow::Close()
{
    // The editor goes first, while its parent window still exists. The flag and the null checks
    // make a second Close harmless, as when the destructor follows an explicit one.
    if (m_editorOpen) {
        m_host.Dispatch(effEditClose);
        m_editorOpen = false;
    }
    if (m_display != nullptr) {
        if (m_window != 0)
            XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        XCloseDisplay(m_display);
    }
    m_window = 0;
    m_display = nullptr;
}

namespace {
// The error of a request that fails, instead of Xlib's default handler ending the program.
int g_readError = 0;
int RecordError(Display*, XErrorEvent* event)
{
    g_readError = event->error_code;
    return 0;
}
} // namespace

bool CEditorWindow::SavePng(const std::string& path, std::string& error)
{
    if (m_window == 0) {
        error = "no editor window";
        return false;
    }
    XSync(m_display, False);
    // A window's picture can be read only where it is on screen: a zoomed editor larger than the screen is saved
    // as far as it shows.
    int left = 0, top = 0;
    ::Window child = 0;
    const int screen = DefaultScreen(m_display);
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &left, &top, &child);
    // The part on screen, in window coordinates. With a screen 1920 wide, a window 2500 wide and
    // left at -100, x is 100 and width is min(2500, 1920 + 100) - 100 = 1920. A window wholly
    // outside gives a width or height of zero or less.
    const int x = std::max(0, -left);
    const int y = std::max(0, -top);
    const int width = std::min(m_width, DisplayWidth(m_display, screen) - left) - x;
    const int height = std::min(m_height, DisplayHeight(m_display, screen) - top) - y;
    if (width <= 0 || height <= 0) {
        error = "the editor window is not on screen";
        return false;
    }
    g_readError = 0;
    // Xlib's error handler is shared by the whole process, so ours is in place only around the
    // read.
    XErrorHandler previous = XSetErrorHandler(&RecordError);
    XImage* image = XGetImage(m_display, m_window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // Errors arrive asynchronously: the sync brings in those of the read while RecordError is
    // still installed.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || g_readError != 0) {
        if (image != nullptr)
            XDestroyImage(image);
        error = "the window's picture cannot be read";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row) {
        // The stride counts bytes and may exceed four times the width, so the row is found on the
        // byte pointer before the cast to 32-bit pixels.
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int column = 0; column < width; ++column)
            pixels[column] = static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
    }
    XDestroyImage(image);
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written)
        error = "cannot write " + path;
    return written;
}

void CRealtimeFeeder::Start(CVST2Host& host, std::vector<std::vector<float>> channels, double sampleRate,
                            VstInt32 blockSize, bool loop)
{
    // The old thread reads m_channels without a lock, so it must have ended before the signal is
    // replaced and the counters are reset.
    Stop();
    m_channels = std::move(channels);
    m_stop = false;
    m_finished = false;
    m_played = 0;
    // The thread holds a reference to the host, which must stay alive until Stop has joined.
    m_thread = std::thread([this, &host, sampleRate, blockSize, loop] { Run(host, sampleRate, blockSize, loop); });
}

void CRealtimeFeeder::Stop()
{
    // The flag is read once per block, so the join can wait for about a block's time. Not to be
    // called from beforeBlock, which runs on the very thread being joined.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CRealtimeFeeder::Run(CVST2Host& host, double sampleRate, VstInt32 blockSize, bool loop)
{
    AEffect* effect = host.GetEffect();
    // The first channel sets the length; the others must be at least as long, since the copy below
    // reads the same range from each.
    const size_t total = m_channels.empty() ? 0 : m_channels[0].size();
    if (effect == nullptr || total == 0 || blockSize <= 0 || sampleRate <= 0.0) {
        m_finished = true;
        return;
    }
    const auto block = static_cast<size_t>(blockSize);
    const size_t inCount = static_cast<size_t>(std::max(effect->numInputs, 0));
    const size_t outCount = static_cast<size_t>(std::max(effect->numOutputs, 0));
    std::vector<std::vector<float>> in(inCount, std::vector<float>(block)), out(outCount, std::vector<float>(block));
    const auto start = std::chrono::steady_clock::now();
    size_t at = 0;
    while (!m_stop) {
        const size_t played = m_played.load();
        // Each deadline is counted from the start and not from the last block, so delays do not
        // add up: at 44100 Hz, after 882 frames, the next block is due at 20 ms. A late thread
        // does not sleep and so catches up. The wait also comes before the end check, so Finished
        // turns true only when the last frames have had their time.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(played) / sampleRate));
        if (at >= total) {
            if (!loop)
                break;
            at = 0;
        }
        // The last block before the end or the loop point may be short: 1000 frames in blocks of
        // 512 give 512 and then 488.
        const size_t frames = std::min(total - at, block);
        for (size_t c = 0; c < inCount; ++c) {
            // Inputs beyond the signal's channels repeat its last one, so a mono signal reaches
            // both inputs of a stereo effect.
            const std::vector<float>& source = m_channels[std::min(c, m_channels.size() - 1)];
            std::copy(source.begin() + static_cast<long>(at), source.begin() + static_cast<long>(at + frames),
                      in[c].begin());
        }
        if (beforeBlock)
            beforeBlock(played / block);
        host.Process(in, out, static_cast<VstInt32>(frames));
        at += frames;
        m_played = played + frames;
    }
    // Set after a Stop as well as at the signal's end.
    m_finished = true;
}

std::vector<std::vector<float>> MakeSine(double frequency, double sampleRate, double seconds, int channels,
                                         double level)
{
    // Half a second at 44100 Hz gives 22050 frames; a negative length gives none. The phase is
    // computed from the frame index, so no rounding error builds up over a long tone.
    const size_t frames = static_cast<size_t>(std::llround(std::max(seconds, 0.0) * sampleRate));
    std::vector<float> tone(frames);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < frames; ++i)
        tone[i] = static_cast<float>(level * std::sin(2.0 * pi * frequency * static_cast<double>(i) / sampleRate));
    return std::vector<std::vector<float>>(static_cast<size_t>(std::max(channels, 1)), tone);
}

} // namespace Tessik::Tools
