// The string viewer paints the bound string's text and repaints when it changes; unbound it paints none.
// The text field opens a fine-edit dialog at the pointer on each click, replacing the last one, and a
// right press puts the default text back as one gesture.
#include "widgets/viewers/StringViewer.h"

#include "graphics/GuiPainting.h"
#include "gui/GuiTestSupport.h"
#include "gui/LightWidgetTestSupport.h"
#include "tests/datamodel/Listeners.h"
#include "tests/platform/win/ShellTestSupport.h"
#include "tests/widgets/FakeEditBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Tessik;
using DataModel::GUIWidgets::CGUIStringEditableViewer;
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
        Inject::UseInjectedClock(5000000);
        top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 200, 40);
        Win::SetActiveWindow(top);
    }
    // Long after any earlier click, so never the second click of a double click.
    static void Click(int x, int y, Win::Detail::MouseButton button = Win::Detail::MouseButton::Left)
    {
        Inject::AdvanceClock(2000);
        Inject::MoveMouse(100 + x, 100 + y);
        Inject::Pump();
        Inject::PressButton(button);
        Inject::ReleaseButton(button);
        Inject::Pump();
    }
    void TearDown() override
    {
        host.reset();
        if (Win::IsWindow(top))
            Win::DestroyWindow(top);
        Inject::Pump();
        Inject::RestoreClock();
        Graphics::UninstallGuiPainting();
    }
    template <class V>
    void Show(V* viewer)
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

    // Outlive the widgets.
    CCaptureString string{"Hi"};
    Win::HWND top = nullptr;
    std::unique_ptr<GuiTest::CTestHost> host;
};

} // namespace

TEST_F(StringViewerTest, PaintsTheStringAndFollowsIt)
{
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
}

TEST_F(StringViewerTest, TextFieldOpensTheDialogAtThePointerAndResetsOnARightPress)
{
    string.SetValue("typed");
    string.GetWritableInfo().SetName("Title");
    string.GetWritableInfo().SetDefault("untitled");
    Tests::CCountingListener begins, ends;
    string.GetBeginCaptureEvent().AddListener(begins);
    string.GetEndCaptureEvent().AddListener(ends);
    auto* field = new CGUIStringEditableViewer(nullptr, false, false);
    int boxes = 0;
    field->SetEditBoxMaker([&](DataModel::Objects::TICaptureString&) {
        ++boxes;
        return new WidgetTest::FakeEditBox;
    });
    field->GetBinding().Connect(&string);
    field->SetPosition(Core::C2DPoint(0, 0));
    field->GetTextDrawer().SetSize(Core::C2DSize(200, 40));
    auto* root = new CGUIStringViewer(nullptr, false, false);
    root->AddChild(field, true, nullptr);
    Show(root);

    Click(30, 10);
    ASSERT_NE(field->GetDialog(), nullptr);
    const Win::HWND first = field->GetDialog()->GetWindowHandle();
    EXPECT_TRUE(Win::IsWindowVisible(first));
    EXPECT_STREQ(field->GetDialog()->GetTitle(), "Title");
    Core::C2DPoint position;
    EXPECT_EQ(field->GetDialog()->GetPosition(position), Core::C2DPoint(130, 110));
    EXPECT_TRUE(string.IsCaptured());

    // The click on the field closes the first window and replaces its dialog.
    Click(10, 35); // beside the open dialog
    EXPECT_FALSE(Win::IsWindow(first));
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(field->GetDialog()->GetPosition(position), Core::C2DPoint(110, 135));
    EXPECT_EQ(begins.count, 2);
    EXPECT_EQ(ends.count, 1);

    // Deleting the field with the dialog open ends that gesture too; a right press first resets.
    Win::SetFocus(top);
    Inject::Pump();
    EXPECT_EQ(ends.count, 2);
    Click(10, 10, Win::Detail::MouseButton::Right);
    EXPECT_STREQ(string.GetValue(), "untitled");
    EXPECT_EQ(begins.count, 3);
    EXPECT_EQ(ends.count, 3);
    Click(10, 10);
    EXPECT_TRUE(string.IsCaptured());
    host.reset();
    Inject::Pump();
    EXPECT_FALSE(string.IsCaptured());
    EXPECT_EQ(begins.count, ends.count);
    string.GetBeginCaptureEvent().RemoveListener(&begins);
    string.GetEndCaptureEvent().RemoveListener(&ends);
}
