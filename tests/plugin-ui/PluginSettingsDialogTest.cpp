// The settings dialog and its pages: which pages and rows exist in each way of opening, the remembered page,
// the ways of closing, and the controls of the general and MIDI pages driven with the injector.
#include "SettingsTestSupport.h"

#include "dsp/MSLRVarnoluxPro.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Scroll.h"
#include "plugin-ui/PluginSettingsDialog.h"
#include "serialization/MemDataObject.h"
#include "tests/platform/win/ScriptedFileDialogs.h"

#include <cstdio>

using namespace SettingsTest;
using Plugin::CPluginSettingsDialog;

namespace {

// The holders a dialog edits; which optional ones are handed in follows the way of opening.
struct CDialogValues
{
    // Inputs start on channel 3 and outputs on channel 4, so a test can tell an untouched setting
    // from a written one and an input from an output. With 0 outputs the output lists stay empty,
    // which is how a dialog without the output page is made.
    explicit CDialogValues(int outputs = 2)
    {
        inputs.Add("Bypass", 0, 1);
        inputs.Add("Gain", -24, 24, "dB");
        inputs.Add("Frequency", 20, 20000, "Hz");
        for (int i = 0; i < outputs; ++i)
            outputs_.Add(i == 0 ? "Peak" : "Level", 0, 1);
        // Settings and parameters are matched by index, so both lists get the same length; one
        // test shortens the settings on purpose.
        inputSettings.Resize(inputs.GetCount());
        outputSettings.Resize(outputs);
        for (int i = 0; i < inputs.GetCount(); ++i)
            inputSettings.GetElement(i).SetChannel(3);
        for (int i = 0; i < outputs; ++i)
            outputSettings.GetElement(i).SetChannel(4);
        // The descriptions are taken after the parameters were added. A test that adds more
        // parameters later has to fetch the descriptions again and resize the settings, or the
        // dialog still sees the old set.
        inputDescriptions = inputs.Descriptions();
        outputDescriptions = outputs_.Descriptions();
        refreshRate.SetValue(20.0);
    }
    // A preset is recognised by the three "use global" switches; the refresh rate stays unset, and
    // the general page then has no row for it.
    CPluginSettingsDialog::CValues Preset()
    {
        CPluginSettingsDialog::CValues values = Common();
        values.useGlobalSkin = &useGlobalSkin;
        values.useGlobalInputSettings = &useGlobalInputs;
        values.useGlobalOutputSettings = &useGlobalOutputs;
        return values;
    }
    // The counterpart of Preset: a refresh rate and none of the "use global" switches.
    CPluginSettingsDialog::CValues Global()
    {
        CPluginSettingsDialog::CValues values = Common();
        values.refreshRate = &refreshRate;
        return values;
    }
    // Hands out addresses of this object's members, so it must outlive the dialog that edits them.
    // The tests therefore declare the values before the dialog.
    CPluginSettingsDialog::CValues Common()
    {
        CPluginSettingsDialog::CValues values;
        values.lastMessage = &message;
        values.skinPath = &skinPath;
        values.inputParams = &inputDescriptions;
        values.inputSettings = &inputSettings;
        values.outputParams = &outputDescriptions;
        values.outputSettings = &outputSettings;
        values.sendMIDIForInputs = &sendMIDI;
        return values;
    }

    CParams inputs;
    CParams outputs_;
    // Lists of pointers to parameter descriptions, which is why the parameters behind them have to
    // stay alive as long as a dialog uses the lists.
    Plugin::CParamDescriptions inputDescriptions;
    Plugin::CParamDescriptions outputDescriptions;
    CSettings inputSettings;
    CSettings outputSettings;
    Plugin::CMIDICCMessage message;
    DataModel::CCaptureText skinPath{"/skins/a.xml"};
    Core::TValue<bool> useGlobalSkin;
    Core::TValue<bool> useGlobalInputs;
    Core::TValue<bool> useGlobalOutputs;
    Core::TValue<bool> sendMIDI;
    Core::TValue<double> refreshRate;
};

class PluginSettingsDialogTest : public GuiFixture
{
protected:
    // Created without owner, shown, on the page at the position given (-1 keeps the first).
    std::unique_ptr<CPluginSettingsDialog> Open(const CPluginSettingsDialog::CValues& values, bool skinChoice,
                                                int tab = -1)
    {
        // The dialog stays hidden while its window is created, moved and set to its page, and is
        // shown last. The pump then handles the messages this caused, so a test starts from a
        // settled window.
        auto dialog = std::make_unique<CPluginSettingsDialog>(values);
        dialog->SetSkinChoiceAllowed(skinChoice);
        dialog->SetVisible(false);
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot be used in a
        // function that returns the dialog.
        EXPECT_TRUE(dialog->Create(nullptr));
        dialog->SetPosition(Core::C2DPoint(20, 20));
        dialog->SelectInitialTab(tab);
        dialog->SetVisible(true);
        Inject::Pump();
        return dialog;
    }
    // Copies the titles into strings so that they compare by content with the expected list.
    static std::vector<std::string> Titles(const CPluginSettingsDialog& dialog)
    {
        return {dialog.GetPageTitles().begin(), dialog.GetPageTitles().end()};
    }
    // Asks the window itself, so a greyed control is judged by its real state and not by what the
    // wrapper remembers.
    static bool Enabled(GUI::CWidget* control) { return Win::IsWindowEnabled(control->GetWindowHandle()) != 0; }
};

} // namespace

// The tab asked for is counted as if the general page were present, while the selection is an
// index into the pages that exist. Without the general page, asking for 2 means "Control Output"
// and selects index 1; with it, 2 selects index 2. Asking for -1 leaves the first page.
TEST_F(PluginSettingsDialogTest, ThePagesFollowTheWayOfOpeningAndInitialTabsCountEveryPage)
{
    struct Case
    {
        const char* name;
        bool global;
        bool skinChoice;
        int outputs;
        std::vector<std::string> pages;
        // Position in the full list: 0 general, 1 input, 2 output, whether or not the general page
        // is built.
        int tabAsked;
        // Index in the tab control as built, which is one lower than the position asked for when
        // the general page is absent.
        int selected;
    };
    const Case cases[] = {
        {"preset, no skin choice", false, false, 2, {"Control Input", "Control Output"}, 1, 0},
        {"preset, no skin choice, output tab", false, false, 2, {"Control Input", "Control Output"}, 2, 1},
        {"preset with skin choice", false, true, 2, {"General", "Control Input", "Control Output"}, 2, 2},
        {"global without skin choice", true, false, 2, {"General", "Control Input", "Control Output"}, 1, 1},
        {"no output parameters", false, true, 0, {"General", "Control Input"}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh values for each case, because the number of outputs decides whether the output
        // page exists.
        CDialogValues values(c.outputs);
        auto dialog = Open(c.global ? values.Global() : values.Preset(), c.skinChoice, c.tabAsked);
        EXPECT_EQ(Titles(*dialog), c.pages);
        EXPECT_EQ(dialog->GetTabWidget().GetSelection(), c.selected);
        // The state names the page as built.
        Serialization::CMemDataObject state;
        ASSERT_TRUE(dialog->Serialize(state));
        // Both start at -1, a value no case expects, so a read that leaves them untouched cannot
        // pass for page 0.
        std::int32_t v = -1, tab = -1;
        EXPECT_TRUE(state.ReadInt("v", &v));
        EXPECT_TRUE(state.ReadInt("tab", &tab));
        EXPECT_EQ(v, 0);
        // The stored number is the index as built: the second case asked for 2 and stores 1.
        EXPECT_EQ(tab, c.selected);
    }
}

TEST_F(PluginSettingsDialogTest, ARememberedPageIsSelectedAgainAndAStateWithoutItLeavesTheFirst)
{
    CDialogValues values;
    Serialization::CMemDataObject state;
    {
        // This dialog is gone at the end of the block, so the page can reach the next dialog
        // through the saved state alone.
        auto dialog = Open(values.Preset(), true, 2);
        ASSERT_TRUE(dialog->Serialize(state));
    }
    // Opened without asking for a page, so it would stand on index 0 if the state were not
    // applied.
    auto again = Open(values.Preset(), true);
    EXPECT_TRUE(again->DeSerialize(state));
    EXPECT_EQ(again->GetTabWidget().GetSelection(), 2);

    Serialization::CMemDataObject partial;
    // The state holds "tab" but no "v". Reading it must fail as a whole: the result is false and
    // page 1 is not selected, although such a page exists.
    partial.WriteInt("tab", 1);
    auto first = Open(values.Preset(), true);
    EXPECT_FALSE(first->DeSerialize(partial));
    EXPECT_EQ(first->GetTabWidget().GetSelection(), 0);
}

TEST_F(PluginSettingsDialogTest, OnlyOkConfirmsCancelEscapeAndTheCloseBoxDoNot)
{
    enum class Close
    {
        Ok,
        Cancel,
        Escape,
        CloseBox
    };
    // Each way of closing gets its own dialog, since closing destroys the window.
    for (const auto& [way, confirmed] : {std::pair{Close::Ok, true}, std::pair{Close::Cancel, false},
                                         std::pair{Close::Escape, false}, std::pair{Close::CloseBox, false}}) {
        SCOPED_TRACE(static_cast<int>(way));
        CDialogValues values;
        auto dialog = Open(values.Preset(), true);
        ShellTest::CScript script;
        // The step runs while ShowModal is blocking, so it may use the dialog by reference. The
        // way is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        script.steps.push_back([&, way = way] {
            switch (way) {
            case Close::Ok:
            case Close::Cancel: {
                // The position is worked out when the step runs, from the button's window at that
                // moment. Click only builds an action; the trailing parentheses carry it out.
                const Win::POINT at =
                    Centre((way == Close::Ok ? dialog->GetOkButton() : dialog->GetCancelButton()).GetWindowHandle());
                ShellTest::Click(at.x, at.y)();
                break;
            }
            case Close::Escape:
                // A key goes to the window with the focus, so the dialog takes it before Escape is
                // pressed.
                Win::SetFocus(dialog->GetWindowHandle());
                ShellTest::Key(Win::VK_ESCAPE)();
                break;
            case Close::CloseBox:
                // Posted and not sent: the message waits in the queue, and the step returns before
                // the dialog starts to close.
                Win::PostMessageW(dialog->GetWindowHandle(), Win::WM_CLOSE, 0, 0);
                break;
            }
        });
        // Must come before ShowModal, which does not return until the dialog is closed and would
        // leave nobody to close it.
        script.Start();
        EXPECT_EQ(dialog->ShowModal(), confirmed);
        // Closing takes the window down but not the object, which can still be asked here.
        EXPECT_FALSE(dialog->IsCreated());
    }
}

TEST_F(PluginSettingsDialogTest, TheGeneralPageHasTheRowsOfItsWayOfOpening)
{
    CDialogValues values;
    {
        auto preset = Open(values.Preset(), true);
        Plugin::CGeneralSettingsPane& pane = preset->GetGeneralPane();
        // Optional rows are returned as pointers that are null when the row was not built. The
        // skin path box comes as a reference, so its absence shows in IsCreated instead.
        EXPECT_NE(pane.GetUseGlobalSkinBox(), nullptr);
        EXPECT_EQ(pane.GetRefreshRateBox(), nullptr);
        EXPECT_TRUE(pane.GetSkinPathBox().IsCreated());
        EXPECT_EQ(Text(pane.GetSkinPathBox().GetWindowHandle()), "/skins/a.xml");
    }
    {
        auto global = Open(values.Global(), false);
        Plugin::CGeneralSettingsPane& pane = global->GetGeneralPane();
        EXPECT_EQ(pane.GetUseGlobalSkinBox(), nullptr);
        // ASSERT, because the following lines dereference the pointer.
        ASSERT_NE(pane.GetRefreshRateBox(), nullptr);
        EXPECT_TRUE(pane.GetRefreshRateBox()->IsCreated());
        EXPECT_FALSE(pane.GetSkinPathBox().IsCreated()) << "no skin section without the skin choice";
        EXPECT_EQ(Text(pane.GetRefreshRateBox()->GetWindowHandle()), "20");
    }
}

TEST_F(PluginSettingsDialogTest, UseGlobalSkinGreysOutThePathWhichKeepsWhatWasTyped)
{
    CDialogValues values;
    auto dialog = Open(values.Preset(), true);
    Plugin::CGeneralSettingsPane& pane = dialog->GetGeneralPane();
    // No OK is needed: typing alone changes the holder, as the next line checks.
    Type(pane.GetSkinPathBox(), "/skins/b.xml");
    EXPECT_STREQ(values.skinPath.GetValue(), "/skins/b.xml") << "written on typing";
    EXPECT_TRUE(Enabled(&pane.GetBrowseButton()));
    // Switching the global skin on disables the path and its button but leaves the stored path
    // alone, so the second click below brings the row back with the same text.
    Click(*pane.GetUseGlobalSkinBox());
    EXPECT_TRUE(values.useGlobalSkin.GetValue());
    EXPECT_FALSE(Enabled(&pane.GetSkinPathBox()));
    EXPECT_FALSE(Enabled(&pane.GetBrowseButton()));
    EXPECT_STREQ(values.skinPath.GetValue(), "/skins/b.xml");
    Click(*pane.GetUseGlobalSkinBox());
    EXPECT_TRUE(Enabled(&pane.GetSkinPathBox()));

    // Opened while on: greyed out from the start.
    values.useGlobalSkin.SetValue(true);
    // A second dialog over the same values, to check that the initial state of the switch is
    // applied on creation and not just on a click.
    auto again = Open(values.Preset(), true);
    EXPECT_FALSE(Enabled(&again->GetGeneralPane().GetSkinPathBox()));
    EXPECT_FALSE(Enabled(&again->GetGeneralPane().GetBrowseButton()));
}

TEST_F(PluginSettingsDialogTest, TheRefreshRateIsLimitedAndATextThatIsNoNumberChangesNothing)
{
    CDialogValues values;
    auto dialog = Open(values.Global(), false);
    auto& box = *dialog->GetGeneralPane().GetRefreshRateBox();
    // The rows build on each other. 1000 is cut to the upper limit 500 and 0 is raised to the
    // lower limit 1; "abc" then has to leave that 1 standing in both holder and box, and 60 lies
    // within the limits and passes unchanged.
    for (const auto& [typed, value, shown] : {std::tuple{"1000", 500.0, "500"}, std::tuple{"0", 1.0, "1"},
                                              std::tuple{"abc", 1.0, "1"}, std::tuple{"60", 60.0, "60"}}) {
        SCOPED_TRACE(typed);
        Type(box, typed);
        EXPECT_DOUBLE_EQ(values.refreshRate.GetValue(), value);
        EXPECT_EQ(Text(box.GetWindowHandle()), shown);
    }
}

namespace {

using CScriptedFiles = Tessik::Tests::CScriptedFileDialogs;

} // namespace

TEST_F(PluginSettingsDialogTest, BrowseWritesTheChosenFileAndACancelledChoiceNothing)
{
    CScriptedFiles files;
    // The dialog provider is shared by the whole process, so the previous one is kept and put back
    // at the end.
    Win::IDialogProvider* previous = Win::SetDialogProvider(&files);
    CDialogValues values;
    auto dialog = Open(values.Preset(), true);
    Plugin::CGeneralSettingsPane& pane = dialog->GetGeneralPane();
    // One answer per click: the empty text stands for a cancelled choice, the second is the file
    // picked.
    files.answers = {"", "/chosen/skin.xml"};
    Click(pane.GetBrowseButton());
    // After the cancelled choice the path still has the value from CDialogValues.
    EXPECT_STREQ(values.skinPath.GetValue(), "/skins/a.xml");
    Click(pane.GetBrowseButton());
    EXPECT_STREQ(values.skinPath.GetValue(), "/chosen/skin.xml");
    EXPECT_EQ(Text(pane.GetSkinPathBox().GetWindowHandle()), "/chosen/skin.xml");
    // ASSERT, because the entries are indexed next. Two clicks have to lead to two questions, the
    // cancelled one included.
    ASSERT_EQ(files.fileNames.size(), 2u);
    EXPECT_EQ(files.fileNames[0], "") << "a path naming nothing is no initial name";
    // The filter list holds a single pair, the label shown and the pattern it selects.
    ASSERT_EQ(files.filters.size(), 1u);
    EXPECT_EQ(files.filters[0].first, "Skin Files (*.xml)");
    EXPECT_EQ(files.filters[0].second, "*.xml");
    // The scripted provider is a local object, so it has to be replaced before it goes out of
    // scope.
    Win::SetDialogProvider(previous);
}

TEST_F(PluginSettingsDialogTest, InputAndOutputPagesDifferInColumnsChannelsAndCurveOrder)
{
    CDialogValues values;
    // Without the general page the input page still counts as position 1.
    auto dialog = Open(values.Preset(), false, 1);
    Inject::Pump();
    Plugin::CMIDICCSettingsPane& input = dialog->GetInputPane();
    Plugin::CMIDICCSettingsPane& output = dialog->GetOutputPane();
    // Channel 0 is an input channel only.
    Type(*input.GetRows().at(0).channel, "0");
    // The typed 0 is kept as it is, where the same text on the output page is raised to 1 further
    // down.
    EXPECT_EQ(values.inputSettings.GetElement(0).GetChannel(), 0);
    dialog->SelectInitialTab(2);
    Inject::Pump();
    ASSERT_EQ(input.GetRows().size(), 3u);
    ASSERT_EQ(output.GetRows().size(), 2u);
    // Compares the text of each label with the one wanted; the std::string operand makes this a
    // comparison of content and not of pointers.
    const auto has = [](const Plugin::CMIDICCSettingsPane& pane, const std::string& text) {
        for (const char* label : pane.GetLabelTexts())
            if (text == label)
                return true;
        return false;
    };
    // For inputs the automation column is missing altogether: no heading, and null pointers in the
    // ordinary rows as well as in the row for all parameters.
    EXPECT_FALSE(has(input, "Autom.") || input.GetRows()[0].automation || input.GetAllParametersRow().automation);
    EXPECT_TRUE(has(output, "Autom.") && output.GetRows()[0].automation && output.GetAllParametersRow().automation);
    EXPECT_TRUE(has(input, "(0-16)") && has(output, "(1-16)"));
    EXPECT_TRUE(has(input, "Send MIDI events when parameters values change"));
    EXPECT_FALSE(has(output, "Send MIDI events when parameters values change"));
    // The two pages list the curves in opposite directions, so the same list index means a
    // different curve on each. Code that turns an index into a stored curve has to know which page
    // it serves.
    EXPECT_EQ(Items(input.GetRows()[0].curve->GetWindowHandle()).front(), "Fast 5");
    EXPECT_EQ(Items(output.GetRows()[0].curve->GetWindowHandle()).front(), "Slow 5");

    Type(*output.GetRows()[0].channel, "0");
    // Output channels begin at 1, so the typed 0 is raised to the lowest allowed value.
    EXPECT_EQ(values.outputSettings.GetElement(0).GetChannel(), 1);

    // The first item of the output list is the slowest name and stores curve 0.
    auto& curve = *output.GetRows()[1].curve;
    // CB_SETCURSEL changes the selection without telling the parent, so the notifications a user's
    // choice would cause are sent by hand. WM_COMMAND carries the notification code in the high
    // word of its first parameter and the control's handle in the second.
    Win::SendMessageW(curve.GetWindowHandle(), Win::CB_SETCURSEL, 0, 0);
    Win::SendMessageW(Win::GetParent(curve.GetWindowHandle()), Win::WM_COMMAND,
                      static_cast<Win::WPARAM>(Win::CBN_SELENDOK) << 16,
                      reinterpret_cast<Win::LPARAM>(curve.GetWindowHandle()));
    Win::SendMessageW(Win::GetParent(curve.GetWindowHandle()), Win::WM_COMMAND,
                      static_cast<Win::WPARAM>(Win::CBN_SELCHANGE) << 16,
                      reinterpret_cast<Win::LPARAM>(curve.GetWindowHandle()));
    Inject::Pump();
    EXPECT_EQ(values.outputSettings.GetElement(1).GetCurve(), 0);
}

TEST_F(PluginSettingsDialogTest, TheAllParametersRowWritesEveryRowOnlyWhenChanged)
{
    CDialogValues values;
    // One row gets a curve of its own, so any unwanted write from the row for all parameters would
    // show.
    values.inputSettings.GetElement(1).SetCurve(2);
    auto dialog = Open(values.Preset(), false, 1);
    Plugin::CMIDICCSettingsPane& pane = dialog->GetInputPane();
    // A reference into the pane, valid as long as the dialog lives.
    const Plugin::CMIDICCSettingsPane::CRowControls& all = pane.GetAllParametersRow();
    // Opening leaves the rows as they were; the row itself starts unchecked, at the lowest channel, at "Linear".
    EXPECT_EQ(values.inputSettings.GetElement(1).GetCurve(), 2);
    // The box for all parameters shows 0 while the rows keep 3, which proves that its initial
    // values are not spread.
    EXPECT_EQ(values.inputSettings.GetElement(0).GetChannel(), 3);
    EXPECT_FALSE(all.midi->IsChecked());
    EXPECT_EQ(Text(all.channel->GetWindowHandle()), "0");
    EXPECT_EQ(all.curve->GetSelectedIndex(), 6);

    // Two of the columns are changed. Each change must reach every row in that column, while the
    // curve column, not touched here, keeps its values.
    Click(*all.midi);
    Type(*all.channel, "5");
    // Checks both sides for each row: the setting in the holder and the control that displays it.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(values.inputSettings.GetElement(i).IsMIDIEnabled());
        EXPECT_EQ(values.inputSettings.GetElement(i).GetChannel(), 5);
        EXPECT_TRUE(pane.GetRows()[static_cast<std::size_t>(i)].midi->IsChecked());
        EXPECT_EQ(Text(pane.GetRows()[static_cast<std::size_t>(i)].channel->GetWindowHandle()), "5");
    }
    EXPECT_EQ(values.inputSettings.GetElement(1).GetCurve(), 2) << "other columns untouched";
}

TEST_F(PluginSettingsDialogTest, LearnIsExclusiveAndTakesChannelAndControllerOfLaterMessages)
{
    CDialogValues values;
    // This message is present before the dialog opens. It differs from the stored channel 3, so
    // taking it by mistake when learning starts would show as 2.
    values.message.SetMessage({2, 10, 0}, true);
    // Set away from the other rows' value to prove that learning does not reset the message kind.
    values.inputSettings.GetElement(0).SetType(1);
    auto dialog = Open(values.Preset(), false, 1);
    Plugin::CMIDICCSettingsPane& pane = dialog->GetInputPane();
    const auto& rows = pane.GetRows();
    Click(*rows[0].learn);
    EXPECT_TRUE(rows[0].learn->IsChecked());
    EXPECT_EQ(values.inputSettings.GetElement(0).GetChannel(), 3) << "the message already there is not taken";
    // The first two numbers are the channel and the controller: row 0 goes from channel 3 to 7 and
    // takes number 21. The setting is checked right after the call, with no pump between.
    values.message.SetMessage({7, 21, 64}, false);
    EXPECT_EQ(values.inputSettings.GetElement(0).GetChannel(), 7);
    EXPECT_EQ(values.inputSettings.GetElement(0).GetNumber(), 21);
    EXPECT_EQ(values.inputSettings.GetElement(0).GetType(), 1) << "learning leaves the message kind";

    // Starting to learn in one row releases the other, so a message has a single receiver.
    Click(*rows[1].learn);
    EXPECT_FALSE(rows[0].learn->IsChecked());
    EXPECT_TRUE(rows[1].learn->IsChecked());
    values.message.SetMessage({9, 30, 64}, false);
    // Channel 9 went to row 1 alone; row 0 keeps the 7 it learned before.
    EXPECT_EQ(values.inputSettings.GetElement(0).GetChannel(), 7) << "a released row learns no more";
    EXPECT_EQ(values.inputSettings.GetElement(1).GetNumber(), 30);
    // A second click on the same box ends learning, so the next message with number 40 leaves the
    // 30 in place.
    Click(*rows[1].learn);
    values.message.SetMessage({11, 40, 64}, false);
    EXPECT_EQ(values.inputSettings.GetElement(1).GetNumber(), 30);
}

TEST_F(PluginSettingsDialogTest, UseGlobalSettingGreysOutTheWholeTable)
{
    CDialogValues values;
    // Switched on before opening, so the first count checks the initial state and not the reaction
    // to a click.
    values.useGlobalInputs.SetValue(true);
    auto dialog = Open(values.Preset(), false, 1);
    Plugin::CMIDICCSettingsPane& pane = dialog->GetInputPane();
    // Collects the controls of the row for all parameters and of the first and last input rows,
    // together with the box for sending MIDI. The "use global" box is left out on purpose: it has
    // to stay usable. Cells a row does not have are null and are skipped.
    const auto controls = [&] {
        std::vector<GUI::IWidgetBase*> all{pane.GetSendMIDIBox()};
        for (const auto* row : {&pane.GetAllParametersRow(), &pane.GetRows()[0], &pane.GetRows()[2]})
            for (GUI::IWidgetBase* control : std::initializer_list<GUI::IWidgetBase*>{
                     row->midi, row->channel, row->number, row->learn, row->curve, row->minimum, row->maximum})
                if (control != nullptr)
                    all.push_back(control);
        return all;
    }();
    const auto enabledCount = [&] {
        int n = 0;
        // The cast to a reference throws if a control does not offer the enable interface, so such
        // a control cannot be miscounted as disabled.
        for (GUI::IWidgetBase* control : controls)
            n += dynamic_cast<Core::IConstEnable&>(*control).IsEnabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(enabledCount(), 0) << "opened while on";
    Click(*pane.GetUseGlobalBox());
    EXPECT_FALSE(values.useGlobalInputs.GetValue());
    // Comparing with the full number of controls demands that every collected one is enabled, not
    // just some.
    EXPECT_EQ(enabledCount(), static_cast<int>(controls.size()));
    Click(*pane.GetUseGlobalBox());
    EXPECT_EQ(enabledCount(), 0);
}

TEST_F(PluginSettingsDialogTest, OnlyTheRowsWithBothASettingAndAParameterAreBuilt)
{
    CDialogValues values;
    // Two settings face three parameters, so the third parameter gets no row.
    values.inputSettings.Resize(2);
    auto dialog = Open(values.Preset(), false, 1);
    EXPECT_EQ(dialog->GetInputPane().GetRows().size(), 2u);
}

TEST_F(PluginSettingsDialogTest, PicturesOfBothKindsOfPages)
{
    CDialogValues values;
    // A signed range with a long unit, and rows enough for the scroll bar.
    values.inputs.Add("Slope", -10, 10, "dB/Oct");
    for (int i = 0; i < 20; ++i)
        values.inputs.Add("Center Pitch Amount", 0, 400, "%");
    // The constructor took the descriptions before these parameters existed, so they are fetched
    // again and the settings are enlarged to match. The input page now has 3 + 1 + 20 = 24 rows.
    values.inputDescriptions = values.inputs.Descriptions();
    values.inputSettings.Resize(values.inputs.GetCount());
    // Limits that differ from the parameter's own range of -24 to 24, and further down a negative
    // and a fractional one, give the pictures varied texts in the range columns.
    values.inputSettings.GetElement(1).SetMin(-12);
    values.inputSettings.GetElement(1).SetMax(12);
    values.inputSettings.GetElement(3).SetMin(-10);
    values.inputSettings.GetElement(3).SetMax(-2.5);
    // Positions count the general page as 0, which exists in all four cases since the skin choice
    // is allowed.
    for (const auto& [name, global, tab] :
         {std::tuple{"settings-general.png", false, 0}, std::tuple{"settings-global.png", true, 0},
          std::tuple{"settings-input.png", false, 1}, std::tuple{"settings-output.png", false, 2}}) {
        auto dialog = Open(global ? values.Global() : values.Preset(), true, tab);
        Inject::Pump();
        const std::string path = ShellTest::SavePicture({dialog->GetWindowHandle()}, name);
        std::printf("picture: %s\n", path.c_str());
        // The buttons lie under the tab control, inside the window.
        Win::RECT window, tabs, ok;
        // All three rectangles are in screen coordinates and can be compared directly.
        Win::GetWindowRect(dialog->GetWindowHandle(), &window);
        Win::GetWindowRect(dialog->GetTabWidget().GetWindowHandle(), &tabs);
        Win::GetWindowRect(dialog->GetOkButton().GetWindowHandle(), &ok);
        EXPECT_EQ(tabs.right - tabs.left, CPluginSettingsDialog::kTabWidth);
        EXPECT_GE(ok.top, tabs.bottom);
        EXPECT_LE(ok.bottom, window.bottom);
    }
    // At 150 %, for the eye: the layer scales the fixed pixel sizes with the window.
    GuiTest::CDpiScope dpi(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, 144);
    // Created after the DPI scope began and destroyed before it ends. 144 DPI against the usual 96
    // gives the factor 1.5.
    auto scaled = Open(values.Preset(), true, 1);
    Inject::Pump();
    std::printf("picture: %s\n", ShellTest::SavePicture({scaled->GetWindowHandle()}, "settings-input-150.png").c_str());
    Win::RECT ok, window;
    Win::GetWindowRect(scaled->GetOkButton().GetWindowHandle(), &ok);
    Win::GetWindowRect(scaled->GetWindowHandle(), &window);
    EXPECT_LE(ok.bottom, window.bottom);
}

// With as many rows as the plug-in's parameters and its widest names and ranges, both MIDI pages show every
// column, "Control Max" included, in the width the vertical scroll bar leaves: no horizontal scroll.
TEST_F(PluginSettingsDialogTest, TheMIDIPagesShowEveryColumnWithoutAHorizontalScroll)
{
    // Starts without outputs so that the loops below supply the whole list: two channels with 3 +
    // 6 = 9 outputs each, 18 rows in all.
    CDialogValues values(0);
    values.inputs.Add("Slope", -10, 10, "dB/Oct");
    for (int i = 0; i < 20; ++i)
        values.inputs.Add("Center Pitch Amount ", 0, 400, "%");
    for (int channel = 0; channel < 2; ++channel) {
        for (const char* name : {"Center Freq", "Min Freq", "Max Freq"})
            values.outputs_.Add(name, 10, 22000, "Hz");
        for (const char* name :
             {"Center Pitch", "Min Pitch", "Max Pitch", "Trans. Center Pitch", "Trans. Min Pitch", "Trans. Max Pitch"})
            values.outputs_.Add(name, 0, 137);
    }
    // Fetched here because both lists were filled after the constructor had run.
    values.inputDescriptions = values.inputs.Descriptions();
    values.outputDescriptions = values.outputs_.Descriptions();
    values.inputSettings.Resize(values.inputs.GetCount());
    values.outputSettings.Resize(values.outputs_.GetCount());
    values.inputSettings.GetElement(3).SetMin(-10);
    auto dialog = Open(values.Preset(), true, 2);
    // Both pages are measured in the same dialog, so each has to be selected first to be laid out
    // and visible.
    for (const int tab : {2, 1}) {
        SCOPED_TRACE(tab);
        dialog->SelectInitialTab(tab);
        Inject::Pump();
        Plugin::CMIDICCSettingsPane& pane = tab == 2 ? dialog->GetOutputPane() : dialog->GetInputPane();
        // The scroll bars are asked for as windows of their own. One that is not there may come as
        // null, which is why visibility is tested behind a null check.
        const Win::HWND vertical = pane.GetScrollBarWindow(Win::SB_VERT);
        const Win::HWND horizontal = pane.GetScrollBarWindow(Win::SB_HORZ);
        // ASSERT, because the width of this bar is subtracted below and its rectangle would
        // otherwise be meaningless.
        ASSERT_TRUE(vertical != nullptr && Win::IsWindowVisible(vertical)) << "rows enough for the vertical bar";
        EXPECT_FALSE(horizontal != nullptr && Win::IsWindowVisible(horizontal));
        Win::RECT client, bar, content;
        Win::GetClientRect(pane.GetWindowHandle(), &client);
        Win::GetWindowRect(vertical, &bar);
        Win::GetWindowRect(pane.GetContentHost().GetWindowHandle(), &content);
        // A client rectangle starts at 0, so its right edge is its width. The vertical bar takes
        // its share of that, and the content has to fit in the rest.
        EXPECT_LE(content.right - content.left, client.right - (bar.right - bar.left));
    }
}

// The stereo plug-in's own outputs, with the fonts the install list brings: the Control Output page of the preset
// and of the global settings shows "Control Max" without a horizontal scroll, each column only as wide as its
// texts (a range column of a constant width pushed the last one out).
TEST_F(PluginSettingsDialogTest, ThePluginsOwnOutputsFitTheControlOutputPage)
{
    // Declared before the values, since they store pointers into the filter's output descriptions.
    PluginsFilters::CMSLRVarnoluxPro filter(true);
    // No sample outputs, so the page shows the filter's outputs alone.
    CDialogValues values(0);
    const auto& outputs = filter.GetOutputParamsInfo();
    for (int i = 0; i < outputs.GetCount(); ++i)
        values.outputDescriptions.push_back(&outputs.Get(i));
    values.outputSettings.Resize(outputs.GetCount());
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "global" : "preset");
        auto dialog = Open(global ? values.Global() : values.Preset(), true, 2);
        Plugin::CMIDICCSettingsPane& pane = dialog->GetOutputPane();
        const Win::HWND horizontal = pane.GetScrollBarWindow(Win::SB_HORZ);
        EXPECT_FALSE(horizontal != nullptr && Win::IsWindowVisible(horizontal));
        Win::RECT client, content;
        Win::GetClientRect(pane.GetWindowHandle(), &client);
        Win::GetWindowRect(pane.GetContentHost().GetWindowHandle(), &content);
        const Win::HWND vertical = pane.GetScrollBarWindow(Win::SB_VERT);
        // Zeroed so that its width counts as 0 when no vertical bar is visible; the content may
        // then use the whole client width.
        Win::RECT bar{};
        if (vertical != nullptr && Win::IsWindowVisible(vertical))
            Win::GetWindowRect(vertical, &bar);
        EXPECT_LE(content.right - content.left, client.right - (bar.right - bar.left));
        // The picture is saved once, for the preset; the measurement runs for both ways of
        // opening.
        if (!global)
            std::printf("picture: %s\n",
                        ShellTest::SavePicture({dialog->GetWindowHandle()}, "settings-output-plugin.png").c_str());
    }
}
