// The audio I/O window's list items: count items with the singular, channel items and the item of an entry.
#include "pluginhost/AudioPluginIOChoices.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessik::Audio::PluginHost;
using Items = std::vector<std::string>;

TEST(AudioPluginIOChoicesTest, CountItemsNameTheAutomaticCountAndUseTheSingularForOne)
{
    EXPECT_EQ(IOCountItems(true, true, 2, 2), (Items{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs"}));
    // With the second argument false, the automatic item carries no number, and the 2 passed next
    // appears nowhere. The list runs from 0 up to the last argument, here 1.
    EXPECT_EQ(IOCountItems(false, false, 2, 1), (Items{"Automatic", "0 Outputs", "1 Output"}));
    EXPECT_EQ(IOCountItems(false, true, 0, 0), (Items{"Automatic (0)", "0 Outputs"}));
}

TEST(AudioPluginIOChoicesTest, ChannelItemsShowNoneForMissingChannels)
{
    EXPECT_EQ(IOChannelItems(2), (Items{"None", "Channel 1", "Channel 2"}));
    EXPECT_EQ(IOChannelItems(0), (Items{"None"}));
    struct Case
    {
        // Item 0 is "None", so a channel the host has sits at channel + 1: channel 1 of 2 gives
        // item 2. Channel 2 of 2 is past the end and gives 0, as does -1.
        int channel, hostChannels, item;
    } cases[] = {{-1, 2, 0}, {0, 2, 1}, {1, 2, 2}, {2, 2, 0}, {5, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IOChannelItemOf(c.channel, c.hostChannels), c.item) << c.channel << " of " << c.hostChannels;
    EXPECT_EQ(IORowLabel(1), "01.");
    EXPECT_EQ(IORowLabel(12), "12.");
}

} // namespace
