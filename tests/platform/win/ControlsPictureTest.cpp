// A window holding every control, rendered headless and written to controls.png in the test's temporary
// folder (with the open drop-down list and the tooltip composed in at their places) to be looked at;
// the test asserts pixels where each control's state shows.
#include "platform/win/Controls.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Scroll.h"

#include "tests/platform/win/ControlsTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

using namespace Tessik::Win;
using namespace Tessik::Win::ControlsTesting;
namespace Inject = Tessik::Win::Injector;

namespace {

class ControlsPictureTest : public CControlsFixture
{
protected:
    // The top-level windows, each at its place on a canvas that holds them all.
    static void WritePicture(const std::vector<HWND>& windows, const std::string& path)
    {
        // Starts inside out, so the first window's rectangle replaces all four sides.
        RECT bounds{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (HWND window : windows) {
            RECT r;
            GetWindowRect(window, &r);
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                          std::max(bounds.bottom, r.bottom)};
        }
        // The extra 20 pixels give a margin of 10 on each side; the + 10 below shifts the windows
        // to match, so the leftmost one starts at x = 10.
        cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bounds.right - bounds.left + 20,
                                                             bounds.bottom - bounds.top + 20);
        cairo_t* cr = cairo_create(canvas);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.35);
        cairo_paint(cr);
        // Painted in the order of the list, so a later window covers an earlier one. The caller
        // therefore puts the main window first.
        for (HWND window : windows) {
            cairo_surface_t* surface = nullptr;
            RECT r;
            GetWindowRect(window, &r);
            if (Detail::GetTopLevelSurface(window, &surface) && surface) {
                cairo_set_source_surface(cr, surface, r.left - bounds.left + 10, r.top - bounds.top + 10);
                cairo_paint(cr);
            }
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(canvas, path.c_str());
        cairo_surface_destroy(canvas);
    }
};

TEST_F(ControlsPictureTest, EveryControlDrawsItsState)
{
    // The places and sizes given here come back as plain numbers in the pixel checks below, such
    // as 95 for the default button or 130 and 42 for the push-like box. Change both together.
    HWND push = Control("Button", "&Cancel", WS_TABSTOP, 10, 10, 75, 23);
    Control("Button", "Ok", WS_TABSTOP | BS_DEFPUSHBUTTON, 95, 10, 75, 23);
    HWND check = Control("Button", "Show edges", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 45, 110, 17);
    HWND pushLike = Control("Button", "Push-like", WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 130, 42, 75, 23);
    Control("Button", "Channels", BS_GROUPBOX, 215, 5, 170, 70);
    HWND left = Control("Button", "Left", WS_GROUP | BS_AUTORADIOBUTTON, 225, 25, 70, 17);
    Control("Button", "Right", BS_AUTORADIOBUTTON, 225, 47, 70, 17);
    Control("Static", "A static label that wraps.", SS_LEFT, 300, 25, 80, 40);
    HWND edit = Control("Edit", "Spectrum analyser", WS_TABSTOP | ES_AUTOHSCROLL, 10, 75, 150, 23, WS_EX_CLIENTEDGE);
    HWND combo =
        Control("ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 175, 85, 120, 23, WS_EX_CLIENTEDGE);
    HWND tabs = Control("SysTabControl32", "", WS_TABSTOP, 10, 115, 280, 150);
    HWND bar = Control("ScrollBar", "", SBS_VERT, 360, 90, 17, 180);
    for (const char* item : {"Linear", "Logarithmic", "Octave bands"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    for (const char16_t* title : {u"General", u"MIDI", u"About"}) {
        // A copy, because pszText takes a pointer to writable characters.
        std::u16string text = title;
        TCITEMW item;
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        // The count before the insertion is the index that appends: 0, 1, then 2.
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
    // Goes in as the tab control's own area and comes back as the part left for a page. The field
    // below is a child of the tab control, so it can use these coordinates directly.
    RECT page{0, 0, 280, 150};
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    HWND inner = CreateWindowExA(0, "Edit", "On a page, a multi-line field wraps its lines between words.",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, page.left + 10, page.top + 10, 150,
                                 60, tabs, nullptr, nullptr, nullptr);
    SCROLLINFO info;
    // With a maximum of 99 and a page of 25 the position can reach 99 - 25 + 1 = 75, so 30 puts
    // the thumb between the ends.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 25;
    info.nPos = 30;
    SendMessageA(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));

    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(pushLike, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(left, BM_SETCHECK, BST_CHECKED, 0);
    // The edit gets the focus before the list opens and has to keep it: its highlighted frame and
    // selection are checked while the list is shown.
    SetFocus(edit);
    // Characters 0 to 8 are the word "Spectrum".
    SendMessageA(edit, EM_SETSEL, 0, 8);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND tip = CreateWindowExA(0, "tooltips_class32", "", TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 0, 0, push,
                               nullptr, nullptr, nullptr);
    TOOLINFOW tool;
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = push;
    tool.uId = reinterpret_cast<UINT_PTR>(push);
    std::u16string tipText = u"Closes without saving\n(Escape)";
    tool.lpszText = tipText.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Without a maximum width the tip keeps its text on one line. 4096 is wide enough that the
    // break in the text is what makes the second line.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 4096);
    // Tracking positions are on the screen, hence the main window's kLeft and kTop. A tracked tip
    // needs no mouse move and no waiting.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(kLeft + 40, kTop + 240));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Lets the pending painting happen before pixels are read.
    Inject::Pump();

    RECT listRect;
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&listRect));
    HWND list = nullptr;
    // The list is found by its owner: a visible top-level window that belongs to m_top. The tip
    // belongs to m_top as well and has to be left out.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == m_top && w != tip && IsWindowVisible(w))
            list = w;
    ASSERT_NE(list, nullptr);
    // The process number in the name keeps test runs at the same time from writing to one file.
    WritePicture({m_top, list, tip}, ::testing::TempDir() + "controls-" + std::to_string(getpid()) + ".png");

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The default button's frame, the plain one's, the check mark, the push-like box held down.
    EXPECT_EQ(PixelAt(m_top, 95, 20), highlight);
    EXPECT_EQ(PixelAt(m_top, 10, 20), GetSysColor(COLOR_BTNSHADOW));
    // Halfway across and 3 pixels down, which is above the label's letters.
    EXPECT_EQ(PixelAt(m_top, 130 + 37, 42 + 3), GetSysColor(COLOR_3DLIGHT));
    // Counts dark pixels over the 10 by 13 inside of the box instead of testing one point, so the
    // exact shape and smoothing of the mark do not matter.
    int dark = 0;
    for (int y = 45 + 2; y < 45 + 15; ++y)
        for (int x = 12; x < 22; ++x)
            dark += GetRValue(PixelAt(m_top, x, y)) < 100;
    EXPECT_GT(dark, 5);
    // The selected start of the edit's text, the unselected rest, the focused frame.
    EXPECT_EQ(PixelAt(m_top, 10 + 4, 75 + 11), highlight);
    EXPECT_EQ(PixelAt(m_top, 10 + 140, 75 + 11), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(m_top, 10, 80), highlight);
    // The open list marks the selected item; the selected tab stands out from the others.
    RECT listClient;
    GetClientRect(list, &listClient);
    // One pixel of border above and below, then three equal rows. For a client height of 50 a row
    // is (50 - 2) / 3 = 16, and the second row is probed at y = 1 + 16 + 2 = 19.
    const int itemHeight = (listClient.bottom - 2) / 3;
    EXPECT_EQ(PixelAt(list, 3, 1 + itemHeight + 2), highlight);
    EXPECT_EQ(PixelAt(list, 3, 1 + 2), GetSysColor(COLOR_WINDOW));
    RECT second;
    SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    RECT first;
    SendMessageA(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // Item rectangles are relative to the tab control, so its place at 10, 115 is added to read
    // from the main window.
    EXPECT_EQ(PixelAt(m_top, 10 + second.left + 3, 115 + second.top + 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(m_top, 10 + first.left + 3, 115 + first.top + 2), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(tip, 10, 3), GetSysColor(COLOR_INFOBK));
    DestroyWindow(inner);
    DestroyWindow(tip);
}

} // namespace
