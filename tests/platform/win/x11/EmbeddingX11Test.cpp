// An editor-shaped window tree inside a plain X window standing for the host's: where its paint lands,
// what an invalidation repaints, hiding, moving, the size request, shared and closed connections.
#include "X11TestSupport.h"

#include "platform/win/x11/Connection.h"

#include <cairo.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace X11Test;

namespace {

class EmbeddingTest : public X11Fixture
{
protected:
    // How many X windows the host's window holds (ours, while an editor shows in it).
    unsigned ChildrenOf(::Window host)
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XSync(m_display, False);
        XQueryTree(m_display, host, &rootReturn, &parent, &children, &count);
        if (children)
            XFree(children);
        return count;
    }
    // Writes what the host's window shows as a PNG, for a person to look at (TESSIK_X11_SNAPSHOT=path).
    void Snapshot(::Window window, int width, int height)
    {
        const char* path = std::getenv("TESSIK_X11_SNAPSHOT");
        if (!path)
            return;
        XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
        const int stride = cairo_image_surface_get_stride(surface) / 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * stride + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
        cairo_surface_mark_dirty(surface);
        cairo_surface_write_to_png(surface, path);
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }
};

// Through shared memory and, as with a remote server, through the connection.
class PaintPathTest : public EmbeddingTest, public ::testing::WithParamInterface<bool>
{
protected:
    // On the path under test: an editor root of the colour filling a new host window, shown.
    HWND ShowRoot(int width, int height, COLORREF colour, ::Window& host)
    {
        X11::Detail::AllowSharedMemory(GetParam());
        host = MakeHost(0, 0, width, height);
        HWND root = Make(Wrap(host), 0, 0, width, height, colour);
        EXPECT_TRUE(PixelBecomes(host, width / 2, height / 2, colour));
        return root;
    }
    void TearDown() override
    {
        X11::Detail::AllowSharedMemory(true);
        EmbeddingTest::TearDown();
    }
};

TEST_P(PaintPathTest, ChildrenPaintAtTheirPixelsInsideTheHostWindow)
{
    X11::Detail::AllowSharedMemory(GetParam());
    // The host keeps its window smaller than the editor asks: the layer grows it.
    const ::Window host = MakeHost(40, 30, 120, 100);
    HWND wrapper = Wrap(host);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(X11::IsConnected());
    HWND root = Make(wrapper, 0, 0, 240, 160, kRed, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND left = Make(root, 20, 30, 60, 40, kGreen);
    HWND nested = Make(left, 10, 10, 20, 10, kBlue);
    HWND right = Make(root, 150, 100, 50, 30, kYellow);
    ASSERT_TRUE(root && left && nested && right);

    ASSERT_TRUE(PixelBecomes(host, 5, 5, kRed));
    struct Case
    {
        int x, y;
        COLORREF colour;
    } const cases[] = {
        {0, 0, kRed},    {239, 159, kRed}, {20, 30, kGreen},    {79, 69, kGreen},    {80, 70, kRed},   {30, 40, kBlue},
        {49, 49, kBlue}, {50, 50, kGreen}, {150, 100, kYellow}, {199, 129, kYellow}, {200, 130, kRed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(host, c.x, c.y), c.colour) << "at " << c.x << "," << c.y;

    // The editor's root is an X child of the host's window with the root's size.
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(m_display, host, &rootReturn, &parent, &children, &count);
    ASSERT_EQ(count, 1u);
    const ::Window ours = children[0];
    XFree(children);
    EXPECT_EQ(ours, X11::XWindowOf(nested));
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, ours, &attributes);
    EXPECT_EQ(attributes.width, 240);
    EXPECT_EQ(attributes.height, 160);
    XGetWindowAttributes(m_display, host, &attributes);
    EXPECT_GE(attributes.width, 240);
    EXPECT_GE(attributes.height, 160);
    // Screen coordinates of the tree follow the host's window.
    POINT origin{0, 0};
    ClientToScreen(left, &origin);
    EXPECT_EQ(origin.x, 60);
    EXPECT_EQ(origin.y, 60);
    Snapshot(host, 240, 160);
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, PaintPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Shm" : "PutImage"; });

TEST_F(EmbeddingTest, InvalidationRepaintsOnlyItsRectangle)
{
    const ::Window host = MakeHost(0, 0, 200, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 200, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 100, 50, kRed));
    // What the window would paint now differs everywhere; only the invalid rectangle may show it.
    Colours()[root] = kBlue;
    const RECT rect{50, 20, 90, 60};
    InvalidateRect(root, &rect, FALSE);
    ASSERT_TRUE(PixelBecomes(host, 50, 20, kBlue));
    EXPECT_EQ(Pixel(host, 89, 59), kBlue);
    EXPECT_EQ(Pixel(host, 49, 20), kRed);
    EXPECT_EQ(Pixel(host, 90, 59), kRed);
    EXPECT_EQ(Pixel(host, 60, 60), kRed);
    EXPECT_EQ(Pixel(host, 150, 80), kRed);
}

// Requests our connection has sent so far.
unsigned long SentRequests()
{
    return NextRequest(X11::Detail::Current()->display) - 1;
}

// Several rectangles painted at once reach the server in one put, without a round trip for each, through
// shared memory and through the connection alike; what lies between them keeps the old picture.
TEST_P(PaintPathTest, SeveralInvalidRectanglesShowTogether)
{
    ::Window host = 0;
    HWND root = ShowRoot(200, 100, kRed, host);
    Colours()[root] = kBlue;
    const RECT rects[] = {{10, 10, 30, 30}, {150, 60, 190, 90}, {90, 10, 110, 20}};
    for (const RECT& rect : rects)
        InvalidateRect(root, &rect, FALSE);
    const unsigned long before = SentRequests();
    PumpMessages();
    if (GetParam()) {
        // The clip, the put and the clip reset.
        EXPECT_LE(SentRequests() - before, 3u);
    }
    XSync(m_display, False);
    struct Case
    {
        int x, y;
        COLORREF colour;
    } const cases[] = {{10, 10, kBlue},  {29, 29, kBlue}, {150, 60, kBlue}, {189, 89, kBlue}, {90, 10, kBlue},
                       {109, 19, kBlue}, {60, 40, kRed},  {30, 30, kRed},   {100, 50, kRed},  {149, 59, kRed}};
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(host, c.x, c.y), c.colour) << "at " << c.x << "," << c.y;
}

// The host's idle calls paint one after another at no round trip each: a paint sends its put and nothing
// else, while each picture still reaches the screen whole.
TEST_P(PaintPathTest, SuccessivePaintsSendOnlyTheirPut)
{
    ::Window host = 0;
    HWND root = ShowRoot(120, 80, kRed, host);
    const COLORREF cycle[] = {kGreen, kBlue, kYellow, kWhite, kRed, kGreen};
    for (COLORREF colour : cycle) {
        Colours()[root] = colour;
        InvalidateRect(root, nullptr, FALSE);
        const unsigned long before = SentRequests();
        PumpMessages();
        EXPECT_EQ(SentRequests() - before, 1u);
        ASSERT_TRUE(PixelBecomes(host, 60, 40, colour));
        EXPECT_EQ(Pixel(host, 0, 0), colour);
        EXPECT_EQ(Pixel(host, 119, 79), colour);
    }
}

int g_hostErrors = 0;

int CountHostError(Display*, XErrorEvent*)
{
    ++g_hostErrors;
    return 0;
}

// The process has one error handler, the host's: an error of our connection goes to ours wherever it is read,
// inside our calls or after them, and a scope fails for its own requests only.
TEST_F(EmbeddingTest, AnErrorOfOurConnectionNeverReachesTheHostsHandler)
{
    const ::Window host = MakeHost(0, 0, 100, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 100, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 50, 50, kRed));
    g_hostErrors = 0;
    auto* previous = XSetErrorHandler(CountHostError);
    X11::Detail::Connection* connection = X11::Detail::Current();
    Display* ours = connection->display;
    // Read outside any call of ours, as the next idle call would.
    XMapWindow(ours, None);
    XSync(ours, False);
    EXPECT_EQ(g_hostErrors, 0);
    // An earlier request's late error is not the scope's; its own is.
    XMapWindow(ours, None);
    XNoOp(ours);
    {
        X11::Detail::ErrorScope scope(connection);
        XNoOp(ours);
        EXPECT_FALSE(scope.Failed());
    }
    {
        X11::Detail::ErrorScope scope(connection);
        XMapWindow(ours, None);
        EXPECT_TRUE(scope.Failed());
    }
    EXPECT_EQ(g_hostErrors, 0);
    // The editor carries on.
    Colours()[root] = kBlue;
    InvalidateRect(root, nullptr, FALSE);
    EXPECT_TRUE(PixelBecomes(host, 50, 50, kBlue));
    EXPECT_EQ(g_hostErrors, 0);
    XSetErrorHandler(previous);
}

// A shared put the server refuses (here: it forgot our segments) loses no picture: what it carried, and every
// paint after it, comes through the connection.
TEST_F(EmbeddingTest, ARefusedSharedPutFallsBackToTheConnection)
{
    const ::Window host = MakeHost(0, 0, 100, 100);
    HWND root = Make(Wrap(host), 0, 0, 100, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 50, 50, kRed));
    X11::Detail::Connection* connection = X11::Detail::Current();
    if (!connection->shm)
        GTEST_SKIP() << "the server offers no shared memory";
    for (X11::Detail::SharedBackBuffer* buffer : connection->sharedBackBuffers)
        XShmDetach(connection->display, &buffer->shm);
    for (auto& entry : connection->windows)
        if (entry.second->shmImage)
            XShmDetach(connection->display, &entry.second->shm);
    XSync(connection->display, False);
    Colours()[root] = kBlue;
    const RECT rect{10, 10, 30, 30};
    InvalidateRect(root, &rect, FALSE);
    EXPECT_TRUE(PixelBecomes(host, 20, 20, kBlue));
    EXPECT_EQ(Pixel(host, 50, 50), kRed);
    EXPECT_FALSE(connection->shm);
    Colours()[root] = kGreen;
    InvalidateRect(root, nullptr, FALSE);
    EXPECT_TRUE(PixelBecomes(host, 50, 50, kGreen));
}

// An idle call with nothing new to show costs the server nothing: no request, no round trip.
TEST_F(EmbeddingTest, AnIdleWithNothingToShowSendsNothing)
{
    const ::Window host = MakeHost(0, 0, 200, 100);
    HWND wrapper = Wrap(host);
    Make(wrapper, 0, 0, 200, 100, kRed);
    ASSERT_TRUE(PixelBecomes(host, 100, 50, kRed));
    PumpMessages();
    const unsigned long before = SentRequests();
    for (int i = 0; i < 5; ++i)
        PumpMessages();
    EXPECT_EQ(SentRequests(), before);
}

TEST_F(EmbeddingTest, HidingAndMovingAChildShowWhatLiesBelow)
{
    const ::Window host = MakeHost(0, 0, 200, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 200, 100, kRed);
    HWND child = Make(root, 10, 10, 30, 30, kGreen);
    ASSERT_TRUE(PixelBecomes(host, 20, 20, kGreen));

    MoveWindow(child, 100, 50, 30, 30, TRUE);
    ASSERT_TRUE(PixelBecomes(host, 110, 60, kGreen));
    EXPECT_EQ(Pixel(host, 20, 20), kRed);

    ShowWindow(child, SW_HIDE);
    ASSERT_TRUE(PixelBecomes(host, 110, 60, kRed));
    ShowWindow(child, SW_SHOW);
    ASSERT_TRUE(PixelBecomes(host, 110, 60, kGreen));

    // Hiding the editor's root unmaps our X window; the host's own background shows.
    ShowWindow(root, SW_HIDE);
    ASSERT_TRUE(PixelBecomes(host, 5, 5, 0x202020));
    ShowWindow(root, SW_SHOW);
    ASSERT_TRUE(PixelBecomes(host, 5, 5, kRed));
    EXPECT_EQ(Pixel(host, 110, 60), kGreen);
}

TEST_F(EmbeddingTest, TheEditorsSizeRequestResizesOurWindow)
{
    const ::Window host = MakeHost(0, 0, 300, 200);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 100, 80, kRed);
    ASSERT_TRUE(PixelBecomes(host, 50, 40, kRed));
    EXPECT_EQ(Pixel(host, 150, 40), 0x202020u);
    SetWindowPos(root, nullptr, 0, 0, 220, 150, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(PixelBecomes(host, 210, 140, kRed));
    RECT rect;
    GetClientRect(wrapper, &rect);
    EXPECT_EQ(rect.right, 220);
    EXPECT_EQ(rect.bottom, 150);
}

TEST_F(EmbeddingTest, TwoEditorsShareTheConnectionUntilTheLastCloses)
{
    const ::Window firstHost = MakeHost(0, 0, 100, 100);
    const ::Window secondHost = MakeHost(200, 0, 100, 100);
    HWND first = Wrap(firstHost);
    HWND firstRoot = Make(first, 0, 0, 100, 100, kRed);
    HWND second = Wrap(secondHost);
    HWND secondRoot = Make(second, 0, 0, 100, 100, kGreen);
    ASSERT_TRUE(PixelBecomes(firstHost, 50, 50, kRed));
    ASSERT_TRUE(PixelBecomes(secondHost, 50, 50, kGreen));
    EXPECT_EQ(X11::XWindowOf(firstRoot) == 0, false);

    DestroyWindow(firstRoot);
    DestroyWindow(first);
    PumpMessages();
    EXPECT_TRUE(X11::IsConnected());
    Colours()[secondRoot] = kBlue;
    InvalidateRect(secondRoot, nullptr, FALSE);
    ASSERT_TRUE(PixelBecomes(secondHost, 50, 50, kBlue));

    DestroyWindow(second);
    EXPECT_FALSE(X11::IsConnected());
}

// A host that closes the editor on another thread than the one that opened it: that thread takes the tree over
// with its timer, the tree's X window leaves the host's window through the connection that made it, and that
// connection closes with its last window.
TEST_F(EmbeddingTest, ATreeTakenOverByAnotherThreadLeavesTheHostsWindowAndItsConnection)
{
    const ::Window host = MakeHost(0, 0, 100, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 100, 100, kRed);
    SetTimer(root, 7, USER_TIMER_MAXIMUM, nullptr);
    ASSERT_TRUE(PixelBecomes(host, 50, 50, kRed));
    ASSERT_TRUE(X11::IsConnected());
    std::thread closer([&] {
        EXPECT_FALSE(DestroyWindow(root)) << "another thread's window, not taken over";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        ASSERT_TRUE(AdoptWindowTree(wrapper));
        EXPECT_EQ(GetWindowThreadProcessId(root, nullptr), GetCurrentThreadId());
        EXPECT_TRUE(KillTimer(root, 7)) << "the timer came along";
        EXPECT_TRUE(DestroyWindow(wrapper));
        PumpMessages();
        EXPECT_FALSE(X11::IsConnected()) << "the closing thread needs no connection of its own";
    });
    closer.join();
    EXPECT_EQ(ChildrenOf(host), 0u);
    EXPECT_FALSE(X11::IsConnected()) << "the opening thread's connection went with its last window";
    EXPECT_FALSE(IsWindow(root));
}

// The process's open sockets: every X connection is one.
int OpenSockets()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

// A host whose opening thread ended before the close: the tree waits for the thread that takes it over, which
// takes it out of the host's window, with its timer, and closes the ended thread's connection, without an X
// error.
TEST_F(EmbeddingTest, ATreeWhoseThreadEndedIsTakenDownByTheThreadThatClosesIt)
{
    const ::Window host = MakeHost(0, 0, 100, 100);
    const int sockets = OpenSockets();
    HWND wrapper = nullptr, root = nullptr;
    std::thread opener([&] {
        wrapper = X11::WrapForeignWindow(host);
        ASSERT_NE(wrapper, nullptr);
        root = Make(wrapper, 0, 0, 100, 100, kRed);
        SetTimer(root, 7, USER_TIMER_MAXIMUM, nullptr);
        EXPECT_TRUE(PixelBecomes(host, 50, 50, kRed));
    });
    opener.join();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(OpenSockets(), sockets + 1) << "the ended thread's connection";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(IsWindow(root));
    ASSERT_TRUE(AdoptWindowTree(wrapper));
    EXPECT_EQ(GetWindowThreadProcessId(root, nullptr), GetCurrentThreadId());
    EXPECT_TRUE(KillTimer(root, 7)) << "the timer came along";
    EXPECT_TRUE(DestroyWindow(wrapper));
    PumpMessages();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(ChildrenOf(host), 0u) << "nothing of ours is left in the host's window";
    EXPECT_EQ(OpenSockets(), sockets) << "the ended thread's connection is closed";
    EXPECT_FALSE(X11::IsConnected());
}

TEST_F(EmbeddingTest, WithoutADisplayVisibleWindowsFailCleanly)
{
    const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":987", 1);
    EXPECT_EQ(X11::WrapForeignWindow(0x200001), nullptr);
    EXPECT_EQ(CreateWindowExA(0, kClass, "x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // A hidden window needs no display, nor does a message-only one.
    HWND hidden = Keep(CreateWindowExA(0, kClass, "Dummy", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(hidden, nullptr);
    EXPECT_FALSE(X11::IsConnected());
    setenv("DISPLAY", saved.c_str(), 1);
    DestroyWindow(hidden);
    // A host window that does not exist fails as cleanly.
    EXPECT_EQ(X11::WrapForeignWindow(0x7FFFFFF0ul), nullptr);
    EXPECT_FALSE(X11::IsConnected());
}

TEST_F(EmbeddingTest, OpeningAndClosingAnEditorLeavesNothingBehind)
{
    const ::Window host = MakeHost(0, 0, 400, 300);
    for (int cycle = 0; cycle < 100; ++cycle) {
        HWND wrapper = X11::WrapForeignWindow(host);
        ASSERT_NE(wrapper, nullptr);
        HWND root = Make(wrapper, 0, 0, 400, 300, kRed, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
        for (int i = 0; i < 20; ++i)
            Make(root, (i % 5) * 80, (i / 5) * 60, 70, 50, i % 2 ? kGreen : kBlue);
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        PumpMessages();
        const X11::ResourceCounts open = X11::Resources();
        EXPECT_EQ(open.windows, 1);
        DestroyWindow(wrapper);
        PumpMessages();
        ASSERT_FALSE(X11::IsConnected()) << "cycle " << cycle;
    }
    SetCursor(nullptr);
    EXPECT_EQ(ChildrenOf(host), 0u);
}

} // namespace

namespace {

std::atomic<ULONGLONG> g_now{1000};

ULONGLONG InjectedClock()
{
    return g_now.load();
}

class IdleTest : public EmbeddingTest
{
protected:
    void TearDown() override
    {
        SetTickSource(nullptr);
        EmbeddingTest::TearDown();
    }
};

// The host calls the editor's idle at its own rate; timers fire and the picture moves on at each call.
TEST_F(IdleTest, EachIdleCallShowsTheLatestPictureAndAPauseIsNotMadeUp)
{
    SetTickSource(InjectedClock);
    const ::Window host = MakeHost(0, 0, 100, 100);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 100, 100, kRed);
    const COLORREF cycle[] = {kRed, kGreen, kBlue};
    int ticks = 0;
    Hook() = [&](HWND hwnd, UINT message, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (hwnd == root && message == WM_TIMER) {
            Colours()[root] = cycle[++ticks % 3];
            InvalidateRect(root, nullptr, FALSE);
            *handled = true;
        }
        return 0;
    };
    SetTimer(root, 1, USER_TIMER_MINIMUM, nullptr);
    ASSERT_TRUE(PixelBecomes(host, 50, 50, kRed));
    struct Rate
    {
        const char* host;
        ULONGLONG periodMs;
    } const rates[] = {{"15 Hz", 67}, {"25 Hz", 40}, {"60 Hz", 17}};
    for (const Rate& rate : rates) {
        for (int call = 0; call < 6; ++call) {
            const int before = ticks;
            g_now += rate.periodMs;
            PumpMessages();
            EXPECT_EQ(ticks, before + 1) << rate.host;
            EXPECT_EQ(Pixel(host, 50, 50), cycle[ticks % 3]) << rate.host << ", call " << call;
        }
    }
    // The host stops idling: the last picture stays; the next call moves on once, not once a period.
    const int before = ticks;
    g_now += 10000;
    XSync(m_display, False);
    EXPECT_EQ(Pixel(host, 50, 50), cycle[ticks % 3]);
    PumpMessages();
    EXPECT_EQ(ticks, before + 1);
    EXPECT_EQ(Pixel(host, 50, 50), cycle[ticks % 3]);
}

} // namespace
