// The stereo plug-in's settings dialog as a user meets it through the editor a host shows in its X window: the
// tables stay drawn whatever a click, a key or Tab gives the focus to.
#include "tests/deliverables/EditorX11Support.h"
#include "tools/VST2Host.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Tessik::Tests::EditorX11;
using Tessik::Tools::CVST2Host;
namespace fs = std::filesystem;

// A skin that is one button for the preset's settings.
constexpr const char* kSettingsSkin =
    R"(<SKIN width='200' height='100' background_color='#204080' show_messages='false'>
<INVISIBLE_ACTION_BUTTON action_id="OpenPresetSettings" width="200" height="100"/></SKIN>)";

// A window's picture as the screen shows it, one 0xRRGGBB word a pixel.
struct CShot
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// From the screen, so that a part outside it reads black rather than failing.
CShot Shoot(Display* display, Window window)
{
    XSync(display, False);
    CShot shot;
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return shot;
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screenWidth),
              bottom = std::min(y + attributes.height, screenHeight);
    if (right <= left || bottom <= top)
        return shot;
    XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.assign(static_cast<std::size_t>(shot.width * shot.height), 0);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            shot.pixels[static_cast<std::size_t>((row - y) * shot.width + column - x)] =
                static_cast<std::uint32_t>(XGetPixel(image, column - left, row - top) & 0xFFFFFF);
    XDestroyImage(image);
    return shot;
}

// For a look at what the test saw: VARNOLUX_EDITOR_PICTURES/<name>.png, when that folder is set.
void Keep(const CShot& shot, const std::string& name)
{
    const char* folder = std::getenv("VARNOLUX_EDITOR_PICTURES");
    if (folder == nullptr || shot.width == 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shot.width, shot.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < shot.height; ++y)
        std::copy_n(&shot.pixels[static_cast<std::size_t>(y * shot.width)], shot.width,
                    reinterpret_cast<std::uint32_t*>(data + y * stride));
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, (fs::path(folder) / (name + ".png")).string().c_str());
    cairo_surface_destroy(surface);
}

// The window's picture once two in a row agree: its modal loop has painted what it had to.
CShot Settled(Display* display, Window window)
{
    CShot last = Shoot(display, window);
    CShot now;
    Eventually([&] {
        now = Shoot(display, window);
        const bool same = now.pixels == last.pixels && now.width > 0;
        last = now;
        return same;
    });
    return now;
}

// The window's settled picture once it is no longer the one given.
CShot ChangedFrom(Display* display, Window window, const CShot& before)
{
    Eventually([&] { return Shoot(display, window).pixels != before.pixels; });
    return Settled(display, window);
}

struct CBox
{
    int left, top, right, bottom;
};

// Pixels of the area that differ between the two pictures, outside the boxes where a change is due.
int ChangedOutside(const CShot& before, const CShot& after, const CBox& area, const std::vector<CBox>& due)
{
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            bool inDue = false;
            for (const CBox& box : due)
                inDue |= x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (!inDue && before.At(x, y) != after.At(x, y))
                ++changed;
        }
    return changed;
}

// The parts of the page whose boxes hold no ink: text, marks and the scroll bar are darker than any face colour.
std::string Blank(const CShot& shot, const std::vector<std::pair<const char*, CBox>>& parts)
{
    std::string blank;
    for (const auto& [name, box] : parts) {
        int inked = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const std::uint32_t pixel = shot.At(x, y);
                inked += ((pixel >> 16) & 0xFF) < 0xD0 && ((pixel >> 8) & 0xFF) < 0xD0 && (pixel & 0xFF) < 0xD0;
            }
        if (inked < 10)
            blank += std::string(blank.empty() ? "" : ", ") + name;
    }
    return blank;
}

// The framed top-level window other than the host's, or 0.
Window DialogBeside(Display* display, Window host)
{
    Window found = 0;
    VisitViewableTopLevels(display, [&](Window window, const XWindowAttributes& attributes) {
        if (window != host && !attributes.override_redirect)
            found = window;
        return found == 0;
    });
    return found;
}

// Where the host's window lies on the screen: the dialogs centred over the editor stay on it.
constexpr int kHostX = 300, kHostY = 400;

// Asks the window to close as a window manager's close button does.
void CloseAsTheWindowManagerDoes(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

class VarnoluxSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const fs::path built = VARNOLUX_STEREO_PLUGIN;
        std::string pattern = (built.parent_path().parent_path() / "settings-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            s_folder = pattern;
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!s_folder.empty())
            fs::remove_all(s_folder, ignored);
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_folder.empty());
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "run under Xvfb";
        m_parent =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), kHostX, kHostY, 400, 300, 0, 0, 0x111111);
        XMapWindow(m_display, m_parent);
        XSync(m_display, False);
    }
    void TearDown() override
    {
        host.Close();
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_parent);
            XCloseDisplay(m_display);
        }
    }

    // The plug-in from a folder of its own named so, showing the skin given. A copy where the process may already
    // hold the built library: one loaded once keeps its process-wide state (and data folder) with its file, and a
    // hard link is that same file (a symbolic one finds the built data folder). A process that loads it for the
    // first time takes a hard link, which writes nothing, where the file system allows one.
    enum class EFile
    {
        copied,
        linked,
    };
    void Load(const std::string& name, const std::string& skin, EFile file = EFile::copied)
    {
        const fs::path folder = fs::path(s_folder) / name;
        const fs::path skins = folder / "VarnoluxStereo data" / "Skins";
        fs::create_directories(skins);
        const fs::path library = folder / "VarnoluxStereo.so";
        if (!fs::exists(library)) {
            std::error_code linkError;
            if (file == EFile::copied || (fs::create_hard_link(VARNOLUX_STEREO_PLUGIN, library, linkError), linkError))
                fs::copy_file(VARNOLUX_STEREO_PLUGIN, library);
        }
        std::ofstream(skins / "default.xml") << skin;
        std::string error;
        ASSERT_TRUE(host.Load(library.string(), error)) << error;
        host.Start(44100.0, 512);
    }
    // The settings dialog the editor's button opens, once it is on the screen (its modal loop holds the idle call).
    Window OpenSettings()
    {
        Click(m_display, kHostX + 100, kHostY + 50);
        Window dialog = 0;
        EXPECT_TRUE(Eventually([&] { return (dialog = DialogBeside(m_display, m_parent)) != 0; }));
        return dialog;
    }

    // A click at that point of the window.
    void ClickIn(Window window, int x, int y)
    {
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &screenX, &screenY, &child);
        Click(m_display, screenX, screenY);
    }

    // In a process of its own: does what is given, then ends with the status of its checks, leaving no folder.
    [[noreturn]] static void RunAndExit(const std::function<void()>& act)
    {
        act();
        // The parent shows what went wrong: a death test's child prints no results of its own.
        const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).failed())
                std::fprintf(stderr, "%s:%d: %s\n", result.GetTestPartResult(i).file_name(),
                             result.GetTestPartResult(i).line_number(), result.GetTestPartResult(i).message());
        const bool failed = ::testing::Test::HasFailure();
        std::error_code ignored;
        fs::remove_all(s_folder, ignored);
        std::fflush(stdout);
        std::_Exit(failed ? 1 : 0);
    }

    CVST2Host host;
    Display* m_display = nullptr;
    Window m_parent = 0;
    static inline std::string s_folder;
};

} // namespace

TEST_F(VarnoluxSettingsTest, ThePresetSettingsTableStaysWholeAfterClicksOnAFieldAndAHeaderAndAfterTypingAndTab)
{
    ASSERT_NO_FATAL_FAILURE(Load("table", kSettingsSkin));
    CIdlingEditor editor(host, reinterpret_cast<void*>(m_parent));
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    const CShot opened = Settled(m_display, dialog);
    Keep(opened, "settings-opened");
    // The page below the tabs; Speed's Channel and CC fields, the check box's row; what a whole page shows.
    constexpr CBox kPage{6, 30, 712, 540}, kChannel{226, 242, 260, 266}, kCC{285, 242, 319, 266};
    constexpr CBox kCheckRow{10, 30, 160, 54};
    const std::vector<std::pair<const char*, CBox>> parts = {
        {"the check box's label", {35, 35, 145, 50}}, {"the header", {25, 101, 142, 116}},
        {"a parameter's name", {18, 247, 58, 262}},   {"a minimum", {530, 247, 575, 262}},
        {"the scroll bar", {688, 30, 704, 540}},
    };
    ASSERT_EQ(opened.width, 718);
    ASSERT_EQ(opened.height, 579);

    // The Control Input page, once it shows, its table's fields then taken from the global settings (which keeps
    // the focus).
    ClickIn(dialog, 105, 16);
    CShot last;
    ASSERT_TRUE(Eventually([&] {
        last = Shoot(m_display, dialog);
        return last.width == opened.width && Blank(last, parts).empty();
    }));
    ClickIn(dialog, 23, 42);
    last = ChangedFrom(m_display, dialog, last);
    Keep(last, "settings-input");
    EXPECT_EQ(Blank(last, parts), "") << "the page as the check box's click leaves it";
    const struct
    {
        const char* name;
        std::function<void()> act;
        std::vector<CBox> due; // where the focus came from and went to, or what was typed
    } steps[] = {
        {"a click on a Channel field", [&] { ClickIn(dialog, 243, 254); }, {kCheckRow, kChannel}},
        // The header is a label: the focus stays in the field, which takes the digit.
        {"a click on a column header and a digit",
         [&] {
             ClickIn(dialog, 301, 110);
             Key(m_display, XK_7);
         },
         {kChannel}},
        {"a click on the field again, a digit and Tab",
         [&] {
             ClickIn(dialog, 243, 254);
             Key(m_display, XK_End);
             Key(m_display, XK_5);
             Key(m_display, XK_Tab);
         },
         {kChannel, kCC}},
    };
    const CShot unfocused = last;
    int step = 0;
    for (const auto& s : steps) {
        s.act();
        const CShot now = ChangedFrom(m_display, dialog, last);
        Keep(now, "settings-step-" + std::to_string(++step));
        EXPECT_EQ(Blank(now, parts), "") << s.name;
        EXPECT_LT(ChangedOutside(last, now, kPage, s.due), 40) << s.name << ": the rest of the page stays as it was";
        if (step == 2) {
            EXPECT_GT(ChangedOutside(unfocused, now, kChannel, {}), 0) << "the field shows the digit";
        }
        last = now;
    }
    CloseAsTheWindowManagerDoes(m_display, dialog);
    EXPECT_TRUE(Eventually([&] { return DialogBeside(m_display, m_parent) == 0; }));
}

// The wheel scrolls the Preset Settings table whether the pointer is over a label of it or over one of its fields,
// neither of which takes the wheel itself.
TEST_F(VarnoluxSettingsTest, TheWheelScrollsThePresetSettingsTableOverALabelAndOverAField)
{
    // The table's test's copy of the library, where it made one: one copy of the large library for the two.
    ASSERT_NO_FATAL_FAILURE(Load("table", kSettingsSkin));
    CIdlingEditor editor(host, reinterpret_cast<void*>(m_parent));
    ASSERT_TRUE(editor.Opened());
    ASSERT_TRUE(Shown(m_display, m_parent, editor));
    const Window dialog = OpenSettings();
    ASSERT_NE(dialog, 0u);
    CShot last = Settled(m_display, dialog);
    // The Control Input page, its table's fields then its own.
    ClickIn(dialog, 105, 16);
    last = ChangedFrom(m_display, dialog, last);
    ClickIn(dialog, 23, 42);
    last = ChangedFrom(m_display, dialog, last);
    constexpr CBox kScrollBar{688, 30, 704, 540};
    const auto scrollBar = [&](const CShot& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = kScrollBar.top; y < kScrollBar.bottom; ++y)
            for (int x = kScrollBar.left; x < kScrollBar.right; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    const struct
    {
        const char* name;
        int x, y;
    } places[] = {
        {"a parameter's name", 38, 254},
        {"a Channel field", 243, 254},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, dialog, DefaultRootWindow(m_display), place.x, place.y, &screenX, &screenY,
                              &child);
        const CShot top = last;
        Wheel(m_display, screenX, screenY, 5, 2);
        EXPECT_TRUE(Eventually([&] { return scrollBar(last = Shoot(m_display, dialog)) != scrollBar(top); }))
            << "the table scrolls down";
        last = Settled(m_display, dialog);
        Keep(last, std::string("settings-wheel-") + std::to_string(&place - places));
        Wheel(m_display, screenX, screenY, 4, 2);
        EXPECT_TRUE(Eventually([&] { return scrollBar(last = Shoot(m_display, dialog)) == scrollBar(top); }))
            << "and back up";
        last = Settled(m_display, dialog);
    }
    CloseAsTheWindowManagerDoes(m_display, dialog);
    EXPECT_TRUE(Eventually([&] { return DialogBeside(m_display, m_parent) == 0; }));
}

// The host's top-level window's icon, as _NET_WM_ICON or as the pixmap of its WM_HINTS, is the icon of the
// dialogs of an editor the host shows in a window inside it; a host's window without one, or with a pixmap that
// no longer exists, gives them none.
TEST_F(VarnoluxSettingsTest, TheDialogsOfAnEditorShowTheIconOfTheHostsTopLevelWindow)
{
    // Two pictures, 2 x 2 and 1 x 1, as a host sets them.
    const std::vector<long> hostIcon = {2, 2, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 1, 1, 0xFF123456};
    enum class EPixmap
    {
        none,
        live,
        gone, // freed before the editor opens: the embedding must not suffer
    };
    const struct CCase
    {
        const char* name;
        bool netWmIcon;
        EPixmap hintsPixmap;
        std::vector<long> expected;
    } cases[] = {
        {"_NET_WM_ICON", true, EPixmap::none, hostIcon},
        {"a WM_HINTS pixmap", false, EPixmap::live, {2, 1, 0xFF102030, 0xFFA0B0C0}},
        {"a WM_HINTS pixmap that is gone", false, EPixmap::gone, {}},
        {"no icon", false, EPixmap::none, {}},
    };
    const auto show = [&](const CCase& c) {
        XMapWindow(m_display, m_parent);
        const Atom netWmIcon = XInternAtom(m_display, "_NET_WM_ICON", False);
        XWMHints hints{};
        Pixmap pixmap = 0;
        if (c.netWmIcon)
            XChangeProperty(m_display, m_parent, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(hostIcon.data()), static_cast<int>(hostIcon.size()));
        if (c.hintsPixmap != EPixmap::none) {
            pixmap = XCreatePixmap(m_display, m_parent, 2, 1, static_cast<unsigned>(DefaultDepth(m_display, 0)));
            GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
            XSetForeground(m_display, gc, 0x102030);
            XDrawPoint(m_display, pixmap, gc, 0, 0);
            XSetForeground(m_display, gc, 0xA0B0C0);
            XDrawPoint(m_display, pixmap, gc, 1, 0);
            XFreeGC(m_display, gc);
            hints.flags = IconPixmapHint;
            hints.icon_pixmap = pixmap;
            if (c.hintsPixmap == EPixmap::gone) {
                XFreePixmap(m_display, pixmap);
                pixmap = 0;
            }
        }
        XSetWMHints(m_display, m_parent, &hints);
        // The editor in a window of the host's inside its top-level one.
        const Window inner = XCreateSimpleWindow(m_display, m_parent, 0, 0, 400, 300, 0, 0, 0x222222);
        XMapWindow(m_display, inner);
        XSync(m_display, False);
        ASSERT_NO_FATAL_FAILURE(Load("icon", kSettingsSkin, EFile::linked));
        // As hosts do, the size first: the skin is read before the editor opens.
        Tessik::VST2::ERect* rect = nullptr;
        ASSERT_EQ(host.Dispatch(Tessik::VST2::effEditGetRect, 0, 0, &rect), 1);
        {
            CIdlingEditor editor(host, reinterpret_cast<void*>(inner));
            ASSERT_TRUE(editor.Opened());
            ASSERT_TRUE(Shown(m_display, inner, editor));
            const Window dialog = OpenSettings();
            ASSERT_NE(dialog, 0u);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            std::vector<long> shown;
            if (XGetWindowProperty(m_display, dialog, netWmIcon, 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                                   &after, &data) == Success &&
                data != nullptr) {
                // 32-bit items come as longs, sign-extended.
                const auto* words = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    shown.push_back(static_cast<long>(static_cast<std::uint32_t>(words[i])));
            }
            if (data != nullptr)
                XFree(data);
            EXPECT_EQ(shown, c.expected) << c.name;
            CloseAsTheWindowManagerDoes(m_display, dialog);
            EXPECT_TRUE(Eventually([&] { return DialogBeside(m_display, m_parent) == 0; }));
        }
        host.Close();
        XDestroyWindow(m_display, inner);
        if (pixmap != 0)
            XFreePixmap(m_display, pixmap);
    };
    // The icon is read once for the process: each row runs in a process of its own, which runs this test again up
    // to the row (its own X connection and host window) and loads the built library for the first time.
    // The host's window of this process stays off the screen, where it would pass for the row's dialog.
    XUnmapWindow(m_display, m_parent);
    XSync(m_display, False);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CCase& c : cases)
        EXPECT_EXIT(RunAndExit([&] { show(c); }), ::testing::ExitedWithCode(0), "") << c.name;
}
