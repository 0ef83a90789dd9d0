/*
 * Captures from a duplicate of the bound property value. Bind looks up the property and the audio
 * setup parameters by identifier, so SetIdentifiers has to run before it. Execute serializes the
 * live value, connects a new value of the same type, restores the state into it and passes its
 * processor to CaptureImpulseResponse. Unbind drops the pointers Bind found, after which Execute
 * returns early.
 */
#include "pluginhost/ImpulseCaptureAction.h"

#include "core/ObjectsFactory.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "pluginhost/ImpulseCapture.h"
#include "pluginhost/ObjectLookups.h"
#include "serialization/MemDataObject.h"

#include <memory>

namespace Tessik::Audio::PluginHost {

namespace {

// The fraction is dropped, so 511.9 gives 511; a null parameter gives the caller's fallback.
int Truncated(const DataModel::Objects::TIConstCaptureParam* param, int unbound)
{
    return param != nullptr ? static_cast<int>(param->GetValue()) : unbound;
}

} // namespace

void CCapturePluginAsImpulseAction::SetIdentifiers(const char* propertyId, const char* sampleRateId,
                                                   const char* blockSizeId)
{
    m_propertyId.Assign(propertyId != nullptr ? propertyId : "");
    m_sampleRateId.Assign(sampleRateId != nullptr ? sampleRateId : "");
    m_blockSizeId.Assign(blockSizeId != nullptr ? blockSizeId : "");
}

bool CCapturePluginAsImpulseAction::Bind(AppEngine::IAppModelConnect& model)
{
    Unbind();
    m_invoker = model.GetThreadInvoker();
    m_property = FindConstCustomPropertyObject(model, m_propertyId.GetCString(), m_log, "object");
    m_sampleRate = FindConstParamObject(model, m_sampleRateId.GetCString(), m_log, "object");
    m_blockSize = FindConstParamObject(model, m_blockSizeId.GetCString(), m_log, "object");
    m_inputs = FindConstParamObject(model, "dsp.connected_inputs_count", m_log, "object");
    m_outputs = FindConstParamObject(model, "dsp.connected_outputs_count", m_log, "object");
    m_inputBusses = FindConstParamObject(model, "dsp.input_busses_count", m_log, "object");
    m_outputBusses = FindConstParamObject(model, "dsp.output_busses_count", m_log, "object");
    m_global = FindNamedObjectsFactoryObject(model, "global", m_log, "object");
    // Only the property and the sample rate are required; Execute has fallbacks for the other
    // parameters.
    return m_property != nullptr && m_sampleRate != nullptr;
}

void CCapturePluginAsImpulseAction::Unbind()
{
    m_invoker = nullptr;
    m_property = nullptr;
    m_sampleRate = m_blockSize = m_inputs = m_outputs = m_inputBusses = m_outputBusses = nullptr;
    m_global = nullptr;
}

void CCapturePluginAsImpulseAction::Execute()
{
    // Cleared first, so that each early return below leaves an empty result and not the previous
    // capture's path.
    m_lastCapture.clear();
    if (m_property == nullptr || m_sampleRate == nullptr)
        return;
    const DataModel::Objects::IDynamicPropertyValue& live = m_property->GetValue();
    const auto* hosted =
        static_cast<const IAudioPluginPropertyValue*>(live.GetInterface(IAudioPluginPropertyValue::InterfaceId));
    if (hosted == nullptr)
        return;
    Serialization::CMemDataObject state;
    if (!live.Serialize(state))
        return;
    using DataModel::Objects::IDynamicPropertyValue;
    const std::unique_ptr<IDynamicPropertyValue> copy(static_cast<IDynamicPropertyValue*>(
        Runtime::CreateObject(live.GetTypeId(), IDynamicPropertyValue::InterfaceId)));
    if (copy == nullptr)
        return;

    AudioInitInfo setup;
    setup.sampleRate = m_sampleRate->GetValue();
    // Without a block size parameter this is 0, which RenderImpulseResponse replaces with 4096.
    // Unbound channel counts become -1, distinct from a bound count of 0.
    setup.maxBlockSize = Truncated(m_blockSize, 0);
    setup.inputChannels = Truncated(m_inputs, -1);
    setup.outputChannels = Truncated(m_outputs, -1);
    setup.inputBusses = Truncated(m_inputBusses, 0);
    setup.outputBusses = Truncated(m_outputBusses, 0);
    // Connected before the state is read, so that the copy has its factory and audio setup when
    // DeSerialize runs.
    ConnectPropertyValue(*copy, &m_property->GetInfo(), m_global, &setup);
    copy->DeSerialize(state);

    Plugin::IAudioPlugin* plugin =
        static_cast<Plugin::IAudioPlugin*>(copy->GetInterface(Plugin::IAudioPlugin::InterfaceId));
    // The processor is reached through the copy, which therefore has to stay alive until the
    // render is over.
    Plugin::IAudioProcessor* processor = plugin != nullptr ? plugin->GetAudioProcessor() : nullptr;
    if (processor != nullptr)
        m_lastCapture = CaptureImpulseResponse(*processor, setup.sampleRate, setup.maxBlockSize);
}

} // namespace Tessik::Audio::PluginHost
