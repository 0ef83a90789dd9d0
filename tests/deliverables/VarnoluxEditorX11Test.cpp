// The stereo plug-in's editor as a host on X11 drives it: the size before open, the skin of the data folder
// shown inside the host's X window, idle calls at a host's rate, a close and a reopen that does not read the
// skin again, and the plug-in deleted with its editor open, leaving no X window and no X error; and with its
// factory skin, fed a 1 kHz tone in real time, the spectrum and the centre frequency the screen shows.
#include "tests/deliverables/EditorX11Support.h"
#include "tools/EditorHost.h"
#include "tools/VST2Host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Tessik::Tests::EditorX11;
using namespace Tessik::Tools;
using namespace Tessik::VST2;
namespace fs = std::filesystem;

int g_xErrors = 0;
// The test copy's hook that waits for the analysis of the blocks processed so far; null for the deliverable.
int (*g_waitForAnalysis)(int timeoutMs) = nullptr;

int CountXError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

constexpr unsigned long kSkinColour = 0x204080;

std::string TestSkin(int width, int height)
{
    char text[256];
    std::snprintf(text, sizeof text, "<SKIN width='%d' height='%d' background_color='#%06lX' show_messages='false'/>",
                  width, height, kSkinColour);
    return text;
}

// A rectangle of the host's window as the screen shows it, one 0xRRGGBB word a pixel.
struct CPicture
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned long> pixels;
    unsigned long At(int px, int py) const { return pixels[static_cast<size_t>((py - y) * width + (px - x))]; }
};

int Channel(unsigned long pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Light text on the skin's dark panels: more than half way from the panel to the text colour.
bool Ink(unsigned long pixel)
{
    return Channel(pixel, 16) + Channel(pixel, 8) + Channel(pixel, 0) > 3 * 0x80;
}

bool Near(unsigned long pixel, unsigned long colour, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(pixel, shift) - Channel(colour, shift)) > tolerance)
            return false;
    return true;
}

// A text's ink as the editor's text font draws it (the tests' one known font answers for "Sans"), cropped to
// the ink with one blank pixel around it.
struct CMask
{
    int width = 0, height = 0, inked = 0;
    std::vector<bool> ink;
};

CMask TextMask(const std::string& text, double pixels)
{
    constexpr int kWidth = 160, kHeight = 48;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, pixels);
    cairo_move_to(cr, 8, 32);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (data[y * stride + x] >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    CMask mask;
    if (right >= 0) {
        mask.width = right - left + 3;
        mask.height = bottom - top + 3;
        mask.ink.assign(static_cast<size_t>(mask.width * mask.height), false);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (data[y * stride + x] >= 128) {
                    mask.ink[static_cast<size_t>((y - top + 1) * mask.width + x - left + 1)] = true;
                    ++mask.inked;
                }
    }
    cairo_surface_destroy(surface);
    return mask;
}

// The fewest pixels that differ between the mask and the picture's ink, over every place in the picture.
int BestMatch(const CPicture& picture, const CMask& mask)
{
    // Ink counts of the picture's top-left rectangles: a place whose ink count is too far off is passed over.
    const int w = picture.width, h = picture.height;
    std::vector<int> sums(static_cast<size_t>((w + 1) * (h + 1)), 0);
    auto sum = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y * (w + 1) + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum(x + 1, y + 1) =
                sum(x, y + 1) + sum(x + 1, y) - sum(x, y) + Ink(picture.pixels[static_cast<size_t>(y * w + x)]);
    int best = mask.width * mask.height;
    for (int y = 0; y + mask.height <= h; ++y)
        for (int x = 0; x + mask.width <= w; ++x) {
            const int inked =
                sum(x + mask.width, y + mask.height) - sum(x, y + mask.height) - sum(x + mask.width, y) + sum(x, y);
            if (std::abs(inked - mask.inked) >= best)
                continue;
            int differing = 0;
            for (int my = 0; my < mask.height && differing < best; ++my)
                for (int mx = 0; mx < mask.width; ++mx)
                    differing += Ink(picture.At(picture.x + x + mx, picture.y + y + my)) !=
                                 mask.ink[static_cast<size_t>(my * mask.width + mx)];
            best = std::min(best, differing);
        }
    return best;
}

// Where the factory skin lays out the spectrum's curves and the measured values, in the editor's pixels.
struct CArea
{
    int x, y, width, height;
};
constexpr CArea kCurves{80, 50, 560, 360};
constexpr CArea kReadOuts{678, 42, 272, 410};
// The instant spectra of the two channels.
constexpr unsigned long kInstantColours[] = {0x4FC3B0, 0xE8A95B};
// The read-outs' text size, in pixels at 100 %.
constexpr double kReadOutPixels = 12;

// The column of the highest point of an instant spectrum, the middle of its top when it is flat; -1 if none.
int PeakColumn(const CPicture& curves)
{
    int top = curves.y + curves.height, first = -1, last = -1;
    for (int x = curves.x; x < curves.x + curves.width; ++x)
        for (int y = curves.y; y < top + 1 && y < curves.y + curves.height; ++y) {
            const unsigned long p = curves.At(x, y);
            if (!Near(p, kInstantColours[0], 48) && !Near(p, kInstantColours[1], 48))
                continue;
            if (y < top) {
                top = y;
                first = x;
            }
            if (y <= top)
                last = x;
            break;
        }
    return first < 0 ? -1 : (first + last) / 2;
}

// The process's open sockets: every X connection is one.
int OpenSockets()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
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
        g_waitForAnalysis = nullptr;
        host.Close();
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_parent);
            XSync(m_display, False);
            XSetErrorHandler(m_previousHandler);
            XCloseDisplay(m_display);
        }
    }

    static void WriteSkin(const std::string& text) { std::ofstream(SkinPath()) << text; }
    // The test copy of the plug-in in place of the fixture's, from a folder of its own that shows the skin
    // given; the blocks played wait for its analysis (Paced).
    void LoadPacedCopy(CVST2Host& paced, const std::string& skin)
    {
        host.Close();
        const fs::path folder = fs::path(s_folder) / "paced";
        fs::create_directories(folder / "VarnoluxStereo data" / "Skins");
        const fs::path library = folder / "VarnoluxStereo.so";
        // A copy, not a link: the loader would take a link for the test copy that other tests of this process
        // load from its own folder, and that library would then look for its data here.
        if (!fs::exists(library))
            fs::copy_file(VARNOLUX_STEREO_TEST_PLUGIN, library);
        std::ofstream(folder / "VarnoluxStereo data" / "Skins" / "default.xml") << skin;
        std::string error;
        ASSERT_TRUE(paced.Load(library.string(), error)) << error;
        void* loaded = dlopen(library.string().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(loaded, nullptr);
        g_waitForAnalysis = reinterpret_cast<int (*)(int)>(dlsym(loaded, "VarnoluxTestWaitForAnalysis"));
        dlclose(loaded);
        ASSERT_NE(g_waitForAnalysis, nullptr);
        paced.Start(44100.0, 512);
    }
    // The skins the deliverable carries, in a host's window large enough for them.
    void UseTheFactorySkin()
    {
        const fs::path factory = fs::path(VARNOLUX_STEREO_PLUGIN).parent_path() / "VarnoluxStereo data" / "Skins";
        fs::copy(factory, SkinPath().parent_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        XResizeWindow(m_display, m_parent, 1000, 660);
        const auto [width, height] = Rect();
        ASSERT_GE(width, kReadOuts.x + kReadOuts.width);
        ASSERT_GE(height, kCurves.y + kCurves.height);
    }
    void* Parent() const { return reinterpret_cast<void*>(m_parent); }
    // The index of the first parameter whose name starts so, or -1.
    int Find(const std::string& name)
    {
        for (int i = 0; i < host.GetEffect()->numParams; ++i)
            if (host.ParameterName(i).rfind(name, 0) == 0)
                return i;
        return -1;
    }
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
    // Idle calls at 25 Hz, as a host makes them.
    void Idle(int calls)
    {
        for (int i = 0; i < calls; ++i) {
            host.Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    // Idle calls at 25 Hz until the condition holds after one; at most the calls given.
    bool IdleUntil(const std::function<bool()>& condition, int calls)
    {
        for (int i = 0; i < calls; ++i) {
            host.Dispatch(effEditIdle);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }
    // Until the pixel shows the colour.
    bool IdleUntil(int x, int y, unsigned long colour, int calls)
    {
        return IdleUntil([&] { return Pixel(x, y) == colour; }, calls);
    }
    // The area of the host's window, or of the screen when asked (the host's window lies at its origin).
    CPicture Grab(const CArea& area, bool screen = false)
    {
        XSync(m_display, False);
        CPicture picture{area.x, area.y, area.width, area.height, {}};
        XImage* image =
            XGetImage(m_display, screen ? DefaultRootWindow(m_display) : m_parent, area.x, area.y,
                      static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return picture;
        picture.pixels.reserve(static_cast<size_t>(area.width * area.height));
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                picture.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return picture;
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
    // The size of the editor's window in the host's while it is viewable, else 0 x 0.
    std::pair<int, int> ShownEditorSize()
    {
        XSync(m_display, False);
        const CServerHeld held(m_display);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(m_display, m_parent, &root, &parent, &children, &count);
        std::pair<int, int> size{0, 0};
        XWindowAttributes attributes{};
        if (count == 1 && XGetWindowAttributes(m_display, children[0], &attributes) &&
            attributes.map_state == IsViewable)
            size = {attributes.width, attributes.height};
        if (children != nullptr)
            XFree(children);
        return size;
    }

    CVST2Host host;
    Display* m_display = nullptr;
    Window m_parent = 0;

    static inline std::string s_folder;

private:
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
                out.put(static_cast<char>((p >> 16) & 0xFF))
                    .put(static_cast<char>((p >> 8) & 0xFF))
                    .put(static_cast<char>(p & 0xFF));
            }
        XDestroyImage(image);
    }

    // Deleted with the editor open.
    host.Close();
    EXPECT_EQ(ChildWindows(), 0);
    EXPECT_EQ(g_xErrors, 0);
}

// Hosts that open the editor on one thread and close it on another, in turn: each close takes the editor's
// window out of the host's, also while the opening thread idles at the same time, and closes the opening
// thread's X connection with its last window; the plug-in deleted there with its editor open does as much.
TEST_F(VarnoluxEditorTest, AnEditorOpenedOnOneThreadAndClosedOnAnotherLeavesNothingInTheHostsWindow)
{
    const int sockets = OpenSockets();
    CHostThread first, second;
    Window parent = m_parent;
    const auto open = [&] {
        EXPECT_EQ(Rect(), std::make_pair(320, 200));
        EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        host.Dispatch(effEditIdle);
    };
    const auto close = [&] {
        host.Dispatch(effEditIdle);
        host.Dispatch(effEditClose);
    };
    for (int round = 0; round < 10; ++round) {
        // The threads change places every two rounds.
        const bool swapped = round / 2 % 2 == 1;
        CHostThread& opener = swapped ? second : first;
        CHostThread& closer = swapped ? first : second;
        ASSERT_TRUE(opener.Run(open));
        ASSERT_EQ(ChildWindows(), 1) << "round " << round;
        ASSERT_GT(OpenSockets(), sockets) << "the opener's X connection";
        if (round % 2 == 1)
            opener.Post([&] {
                for (int i = 0; i < 20; ++i)
                    host.Dispatch(effEditIdle);
            });
        ASSERT_TRUE(closer.Run(close));
        ASSERT_TRUE(opener.Wait());
        EXPECT_EQ(ChildWindows(), 0) << "round " << round;
        EXPECT_EQ(OpenSockets(), sockets) << "round " << round;
    }
    // The host's window destroyed before the close.
    parent = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 640, 480, 0, 0, 0);
    XMapWindow(m_display, parent);
    XSync(m_display, False);
    ASSERT_TRUE(first.Run(open));
    XDestroyWindow(m_display, parent);
    XSync(m_display, False);
    ASSERT_TRUE(second.Run(close));
    EXPECT_EQ(OpenSockets(), sockets);

    parent = m_parent;
    ASSERT_TRUE(first.Run(open));
    ASSERT_EQ(ChildWindows(), 1);
    ASSERT_TRUE(second.Run([&] { host.Close(); }));
    EXPECT_EQ(ChildWindows(), 0);
    EXPECT_EQ(OpenSockets(), sockets);
    EXPECT_EQ(g_xErrors, 0);
}

// A host whose opening thread ends before it closes the editor from another: the close (or the plug-in's
// deletion) takes the editor's window out of the host's and closes the ended thread's X connection.
TEST_F(VarnoluxEditorTest, AnEditorWhoseOpeningThreadEndedIsTakenDownByACloseOnAnotherThread)
{
    host.Close();
    const int sockets = OpenSockets();
    for (const bool closeEditorFirst : {true, false}) {
        SCOPED_TRACE(closeEditorFirst ? "effEditClose, then effClose" : "effClose with the editor open");
        CVST2Host plugin;
        std::string error;
        ASSERT_TRUE(plugin.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
        plugin.Start(44100.0, 512);
        {
            CHostThread opener;
            ASSERT_TRUE(opener.Run([&] {
                ERect* rect = nullptr;
                EXPECT_EQ(plugin.Dispatch(effEditGetRect, 0, 0, &rect), 1);
                EXPECT_EQ(plugin.Dispatch(effEditOpen, 0, 0, Parent()), 1);
                plugin.Dispatch(effEditIdle);
            }));
        }
        ASSERT_EQ(ChildWindows(), 1);
        ASSERT_GT(OpenSockets(), sockets) << "the ended thread's X connection";
        CHostThread closer;
        ASSERT_TRUE(closer.Run([&] {
            if (closeEditorFirst) {
                plugin.Dispatch(effEditIdle);
                plugin.Dispatch(effEditClose);
            }
            plugin.Close();
        }));
        EXPECT_EQ(ChildWindows(), 0) << "the editor's window is gone from the host's";
        EXPECT_EQ(OpenSockets(), sockets) << "the ended thread's X connection is closed";
    }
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

TEST_F(VarnoluxEditorTest, WithTheFactorySkinA1kHzTonePeaksAtTheXOf1kHzAndTheCentreFrequencyReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    int centre = -1;
    for (int i = 0; i < host.GetEffect()->numParams && centre < 0; ++i)
        if (host.ParameterName(i).rfind("OUT:Center Freq", 0) == 0)
            centre = i;
    ASSERT_GE(centre, 0);

    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    CRealtimeFeeder feeder;
    feeder.Start(host, MakeSine(1000.0, 44100.0, 1.0, 2), 44100.0, 512, true);
    // The frequency axis is logarithmic from 10 Hz to 22 kHz; one bin of the analysis (21.5 Hz at its default
    // 2048 points) is under 2 pixels at 1 kHz.
    const int x1kHz =
        kCurves.x + static_cast<int>(std::lround(kCurves.width * std::log(1000.0 / 10.0) / std::log(22000.0 / 10.0)));
    int peak = -1;
    std::string shown;
    // A host's idle calls at 25 Hz for two seconds of tone, then a look five times a second, for 20 s at most.
    for (int call = 0; call < 25 * 20; ++call) {
        host.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (call < 50 || call % 5 != 0)
            continue;
        peak = PeakColumn(Grab(kCurves));
        shown = host.ParameterDisplay(centre);
        if (std::abs(peak - x1kHz) <= 3 && std::abs(std::atof(shown.c_str()) - 1000.0) <= 21.5)
            break;
    }
    // The read-out as the plug-in words the value, with its unit, once the editor's refresh has shown it.
    CMask text;
    int differing = -1;
    for (int call = 0; call < 10 && (differing < 0 || differing > text.inked / 5); ++call) {
        host.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const std::string now = host.ParameterDisplay(centre);
        text = TextMask(now + " " + host.ParameterLabel(centre), kReadOutPixels);
        differing = BestMatch(Grab(kReadOuts), text);
    }
    feeder.Stop();
    EXPECT_NEAR(peak, x1kHz, 3) << "the instant spectrum's highest point";
    EXPECT_NEAR(std::atof(shown.c_str()), 1000.0, 21.5) << shown;
    EXPECT_LE(differing, text.inked / 5) << "the read-out shows \"" << shown << "\"";
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// A band dragged across the plot zooms the frequency axis into it: the 1 kHz peak moves to where the zoomed
// axis puts 1 kHz, far from its place on the whole axis.
TEST_F(VarnoluxEditorTest, ABandDraggedOverThePlotZoomsTheFrequencyAxisAndThePeakMovesWhereTheZoomPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    CRealtimeFeeder feeder;
    feeder.Start(host, MakeSine(1000.0, 44100.0, 1.0, 2), 44100.0, 512, true);
    // The plot's pixels exactly: 10 Hz on its first column, 22 kHz on its last.
    constexpr CArea kPlot{78, 58, 560, 360};
    const double u1kHz = std::log(1000.0 / 10.0) / std::log(22000.0 / 10.0);
    const auto column = [&](double position) {
        return kPlot.x + static_cast<int>(std::lround(position * (kPlot.width - 1)));
    };
    const auto peakAt = [&](int expected) {
        int peak = -1;
        for (int call = 0; call < 25 * 20; ++call) {
            Idle(1);
            if (call % 5 != 0)
                continue;
            peak = PeakColumn(Grab(kCurves));
            if (std::abs(peak - expected) <= 6)
                break;
        }
        return peak;
    };
    const int whole = column(u1kHz);
    ASSERT_NEAR(peakAt(whole), whole, 6) << "the peak on the whole axis";

    // A band along one row, so that the level axis keeps its zoom: the view becomes the band, widened to the plot.
    constexpr int kBandX = 314, kBandWidth = 120, kRow = kPlot.y + 180;
    XTestFakeMotionEvent(m_display, -1, kPlot.x + kBandX, kRow, CurrentTime);
    XSync(m_display, False);
    Idle(3);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
    Idle(3);
    for (int step = 1; step <= 4; ++step) {
        XTestFakeMotionEvent(m_display, -1, kPlot.x + kBandX + step * (kBandWidth - 1) / 4, kRow, CurrentTime);
        XSync(m_display, False);
        Idle(2);
    }
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    // The zoom that fits the band to the plot, centred on the band's middle.
    const double zoom = static_cast<double>(kPlot.width) / kBandWidth;
    const double centre = (2.0 * kBandX + kBandWidth) * 0.5 / (kPlot.width - 1);
    const int zoomed = column((u1kHz - centre) * zoom + 0.5);
    ASSERT_GT(std::abs(zoomed - whole), 100);
    const int peak = peakAt(zoomed);
    feeder.Stop();
    EXPECT_NEAR(peak, zoomed, 6) << "the peak on the zoomed axis; on the whole axis it is at " << whole;
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// A menu's window over the spectrum and the settings below it while the tone plays, closed again: no trace of it,
// and what does not change shows as it was.
TEST_F(VarnoluxEditorTest, AMenuOpenedOverTheSpectrumAndClosedAgainLeavesNoTrace)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    CRealtimeFeeder feeder;
    feeder.Start(host, MakeSine(1000.0, 44100.0, 1.0, 2), 44100.0, 512, true);
    Idle(50);
    const CArea covered{kCurves.x - 20, kCurves.y + kCurves.height - 110, 200, 220};
    // Below the plot: the frequency ruler, the legend and the first settings, which the tone leaves alone.
    const int plotBottom = kCurves.y + kCurves.height;
    const CArea still{covered.x, plotBottom + 10, covered.width, covered.y + covered.height - plotBottom - 10};
    const CPicture before = Grab(still, true);
    constexpr unsigned long kMenuColour = 0xFF00FF;
    const auto traces = [&](const CPicture& picture) {
        return std::count_if(picture.pixels.begin(), picture.pixels.end(),
                             [&](unsigned long pixel) { return Near(pixel, kMenuColour, 16); });
    };
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kMenuColour;
    const Window menu =
        XCreateWindow(m_display, DefaultRootWindow(m_display), covered.x, covered.y,
                      static_cast<unsigned>(covered.width), static_cast<unsigned>(covered.height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_display, menu);
    XSync(m_display, False);
    Idle(5);
    EXPECT_EQ(traces(Grab(covered, true)), covered.width * covered.height) << "the menu covers the editor";
    XUnmapWindow(m_display, menu);
    XDestroyWindow(m_display, menu);
    XSync(m_display, False);
    EXPECT_TRUE(IdleUntil([&] { return traces(Grab(covered, true)) == 0; }, 75)) << "the editor drew itself again";
    const CPicture after = Grab(still, true);
    feeder.Stop();
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.pixels.size(); ++i)
        changed += after.pixels[i] != before.pixels[i];
    EXPECT_EQ(changed, 0);
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// The factory skin's controls as a user meets them in an editor nobody has clicked (the host keeps the keyboard
// focus): the wheel turns the knob under the pointer, and a Reverse switch clicked stays on after the release and
// is saved on.
TEST_F(VarnoluxEditorTest, TheWheelTurnsTheKnobUnderThePointerAndAReverseSwitchStaysOnAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    const int amount = Find("Center Pitch Amount");
    const int reverse = Find("Center Pitch Reverse");
    ASSERT_GE(amount, 0);
    ASSERT_GE(reverse, 0);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Idle(10);
    // The centre's Amount knob and Reverse switch, in the read-outs' panel.
    constexpr int kAmountX = kReadOuts.x + 26, kAmountY = kReadOuts.y + 143;
    constexpr int kReverseX = kReadOuts.x + 242, kReverseY = kReadOuts.y + 152;
    const float before = host.GetParameter(amount);
    XTestFakeMotionEvent(m_display, -1, kAmountX, kAmountY, CurrentTime);
    XSync(m_display, False);
    Idle(3);
    for (int notch = 0; notch < 3; ++notch) {
        XTestFakeButtonEvent(m_display, 4, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 4, False, CurrentTime);
    }
    XSync(m_display, False);
    float after = before;
    for (int call = 0; call < 50 && after == before; ++call) {
        Idle(1);
        after = host.GetParameter(amount);
    }
    EXPECT_GT(after, before) << "the wheel turned the knob under the pointer up";

    ASSERT_EQ(host.GetParameter(reverse), 0.0f);
    XTestFakeMotionEvent(m_display, -1, kReverseX, kReverseY, CurrentTime);
    XSync(m_display, False);
    Idle(3);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
    Idle(3);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
    Idle(10);
    EXPECT_EQ(host.GetParameter(reverse), 1.0f) << "on after the release";
    const std::vector<char> saved = host.GetChunk();
    host.Dispatch(effEditClose);
    host.Close();
    CVST2Host reloaded;
    std::string error;
    ASSERT_TRUE(reloaded.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
    reloaded.Start(44100.0, 512);
    ASSERT_TRUE(reloaded.SetChunk(saved));
    EXPECT_EQ(reloaded.GetParameter(reverse), 1.0f) << "saved on";
    reloaded.Close();
    EXPECT_EQ(g_xErrors, 0);
}

// Knobs that the host moves while the editor is open, a few between two idles as automation of many inputs
// does, and their values show what an editor opened at those values shows: what each idle repaints of them is
// what a whole paint draws.
TEST_F(VarnoluxEditorTest, KnobsTheHostAutomatesShowWhatAnEditorOpenedAtTheirValuesShows)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    const auto [width, height] = Rect();
    constexpr int kInputs = 21;
    ASSERT_GT(host.GetEffect()->numParams, kInputs);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Idle(10);
    for (int round = 0; round < 4; ++round)
        for (int input = 0; input < kInputs; ++input) {
            host.SetParameter(1 + input, static_cast<float>(0.5 + 0.45 * std::sin(0.7 * round + input)));
            if (input % 3 == 2)
                Idle(1);
        }
    Idle(10);
    const CPicture automated = Grab({0, 0, width, height});
    host.Dispatch(effEditClose);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    Idle(10);
    const CPicture opened = Grab({0, 0, width, height});
    host.Dispatch(effEditClose);
    ASSERT_EQ(automated.pixels.size(), opened.pixels.size());
    // A pixel at the edge of a value's text, drawn only by each editor's first paint, may differ by a level or
    // two between editors that first painted other values; a knob or a text left as it was before a change
    // differs by far more.
    int largest = 0;
    int atX = -1, atY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const int shift : {0, 8, 16}) {
                const int difference = std::abs(Channel(automated.At(x, y), shift) - Channel(opened.At(x, y), shift));
                if (difference > largest) {
                    largest = difference;
                    atX = x;
                    atY = y;
                }
            }
    EXPECT_LE(largest, 2) << "at (" << atX << ", " << atY << ")";
    EXPECT_EQ(g_xErrors, 0);
}

// A skin of the user's own with scripts in it: the editor's skin runs them with the plug-in's script engine. The
// canvas draws, and a script action and a trigger's script move two of the plug-in's parameters to their ends.
TEST_F(VarnoluxEditorTest, AScriptedSkinRunsItsScriptsInTheEditor)
{
    WriteSkin(R"(<SKIN width='200' height='100' background_color='#204080' show_messages='false'>
<MODEL>
  <SCRIPT requires="dsp.input9" script="int answer = 42; void Lift() { dsp.input9 = answer - 2; }"/>
  <ACTION id="steepen" type="Script" requires="dsp.input8" script="dsp.input8 = 10;"/>
  <TIMER id="tick" refresh_time_ms="40"/>
  <ACTION_TRIGGER event_id="tick.elapsed" action_id="steepen"/>
  <ACTION_TRIGGER event_id="tick.elapsed" script="Lift();"/>
</MODEL>
<CANVAS width='100' height='100' render_script="Ts::Graphics::Context@ c = Ts::Graphics::GetCurrentContext();
  c.source.SetRGB(0, 1, 0); c.path.Rectangle(0, 0, 100, 100); c.FillPath();"/>
</SKIN>)");
    constexpr VstInt32 kSlope = 8, kOffset = 9;
    ASSERT_LT(host.GetParameter(kSlope), 1.0f);
    ASSERT_LT(host.GetParameter(kOffset), 1.0f);
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    // The canvas lies in the middle of the skin.
    EXPECT_TRUE(IdleUntil(100, 50, 0x00FF00, 75)) << "the canvas draws";
    EXPECT_EQ(Pixel(20, 50), kSkinColour);
    // The timer fires as the host's idle calls pump the editor.
    for (int call = 0; call < 75 && (host.GetParameter(kSlope) < 1.0f || host.GetParameter(kOffset) < 1.0f); ++call) {
        host.Dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_FLOAT_EQ(host.GetParameter(kSlope), 1.0f) << "the script action";
    EXPECT_FLOAT_EQ(host.GetParameter(kOffset), 1.0f) << "the trigger's script";
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// A skin whose timer runs a script action that never ends, with the JIT switch on and off: the first tick's idle
// ends at the user-interface budget, the action stays off after it, and the skin's other script runs on at every
// tick; no idle waits for the model thread's budget.
TEST_F(VarnoluxEditorTest, ARunawayTimerScriptCostsOneIdleItsBudgetOnceAndTheEditorGoesOn)
{
    constexpr VstInt32 kOffset = 9;
    for (const char* jit : {"true", "false"}) {
        SCOPED_TRACE(jit);
        WriteSkin(std::string("<SKIN width='200' height='100' background_color='#204080' show_messages='false'>"
                              "<MODEL script_jit_enabled='") +
                  jit + R"('>
  <ACTION id="spin" type="Script" script="while (true) {}"/>
  <TIMER id="tick" refresh_time_ms="40"/>
  <ACTION_TRIGGER event_id="tick.elapsed" action_id="spin"/>
  <SCRIPT requires="dsp.input9" script="int ticks = 0; void Tick() { ticks++; dsp.input9 = ticks % 2; }"/>
  <ACTION_TRIGGER event_id="tick.elapsed" script="Tick();"/>
</MODEL></SKIN>)");
        // An instance of its own: the editor keeps its skin from one open to the next.
        CVST2Host instance;
        std::string error;
        ASSERT_TRUE(instance.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
        instance.Start(44100.0, 512);
        instance.SetParameter(kOffset, 0.5f);
        ASSERT_EQ(instance.Dispatch(effEditOpen, 0, 0, Parent()), 1);
        std::chrono::steady_clock::duration worst{}, total{};
        int changes = 0;
        float last = instance.GetParameter(kOffset);
        for (int call = 0; call < 25; ++call) {
            const auto start = std::chrono::steady_clock::now();
            instance.Dispatch(effEditIdle);
            const auto took = std::chrono::steady_clock::now() - start;
            worst = std::max(worst, took);
            total += took;
            const float now = instance.GetParameter(kOffset);
            changes += now != last ? 1 : 0;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        instance.Dispatch(effEditClose);
        auto ms = [](std::chrono::steady_clock::duration d) {
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        RecordProperty(std::string("worst_idle_ms_jit_") + jit, ms(worst));
        RecordProperty(std::string("all_idles_ms_jit_") + jit, ms(total));
        // The model thread's budget is 3 s: a runaway action run at every tick would cost it each time.
        EXPECT_LT(worst, std::chrono::milliseconds(2000));
        EXPECT_LT(total, std::chrono::milliseconds(2500));
        EXPECT_GE(changes, 3) << "the skin's other script ran on at the ticks after the abort";
    }
    EXPECT_EQ(g_xErrors, 0);
}

// A skin that is one button for the presets menu.
constexpr const char* kPresetsMenuSkin =
    R"(<SKIN width='200' height='100' background_color='#204080' show_messages='false'>
<INVISIBLE_ACTION_BUTTON action_id="OpenPresetsMenu" width="200" height="100"/></SKIN>)";

// The presets menu's entry that many places above its last one, chosen with the keyboard; returns once the
// menu has gone and the editor has carried the entry out.
void ChooseFromThePresetsMenu(Display* display, CIdlingEditor& editor, int aboveLast)
{
    const int before = PopUps(display);
    Click(display, 100, 50);
    ASSERT_TRUE(Eventually([&] { return PopUps(display) > before; })) << "the menu opened";
    Key(display, XK_End);
    Key(display, XK_Up, aboveLast);
    Key(display, XK_Return);
    ASSERT_TRUE(Eventually([&] { return PopUps(display) == before; })) << "the menu closed";
    ASSERT_TRUE(editor.WaitForIdleCalls(2));
}

// Copy, then Paste, in one editor: the pasted preset gives back every kind of parameter as it was copied, and no
// error box comes up.
TEST_F(VarnoluxEditorTest, APresetCopiedAndPastedInTheSameEditorGivesBackEveryKindOfParameter)
{
    WriteSkin(kPresetsMenuSkin);
    const struct
    {
        const char* name;
        float copied, changed;
    } kinds[] = {
        {"Precision", 1.0f, 0.0f},            // integer
        {"Attack", 0.25f, 0.75f},             // continuous
        {"Center Pitch Reverse", 1.0f, 0.0f}, // switch
        {"Stereo Mode", 1.0f, 0.0f},          // two-valued
    };
    for (const auto& kind : kinds) {
        ASSERT_GE(Find(kind.name), 0) << kind.name;
        host.SetParameter(Find(kind.name), kind.copied);
    }
    const int framed = FramedTopLevels(m_display);
    {
        CIdlingEditor editor(host, Parent());
        ASSERT_TRUE(editor.Opened());
        ASSERT_TRUE(Shown(m_display, m_parent, editor));
        ASSERT_NO_FATAL_FAILURE(ChooseFromThePresetsMenu(m_display, editor, 3)); // "Copy"
        for (const auto& kind : kinds)
            host.SetParameter(Find(kind.name), kind.changed);
        ASSERT_NO_FATAL_FAILURE(ChooseFromThePresetsMenu(m_display, editor, 2)); // "Paste"
        const bool pasted = Eventually([&] {
            for (const auto& kind : kinds)
                if (host.GetParameter(Find(kind.name)) != kind.copied)
                    return false;
            return true;
        });
        const bool box = FramedTopLevels(m_display) > framed;
        if (box)
            Key(m_display, XK_Return);
        EXPECT_FALSE(box) << "an error box came up";
        EXPECT_TRUE(pasted);
        for (const auto& kind : kinds)
            EXPECT_EQ(host.GetParameter(Find(kind.name)), kind.copied) << kind.name;
        // Another program copies: the plug-in lets its content go.
        XSetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False), m_parent, CurrentTime);
        XSync(m_display, False);
        EXPECT_TRUE(editor.WaitForIdleCalls(2)) << "the editor took the news in";
    }
    EXPECT_EQ(g_xErrors, 0);
}

// After each block: with the test copy, the analysis has taken it, as with a host whose blocks come no faster
// than the analyser keeps up (the analyser drops blocks it has no room for).
void Paced(CVST2Host& host, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int frames)
{
    host.Process(in, out, frames);
    if (g_waitForAnalysis != nullptr)
        g_waitForAnalysis(10000);
}

// Blocks of a sine on both channels, played as an audio thread would, one call after the other.
void Play(CVST2Host& host, double frequency, int blocks)
{
    constexpr VstInt32 kPlayed = 512;
    std::vector<std::vector<float>> tone = MakeSine(frequency, 44100.0, kPlayed * blocks / 44100.0 + 0.1, 2);
    std::vector<std::vector<float>> in(2, std::vector<float>(kPlayed)), out(2, std::vector<float>(kPlayed));
    for (int b = 0; b < blocks; ++b) {
        for (int c = 0; c < 2; ++c)
            std::copy_n(tone[static_cast<size_t>(c)].begin() + b * kPlayed, kPlayed,
                        in[static_cast<size_t>(c)].begin());
        Paced(host, in, out, kPlayed);
    }
}

// A white line of the held peak of the first channel over the whole skin, its instant spectrum in red, under a
// momentary switch.
std::string HeldPeakSkin(const char* control)
{
    return std::string(R"(<SKIN width='256' height='128' background_color='#000000' show_messages='false'>
<LAYER_STACK width='256' height='128'>
  <CURVE_GRAPH curve_id="dsp.output_curve0" x_scale="log" width="256" height="128" color="#FF0000" line_width="2"/>
  <CURVE_GRAPH curve_id="dsp.output_curve1" x_scale="log" width="256" height="128" color="#FFFFFF" line_width="2"/>
  )") + control +
           R"(
</LAYER_STACK></SKIN>)";
}

// The line of the colour above -60 dB around 1 kHz (10 Hz to 22 kHz across the skin's 256 columns): white
// for the held peak, red for the instant spectrum.
bool PeakAround1kHz(const CPicture& picture, unsigned long colour = 0xFFFFFF)
{
    for (int x = 140; x < 166; ++x)
        for (int y = 0; y < 64; ++y)
            if (Near(picture.At(x, y), colour, 96))
                return true;
    return false;
}

// A click whose press and release come between the same two blocks still resets the held peak once.
TEST_F(VarnoluxEditorTest, AResetClickedBetweenTwoBlocksStillResetsTheHeldPeak)
{
    CVST2Host paced;
    ASSERT_NO_FATAL_FAILURE(LoadPacedCopy(
        paced, HeldPeakSkin(R"(<INVISIBLE_PARAM_TOGGLE_SWITCH param_id="dsp.input10" width="256" height="128"/>)")));
    // No release time: what the instant spectrum held of the first tone is gone with the next frame.
    constexpr VstInt32 kRelease = 4;
    ASSERT_EQ(paced.ParameterName(kRelease).rfind("Release", 0), 0u);
    paced.SetParameter(kRelease, 0.0f);
    CIdlingEditor editor(paced, Parent());
    ASSERT_TRUE(editor.Opened());
    const CArea skin{0, 0, 256, 128};
    ASSERT_TRUE(Eventually([&] {
        Play(paced, 1000.0, 8);
        return PeakAround1kHz(Grab(skin));
    })) << "the 1 kHz tone's peak is held";
    // A 100 Hz tone from now on: the peak at 1 kHz stays only as long as nothing resets it. A reset starts the
    // held peak from the instant spectrum, which the analysis must have measured of the new tone by then.
    ASSERT_TRUE(Eventually([&] {
        Play(paced, 100.0, 8);
        const CPicture picture = Grab(skin);
        return !PeakAround1kHz(picture, 0xFF0000) && PeakAround1kHz(picture);
    })) << "the instant spectrum follows the 100 Hz tone";
    Click(m_display, 128, 64);
    EXPECT_TRUE(Eventually([&] {
        Play(paced, 100.0, 8);
        return !PeakAround1kHz(Grab(skin));
    })) << "the held peak of 1 kHz went with the reset";
}

// The held peaks of both channels' first and second analysers, one above the other.
constexpr const char* kHeldPeaksSkin =
    R"(<SKIN width='256' height='256' background_color='#000000' show_messages='false'>
<COLUMN>
  <CURVE_GRAPH curve_id="dsp.output_curve1" x_scale="log" width="256" height="128" color="#FFFFFF" line_width="2"/>
  <CURVE_GRAPH curve_id="dsp.output_curve4" x_scale="log" width="256" height="128" color="#FFFFFF" line_width="2"/>
</COLUMN></SKIN>)";

// Blocks of two tones, left 1 kHz + 5 kHz and right 1 kHz - 5 kHz: mid is 1 kHz alone and side 5 kHz alone.
void PlayTwoTones(CVST2Host& host, int blocks)
{
    constexpr VstInt32 kPlayed = 512;
    const auto low = MakeSine(1000.0, 44100.0, kPlayed * blocks / 44100.0 + 0.1, 1, 0.25);
    const auto high = MakeSine(5000.0, 44100.0, kPlayed * blocks / 44100.0 + 0.1, 1, 0.25);
    std::vector<std::vector<float>> in(2, std::vector<float>(kPlayed)), out(2, std::vector<float>(kPlayed));
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < kPlayed; ++i) {
            const size_t at = static_cast<size_t>(b * kPlayed + i);
            in[0][static_cast<size_t>(i)] = low[0][at] + high[0][at];
            in[1][static_cast<size_t>(i)] = low[0][at] - high[0][at];
        }
        Paced(host, in, out, kPlayed);
    }
}

// A held peak above -60 dB in the graph at the top given, around the column given.
bool PeakAt(const CPicture& picture, int top, int column)
{
    for (int x = column - 10; x < column + 10; ++x)
        for (int y = top; y < top + 64; ++y)
            if (Near(picture.At(x, y), 0xFFFFFF, 96))
                return true;
    return false;
}

// For a look at what a test saw: the picture as VARNOLUX_EDITOR_PICTURES/<name>.png, when that folder is set.
void SaveForALook(const CPicture& picture, const std::string& name)
{
    const char* folder = std::getenv("VARNOLUX_EDITOR_PICTURES");
    if (folder == nullptr)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
                static_cast<std::uint32_t>(picture.pixels[static_cast<size_t>(y * picture.width + x)]);
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, (fs::path(folder) / (name + ".png")).string().c_str());
    cairo_surface_destroy(surface);
}

// L-R, then M-S: what the graph holds after the change is of mid and side alone, no peak of the left and
// right channels the change took away.
TEST_F(VarnoluxEditorTest, AChannelsChangeLeavesNoHeldPeakOfTheOtherLayout)
{
    CVST2Host paced;
    ASSERT_NO_FATAL_FAILURE(LoadPacedCopy(paced, kHeldPeaksSkin));
    int release = -1, channels = -1;
    for (int i = 0; i < paced.GetEffect()->numParams; ++i) {
        if (paced.ParameterName(i).rfind("Release", 0) == 0)
            release = i;
        if (paced.ParameterName(i).rfind("Stereo Mode", 0) == 0)
            channels = i;
    }
    ASSERT_GE(release, 0);
    ASSERT_GE(channels, 0);
    paced.SetParameter(release, 0.0f);
    paced.SetParameter(channels, 0.0f);
    CIdlingEditor editor(paced, Parent());
    ASSERT_TRUE(editor.Opened());
    const CArea skin{0, 0, 256, 256};
    constexpr int k1kHz = 153, k5kHz = 207;
    ASSERT_TRUE(Eventually([&] {
        PlayTwoTones(paced, 8);
        const CPicture picture = Grab(skin);
        return PeakAt(picture, 0, k1kHz) && PeakAt(picture, 0, k5kHz) && PeakAt(picture, 128, k1kHz) &&
               PeakAt(picture, 128, k5kHz);
    })) << "left and right hold both tones";
    paced.SetParameter(channels, 1.0f);
    const auto midSideAlone = [&] {
        const CPicture picture = Grab(skin);
        return PeakAt(picture, 0, k1kHz) && !PeakAt(picture, 0, k5kHz) && !PeakAt(picture, 128, k1kHz) &&
               PeakAt(picture, 128, k5kHz);
    };
    EXPECT_TRUE(Eventually([&] {
        PlayTwoTones(paced, 8);
        return midSideAlone();
    })) << "mid holds 1 kHz alone and side 5 kHz alone";
    SaveForALook(Grab(skin), "channels-change");
}

// Whether the state the host keeps says the preset was changed since it was loaded.
bool ModifiedMark(CVST2Host& host)
{
    const std::vector<char> chunk = host.GetChunk();
    return std::string(chunk.begin(), chunk.end()).find("changedSincePresetLoaded=\"1\"") != std::string::npos;
}

// A folder of the plug-in's data that only one test gives it, gone when the test ends.
struct CRemovedFolder
{
    fs::path folder;
    ~CRemovedFolder()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// An edit marks the preset modified, a preset load clears the mark, and undoing the load gives back the values
// and the mark together.
TEST_F(VarnoluxEditorTest, UndoingAPresetLoadGivesBackTheModifiedMark)
{
    const fs::path factory = fs::path(VARNOLUX_STEREO_PLUGIN).parent_path() / "VarnoluxStereo data" / "Presets";
    const fs::path presets = SkinPath().parent_path().parent_path() / "Presets";
    fs::copy(factory, presets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The other tests' plug-ins find none.
    const CRemovedFolder removed{presets};
    // The plug-in lists its presets when it is made.
    host.Close();
    CVST2Host listing;
    std::string error;
    ASSERT_TRUE(listing.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
    listing.Start(44100.0, 512);
    WriteSkin(R"(<SKIN width='180' height='60' background_color='#204080' show_messages='false'><ROW>
  <INVISIBLE_PARAM_BUTTON param_id="dsp.input12" width="60" height="60"/>
  <INVISIBLE_ACTION_BUTTON action_id="NextPreset" width="60" height="60"/>
  <INVISIBLE_ACTION_BUTTON action_id="Undo" width="60" height="60"/>
</ROW></SKIN>)");
    constexpr VstInt32 kReverse = 12;
    ASSERT_EQ(listing.ParameterName(kReverse).rfind("Center Pitch Reverse", 0), 0u);
    CIdlingEditor editor(listing, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    ASSERT_EQ(listing.GetParameter(kReverse), 0.0f);
    Click(m_display, 30, 30);
    ASSERT_TRUE(Eventually([&] { return listing.GetParameter(kReverse) == 1.0f && ModifiedMark(listing); }))
        << "the edit marks the preset modified";
    Click(m_display, 90, 30);
    ASSERT_TRUE(Eventually([&] { return listing.GetParameter(kReverse) == 0.0f && !ModifiedMark(listing); }))
        << "the load clears the mark";
    Click(m_display, 150, 30);
    EXPECT_TRUE(Eventually([&] { return listing.GetParameter(kReverse) == 1.0f; })) << "the undo gives back the value";
    EXPECT_TRUE(Eventually([&] { return ModifiedMark(listing); })) << "and the mark";
}

// A menu or dialog of the editor open while the host automates leaves the preset as it was, and the editor shows
// the host's values meanwhile; a user's choice from one marks it. Each case in a plug-in of its own, unmarked at
// the start: a skin menu, a skin menu's item that opens the about box, a button that opens it (as a message box,
// and as the deliverable's About skin draws it), a control's menu, and the preset's settings from the skin menu. Release (host index
// 4) is what the host automates and what the skin menu's first item resets.
TEST_F(VarnoluxEditorTest, OnlyAUsersChoiceFromAMenuOrADialogMarksThePreset)
{
    // Tall enough that the settings dialog, centred over the editor, opens whole on the screen.
    WriteSkin(R"(<SKIN width='1000' height='600' background_color='#204080' show_messages='false'><ROW>
  <INVISIBLE_ACTION_BUTTON action_id='choices.Popup' width='100' height='100'/>
  <POPUP_MENU id='choices'>
    <MENU_ITEM name='Reset Release' action_id='dsp.input4.ResetValue'/>
    <MENU_ITEM name='About' action_id='DisplayAbout'/>
    <MENU_ITEM name='Preset Settings' action_id='OpenPresetSettings'/>
  </POPUP_MENU>
  <INVISIBLE_ACTION_BUTTON action_id='DisplayAbout' width='100' height='100'/>
  <INVISIBLE_PARAM_KNOB param_id='dsp.input8' right_click_action_id='Show_dsp.input8_ControlSetup' width='100'
    height='100'/>
  <CELL width='560'/>
  <PARAM_TEXT param_id='dsp.input4' font_size='20' text_color='#FFFFFF' width='140' height='100'/>
</ROW></SKIN>)");
    XResizeWindow(m_display, m_parent, 1000, 600);
    // Release as the editor shows it, beside the about box and the settings dialog, which open over the editor's
    // middle.
    constexpr CArea kReleaseText{860, 0, 140, 600};
    // The row of buttons, as high as the skin, across the middle.
    constexpr int kRowY = 300;
    constexpr VstInt32 kRelease = 4;
    enum class EOpen
    {
        SkinMenu,
        SkinMenuAbout,
        AboutButton,
        AboutSkinButton, // the about box the deliverable's own About skin draws
        ControlMenu,
        PresetSettings
    };
    const struct
    {
        const char* name;
        EOpen open;
        bool hostAutomates; // else the user chooses the menu's first entry
        bool marked;
    } cases[] = {
        {"skin menu, host automates", EOpen::SkinMenu, true, false},
        {"skin menu, user resets Release", EOpen::SkinMenu, false, true},
        {"about box from a skin menu, host automates", EOpen::SkinMenuAbout, true, false},
        {"about box from a button, host automates", EOpen::AboutButton, true, false},
        {"about skin from a button, host automates", EOpen::AboutSkinButton, true, false},
        {"control menu, host automates", EOpen::ControlMenu, true, false},
        {"control menu, user learns", EOpen::ControlMenu, false, true},
        {"preset settings, host automates", EOpen::PresetSettings, true, false},
        {"preset settings, user turns a setting and confirms", EOpen::PresetSettings, false, true},
    };
    host.Close();
    const fs::path aboutSkin = SkinPath().parent_path().parent_path() / "About";
    const CRemovedFolder removed{aboutSkin};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const bool skinnedAbout = row.open == EOpen::AboutSkinButton;
        std::error_code ignored;
        fs::remove_all(aboutSkin, ignored);
        if (skinnedAbout)
            fs::copy(fs::path(VARNOLUX_STEREO_PLUGIN).parent_path() / "VarnoluxStereo data" / "About", aboutSkin,
                     fs::copy_options::recursive);
        CVST2Host plugin;
        std::string error;
        ASSERT_TRUE(plugin.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
        plugin.Start(44100.0, 512);
        ASSERT_EQ(plugin.ParameterName(kRelease).rfind("Release", 0), 0u);
        // Off its default, so that the reset changes it; the host's change outside any menu marks nothing.
        plugin.SetParameter(kRelease, 0.5f);
        CIdlingEditor editor(plugin, Parent());
        ASSERT_TRUE(editor.Opened());
        ASSERT_TRUE(Shown(m_display, m_parent, editor));
        ASSERT_FALSE(ModifiedMark(plugin));
        // The text of the value the host's automation ends on, as the editor shows it outside any menu or dialog.
        const std::vector<unsigned long> atStart = Grab(kReleaseText).pixels;
        plugin.SetParameter(kRelease, 0.4f);
        ASSERT_TRUE(Eventually([&] { return Grab(kReleaseText).pixels != atStart; }));
        const std::vector<unsigned long> automated = Grab(kReleaseText).pixels;
        plugin.SetParameter(kRelease, 0.5f);
        ASSERT_TRUE(Eventually([&] { return Grab(kReleaseText).pixels == atStart; }));
        ASSERT_FALSE(ModifiedMark(plugin));
        const int popUps = PopUps(m_display);
        Window box = 0;
        if (row.open == EOpen::ControlMenu) {
            XTestFakeMotionEvent(m_display, -1, 250, kRowY, CurrentTime);
            XTestFakeButtonEvent(m_display, 3, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 3, False, CurrentTime);
            XSync(m_display, False);
        } else {
            Click(m_display, row.open == EOpen::AboutButton || skinnedAbout ? 150 : 50, kRowY);
        }
        if (row.open != EOpen::AboutButton && !skinnedAbout) {
            ASSERT_TRUE(Eventually([&] { return PopUps(m_display) > popUps; })) << "the menu opened";
        }
        if (row.open == EOpen::SkinMenuAbout || row.open == EOpen::PresetSettings) {
            Key(m_display, XK_Down, row.open == EOpen::PresetSettings ? 3 : 2);
            Key(m_display, XK_Return);
        }
        const std::string settingsTitle = plugin.ProductString() + " Current Preset Settings";
        if (row.open == EOpen::PresetSettings) {
            ASSERT_TRUE(Eventually([&] { return (box = TopLevelNamed(m_display, settingsTitle)) != 0; }))
                << "the settings dialog opened";
        } else if (row.open != EOpen::SkinMenu && row.open != EOpen::ControlMenu) {
            ASSERT_TRUE(Eventually([&] { return (box = TopLevelNamed(m_display, "About ", true)) != 0; }))
                << "the about box opened";
        }
        // A click at that point of the dialog.
        const auto clickIn = [&](int x, int y) {
            int screenX = 0, screenY = 0;
            Window child = 0;
            XTranslateCoordinates(m_display, box, DefaultRootWindow(m_display), x, y, &screenX, &screenY, &child);
            Click(m_display, screenX, screenY);
        };
        if (row.hostAutomates) {
            // From the test's thread, which is not the editor's, a few values as automation sends them.
            for (float value : {0.2f, 0.3f, 0.4f})
                plugin.SetParameter(kRelease, value);
            // The editor took the values in while the menu or dialog is open, and shows the last.
            EXPECT_TRUE(Eventually([&] { return Grab(kReleaseText).pixels == automated; })) << "the editor shows it";
            if (box != 0) {
                SaveForALook(Grab({0, 0, 1000, 600}, true), row.open == EOpen::PresetSettings
                                                                ? "settings-while-automated"
                                                            : skinnedAbout ? "about-skin-while-automated"
                                                                           : "about-while-automated");
                XSetInputFocus(m_display, box, RevertToParent, CurrentTime);
            }
            Key(m_display, XK_Escape);
        } else if (row.open == EOpen::PresetSettings) {
            // The Control Input page's check box, then the dialog's OK.
            const std::vector<unsigned long> firstPage = Grab({0, 0, 1000, 600}, true).pixels;
            clickIn(105, 16);
            ASSERT_TRUE(Eventually([&] { return Grab({0, 0, 1000, 600}, true).pixels != firstPage; }));
            const std::vector<unsigned long> inputPage = Grab({0, 0, 1000, 600}, true).pixels;
            clickIn(23, 42);
            ASSERT_TRUE(Eventually([&] { return Grab({0, 0, 1000, 600}, true).pixels != inputPage; }));
            SaveForALook(Grab({0, 0, 1000, 600}, true), "settings-user-change");
            clickIn(594, 560);
        } else {
            Key(m_display, XK_Down);
            Key(m_display, XK_Return);
        }
        ASSERT_TRUE(Eventually([&] {
            return PopUps(m_display) == popUps && TopLevelNamed(m_display, "About ", true) == 0 &&
                   TopLevelNamed(m_display, settingsTitle) == 0;
        })) << "the menu or dialog closed";
        ASSERT_TRUE(editor.WaitForIdleCalls(3));
        if (row.open == EOpen::SkinMenu && !row.hostAutomates) {
            EXPECT_NE(plugin.GetParameter(kRelease), 0.5f) << "the choice reset Release";
        }
        EXPECT_EQ(ModifiedMark(plugin), row.marked);
    }
    EXPECT_EQ(g_xErrors, 0);
}

// The factory skin's read-out of the point under the pointer: empty until the pointer is over the plot, the
// point's values while it is, and empty again once it has left.
TEST_F(VarnoluxEditorTest, ThePointersReadOutShowsOnlyWhileThePointerIsOverThePlot)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    // Right of the legend, below the plot.
    constexpr CArea kPointerReadOut{505, 436, 165, 18};
    const auto inked = [&] {
        const CPicture picture = Grab(kPointerReadOut);
        return std::count_if(picture.pixels.begin(), picture.pixels.end(), Ink);
    };
    const auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    };
    moveTo(300, 560);
    Idle(10);
    EXPECT_EQ(inked(), 0) << "before any hover";
    moveTo(300, 200);
    EXPECT_TRUE(IdleUntil([&] { return inked() > 40; }, 75)) << "over the plot";
    SaveForALook(Grab(CArea{0, 0, 960, 620}), "pointer-over-plot");
    moveTo(300, 560);
    EXPECT_TRUE(IdleUntil([&] { return inked() == 0; }, 75)) << "after the pointer left";
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// Each output curve in a graph of its own, white on the skin's colour, as the skin binds them: none is drawn
// before the plug-in has measured anything.
TEST_F(VarnoluxEditorTest, ACurveThatWasNeverMeasuredIsNotDrawn)
{
    std::string skin = "<SKIN width='320' height='250' background_color='#204080' show_messages='false'>";
    for (int i = 0; i < 12; ++i)
        skin += "<CURVE_GRAPH curve_id='dsp.output_curve" + std::to_string(i) +
                "' x_scale='log' width='320' height='20' color='#FFFFFF' line_width='2'/>";
    WriteSkin(skin + "</SKIN>");
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    // The skin is up once the host's window has its colour below the graphs.
    ASSERT_TRUE(IdleUntil(160, 250 - 10, kSkinColour, 75));
    Idle(10);
    const CPicture picture = Grab(CArea{0, 0, 320, 240});
    SaveForALook(picture, "unmeasured-curves");
    EXPECT_EQ(std::count_if(picture.pixels.begin(), picture.pixels.end(), Ink), 0);
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

// The arrow keys step the knob that has the focus: the one clicked, then the one the pointer rests on (knobs take
// the focus under the pointer); Up raises the value, Down lowers it, one press at a time.
TEST_F(VarnoluxEditorTest, TheArrowKeysStepTheKnobThatHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    // The centre's Amount and Offset knobs, in the read-outs' panel.
    const struct
    {
        const char* name;
        int x, y;
        bool click;
    } knobs[] = {{"Center Pitch Amount", kReadOuts.x + 26, kReadOuts.y + 143, true},
                 {"Center Pitch Offset", kReadOuts.x + 133, kReadOuts.y + 143, false}};
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    for (const auto& knob : knobs) {
        const int index = Find(knob.name);
        ASSERT_GE(index, 0) << knob.name;
        if (knob.click) {
            Click(m_display, knob.x, knob.y);
        } else {
            XTestFakeMotionEvent(m_display, -1, knob.x, knob.y, CurrentTime);
            XSync(m_display, False);
        }
        ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the knob has the focus";
        const float before = host.GetParameter(index);
        // Two presses, not one held down: the editor has read the first release before the second press comes.
        for (int press = 0; press < 2; ++press) {
            Key(m_display, XK_Up);
            ASSERT_TRUE(editor.WaitForIdleCalls(2));
        }
        EXPECT_TRUE(Eventually([&] { return host.GetParameter(index) > before; })) << knob.name << " up";
        const float raised = host.GetParameter(index);
        Key(m_display, XK_Down);
        EXPECT_TRUE(Eventually([&] { return host.GetParameter(index) < raised; })) << knob.name << " down";
        EXPECT_GT(host.GetParameter(index), before) << knob.name << ": one step down of two up";
    }
}

// The X server's time now: the time of a property change of the window, as the server reports it.
Time ServerTime(Display* display, Window window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "VARNOLUX_TEST_STAMP", False);
    XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event{};
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XSelectInput(display, window, attributes.your_event_mask);
    return event.xproperty.time;
}

// A knob's double click is two presses within the double-click time as the server stamped them, however late the
// editor reads them: clicks 700 ms apart that the editor takes in at one idle call are two single clicks, and a
// third 200 ms after the second opens the knob's edit window.
TEST_F(VarnoluxEditorTest, AKnobsDoubleClickIsJudgedOnTheServersTimesOfThePresses)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(m_display, m_parent, &root, &up, &children, &count);
    ASSERT_GE(count, 1u);
    const Window editorWindow = children[0];
    XFree(children);
    // The response panel's Release knob, in the editor's pixels and on the screen alike.
    constexpr int kKnobX = 322, kKnobY = 545;
    const Time start = ServerTime(m_display, m_parent);
    // Sent as the server would have delivered them, each stamped with its own time, all before the next idle call.
    const auto click = [&](Time time) {
        for (const bool press : {true, false}) {
            XEvent event{};
            event.xbutton.type = press ? ButtonPress : ButtonRelease;
            event.xbutton.window = editorWindow;
            event.xbutton.root = DefaultRootWindow(m_display);
            event.xbutton.time = time;
            event.xbutton.x = event.xbutton.x_root = kKnobX;
            event.xbutton.y = event.xbutton.y_root = kKnobY;
            event.xbutton.state = press ? 0 : Button1Mask;
            event.xbutton.button = Button1;
            event.xbutton.same_screen = True;
            XSendEvent(m_display, editorWindow, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
        }
    };
    click(start);
    click(start + 700);
    XSync(m_display, False);
    ASSERT_TRUE(editor.WaitForIdleCalls(3));
    EXPECT_EQ(TopLevelNamed(m_display, "Release"), 0u) << "two single clicks";
    click(start + 900);
    XSync(m_display, False);
    ASSERT_TRUE(Eventually([&] { return TopLevelNamed(m_display, "Release") != 0; })) << "a double click";
    Key(m_display, XK_Escape);
    EXPECT_TRUE(Eventually([&] { return TopLevelNamed(m_display, "Release") == 0; }));
    EXPECT_EQ(g_xErrors, 0);
}

// A value typed in the knob's edit window, a window of its own titled with the parameter's name: a text the
// parameter cannot read keeps the window open with the text selected and marked, and the value as it was; a
// readable one with a unit of its own is converted and closes it.
TEST_F(VarnoluxEditorTest, ATypedTextThatCannotBeReadKeepsTheEditWindowOpenAndMarked)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    const int release = Find("Release");
    ASSERT_GE(release, 0);
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    // The response panel's Release knob.
    Click(m_display, 322, 545);
    ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the knob has the focus";
    const std::string before = host.ParameterDisplay(release);
    Key(m_display, XK_e);
    Window edit = 0;
    ASSERT_TRUE(Eventually([&] { return (edit = TopLevelNamed(m_display, "Release")) != 0; }));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_display, edit, &attributes));
    EXPECT_FALSE(attributes.override_redirect) << "a window the window manager frames with its title";
    const auto marked = [&] {
        XSync(m_display, False);
        XImage* image = XGetImage(m_display, edit, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        int pale = 0;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                pale += Near(XGetPixel(image, x, y) & 0xFFFFFF, 0xFFD8D8, 8) ? 1 : 0;
        XDestroyImage(image);
        return pale;
    };
    EXPECT_EQ(marked(), 0);

    for (KeySym key : {XK_a, XK_b, XK_c, XK_Return})
        Key(m_display, key);
    EXPECT_TRUE(Eventually([&] { return marked() > 0; })) << "the refused text is marked";
    SaveForALook(Grab({250, 480, 240, 120}, true), "fine-edit-refused");
    EXPECT_NE(TopLevelNamed(m_display, "Release"), 0u) << "the window stays open";
    EXPECT_EQ(host.ParameterDisplay(release), before);

    // The refused text is selected: what is typed next replaces it, and the mark goes.
    for (KeySym key : {XK_2, XK_space, XK_s})
        Key(m_display, key);
    EXPECT_TRUE(Eventually([&] { return marked() == 0; }));
    Key(m_display, XK_Return);
    EXPECT_TRUE(Eventually([&] { return TopLevelNamed(m_display, "Release") == 0; })) << "closed on Return";
    EXPECT_TRUE(Eventually([&] { return host.ParameterDisplay(release) == "2000.0"; }))
        << host.ParameterDisplay(release);
}

// A value typed in the knob's edit window reaches the host as a drag's does, inside one gesture of the host's
// (begin, automate, end), whether Return or a click beside the window closes it; the state the host saves
// afterwards holds it, as the host's own value does.
TEST_F(VarnoluxEditorTest, ATypedValueReachesTheHostInsideItsGesture)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    const int release = Find("Release");
    ASSERT_GE(release, 0);
    // The response panel's Release knob, and a place of the panel beside it that takes no click.
    constexpr int kKnobX = 322, kKnobY = 545, kBesideX = 160, kBesideY = 598;
    const struct
    {
        bool closedByClick;
        std::vector<KeySym> typed;
        const char* shown;
    } cases[] = {{false, {XK_1, XK_space, XK_s}, "1000.0"}, {true, {XK_3, XK_0, XK_0}, "300.0"}};
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    for (const auto& typing : cases) {
        SCOPED_TRACE(typing.closedByClick ? "closed by a click" : "closed by Return");
        // The plug-in tells the host on the thread that made it, from inside that thread's next call of the host's.
        host.GetChunk();
        host.TakeEdits();
        Click(m_display, kKnobX, kKnobY);
        ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the knob has the focus";
        // A click soon after the last one on the knob is a double click, which opens the window too.
        if (TopLevelNamed(m_display, "Release") == 0)
            Key(m_display, XK_e);
        ASSERT_TRUE(Eventually([&] { return TopLevelNamed(m_display, "Release") != 0; })) << "the window opened";
        // The box's text goes whole, with the E that opened the window should that reach the box too.
        ASSERT_TRUE(editor.WaitForIdleCalls(2));
        Key(m_display, XK_End);
        Key(m_display, XK_BackSpace, 16);
        for (KeySym key : typing.typed)
            Key(m_display, key);
        if (typing.closedByClick) {
            ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the text is typed";
            SaveForALook(Grab({0, 0, 1000, 660}, true), "fine-edit-typed");
            Click(m_display, kBesideX, kBesideY);
        } else {
            Key(m_display, XK_Return);
        }
        ASSERT_TRUE(Eventually([&] { return TopLevelNamed(m_display, "Release") == 0; })) << "the window closed";
        ASSERT_TRUE(Eventually([&] { return host.ParameterDisplay(release) == typing.shown; }))
            << host.ParameterDisplay(release);
        ASSERT_TRUE(editor.WaitForIdleCalls(2));
        const std::vector<char> saved = host.GetChunk();
        // The click's own gesture, when it was one, changed nothing.
        std::string calls;
        float automated = -1.0f;
        for (const CVST2Host::Edit& edit : host.TakeEdits()) {
            if (edit.index != release)
                continue;
            calls += edit.opcode == audioMasterBeginEdit ? "begin " : edit.opcode == audioMasterEndEdit ? "end " : "";
            if (edit.opcode == audioMasterAutomate) {
                calls += "automate ";
                automated = edit.value;
            }
        }
        if (calls.rfind("begin end ", 0) == 0)
            calls.erase(0, 10);
        EXPECT_EQ(calls, "begin automate end ");
        EXPECT_EQ(automated, host.GetParameter(release)) << "the host was told the typed value";

        CVST2Host reloaded;
        std::string error;
        ASSERT_TRUE(reloaded.Load((fs::path(s_folder) / "VarnoluxStereo.so").string(), error)) << error;
        reloaded.Start(44100.0, 512);
        ASSERT_TRUE(reloaded.SetChunk(saved));
        EXPECT_EQ(reloaded.ParameterDisplay(release), typing.shown) << "the saved state holds it";
        reloaded.Close();
    }
    EXPECT_EQ(g_xErrors, 0);
}

// The factory skin's Zoom button, in the editor's pixels at 100 %.
constexpr int kZoomButtonX = 720, kZoomButtonY = 21;

// The factory skin's Zoom menu sets the plug-in's zoom: "150 %" makes the editor half as large again, and "100 %"
// from the zoomed editor's own menu gives it back its size. The host asks for the size on its own thread first,
// so the skin is read there and runs its menu's scripts on the editor's thread.
TEST_F(VarnoluxEditorTest, TheFactorySkinsZoomMenuResizesTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    ASSERT_EQ(Rect(), std::make_pair(960, 620));
    const struct
    {
        double zoom; // of the editor the menu is opened in
        int downs;   // to the entry, from the top
        const char* picture;
        std::pair<int, int> size;
    } choices[] = {{1.0, 4, "zoom-menu-100", {1440, 930}}, {1.5, 2, "zoom-menu-150", {960, 620}}};
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.picture);
        const int width = std::min(static_cast<int>(960 * choice.zoom), DisplayWidth(m_display, 0));
        const int height = std::min(static_cast<int>(620 * choice.zoom), DisplayHeight(m_display, 0));
        XResizeWindow(m_display, m_parent, static_cast<unsigned>(width), static_cast<unsigned>(height));
        const int popUps = PopUps(m_display);
        Click(m_display, static_cast<int>(kZoomButtonX * choice.zoom), static_cast<int>(kZoomButtonY * choice.zoom));
        ASSERT_TRUE(Eventually([&] { return PopUps(m_display) > popUps; })) << "the menu opened";
        SaveForALook(Grab(CArea{0, 0, width, height}, true), choice.picture);
        Key(m_display, XK_Down, choice.downs);
        Key(m_display, XK_Return);
        EXPECT_TRUE(Eventually([&] { return Rect() == choice.size; })) << Rect().first << " x " << Rect().second;
        // The next click is on the zoomed editor: its window is on the screen at its new size, and the editor
        // has idled since.
        const bool resized = Eventually([&] { return ShownEditorSize() == choice.size; });
        ASSERT_TRUE(resized) << ShownEditorSize().first << " x " << ShownEditorSize().second;
        ASSERT_TRUE(editor.WaitForIdleCalls(2));
    }
    EXPECT_EQ(g_xErrors, 0);
}

// "MIDI Learn" chosen from a control's menu changes the MIDI setting of the plug-in's state: the internals relay
// it from the editor as a change of the state, the change they tell the host of.
TEST_F(VarnoluxEditorTest, AMIDILearnChosenFromAControlsMenuIsAChangeOfThePluginsState)
{
    CVST2Host paced;
    ASSERT_NO_FATAL_FAILURE(LoadPacedCopy(paced, R"(<SKIN width='200' height='100' background_color='#204080'
      show_messages='false'><INVISIBLE_PARAM_KNOB param_id='dsp.input8' right_click_action_id='Show_dsp.input8_ControlSetup'
      width='200' height='100'/></SKIN>)"));
    void* loaded =
        dlopen((fs::path(s_folder) / "paced" / "VarnoluxStereo.so").string().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    const auto count =
        reinterpret_cast<void (*)(AEffect*, std::atomic<int>*)>(dlsym(loaded, "VarnoluxTestCountStateChanges"));
    dlclose(loaded);
    ASSERT_NE(count, nullptr);
    std::atomic<int> changes{0};
    count(paced.GetEffect(), &changes);
    {
        CIdlingEditor editor(paced, Parent());
        ASSERT_TRUE(editor.Opened());
        ASSERT_TRUE(Shown(m_display, m_parent, editor));
        const int opened = changes.load();
        const int popUps = PopUps(m_display);
        // The menu opens at the release of a right click; its first entry learns.
        XTestFakeMotionEvent(m_display, -1, 100, 50, CurrentTime);
        XTestFakeButtonEvent(m_display, 3, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 3, False, CurrentTime);
        XSync(m_display, False);
        ASSERT_TRUE(Eventually([&] { return PopUps(m_display) > popUps; })) << "the menu opened";
        Key(m_display, XK_Down);
        Key(m_display, XK_Return);
        EXPECT_TRUE(Eventually([&] { return changes.load() > opened; })) << opened << " at the opening";
    }
    count(nullptr, nullptr);
    EXPECT_EQ(g_xErrors, 0);
}

// A user skin with a sub-skin in the editor and one in a window of its own: both inner skins draw, the first in
// the host's window, the second on the screen.
TEST_F(VarnoluxEditorTest, ASubSkinAndASubSkinWindowShowTheirInnerSkins)
{
    WriteSkin(R"(<SKIN width='200' height='100' background_color='#204080' show_messages='false'>
<TUIML_WIDGET width='50' height='40' innerTUIML="&lt;SKIN width='50' height='40' background_color='#E01010'/&gt;"/>
<TUIML_WINDOW visible='true' title='Inner' innerTUIML="&lt;SKIN width='60' height='30' background_color='#10C020'/&gt;"/>
</SKIN>)");
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    const auto count = [](const CPicture& picture, unsigned long colour) {
        return std::count(picture.pixels.begin(), picture.pixels.end(), colour);
    };
    const CArea screen{0, 0, DisplayWidth(m_display, 0), DisplayHeight(m_display, 0)};
    EXPECT_TRUE(Eventually([&] {
        return count(Grab(CArea{0, 0, 200, 100}), 0xE01010) >= 50 * 40;
    })) << "the sub-skin in the editor";
    EXPECT_TRUE(Eventually([&] { return count(Grab(screen, true), 0x10C020) >= 60 * 30; }))
        << "the sub-skin in its window";
    SaveForALook(Grab(screen, true), "sub-skins");
    EXPECT_EQ(g_xErrors, 0);
}

// The knob's edit window is as wide as its title, the parameter's name, needs beside a frame's buttons (a window
// manager cuts a longer one to ".."), and lies wholly on the screen.
TEST_F(VarnoluxEditorTest, TheFineEditWindowIsWideEnoughForItsTitleAndOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    CIdlingEditor editor(host, Parent());
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    // The centre's Amount knob, in the read-outs' panel: the longest name of the knobs.
    const int amount = Find("Center Pitch Amount");
    ASSERT_GE(amount, 0);
    // The parameter's name ends in a space, the host's name as well.
    const std::string name = host.ParameterName(amount);
    ASSERT_EQ(name.back(), ' ');
    Click(m_display, kReadOuts.x + 26, kReadOuts.y + 143);
    ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the knob has the focus";
    Key(m_display, XK_e);
    Window edit = 0;
    ASSERT_TRUE(Eventually([&] { return (edit = TopLevelNamed(m_display, name.c_str())) != 0; })) << name;
    // The title in the bold 9-point face of a window manager's captions, measured apart from the product.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, name.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    constexpr int kCloseButtonRoom = 40;
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_display, edit, &attributes));
    EXPECT_GE(attributes.width, static_cast<int>(extents.x_advance) + kCloseButtonRoom) << name;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, edit, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + attributes.width, DisplayWidth(m_display, DefaultScreen(m_display)));
    SaveForALook(Grab({x, y, attributes.width, attributes.height}, true), "fine-edit-title");
    Key(m_display, XK_Escape);
    EXPECT_TRUE(Eventually([&] { return TopLevelNamed(m_display, name.c_str()) == 0; }));
    EXPECT_EQ(g_xErrors, 0);
}

// Under a pointer that stays where it is, the pointer's read-out follows the view: after a right click shows the
// whole range again it reads what a new move to the same point reads, not the zoomed view's value.
TEST_F(VarnoluxEditorTest, ThePointersReadOutFollowsTheViewUnderAPointerThatStays)
{
    ASSERT_NO_FATAL_FAILURE(UseTheFactorySkin());
    ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, Parent()), 1);
    // Right of the legend, below the plot.
    constexpr CArea kPointerReadOut{505, 436, 165, 18};
    const auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
        Idle(5);
    };
    const auto button = [&](unsigned number, bool down) {
        XTestFakeButtonEvent(m_display, number, down ? True : False, CurrentTime);
        XSync(m_display, False);
        Idle(5);
    };
    // A band over part of the plot zooms into it.
    moveTo(200, 150);
    button(1, true);
    moveTo(260, 200);
    moveTo(320, 260);
    button(1, false);
    moveTo(260, 200);
    const CPicture zoomed = Grab(kPointerReadOut);
    button(3, true);
    button(3, false);
    const CPicture reset = Grab(kPointerReadOut);
    moveTo(262, 200);
    moveTo(260, 200);
    const CPicture moved = Grab(kPointerReadOut);
    SaveForALook(Grab(CArea{0, 0, 960, 620}), "pointer-after-reset");
    EXPECT_GT(std::count_if(moved.pixels.begin(), moved.pixels.end(), Ink), 40) << "the read-out shows";
    EXPECT_NE(zoomed.pixels, moved.pixels) << "the zoom changes what the point reads";
    EXPECT_EQ(reset.pixels, moved.pixels) << "the read-out after the right click is the whole range's";
    host.Dispatch(effEditClose);
    EXPECT_EQ(g_xErrors, 0);
}

} // namespace
