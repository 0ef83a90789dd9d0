// The native control font: a logical size scaled to the window's DPI when applied and scaled back when
// read, the default GUI font before any choice, a font someone else gave the window adopted, and no handle
// left selected into the window after its font object was deleted.
#include "widgets/NativeControlFont.h"
#include "tests/gui/GuiTestSupport.h"

#include "platform/win/Messages.h"

#include <gtest/gtest.h>

using namespace Tessik;
using GUI::Widgets::CNativeControlFont;

namespace {

Win::HFONT WindowFont(Win::HWND window)
{
    return reinterpret_cast<Win::HFONT>(Win::SendMessageW(window, Win::WM_GETFONT, 0, 0));
}

int HandleSize(Win::HFONT handle)
{
    Graphics::CFontDescription description;
    Graphics::ReadFontDescription(handle, description);
    return description.GetSize();
}

Graphics::CFont SizedFont(int size)
{
    Graphics::CFontDescription description;
    description.SetFaceName("Sans");
    description.SetSize(size, Graphics::kFontCharacterHeight);
    return Graphics::CFont(static_cast<const Graphics::IFontDescription&>(description));
}

} // namespace

TEST(NativeControlFontTest, ScalesToTheWindowDpiAndReadsBackTheLogicalSize)
{
    const struct
    {
        Win::UINT dpi;
        int chosen;
        int applied;
        int readBack;
    } cases[] = {{144, 9, 14, 9}, {96, 9, 9, 9}, {192, 11, 22, 11}};
    for (const auto& c : cases) {
        GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, c.dpi);
        const Win::HWND window = GuiTest::MakePlainWindow(Win::WS_OVERLAPPED, nullptr, 0, 0, 80, 20);
        CNativeControlFont font;
        font.SetFont(SizedFont(c.chosen), window);
        EXPECT_EQ(HandleSize(WindowFont(window)), c.applied) << c.dpi;
        EXPECT_EQ(font.GetFont(window).GetFont().GetSize(), c.readBack) << c.dpi;
        Win::DestroyWindow(window);
    }
}

TEST(NativeControlFontTest, DefaultFontFirstAndAForeignFontAdopted)
{
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
    const Win::HWND window = GuiTest::MakePlainWindow(Win::WS_OVERLAPPED, nullptr, 0, 0, 80, 20);
    CNativeControlFont font;
    EXPECT_EQ(&font.GetFont(nullptr), &Graphics::GetDefaultFont());
    font.ApplyToWindow(window);
    const int defaultSize = Graphics::GetDefaultFont().GetFont().GetSize();
    EXPECT_EQ(font.GetFont(window).GetFont().GetSize(), defaultSize);

    // Someone else's font: adopted by description at logical size, its handle never deleted here.
    Graphics::CFont foreign = SizedFont(21);
    const Win::HFONT foreignHandle = foreign.GetHandle();
    Win::SendMessageW(window, Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(foreignHandle), Win::FALSE);
    EXPECT_EQ(font.GetFont(window).GetFont().GetSize(), 14);
    EXPECT_EQ(font.GetFont(window).GetFont().GetSize(), 14);
    EXPECT_EQ(HandleSize(foreignHandle), 21);

    // Applying again replaces the window's font before the old copy goes.
    font.ApplyToWindow(window);
    const Win::HFONT applied = WindowFont(window);
    EXPECT_NE(applied, foreignHandle);
    EXPECT_EQ(HandleSize(applied), 21);
    font.ApplyToWindow(window);
    EXPECT_EQ(HandleSize(WindowFont(window)), 21);
    Win::DestroyWindow(window);
}
