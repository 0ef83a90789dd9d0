// The string viewer paints the bound string's text and repaints when it changes; unbound it paints none.
#include "widgets/viewers/StringViewer.h"

#include "graphics/GuiPainting.h"
#include "gui/GuiTestSupport.h"
#include "gui/LightWidgetTestSupport.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Tessik;
using DataModel::GUIWidgets::CGUIStringViewer;
using DataModel::Objects::CCaptureString;
namespace Inject = Tessik::Win::Injector;

namespace {

class StringViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Graphics::InstallGuiPainting();
        top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 200, 40);
    }
    void TearDown() override
    {
        host.reset();
        if (Win::IsWindow(top))
            Win::DestroyWindow(top);
        Inject::Pump();
        Graphics::UninstallGuiPainting();
    }
    void Show(CGUIStringViewer* viewer)
    {
        Graphics::CTextDrawer& drawer = viewer->GetTextDrawer();
        drawer.SetBackgroundColor(Core::CColor(250, 250, 245));
        drawer.SetTextColor(Core::CColor(20, 20, 80));
        drawer.SetSize(Core::C2DSize(200, 40));
        host = std::make_unique<GuiTest::CTestHost>(viewer, true);
        ASSERT_TRUE(host->CreateIn(top));
        Inject::Pump();
    }
    // Pixels well darker than the background.
    int Ink()
    {
        Inject::Pump();
        cairo_surface_t* picture = ShellTest::Picture(top);
        if (picture == nullptr)
            return -1;
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                ink += ((ShellTest::Pixel(picture, x, y) >> 8) & 0xFF) < 150;
        return ink;
    }

    Win::HWND top = nullptr;
    std::unique_ptr<GuiTest::CTestHost> host;
};

} // namespace

TEST_F(StringViewerTest, PaintsTheStringAndFollowsIt)
{
    CCaptureString string("Hi");
    auto* viewer = new CGUIStringViewer(nullptr, false, false);
    Show(viewer);
    EXPECT_EQ(Ink(), 0);

    viewer->GetBinding().Connect(&string);
    const int shortText = Ink();
    EXPECT_GT(shortText, 0);
    string.SetValue("Spectrum analyser");
    const int longText = Ink();
    EXPECT_GT(longText, shortText * 2);
    const std::string path = ShellTest::SavePicture({top}, "string-viewer.png");
    std::printf("picture: %s\n", path.c_str());
    host.reset(); // the viewer goes before the string
}
