/*
 * Asks a value for each optional interface in turn and passes on whatever context the caller
 * supplied for it. The owner variant only wraps the owner's preferences in a proxy factory on the
 * stack and then takes the same path, so both follow one order of calls.
 */
#include "plugin/CustomPropertyConnection.h"

#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

namespace Tessik::Audio::PluginHost {

void ConnectPropertyValue(Runtime::IDynamicObject& value, const DataModel::IConstObjectInfo* description,
                          const Runtime::INamedObjectsFactory* preferences, const AudioInitInfo* setup)
{
    const Runtime::IClonableNamedObjectsFactory* metadata =
        description != nullptr ? description->GetMetadata() : nullptr;
    if (metadata != nullptr)
        if (auto* connect = Runtime::GetInterfaceOf<IMetadataConnect>(value))
            connect->Connect(*metadata);
    if (preferences != nullptr)
        if (auto* connect = Runtime::GetInterfaceOf<IPreferencesConnect>(value))
            connect->Connect(*preferences);
    // The hooks of the plug-in core pass null here and bring the audio settings later through
    // UpdateAudioSettings.
    if (setup == nullptr)
        return;
    if (auto* option = Runtime::GetInterfaceOf<ISampleRateOption>(value))
        if (option->GetSampleRate() != setup->sampleRate)
            option->SetSampleRate(setup->sampleRate);
    // Comes after the sample rate, so a value that answers to both interfaces already has the new
    // rate when Init runs.
    if (auto* init = Runtime::GetInterfaceOf<IAudioInit>(value)) {
        // A copy: the value may keep what it is given.
        const AudioInitInfo copy = *setup;
        init->Init(copy);
    }
}

void ConnectPropertyValueToOwner(Runtime::IDynamicObject& value, const DataModel::IConstObjectInfo* description,
                                 const IPreferencesOwner* owner, const AudioInitInfo* setup)
{
    // Without an owner the metadata and the audio settings are still handed over.
    if (owner == nullptr) {
        ConnectPropertyValue(value, description, nullptr, setup);
        return;
    }
    const DataModel::Objects::CNamedObjectsMTProxyFactory preferences(owner->GetPreferencesObjects(),
                                                                      owner->GetThreadInvoker());
    ConnectPropertyValue(value, description, &preferences, setup);
}

} // namespace Tessik::Audio::PluginHost
