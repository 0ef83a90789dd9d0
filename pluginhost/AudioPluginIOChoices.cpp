/*
 * Builds the texts of the I/O window's lists; each list has a special entry first, so item i
 * stands for the value i - 1.
 */
#include "pluginhost/AudioPluginIOChoices.h"

#include <cstdio>

namespace Tessik::Audio::PluginHost {

std::vector<std::string> IOCountItems(bool inputs, bool automatic, int currentCount, int defaultCount)
{
    std::vector<std::string> items;
    items.push_back(automatic ? "Automatic (" + std::to_string(currentCount) + ")" : "Automatic");
    for (int k = 0; k <= defaultCount; ++k) {
        std::string item = std::to_string(k) + (inputs ? " Inputs" : " Outputs");
        // Drops the plural s: "1 Inputs" becomes "1 Input".
        if (k == 1)
            item.pop_back();
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> IOChannelItems(int hostChannels)
{
    std::vector<std::string> items{"None"};
    for (int c = 1; c <= hostChannels; ++c)
        items.push_back("Channel " + std::to_string(c));
    return items;
}

int IOChannelItemOf(int channel, int hostChannels)
{
    // With 2 host channels, channel 1 gives item 2, while -1 and 2 both give item 0.
    return channel >= 0 && channel < hostChannels ? channel + 1 : 0;
}

std::string IORowLabel(int row)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d.", row);
    return text;
}

} // namespace Tessik::Audio::PluginHost
