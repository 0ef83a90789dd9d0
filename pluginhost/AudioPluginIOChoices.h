// The choices of the audio I/O window, apart from its controls: the items of its count and channel lists
// and how an item stands for a value of the processor's I/O map.
#pragma once

#include <string>
#include <vector>

namespace Tessik::Audio::PluginHost {

// "Automatic (n)" while the map's count is automatic (n: the current configuration's count), else
// "Automatic"; then "0 Inputs", "1 Input", "2 Inputs" ... up to the default configuration's count. Item i
// stands for the count i - 1.
std::vector<std::string> IOCountItems(bool inputs, bool automatic, int currentCount, int defaultCount);
// "None", then "Channel 1" ... "Channel n".
std::vector<std::string> IOChannelItems(int hostChannels);
// The item showing a map entry: "None" for no channel and for a channel the host does not have.
int IOChannelItemOf(int channel, int hostChannels);
// "01.", "02." ...
std::string IORowLabel(int row);

} // namespace Tessik::Audio::PluginHost
