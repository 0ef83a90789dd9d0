// The control and trigger set-up dialogs: their columns and ranges by direction, the curve list's order,
// one gesture around every edit with the edit-started event inside it, Escape disarming "Learn", the
// current setting shown on every opening, and changes from other threads reaching the controls on the
// window's thread only.
#include "plugin-ui/MIDISetupDialog.h"

#include "tests/plugin-ui/MIDISetupFixture.h"

#include "datamodel/ParamInfo.h"
#include "graphics/LightWidgets.h"
#include "platform/win/Controls.h"
#include "widgets/controls/NativeCheckBox.h"
#include "widgets/controls/NativeDropDownList.h"
#include "widgets/controls/NativeEditBox.h"
#include "widgets/controls/ParamText.h"

#include <memory>
#include <thread>

namespace {

using namespace SetupTest;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using Plugin::CGUIActionTriggerSetupDialog;
using Plugin::CGUIControlSetupDialog;

// The texts of the dialog's light widgets, one line each, in the order they were added.
std::string Labels(Plugin::CMIDISetupDialogBase& dialog)
{
    std::string text;
    // The iterator is a new object that this function has to free. Children of another kind fail
    // the cast and add nothing, so the widgets "Enable" and "MIDI" give "Enable|MIDI|" whatever
    // else stands between them.
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(dialog.GetBackground().CreateChildrenIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* label = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(it->GetValue()))
            text += std::string(label->text.GetValue()) + "|";
    return text;
}

// The texts of the range controls.
std::string RangeTexts(Plugin::CMIDISetupDialogBase& dialog)
{
    std::string text;
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(dialog.GetBackground().CreateChildrenIterator());
    // The two range controls read as one string, the minimum first: a maximum of 1.5 without a
    // unit gives "0.00|1.50|".
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* range = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl*>(it->GetValue()))
            text += std::string(range->GetViewer().GetValue()) + "|";
    return text;
}

// An index past the end and a control of another type both give null, so a test can assert on the
// result. Positions depend on the direction: the input dialog has the MIDI check box at 0, the
// channel at 1, the number at 2, "Learn" at 3 and the curve list at 4, while the output dialog has
// its curve list at 5.
template <class W>
W* Control(Plugin::CMIDISetupDialogBase& dialog, std::size_t index)
{
    return index < dialog.GetNativeControls().size() ? dynamic_cast<W*>(dialog.GetNativeControls()[index].get())
                                                     : nullptr;
}

// The base fixture listens to its own setting only, so a change of outputSetting leaves no 's' in
// the order text. Tests that read the order have to edit the base's setting.
class MIDISetupDialogTest : public SetupFixture
{
protected:
    // Creates the window hidden, places it and shows it last, then handles the messages this
    // caused before a test looks at the controls. It also reopens a dialog that was closed. A
    // failed assertion returns from this helper only, and the calling test goes on.
    void Open(Plugin::CMIDISetupDialogBase& dialog)
    {
        dialog.SetVisible(false);
        ASSERT_TRUE(dialog.Create(top));
        dialog.SetPosition(Core::C2DPoint(kLeft, kTop + 150));
        dialog.SetVisible(true);
        Inject::Pump();
    }

    DataModel::Objects::CParamInfo control{2, 20, 20000, 1000, "Frequency", "Hz"};
    Plugin::CMIDICCSetting outputSetting;
};

TEST_F(MIDISetupDialogTest, InputAndOutputDialogsDifferInTheirColumnsRangesAndCurveOrder)
{
    const struct
    {
        bool output;
        int columns;
        const char* labels;
        double firstChannel;
        const char* firstCurve;
        const char* title;
    } cases[] = {
        {false, 9, "Enable|MIDI|Channel|(0-16)|CC|(0-127)|Control|Response|Control|Min|Control|Max|", 0, "Fast 5",
         "\"Frequency\" - MIDI & Automation Input Settings"},
        {true, 10, "Enable|Autom.|Enable|MIDI|Channel|(1-16)|CC|(0-127)|Control|Response|Control|Min|Control|Max|", 1,
         "Slow 5", "\"Frequency\" - MIDI & Automation Output Settings"},
    };
    for (const auto& c : cases) {
        Plugin::CMIDICCSetting& edited = c.output ? outputSetting : setting;
        // Curve 3 is set before the dialog is built, so a selection of 3 must come from the
        // setting, and the later choice of item 0 is a real change.
        edited.SetCurve(3);
        CGUIControlSetupDialog dialog(edited, message, control, capture, c.output);
        // GetParam gives null for a parameter the dialog does not have, which is how the missing
        // automation switch of the input dialog shows.
        EXPECT_EQ(dialog.GetParam("automationEnabled") != nullptr, c.output);
        EXPECT_EQ(dialog.GetParam("channel")->GetInfo().GetMin(), c.firstChannel);
        EXPECT_EQ(dialog.GetParam("min")->GetInfo().GetUnit(), std::string("Hz"));
        Open(dialog);
        EXPECT_STREQ(dialog.GetTitle(), c.title);
        EXPECT_EQ(dialog.GetColumnCount(), c.columns);
        const std::string labels = Labels(dialog);
        // Only the beginning is compared, cut to the length of the expected text, so text widgets
        // added after the headers do not matter here.
        EXPECT_EQ(labels.substr(0, std::string(c.labels).size()), c.labels);

        auto* curves = Control<CGUISysParamDropDownList>(dialog, c.output ? 5 : 4);
        ASSERT_NE(curves, nullptr);
        ASSERT_EQ(curves->GetItemCount(), 13);
        EXPECT_EQ(curves->GetSelectedIndex(), 3) << "position i is curve i";
        Win::HWND list = curves->GetWindowHandle();
        // The text is read from the list's window, so the check covers what is displayed.
        char first[32] = {};
        Win::SendMessageA(list, Win::CB_GETLBTEXT, 0, reinterpret_cast<Win::LPARAM>(first));
        EXPECT_STREQ(first, c.firstCurve);
        // The first item is curve 0 in both directions.
        Win::RECT field, dropped;
        Win::GetWindowRect(list, &field);
        // A click five pixels inside the right edge opens the list. The rectangle asked for next
        // is in screen coordinates, so the second click, ten pixels in and four down, lands on the
        // first item.
        Inject::Click(field.right - 5, field.top + 5);
        Win::SendMessageW(list, Win::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<Win::LPARAM>(&dropped));
        Inject::Click(dropped.left + 10, dropped.top + 4);
        Inject::Pump();
        EXPECT_EQ(edited.GetCurve(), 0);
        EXPECT_EQ(RangeTexts(dialog), "0.00 Hz|0.00 Hz|");
        const std::string path = ShellTest::SavePicture({dialog.GetWindowHandle()},
                                                        c.output ? "midi-output-dialog.png" : "midi-input-dialog.png");
        std::printf("picture: %s\n", path.c_str());
        dialog.Destroy();
    }
}

TEST_F(MIDISetupDialogTest, EveryEditIsOneGestureWithTheEditStartedEventInside)
{
    setting.SetNumber(7);
    CGUIControlSetupDialog dialog(setting, message, control, capture, false);
    COrderMark started(order, 'x');
    dialog.GetEditStartedEvent().AddListener(started);
    Open(dialog);
    auto* number = Control<CGUISysParamTextEditBox>(dialog, 2);
    ASSERT_NE(number, nullptr);
    EXPECT_STREQ(number->GetText(), "7") << "the setting, not the default 65";

    auto* channel = Control<CGUISysParamTextEditBox>(dialog, 1);
    ASSERT_NE(channel, nullptr);
    // Marks made while the dialog opened are dropped, so the text begins with the click on the
    // channel box. "bxse" then reads: gesture begun, edit started, setting changed, gesture ended.
    order.clear();
    ClickCentre(*channel);
    // Selects the old text, so that the typed 12 replaces it instead of joining it.
    Win::SendMessageA(channel->GetWindowHandle(), Win::EM_SETSEL, 0, -1);
    Inject::TypeText("12");
    Inject::TypeKey(Win::VK_RETURN);
    Inject::Pump();
    EXPECT_EQ(setting.GetChannel(), 12);
    // The box keeps a gesture open while it has the focus; the typed value went in inside the first one.
    EXPECT_EQ(order.substr(0, 4), "bxse") << order;

    order.clear();
    ClickCentre(*Control<CGUISysParamCheckBox>(dialog, 0));
    EXPECT_TRUE(setting.IsMIDIEnabled());
    // The end of the text is compared here, because the channel box can add marks of its own when
    // it loses the focus, ahead of the check box's four.
    EXPECT_EQ(order.substr(order.size() - 4), "bxse") << order;
    // The mark is declared after the dialog and so destroyed before it. It has to leave the event
    // first, or the dialog would hold a listener that is gone.
    dialog.GetEditStartedEvent().RemoveListener(&started);
}

TEST_F(MIDISetupDialogTest, EscapeDisarmsLearnAndReopeningShowsTheCurrentSetting)
{
    const DataModel::Objects::CParamInfo gain(2, 0, 2, 1, "Gain");
    setting.SetMax(1.5);
    CGUIControlSetupDialog dialog(setting, message, gain, capture, false);
    Open(dialog);
    EXPECT_EQ(RangeTexts(dialog), "0.00|1.50|") << "no unit, no space";
    auto* learn = Control<CGUISysParamCheckBox>(dialog, 3);
    ASSERT_NE(learn, nullptr);
    EXPECT_TRUE(learn->IsPushLike());
    ClickCentre(*learn);
    EXPECT_TRUE(dialog.GetLearner().IsEnabled());
    EXPECT_TRUE(learn->IsChecked());
    // "Learn" is armed by now, so the record's number, 33, goes into the setting.
    message.SetMessage(Plugin::CMIDICCMessageRecord{9, 33, 1}, false);
    Inject::Pump();
    EXPECT_EQ(setting.GetNumber(), 33);
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 2)->GetText(), "33") << "the box follows";

    // The key has to reach the dialog, so its window is made active before Escape is typed.
    Win::SetActiveWindow(dialog.GetWindowHandle());
    Inject::TypeKey(Win::VK_ESCAPE);
    Inject::Pump();
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_FALSE(dialog.GetLearner().IsEnabled());
    // The native controls go with the window, so learn must not be used from here on. After
    // reopening, the controls are looked up again by position.
    EXPECT_TRUE(dialog.GetNativeControls().empty());

    // Changed while no window exists, so the channel box can show 4 only if opening reads the
    // setting afresh.
    setting.SetChannel(4);
    Open(dialog);
    EXPECT_FALSE(Control<CGUISysParamCheckBox>(dialog, 3)->IsChecked());
    EXPECT_STREQ(Control<CGUISysParamTextEditBox>(dialog, 1)->GetText(), "4");
}

TEST_F(MIDISetupDialogTest, ChangesFromAnotherThreadReachTheControlsOnTheWindowsThread)
{
    // The invoker passed last carries changes made on other threads over to the window's thread.
    // The other tests here leave it out and change the setting on their own thread.
    CGUIControlSetupDialog dialog(setting, message, control, capture, false, &host->GetThreadInvoker());
    Open(dialog);
    auto* midi = Control<CGUISysParamCheckBox>(dialog, 0);
    ASSERT_NE(midi, nullptr);
    struct CThreadLog : Core::INotify
    {
        void Notify() override { threads.push_back(std::this_thread::get_id()); }
        std::vector<std::thread::id> threads;
    } log;
    dialog.GetParam("midiEnabled")->GetValueChangedEvent().AddListener(log);
    // The thread is joined before anything is checked. The setting has changed by then, yet the
    // parameter's event stays silent and the box unticked until the pump runs the queued update.
    std::thread([this] { setting.SetMIDIEnabled(true); }).join();
    EXPECT_TRUE(log.threads.empty());
    EXPECT_FALSE(midi->IsChecked());
    Inject::Pump();
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(midi->IsChecked());
    // On the window's own thread the change shows at once.
    setting.SetMIDIEnabled(false);
    EXPECT_EQ(log.threads.size(), 2u);
    dialog.GetParam("midiEnabled")->GetValueChangedEvent().RemoveListener(&log);
}

TEST_F(MIDISetupDialogTest, TriggerDialogHasFourHeadersSixCellsAndKeepsItsTypeUntilLearning)
{
    Plugin::CMIDIActionTriggerSetting trigger;
    // Type 1 differs from the 0 that learning sets, so the test can tell whether the type was
    // touched.
    trigger.SetType(1);
    CGUIActionTriggerSetupDialog dialog(trigger, message, "Tap Tempo", capture);
    EXPECT_EQ(dialog.GetParam("channel")->GetInfo().GetMin(), 0);
    EXPECT_EQ(dialog.GetParam("curve"), nullptr);
    Open(dialog);
    EXPECT_STREQ(dialog.GetTitle(), "\"Tap Tempo\" - MIDI Control Settings");
    EXPECT_EQ(dialog.GetColumnCount(), 6);
    EXPECT_EQ(Labels(dialog), "Enable|MIDI|Channel|(0-16)|CC|(0-127)|");
    const std::string path = ShellTest::SavePicture({dialog.GetWindowHandle()}, "midi-trigger-dialog.png");
    std::printf("picture: %s\n", path.c_str());

    auto* learn = Control<CGUISysParamCheckBox>(dialog, 3);
    ASSERT_NE(learn, nullptr);
    message.SetMessage(Plugin::CMIDICCMessageRecord{5, 6, 7}, false);
    EXPECT_EQ(trigger.GetType(), 1) << "not learning";
    ClickCentre(*learn);
    // This record carries number 8 where the one before carried 6, so the 8 found below came from
    // the message after the click.
    message.SetMessage(Plugin::CMIDICCMessageRecord{5, 8, 7}, false);
    EXPECT_EQ(trigger.GetType(), 0);
    EXPECT_EQ(trigger.GetNumber(), 8);
    dialog.Destroy();
    // Destroying the window from code disarms the learner just as Escape does.
    EXPECT_FALSE(dialog.GetLearner().IsEnabled());
}

TEST_F(MIDISetupDialogTest, AtOneAndAHalfTimesTheDialogGrowsWithItsContent)
{
    Win::RECT normal{}, scaled{};
    for (Win::UINT dpi : {96u, 144u}) {
        // The dialog is declared after the scope and destroyed before it, so it is built, shown
        // and taken down at one DPI.
        GuiTest::CDpiScope scope(Win::DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, dpi);
        CGUIControlSetupDialog dialog(outputSetting, message, control, capture, true);
        Open(dialog);
        // A client rectangle starts at 0, 0, so right and bottom are the width and the height. 144
        // against 96 is a factor of 1.5, and ratios from 1.45 to 1.55 pass.
        Win::GetClientRect(dialog.GetWindowHandle(), dpi == 96 ? &normal : &scaled);
        const std::string path =
            ShellTest::SavePicture({dialog.GetWindowHandle()}, "midi-output-dialog-" + std::to_string(dpi) + ".png");
        std::printf("picture: %s\n", path.c_str());
    }
    // Texts measure a little apart from an exact scale at another pixel size.
    EXPECT_NEAR(double(scaled.right) / normal.right, 1.5, 0.05);
    EXPECT_NEAR(double(scaled.bottom) / normal.bottom, 1.5, 0.05);
}

} // namespace

namespace {

TEST_F(MIDISetupDialogTest, TheRangeControlsOpenTheFineEditDialogOfTheirSetting)
{
    CGUIControlSetupDialog dialog(setting, message, control, capture, false);
    Open(dialog);
    std::vector<DataModel::GUIWidgets::CGUIParamTextControl*> ranges;
    std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget*>> it(dialog.GetBackground().CreateChildrenIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* range = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl*>(it->GetValue()))
            ranges.push_back(range);
    // Asserted before the loop, so that a missing range control fails the test instead of only
    // shortening the loop.
    ASSERT_EQ(ranges.size(), 2u);
    for (auto* range : ranges) {
        // The focus decides which range gets the letter, and the dialog is then asked from that
        // range's own opener.
        range->SetFocus(true);
        Inject::TypeText("e");
        Inject::Pump();
        auto* fine = range->GetFineEditOpener().GetDialog();
        ASSERT_NE(fine, nullptr);
        EXPECT_TRUE(fine->IsCreated());
        EXPECT_EQ(fine->GetEditBox().GetWidget().GetWindowHandle() != nullptr, true);
        Inject::TypeKey(Win::VK_ESCAPE);
        Inject::Pump();
        EXPECT_FALSE(fine->IsCreated());
    }
}

} // namespace
