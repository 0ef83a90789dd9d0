// The frame and generic windows a skin or a dialog creates: the styles and window classes of the option
// bits, and class names that carry the module's address.
#include "NativeControlsTestSupport.h"

#include "gui/Win32Helpers.h"
#include "gui/Window.h"

#include <cstdio>
#include <string>

using namespace ControlsTest;
using Tessik::GUI::CFrameWindow;
using Tessik::GUI::CGenericWindow;

namespace {

// Creates a window for each option value, reads its style, extended style and class name back from
// Windows, and compares them with the row's expectation; a frame window gets the same check once.
// Expected class names start with the address of the library instance, formatted at run time
// because it depends on where the module is loaded. Each window is destroyed before the next is
// made.
std::string ClassOf(Win::HWND window)
{
    char name[160] = {};
    Win::GetClassNameA(window, name, sizeof name);
    return name;
}

} // namespace

TEST(NativeWindowStylesTest, OptionBitsGiveTheFrame)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(GUI::GetLibraryInstance()));
    const std::string generic = std::string(address) + "::_Tessik_GUI_GenericWindowClass_";
    // Bits of `present` must all be set and bits of `absent` all clear; a bit in neither mask is
    // not checked. The suffix follows bit 0x01: 0x00, 0x20 and 0x68 lack it and end in "NoClose",
    // 0x01 and 0xB7 have it and end in nothing.
    const struct
    {
        unsigned options;
        Win::DWORD present;
        Win::DWORD absent;
        bool tool;
        const char* suffix;
    } cases[] = {
        {0x00, Win::WS_POPUP | Win::WS_BORDER, Win::WS_SYSMENU | Win::WS_THICKFRAME | Win::WS_DLGFRAME, false,
         "NoClose"},
        {0x20, Win::WS_CAPTION | Win::WS_BORDER, Win::WS_POPUP | Win::WS_SYSMENU | Win::WS_MINIMIZEBOX, false,
         "NoClose"},
        {0x01, Win::WS_POPUP, Win::WS_SYSMENU, false, ""},
        {0x40 | 0x08 | 0x20, Win::WS_CAPTION, Win::WS_POPUP, true, "NoClose"},
        {0xB7, Win::WS_CAPTION | Win::WS_SYSMENU | Win::WS_MINIMIZEBOX | Win::WS_MAXIMIZEBOX | Win::WS_THICKFRAME,
         Win::WS_POPUP, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        CGenericWindow window(c.options);
        window.SetSize(Core::C2DSize(200, 100));
        ASSERT_TRUE(window.Create(nullptr));
        const auto style = static_cast<Win::DWORD>(Win::GetWindowLongW(window.GetWindowHandle(), Win::GWL_STYLE));
        const auto exStyle = static_cast<Win::DWORD>(Win::GetWindowLongW(window.GetWindowHandle(), Win::GWL_EXSTYLE));
        // Compared with the whole mask, not with zero: WS_CAPTION is WS_BORDER plus WS_DLGFRAME,
        // so a border alone would pass a nonzero test.
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0u);
        EXPECT_EQ((exStyle & Win::WS_EX_TOOLWINDOW) != 0, c.tool);
        EXPECT_EQ(ClassOf(window.GetWindowHandle()), generic + c.suffix);
        window.Destroy();
    }

    CFrameWindow frame;
    frame.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(frame.Create(nullptr));
    const auto style = static_cast<Win::DWORD>(Win::GetWindowLongW(frame.GetWindowHandle(), Win::GWL_STYLE));
    EXPECT_EQ(style & Win::WS_OVERLAPPEDWINDOW, Win::WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(ClassOf(frame.GetWindowHandle()), std::string(address) + "::_Tessik_GUI_FrameWindowClass_");
    frame.Destroy();
    Inject::Pump();
}
