// What the hosted-editor tests under Xvfb share: a layer window of ours that an editor opens in, the X
// children the plug-in made in it, and its pixels read back (TESSIK_EDITOR_SNAPSHOT=path.png writes them).
#pragma once

// GoogleTest before Xlib, whose None macro its names would meet.
#include <gtest/gtest.h>

#include "pluginhost/PluginEditor.h"
#include "tests/platform/win/x11/X11TestSupport.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace X11Test {

class EditorX11Fixture : public X11Fixture
{
protected:
    // A shown top-level window of ours and its X window.
    HWND MakeEditorWindow(::Window& xid)
    {
        HWND window = Keep(Make(nullptr, 0, 0, 64, 64, kBlue, WS_POPUP | WS_VISIBLE));
        PumpUntil([&] { return X11::XWindowOf(window) != 0; });
        xid = static_cast<::Window>(X11::XWindowOf(window));
        return window;
    }

    int ChildCount(::Window window)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XSync(m_display, False);
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            return -1;
        if (children != nullptr)
            XFree(children);
        return static_cast<int>(count);
    }

    // Distinct colours the server shows in the window's top-left width x height.
    int DistinctColours(::Window window, int width, int height)
    {
        XSync(m_display, False);
        // Only what lies on the screen can be read back: an editor larger than the screen is sampled where
        // it shows.
        XWindowAttributes attributes{};
        int rootX = 0;
        int rootY = 0;
        ::Window child = 0;
        if (!XGetWindowAttributes(m_display, window, &attributes) ||
            !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &rootX, &rootY, &child))
            return 0;
        const int screen = DefaultScreen(m_display);
        width = std::min({width, attributes.width, DisplayWidth(m_display, screen) - rootX});
        height = std::min({height, attributes.height, DisplayHeight(m_display, screen) - rootY});
        if (width <= 0 || height <= 0 || rootX < 0 || rootY < 0)
            return 0;
        XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                colours.insert(XGetPixel(image, x, y));
        if (const char* path = std::getenv("TESSIK_EDITOR_SNAPSHOT")) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
            const int stride = cairo_image_surface_get_stride(surface) / 4;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[y * stride + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            cairo_surface_mark_dirty(surface);
            cairo_surface_write_to_png(surface, path);
            cairo_surface_destroy(surface);
        }
        XDestroyImage(image);
        return static_cast<int>(colours.size());
    }

    // Opens the editor in a window of ours, sized to it, idles until it has drawn (more than colours distinct
    // colours), and closes it: the plug-in's window leaves ours with it.
    void OpenIdleAndClose(Tessik::Audio::Plugin::IPluginEditor& editor, int colours = 16)
    {
        ::Window xid = 0;
        HWND window = MakeEditorWindow(xid);
        ASSERT_NE(xid, 0u);
        ASSERT_EQ(ChildCount(xid), 0);
        ASSERT_TRUE(editor.Open(window));
        Tessik::Core::C2DSize size;
        editor.GetSize(size);
        EXPECT_GT(size.width, 32);
        EXPECT_GT(size.height, 32);
        SetWindowPos(window, nullptr, 0, 0, size.width, size.height, SWP_NOZORDER | SWP_NOMOVE);
        EXPECT_TRUE(PumpUntil([&] {
            editor.Idle();
            // Knobs, labels and a background: far more than the few colours of an empty window.
            return ChildCount(xid) > 0 && DistinctColours(xid, size.width, size.height) > colours;
        })) << "the editor did not draw inside our window";
        editor.Close();
        EXPECT_TRUE(PumpUntil([&] { return ChildCount(xid) == 0; })) << "the editor's window stayed";
        editor.GetSize(size);
        EXPECT_EQ(size.width, 0);
    }
};

} // namespace X11Test
