// "Load VST..." on a shell module, as the plug-in's user interface starts it: the drop-down dialog that the
// start-up installs offers every plug-in of the module, owned by the active window, and loads the chosen one;
// a cancelled choice loads nothing and says nothing. Under Xvfb, since the dialog is a real top-level window.
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "graphics/GuiPainting.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "platform/win/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Styles.h"
#include "plugin-ui/PluginUIStartup.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "pluginhost/ObjectLookups.h"
#include "serialization/NamedAttributes.h"
#include "tests/pluginhost/HostedSkin.h"
#include "tests/pluginhost/PluginMenuTesting.h"
#include "tests/pluginhost/WindowPicture.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include "tests/pluginhost/EditorX11Support.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Tessik::Tests {
namespace {

using Audio::PluginHost::CLoadAudioPluginAction;

// Minimal widget that the fixture registers in the model as the plug-in's owner. It gets its
// window from a raw parent handle through CreateIn; creation under a parent widget is refused,
// since the test has no widget tree to put it in.
class CShellSlotOwner : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget*) override { return false; }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
};

// Calls the step from the thread's message loop until it answers true; after many calls without success it
// closes the active window, so that a dialog it cannot handle never holds the test.
class CRepeatedStep
{
public:
    // Construct this on the thread that runs the message loop, before the blocking call whose
    // dialog it has to handle: the first WM_APP is then already queued when that dialog starts to
    // pump messages. The window is a popup without WS_VISIBLE that just receives them.
    explicit CRepeatedStep(std::function<bool()> step) : m_step(std::move(step))
    {
        Win::WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Proc;
        windowClass.lpszClassName = "ShellChoiceStep";
        Win::RegisterClassExA(&windowClass);
        m_window = Win::CreateWindowExA(0, "ShellChoiceStep", "", Win::WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                        nullptr);
        // Set after creation, so messages sent while the window is being created find a null
        // pointer in Proc and go to the default procedure. The first WM_APP is posted after this
        // line and finds the object.
        Win::SetWindowLongPtrA(m_window, Win::GWLP_USERDATA, reinterpret_cast<Win::LONG_PTR>(this));
        Win::PostMessageW(m_window, Win::WM_APP, 0, 0);
    }
    ~CRepeatedStep()
    {
        // The window goes before its class, since a class with a living window cannot be
        // unregistered. The next Load registers the same name again.
        Win::DestroyWindow(m_window);
        Win::UnregisterClassA("ShellChoiceStep", nullptr);
    }
    bool Done() const { return m_done; }

private:
    static Win::LRESULT Proc(Win::HWND window, Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
    {
        auto* self = reinterpret_cast<CRepeatedStep*>(Win::GetWindowLongPtrA(window, Win::GWLP_USERDATA));
        if (message != Win::WM_APP || self == nullptr)
            return Win::DefWindowProcA(window, message, wParam, lParam);
        // One WM_APP means one call of the step. A false answer posts the next message, so the
        // dialog's own messages get their turn in between; a true answer posts nothing and ends
        // the chain.
        if (!self->m_done) {
            self->m_done = self->m_step();
            // From the 200001st failed call on, WM_CLOSE takes the place of the next WM_APP, so
            // the step is not tried again and m_done stays false, which Load reports as a failure.
            if (!self->m_done && ++self->m_calls > 200000)
                Win::PostMessageW(Win::GetActiveWindow(), Win::WM_CLOSE, 0, 0);
            else if (!self->m_done)
                Win::PostMessageW(window, Win::WM_APP, 0, 0);
        }
        return 0;
    }

    std::function<bool()> m_step;
    Win::HWND m_window = nullptr;
    bool m_done = false;
    int m_calls = 0;
};

std::string TitleOf(Win::HWND window)
{
    char text[256] = {};
    Win::GetWindowTextA(window, text, sizeof text);
    return text;
}

// The first window of the class in the tree below window, depth first.
Win::HWND FindChild(Win::HWND window, const char* className)
{
    // Class names must match exactly, case included. The window passed in is not compared itself,
    // and null means that nothing below it matched.
    for (Win::HWND child = Win::GetWindow(window, Win::GW_CHILD); child != nullptr;
         child = Win::GetWindow(child, Win::GW_HWNDNEXT)) {
        char name[64] = {};
        Win::GetClassNameA(child, name, sizeof name);
        if (std::string(name) == className)
            return child;
        if (Win::HWND found = FindChild(child, className))
            return found;
    }
    return nullptr;
}

// Puts a CLoadAudioPluginAction on a hand-built model, with message boxes recorded and file
// questions answered from a script. The constructor fills the model, SetUp makes the windows and
// binds the action, and Load plays one choice. What one Load has loaded stays hosted for the next
// Load of the same test.
class VSTShellChoiceTest : public X11Test::EditorX11Fixture
{
protected:
    VSTShellChoiceTest()
    {
        for (auto [id, param, value] : std::initializer_list<std::tuple<const char*, CCaptureParam*, double>>{
                 {"dsp.sample_rate", &m_rate, 48000},
                 {"dsp.max_block_size", &m_block, 512},
                 {"dsp.connected_inputs_count", &m_inputs, 2},
                 {"dsp.connected_outputs_count", &m_outputs, 2},
                 {"alive", &m_alive, 1}}) {
            // The maximum is raised before the value is written, so that 48000 lies inside the
            // range at that moment.
            param->GetWritableInfo().SetMax(100000);
            param->SetValue(value);
            m_model.AddParam(id, *param);
        }
        m_model.AddString("name", name);
        m_property.GetWritableInfo().SetMetadata(&m_loaders);
        m_property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
        m_model.AddCustomProperty("plugin", m_property);
        m_model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId, static_cast<GUI::IWidget*>(&m_owner));
        // Both values are ids used in the model above: "plugin" is the custom property, "name" the
        // string in which the test reads the loaded plug-in's name.
        m_attributes.SetValue("plugin_property_id", "plugin");
        m_attributes.SetValue("plugin_name_string_id", "name");
    }

    void SetUp() override
    {
        EditorX11Fixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one must stop by
        // itself. m_ready then stays false, and TearDown, which googletest calls even so, leaves
        // the members that were not set up alone.
        if (IsSkipped())
            return;
        // The product's own start-up installs the chooser; an earlier test of this executable may have taken the
        // painters away again.
        Audio::Plugin::InstallPluginUserInterface();
        Graphics::InstallGuiPainting();
        m_top = Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                     nullptr, nullptr);
        m_owner.CreateIn(m_top);
        Win::SetActiveWindow(m_top);
        // Both setters replace a provider outside the fixture with a member of it, so the previous
        // ones are kept and put back before the fixture goes.
        m_previousBoxes = Core::SetMessageBoxProvider(&boxes);
        m_previousDialogs = Win::SetDialogProvider(&m_files);
        m_action = std::make_unique<CLoadAudioPluginAction>(m_attributes, nullptr, nullptr);
        // Set before the assertion: if Bind fails, TearDown still has to restore the providers and
        // destroy the windows.
        m_ready = true;
        ASSERT_TRUE(m_action->Bind(m_model));
    }
    void TearDown() override
    {
        if (m_ready) {
            // The action is unbound and deleted first, while the providers, the owner widget and
            // its window still exist.
            m_action->Unbind();
            m_action.reset();
            Win::SetDialogProvider(m_previousDialogs);
            Core::SetMessageBoxProvider(m_previousBoxes);
            m_owner.Destroy();
            Win::DestroyWindow(m_top);
        }
        EditorX11Fixture::TearDown();
    }

    // "Load VST..." on the module; pick answers the offered names with the index to choose, or -1 to cancel.
    // Answers the offered names, with the dialog's title and whether its owner was the active window.
    std::vector<std::string> Load(const char* module, const std::function<int(const std::vector<std::string>&)>& pick)
    {
        std::vector<std::string> offered;
        // The step has to exist before LoadVSTPluginFile, because the message loop inside that
        // call is what runs this lambda.
        CRepeatedStep step([&] {
            const Win::HWND dialog = Win::GetActiveWindow();
            // False means "try again at the next message": no window is active, the test's own
            // window still is, or the dialog is not visible yet. A dialog without its combo box is
            // retried in the same way.
            if (dialog == nullptr || dialog == m_top || !Win::IsWindowVisible(dialog))
                return false;
            const Win::HWND list = FindChild(dialog, "ComboBox");
            if (list == nullptr)
                return false;
            std::printf("picture: %s\n", SaveWindowPicture(dialog, "shell-choice.png").c_str());
            // The expected lists rely on this order: title, ownership, then the names as listed,
            // for example "VST Plug-In Shell - Select", "owned", "Shell One", "Shell Two".
            offered.push_back(TitleOf(dialog));
            offered.push_back(Win::GetWindow(dialog, Win::GW_OWNER) == m_top ? "owned" : "not owned");
            const int count = static_cast<int>(Win::SendMessageW(list, Win::CB_GETCOUNT, 0, 0));
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i) {
                char text[256] = {};
                Win::SendMessageW(list, Win::CB_GETLBTEXT, static_cast<Win::WPARAM>(i),
                                  reinterpret_cast<Win::LPARAM>(text));
                names.emplace_back(text);
            }
            offered.insert(offered.end(), names.begin(), names.end());
            const int index = pick(names);
            if (index < 0) {
                Win::Injector::TypeKey(Win::VK_ESCAPE);
            } else {
                // The selection is set first, then Return accepts it. The index counts from 0, so
                // 2 picks "Shell Three".
                Win::SendMessageW(list, Win::CB_SETCURSEL, static_cast<Win::WPARAM>(index), 0);
                Win::Injector::TypeKey(Win::VK_RETURN);
            }
            return true;
        });
        m_files.answers = {module};
        m_action->LoadVSTPluginFile();
        EXPECT_TRUE(step.Done()) << "no dialog was shown";
        return offered;
    }

    std::string LoadedName()
    {
        return m_action->GetHostedPlugin() != nullptr ? m_action->GetHostedPlugin()->GetProductInfo()->GetName()
                                                      : "(none)";
    }

    CCaptureString name;
    CBoxRecorder boxes;

private:
    CCaptureParam m_rate, m_block, m_inputs, m_outputs, m_alive;
    DataModel::Objects::CCaptureCustomProperty m_property;
    CHostedModel m_model;
    Containers::CNamedAttributes m_attributes;
    CVST2ModuleLoaders m_loaders;
    CScriptedFiles m_files;
    Win::HWND m_top = nullptr;
    CShellSlotOwner m_owner;
    std::unique_ptr<CLoadAudioPluginAction> m_action;
    bool m_ready = false;
    Core::IMessageBoxProvider* m_previousBoxes = nullptr;
    Win::IDialogProvider* m_previousDialogs = nullptr;
};

// The cases share one fixture and run in table order. The cancelled row depends on that: it
// expects "Shell Two", which the row before it loaded from the two-plug-in module, so moving rows
// changes what it must expect.
TEST_F(VSTShellChoiceTest, EveryPluginOfAShellIsOfferedAndTheChosenOneLoads)
{
    struct Case
    {
        const char* name;
        const char* module;
        int choice;
        std::vector<std::string> offered;
        const char* loaded;
    };
    const std::string title = "VST Plug-In Shell - Select";
    const Case cases[] = {
        {"three, the third",
         TESSIK_FAKE_SHELL,
         2,
         {title, "owned", "Shell One", "Shell Two", "Shell Three"},
         "Shell Three"},
        {"three, the first",
         TESSIK_FAKE_SHELL,
         0,
         {title, "owned", "Shell One", "Shell Two", "Shell Three"},
         "Shell One"},
        {"two ask too", TESSIK_FAKE_SHELL2, 1, {title, "owned", "Shell One", "Shell Two"}, "Shell Two"},
        {"cancelled keeps what was loaded",
         TESSIK_FAKE_SHELL,
         -1,
         {title, "owned", "Shell One", "Shell Two", "Shell Three"},
         "Shell Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> offered =
            Load(c.module, [&](const std::vector<std::string>&) { return c.choice; });
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(LoadedName(), c.loaded);
        // The hosted plug-in's name and the text published in the model have to agree, after a
        // cancelled choice as well.
        EXPECT_EQ(std::string(name.GetValue()), c.loaded);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
} // namespace Tessik::Tests
