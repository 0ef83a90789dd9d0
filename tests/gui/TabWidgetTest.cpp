// The tab widget over the layer's tab control: pages created when first shown, hidden on a switch (by
// program or by a click on a tab), image lists only for tabs with pictures, owned pages destroyed.
#include "GuiTestSupport.h"

#include "gui/TabWidget.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using namespace Tessik::GUI;
using GUI::Widgets::CTabWidget;
namespace Inject = Tessik::Win::Injector;

namespace {

// A page that writes its visibility changes and its deletion to a log shared by the test's pages,
// so one comparison checks both what happened and in which order. The log has to outlive the page,
// since the destructor still writes to it.
class CPage : public GuiTest::CTestWidget
{
public:
    CPage(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name)
    {
        // Below the tab headers, as a dialog places its pages.
        SetPosition(Core::C2DPoint(0, 40));
        SetSize(Core::C2DSize(100, 80));
    }
    ~CPage() override { m_log->push_back(std::string("delete ") + m_name); }
    void SetVisible(bool visible) override
    {
        // Compared before the base class changes the state, so only real changes are logged:
        // hiding a hidden page adds no line.
        if (visible != IsVisible())
            m_log->push_back(std::string(visible ? "show " : "hide ") + m_name);
        GuiTest::CTestWidget::SetVisible(visible);
    }

private:
    std::vector<std::string>* m_log;
    // Only the pointer is kept, so the name must outlive the page; the tests pass string literals.
    const char* m_name;
};

class TabWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Inject::UseInjectedClock(11000000);
        m_top = GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 100, 100, 400, 300);
        Win::SetActiveWindow(m_top);
        m_host.SetSize(Core::C2DSize(400, 300));
        ASSERT_TRUE(m_host.CreateIn(m_top));
        // Sized but not created: each test creates the control itself, because one of them needs
        // to select a tab beforehand.
        m_tabs.SetSize(Core::C2DSize(300, 200));
    }
    void TearDown() override
    {
        // Owned pages must go here, while the log still exists: it is declared after the tab
        // widget, so it is destroyed before it.
        m_tabs.RemoveAllTabs();
        m_tabs.Destroy();
        m_host.Destroy();
        Win::DestroyWindow(m_top);
        Inject::Pump();
        Inject::RestoreClock();
        GuiTest::Recorder::Get().Reset();
    }
    Win::HWND m_top = nullptr;
    GuiTest::CTestWidget m_host;
    CTabWidget m_tabs;
    std::vector<std::string> m_log;
};

} // namespace

TEST_F(TabWidgetTest, PagesAreCreatedWhenFirstShownAndHiddenOnASwitch)
{
    EXPECT_EQ(m_tabs.GetSelection(), -1);
    Core::C2DSize size;
    // A widget that was never given a size reports 200 x 200.
    EXPECT_EQ(CTabWidget().GetSize(size), Core::C2DSize(200, 200));
    ASSERT_TRUE(m_tabs.Create(&m_host));
    auto* general = new CPage(&m_log, "general");
    auto* midi = new CPage(&m_log, "midi");
    auto* about = new CPage(&m_log, "about");
    // The last argument hands the page over to the tab widget, which deletes it when the tabs are
    // removed.
    m_tabs.AddTab(general, "General", true);
    m_tabs.AddTab(midi, "MIDI", true);
    m_tabs.AddTab(about, "About", true);
    // The control selects its first tab: that page exists and shows, the others wait.
    EXPECT_EQ(m_tabs.GetSelection(), 0);
    EXPECT_TRUE(general->IsCreated());
    EXPECT_TRUE(general->IsVisible());
    EXPECT_FALSE(midi->IsCreated());
    EXPECT_FALSE(midi->IsVisible());
    // Drops the lines logged while the tabs were added, so that the comparison sees the switch
    // alone.
    m_log.clear();
    m_tabs.SetSelection(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide general", "show midi"}));
    EXPECT_TRUE(midi->IsCreated());
    EXPECT_TRUE(midi->IsShown());
    EXPECT_FALSE(about->IsCreated());
    EXPECT_EQ(Win::GetParent(midi->GetWindowHandle()), m_tabs.GetWindowHandle());

    // A click on a tab: the old page hides before the new one shows.
    Win::RECT rect{};
    // Asks the control for the header rectangle of tab 2. It comes in client coordinates, so its
    // centre is converted to screen coordinates for the injected click.
    ASSERT_TRUE(
        Win::SendMessageW(m_tabs.GetWindowHandle(), Win::TCM_GETITEMRECT, 2, reinterpret_cast<Win::LPARAM>(&rect)));
    Win::POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    Win::ClientToScreen(m_tabs.GetWindowHandle(), &at);
    m_log.clear();
    Inject::Click(at.x, at.y);
    EXPECT_EQ(m_tabs.GetSelection(), 2);
    EXPECT_EQ(m_log, (std::vector<std::string>{"hide midi", "show about"}));
    EXPECT_TRUE(about->IsCreated());
}

TEST_F(TabWidgetTest, ASelectionStoredBeforeCreationIsApplied)
{
    // There is no control and no tab yet, so the widget itself has to remember the index and
    // report it back.
    m_tabs.SetSelection(1);
    EXPECT_EQ(m_tabs.GetSelection(), 1);
    ASSERT_TRUE(m_tabs.Create(&m_host));
    // Local pages, destroyed when the test body ends and before TearDown runs, so the tabs have to
    // be removed inside the test.
    CPage first(&m_log, "first"), second(&m_log, "second");
    m_tabs.AddTab(&first, "First", false);
    m_tabs.AddTab(&second, "Second", false);
    m_tabs.SetSelection(1); // as the settings dialog restores its "tab" after adding the pages
    EXPECT_EQ(m_tabs.GetSelection(), 1);
    EXPECT_TRUE(second.IsShown());
    EXPECT_FALSE(first.IsVisible());
    m_tabs.RemoveAllTabs();
    EXPECT_EQ(m_tabs.GetTabCount(), 0);
    // The control's own items must be gone too, not just the widget's record of its pages.
    EXPECT_EQ(Win::SendMessageW(m_tabs.GetWindowHandle(), Win::TCM_GETITEMCOUNT, 0, 0), 0);
    // Pages passed without ownership survive.
    EXPECT_TRUE(first.IsCreated());
    EXPECT_TRUE(m_log.end() == std::find(m_log.begin(), m_log.end(), "delete first"));
}

TEST_F(TabWidgetTest, ImageListsOnlyForTabsWithPicturesAndOwnedPagesDestroyed)
{
    // The count covers live image lists beyond this widget's, so later checks compare with this
    // starting value.
    const int lists = Win::Detail::LiveImageLists();
    ASSERT_TRUE(m_tabs.Create(&m_host));
    CPage kept(&m_log, "kept");
    m_tabs.AddTab(new CPage(&m_log, "owned"), "Owned", true);
    m_tabs.AddTab(&kept, "Kept", false);
    EXPECT_EQ(m_tabs.GetImageList(), nullptr);
    const Win::HBITMAP picture = Win::CreateBitmap(16, 16, 1, 32, nullptr);
    m_tabs.AddTab(new CPage(&m_log, "pictured"), "Pictured", true, picture);
    ASSERT_NE(m_tabs.GetImageList(), nullptr);
    // Three tabs but one image: the two without a picture take no place in the list.
    EXPECT_EQ(Win::ImageList_GetImageCount(m_tabs.GetImageList()), 1);
    EXPECT_EQ(Win::Detail::LiveImageLists(), lists + 1);
    m_log.clear();
    m_tabs.RemoveAllTabs();
    // The exact match shows that pages are deleted in the order added, that the kept page is not
    // deleted, and that the page on show is not hidden through SetVisible first.
    EXPECT_EQ(m_log, (std::vector<std::string>{"delete owned", "delete pictured"}));
    EXPECT_EQ(Win::Detail::LiveImageLists(), lists);
    // The bitmap still belongs to the test after being passed to AddTab, so it is deleted here,
    // once the tabs are gone.
    Win::DeleteObject(picture);
}
