// A skin's plug-in slot hosting an installed LSP plug-in (Debian's lsp-plugins-vst) through the host action,
// under Xvfb since the action opens the plug-in's own editor: the module chosen in the open dialog and made
// by the loader the property declares, its menu with presets and parameters, learning one of its parameters
// onto a control of ours, the generic editor listing its parameters, the audio I/O window routing its
// channels, the auto-scale switch, and impulse captures into the documents folder of a scratch home.
// Skipped where the package is missing.
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "graphics/GuiPainting.h"
#include "gui/NativeWidget.h"
#include "math/EmptyDynamicPropertyValue.h"
#include "platform/win/InputInjector.h"
#include "pluginhost/AudioPluginIOWindow.h"
#include "pluginhost/GenericPluginEditor.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "pluginhost/ObjectLookups.h"
#include "pluginhost/PluginEditorScaling.h"
#include "serialization/NamedAttributes.h"
#include "skin/bindings/GUISkinWidget.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/pluginhost/HostedSkin.h"
#include "tests/pluginhost/PluginMenuTesting.h"
#include "tests/pluginhost/WindowPicture.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include "tests/pluginhost/EditorX11Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace Tessik::Tests {
namespace {

using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using Audio::PluginHost::IAudioPluginPropertyValue;

constexpr char kLspEqualizer[] = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";

// An environment variable set for the fixture's life.
class CScopedVariable
{
public:
    // The name is kept as a pointer and read again in the destructor, so it must outlive the
    // object; the fixture passes literals.
    CScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        m_had = std::getenv(name) != nullptr;
        ::setenv(name, value.c_str(), 1);
    }
    ~CScopedVariable()
    {
        // A variable that did not exist is removed again instead of being left behind with an
        // empty value, which programs may treat differently.
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Stands for the skin widget that owns the plug-in slot. Creation through a parent widget is
// refused; the fixture calls CreateIn with a bare window instead.
class CSlotOwner : public GUI::CWidget
{
public:
    bool Create(GUI::IWidget*) override { return false; }
    bool CreateIn(Win::HWND parent) { return CreateChildWindow(parent, false, false, 0); }
};

// Builds the model the host action works on, replaces the dialogs with scripted ones and keeps all
// files in a scratch home. A test calls LoadEqualizer first, then works through the action and
// reads the results from the model's properties and strings.
class VSTHostActionTest : public X11Test::EditorX11Fixture
{
protected:
    // The process id keeps parallel runs apart. The comma expression creates the folder before its
    // path becomes HOME, and m_folder is declared ahead of the variables because their
    // initializers read it.
    VSTHostActionTest()
        : m_folder(std::filesystem::temp_directory_path() / ("vst2_host_action_" + std::to_string(::getpid()))),
          m_home("HOME", (std::filesystem::create_directories(m_folder), m_folder.string())),
          m_config("XDG_CONFIG_HOME", (m_folder / "config").string()), m_documents("XDG_DOCUMENTS_DIR", "")
    {
        for (auto [id, param, value] : std::initializer_list<std::tuple<const char*, CCaptureParam*, double>>{
                 {"dsp.sample_rate", &rate, 48000},
                 {"dsp.max_block_size", &block, 512},
                 {"dsp.connected_inputs_count", &inputs, 2},
                 {"dsp.connected_outputs_count", &outputs, 2},
                 {"alive", &alive, 1},
                 {"control0", &control0, 0},
                 {"control1", &control1, 0}}) {
            // The maximum is raised before the value is set, so that 48000 lies inside the range.
            param->GetWritableInfo().SetMax(100000);
            param->SetValue(value);
            model.AddParam(id, *param);
        }
        // The loop gave the two controls a maximum of 100000 as well; as mapping targets they get
        // a range up to 1, and the names that the learn message and the menu show.
        control0.GetWritableInfo().SetMax(1);
        control0.GetWritableInfo().SetName("Knob A");
        control1.GetWritableInfo().SetMax(1);
        control1.GetWritableInfo().SetName("Knob B");
        model.AddString("name", name);
        model.AddString("message", message);
        mapping.SetValue(CParamsMappingTable());
        model.AddCustomProperty("mapping", mapping);
        // The property's metadata says which loaders can make its value, so the action needs it
        // before it loads a module.
        property.GetWritableInfo().SetMetadata(&m_loaders);
        // The slot starts out empty.
        property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
        model.AddCustomProperty("plugin", property);
        // The owner is registered before it has a window; SetUp creates that before any test binds
        // the action.
        model.objects["tessikUI.widget"].Add(Audio::PluginHost::kWidgetOwnerId, static_cast<GUI::IWidget*>(&m_owner));
        // These values tie the action to the ids added to the model above and must match them. The
        // controls to map are listed in order, separated by a semicolon, so control0 comes first.
        for (auto [attribute, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"plugin_property_id", "plugin"},
                                                                        {"plugin_param_mapping_index", "0"},
                                                                        {"plugin_name_string_id", "name"},
                                                                        {"param_mapping_property_id", "mapping"},
                                                                        {"mapping_parameters_ids", "control0;control1"},
                                                                        {"message_string_id", "message"}})
            attributes.SetValue(attribute, value);
    }
    // Runs after TearDown, when the action that works in this folder is gone.
    ~VSTHostActionTest() override { std::filesystem::remove_all(m_folder); }

    void SetUp() override
    {
        EditorX11Fixture::SetUp();
        // The base fixture can skip the test. m_ready then stays false, and TearDown leaves
        // windows and providers alone.
        if (IsSkipped())
            return;
        // The top window is not made visible; it is there to parent the slot owner.
        m_top =
            Win::CreateWindowExA(0, "STATIC", "", Win::WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        m_owner.CreateIn(m_top);
        // Message boxes can come from two layers, so the one recorder is installed in both. The
        // previous providers are kept for TearDown to put back.
        m_previousBoxes = Core::SetMessageBoxProvider(&boxes);
        m_previousLayerBoxes = Win::SetMessageBoxProvider(&boxes);
        m_previousDialogs = Win::SetDialogProvider(&files);
        m_ready = true;
    }
    // Everything of ours goes before the fixture checks that the X connection went with the last window.
    void TearDown() override
    {
        if (m_ready) {
            // The action is null where a test was skipped before loading. Otherwise it is unbound
            // while the model and the owner's window still exist, and destroyed before the
            // scripted dialogs are taken away.
            if (action != nullptr)
                action->Unbind();
            action.reset();
            Win::SetDialogProvider(m_previousDialogs);
            Win::SetMessageBoxProvider(m_previousLayerBoxes);
            Core::SetMessageBoxProvider(m_previousBoxes);
            // The child goes before its parent window.
            m_owner.Destroy();
            Win::DestroyWindow(m_top);
        }
        EditorX11Fixture::TearDown();
    }

    // Binds the action and loads the equalizer through "Load VST...".
    void LoadEqualizer()
    {
        action = std::make_unique<CLoadAudioPluginAction>(attributes, nullptr, nullptr);
        ASSERT_TRUE(action->Bind(model));
        // The answer has to be queued before the load, which asks the dialog provider for a file.
        files.answers = {kLspEqualizer};
        action->LoadVSTPluginFile();
        ASSERT_NE(action->GetHostedPlugin(), nullptr);
    }
    void Menu(const std::function<void(GUI::CPopupMenu&)>& look) { Tests::ShowMenu(*action, look); }
    // Looked up afresh on each call, because choosing a routing or a scaling reloads the plug-in;
    // a reference kept from before such a step must not be used after it.
    Audio::Plugin::IAudioProcessorParams& HostedParams()
    {
        return *action->GetHostedPlugin()->GetAudioProcessor()->GetParameters();
    }
    // The interface pointer is used without a null check, so call this only once a plug-in is
    // loaded.
    const IAudioPluginPropertyValue& Value() const
    {
        return *static_cast<const IAudioPluginPropertyValue*>(
            property.GetValue().GetInterface(IAudioPluginPropertyValue::InterfaceId));
    }
    std::filesystem::path Documents() const { return m_folder / "Documents"; }

    CCaptureParam rate, block, inputs, outputs, alive, control0, control1;
    CCaptureString name, message;
    DataModel::Objects::CCaptureCustomProperty mapping, property;
    CHostedModel model;
    Containers::CNamedAttributes attributes;
    // Records message boxes instead of showing them. Tests end by expecting none, which shows that
    // the action reported no error.
    CBoxRecorder boxes;
    CScriptedFiles files;
    std::unique_ptr<CLoadAudioPluginAction> action;

private:
    std::filesystem::path m_folder;
    CScopedVariable m_home, m_config, m_documents;
    CVST2ModuleLoaders m_loaders;
    Win::HWND m_top = nullptr;
    CSlotOwner m_owner;
    // Set at the end of SetUp, so TearDown undoes the setup only if it was completed.
    bool m_ready = false;
    Core::IMessageBoxProvider* m_previousBoxes = nullptr;
    Win::IMessageBoxProvider* m_previousLayerBoxes = nullptr;
    Win::IDialogProvider* m_previousDialogs = nullptr;
};

bool Installed()
{
    return std::filesystem::exists(kLspEqualizer);
}

// Follows one parameter through learning: the menu switches learning on, the plug-in moves the
// parameter, the model thread stores the mapping, and the menu then shows it.
TEST_F(VSTHostActionTest, TheLoadedPluginsMenuListsItsPresetsAndParametersAndLearningMapsOne)
{
    if (!Installed())
        GTEST_SKIP() << "lsp-plugins-vst missing";
    LoadEqualizer();
    EXPECT_EQ(files.titles, std::vector<std::string>{"Open VST (64-bit)"});
    const char* product = action->GetHostedPlugin()->GetProductInfo()->GetName();
    EXPECT_STREQ(name.GetValue(), product);
    // A new plug-in shows its own editor.
    ASSERT_NE(action->GetHostedEditor().GetEditorWindow(), nullptr);
    EXPECT_TRUE(action->GetHostedEditor().GetEditorWindow()->IsCreated());
    EXPECT_EQ(action->GetHostedEditor().GetEditorWindow()->GetEditor(), action->GetHostedPlugin()->GetEditor());
    const int count = HostedParams().GetCount();
    // More than 20 parameters guarantee a second cascade and make the fixed indices used below
    // valid.
    ASSERT_GT(count, 20);
    const std::string first = HostedParams().Get(0).GetInfo().GetName();

    Menu([&](GUI::CPopupMenu& popup) {
        const MenuText top = LinesOf(popup);
        EXPECT_NE(std::find(top.begin(), top.end(), "Presets >"), top.end());
        EXPECT_NE(std::find(top.begin(), top.end(), "Params Map >"), top.end());
        const MenuText presets = LinesOf(popup, "Presets");
        ASSERT_GE(presets.size(), 2u);
        EXPECT_EQ(presets[0], "Load Preset...");
        EXPECT_EQ(presets[1], "Save Preset As...");
        // Four entries of its own, then the parameters by name in cascades of 20.
        const MenuText params = LinesOf(popup, "Params Map");
        ASSERT_GT(params.size(), 6u);
        EXPECT_EQ(params[4], first + " ... >");
        EXPECT_EQ(params[5], "  " + first);
        // Parameter lines are told from cascade headings and the menu's own entries by their two
        // leading spaces.
        int listed = 0;
        for (const std::string& line : params)
            listed += line.rfind("  ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(listed, std::min(count, 8000));
        // Switching learning on gives each parameter of the plug-in a learner, which the count
        // after the menu confirms.
        Choose(popup, {"Params Map", "Learn Mode (Off)"});
    });
    EXPECT_EQ(action->GetParameterMapping().GetLearnerCount(), count);

    // The plug-in moves its third parameter from a thread of its own; the model thread then maps it.
    Audio::Plugin::IAudioProcessorParams& params = HostedParams();
    // The thread is joined before the model is looked at, so nothing here runs at the same time.
    // The change still waits in the model's invoker until RunAll.
    std::thread([&] {
        DataModel::Objects::TICaptureParam& touched = params.Get(2);
        touched.BeginCapture();
        // Jumps to the other half of the range so that the value surely changes: 0.2 goes to 0.75,
        // and 0.9 goes to 0.25.
        touched.SetValue(touched.GetValue() < 0.5 ? 0.75 : 0.25);
        touched.EndCapture();
    }).join();
    model.invoker.RunAll();
    const CParamsMappingTable& table = MappingTableOf(mapping);
    ASSERT_FALSE(table.map.empty());
    // Entry 0 of the map belongs to control0, the first id in the action's list, which is why the
    // message names Knob A.
    ASSERT_EQ(table.map[0].targets.size(), 1u);
    EXPECT_EQ(table.map[0].targets[0].pluginIndex, 0);
    EXPECT_EQ(table.map[0].targets[0].paramIndex, 2);
    EXPECT_EQ(std::string(message.GetValue()), std::string(params.Get(2).GetInfo().GetName()) + " mapped to Knob A");
    EXPECT_EQ(action->GetParameterMapping().GetMappedParameterCount(), 1);
    Menu([&](GUI::CPopupMenu& popup) {
        const MenuText lines = LinesOf(popup, "Params Map");
        EXPECT_EQ(lines[7], "  " + std::string(params.Get(2).GetInfo().GetName()) + " (Knob A) [x]");
    });
    EXPECT_TRUE(boxes.boxes.empty());
}

// The generic editor is tested first and is gone before the second half, where routing and scaling
// each reload the plug-in it refers to.
TEST_F(VSTHostActionTest, TheGenericEditorListsItsParametersAndTheIOWindowRoutesItsChannels)
{
    if (!Installed())
        GTEST_SKIP() << "lsp-plugins-vst missing";
    LoadEqualizer();
    Audio::Plugin::IAudioPlugin& plugin = *action->GetHostedPlugin();

    // A skin that lists every parameter by name and value.
    static std::once_flag once;
    // The families go into the process-wide default vocabulary, so they are added once even if the
    // test is repeated in one process.
    std::call_once(once, [] {
        Graphics::InstallGuiPainting();
        AppEngine::AddViewerElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
        AppEngine::AddControlElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
    });
    // The parent of the documents folder is the scratch folder itself, which exists already.
    const std::string skinPath = (Documents().parent_path() / "generic.xml").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the editor reads it.
    std::ofstream(skinPath)
        << "<SKIN width='420' height='600' background_color='#203040' show_messages='false'>"
           "<COLUMN spacing='1'><TEXT value='$PLUGIN_NAME$' text_color='#ffffff'/>"
           "<REPEAT count='12'><ROW spacing='6'>"
           "<PARAM_TEXT param_id='dsp.input$index$' content='{name}' width='200' font_size='11' "
           "text_color='#ffffff'/>"
           "<PARAM_TEXT param_id='dsp.input$index$' content='{value} {unit}' width='120' font_size='11' "
           "text_color='#ffffff'/></ROW></REPEAT></COLUMN></SKIN>";
    {
        Audio::PluginHost::CGenericPluginEditor editor(&plugin, 1.0);
        editor.SetSkinPath(skinPath.c_str());
        const Win::HWND parent =
            Keep(GuiTest::MakePlainWindow(Win::WS_POPUP | Win::WS_VISIBLE, nullptr, 0, 0, 420, 600));
        ASSERT_TRUE(editor.GetEditor().Open(parent));
        AppEngine::ISkinModel& skin = editor.GetSkinGUI().GetSkinWidget()->GetSkinData().GetModel();
        // Finds a parameter in the skin's model by the id the skin text uses; index 0 is
        // "dsp.input0".
        const auto shown = [&](int i) {
            return AppEngine::LookupObject<DataModel::Objects::TIConstCaptureParam>(
                skin.GetExposedObjects(), ("dsp.input" + std::to_string(i)).c_str(), false);
        };
        // Covers the 12 rows the skin repeats, and checks that the exposed order is the plug-in's
        // own.
        for (int i = 0; i < 12; ++i) {
            ASSERT_NE(shown(i), nullptr) << i;
            EXPECT_STREQ(shown(i)->GetInfo().GetName(), HostedParams().Get(i).GetInfo().GetName());
        }
        // Lets the pending paint messages run, so that the picture shows the drawn editor.
        Win::Injector::Pump();
        std::cout << SaveWindowPicture(parent, "lsp_generic_editor.png") << "\n";
        // The editor is closed while its parent window still exists.
        editor.GetEditor().Close();
        Win::DestroyWindow(parent);
    }

    // Two inputs, the host's channels crossed: the value is replaced by a reloaded one with that map.
    action->GetAudioIO().SetIOWindowRunForTests([](Audio::PluginHost::CAudioPluginIOWindow& window, const char*) {
        window.Create(nullptr);
        // Setting the index alone is not taken as a user's choice, so the handler is called the
        // way a real selection would call it.
        auto pick = [](auto& list, int item) {
            list.SetSelectedIndex(item);
            list.GetEventsHandler()->OnSelectionChanged(item);
            list.GetEventsHandler()->OnSelectionEndOk();
        };
        // Item 3 of the count list stands for two inputs. The count is chosen first, then the
        // channel of each input.
        pick(window.GetInputCountList(), 3);
        // List items lie one above the channel index: item 2 gives input 0 the host's channel 1,
        // and item 1 gives input 1 channel 0, which is the crossing checked below.
        window.GetInputChannelList(0).SetSelectedIndex(2);
        window.OnInputChannelChosen(0);
        window.GetInputChannelList(1).SetSelectedIndex(1);
        window.OnInputChannelChosen(1);
        window.GetOkButton().Click();
        Win::Injector::Pump();
        return window.GetResult();
    });
    // Kept for comparison only and not dereferenced after the reload, which may have released it.
    Audio::PluginHost::IPluginRef* before = Value().GetPluginRef();
    action->GetAudioIO().ShowAudioIOWindow();
    EXPECT_NE(Value().GetPluginRef(), before);
    EXPECT_EQ(Value().GetIOMap().GetInputsCount(), 2);
    EXPECT_EQ(Value().GetIOMap().GetInputChannel(0), 1);
    EXPECT_EQ(Value().GetIOMap().GetInputChannel(1), 0);
    EXPECT_NE(action->GetHostedPlugin(), nullptr);

    // "Auto Scale Plugin Window" is offered on a DPI-aware thread only; choosing it reloads the plug-in scaled.
    Menu([](GUI::CPopupMenu& popup) {
        const MenuText top = LinesOf(popup);
        EXPECT_EQ(std::find(top.begin(), top.end(), "Auto Scale Plugin Window"), top.end());
    });
    // The awareness lasts until the end of the test, so both menus below are built under it.
    GuiTest::CDpiScope aware(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 96);
    Menu([](GUI::CPopupMenu& popup) {
        const MenuText top = LinesOf(popup);
        ASSERT_GE(top.size(), 2u);
        EXPECT_EQ(top[top.size() - 2], "-");
        EXPECT_EQ(top.back(), "Auto Scale Plugin Window");
        Choose(popup, {"Auto Scale Plugin Window"});
    });
    // Asked of the property again, because the reload put a new value in place of the old one.
    const auto* scaling = static_cast<const Audio::PluginHost::IPluginEditorScaling*>(
        property.GetValue().GetInterface(Audio::PluginHost::IPluginEditorScaling::InterfaceId));
    ASSERT_NE(scaling, nullptr);
    EXPECT_TRUE(scaling->GetAutoScaleEditor());
    EXPECT_EQ(Value().GetIOMap().GetInputChannel(0), 1) << "the reload keeps the routing";
    Menu([](GUI::CPopupMenu& popup) { EXPECT_EQ(LinesOf(popup).back(), "Auto Scale Plugin Window [x]"); });
    EXPECT_TRUE(boxes.boxes.empty());
}

// Captures twice next to an existing file, to show that numbering avoids names in use, goes up by
// one, and leaves the older file as it was.
TEST_F(VSTHostActionTest, ImpulseCapturesLandInNumberedFilesOfTheDocumentsFolder)
{
    if (!Installed())
        GTEST_SKIP() << "lsp-plugins-vst missing";
    LoadEqualizer();
    // A capture of an earlier session stays.
    std::filesystem::create_directories(Documents());
    // Takes number 1 with a recognizable text, so overwriting it would show both in the name and
    // in the contents.
    std::ofstream(Documents() / "IRCapture1.wav") << "earlier";
    Audio::PluginHost::CCapturePluginAsImpulseAction& capture = action->GetImpulseCapture();
    capture.Execute();
    // Copied into a string before the second capture changes what GetLastCapture reports.
    const std::string first = capture.GetLastCapture();
    capture.Execute();
    const std::string second = capture.GetLastCapture();
    EXPECT_EQ(std::filesystem::path(first).parent_path(), Documents());
    const std::string name1 = std::filesystem::path(first).filename().string();
    const std::string name2 = std::filesystem::path(second).filename().string();
    ASSERT_EQ(name1.rfind("IRCapture", 0), 0u) << name1;
    EXPECT_NE(name1, "IRCapture1.wav");
    // "IRCapture" has 9 letters, so the number starts at index 9, and stoi stops at the dot:
    // "IRCapture2.wav" gives 2, and the next file must give 3.
    EXPECT_EQ(std::stoi(name2.substr(9)), std::stoi(name1.substr(9)) + 1);
    std::ifstream earlier(Documents() / "IRCapture1.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
    for (const std::string& path : {first, second}) {
        std::ifstream file(path, std::ios::binary);
        // 44 bytes are the size of a plain WAV header. A shorter file leaves zeros in the string
        // and fails the checks below. The format tag is at offset 20, low byte first.
        std::string header(44, '\0');
        file.read(header.data(), 44);
        EXPECT_EQ(header.substr(0, 4), "RIFF") << path;
        EXPECT_EQ(header.substr(8, 4), "WAVE") << path;
        // IEEE float samples.
        EXPECT_EQ(static_cast<unsigned char>(header[20]), 3u) << path;
    }
}

} // namespace
} // namespace Tessik::Tests
