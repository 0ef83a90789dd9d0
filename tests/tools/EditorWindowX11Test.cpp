// The host's editor window with a plug-in that is not ours: it takes the editor's size, shows what the editor
// draws, follows the editor's resize request, saves itself as a PNG and reports the user's close; a plug-in
// without an editor is refused. The feeder plays a signal through the plug-in once, in real time.
#include "tools/EditorHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace Tessik::Tools;

unsigned long WindowPixel(CEditorWindow& window, int x, int y)
{
    XSync(window.GetDisplay(), False);
    XImage* image = XGetImage(window.GetDisplay(), window.GetWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The test plug-in's editor, open in the host's window.
void OpenEditor(CVST2Host& host, CEditorWindow& window)
{
    std::string error;
    ASSERT_TRUE(host.Load(TESSIK_TEST_EDITOR_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    ASSERT_TRUE(window.Open(nullptr, host.EffectName(), error)) << error;
}

// The saved picture's size and the colour of one of its pixels; the file is removed.
void CheckSavedPicture(const std::string& png, int width, int height, int x, int y, unsigned long colour)
{
    cairo_surface_t* saved = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(saved), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(saved), width);
    EXPECT_EQ(cairo_image_surface_get_height(saved), height);
    cairo_surface_flush(saved);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(saved) +
                                                             y * cairo_image_surface_get_stride(saved));
    EXPECT_EQ(row[x] & 0xFFFFFF, colour);
    cairo_surface_destroy(saved);
    std::remove(png.c_str());
}

TEST(EditorWindowTest, TheWindowTakesTheEditorsSizeFollowsItsRequestAndSavesWhatItShows)
{
    CVST2Host host;
    CEditorWindow window(host);
    ASSERT_NO_FATAL_FAILURE(OpenEditor(host, window));
    std::string error;
    EXPECT_EQ(window.Width(), 200);
    EXPECT_EQ(window.Height(), 100);
    EXPECT_EQ(WindowPixel(window, 190, 90), 0x336699u);

    // The editor asks for more room on its third idle call.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window.Idle());
    EXPECT_EQ(window.Width(), 260);
    EXPECT_EQ(window.Height(), 140);
    EXPECT_EQ(WindowPixel(window, 250, 130), 0x336699u);

    const std::string png = ::testing::TempDir() + "editor-window-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(window.SavePng(png, error)) << error;
    CheckSavedPicture(png, 260, 140, 130, 70, 0x336699u);

    // The user closes the window as a window manager would tell it.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window.GetWindow();
    close.xclient.message_type = XInternAtom(window.GetDisplay(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(window.GetDisplay(), "WM_DELETE_WINDOW", False));
    XSendEvent(window.GetDisplay(), window.GetWindow(), False, NoEventMask, &close);
    XSync(window.GetDisplay(), False);
    EXPECT_FALSE(window.Idle());
    window.Close();
    EXPECT_FALSE(window.IsOpen());
}

TEST(EditorWindowTest, AnEditorLargerThanTheScreenIsSavedAsFarAsItIsOnScreen)
{
    CVST2Host host;
    CEditorWindow window(host);
    ASSERT_NO_FATAL_FAILURE(OpenEditor(host, window));
    std::string error;
    Display* display = window.GetDisplay();
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const std::string grown = std::to_string(screenWidth + 300) + "x" + std::to_string(screenHeight + 200);
    setenv("TESSIK_TEST_EDITOR_GROWN", grown.c_str(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window.Idle());
    unsetenv("TESSIK_TEST_EDITOR_GROWN");
    ASSERT_EQ(window.Width(), screenWidth + 300);

    const std::string png = ::testing::TempDir() + "editor-window-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(window.SavePng(png, error)) << error;
    CheckSavedPicture(png, screenWidth, screenHeight, screenWidth - 1, screenHeight - 1, 0x336699u);
    window.Close();
}

TEST(EditorWindowTest, APlugInWithoutAnEditorIsRefusedAndTheFeederPlaysTheSignalOnce)
{
    CVST2Host host;
    std::string error;
    ASSERT_TRUE(host.Load(TESSIK_TEST_GAIN_PLUGIN, error)) << error;
    host.Start(44100.0, 256);
    CEditorWindow window(host);
    EXPECT_FALSE(window.Open(nullptr, "gain", error));
    EXPECT_EQ(error, "the plug-in has no editor");

    // A tenth of a second of a loud sine, not looped: every frame reaches the plug-in, whose peak shows it.
    CRealtimeFeeder feeder;
    feeder.Start(host, MakeSine(1000.0, 44100.0, 0.1, 2, 0.9), 44100.0, 256, false);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!feeder.Finished() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    feeder.Stop();
    EXPECT_TRUE(feeder.Finished());
    EXPECT_EQ(feeder.Played(), 4410u);
    EXPECT_GT(host.GetParameter(1), 0.85f);
}

// The command line: an editor session writes its screenshot and then the state the session left.
TEST(EditorWindowTest, TheHostCommandSavesTheEditorAndTheStateItLeft)
{
    const std::string png = ::testing::TempDir() + "vst2host-editor-" + std::to_string(getpid()) + ".png";
    const std::string chunk = ::testing::TempDir() + "vst2host-editor-" + std::to_string(getpid()) + ".chunk";
    std::remove(chunk.c_str());
    const std::string command = std::string("'") + TESSIK_VST2HOST + "' '" + TESSIK_TEST_EDITOR_PLUGIN +
                                "' --editor --seconds 0.5 --png '" + png + "' --chunk-out '" + chunk + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::FILE* saved = std::fopen(chunk.c_str(), "rb");
    ASSERT_NE(saved, nullptr) << "no chunk written";
    char text[32] = {};
    const size_t read = std::fread(text, 1, sizeof text - 1, saved);
    std::fclose(saved);
    // The editor grew on its third idle call.
    EXPECT_EQ(std::string(text, read), "260x140");
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);
    std::remove(png.c_str());
    std::remove(chunk.c_str());
}

} // namespace
