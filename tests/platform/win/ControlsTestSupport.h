// A parent window for the control tests: it records the notifications its controls send, answers
// colour and tab requests as a test asks, and reads back what was drawn.
#pragma once

#include "platform/win/Clipboard.h"
#include "platform/win/Controls.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tessik::Win::ControlsTesting {

// ParentProc fills this by position, so reordering the fields would put values in the wrong place.
struct Notice
{
    UINT message = 0;
    HWND from = nullptr;
    int code = 0;     // WM_COMMAND's notification, WM_NOTIFY's code, WM_?SCROLL's request
    int position = 0; // WM_?SCROLL's position
};

// A window procedure gets no pointer to the fixture, so the tests and ParentProc share these
// globals. SetUp resets them, so one test's notices and requests do not reach the next.
inline std::vector<Notice> g_notices;
inline HBRUSH g_editBrush = nullptr;
inline bool g_refuseTabChange = false;
inline int g_destroyOn = -1; // a WM_COMMAND code on which the parent destroys the control that sent it

// Records a notice first and then answers as the globals ask. Messages it does not know go to
// DefWindowProcA.
inline LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        g_notices.push_back({message, reinterpret_cast<HWND>(lParam), HIWORD(wParam), 0});
        // HIWORD gives 0 to 65535, so the initial -1 matches no code and nothing is destroyed
        // unless a test asks.
        if (HIWORD(wParam) == g_destroyOn)
            DestroyWindow(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The header belongs to the sender, so its values are copied. The code is unsigned there;
        // the cast turns common control codes such as TCN_SELCHANGING back into negative numbers.
        g_notices.push_back({message, header->hwndFrom, static_cast<int>(header->code), 0});
        // TRUE in answer to TCN_SELCHANGING keeps the current tab; 0 lets the change go on.
        return header->code == TCN_SELCHANGING && g_refuseTabChange ? TRUE : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position is a signed 16-bit value in the high word, so 0xFFFF must be recorded as -1
        // and not as 65535.
        g_notices.push_back(
            {message, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam))});
        return 0;
    case WM_CTLCOLOREDIT:
        // The colour set here goes behind the text, while the returned brush fills the rest of the
        // edit. The brush stays the test's to delete.
        if (g_editBrush)
            SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 255, 0));
        return reinterpret_cast<LRESULT>(g_editBrush);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

class CControlsFixture : public ::testing::Test
{
protected:
    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;

    void SetUp() override
    {
        g_notices.clear();
        g_editBrush = nullptr;
        g_refuseTabChange = false;
        g_destroyOn = -1;
        Injector::UseInjectedClock(5000000);
        WNDCLASSEXA record;
        record.cbSize = sizeof record;
        record.lpfnWndProc = ParentProc;
        // A class may name a system colour instead of a brush, as its index plus one, so that
        // index 0 is not mistaken for no brush.
        record.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
        record.lpszClassName = "ControlsTestParent";
        RegisterClassExA(&record);
        m_top = CreateWindowExA(0, "ControlsTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                kLeft, kTop, 400, 300, nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(m_top);
        Injector::Pump();
    }
    void TearDown() override
    {
        // Takes the child controls with it, and has to come before UnregisterClassA, which fails
        // while a window of the class exists.
        DestroyWindow(m_top);
        Injector::Pump();
        UnregisterClassA("ControlsTestParent", nullptr);
        Injector::RestoreClock();
        // What the edits copied goes with the test.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // Creates a visible child of m_top. For a child window the menu parameter carries its
    // identifier, so the controls are numbered 101, 102 and so on. A failed creation is reported
    // but still returns null to the test.
    HWND Control(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                 DWORD exStyle = 0)
    {
        HWND control =
            CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, m_top,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(++m_nextId)), nullptr, nullptr);
        EXPECT_NE(control, nullptr) << className;
        Injector::Pump();
        return control;
    }
    // A point of the parent's client area on the screen.
    static POINT Screen(int x, int y) { return POINT{kLeft + x, kTop + y}; }
    static void Click(POINT point) { Injector::Click(point.x, point.y); }

    // The colour painted at a point of a top-level window (its own coordinates).
    static COLORREF PixelAt(HWND topLevel, int x, int y)
    {
        cairo_surface_t* surface = nullptr;
        if (!Detail::GetTopLevelSurface(topLevel, &surface) || !surface)
            return CLR_INVALID;
        // Cairo may hold drawing back; the flush completes it before the bytes are read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
            y >= cairo_image_surface_get_height(surface))
            return CLR_INVALID;
        // The stride is in bytes and a pixel takes four: with a stride of 1600, point (3, 2) is at
        // 2 * 1600 + 3 * 4 = 3212.
        const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        // Cairo keeps red in the high byte and COLORREF in the low one, so 0xFF112233 becomes
        // 0x00332211.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    static int TextWidthOf(HWND control, const char* text)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // A control that was given no font answers null, and the text is then measured in the
        // default GUI font.
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size;
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::string(text).size()), &size);
        // The control's font must be out of the DC before the DC is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        return size.cx;
    }

    HWND m_top = nullptr;
    int m_nextId = 100;
};

} // namespace Tessik::Win::ControlsTesting
