/*
 * Fills in absent channel counts, directly or through the DSP library's rule.
 */
#include "pluginhost/PropertyValueHelpers.h"

#include "dsp/IOConfigurationQueries.h"

namespace Tessik::Audio::PluginHost {

// Zero means absent: 0 and 6 become 6 and 6.
void CompleteChannelCounts(int& inputs, int& outputs)
{
    if (inputs == 0)
        inputs = outputs;
    if (outputs == 0)
        outputs = inputs;
    if (inputs == 0 && outputs == 0)
        inputs = outputs = 2;
}

void GetChannelCounts(const DSP::IIOConfiguration* configuration, int& inputs, int& outputs)
{
    // The host's own rule is the same completion.
    DSP::GetHostChannelCounts(configuration, inputs, outputs);
}

} // namespace Tessik::Audio::PluginHost
