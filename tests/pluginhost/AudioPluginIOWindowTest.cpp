// The audio I/O window: the count lists with their automatic item, the channel rows that follow the
// counts, a channel choice written into the caller's map at once, OK and Cancel, and the plug-in action's
// command that stores a changed map as a reloaded value.
#include "HostedSkin.h"

#include "WindowPicture.h"
#include "platform/win/Controls.h"
#include "platform/win/InputInjector.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "pluginhost/AudioPluginIOWindow.h"
#include "pluginhost/LoadAudioPluginAction.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace Tessik;
using Audio::DSP::CProcessorIOMap;
using Audio::PluginHost::CAudioPluginIOWindow;

// Reads the texts back from the native list control, so the tests compare what the user would see.
// The list's window must exist already.
std::vector<std::string> ItemsOf(GUI::Widgets::CDropDownListWidgetBase& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        // CB_GETLBTEXT carries no buffer size, so an item's text must fit in 64 characters with
        // its terminator.
        char text[64] = {};
        Win::SendMessageA(list.GetWindowHandle(), Win::CB_GETLBTEXT, static_cast<Win::WPARAM>(i),
                          reinterpret_cast<Win::LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// The user picks an item of a count list.
void PickCount(DataModel::GUIWidgets::CGUISysParamDropDownList& list, int item)
{
    // The index is set first and the two handlers are called afterwards, so the window's reaction
    // finds the new selection in place.
    list.SetSelectedIndex(item);
    list.GetEventsHandler()->OnSelectionChanged(item);
    list.GetEventsHandler()->OnSelectionEndOk();
}

TEST(AudioPluginIOWindowTest, ChannelRowsFollowTheCountsAndChoicesEditTheMapAtOnce)
{
    Tests::CFakeHistory history;
    Tests::CFakeProcessor processor(history, 2, 2);
    CProcessorIOMap map;
    // The processor's 2 and 2 bound the count lists, while the host's 4 and 4 decide how many
    // channels each row offers.
    CAudioPluginIOWindow window(map, &processor, 4, 4);
    window.SetTitle("Synth Audio I/O");
    ASSERT_TRUE(window.Create(nullptr));
    EXPECT_EQ(ItemsOf(window.GetInputCountList()),
              (std::vector<std::string>{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs"}));
    EXPECT_EQ(ItemsOf(window.GetOutputCountList()),
              (std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}));
    // With automatic counts the map holds no fixed number of channels, so the header and the rows
    // stay hidden.
    EXPECT_FALSE(window.IsInputHeaderShown());
    EXPECT_FALSE(window.GetInputChannelList(0).IsVisible());

    // Item 0 is the automatic one, so item n stands for a count of n - 1: item 3 is "2 Inputs".
    PickCount(window.GetInputCountList(), 3);
    PickCount(window.GetOutputCountList(), 3);
    EXPECT_EQ(map.GetInputsCount(), 2);
    EXPECT_TRUE(window.GetInputChannelList(1).IsVisible());
    EXPECT_EQ(ItemsOf(window.GetInputChannelList(1)),
              (std::vector<std::string>{"None", "Channel 1", "Channel 2", "Channel 3", "Channel 4"}));
    // Rows start out mapped straight through: row 0 shows channel 0 as item 1, and row 1 shows
    // channel 1 as item 2.
    EXPECT_EQ(window.GetInputChannelList(0).GetSelectedIndex(), 1);
    EXPECT_EQ(window.GetInputChannelList(1).GetSelectedIndex(), 2);
    // The item texts stay as the window opened with them.
    EXPECT_EQ(ItemsOf(window.GetInputCountList())[0], "Automatic (2)");

    // Item 0, "None", is stored as -1. Other items store their index minus one, so item 4 below
    // becomes channel 3.
    window.GetInputChannelList(1).SetSelectedIndex(0);
    window.OnInputChannelChosen(1);
    EXPECT_EQ(map.GetInputChannel(1), -1);
    window.GetOutputChannelList(0).SetSelectedIndex(4);
    window.OnOutputChannelChosen(0);
    EXPECT_EQ(map.GetOutputChannel(0), 3);
    // Paints what is still pending, so the saved picture shows the choices just made.
    Win::UpdateWindow(window.GetWindowHandle());
    std::cout << Tests::SaveWindowPicture(window.GetWindowHandle(), "audio_io_window.png") << "\n";

    window.GetOkButton().Click();
    // The messages raised by the click have to be handled before the window's state and result are
    // checked.
    Win::Injector::Pump();
    EXPECT_FALSE(window.IsCreated());
    EXPECT_TRUE(window.GetResult());
}

TEST(AudioPluginIOWindowTest, AChannelTheHostLacksShowsNoneAndANumberedCountOnlyWhenAutomatic)
{
    Tests::CFakeHistory history;
    Tests::CFakeProcessor processor(history, 2, 0);
    CProcessorIOMap map;
    // A fixed input count leaves the first input item without a number. The outputs stay
    // automatic, and their item shows the processor's count of 0.
    map.SetInputsCount(2);
    map.SetInputChannel(1, 7);
    CAudioPluginIOWindow window(map, &processor, 2, 2);
    ASSERT_TRUE(window.Create(nullptr));
    EXPECT_EQ(ItemsOf(window.GetInputCountList())[0], "Automatic");
    EXPECT_EQ(ItemsOf(window.GetOutputCountList()), (std::vector<std::string>{"Automatic (0)", "0 Outputs"}));
    EXPECT_EQ(window.GetInputChannelList(1).GetSelectedIndex(), 0);
    // Showing "None" is display only: opening the window must not rewrite channel 7, which the
    // current host lacks, in the caller's map.
    EXPECT_EQ(map.GetInputChannel(1), 7);
    window.GetCancelButton().Click();
    Win::Injector::Pump();
    EXPECT_FALSE(window.GetResult());
}

TEST(AudioPluginIOWindowTest, TheActionStoresAChangedMapAsOneNewValue)
{
    Tests::CHostedSkin skin;
    DataModel::Objects::CCaptureParam rate;
    skin.model.AddParam("dsp.sample_rate", rate);
    skin.model.AddCustomProperty("plugin", skin.property);
    Containers::CNamedAttributes attributes;
    // The attribute names the model property the action works on, so it must match the id under
    // which the property was added above.
    attributes.SetValue("plugin_property_id", "plugin");
    Audio::PluginHost::CLoadAudioPluginAction action(attributes, nullptr, nullptr);
    action.Bind(skin.model);
    int stores = 0;
    struct CCount : Core::INotify
    {
        void Notify() override { ++*n; }
        int* n;
    } count;
    count.n = &stores;
    // The listener counts value changes of the property, and this count stands for the number of
    // stores.
    skin.property.GetValueChangedEvent().AddListener(count);

    std::string title;
    // Replaces the running of the window, so nothing waits for a user. It returns true as OK would
    // but leaves the map untouched, and an unchanged map must not be stored.
    action.GetAudioIO().SetIOWindowRunForTests([&](CAudioPluginIOWindow&, const char* text) {
        title = text;
        return true;
    });
    action.GetAudioIO().ShowAudioIOWindow();
    EXPECT_EQ(title, "Fake Audio I/O");
    EXPECT_EQ(stores, 0);

    // This run creates the real window and picks item 2, "1 Input". Now the map differs from the
    // stored one, so OK leads to exactly one new value.
    action.GetAudioIO().SetIOWindowRunForTests([](CAudioPluginIOWindow& window, const char*) {
        window.Create(nullptr);
        PickCount(window.GetInputCountList(), 2);
        window.GetOkButton().Click();
        Win::Injector::Pump();
        return window.GetResult();
    });
    action.GetAudioIO().ShowAudioIOWindow();
    EXPECT_EQ(stores, 1);
    const auto* hosted = static_cast<const Audio::PluginHost::IAudioPluginPropertyValue*>(
        skin.property.GetValue().GetInterface(Audio::PluginHost::IAudioPluginPropertyValue::InterfaceId));
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->GetIOMap().GetInputsCount(), 1);
    // The counter is destroyed before the skin that owns the event, so it has to be taken off the
    // event first.
    skin.property.GetValueChangedEvent().RemoveListener(&count);
    action.Unbind();
}

} // namespace
