// A drop from another program through XDND: a file path reaches the layer's drop target under the
// pointer, and the source hears that it was taken.
#include "X11TestSupport.h"

#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"

#include <X11/Xatom.h>

#include <atomic>
#include <poll.h>
#include <thread>

using namespace X11Test;

namespace {

class RecordingTarget : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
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
        FORMATETC record{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium;
        if (data->GetData(&record, &medium) == S_OK) {
            paths = Tessik::Win::Detail::ReadDropFiles(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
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
class DragSource {
public:
    DragSource(::Window target, int x, int y)
    {
        m_thread = std::thread([=, this] { Run(target, x, y); });
    }
    ~DragSource()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Finished() const { return m_finished.load(); }
    bool Accepted() const { return m_accepted.load(); }

private:
    void Message(Display* display, ::Window to, const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = XInternAtom(display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_window);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(display, to, False, NoEventMask, &event);
        XFlush(display);
    }

    void Run(::Window target, int x, int y)
    {
        Display* display = XOpenDisplay(nullptr);
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom uris = XInternAtom(display, "text/uri-list", False);
        const Atom selection = XInternAtom(display, "XdndSelection", False);
        XSetSelectionOwner(display, selection, m_window, CurrentTime);
        Message(display, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
        Message(display, target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                static_cast<long>(XInternAtom(display, "XdndActionCopy", False)));
        bool dropped = false;
        // Bounded by the test, which stops us.
        while (!m_stop.load()) {
            if (XPending(display) == 0) {
                pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
                poll(&descriptor, 1, 20);
            }
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest && event.xselectionrequest.target == uris) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    const std::string list = "file:///tmp/dropped%20file.wav\r\n";
                    XChangeProperty(display, request.requestor, request.property, uris, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                    XFlush(display);
                } else if (event.type == ClientMessage &&
                           event.xclient.message_type == XInternAtom(display, "XdndStatus", False) && !dropped) {
                    dropped = true;
                    Message(display, target, "XdndDrop", 0, CurrentTime, 0, 0);
                } else if (event.type == ClientMessage &&
                           event.xclient.message_type == XInternAtom(display, "XdndFinished", False)) {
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
    const auto ours = static_cast<::Window>(X11::XWindowOf(root));
    {
        DragSource source(ours, 100 + 130, 100 + 40);
        ASSERT_TRUE(PumpUntil([&] { return source.Finished(); }));
        EXPECT_TRUE(source.Accepted());
    }
    EXPECT_EQ(target.entered, 1);
    EXPECT_EQ(target.paths, std::vector<std::string>{"/tmp/dropped file.wav"});
    EXPECT_EQ(target.dropPoint.x, 230);
    EXPECT_EQ(target.dropPoint.y, 140);
    RevokeDragDrop(child);
    OleUninitialize();
}

} // namespace
