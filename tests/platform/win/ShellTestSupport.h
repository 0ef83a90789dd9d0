// Driving the layer's own modal loops (menus, message boxes, dialogs) from a test: a script of raw input
// steps played one at a time from inside the loop, and pictures of top-level windows for the eye.
#pragma once

#include "platform/win/Focus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/RawInput.h"
#include "platform/win/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace ShellTest {

namespace Inject = Tessik::Win::Injector;

using namespace Tessik::Win;

// A hidden window whose WM_APP plays the next step and posts the one after: each step's input is
// handled by the loop before the next step runs.
class CScript
{
public:
    std::vector<std::function<void()>> steps;

    CScript()
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = "ShellTestScript";
        RegisterClassExA(&windowClass);
        m_window = CreateWindowExA(0, "ShellTestScript", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CScript()
    {
        DestroyWindow(m_window);
        UnregisterClassA("ShellTestScript", nullptr);
    }
    // Call just before entering the loop.
    void Start() { PostMessageW(m_window, WM_APP, 0, 0); }
    std::size_t Played() const { return m_next; }

private:
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* script = reinterpret_cast<CScript*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_APP && script && script->m_next < script->steps.size()) {
            script->steps[script->m_next++]();
            PostMessageW(window, WM_APP, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
    std::size_t m_next = 0;
};

inline std::function<void()> Key(UINT key)
{
    return [=] {
        Tessik::Win::Detail::RawKeyEvent(key, key & 0x7F, true, false, nullptr);
        Tessik::Win::Detail::RawKeyEvent(key, key & 0x7F, false, false, nullptr);
    };
}
inline std::function<void()> Move(int x, int y)
{
    return [=] { Tessik::Win::Detail::RawMouseMove(POINT{x, y}); };
}
inline std::function<void()> Click(int x, int y)
{
    return [=] {
        Tessik::Win::Detail::RawMouseMove(POINT{x, y});
        Tessik::Win::Detail::RawMouseButton(POINT{x, y}, Tessik::Win::Detail::MouseButton::Left, true);
        Tessik::Win::Detail::RawMouseButton(POINT{x, y}, Tessik::Win::Detail::MouseButton::Left, false);
    };
}

// The top-level window painted now, as its back buffer holds it (null when it has none).
inline cairo_surface_t* Picture(HWND window)
{
    UpdateWindow(window);
    cairo_surface_t* surface = nullptr;
    return Tessik::Win::Detail::GetTopLevelSurface(window, &surface) ? surface : nullptr;
}

inline std::uint32_t Pixel(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// A file of the test's temporary folder named after the given one and this process: runs of the same test at
// the same time (two build trees, a repeated run) never write over each other's pictures.
inline std::string ProcessFilePath(const std::string& name)
{
    const std::string::size_type dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return ::testing::TempDir() + stem + "-" + std::to_string(::getpid()) + extension;
}

// Several top-level windows at their screen places in one PNG under the test's temporary folder.
inline std::string SavePicture(const std::vector<HWND>& windows, const std::string& name)
{
    RECT bounds{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (HWND window : windows) {
        RECT rect;
        GetWindowRect(window, &rect);
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bounds.right - bounds.left + 20,
                                                      bounds.bottom - bounds.top + 20);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.55, 0.6, 0.65);
    cairo_paint(cr);
    for (HWND window : windows) {
        RECT rect;
        GetWindowRect(window, &rect);
        if (cairo_surface_t* picture = Picture(window)) {
            cairo_set_source_surface(cr, picture, rect.left - bounds.left + 10, rect.top - bounds.top + 10);
            cairo_paint(cr);
        }
    }
    cairo_destroy(cr);
    const std::string path = ProcessFilePath(name);
    cairo_surface_write_to_png(out, path.c_str());
    cairo_surface_destroy(out);
    return path;
}

} // namespace ShellTest
