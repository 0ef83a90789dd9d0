// The I/O map's two counts and its mute flag as capture parameters, for the controls of the audio I/O
// window, which gives them their ranges. Each write through a wrapper notifies the wrapper's own event.
#pragma once

#include "datamodel/ValueWrappers.h"
#include "pluginhost/ProcessorIOMap.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

using CIOMapCountWrapper = DataModel::Objects::TParamValueWrapper<DSP::CProcessorIOMap, int>;
using CIOMapMuteWrapper = DataModel::Objects::TParamValueWrapper<DSP::CProcessorIOMap, bool>;

inline std::unique_ptr<CIOMapCountWrapper> CreateInputsCountWrapper(DSP::CProcessorIOMap* map)
{
    return std::make_unique<CIOMapCountWrapper>(map, &DSP::CProcessorIOMap::GetInputsCount,
                                                &DSP::CProcessorIOMap::SetInputsCount);
}

inline std::unique_ptr<CIOMapCountWrapper> CreateOutputsCountWrapper(DSP::CProcessorIOMap* map)
{
    return std::make_unique<CIOMapCountWrapper>(map, &DSP::CProcessorIOMap::GetOutputsCount,
                                                &DSP::CProcessorIOMap::SetOutputsCount);
}

inline std::unique_ptr<CIOMapMuteWrapper> CreateMuteUnusedChannelsWrapper(DSP::CProcessorIOMap* map)
{
    return std::make_unique<CIOMapMuteWrapper>(map, &DSP::CProcessorIOMap::GetMuteUnusedChannels,
                                               &DSP::CProcessorIOMap::SetMuteUnusedChannels);
}

} // namespace Tessik::Audio::PluginHost
