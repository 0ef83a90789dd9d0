// The audio settings of the last preparation and the input/output configuration the user selected, as the
// editor and the custom-property values see them.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/Value.h"
#include "plugin/CustomPropertyConnection.h"

namespace Tessik::Audio::Plugin {

struct CAudioSettings
{
    using CCount = Core::TValue<int, System::CMTEventProvider>;
    using CReal = Core::TValue<double, System::CMTEventProvider>;

    CAudioSettings();
    CAudioSettings(const CAudioSettings&) = delete;
    CAudioSettings& operator=(const CAudioSettings&) = delete;

    // As custom-property values receive them.
    void Fill(PluginHost::AudioInitInfo& info) const;

    CCount connectedInputs;
    CCount connectedOutputs;
    CCount inputBusses;
    CCount outputBusses;
    // -1 keeps the filter's default configuration.
    CCount selectedIOConfig;
    CReal sampleRate;
    CReal maxBlockSize;
};

} // namespace Tessik::Audio::Plugin
