#include "plugin/CustomPropertyConnection.h"

namespace Tessik::Audio::PluginHost {

void ConnectCustomPropertyValue(Runtime::IDynamicObject& value, const DataModel::IConstObjectInfo* description,
                                const Runtime::INamedObjectsFactory* preferences, const AudioInitInfo* setup)
{
    const Runtime::IClonableNamedObjectsFactory* metadata = description != nullptr ? description->GetMetadata() : nullptr;
    if (metadata != nullptr)
        if (auto* connect = Runtime::GetInterfaceOf<IMetadataConnect>(value))
            connect->Connect(*metadata);
    if (preferences != nullptr)
        if (auto* connect = Runtime::GetInterfaceOf<IPreferencesConnect>(value))
            connect->Connect(*preferences);
    if (setup == nullptr)
        return;
    if (auto* option = Runtime::GetInterfaceOf<ISampleRateOption>(value))
        if (option->GetSampleRate() != setup->sampleRate)
            option->SetSampleRate(setup->sampleRate);
    if (auto* init = Runtime::GetInterfaceOf<IAudioInit>(value)) {
        // A copy: the value may keep what it is given.
        const AudioInitInfo copy = *setup;
        init->Init(copy);
    }
}

} // namespace Tessik::Audio::PluginHost
