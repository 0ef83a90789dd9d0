// The helpers the host actions share with the plug-in core: connecting a new value copy to its property's
// environment, the controller-value mapping through a MIDI or automation setting, and channel counts
// completed the way a host sets up a processor. The first two live with the plug-in core, which uses them
// too; here they carry the names the host actions use.
#pragma once

#include "dsp/IOConfiguration.h"
#include "plugin/CustomPropertyConnection.h"
#include "plugin/HostValueMapping.h"

namespace Tessik::Audio::PluginHost {

// The parameter value of a normalised controller value x (0 to 1).
inline double ValueFromNormalised(const DataModel::Objects::IConstParamInfo& info,
                                  const Plugin::IMIDICCSetting& setting, double x)
{
    return Plugin::FromNormalised(info, setting, x);
}

// The normalised controller value (0 to 1) of a parameter value.
inline double NormalisedFromValue(const DataModel::Objects::IConstParamInfo& info,
                                  const Plugin::IMIDICCSetting& setting, double value)
{
    return Plugin::ToNormalised(info, setting, value);
}

// A missing side takes the other's count; with neither, both are 2.
void CompleteChannelCounts(int& inputs, int& outputs);
// The configuration's counts (none when it is null), completed.
void GetChannelCounts(const DSP::IIOConfiguration* configuration, int& inputs, int& outputs);

} // namespace Tessik::Audio::PluginHost
