// A top-level window of the layer as a PNG under the test's temporary folder, to be looked at.
#pragma once

#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace Tessik::Tests {

inline std::string SaveWindowPicture(Win::HWND window, const std::string& name)
{
    Win::UpdateWindow(window);
    cairo_surface_t* surface = nullptr;
    if (!Win::Detail::GetTopLevelSurface(window, &surface) || surface == nullptr)
        return "";
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    cairo_surface_write_to_png(surface, path.c_str());
    return path;
}

} // namespace Tessik::Tests
