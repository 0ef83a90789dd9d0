// The push button over the layer's button: clicks (mouse, Enter, program) run OnClicked then the click
// event, double-click notifications run nothing, the focus gives the default look, the action button
// follows its action, and the registered buttons' focus changes choose their window's default button.
#include "NativeControlsTestSupport.h"

#include "datamodel/Action.h"
#include "gui/Win32Helpers.h"
#include "gui/Window.h"
#include "platform/win/Controls.h"
#include "widgets/controls/NativePushButton.h"

#include <string>
#include <vector>

using namespace ControlsTest;
using Tessik::DataModel::GUIWidgets::CGUISysActionButton;
using Tessik::DataModel::Objects::CAction;
using Tessik::GUI::CDefaultButtonManager;
using Tessik::GUI::Widgets::CButton;

namespace {

class CLoggingButton : public CButton
{
public:
    explicit CLoggingButton(std::vector<std::string>& log) : m_log(log)
    {
        m_listener.log = &log;
        GetClickEventProvider().AddListener(m_listener);
    }
    void OnClicked() override { m_log.push_back("clicked"); }

private:
    struct Listener : Core::INotify
    {
        void Notify() override { log->push_back("event"); }
        std::vector<std::string>* log = nullptr;
    } m_listener;
    std::vector<std::string>& m_log;
};

struct CountingCommand : Core::ICommand
{
    void Execute() override { ++runs; }
    int runs = 0;
};

bool HasDefaultLook(const CButton& button)
{
    return (Win::GetWindowLongW(button.GetWindowHandle(), Win::GWL_STYLE) & Win::BS_DEFPUSHBUTTON) != 0;
}

class NativePushButtonTest : public HostFixture
{
protected:
    void Place(CButton& button, int x, const char* text)
    {
        button.SetPosition(Core::C2DPoint(x, 10));
        button.SetText(text);
        ASSERT_TRUE(button.Create(&m_host));
    }
};

} // namespace

TEST_F(NativePushButtonTest, ClicksRunOnClickedThenTheEventAndDoubleClicksRunNothing)
{
    std::vector<std::string> log;
    CLoggingButton button(log);
    Core::C2DSize size;
    EXPECT_EQ(button.GetSize(size), Core::C2DSize(75, 23));
    Place(button, 10, "Ok");
    EXPECT_EQ(GUI::GetWindowTextUtf8(button.GetWindowHandle()), "Ok");
    ClickAt(40, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked", "event"}));
    // The press gave it the focus, and with it the default look.
    EXPECT_TRUE(HasDefaultLook(button));
    log.clear();
    Inject::TypeKey(Win::VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked", "event"}));
    log.clear();
    button.Click();
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    Win::SendMessageW(m_host.GetWindowHandle(), Win::WM_COMMAND, static_cast<Win::WPARAM>(Win::BN_DBLCLK) << 16,
                      reinterpret_cast<Win::LPARAM>(button.GetWindowHandle()));
    EXPECT_TRUE(log.empty());
    Win::SetFocus(m_host.GetWindowHandle());
    EXPECT_FALSE(HasDefaultLook(button));
    Save("native-push-button.png");
}

TEST_F(NativePushButtonTest, TheDefaultFlagAndTheCaptionSurviveReCreation)
{
    std::vector<std::string> log;
    CLoggingButton button(log);
    button.SetDefault(true);
    Place(button, 10, "Apply");
    EXPECT_TRUE(HasDefaultLook(button));
    button.Destroy();
    ASSERT_TRUE(button.Create(&m_host));
    EXPECT_TRUE(HasDefaultLook(button));
    EXPECT_EQ(GUI::GetWindowTextUtf8(button.GetWindowHandle()), "Apply");
}

TEST_F(NativePushButtonTest, TheActionButtonFollowsItsAction)
{
    auto* command = new CountingCommand;
    CAction action(command, true);
    action.GetWritableInfo().SetName("Reset");
    CGUISysActionButton unbound;
    EXPECT_FALSE(unbound.IsEnabled());
    EXPECT_STREQ(unbound.GetText(), "");

    CGUISysActionButton button(&action);
    CaptureCounter gestures(button.GetControl());
    Place(button, 10, nullptr);
    button.UpdateText();
    EXPECT_EQ(GUI::GetWindowTextUtf8(button.GetWindowHandle()), "Reset");
    ClickAt(40, 20);
    EXPECT_EQ(command->runs, 1);
    EXPECT_EQ(gestures.begin.count, 1);
    EXPECT_EQ(gestures.end.count, 1);

    action.Enable(false);
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_FALSE(Win::IsWindowEnabled(button.GetWindowHandle()));
    // Clicked by the program all the same: the action's state is asked again.
    Win::SendMessageW(m_host.GetWindowHandle(), Win::WM_COMMAND, static_cast<Win::WPARAM>(Win::BN_CLICKED) << 16,
                      reinterpret_cast<Win::LPARAM>(button.GetWindowHandle()));
    EXPECT_EQ(command->runs, 1);
    action.Enable(true);
    EXPECT_TRUE(Win::IsWindowEnabled(button.GetWindowHandle()));
    action.GetWritableInfo().SetName("Reset all");
    EXPECT_EQ(GUI::GetWindowTextUtf8(button.GetWindowHandle()), "Reset all");
}

TEST_F(NativePushButtonTest, TheLastRegisteredButtonThatSawTheFocusIsTheDefault)
{
    GUI::CGenericWindow window;
    window.SetSize(Core::C2DSize(300, 100));
    ASSERT_TRUE(window.Create(nullptr));
    GuiTest::CTestWidget host;
    host.SetSize(Core::C2DSize(300, 100));
    ASSERT_TRUE(host.CreateIn(window.GetWindowHandle()));
    std::vector<std::string> log;
    CLoggingButton a(log), b(log);
    CButton other;
    for (auto [button, x] : {std::pair<CButton*, int>{&a, 10}, {&b, 100}, {&other, 190}}) {
        button->SetPosition(Core::C2DPoint(x, 10));
        ASSERT_TRUE(button->Create(&host));
    }
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    manager.AddButton(&a);
    manager.AddButton(&b);
    manager.AddButton(&b);
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);

    a.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    b.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    EXPECT_FALSE(HasDefaultLook(a));
    // Focus on a control that is not registered: the last one stays the default, and Enter in the window
    // clicks it.
    other.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    log.clear();
    Win::SendMessageW(window.GetWindowHandle(), Win::WM_KEYDOWN, Win::VK_RETURN, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked", "event"}));

    // Once the owner let go of its buttons, focus changes choose nothing, and the last default stays.
    manager.RemoveAllButtons();
    a.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    // Made the default by code, a button is registered again.
    manager.SetDefaultButton(&a);
    b.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    a.SetFocus(true);
    other.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &a);
    manager.RemoveAllButtons();
    for (CButton* button : std::initializer_list<CButton*>{&a, &b, &other})
        button->Destroy();
    host.Destroy();
    window.Destroy();
}

// The manager keeps its buttons while its window is made again; a button deleted first, registered or the
// default, is forgotten by it, so Enter and the window's next creation reach no deleted button.
TEST_F(NativePushButtonTest, AButtonDeletedBeforeItsWindowLeavesTheManager)
{
    GUI::CGenericWindow window;
    window.SetSize(Core::C2DSize(300, 100));
    GuiTest::CTestWidget host;
    host.SetSize(Core::C2DSize(300, 100));
    std::vector<std::string> log;
    CLoggingButton kept(log);
    const auto make = [&] {
        ASSERT_TRUE(window.Create(nullptr));
        ASSERT_TRUE(host.CreateIn(window.GetWindowHandle()));
        ASSERT_TRUE(kept.Create(&host));
    };
    make();
    CDefaultButtonManager& manager = window.GetDefaultButtonManager();
    auto* gone = new CLoggingButton(log);
    ASSERT_TRUE(gone->Create(&host));
    manager.AddButton(&kept);
    manager.SetDefaultButton(gone);
    delete gone;
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
    Win::SendMessageW(window.GetWindowHandle(), Win::WM_KEYDOWN, Win::VK_RETURN, 0);
    EXPECT_TRUE(log.empty());

    window.Destroy();
    make();
    kept.SetFocus(true);
    EXPECT_EQ(manager.GetDefaultButton(), &kept) << "registered across the window made again";
    kept.Destroy();
    host.Destroy();
    window.Destroy();
}
