/*
 * Keeps the audio settings in two forms: values that can be observed one by one, and a plain
 * snapshot behind a lock. Publish copies the values into the snapshot and Fill hands it out whole,
 * so a reader gets one consistent set.
 */
#include "plugin/AudioSettings.h"

#include "core/Lock.h"

namespace Tessik::Audio::Plugin {

CAudioSettings::CAudioSettings()
{
    connectedInputs.SetValue(0);
    connectedOutputs.SetValue(0);
    inputBusses.SetValue(0);
    outputBusses.SetValue(0);
    selectedIOConfig.SetValue(-1);
    sampleRate.SetValue(0.0);
    maxBlockSize.SetValue(0.0);
    Publish();
}

void CAudioSettings::Fill(PluginHost::AudioInitInfo& info) const
{
    const Core::CLockGuard guard(m_publishedLock);
    info = m_published;
}

void CAudioSettings::Publish()
{
    PluginHost::AudioInitInfo info;
    info.sampleRate = sampleRate.GetValue();
    // Adding 0.5 before the cast rounds to the nearest whole block size: 511.9 becomes 512, where
    // the cast alone would give 511.
    info.maxBlockSize = static_cast<std::int32_t>(maxBlockSize.GetValue() + 0.5);
    info.inputChannels = connectedInputs.GetValue();
    info.outputChannels = connectedOutputs.GetValue();
    info.inputBusses = inputBusses.GetValue();
    info.outputBusses = outputBusses.GetValue();
    // The values are read before the lock is taken, which keeps Fill waiting only for the copy.
    const Core::CLockGuard guard(m_publishedLock);
    m_published = info;
}

} // namespace Tessik::Audio::Plugin
