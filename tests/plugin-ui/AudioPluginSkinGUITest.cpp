// The plug-in's skin editor in a plain window of the layer: the skin's size, a second parent and a reopen
// without reading the skin again, the fallback chain with its messages and dialog, the saved GUI state with
// its placeholders, contexts and the folders a restored skin may come from, a state read on another thread, a
// user skin's persistent sub-skin keeping its value from one editor to the next, and a sub-skin reloaded while
// one of its controls is held ending the gesture.
#include "tests/platform/win/ScriptedMessageBoxes.h"
#include "tests/plugin-ui/SkinGUIFixture.h"

#include "datamodel/CaptureParam.h"
#include "platform/win/InputInjector.h"
#include "plugin-ui/PluginUIStartup.h"
#include "plugin/DataFolders.h"
#include "plugin/PluginReports.h"
#include "skin/bindings/GUISubSkinWidget.h"
#include "skin/model/CustomAction.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinModel.h"

#include <limits>
#include <thread>
#include <utility>

namespace {

TEST_F(AudioPluginSkinGUITest, TheDefaultSkinOpensAtItsSizeAndMovesOrReopensWithoutBeingReadAgain)
{
    Write("Skins/default.xml", Skin(320, 200));
    Connect();
    EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), paths.GetDefaultSkinFilePath());
    EXPECT_EQ(gui->GetWindow(), nullptr) << "connecting makes no window";
    EXPECT_FALSE(gui->Open(nullptr));
    CCounter sized;
    gui->GetSizeChangedEvent()->AddListener(&sized);
    ASSERT_TRUE(gui->Open(parent));
    EXPECT_EQ(Size(), Core::C2DSize(320, 200));
    EXPECT_EQ(ParentOfEditor(), parent);
    EXPECT_GE(sized.count, 1);

    // Read again, the file would give another size.
    Write("Skins/default.xml", Skin(500, 100));
    ASSERT_TRUE(gui->Open(other));
    EXPECT_EQ(ParentOfEditor(), other);
    EXPECT_EQ(Size(), Core::C2DSize(320, 200));
    gui->Close();
    EXPECT_EQ(gui->GetWindow(), nullptr);
    ASSERT_TRUE(gui->Open(parent));
    EXPECT_EQ(Size(), Core::C2DSize(320, 200));
    EXPECT_TRUE(boxes.boxes.empty());
    gui->GetSizeChangedEvent()->RemoveListener(&sized);
}

// Open runs inside the host's call, and so does the idle that shows what the load reported: one box that does
// not wait for the user and no file dialog; without any skin the editor is empty, at the size the host is told.
TEST_F(AudioPluginSkinGUITest, AFailingSkinIsReportedAtTheIdleWithoutWaitingAndWithoutAnyTheEditorIsEmpty)
{
    ScriptedMessageBoxes layerBoxes;
    Connect();
    ASSERT_TRUE(gui->Open(parent)) << "the editor opens, empty when every skin failed";
    EXPECT_NE(gui->GetWindow(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(layerBoxes.shown.empty());
    gui->OnEditorIdle();
    gui->OnEditorIdle();
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(layerBoxes.shown.size(), 1u);
    EXPECT_TRUE(layerBoxes.shown[0].modeless);
    EXPECT_EQ(layerBoxes.shown[0].caption, "Error");
    EXPECT_EQ(layerBoxes.shown[0].text, Plugin::CAudioPluginSkinGUI::kFactoryErrorText);
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_EQ(Size(),
              Core::C2DSize(Plugin::CAudioPluginSkinGUI::kFallbackWidth, Plugin::CAudioPluginSkinGUI::kFallbackHeight));
}

TEST_F(AudioPluginSkinGUITest, TheStateKeepsAPresetSkinBesideTheSkinsFoldersAndAPresetNeverChangesTheZoom)
{
    Write("Skins/default.xml", Skin(320, 200));
    Write("Skins/factory.xml", Skin(100, 50));
    Write("User/Skins/mine.xml", Skin(150, 90));
    Connect();
    struct Case
    {
        std::string stored;
        std::string resolved;
        std::string written;
    } const cases[] = {
        {"%FACTORY_SKINS_PATH%/factory.xml", tree.Path("Skins/factory.xml"), "%FACTORY_SKINS_PATH%/factory.xml"},
        {"%USER_SKINS_PATH%/mine.xml", tree.Path("User/Skins/mine.xml"), "%USER_SKINS_PATH%/mine.xml"},
        {"Skins/../User/Skins/mine.xml", tree.Path("User/Skins/mine.xml"), "%USER_SKINS_PATH%/mine.xml"},
    };
    for (const Case& c : cases) {
        Restore({{"skinFile", c.stored}}, false, 1.25);
        EXPECT_FALSE(gui->GetSkinChoice().IsUsingGlobalSkin()) << c.stored;
        EXPECT_EQ(gui->GetSkinChoice().GetSkinFile(), c.resolved);
        EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.25);
        EXPECT_TRUE(gui->GetModifiedTracking().IsModified());
        CMemDataObject written;
        ASSERT_TRUE(gui->Serialize(written));
        char* text = nullptr;
        ASSERT_TRUE(written.ReadString("skinFile", text));
        EXPECT_EQ(std::string(text), c.written);
        delete[] text;
        double zoom = 0;
        EXPECT_TRUE(written.ReadDouble("skinZoom", &zoom));
        EXPECT_EQ(zoom, 1.25);
    }

    // A preset keeps the zoom, and its state is written without one.
    Restore({{"skinFile", "%USER_SKINS_PATH%/mine.xml"}}, false, 2.0, "Preset");
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.25);
    Tessik::Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    CMemDataObject written(&preset);
    gui->Serialize(written);
    double zoom = 0;
    EXPECT_FALSE(written.ReadDouble("skinZoom", &zoom));

    // A project or preset naming a skin elsewhere gets the global skin: skins run scripts.
    for (const std::string& outside : {std::string("/tmp/elsewhere.xml"), std::string("../../elsewhere.xml")}) {
        Restore({{"skinFile", outside}}, false, 1.0);
        EXPECT_TRUE(gui->GetSkinChoice().IsUsingGlobalSkin()) << outside;
        EXPECT_STREQ(gui->GetSkinChoice().GetSkinFile(), paths.GetDefaultSkinFilePath()) << outside;
    }
}

// A project that stored a zoom no editor can show opens at the nearest one it can, and saves that.
TEST_F(AudioPluginSkinGUITest, AStoredZoomIsReadWithinTheZoomLimits)
{
    Write("Skins/default.xml", Skin(320, 200));
    Connect();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> cases[] = {{0, 0.7}, {-1, 0.7}, {nan, 1.0}, {-inf, 1.0}, {inf, 1.0},
                                               {4, 2.0}, {50, 2.0}, {1.5, 1.5}, {0.7, 0.7},  {2.0, 2.0}};
    for (const auto& [stored, read] : cases) {
        Restore({}, true, stored);
        EXPECT_EQ(gui->GetSkinChoice().GetZoom(), read) << stored;
        CMemDataObject written;
        gui->Serialize(written);
        double zoom = 0;
        EXPECT_TRUE(written.ReadDouble("skinZoom", &zoom));
        EXPECT_EQ(zoom, read) << stored;
    }
    gui->GetSkinChoice().SetZoomPercent(nan);
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.0);
}

TEST_F(AudioPluginSkinGUITest, AStateReadOnAnotherThreadIsAppliedOnTheWindowsThreadAndAZoomReloads)
{
    Write("Skins/default.xml", Skin(320, 200));
    Connect();
    ASSERT_TRUE(gui->Open(parent));
    std::thread([this] { Restore({}, true, 1.5); }).join();
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.0) << "nothing changes off the window's thread";
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified());
    Pump();
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.5);
    EXPECT_TRUE(gui->GetModifiedTracking().IsModified());
    EXPECT_TRUE(gui->GetSkinWidget()->IsLoaded(gui->GetSkinChoice().GetSkinFile(), 1.5)) << "reloaded at the new zoom";
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace

namespace {

TEST_F(AudioPluginSkinGUITest, SaveWritesUserPresetsAndAFileFromElsewhereOnlyOnceTheUserChoseIt)
{
    CRecordingPresets presets;
    connections.presets = &presets;
    Connect();
    const std::string outside = "/tmp/project-folder/settings.preset";
    struct Case
    {
        std::string current;
        bool saveEnabled;
        std::vector<std::string> answers;
        std::vector<std::string> saved;
        std::size_t dialogs;
    } const cases[] = {
        {tree.Path("Presets/Factory.preset"), false, {}, {}, 0},
        {tree.Path("User/Presets/Mine.preset"), true, {}, {tree.Path("User/Presets/Mine.preset")}, 0},
        // Named by a project: the user is asked, and cancelling writes nothing.
        {outside, true, {""}, {}, 1},
        {outside, true, {outside}, {outside}, 1},
    };
    for (const Case& c : cases) {
        presets.current = c.current;
        presets.saved.clear();
        dialogs.titles.clear();
        dialogs.answers = c.answers;
        gui->GetPresets().GetState().RefreshPresetState();
        gui->GetModifiedTracking().SetModified(true);
        EXPECT_EQ(gui->GetPresets().IsSaveEnabled(), c.saveEnabled) << c.current;
        EXPECT_EQ(gui->GetPresets().SavePreset(), !c.saved.empty()) << c.current;
        EXPECT_EQ(presets.saved, c.saved) << c.current;
        EXPECT_EQ(dialogs.titles.size(), c.dialogs) << c.current;
        EXPECT_EQ(gui->GetModifiedTracking().IsModified(), c.saved.empty()) << c.current;
    }
    // Chosen in this session: saved again without asking.
    presets.saved.clear();
    dialogs.titles.clear();
    EXPECT_TRUE(gui->GetPresets().SavePreset());
    EXPECT_EQ(presets.saved, std::vector<std::string>{outside});
    EXPECT_TRUE(dialogs.titles.empty());
    EXPECT_STREQ(gui->GetPresets().GetState().GetRelativePresetPath(), "");
    EXPECT_STREQ(gui->GetPresets().GetState().GetCurrentPresetName(), "Mine");
}

TEST_F(AudioPluginSkinGUITest, AFailedLoadOrSaveKeepsTheModifiedFlag)
{
    CRecordingPresets presets;
    presets.current = tree.Path("User/Presets/Mine.preset");
    connections.presets = &presets;
    Connect();
    gui->GetPresets().GetState().RefreshPresetState();
    for (const bool succeed : {false, true}) {
        presets.succeed = succeed;
        boxes.boxes.clear();
        gui->GetModifiedTracking().SetModified(true);
        EXPECT_EQ(gui->GetPresets().LoadPresetFile(presets.current.c_str(), nullptr), succeed);
        EXPECT_EQ(gui->GetModifiedTracking().IsModified(), !succeed) << "load, succeed " << succeed;
        gui->GetModifiedTracking().SetModified(true);
        EXPECT_EQ(gui->GetPresets().SavePreset(), succeed);
        EXPECT_EQ(gui->GetModifiedTracking().IsModified(), !succeed) << "save, succeed " << succeed;
        ASSERT_EQ(boxes.boxes.size(), succeed ? 0u : 1u);
        if (!succeed) {
            EXPECT_EQ(boxes.boxes[0].text, "Could not save preset file.");
            EXPECT_EQ(boxes.boxes[0].caption, "Save Preset Error");
        }
    }

    // The box of a failed load says why the presets manager refused the file, and only for that load.
    presets.succeed = false;
    const std::string refused = "The preset 'Mine.preset' was not loaded: its root element is not \"Preset\"";
    for (const std::string& reason : {refused, std::string()}) {
        presets.refusal = reason;
        boxes.boxes.clear();
        EXPECT_FALSE(gui->GetPresets().RevertPreset());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Load Preset Error");
        EXPECT_EQ(boxes.boxes[0].text,
                  "Could not load preset file." + (reason.empty() ? std::string() : "\n\n" + reason));
        EXPECT_EQ(presets.log, nullptr);
    }
}

} // namespace

namespace {

// What the plug-in refuses on its own while the editor is open (a preset a MIDI program change named, a restored
// value outside its range) reaches the user at the next idle, in the words of a failed load and in one box that does
// not wait for the user; what came before the editor opened does not.
TEST_F(AudioPluginSkinGUITest, ThePluginsOwnRefusalsAreShownAtTheIdleWhileTheEditorIsOpen)
{
    using Tessik::Core::IMessageLog;
    Write("Skins/default.xml", Skin(320, 200));
    Plugin::CPluginReports reports;
    connections.reports = &reports;
    Connect();
    reports.LogMessage(IMessageLog::Error, "The preset 'Old.preset' was not loaded: before the editor opened", 0);
    ScriptedMessageBoxes layerBoxes;
    ASSERT_TRUE(gui->Open(parent));
    gui->OnEditorIdle();
    EXPECT_TRUE(layerBoxes.shown.empty());

    const std::string preset = "The preset 'f2.preset' was not loaded: its root element is not \"Preset\"";
    const std::string value = "The restored value 50 of 'Gain' lies outside 0 to 10: it is limited to the range";
    reports.LogMessage(IMessageLog::Error, preset.c_str(), 0);
    reports.LogMessage(IMessageLog::Warning, value.c_str(), 0);
    reports.LogMessage(IMessageLog::Information, "not a refusal", 0);
    gui->OnEditorIdle();
    ASSERT_EQ(layerBoxes.shown.size(), 1u);
    EXPECT_TRUE(layerBoxes.shown[0].modeless);
    EXPECT_EQ(layerBoxes.shown[0].caption, "Load Preset Error");
    EXPECT_EQ(layerBoxes.shown[0].text,
              "Could not load preset file.\n\n" + preset + "\n\nThe restored state was corrected.\n\n" + value);
    gui->OnEditorIdle();
    EXPECT_EQ(layerBoxes.shown.size(), 1u) << "each once";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AudioPluginSkinGUITest, WithoutDataPathsASkinOfThePresetIsKeptRelativeToTheDataFolder)
{
    connections.dataPaths = nullptr;
    Connect();
    char* folder = nullptr;
    Tessik::AppEngine::GetModuleDataPath(folder);
    const std::string data(folder != nullptr ? folder : "");
    delete[] folder;
    ASSERT_FALSE(data.empty());
    const std::string inside = data + "/Skins/mine.xml";
    gui->GetSkinChoice().SetSkinForPreset(inside.c_str());
    CMemDataObject written;
    ASSERT_TRUE(gui->Serialize(written));
    char* text = nullptr;
    ASSERT_TRUE(written.ReadString("skinFile", text));
    EXPECT_STREQ(text, "Skins/mine.xml");
    delete[] text;

    // Read back, it lies in the data folder of the installation that reads it.
    gui->GetSkinChoice().SetSkinForPreset("/somewhere/else.xml");
    Restore({{"skinFile", "Skins/mine.xml"}}, false, 1.0);
    EXPECT_EQ(gui->GetSkinChoice().GetSkinFile(), inside);
}

} // namespace

namespace {

// An action type of a plug-in built on the framework.
class CNoopAction : public Tessik::AppEngine::CBaseCustomAction
{
public:
    void Execute() override {}
    bool Bind(Tessik::AppEngine::IAppModelConnect&) override { return true; }
    void Unbind() override {}
};

class CNoopActionFactory : public Tessik::AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CNoopActionFactory(); }
    Tessik::AppEngine::ICustomAction* CreateAction(const Tessik::Containers::IConstNamedAttributes&) override
    {
        return new CNoopAction();
    }
};

TEST_F(AudioPluginSkinGUITest, OtherHostsPlaceTheEditorSuspendItsModelAndAddActionTypes)
{
    Write("Skins/default.xml", "<SKIN width='200' height='100' show_messages='false'><MODEL>"
                               "<ACTION id='own' type='Noop'/></MODEL></SKIN>");
    Connect();
    Plugin::IPluginGUI& host = *gui;
    EXPECT_TRUE(gui->AddCustomActionFactory("Noop", new CNoopActionFactory(), true));
    EXPECT_FALSE(gui->AddCustomActionFactory("Noop", new CNoopActionFactory(), true)) << "the name is taken";
    ASSERT_TRUE(host.Open(parent));
    EXPECT_TRUE(gui->GetSkinWidget()->IsLoaded()) << "the skin's action type is known";
    EXPECT_STREQ(host.GetInfoText(), "");
    EXPECT_NE(host.GetChangedEvent(), nullptr);
    EXPECT_NE(host.GetSkinWidgetEvent(), nullptr);
    EXPECT_EQ(host.GetContentScaleFactor(), 1.0);

    host.SetBounds(Core::C2DRectangle(10, 20, 300, 150));
    // The parent window sits at the screen's origin.
    Win::RECT placed{};
    Win::GetWindowRect(static_cast<Win::HWND>(host.GetWindow()), &placed);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(Size(), Core::C2DSize(300, 150));

    Tessik::AppEngine::ISkinModel& model = gui->GetSkinWidget()->GetSkinUI().GetModel();
    host.SuspendSkinModel();
    EXPECT_FALSE(model.IsEnabled());
    host.ResumeSkinModel();
    EXPECT_TRUE(model.IsEnabled());
    // From another thread both wait for the window's thread.
    std::thread([&host] { host.SuspendSkinModel(); }).join();
    Pump();
    EXPECT_FALSE(model.IsEnabled());
    std::thread([&host] { host.ResumeSkinModel(); }).join();
    Pump();
    EXPECT_TRUE(model.IsEnabled());

    EXPECT_TRUE(host.SetScaleFactor(1.5));
    EXPECT_EQ(host.GetContentScaleFactor(), 1.5);
}

} // namespace

namespace {

Tessik::AppEngine::CGUISubSkinLightWidget* FindSubSkin(Tessik::GUI::ILightWidget& widget)
{
    if (auto* sub = dynamic_cast<Tessik::AppEngine::CGUISubSkinLightWidget*>(&widget))
        return sub;
    std::unique_ptr<Tessik::Containers::I2WaysIterator<Tessik::GUI::ILightWidget*>> it(widget.CreateChildrenIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* found = FindSubSkin(*it->GetValue()))
            return found;
    return nullptr;
}

struct CLines : Tessik::Core::IMessageLog
{
    void LogMessage(int type, const char* text, int) override
    {
        if (type == Error)
            errors.emplace_back(text);
    }
    std::vector<std::string> errors;
};

// The user's skin chosen in the editor, its sub-skin's value changed, the editor's state saved and read by the
// next editor: the value is back.
TEST_F(AudioPluginSkinGUITest, APersistentSubSkinsValueSurvivesAReloadOfTheEditor)
{
    Plugin::AddSkinElementFamilies(Tessik::AppEngine::CSkinUIVocabulary::GetDefault());
    Write("Skins/default.xml", Skin(200, 100));
    Write("User/Skins/inner.xml",
          "<SKIN><MODEL><PARAM id='a' max='10'/><PERSISTENT_PARAMS param_ids='a'/></MODEL></SKIN>");
    // The sub-skin from a file, and the same sub-skin inline: a reset to the default keeps the kind of source.
    const char* const sources[] = {
        "src='inner.xml'",
        "innerTUIML=\"&lt;SKIN&gt;&lt;MODEL&gt;&lt;PARAM id='a' max='10'/&gt;&lt;PERSISTENT_PARAMS param_ids='a'/&gt;"
        "&lt;/MODEL&gt;&lt;/SKIN&gt;\""};
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        Write("User/Skins/outer.xml", std::string("<SKIN width='200' height='100' show_messages='false'>"
                                                  "<TUIML_WIDGET id='s' persistent='true' width='50' height='50' ") +
                                          source + "/></SKIN>");
        CLines log;
        const auto innerValue = [&]() -> Tessik::DataModel::Objects::TICaptureParam* {
            Tessik::AppEngine::CGUISkinWidget* skin = gui->GetSkinWidget();
            Tessik::AppEngine::CGUISubSkinLightWidget* sub =
                skin != nullptr ? FindSubSkin(*skin->GetLightWidget()) : nullptr;
            return sub != nullptr
                       ? Tessik::AppEngine::GetParam(sub->GetSkinUI().GetModel().GetExposedObjects(), "a", false)
                       : nullptr;
        };
        Connect();
        gui->SetSkinReportLog(&log);
        ASSERT_TRUE(gui->Open(parent));
        gui->GetSkinChoice().SelectSkin(tree.Path("User/Skins/outer.xml").c_str());
        ASSERT_EQ(log.errors, std::vector<std::string>{});
        ASSERT_NE(innerValue(), nullptr);
        innerValue()->SetValue(7);
        CMemDataObject written;
        ASSERT_TRUE(gui->Serialize(written));
        gui->Close();

        Connect();
        gui->SetSkinReportLog(&log);
        ASSERT_TRUE(gui->DeSerialize(written));
        ASSERT_TRUE(gui->Open(parent));
        EXPECT_EQ(log.errors, std::vector<std::string>{});
        ASSERT_NE(innerValue(), nullptr);
        EXPECT_EQ(innerValue()->GetValue(), 7);
        gui->Close();
        gui.reset();
    }
}

} // namespace

namespace {

// The plug-in's one input, the gain its skins bind to.
struct CGainInput
{
    CGainInput()
    {
        dynamic_cast<Tessik::DataModel::Objects::CCaptureParam&>(inputs.Get(0))
            .GetWritableInfo()
            .CopyFrom(Tessik::DataModel::Objects::CParamInfo(2, 0, 1, 0, "Gain"));
    }
    Tessik::CoreUtilities::TCollection<Tessik::DataModel::Objects::CCaptureParam,
                                       Tessik::DataModel::Objects::TICaptureParam>
        inputs{1};
};

struct CEnded : Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// A user skin chosen in the editor holds a sub-skin whose knob is the plug-in's gain. The knob is pressed, and
// the sub-skin reloads while the knob is still held: the gesture ends with the sub-skin (the editor's undo
// step), so a state the host restores next, which the editor applies on its own thread after the host's call,
// leaves the preset unmarked.
TEST_F(AudioPluginSkinGUITest, ASubSkinReloadedWhileItsControlIsHeldEndsTheGestureSoTheNextRestoreIsNoEdit)
{
    namespace Injector = Win::Injector;
    Plugin::AddSkinElementFamilies(Tessik::AppEngine::CSkinUIVocabulary::GetDefault());
    CGainInput gain;
    connections.inputParams = &gain.inputs;
    CRecordingPresets presets;
    presets.current = tree.Path("User/Presets/Mine.preset");
    connections.presets = &presets;
    // The editor goes before what it was given.
    struct CClosed
    {
        std::unique_ptr<Plugin::CAudioPluginSkinGUI>& gui;
        ~CClosed() { gui.reset(); }
    } closed{gui};
    Write("Skins/default.xml", Skin(200, 100));
    const std::string knob = "&lt;SKIN width='100' height='100'&gt;&lt;INVISIBLE_PARAM_KNOB param_id='dsp.input0' "
                             "width='100' height='100'/&gt;&lt;/SKIN&gt;";
    // A value of the skin's own that the state keeps, and the sub-skin's source, an object of the skin's that
    // the text shows.
    Write("User/Skins/held.xml", "<SKIN width='200' height='100' show_messages='false'><MODEL><PARAM id='look' "
                                 "max='10'/><PERSISTENT_PARAMS param_ids='look'/></MODEL>"
                                 "<TUIML_WIDGET id='s' width='100' height='100' innerTUIML=\"" +
                                     knob + "\"/><TEXT string_id='s.innerTUIML' width='1' height='1'/></SKIN>");
    CLines log;
    Connect();
    gui->SetSkinReportLog(&log);
    // The second host window is the one on top, where the pointer lands.
    ASSERT_TRUE(gui->Open(other));
    gui->GetSkinChoice().SelectSkin(tree.Path("User/Skins/held.xml").c_str());
    ASSERT_EQ(log.errors, std::vector<std::string>{});
    Tessik::AppEngine::CGUISkinWidget* skin = gui->GetSkinWidget();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(FindSubSkin(*skin->GetLightWidget()), nullptr);
    const Tessik::AppEngine::IConstAppObjectsDictionary& objects = skin->GetSkinUI().GetModel().GetExposedObjects();
    auto* source = Tessik::AppEngine::GetString(objects, "s.innerTUIML", false);
    auto* look = Tessik::AppEngine::GetParam(objects, "look", false);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(gui->GetPresets().LoadPresetFile(presets.current.c_str(), nullptr));
    ASSERT_FALSE(gui->GetModifiedTracking().IsModified());
    CMemDataObject saved;
    ASSERT_TRUE(gui->Serialize(saved));
    look->SetValue(3);
    ASSERT_FALSE(gui->GetModifiedTracking().IsModified()) << "a change no gesture makes";
    CEnded ended;
    skin->GetSkinData().GetEndCaptureEvent().AddListener(&ended);

    // The skin centres the sub-skin.
    Injector::MoveMouse(100, 50);
    Injector::PressButton();
    ASSERT_TRUE(skin->GetSkinData().IsCaptured()) << "the press is a gesture of the editor's skin";
    // Another inner skin, the same knob on its own place.
    source->SetValue("<SKIN width='100' height='100'><INVISIBLE_PARAM_KNOB param_id='dsp.input0' width='90' "
                     "height='90'/></SKIN>");
    Pump();
    ASSERT_NE(FindSubSkin(*skin->GetLightWidget()), nullptr);
    EXPECT_FALSE(skin->GetSkinData().IsCaptured()) << "the reload ended the gesture";
    EXPECT_EQ(ended.count, 1) << "the end of the gesture, the editor's undo step";
    Injector::ReleaseButton();
    Pump();
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified()) << "the gesture changed nothing";

    // The host's restore, framed as the plug-in frames it, on the host's thread.
    std::thread([this, &saved] {
        gui->BeginStateLoad();
        gui->DeSerialize(saved);
        gui->EndStateLoad();
    }).join();
    Pump();
    EXPECT_EQ(look->GetValue(), 0) << "the state is back";
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified()) << "a restore is no edit of the user's";
    skin->GetSkinData().GetEndCaptureEvent().RemoveListener(&ended);
    EXPECT_EQ(log.errors, std::vector<std::string>{});
}

} // namespace
