// The editor's own objects and actions in its skins: made only for what a skin uses, the zoom and the preset
// objects, the "LoadPresetFile" action, the about box and message, the preset clipboard, the undo states of a
// skin choice and what the layers above add (hosting action types, custom widgets).
#include "tests/plugin-ui/SkinGUIFixture.h"

#include "core/Clipboard.h"
#include "core/DynamicObject.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "dsp/FilterProductInfo.h"
#include "graphics/GuiPainting.h"
#include "plugin-ui/AudioPluginSkinGUISettings.h"
#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/PluginGUIExtensions.h"
#include "plugin-ui/PluginSettingsDialog.h"
#include "plugin/HistoryManager.h"
#include "plugin/MIDIController.h"
#include "tests/platform/win/ShellTestSupport.h"

#include <algorithm>

namespace {

using Tessik::DataModel::Objects::IConstAction;
using Tessik::DataModel::Objects::TICaptureParam;
using Tessik::DataModel::Objects::TICaptureString;

// Counts undo states and reports a step back as possible once there is one, which is what enables
// the menu's Undo entry in the skin choice test. StepBack does nothing, so the count never goes
// down.
class CCountingHistory : public Tessik::Serialization::IHistoryManager
{
public:
    bool CanStepForward() const override { return false; }
    bool CanStepBack() const override { return pushes > 0; }
    void StepForward() override {}
    void StepBack() override {}
    void PushState() override { ++pushes; }
    void UpdateCurrentState() override {}
    void Clear() override {}
    bool IsApplyingState() const override { return false; }
    Core::IEventProvider& GetCanStepForwardChangedEvent() override { return m_forward; }
    Core::IEventProvider& GetCanStepBackChangedEvent() override { return m_back; }
    int pushes = 0;

private:
    Core::CEventProvider m_forward;
    Core::CEventProvider m_back;
};

// Builds a small skin that asks for the objects in ids, separated by semicolons, and places
// further elements from inside after that request. "gui.zoom;Undo" asks for two objects; an empty
// text asks for none.
std::string SkinUsing(const std::string& ids, const std::string& inside = "")
{
    return "<SKIN width='200' height='100' show_messages='false'><REQUIRED_OBJECTS object_ids='" + ids + "'/>" +
           inside + "</SKIN>";
}

class PluginGUIObjectsTest : public AudioPluginSkinGUITest
{
protected:
    // Set before a test body runs, so the history is in place when OpenWith connects the editor.
    PluginGUIObjectsTest() { connections.history = &history; }
    // The editor goes before the plug-in objects it was connected to.
    ~PluginGUIObjectsTest() override { gui.reset(); }
    // Looks the object up in the model of the skin that is loaded now. A result is good only until
    // the next reload and has to be fetched again after it.
    Tessik::Runtime::IDynamicObject* Object(const char* id) const
    {
        return gui->GetSkinWidget()->GetSkinData().GetModel().GetExposedObjects().GetObject(id);
    }
    // Null means either that the skin has no such object or that the object lacks the interface
    // asked for, so a test has to check the result before using it.
    template <class T>
    T* Typed(const char* id) const
    {
        Tessik::Runtime::IDynamicObject* object = Object(id);
        return object != nullptr ? Tessik::Runtime::GetInterfaceOf<T>(*object) : nullptr;
    }
    // The skin is written first, because opening the editor loads it. The assertions return from
    // this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void OpenWith(const std::string& skin)
    {
        Write("Skins/default.xml", skin);
        Connect();
        ASSERT_TRUE(gui->Open(parent));
        ASSERT_TRUE(gui->GetSkinWidget()->IsLoaded()) << "the skin loads";
    }

    // Members of this derived fixture are destroyed before those of its base, which holds the
    // editor. That is why the destructor resets the editor by hand.
    CRecordingPresets presets;
    CCountingHistory history;
};

TEST_F(PluginGUIObjectsTest, OnlyTheIdentifiersTheSkinUsesAreMadeAndPresetRowsNeedAPresetsManager)
{
    // Each case is checked against this whole list, so an object made without being asked for
    // fails the test just as a missing one does.
    const std::vector<std::string> all = {
        "OpenMenu",           "NextPreset",          "PreviousPreset", "gui.zoom",  "current_preset.name",
        "NextPreset.enabled", "RevertCurrentPreset", "Undo",           "gui.Reload"};
    struct Case
    {
        std::string used;
        bool withPresets;
        std::vector<std::string> made;
    } const cases[] = {
        {"NextPreset", true, {"NextPreset"}},
        {"NextPreset", false, {}},
        {"NextPreset;NextPreset.enabled;gui.zoom;current_preset.name;Undo",
         true,
         {"NextPreset", "NextPreset.enabled", "gui.zoom", "current_preset.name", "Undo"}},
        {"gui.zoom;current_preset.name;OpenMenu;gui.Reload", false, {"gui.zoom", "OpenMenu", "gui.Reload"}},
    };
    for (const Case& c : cases) {
        // Without a presets manager the preset rows are not made even when the skin asks for them:
        // of gui.zoom, current_preset.name, OpenMenu and gui.Reload, only the name is left out.
        connections.presets = c.withPresets ? &presets : nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenWith(SkinUsing(c.used)));
        for (const std::string& id : all) {
            const bool made = std::find(c.made.begin(), c.made.end(), id) != c.made.end();
            EXPECT_EQ(Object(id.c_str()) != nullptr, made) << id << " for " << c.used;
        }
        // The next case starts from a new editor, so nothing made for this skin can answer for the
        // next one.
        gui.reset();
    }
}

TEST_F(PluginGUIObjectsTest, ZoomReadsInPercentAndAWrittenZoomReloadsTheSkinWithinItsRange)
{
    ASSERT_NO_FATAL_FAILURE(OpenWith(SkinUsing("gui.zoom")));
    TICaptureParam* zoom = Typed<TICaptureParam>("gui.zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetValue(), 100);
    EXPECT_EQ(zoom->GetInfo().GetMin(), 70);
    EXPECT_EQ(zoom->GetInfo().GetMax(), 200);
    // The choice changes at once, 150 percent becoming a factor of 1.5, while the reloaded skin is
    // looked for only after the pump has run the queued work.
    zoom->SetValue(150);
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 1.5);
    Pump();
    EXPECT_TRUE(gui->GetSkinWidget()->IsLoaded(gui->GetSkinChoice().GetSkinFile(), 1.5)) << "reloaded at the new zoom";
    EXPECT_EQ(history.pushes, 1) << "one undo state";
    // The reload made the objects again.
    zoom = Typed<TICaptureParam>("gui.zoom");
    ASSERT_NE(zoom, nullptr);
    // A value out of range is clamped, not refused: 500 percent becomes 2.0 and 10 percent becomes
    // 0.7, the same limits that the parameter reports as 200 and 70.
    gui->GetSkinChoice().SetZoomPercent(500);
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 2.0);
    gui->GetSkinChoice().SetZoomPercent(10);
    EXPECT_EQ(gui->GetSkinChoice().GetZoom(), 0.7);
}

TEST_F(PluginGUIObjectsTest, PresetObjectsFollowThePresetAndAnEnabledParameterFollowsItsAction)
{
    tree.Folder("User/Presets");
    Write("User/Presets/Mine.preset", "x");
    // The current preset is set before the editor opens, so the objects have to pick it up when
    // they are made and not from a later change.
    presets.current = tree.Path("User/Presets/Mine.preset");
    connections.presets = &presets;
    ASSERT_NO_FATAL_FAILURE(
        OpenWith(SkinUsing("current_preset.name;current_preset.path;current_preset.absolute_path;"
                           "current_preset.modified;RevertCurrentPreset;RevertCurrentPreset.enabled")));
    auto* name = Typed<Tessik::DataModel::Objects::TIConstCaptureString>("current_preset.name");
    auto* relative = Typed<TICaptureString>("current_preset.path");
    auto* modified = Typed<Tessik::DataModel::Objects::TIConstCaptureParam>("current_preset.modified");
    auto* revert = Typed<Tessik::DataModel::Objects::TIConstCaptureParam>("RevertCurrentPreset.enabled");
    ASSERT_TRUE(name != nullptr && relative != nullptr && modified != nullptr && revert != nullptr);
    EXPECT_STREQ(name->GetValue(), "Mine");
    EXPECT_STREQ(name->GetInfo().GetDefault(), "No Name");
    // The relative path starts below the presets folder, so User/Presets/Mine.preset reads
    // "Mine.preset".
    EXPECT_STREQ(relative->GetValue(), "Mine.preset");
    EXPECT_EQ(modified->GetValue(), 0);
    EXPECT_EQ(revert->GetValue(), 0) << "nothing to revert while unmodified";
    // One change of the flag reaches two objects, the modified parameter and the enabled parameter
    // of the revert action; both go from 0 to 1.
    gui->GetModifiedTracking().SetModified(true);
    EXPECT_EQ(modified->GetValue(), 1);
    EXPECT_EQ(revert->GetValue(), 1);

    // A path relative to the presets folders names the file of the user folder.
    Write("User/Presets/Other.preset", "x");
    CCounter pathChanged;
    gui->GetPresets().GetState().GetPresetPathChangedEvent().AddListener(&pathChanged);
    presets.name = "Other";
    // Writing the path loads the preset: "Other.preset" is found in the user folder, and its full
    // path becomes the manager's current file.
    relative->SetValue("Other.preset");
    EXPECT_EQ(presets.current, tree.Path("User/Presets/Other.preset"));
    EXPECT_STREQ(name->GetValue(), "Other");
    EXPECT_GE(pathChanged.count, 1);
    relative->SetValue("Missing.preset");
    EXPECT_EQ(presets.current, tree.Path("User/Presets/Other.preset")) << "a missing file changes nothing";
    gui->GetPresets().GetState().GetPresetPathChangedEvent().RemoveListener(&pathChanged);
}

TEST_F(PluginGUIObjectsTest, LoadPresetFileResolvesAgainstItsRootsAndLoadsOnceTheSkinEventIsOver)
{
    // This root stays without the song, so finding it takes the search on to the second root.
    tree.Folder("First");
    tree.Folder("Second");
    Write("Second/Song.preset", "x");
    connections.presets = &presets;
    const std::string roots = tree.Path("First") + ";" + tree.Path("Second");
    ASSERT_NO_FATAL_FAILURE(
        OpenWith(SkinUsing("", "<ACTION id='load' type='LoadPresetFile' file_path='Song.preset' root_path='" + roots +
                                   "' exposed='true'/><ACTION id='here' type='LoadPresetFile' file_path='" +
                                   tree.Path("First/Absolute.preset") + "' load_context='Project' exposed='true'/>")));
    // The required list is empty in this skin. Both actions are declared in the skin itself as
    // exposed and are found by their ids.
    IConstAction* load = Typed<IConstAction>("load");
    IConstAction* here = Typed<IConstAction>("here");
    ASSERT_TRUE(load != nullptr && here != nullptr);
    // Marked first, so that a clear flag at the end can only come from a load.
    gui->GetModifiedTracking().SetModified(true);
    load->Execute();
    EXPECT_TRUE(presets.loaded.empty()) << "queued, not run inside the skin's event";
    Pump();
    here->Execute();
    Pump();
    // Each entry joins the file and its load context: the action without load_context loads as
    // "Preset", the other as "Project". The absolute path is used as it stands, without a root,
    // and is passed on although the test never writes that file.
    EXPECT_EQ(presets.loaded, (std::vector<std::string>{tree.Path("Second/Song.preset") + "|Preset",
                                                        tree.Path("First/Absolute.preset") + "|Project"}));
    EXPECT_FALSE(gui->GetModifiedTracking().IsModified()) << "a framed load";
}

// "Next Preset" pressed during a gesture of the skin (a button that acts on its press): its queued call runs
// while the gesture is still held, and the gesture ends after the call, not at the release. Deleting the editor
// with a run still queued ends nothing on a skin that is gone.
TEST_F(PluginGUIObjectsTest, AnActionStartedDuringAGestureRunsWhileTheGestureIsHeld)
{
    struct COrder : Core::INotify
    {
        void Notify() override { events.push_back("end"); }
        std::vector<std::string> events;
    } order;
    // Writes into the same list as the end-of-gesture listener, so the step and the end stand in
    // the order in which they happened.
    struct CRecordedStep : CRecordingPresets
    {
        explicit CRecordedStep(std::vector<std::string>& events) : m_events(events) {}
        void NextPreset() override { m_events.push_back("step"); }

    private:
        std::vector<std::string>& m_events;
    } stepping(order.events);
    connections.presets = &stepping;
    ASSERT_NO_FATAL_FAILURE(OpenWith(SkinUsing("NextPreset")));
    Tessik::AppEngine::CGUISkinData& skin = gui->GetSkinWidget()->GetSkinData();
    IConstAction* next = Typed<IConstAction>("NextPreset");
    ASSERT_NE(next, nullptr);
    skin.GetEndCaptureEvent().AddListener(&order);

    skin.BeginCapture();
    next->Execute();
    skin.EndCapture();
    EXPECT_TRUE(skin.IsCaptured()) << "the queued call still belongs to the gesture";
    Pump();
    EXPECT_FALSE(skin.IsCaptured());
    EXPECT_EQ(order.events, (std::vector<std::string>{"step", "end"}));
    skin.GetEndCaptureEvent().RemoveListener(&order);

    // The same start, but without a pump, so the step is still queued when the editor is deleted.
    // The listener has been taken off already, so nothing is added to the list; the test only asks
    // that the deletion goes through.
    skin.BeginCapture();
    next->Execute();
    skin.EndCapture();
    gui.reset();
}

TEST_F(PluginGUIObjectsTest, TheAboutMessageNamesTheProductTheSkinAndTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenWith("<SKIN width='50' height='50' name='Dark' author='Someone' show_messages='false'/>"));
    std::string caption;
    std::string text;
    // No product is connected yet, so the message falls back to "This Plug-in". Once there is a
    // product, its name, version and maker take that place.
    gui->GetHelp().GetAboutMessage(caption, text);
    EXPECT_EQ(caption, "About This Plug-in");
    // A search backwards from position 0 can match only at the very start, so this compares the
    // beginning and leaves the engine's version after it open.
    EXPECT_EQ(text.rfind("This Plug-in\nSkin: Dark\nSkin design: Someone\nTUIML engine version: ", 0), 0u) << text;

    Tessik::Audio::DSP::CFilterProductInfo product("Maker", "Analyzer", "2.1", "Copyright Maker", "", 3, "");
    connections.productInfo = &product;
    connections.options.skinChoiceAllowed = false;
    // Connecting again hands the product and the changed option to the editor that is already
    // open, and the message changes without opening it anew.
    Connect();
    gui->GetHelp().GetAboutMessage(caption, text);
    EXPECT_EQ(caption, "About Analyzer");
    EXPECT_EQ(text.rfind("Analyzer (v2.1), by Maker\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("Copyright Maker"), std::string::npos);
    EXPECT_EQ(text.find("Skin:"), std::string::npos) << "no skin lines without the skin choice";

    // Without an about skin the message is shown.
    gui->GetHelp().DisplayAbout();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "About Analyzer");
}

// The plug-in's "skin choice allowed" option reaches the settings dialog: off, it offers no skin choice.
TEST_F(PluginGUIObjectsTest, TheSettingsDialogsOfferASkinChoiceOnlyWhenThePlugInAllowsIt)
{
    Plugin::CMIDIController midi(0, 0);
    connections.midiController = &midi;
    for (const bool allowed : {true, false}) {
        connections.options.skinChoiceAllowed = allowed;
        ASSERT_NO_FATAL_FAILURE(OpenWith(SkinUsing("")));
        ASSERT_NE(gui->GetSettings(), nullptr);
        std::vector<bool> offered;
        // The hook gets the dialog while it is open, notes the option and asks the window to
        // close. The message is posted, not sent, so the dialog's own loop handles it after the
        // hook has returned, and OpenPresetSettings can come back.
        gui->GetSettings()->GetCommands().SetDialogHook([&offered](Plugin::CPluginSettingsDialog& dialog) {
            offered.push_back(dialog.GetGeneralPane().IsSkinChoiceAllowed());
            Win::PostMessageW(dialog.GetWindowHandle(), Win::WM_CLOSE, 0, 0);
        });
        gui->GetSettings()->OpenPresetSettings();
        // Comparing the whole list also checks that the hook ran exactly once in this pass.
        EXPECT_EQ(offered, std::vector<bool>{allowed});
        gui.reset();
    }
}

// Closes the about box from inside its modal loop, the way a button of its skin would.
struct CCloseAbout : Core::ICommand
{
    explicit CCloseAbout(Plugin::CAudioPluginSkinGUI& editor) : gui(editor) {}
    void Execute() override
    {
        // The command runs from the box's modal loop, where there is a dialog to find. Without one
        // it returns early, the fields keep their defaults, and the expectations fail instead of
        // the command crashing.
        Tessik::AppEngine::CGUISkinAboutDialog* dialog = gui.GetHelp().GetAboutDialog();
        if (dialog == nullptr)
            return;
        title = dialog->GetTitle();
        // Asks for the file and the scale together, so the right skin at the wrong zoom does not
        // count.
        atEditorsScale = dialog->GetSkinWidget().IsLoaded(aboutFile.c_str(), editorsScale);
        skinName = dialog->GetSkinWidget().GetName();
        Core::C2DSize skin;
        dialog->GetSkinWidget().GetSize(skin);
        size = skin;
        const Win::HWND window = dialog->GetWindowHandle();
        // The loop has not painted yet.
        ShellTest::Inject::Pump();
        ShellTest::SavePicture({window}, picture);
        // Without a picture, centre stays 0 and the colour check fails. The point 120, 60 is the
        // middle of the 240 by 120 skin at normal zoom, the only run whose colour is checked.
        if (cairo_surface_t* shown = ShellTest::Picture(window))
            centre = ShellTest::Pixel(shown, 120, 60);
        Win::RECT box{}, editor{};
        Win::GetWindowRect(window, &box);
        Win::GetWindowRect(static_cast<Win::HWND>(gui.GetWindow()), &editor);
        // Half the sum of two opposite edges is a centre. A box from 400 to 640 and an editor from
        // 300 to 740 both have theirs at 520, so x would be 0.
        offCentre = Core::C2DPoint((box.left + box.right) / 2 - (editor.left + editor.right) / 2,
                                   (box.top + box.bottom) / 2 - (editor.top + editor.bottom) / 2);
        Win::RECT client{};
        Win::GetClientRect(window, &client);
        clientSize = Core::C2DSize(client.right - client.left, client.bottom - client.top);
        // The about skin declares no action of its own, so "CloseWindow" has to be offered by the
        // dialog.
        Tessik::Runtime::IDynamicObject* close =
            dialog->GetSkinWidget().GetSkinData().GetModel().GetExposedObjects().GetObject("CloseWindow");
        if (auto* action = close != nullptr ? Tessik::Runtime::GetInterfaceOf<IConstAction>(*close) : nullptr) {
            action->Execute();
            // Read straight after the action. True means that the closing is put off, so the
            // dialog and its skin still exist for the code that is returning from the call.
            openAfterClose = dialog->IsCreated();
        }
    }
    Plugin::CAudioPluginSkinGUI& gui;
    std::string title;
    std::string skinName;
    Core::C2DSize size;
    Core::C2DSize clientSize;
    // From the editor's centre to the box's.
    Core::C2DPoint offCentre;
    std::string picture = "about-box.png";
    std::string aboutFile;
    double editorsScale = 1.0;
    bool atEditorsScale = false;
    std::uint32_t centre = 0;
    bool openAfterClose = false;
};

TEST_F(PluginGUIObjectsTest, TheAboutSkinRunsModallyWithTheProductsConstantsAndClosesItselfAfterTheClick)
{
    // The painters, for the picture and its pixels.
    Tessik::Graphics::InstallGuiPainting();
    tree.Folder("About");
    Write("About/about.xml",
          "<SKIN width='240' height='120' background_color='#203048' name='$SOFTWARE_NAME$ $SKIN_AUTHOR$' "
          "show_messages='false'/>");
    paths.about = tree.Path("About/about.xml");
    Tessik::Audio::DSP::CFilterProductInfo product("Maker", "Analyzer", "2.1", "Copyright Maker", "", 3, "");
    connections.productInfo = &product;
    ASSERT_NO_FATAL_FAILURE(OpenWith(Skin(100, 50)));
    // Away from the screen's corner, where a box placed nowhere in particular would show.
    Win::SetScreenRects(Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1080});
    // Only the position changes: SWP_NOSIZE makes the call ignore the two zeros given as the size.
    Win::SetWindowPos(parent, nullptr, 300, 200, 0, 0, Win::SWP_NOSIZE | Win::SWP_NOZORDER);
    CCloseAbout close(*gui);
    close.aboutFile = paths.about;
    // Queued before the box opens, because DisplayAbout does not return until the box is closed,
    // and this command is what closes it.
    gui->GetSkinWidget()->GetThreadInvoker().InvokeAsync(&close, false);
    gui->GetHelp().DisplayAbout();
    // The dialog is gone once the call has returned, so what it showed can be read only from the
    // values the command copied.
    EXPECT_EQ(gui->GetHelp().GetAboutDialog(), nullptr);
    EXPECT_EQ(close.title, "About Analyzer");
    EXPECT_EQ(close.skinName, "Analyzer Unknown") << "the product's name and the editor skin's missing author";
    EXPECT_TRUE(close.atEditorsScale);
    EXPECT_EQ(close.size, Core::C2DSize(240, 120));
    EXPECT_EQ(close.clientSize, close.size) << "the window fits the skin";
    EXPECT_LE(std::abs(close.offCentre.x), 1) << "over the editor";
    EXPECT_LE(std::abs(close.offCentre.y), 1) << "over the editor";
    EXPECT_EQ(close.centre, 0x203048u) << "the skin fills the window";
    EXPECT_TRUE(close.openAfterClose) << "the window outlives the click that closes it";
    EXPECT_TRUE(boxes.boxes.empty()) << "no message box when the skin showed";

    // At the editor's zoom.
    gui->GetSkinChoice().SetZoomPercent(150);
    Pump();
    close.picture = "about-box-150.png";
    close.editorsScale = 1.5;
    // Cleared so that the result of the first run cannot pass for the second.
    close.atEditorsScale = false;
    gui->GetSkinWidget()->GetThreadInvoker().InvokeAsync(&close, false);
    gui->GetHelp().DisplayAbout();
    EXPECT_TRUE(close.atEditorsScale);
    Win::SetScreenRects(Win::RECT{}, Win::RECT{});
    Tessik::Graphics::UninstallGuiPainting();
}

// A state of one integer, written and read under the same key. The two keys must stay equal, or a
// pasted preset would not bring the value back.
struct CIntState : Tessik::Serialization::ISerializable
{
    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("value", value);
    }
    bool DeSerialize(Tessik::Serialization::IReadDataStream& stream) override
    {
        return stream.ReadInt("value", &value);
    }
    std::int32_t value = 0;
};

TEST_F(PluginGUIObjectsTest, APresetTravelsThroughTheClipboardUnderTheProductsCategory)
{
    CIntState state;
    state.value = 7;
    connections.state = &state;
    connections.presets = &presets;
    Tessik::Audio::DSP::CFilterProductInfo product("Maker", "Analyzer", "2.1", "", "", 3, "");
    connections.productInfo = &product;
    ASSERT_NO_FATAL_FAILURE(OpenWith(Skin(100, 50)));
    // The category is "Preset_" followed by the maker and the product, each with an underscore
    // after it. Another product name gives another category, which keeps the second paste below
    // from succeeding.
    EXPECT_EQ(gui->GetPresets().GetClipboard().GetClipboardCategory(), "Preset_Maker_Analyzer_");
    ASSERT_TRUE(gui->GetPresets().GetClipboard().CopyPreset());
    EXPECT_TRUE(gui->GetPresets().GetClipboard().CanPastePreset());
    // Changed after the copy, so that the 7 can come back only from the clipboard.
    state.value = 1;
    ASSERT_TRUE(gui->GetPresets().GetClipboard().PastePreset());
    EXPECT_EQ(state.value, 7);
    Pump();
    EXPECT_EQ(history.pushes, 1) << "a paste is one undo state";

    // Another product's clipboard is not pasted.
    Tessik::Audio::DSP::CFilterProductInfo another("Maker", "Other", "1", "", "", 3, "");
    // The clipboard still holds the first product's preset and only the connected product changes.
    // Asking and then trying to paste leave a single message box between them.
    connections.productInfo = &another;
    Connect();
    EXPECT_FALSE(gui->GetPresets().GetClipboard().CanPastePreset());
    EXPECT_FALSE(gui->GetPresets().GetClipboard().PastePreset());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not paste preset from clipboard.");
    EXPECT_EQ(boxes.boxes[0].caption, "Paste Preset Error");
    // The clipboard is reached through one shared instance, so the preset is removed and not left
    // for later tests.
    Tessik::System::CClipboard::GetInstance()->Empty();
}

TEST_F(PluginGUIObjectsTest, EachSkinChoiceIsOneUndoState)
{
    Write("User/Skins/mine.xml", Skin(150, 90));
    ASSERT_NO_FATAL_FAILURE(OpenWith(Skin(100, 50)));
    EXPECT_TRUE(gui->GetSkinChoice().SelectSkin(tree.Path("User/Skins/mine.xml").c_str()));
    EXPECT_EQ(history.pushes, 1);
    // Going back to the global skin is a choice as well and makes the count 2. Repeating it
    // changes nothing and adds no state.
    gui->GetSkinChoice().UseGlobalSkin();
    EXPECT_EQ(history.pushes, 2);
    gui->GetSkinChoice().UseGlobalSkin();
    EXPECT_EQ(history.pushes, 2) << "no choice made";
    Plugin::CMenuEntries menu;
    gui->GetMenus().BuildMainMenu(menu);
    // The entry is found by its command, so the test depends neither on its text nor on its place
    // in the menu.
    const auto undo = std::find_if(
        menu.begin(), menu.end(), [](const Plugin::CMenuEntry& e) { return e.command == Plugin::EMenuCommand::kUndo; });
    ASSERT_NE(undo, menu.end());
    EXPECT_TRUE(undo->enabled) << "a state to step back to";
}

// What the layers above hand to every editor.
struct CRecordedExtensions
{
    // Both functions are static, so they can be installed by address without an object, and they
    // leave what they were given in static members. Those members keep their values after the
    // test.
    static void AddHostTypes(Tessik::AppEngine::CSkinModelFactory&, Core::ILock* lock, Core::ICommand* change)
    {
        hostLock = lock;
        hostChange = change;
    }
    static void AddWidgets(Tessik::AppEngine::CSkinUIVocabulary&, const char* name,
                           const Tessik::AppEngine::ICustomWidgetFactory*, bool)
    {
        // Stored as a string of its own, so it does not matter how long the caller's text lives.
        widgetNames.push_back(name);
    }
    static inline Core::ILock* hostLock = nullptr;
    static inline Core::ICommand* hostChange = nullptr;
    static inline std::vector<std::string> widgetNames;
};

TEST_F(PluginGUIObjectsTest, HostingActionTypesGetTheEditorsLockAndCustomWidgetsReachTheVocabulary)
{
    Write("Skins/default.xml", Skin(100, 50));
    Connect();
    // Never dereferenced by the recorder.
    const auto* factory = reinterpret_cast<const Tessik::AppEngine::ICustomWidgetFactory*>(&history);
    EXPECT_FALSE(gui->AddCustomWidgetFactory("METER", factory, false)) << "nothing installed";
    Plugin::CPluginGUIExtensions extensions;
    extensions.addHostActionTypes = &CRecordedExtensions::AddHostTypes;
    extensions.addCustomWidgetFactory = &CRecordedExtensions::AddWidgets;
    Plugin::SetPluginGUIExtensions(&extensions);
    // Registered before the editor opens. The list compared after opening holds the name once, so
    // it was neither lost nor handed on twice.
    EXPECT_TRUE(gui->AddCustomWidgetFactory("METER", factory, false));
    const bool opened = gui->Open(parent);
    // The extensions are a local object, so the pointer to them is cleared before the first
    // assertion that could leave the test.
    Plugin::SetPluginGUIExtensions(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(CRecordedExtensions::widgetNames, std::vector<std::string>{"METER"});
    // Both pointers start out null, so a value here shows that AddHostTypes was called.
    ASSERT_NE(CRecordedExtensions::hostLock, nullptr);
    ASSERT_NE(CRecordedExtensions::hostChange, nullptr);
    {
        // Taken again on the same thread, as hosted editors do from inside the editor's calls.
        Core::CLockGuard outer(CRecordedExtensions::hostLock);
        // The thread already owns the lock, so this works only if the lock lets its owner enter
        // again; an ordinary mutex would block here. The change command then runs with the lock
        // held twice.
        Core::CLockGuard inner(CRecordedExtensions::hostLock);
        CRecordedExtensions::hostChange->Execute();
    }
    EXPECT_TRUE(gui->GetModifiedTracking().IsModified()) << "a hosted plug-in's change modifies the preset";
}

} // namespace
