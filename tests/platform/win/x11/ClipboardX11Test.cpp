// The layer's clipboard and another X client's, both ways: text, a registered format, files as a URI
// list and a large text in pieces (INCR).
#include "X11TestSupport.h"

#include "platform/win/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <X11/Xatom.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <poll.h>
#include <thread>

using namespace X11Test;

namespace {

// Exchanges clipboard content between the window layer and a plain X client, in both directions.
// For the layer's own content the fixture fills the clipboard with SetOurs and then plays the
// other client: Request converts the selection into a property of m_requestor and reads it back.
// For foreign content OtherProgram owns the selection on a second thread with its own display
// connection, while the test reads through the Win32 calls. Both sides depend on events, so
// waiting is done with PumpUntil, which keeps the layer running meanwhile.
constexpr char kFormatName[] = "Tessik X11 Test Format";
// The literal is split because a hex escape takes as many digits as follow: "\x9Fe" would be read
// as one escape.
const std::string kText = "Gr\xC3\xBC\xC3\x9F"
                          "e";
// The zero in the middle and the 255 show up code that treats the data as a string or as signed
// characters.
const std::vector<unsigned char> kFormatBytes{1, 2, 0, 3, 255};

class ClipboardTest : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // Without a display m_root stays null, which TearDown checks before it touches the
        // clipboard.
        if (!m_display)
            return;
        m_host = MakeHost(0, 0, 100, 100);
        m_root = Make(Wrap(m_host), 0, 0, 100, 100, kRed);
        ASSERT_NE(m_root, nullptr);
        m_format = RegisterClipboardFormatA(kFormatName);
        m_requestor = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        // Without this mask no PropertyNotify would arrive, and Request could not follow a
        // transfer in pieces.
        XSelectInput(m_display, m_requestor, PropertyChangeMask);
        m_hosts.push_back(m_requestor);
    }

    void TearDown() override
    {
        // The layer's store keeps its blocks to the end of the process otherwise.
        if (m_root && OpenClipboard(m_root)) {
            // Done while m_root still exists, since the clipboard is opened in its name.
            EmptyClipboard();
            CloseClipboard();
        }
        X11Fixture::TearDown();
    }

    // False asks the server to create a missing atom, so a name no one has used yet still gets
    // one.
    Atom AtomOf(const char* name) { return XInternAtom(m_display, name, False); }

    void SetOurs(const std::vector<std::pair<UINT, std::vector<unsigned char>>>& content)
    {
        ASSERT_TRUE(OpenClipboard(m_root));
        EmptyClipboard();
        // The clipboard takes over each block it accepts, so the blocks are not freed here.
        for (const auto& entry : content)
            SetClipboardData(entry.first,
                             Tessik::Win::Detail::GlobalFromBytes(entry.second.data(), entry.second.size()));
        CloseClipboard();
        // Lets the layer handle pending events before another client asks for the content.
        PumpMessages();
    }

    // What another client gets for a target of our clipboard, read as it comes (in pieces with INCR).
    bool Request(const char* target, std::vector<unsigned char>* bytes, Atom* type)
    {
        const Atom property = AtomOf("TEST_PROPERTY");
        XConvertSelection(m_display, AtomOf("CLIPBOARD"), AtomOf(target), property, m_requestor, CurrentTime);
        // Pushes the request out to the server before the wait begins.
        XSync(m_display, False);
        XEvent event{};
        if (!PumpUntil([&] { return XCheckTypedWindowEvent(m_display, m_requestor, SelectionNotify, &event) == True; }))
            return false;
        // The owner refuses a target by answering without a property, as the image/png request in
        // the test expects.
        if (event.xselection.property == None)
            return false;
        auto take = [&](std::vector<unsigned char>* out) {
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The True argument deletes the property after reading. In an INCR transfer that
            // deletion is the signal for the owner to write the next piece.
            XGetWindowProperty(m_display, m_requestor, property, 0, LONG_MAX / 4, True, AnyPropertyType, type, &format,
                               &count, &after, &data);
            // Xlib hands over 32-bit items as an array of long, so the byte count depends on the
            // size of long: four atoms take 32 bytes where a long has 8.
            const std::size_t unit = format == 32 ? sizeof(long) : 1;
            out->assign(data, data + count * unit);
            if (data)
                XFree(data);
        };
        take(bytes);
        if (*type != AtomOf("INCR"))
            return true;
        // What was read so far is the INCR announcement and not content. Reading it deleted the
        // property, which started the transfer.
        bytes->clear();
        for (;;) {
            XEvent notify{};
            if (!PumpUntil([&] {
                    // Our own deletions are reported as well, so events are skipped until one
                    // announces a new value for this property.
                    while (XCheckTypedWindowEvent(m_display, m_requestor, PropertyNotify, &notify))
                        if (notify.xproperty.atom == property && notify.xproperty.state == PropertyNewValue)
                            return true;
                    return false;
                }))
                return false;
            std::vector<unsigned char> piece;
            take(&piece);
            // An empty piece marks the end of the transfer.
            if (piece.empty())
                return true;
            bytes->insert(bytes->end(), piece.begin(), piece.end());
        }
    }

    ::Window m_host = 0, m_requestor = 0;
    HWND m_root = nullptr;
    UINT m_format = 0;
};

// CF_TEXT content ends with a zero byte, while the X text targets carry none; the expected values
// in the tests therefore leave it out.
std::vector<unsigned char> WithZero(const std::string& text)
{
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST_F(ClipboardTest, OurContentReachesAnotherProgram)
{
    SetOurs({{CF_TEXT, WithZero(kText)}, {m_format, kFormatBytes}});
    EXPECT_EQ(XGetSelectionOwner(m_display, AtomOf("CLIPBOARD")) != None, true);

    std::vector<unsigned char> bytes;
    Atom type = 0;
    ASSERT_TRUE(Request("TARGETS", &bytes, &type));
    EXPECT_EQ(type, XA_ATOM);
    std::vector<Atom> targets;
    // The atoms arrive as longs, for the reason given in Request, and are narrowed to Atom one by
    // one.
    for (std::size_t i = 0; i < bytes.size() / sizeof(long); ++i)
        targets.push_back(static_cast<Atom>(reinterpret_cast<const long*>(bytes.data())[i]));
    for (const char* name : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", kFormatName})
        EXPECT_NE(std::find(targets.begin(), targets.end(), AtomOf(name)), targets.end()) << name;

    // Both text targets must deliver the text without the terminating zero it was stored with; the
    // registered format must come through unchanged.
    struct Case
    {
        const char* target;
        std::vector<unsigned char> expected;
    } const cases[] = {
        {"UTF8_STRING", {kText.begin(), kText.end()}},
        {"text/plain;charset=utf-8", {kText.begin(), kText.end()}},
        {kFormatName, kFormatBytes},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Request(c.target, &bytes, &type)) << c.target;
        EXPECT_EQ(bytes, c.expected) << c.target;
    }
    EXPECT_FALSE(Request("image/png", &bytes, &type));

    // Files as file URIs.
    SetOurs({{CF_HDROP, [] {
                  // SetOurs builds its own block from bytes, so this one serves just as a source:
                  // it is copied and then freed.
                  HGLOBAL block = Tessik::Win::Detail::MakeDropFiles({"/tmp/a b.wav", "/home/u/\xC3\xA9t\xC3\xA9.txt"});
                  const auto* data = static_cast<const unsigned char*>(GlobalLock(block));
                  std::vector<unsigned char> copy(data, data + GlobalSize(block));
                  GlobalUnlock(block);
                  GlobalFree(block);
                  return copy;
              }()}});
    ASSERT_TRUE(Request("text/uri-list", &bytes, &type));
    // Bytes that may not stand in a URI are percent-encoded one by one: the space becomes %20 and
    // the two bytes of é become %C3%A9. Each entry ends with CR LF.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "file:///tmp/a%20b.wav\r\nfile:///home/u/%C3%A9t%C3%A9.txt\r\n");

    // A text larger than one request goes in pieces.
    std::string large;
    // Numbered lines make a lost, repeated or swapped piece visible. The loop ends with the first
    // line that reaches 716,800 bytes.
    for (int i = 0; large.size() < 700 * 1024; ++i)
        large += "line " + std::to_string(i) + "\n";
    SetOurs({{CF_TEXT, WithZero(large)}});
    ASSERT_TRUE(Request("UTF8_STRING", &bytes, &type));
    EXPECT_EQ(bytes.size(), large.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both large texts.
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == large);
}

// Another program owning the clipboard, serving from a thread of its own.
class OtherProgram
{
public:
    OtherProgram()
    {
        m_thread = std::thread([this] { Run(); });
        // Returns once the thread owns the selection, so a test can rely on the foreign content
        // being offered.
        while (!m_ready.load())
            std::this_thread::yield();
    }
    ~OtherProgram()
    {
        // The flag has to be set before the join, because the thread leaves its loop on nothing
        // else.
        m_stop = true;
        m_thread.join();
    }

private:
    void Run()
    {
        // A connection of its own keeps this thread's events and requests apart from those of the
        // test.
        Display* display = XOpenDisplay(nullptr);
        const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom format = XInternAtom(display, kFormatName, False);
        const Atom uris = XInternAtom(display, "text/uri-list", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        // Waits until the server has handled the change of owner; m_ready must not be set before
        // that.
        XSync(display, False);
        m_ready = true;
        // Bounded by the test: it stops us when done.
        while (!m_stop.load()) {
            AwaitEvents(display);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                bool answered = true;
                if (request.target == targets) {
                    // Format 32 expects an array of long, whatever the size of long, and the count
                    // of 4 is in items and not bytes.
                    const long list[] = {static_cast<long>(targets), static_cast<long>(utf8), static_cast<long>(format),
                                         static_cast<long>(uris)};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list), 4);
                } else if (request.target == utf8) {
                    XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(kText.data()),
                                    static_cast<int>(kText.size()));
                } else if (request.target == format) {
                    XChangeProperty(display, request.requestor, request.property, format, 8, PropModeReplace,
                                    kFormatBytes.data(), static_cast<int>(kFormatBytes.size()));
                } else if (request.target == uris) {
                    // Just the middle entry is a local file. The comment line and the http address
                    // are there to be left out by the reader.
                    const std::string list = "# two files\r\nfile:///tmp/x%20y.wav\r\nhttp://elsewhere/z\r\n";
                    XChangeProperty(display, request.requestor, request.property, uris, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                } else {
                    // For an unknown target no property is written, and the notification reports
                    // the refusal.
                    answered = false;
                }
                NotifyRequestor(display, request, answered);
            }
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(ClipboardTest, AnotherProgramsContentReachesTheLayer)
{
    OtherProgram other;
    // The change of owner reaches us through the pump.
    ASSERT_TRUE(PumpUntil([] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }));
    EXPECT_TRUE(IsClipboardFormatAvailable(m_format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(OpenClipboard(m_root));
    HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(unicode, nullptr);
    const std::u16string expected = u"Gr\u00FC\u00DFe";
    // The string is built from the pointer alone, so the block has to end with a zero character.
    // The same holds for CF_TEXT below.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(unicode))), expected);
    GlobalUnlock(unicode);
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    // Narrow text is UTF-8 here, so it equals the bytes the other side sent.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), kText);
    GlobalUnlock(narrow);
    HANDLE registered = GetClipboardData(m_format);
    ASSERT_NE(registered, nullptr);
    const auto* data = static_cast<const unsigned char*>(GlobalLock(registered));
    // The block's size has to be exactly five bytes, as there is no terminator to mark the end of
    // a registered format.
    EXPECT_EQ(std::vector<unsigned char>(data, data + GlobalSize(registered)), kFormatBytes);
    GlobalUnlock(registered);
    HANDLE files = GetClipboardData(CF_HDROP);
    ASSERT_NE(files, nullptr);
    // The %20 has been decoded to a space, and one path is left of the three lines. The handles
    // stay with the clipboard and are not freed here.
    EXPECT_EQ(Tessik::Win::Detail::ReadDropFiles(files), std::vector<std::string>{"/tmp/x y.wav"});
    CloseClipboard();
}

} // namespace
