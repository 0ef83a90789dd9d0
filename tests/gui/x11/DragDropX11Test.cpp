// A file that another X client drops on a widget reaches the widget's drop target, as a drop target of a
// skin receives it: through a receiver registered with the target base, reading the file list.
#include "platform/win/x11/X11TestSupport.h"

#include "gui/GuiTestSupport.h"

#include "gui/DragDropHelper.h"
#include "platform/win/Clipboard.h"

#include <X11/Xatom.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace X11Test;
using namespace Tessik::GUI;

namespace {

// Takes the file list of a drop.
class CFileReceiver : public IClipboardDataReceiver
{
public:
    TypeNamesIterator* BuildAcceptedTypesIterator() override
    {
        return new CTypeNamesIterator({Tessik::System::CClipboard::kFileDropFormat});
    }
    bool CanReceive(const Tessik::System::IClipboard& source) override
    {
        // The receiver takes part only when the source offers a file list; other formats are
        // turned down before any data is read.
        return source.IsFormatAvailable(Tessik::System::CClipboard::kFileDropFormat);
    }
    bool Receive(const Tessik::System::IClipboard& source) override
    {
        // The returned buffer belongs to the caller, and the smart pointer frees it on each way
        // out. Null means there was no data, and the drop is refused.
        std::unique_ptr<Tessik::Core::IConstBuffer> bytes(source.GetData(Tessik::System::CClipboard::kFileDropFormat));
        if (!bytes)
            return false;
        // The file list reader works on a global memory handle, so the bytes are copied into one.
        // The paths are strings of their own, and the handle can be freed right after reading.
        HGLOBAL copy = Detail::GlobalFromBytes(bytes->GetData(), bytes->GetSize());
        paths = Detail::ReadDropFiles(copy);
        GlobalFree(copy);
        // A list without a single path counts as a failed drop.
        return !paths.empty();
    }
    std::vector<std::string> paths;
};

// The other client: offers one file by XDND at a point of our window and drops once we answer.
class CForeignFileDrag
{
public:
    CForeignFileDrag(::Window target, int x, int y) : m_thread([=, this] { Run(target, x, y); }) {}
    ~CForeignFileDrag()
    {
        // The thread loops until it sees this flag, so it has to be set before the join. The join
        // keeps the members alive for as long as the thread uses them.
        m_stop = true;
        m_thread.join();
    }
    bool Finished() const { return m_finished.load(); }
    bool Accepted() const { return m_accepted.load(); }

private:
    // Plays the source side of the protocol on its own thread, because the test thread must keep
    // pumping events for the widget to answer. It announces the drag, sends the drop after the
    // first status message, delivers the data on request and records the final answer.
    void Run(::Window target, int x, int y)
    {
        // A connection of its own makes this a separate client to the X server.
        Display* display = XOpenDisplay(nullptr);
        const ::Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom uris = XInternAtom(display, "text/uri-list", False);
        // The target fetches the data through this selection, so it must be owned before the drag
        // is announced.
        XSetSelectionOwner(display, XInternAtom(display, "XdndSelection", False), own, CurrentTime);
        // The top byte carries protocol version 5, and the type list holds a single entry.
        SendXdnd(display, own, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
        // Root coordinates are packed into one value, x in the upper and y in the lower 16 bits:
        // (220, 180) becomes 220 * 65536 + 180.
        SendXdnd(display, own, target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                 static_cast<long>(XInternAtom(display, "XdndActionCopy", False)));
        // Status messages can come more than once, but a drag may end in only one drop.
        bool dropSent = false;
        while (!m_stop.load()) {
            AwaitEvents(display);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest) {
                    // The escaped space has to come out decoded, as "a curve.wav", and the line
                    // ending must not become part of the path.
                    const std::string list = "file:///tmp/a%20curve.wav\r\n";
                    // The data is stored before the requestor is told, since it reads the property
                    // on that notice.
                    XChangeProperty(display, event.xselectionrequest.requestor, event.xselectionrequest.property, uris,
                                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                                    static_cast<int>(list.size()));
                    NotifyRequestor(display, event.xselectionrequest, true);
                } else if (event.type == ClientMessage) {
                    const Atom type = event.xclient.message_type;
                    if (type == XInternAtom(display, "XdndStatus", False) && !dropSent) {
                        dropSent = true;
                        SendXdnd(display, own, target, "XdndDrop", 0, CurrentTime, 0, 0);
                    } else if (type == XInternAtom(display, "XdndFinished", False)) {
                        // The result is written before the finished flag, so a thread that sees
                        // the flag set also reads the right result.
                        m_accepted = (event.xclient.data.l[1] & 1) != 0;
                        m_finished = true;
                    }
                }
            }
        }
        XDestroyWindow(display, own);
        XCloseDisplay(display);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_accepted{false};
    // Declared last: the thread starts as soon as it is built and uses the flags above, which must
    // be initialized by then.
    std::thread m_thread;
};

using WidgetDropTest = X11Fixture;

TEST_F(WidgetDropTest, AFileFromAnotherClientReachesTheWidgetsDropTarget)
{
    const ::Window host = MakeHost(100, 100, 300, 200);
    GuiTest::CTestWidget widget;
    ASSERT_TRUE(widget.CreateIn(Wrap(host)));
    widget.SetPosition(Tessik::Core::C2DPoint(50, 40));
    widget.SetSize(Tessik::Core::C2DSize(200, 100));
    CDragDropTargetBase target;
    CFileReceiver receiver;
    target.AddDropHandler(&receiver, kDragDropCopy);
    widget.AddDropTarget(&target);
    PumpUntil([] { return true; });
    {
        // The host is at (100, 100) and the widget at (50, 40) inside it, so (220, 180) hits the
        // widget at (70, 40). The inner scope joins the other client's thread before the results
        // are compared and the widget is destroyed.
        CForeignFileDrag drag(static_cast<::Window>(X11::XWindowOf(widget.GetWindowHandle())), 100 + 120, 100 + 80);
        ASSERT_TRUE(PumpUntil([&] { return drag.Finished(); }));
        EXPECT_TRUE(drag.Accepted());
    }
    EXPECT_EQ(receiver.paths, std::vector<std::string>{"/tmp/a curve.wav"});
    EXPECT_FALSE(target.IsDropping());
    // The target was registered by address and is a local that goes before the widget, so it is
    // taken off first.
    widget.RemoveDropTarget(&target);
    widget.Destroy();
}

} // namespace
