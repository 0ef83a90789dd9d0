// The stereo plug-in's editor as a host on X11 drives it: the size before open, the skin of the data folder
// shown inside the host's X window, idle calls at a host's rate, a close and a reopen that does not read the
// skin again, and the plug-in deleted with its editor open, leaving no X window and no X error.
#include "tools/VST2Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;
namespace fs = std::filesystem;

int g_xErrors = 0;

int CountXError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

constexpr unsigned long kSkinColour = 0x204080;

std::string TestSkin(int width, int height)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "<SKIN width='%d' height='%d' background_color='#%06lX' show_messages='false'/>", width, height,
                  kSkinColour);
    return text;
}

class VarnoluxEditorTest : public ::testing::Test
{
protected:
    // One folder for the whole suite: a library once loaded from a path keeps that path (and its data folder)
    // for the process even when the host unloads it.
    static void SetUpTestSuite()
    {
        // The plug-in reads its skins beside the library it was loaded from: a link to it in a folder of the
        // test's own, with its own data folder (a copy where the file system has no links).
        const fs::path built = VARNOLUX_STEREO_PLUGIN;
        std::string pattern = (built.parent_path().parent_path() / "editor-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        s_folder = pattern;
        const fs::path library = fs::path(s_folder) / "VarnoluxStereo.so";
        std::error_code linkError;
        fs::create_hard_link(built, library, linkError);
        if (linkError)
            fs::copy_file(built, library);
        fs::create_directories(SkinPath().parent_path());
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!s_folder.empty())
            fs::remove_all(s_folder, ignored);
    }
    static fs::path SkinPath() { return fs::path(s_folder) / "VarnoluxStereo data" / "Skins" / "default.xml"; }

    void SetUp() override
    {
        ASSERT_FALSE(s_folder.empty());
        WriteSkin(TestSkin(320, 200));

        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "run under Xvfb";
        m_previousHandler = XSetErrorHandler(&CountXError);
        g_xErrors = 0;
        m_parent = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 640, 480, 0, 0, 0x111111);
        XMapWindow(m_display, m_parent);
        XSync(m_display, False);

        std::string error;
        ASSERT_TRUE(host.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
        host.Start(44100.0, 512);
    }
    void TearDown() override
    {
        host.Close();
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_parent);
            XSync(m_display, False);
            XSetErrorHandler(m_previousHandler);
            XCloseDisplay(m_display);
        }
    }

    static void WriteSkin(const std::string& text) { std::ofstream(SkinPath()) << text; }
    void* Parent() const { return reinterpret_cast<void*>(m_parent); }
    std::pair<int, int> Rect()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
        if (rect == nullptr)
            return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    unsigned long Pixel(int x, int y)
    {
        XSync(m_display, False);
        XImage* image = XGetImage(m_display, m_parent, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    // Idle calls at 25 Hz, as a host makes them, until the pixel shows the colour; at most the calls given.
    bool IdleUntil(int x, int y, unsigned long colour, int calls)
    {
        for (int i = 0; i < calls; ++i) {
            host.Dispatch(effEditIdle);
            if (Pixel(x, y) == colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }
    int ChildWindows()
    {
        XSync(m_display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_display, m_parent, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return static_cast<int>(count);
    }

    CVST2Host host;
    Display* m_display = nullptr;
    Window m_parent = 0;

private:
    static inline std::string s_folder;
    XErrorHandler m_previousHandler = nullptr;
};

TEST_F(VarnoluxEditorTest, TheEditorShowsTheSkinInTheHostsWindowAndComesBackWithoutReadingItAgain)
{
    ASSERT_NE(host.GetEffect()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(Rect(), std::make_pair(320, 200)) << "the skin's size before the editor opens";

    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    EXPECT_EQ(ChildWindows(), 1);
    ASSERT_TRUE(IdleUntil(10, 10, kSkinColour, 75));
    EXPECT_EQ(Pixel(310, 190), kSkinColour);
    EXPECT_EQ(Pixel(330, 210), 0x111111u) << "the host's window beyond the skin";
    // A few seconds of a host's idle calls.
    EXPECT_FALSE(IdleUntil(10, 10, 0x111111, 75));

    // Read again, the skin would have another size.
    WriteSkin(TestSkin(500, 100));
    host.Dispatch(effEditClose);
    EXPECT_EQ(ChildWindows(), 0);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    EXPECT_EQ(Rect(), std::make_pair(320, 200));
    ASSERT_TRUE(IdleUntil(10, 10, kSkinColour, 75));
    if (const char* picture = std::getenv("VARNOLUX_EDITOR_PICTURE")) {
        // For a look at the editor: the host's window as a binary PPM.
        XImage* image = XGetImage(m_display, m_parent, 0, 0, 400, 260, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        std::ofstream out(picture, std::ios::binary);
        out << "P6\n400 260\n255\n";
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 400; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.put(static_cast<char>((p >> 16) & 0xFF)).put(static_cast<char>((p >> 8) & 0xFF))
                    .put(static_cast<char>(p & 0xFF));
            }
        XDestroyImage(image);
    }

    // Deleted with the editor open.
    host.Close();
    EXPECT_EQ(ChildWindows(), 0);
    EXPECT_EQ(g_xErrors, 0);
}

TEST_F(VarnoluxEditorTest, WithoutADisplayTheEditorDoesNotOpenAndThePlugInKeepsWorking)
{
    const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":987", 1);
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 0);
    setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(ChildWindows(), 0);
    EXPECT_EQ(host.EffectName(), "OL Varnolux Pro 2 (Stereo)");
    // With the display back, the editor opens.
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    EXPECT_TRUE(IdleUntil(10, 10, kSkinColour, 75));
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

} // namespace
