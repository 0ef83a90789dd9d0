#include "plugin/EditorLink.h"

#include "datamodel/MetadataItems.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginInternals.h"
#include "plugin/BuiltInPluginValueFactory.h"
#include "plugin/DSPStateProperty.h"

#include <string>

namespace Tessik::Audio::Plugin {

CEditorLink::CEditorLink(CAudioPluginInternalsBase& core, const CAudioPluginFactoryInfo& factoryInfo,
                         std::unique_ptr<IPluginGUI>&& gui)
    : m_core(core), m_gui(std::move(gui)),
      m_model(factoryInfo.createModels != nullptr ? factoryInfo.createModels(factoryInfo.modelHook)
                                                  : new CNoAudioPluginModels),
      m_customPropertyInitFactory(core), m_dspStatePropertyFactory(core), m_hooks(core.m_handOver, core.m_audio)
{
    const CPluginDescription& description = core.m_description;
    m_connections.packageInfo = description.GetPackageInfo();
    m_connections.SetFormatName(description.GetFormatName());
    m_hooks.Install(m_customPropertyInitFactory, core.m_timerWork.GetMainThreadInvoker());
}

CEditorLink::~CEditorLink() = default;

void CEditorLink::Init()
{
    m_core.m_audio.selectedIOConfig.GetValueChangedEvent().AddListener(&m_changeRelayCommand);
    m_model->GetModelChangedEvent().AddListener(&m_changeRelayCommand);
    // What the editor changes (an edit, its zoom, its skin, confirmed settings) is a change of the plug-in.
    if (m_gui != nullptr && m_gui->GetChangedEvent() != nullptr)
        m_gui->GetChangedEvent()->AddListener(&m_changeRelayCommand);
    RelayInputChanges(true);
}

void CEditorLink::Connect(IConstHostParams* outputParams, Core::ICommand* dirtyTarget)
{
    m_hostOutputs = outputParams;
    FillGUIConnections();
    m_model->Connect(&m_connections);
    m_hooks.ConnectPreferences(m_model.get());
    if (m_gui != nullptr)
        m_gui->Connect(&m_connections);
    m_dirtyTarget = dirtyTarget;
    m_hooks.ConnectDirtyTarget(dirtyTarget);
}

void CEditorLink::DetachCoreWrappers()
{
    for (CAudioPluginCoreWrapper* wrapper : m_coreWrappers)
        wrapper->Detach();
    m_coreWrappers.clear();
    m_hooks.ConnectDirtyTarget(nullptr);
}

void CEditorLink::ReleaseConnections()
{
    // Before the invoker they post to: a load finishing later finds nothing to apply.
    m_hooks.ForgetDelayedLoads();
    if (m_gui != nullptr) {
        if (m_gui->GetChangedEvent() != nullptr)
            m_gui->GetChangedEvent()->RemoveListener(&m_changeRelayCommand);
        m_gui->Connect(nullptr);
    }
    m_hooks.ReleasePreferences();
    m_model->UnloadInstanceAndSharedModels();
    m_hostOutputs = nullptr;
}

void CEditorLink::StopRelaying()
{
    m_core.m_audio.selectedIOConfig.GetValueChangedEvent().RemoveListener(&m_changeRelayCommand);
    RelayInputChanges(false);
}

void CEditorLink::ReleaseGUI()
{
    m_gui.reset();
}

void CEditorLink::ReleaseModel()
{
    m_model->GetModelChangedEvent().RemoveListener(&m_changeRelayCommand);
    m_model->Connect(nullptr);
}

void CEditorLink::RelayInputChanges(bool relay)
{
    auto each = [&](auto& factories) {
        for (int i = 0; i < factories.GetCount(); ++i) {
            Core::IEventProvider& event = factories.GetFactory(i).GetValueChangedEvent();
            if (relay)
                event.AddListener(&m_changeRelayCommand);
            else
                event.RemoveListener(&m_changeRelayCommand);
        }
    };
    CInputHandOver& inputs = m_core.m_handOver;
    each(inputs.GetStrings());
    each(inputs.GetCurves());
    each(inputs.GetSurfaces());
    each(inputs.GetCustomProperties());
}

void CEditorLink::FillGUIConnections()
{
    CAudioPluginInternalsBase& core = m_core;
    const CPluginDescription& description = core.m_description;
    const CAudioPluginOptions& options = description.GetOptions();
    IStaticSettings* settings = description.GetStaticSettings();
    CAudioSettings& audio = core.m_audio;
    CInputHandOver& inputs = core.m_handOver;
    COutputPublisher& outputs = core.m_outputs;
    CGUIConnections& c = m_connections;
    c.productInfo = &description.GetProductInfo();
    c.ioConfigurations = core.m_filter->GetDefaultIOConfiguration();
    // Plain ifs: g++ 12 warns about the conversions to virtual bases inside a conditional expression.
    c.selectedIOConfig = nullptr;
    if (options.selectableIOConfiguration)
        c.selectedIOConfig = &audio.selectedIOConfig;
    c.connectedInputs = &audio.connectedInputs;
    c.connectedOutputs = &audio.connectedOutputs;
    c.inputBusses = &audio.inputBusses;
    c.outputBusses = &audio.outputBusses;
    c.inputParams = inputs.GetHostInputs();
    c.inputStrings = &inputs.GetStrings();
    c.inputCurves = &inputs.GetCurves();
    c.inputSurfaces = &inputs.GetSurfaces();
    c.inputCustomProperties = &inputs.GetCustomProperties();
    c.outputParams = m_hostOutputs;
    c.privateOutputs = &outputs.GetSecondaryParams();
    c.outputStrings = &outputs.GetStrings();
    c.outputCurves = &outputs.GetCurves();
    c.outputSurfaces = &outputs.GetSurfaces();
    c.outputCustomProperties = &outputs.GetCustomProperties();
    c.model = m_model.get();
    c.state = &core;
    c.history = &core.m_history;
    c.midiController = &core.m_midiMapping.GetController();
    c.midiControllerInfo = &core.m_state.GetMIDIControllerInfo();
    c.defaultSettings = settings != nullptr ? &settings->GetDefaultSettings() : nullptr;
    c.midiInputDefault = &core.m_midiDefaults.GetInputDefault();
    c.midiOutputDefault = &core.m_midiDefaults.GetOutputDefault();
    c.midiProgramChangeChannel = &core.m_midiDefaults.GetProgramChangeChannel();
    c.dataPaths = settings != nullptr ? &settings->GetDataPaths() : nullptr;
    c.presets = &core.m_presets;
    c.sampleRate = &audio.sampleRate;
    c.maxBlockSize = &audio.maxBlockSize;
    c.options = options;
    c.idleCommand = &core.m_timerWork.GetGUIIdleCommand();
    c.customPropertyInitFactory = &m_customPropertyInitFactory;
    c.customPropertyFactory = nullptr;
    if (core.m_state.GetDSPStateObject() != nullptr)
        c.customPropertyFactory = &m_dspStatePropertyFactory;
    c.extra = description.GetFactoryExtra();
    c.connectNotify = &core;
    c.cpuMeter = nullptr;
    if (options.hasCpuMeter)
        c.cpuMeter = &core.m_block.cpuMeter;
}

bool CEditorLink::IsSelfHostingProperty(const DataModel::Objects::IConstCustomPropertyInfo& description)
{
    double self = 0;
    return DataModel::ReadMetadataNumber(description.GetMetadata(), "self_plugin", self) && self != 0;
}

void CEditorLink::ConnectSelfHosting()
{
    // The options' self-hosting value names the plug-in; 0 names none.
    const std::int64_t selfHostingValue = m_core.m_description.GetOptions().selfHostingValue;
    const std::string id = selfHostingValue != 0 ? std::to_string(selfHostingValue) : "";
    PluginHost::IBuiltInPluginValueFactory* values = PluginHost::GetBuiltInPluginValueFactory();
    if (values == nullptr)
        return;
    CInputHandOver& inputs = m_core.m_handOver;
    for (int i = 0; i < inputs.GetCustomProperties().GetCount(); ++i) {
        auto& property = inputs.GetCustomProperties().GetFactory(i);
        if (!IsSelfHostingProperty(property.GetInfo()))
            continue;
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(values->CreateValue(
            new CAudioPluginCoreWrapper(&m_core, inputs.GetHostInputs()), id.empty() ? nullptr : id.c_str()));
        // The factory keeps a copy, which shares the wrapper.
        if (value != nullptr)
            property.SetValue(*value);
    }
}

void CEditorLink::ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper)
{
    std::erase(m_coreWrappers, wrapper);
}

void CAudioPluginCustomPropertyInit::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value == nullptr)
        return;
    PluginHost::AudioInitInfo info;
    m_core.m_audio.Fill(info);
    PluginHost::ConnectPropertyValue(*value, m_description, m_core.m_editor.GetPreferences(), &info);
}

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    if (value != nullptr)
        PluginHost::ConnectPropertyValue(*value, m_description, m_preferences, &m_setup);
}

DataModel::Objects::TICaptureCustomProperty* CDSPStatePropertyFactory::CreateCustomPropertyValue()
{
    return new CDSPStateProperty(m_core.m_state.GetDSPStateObject(), &m_core.m_block.dspStateLock);
}

} // namespace Tessik::Audio::Plugin
