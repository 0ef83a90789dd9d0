// Questions the plug-in core and the hosting adapters ask of a process description: which alternative
// fits a channel and bus request best, how many buses some channels take, the largest bus counts.
#pragma once

#include "dsp/IOConfiguration.h"

namespace Tessik::Audio::DSP {

// The alternative at index, or the default configuration for any index outside the alternatives.
const IIOConfiguration& GetIOConfiguration(const IProcessInfo& info, int index);

// The channels a host connects for a configuration (null: none): a side without channels takes the
// other's count, two empty sides are stereo.
void GetHostChannelCounts(const IIOConfiguration* configuration, int& inputs, int& outputs);

// Declared bus counts over the default configuration and every alternative.
int GetMaxInputBusCount(const IProcessInfo& info);
int GetMaxOutputBusCount(const IProcessInfo& info);

// The number of leading buses whose channels reach the count; a request no bus reaches takes one bus
// when the configuration has channels at all.
int GetInputBusCountForChannels(const IIOConfiguration& configuration, int channels);
int GetOutputBusCountForChannels(const IIOConfiguration& configuration, int channels);

// Index of the closest alternative with at least the requested channels (a negative request means all of
// the default configuration's, and requests are limited to them), or -1 for the default configuration.
// Bus requests of 0 are not compared; ties keep the earlier alternative.
int FindBestIOConfiguration(const IProcessInfo& info, int inputs, int outputs, int inputBuses, int outputBuses);

} // namespace Tessik::Audio::DSP
