// The audio settings of the last preparation and the input/output configuration the user selected, as the
// editor and the custom-property values see them.
#pragma once

#include "core/CriticalSection.h"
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

    // As custom-property values receive them: as the last preparation published them, which a state loaded on
    // another thread may read while a preparation writes the values below.
    void Fill(PluginHost::AudioInitInfo& info) const;
    // After a preparation has written the values.
    void Publish();

    CCount connectedInputs;
    CCount connectedOutputs;
    CCount inputBusses;
    CCount outputBusses;
    // -1 keeps the filter's default configuration.
    CCount selectedIOConfig;
    CReal sampleRate;
    CReal maxBlockSize;

private:
    mutable System::CCriticalSection m_publishedLock;
    PluginHost::AudioInitInfo m_published;
};

} // namespace Tessik::Audio::Plugin
