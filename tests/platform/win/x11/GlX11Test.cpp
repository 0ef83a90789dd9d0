// An OpenGL window inside the editor: its clear colour lands on the screen inside the host's window, the
// context is never left current by the pump, and the window's X resources go with it.
#include "X11TestSupport.h"

#include "platform/win/x11/Gl.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <thread>

using namespace X11Test;

namespace {

class GlTest : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (!m_display)
            return;
        // Mesa's driver stays loaded for the run: unloaded with each connection, what it keeps at exit
        // could not be named (nor left out of the leak report).
        static const bool loaded = [] {
            int count = 0;
            if (GLXFBConfig* configs = glXChooseFBConfig(Keeper(), DefaultScreen(Keeper()), nullptr, &count))
                XFree(configs);
            return true;
        }();
        (void)loaded;
    }
};

TEST_F(GlTest, AGlWindowShowsItsClearColourWhereItLies)
{
    const ::Window host = MakeHost(0, 0, 200, 150);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 200, 150, kRed, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND glWindow = Make(root, 40, 30, 100, 80, kGreen);
    ASSERT_TRUE(PixelBecomes(host, 5, 5, kRed));

    HDC dc = GetDC(glWindow);
    PIXELFORMATDESCRIPTOR descriptor;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 32;
    int format = ChoosePixelFormat(dc, &descriptor);
    ASSERT_GT(format, 0);
    // Multisampling where the server has it; a plain format otherwise.
    auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
    ASSERT_NE(choose, nullptr);
    const int attributes[] = {
        WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, 4, 0};
    int multisampled = 0;
    UINT count = 0;
    EXPECT_TRUE(choose(dc, attributes, nullptr, 1, &multisampled, &count));
    if (count == 1)
        format = multisampled;
    ASSERT_TRUE(SetPixelFormat(dc, format, &descriptor));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    glViewport(0, 0, 100, 80);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    glFinish();
    // The pump takes the context back before returning to the host.
    PumpMessages();
    EXPECT_EQ(wglGetCurrentContext(), nullptr);

    EXPECT_EQ(Pixel(host, 50, 40), kBlue);
    EXPECT_EQ(Pixel(host, 139, 109), kBlue);
    EXPECT_EQ(Pixel(host, 35, 25), kRed);
    EXPECT_EQ(X11::Resources().contexts, 1);
    EXPECT_EQ(X11::Resources().windows, 2);

    ReleaseDC(glWindow, dc);
    DestroyWindow(glWindow);
    PumpMessages();
    EXPECT_EQ(X11::Resources().contexts, 0);
    EXPECT_EQ(X11::Resources().windows, 1);
    ASSERT_TRUE(PixelBecomes(host, 50, 40, kRed));
}

// An editor with a GL window closed on another thread: its context goes with its window, through the connection
// that made it, which another editor of the opening thread keeps open.
TEST_F(GlTest, AContextOfATreeTakenOverGoesWithItsWindow)
{
    const ::Window host = MakeHost(0, 0, 200, 150);
    const ::Window other = MakeHost(220, 0, 50, 50);
    HWND wrapper = Wrap(host);
    HWND root = Make(wrapper, 0, 0, 200, 150, kRed, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND glWindow = Make(root, 40, 30, 100, 80, kGreen);
    Make(Wrap(other), 0, 0, 50, 50, kBlue);
    ASSERT_TRUE(PixelBecomes(host, 5, 5, kRed));
    HDC dc = GetDC(glWindow);
    PIXELFORMATDESCRIPTOR descriptor;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    const int format = ChoosePixelFormat(dc, &descriptor);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &descriptor));
    ASSERT_NE(wglCreateContext(dc), nullptr);
    ReleaseDC(glWindow, dc);
    PumpMessages();
    ASSERT_EQ(X11::Resources().contexts, 1);

    std::thread closer([&] {
        ASSERT_TRUE(AdoptWindowTree(wrapper));
        EXPECT_TRUE(DestroyWindow(wrapper));
        PumpMessages();
    });
    closer.join();
    EXPECT_EQ(X11::Resources().contexts, 0);
    EXPECT_EQ(X11::Resources().windows, 1) << "the other editor's";
}

} // namespace
