// XDND with another program: a file path it drops reaches the layer's drop target under the pointer and
// the source hears that it was taken; a drag of ours dropped on its window gives it our file.
#include "X11TestSupport.h"

#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include "platform/win/Input.h"

#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>

using namespace X11Test;

namespace {

// Answers every drag with a copy effect and keeps what the drop delivered, so the test can compare
// it afterwards. Its fields are plain, not atomic: the layer must call it on the thread that pumps
// messages, which is also the one that reads them.
class RecordingTarget : public IDropTarget
{
public:
    // Hands out itself for whichever interface is asked for, which holds as long as callers want
    // no more than IUnknown or IDropTarget.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    // Counts without deleting at zero, because the test keeps the object on its stack.
    ULONG Release() override { return --m_references; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        ++entered;
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        // Asks for the file list as a global memory block; -1 is the lindex for the whole content.
        // If GetData fails, paths stays empty and the test's comparison reports it.
        FORMATETC record{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium;
        if (data->GetData(&record, &medium) == S_OK) {
            // The names are copied into strings first, since ReleaseStgMedium ends our hold on the
            // block.
            paths = Tessik::Win::Detail::ReadDropFiles(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        // Kept as received, in screen coordinates, not relative to the window dropped on.
        dropPoint = POINT{point.x, point.y};
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }

    int entered = 0;
    std::vector<std::string> paths;
    POINT dropPoint{};

private:
    ULONG m_references = 1;
};

// The source program: owns XdndSelection, serves the URI list, enters, moves over the point and drops.
class DragSource
{
public:
    DragSource(::Window target, int x, int y)
    {
        m_thread = std::thread([=, this] { Run(target, x, y); });
    }
    // The thread uses this object's members, so it has to be joined before they are destroyed. The
    // loop sees m_stop on its next turn, which relies on AwaitEvents returning even when no event
    // comes.
    ~DragSource()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Finished() const { return m_finished.load(); }
    bool Accepted() const { return m_accepted.load(); }

private:
    void Run(::Window target, int x, int y)
    {
        // A connection of its own makes the server treat this as a separate client, and since no
        // other thread uses it, the Xlib calls need no lock.
        Display* display = XOpenDisplay(nullptr);
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom uris = XInternAtom(display, "text/uri-list", False);
        const Atom selection = XInternAtom(display, "XdndSelection", False);
        // Ownership comes before the first message: the target may ask for the data as soon as it
        // hears of the drag, and the request goes to the selection's owner.
        XSetSelectionOwner(display, selection, m_window, CurrentTime);
        // The top byte of the second data word carries the protocol version, here 5; the word
        // after it names the one type offered.
        SendXdnd(display, m_window, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
        // The root-window point is packed into one word, x in the high 16 bits and y in the low:
        // 230,140 becomes 230 * 65536 + 140 = 15073420.
        SendXdnd(display, m_window, target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                 static_cast<long>(XInternAtom(display, "XdndActionCopy", False)));
        bool dropped = false;
        // Bounded by the test, which stops us.
        while (!m_stop.load()) {
            AwaitEvents(display);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest && event.xselectionrequest.target == uris) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    const std::string list = "file:///tmp/dropped%20file.wav\r\n";
                    // The property must be written before NotifyRequestor runs, because the
                    // requestor reads it as soon as it is notified.
                    XChangeProperty(display, request.requestor, request.property, uris, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                    NotifyRequestor(display, request, true);
                } else if (event.type == ClientMessage &&
                           event.xclient.message_type == XInternAtom(display, "XdndStatus", False) && !dropped) {
                    // A target may send several XdndStatus messages; the flag lets the first one
                    // trigger the drop and keeps later ones from dropping again.
                    dropped = true;
                    SendXdnd(display, m_window, target, "XdndDrop", 0, CurrentTime, 0, 0);
                } else if (event.type == ClientMessage &&
                           event.xclient.message_type == XInternAtom(display, "XdndFinished", False)) {
                    // Bit 0 tells whether the target took the drop. It is stored before
                    // m_finished, so a test that sees Finished() return true also reads the right
                    // Accepted().
                    m_accepted = (event.xclient.data.l[1] & 1) != 0;
                    m_finished = true;
                }
            }
        }
        XDestroyWindow(display, m_window);
        XCloseDisplay(display);
    }

    ::Window m_window = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_accepted{false};
    std::thread m_thread;
};

using DropTest = X11Fixture;

TEST_F(DropTest, AFileDroppedByAnotherProgramReachesTheTargetUnderThePointer)
{
    const ::Window host = MakeHost(100, 100, 200, 100);
    HWND root = Make(Wrap(host), 0, 0, 200, 100, kRed);
    HWND child = Make(root, 100, 20, 80, 60, kGreen);
    ASSERT_TRUE(PixelBecomes(host, 150, 50, kGreen));
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(child, &target), S_OK);
    // The messages go to the X window of the whole tree, not to the child; finding the child under
    // the pointer is left to the layer.
    const auto ours = static_cast<::Window>(X11::XWindowOf(root));
    {
        // Host origin 100,100 plus 130,40 gives 230,140 on the screen. The child covers 200 to 279
        // by 120 to 179 there, so the point lies 30,20 inside it.
        DragSource source(ours, 100 + 130, 100 + 40);
        ASSERT_TRUE(PumpUntil([&] { return source.Finished(); }));
        EXPECT_TRUE(source.Accepted());
    }
    EXPECT_EQ(target.entered, 1);
    // The source sent %20 and a closing CR LF; the target must get a plain path with a real space.
    EXPECT_EQ(target.paths, std::vector<std::string>{"/tmp/dropped file.wav"});
    EXPECT_EQ(target.dropPoint.x, 230);
    EXPECT_EQ(target.dropPoint.y, 140);
    // The target is on the stack, so its registration has to end before it goes out of scope, and
    // before OLE is shut down.
    RevokeDragDrop(child);
    OleUninitialize();
}

// Another program's drop site: accepts copies and reads the URI list it is given.
class DropSite
{
public:
    // Returns once the window is mapped and marked XdndAware, so a drag started right after can
    // find it.
    DropSite(int x, int y, int width, int height)
    {
        m_thread = std::thread([=, this] { Run(x, y, width, height); });
        while (!m_ready.load())
            std::this_thread::yield();
    }
    ~DropSite()
    {
        m_stop = true;
        m_thread.join();
    }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Run(int x, int y, int width, int height)
    {
        Display* display = XOpenDisplay(nullptr);
        XSetWindowAttributes set{};
        // Keeps a window manager from moving or framing the window, so it stays at the coordinates
        // the test aims for.
        set.override_redirect = True;
        set.background_pixel = 0x808080;
        m_window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &set);
        // A long, because Xlib reads format 32 properties from an array of longs, even where a
        // long has 64 bits.
        const long version = 5;
        XChangeProperty(display, m_window, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapRaised(display, m_window);
        XSync(display, False);
        const Atom uris = XInternAtom(display, "text/uri-list", False);
        const Atom property = XInternAtom(display, "DROPPED", False);
        ::Window source = 0;
        m_ready = true;
        while (!m_stop.load()) {
            AwaitEvents(display);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage) {
                    const Atom type = event.xclient.message_type;
                    source = static_cast<::Window>(event.xclient.data.l[0]);
                    if (type == XInternAtom(display, "XdndPosition", False)) {
                        SendXdnd(display, m_window, source, "XdndStatus", 1, 0, 0,
                                 static_cast<long>(XInternAtom(display, "XdndActionCopy", False)));
                        // The user lets go over us, once the drag has got here.
                        XTestFakeButtonEvent(display, 1, False, CurrentTime);
                        // Pushes the release out now instead of leaving it in Xlib's output
                        // buffer.
                        XFlush(display);
                    } else if (type == XInternAtom(display, "XdndDrop", False))
                        XConvertSelection(display, XInternAtom(display, "XdndSelection", False), uris, property,
                                          m_window, static_cast<Time>(event.xclient.data.l[2]));
                } else if (event.type == SelectionNotify && event.xselection.property == property) {
                    Atom type = 0;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    // The length counts 32-bit units, so up to 256 KiB is read, and True deletes
                    // the property once it has been read to the end. For this 8-bit data, count is
                    // in bytes.
                    XGetWindowProperty(display, m_window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data);
                    {
                        // Stored before XdndFinished goes out, as the test calls Received() as
                        // soon as DoDragDrop returns. The lock is needed because that call comes
                        // from the test's thread.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_received.assign(reinterpret_cast<char*>(data), count);
                    }
                    if (data)
                        XFree(data);
                    SendXdnd(display, m_window, source, "XdndFinished", 1,
                             static_cast<long>(XInternAtom(display, "XdndActionCopy", False)), 0, 0);
                }
            }
        }
        XDestroyWindow(display, m_window);
        XCloseDisplay(display);
    }

    ::Window m_window = 0;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

// Keeps the drag going while the left button is down and drops when it is up; Escape is checked
// first and cancels. The reference counts are constant because the object lives on the test's
// stack.
class HeldButtonSource : public IDropSource
{
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD keyState) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

TEST_F(DropTest, OurDragDroppedOnAnotherProgramGivesItOurFile)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";
    const ::Window host = MakeHost(100, 100, 200, 100);
    Make(Wrap(host), 0, 0, 200, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 50, 50, kRed));
    DropSite site(600, 100, 200, 100);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    IDataObject* data = nullptr;
    ASSERT_EQ(Tessik::Win::Detail::CreateDataObject(&data), S_OK);
    FORMATETC record{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = Tessik::Win::Detail::MakeDropFiles({"/tmp/out file.wav"});
    // TRUE hands the memory block to the data object, so the test must not free it.
    ASSERT_EQ(data->SetData(&record, &medium, TRUE), S_OK);

    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), 150, 150, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
    // The press has to be known here before the drag starts; otherwise QueryContinueDrag could see
    // the button up and drop at once.
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_LBUTTON) < 0; }));
    // The move waits in the queue for the drag's own loop; the site lets the button go.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), 700, 150, CurrentTime);
    XSync(m_display, False);
    HeldButtonSource source;
    DWORD effect = DROPEFFECT_NONE;
    // Runs the drag's loop until the source ends it: the pointer reaches 700,150, inside the
    // site's 600 to 799, the site answers the position and fakes the release, and the source then
    // returns DRAGDROP_S_DROP.
    EXPECT_EQ(DoDragDrop(data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(site.Received(), "file:///tmp/out%20file.wav\r\n");
    data->Release();
    OleUninitialize();
}

} // namespace
