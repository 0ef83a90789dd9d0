// What the editor and the plug-in's models are given of one plug-in instance, and what they give back: the
// editor object and the models, the connections handed to both, the hooks that connect custom-property
// values, the core wrappers that present the plug-in to itself, and the change event that follows every
// edit of the plug-in's state.
#pragma once

#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "datamodel/CustomPropertyInit.h"
#include "plugin/AudioPluginCoreWrapper.h"
#include "plugin/AudioPluginFactoryInfo.h"
#include "plugin/AudioPluginModels.h"
#include "plugin/CustomPropertyConnection.h"
#include "plugin/CustomPropertyHooks.h"
#include "plugin/GUIConnections.h"
#include "plugin/PluginCoreObjects.h"
#include "plugin/PluginGUI.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

// Connects every new value of one input custom property before the factory keeps it: metadata,
// preferences and the audio settings of the moment.
class CAudioPluginCustomPropertyInit : public virtual DataModel::Objects::ICustomPropertyInit
{
public:
    // The preferences are the hooks' of the moment.
    CAudioPluginCustomPropertyInit(const CAudioSettings& audio, const CCustomPropertyHooks& hooks)
        : m_audio(audio), m_hooks(hooks)
    {
    }
    void Connect(const DataModel::Objects::IConstCustomPropertyInfo* description) override
    {
        m_description = description;
    }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
    const CAudioSettings& m_audio;
    const CCustomPropertyHooks& m_hooks;
    const DataModel::Objects::IConstCustomPropertyInfo* m_description = nullptr;
};

class CAudioCustomPropInitFactory : public virtual DataModel::Objects::ICustomPropertyInitFactory
{
public:
    CAudioCustomPropInitFactory(const CAudioSettings& audio, const CCustomPropertyHooks& hooks)
        : m_audio(audio), m_hooks(hooks)
    {
    }
    DataModel::Objects::ICustomPropertyInit* CreateCustomPropertyInit() override
    {
        return new CAudioPluginCustomPropertyInit(m_audio, m_hooks);
    }

private:
    const CAudioSettings& m_audio;
    const CCustomPropertyHooks& m_hooks;
};

// Connects the values a state reader creates, with the audio settings fixed when the reading began;
// Connect names the property whose item is read next.
class CCustomPropertyValuePostCreateCallback
    : public virtual Core::TIConnect<const DataModel::Objects::IConstCustomPropertyInfo>,
      public virtual Core::TIArgCommand<DataModel::Objects::IDynamicPropertyValue*>
{
public:
    CCustomPropertyValuePostCreateCallback(const Runtime::INamedObjectsFactory* preferences,
                                           const PluginHost::AudioInitInfo& setup)
        : m_preferences(preferences), m_setup(setup)
    {
    }
    void Connect(const DataModel::Objects::IConstCustomPropertyInfo* description) override
    {
        m_description = description;
    }
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
    const Runtime::INamedObjectsFactory* m_preferences;
    PluginHost::AudioInitInfo m_setup;
    const DataModel::Objects::IConstCustomPropertyInfo* m_description = nullptr;
};

// The editor's DSP-state property over the filter's own state object, under the DSP-state lock.
class CDSPStatePropertyFactory : public virtual ICustomPropertyFactory
{
public:
    // stateObject may be null (the filter has none); neither is owned.
    CDSPStatePropertyFactory(Serialization::ISerializable* stateObject, System::CCriticalSection& lock)
        : m_stateObject(stateObject), m_lock(lock)
    {
    }
    DataModel::Objects::TICaptureCustomProperty* CreateCustomPropertyValue() override;
    bool HasStateObject() const { return m_stateObject != nullptr; }

private:
    Serialization::ISerializable* m_stateObject;
    System::CCriticalSection& m_lock;
};

class CEditorLink
{
public:
    // Takes over the record's editor and makes its models; the core's objects exist already. self is the core
    // that its wrappers present; mainThreadInvoker, not owned, is where delayed custom-property loads finish.
    CEditorLink(const CPluginCoreObjects& core, IWrappedPluginCore& self, const CAudioPluginFactoryInfo& factoryInfo,
                std::unique_ptr<IPluginGUI>&& gui, System::IThreadInvoker* mainThreadInvoker);
    CEditorLink(const CEditorLink&) = delete;
    CEditorLink& operator=(const CEditorLink&) = delete;
    ~CEditorLink();

    // Starts relaying changes; the core runs it once its parts exist.
    void Init();
    // What the host adapter reports of the engine and the host's transport to editors; before the host
    // adapter connects, which hands the connections on. It must outlive the internals.
    void SetAudioEngineControl(IAudioEngineControl* control) { m_connections.engineControl = control; }
    // Hands the connections to the models and the editor, with the host adapter's parameters; the core has
    // filled in what it holds, the link adds what it holds itself.
    void Connect(IConstHostParams* outputParams, Core::ICommand* dirtyTarget);
    CGUIConnections& GetGUIConnections() { return m_connections; }
    // Gives each custom property that presents the plug-in itself a core wrapper; after the connections.
    void ConnectSelfHosting();

    // Shutting down, in this order around the core's own steps: the core wrappers and the dirty target go
    // while the host's parameters still exist; then the connections; then the relays; after the filter,
    // the editor; last the models.
    void DetachCoreWrappers();
    void ReleaseConnections();
    void StopRelaying();
    void ReleaseGUI();
    void ReleaseModel();

    // Null without an editor.
    IPluginGUI* GetGUI() const { return m_gui.get(); }
    IAudioPluginModels& GetModel() const { return *m_model; }
    const CGUIConnections& GetGUIConnections() const { return m_connections; }
    IConstHostParams* GetHostOutputs() const { return m_hostOutputs; }
    Core::ICommand* GetDirtyTarget() const { return m_dirtyTarget; }
    CCustomPropertyHooks& GetHooks() { return m_hooks; }
    // The preferences that custom-property values connect to: the model's, seen through proxies on its
    // thread; none before the model is connected or when it has none.
    const Runtime::INamedObjectsFactory* GetPreferences() const { return m_hooks.GetPreferences(); }
    // Fired on every change of an input string, curve, surface or custom property, of the configuration,
    // the models and what the editor changes (an edit, its zoom, its skin, confirmed settings).
    Core::IEventProvider& GetChangedEvent() { return m_changedEvent; }
    // Fired after each preparation the plug-in asked for itself (a new configuration, a longer latency).
    Core::IEventProvider& GetReinitialisedEvent() { return m_reinitialisedEvent; }
    void NotifyReinitialised() { m_reinitialisedEvent.Notify(); }

    // Core wrappers register while they exist, so that shutting down detaches those still alive.
    void AttachCoreWrapper(CAudioPluginCoreWrapper* wrapper) { m_coreWrappers.push_back(wrapper); }
    void ForgetCoreWrapper(CAudioPluginCoreWrapper* wrapper);
    // A property whose metadata "self_plugin" is not 0 presents the plug-in itself.
    static bool IsSelfHostingProperty(const DataModel::Objects::IConstCustomPropertyInfo& description);

private:
    // The change event follows every input string, curve, surface and custom property.
    void RelayInputChanges(bool relay);
    void OnChangeRelay() { m_changedEvent.Notify(); }

    const CPluginCoreObjects& m_core;
    IWrappedPluginCore& m_self;
    std::unique_ptr<IPluginGUI> m_gui;
    std::unique_ptr<IAudioPluginModels> m_model;
    CGUIConnections m_connections;
    IConstHostParams* m_hostOutputs = nullptr;
    Core::ICommand* m_dirtyTarget = nullptr;
    CAudioCustomPropInitFactory m_customPropertyInitFactory;
    CDSPStatePropertyFactory m_dspStatePropertyFactory;
    CCustomPropertyHooks m_hooks;
    std::vector<CAudioPluginCoreWrapper*> m_coreWrappers;
    Core::TCommand<CEditorLink> m_changeRelayCommand{this, &CEditorLink::OnChangeRelay};
    Core::CEventProvider m_changedEvent;
    Core::CEventProvider m_reinitialisedEvent;
};

} // namespace Tessik::Audio::Plugin
