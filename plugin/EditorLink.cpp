/*
 * Ties one plug-in instance to its editor and its models: both get the same connection record, and
 * their edits end in one change event. Init attaches the relay command to its sources, Connect
 * passes the connections on, and ConnectSelfHosting then fills the properties that present the
 * plug-in to itself. Shutdown is split into separate steps, so that the core can place its own
 * releases between them. The Execute methods connect custom-property values to metadata,
 * preferences and audio settings.
 */
#include "plugin/EditorLink.h"

#include "datamodel/MetadataItems.h"
#include "plugin/BuiltInPluginValueFactory.h"
#include "plugin/DSPStateProperty.h"

#include <string>

namespace Tessik::Audio::Plugin {

// Without a createModels function a CNoAudioPluginModels stands in, as the other methods use
// m_model without a null check. The init factory gets m_hooks before that member is constructed,
// so it may bind the reference but not read it yet.
CEditorLink::CEditorLink(const CPluginCoreObjects& core, IWrappedPluginCore& self,
                         const CAudioPluginFactoryInfo& factoryInfo, std::unique_ptr<IPluginGUI>&& gui,
                         System::IThreadInvoker* mainThreadInvoker)
    : m_core(core), m_self(self), m_gui(std::move(gui)),
      m_model(factoryInfo.createModels != nullptr ? factoryInfo.createModels(factoryInfo.modelHook)
                                                  : new CNoAudioPluginModels),
      m_customPropertyInitFactory(core.audio, m_hooks),
      m_dspStatePropertyFactory(core.filter->GetDSPStateObject(), core.block.dspStateLock),
      m_hooks(core.handOver, core.audio)
{
    const CPluginDescription& description = core.description;
    m_connections.packageInfo = description.GetPackageInfo();
    m_connections.SetFormatName(description.GetFormatName());
    m_hooks.Install(m_customPropertyInitFactory, mainThreadInvoker);
}

CEditorLink::~CEditorLink() = default;

// The listeners go in three shutdown steps: the editor's in ReleaseConnections, those of the
// configuration and the inputs in StopRelaying, the models' in ReleaseModel. A source added here
// needs its removal in one of them.
void CEditorLink::Init()
{
    m_core.audio.selectedIOConfig.GetValueChangedEvent().AddListener(&m_changeRelayCommand);
    m_model->GetModelChangedEvent().AddListener(&m_changeRelayCommand);
    // What the editor changes (an edit, its zoom, its skin, confirmed settings) is a change of the plug-in.
    if (m_gui != nullptr && m_gui->GetChangedEvent() != nullptr)
        m_gui->GetChangedEvent()->AddListener(&m_changeRelayCommand);
    RelayInputChanges(true);
}

void CEditorLink::Connect(IConstHostParams* outputParams, Core::ICommand* dirtyTarget)
{
    m_hostOutputs = outputParams;
    CGUIConnections& c = m_connections;
    c.outputParams = m_hostOutputs;
    c.model = m_model.get();
    c.customPropertyInitFactory = &m_customPropertyInitFactory;
    c.customPropertyFactory = nullptr;
    if (m_dspStatePropertyFactory.HasStateObject())
        c.customPropertyFactory = &m_dspStatePropertyFactory;
    // The models come first, then the hooks, which take their preferences from the connected
    // model, then the editor, which finds those preferences in place.
    m_model->Connect(&m_connections);
    m_hooks.ConnectPreferences(m_model.get());
    if (m_gui != nullptr)
        m_gui->Connect(&m_connections);
    m_dirtyTarget = dirtyTarget;
    m_hooks.ConnectDirtyTarget(dirtyTarget);
}

void CEditorLink::DetachCoreWrappers()
{
    // Detach must leave m_coreWrappers alone, since an erase through ForgetCoreWrapper would
    // invalidate this loop. Once the list is cleared, a wrapper that unregisters later erases
    // nothing.
    for (CAudioPluginCoreWrapper* wrapper : m_coreWrappers)
        wrapper->Detach();
    m_coreWrappers.clear();
    m_hooks.ConnectDirtyTarget(nullptr);
}

void CEditorLink::ReleaseConnections()
{
    // Before the invoker they post to: a load finishing later finds nothing to apply.
    m_hooks.ForgetDelayedLoads();
    // The listener goes first, so that what the editor signals while disconnecting is no longer
    // relayed as a change.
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
    m_core.audio.selectedIOConfig.GetValueChangedEvent().RemoveListener(&m_changeRelayCommand);
    RelayInputChanges(false);
}

void CEditorLink::ReleaseGUI()
{
    m_gui.reset();
}

// The model object itself lives until the link is destroyed, so GetModel stays usable after this
// step.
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
    CInputHandOver& inputs = m_core.handOver;
    each(inputs.GetStrings());
    each(inputs.GetCurves());
    each(inputs.GetSurfaces());
    each(inputs.GetCustomProperties());
}

bool CEditorLink::IsSelfHostingProperty(const DataModel::Objects::IConstCustomPropertyInfo& description)
{
    double self = 0;
    return DataModel::ReadMetadataNumber(description.GetMetadata(), "self_plugin", self) && self != 0;
}

void CEditorLink::ConnectSelfHosting()
{
    // The options' self-hosting value names the plug-in; 0 names none.
    const std::int64_t selfHostingValue = m_core.description.GetOptions().selfHostingValue;
    // A value of 42 is passed as the text "42"; for 0 the value factory gets a null pointer
    // instead.
    const std::string id = selfHostingValue != 0 ? std::to_string(selfHostingValue) : "";
    PluginHost::IBuiltInPluginValueFactory* values = PluginHost::GetBuiltInPluginValueFactory();
    if (values == nullptr)
        return;
    CInputHandOver& inputs = m_core.handOver;
    for (int i = 0; i < inputs.GetCustomProperties().GetCount(); ++i) {
        auto& property = inputs.GetCustomProperties().GetFactory(i);
        if (!IsSelfHostingProperty(property.GetInfo()))
            continue;
        // Each matching property gets a wrapper of its own over the same core. The temporary value
        // dies at the end of the pass, and a null result leaves the property as it was.
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(values->CreateValue(
            new CAudioPluginCoreWrapper(&m_self, inputs.GetHostInputs()), id.empty() ? nullptr : id.c_str()));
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
    // Settings and preferences are fetched on each call, so a value created later gets the later
    // ones.
    PluginHost::AudioInitInfo info;
    m_audio.Fill(info);
    PluginHost::ConnectPropertyValue(*value, m_description, m_hooks.GetPreferences(), &info);
}

void CCustomPropertyValuePostCreateCallback::Execute(DataModel::Objects::IDynamicPropertyValue* value)
{
    // m_setup is this object's own copy, so the values of one reading get equal settings even if
    // the live ones change meanwhile.
    if (value != nullptr)
        PluginHost::ConnectPropertyValue(*value, m_description, m_preferences, &m_setup);
}

DataModel::Objects::TICaptureCustomProperty* CDSPStatePropertyFactory::CreateCustomPropertyValue()
{
    return new CDSPStateProperty(m_stateObject, &m_lock);
}

} // namespace Tessik::Audio::Plugin
