// What the plug-in core hooks onto the values of its input custom properties: each new value is connected
// (metadata, preferences, audio settings), values that finish loading later are applied when they do, values
// that follow the audio settings are renewed at each preparation, and the host adapter hears of each change
// of an input item that is saved with the state.
#pragma once

#include "core/Command.h"
#include "datamodel/CustomPropertyDelayLoadHandler.h"
#include "datamodel/CustomPropertyInit.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "plugin/AudioSettings.h"
#include "plugin/InputHandOver.h"

#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

class IAudioPluginModels;

// Runs the host adapter's dirty target when an input item that is saved with the state changes.
template <class Item>
class TItemDirtyCallback : public virtual Core::INotify
{
public:
    TItemDirtyCallback(Core::ICommand* target, Item& item) : m_target(target), m_item(item)
    {
        m_item.GetValueChangedEvent().AddListener(this);
    }
    TItemDirtyCallback(const TItemDirtyCallback&) = delete;
    TItemDirtyCallback& operator=(const TItemDirtyCallback&) = delete;
    ~TItemDirtyCallback() override { m_item.GetValueChangedEvent().RemoveListener(this); }
    void Notify() override
    {
        if (m_target == nullptr)
            return;
        const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
        if (!policy.IsPersistent(nullptr, &m_item.GetInfo()))
            return;
        m_target->Execute();
    }

private:
    Core::ICommand* m_target;
    Item& m_item;
};

class CCustomPropertyHooks
{
public:
    CCustomPropertyHooks(CInputHandOver& inputs, const CAudioSettings& audio) : m_inputs(inputs), m_audio(audio) {}
    CCustomPropertyHooks(const CCustomPropertyHooks&) = delete;
    CCustomPropertyHooks& operator=(const CCustomPropertyHooks&) = delete;

    // Gives each input custom property an init hook from inits; delayed loads finish on invoker's thread.
    void Install(DataModel::Objects::ICustomPropertyInitFactory& inits, System::IThreadInvoker* invoker);
    // The preferences of model, seen through proxies on its thread; none when it has none.
    void ConnectPreferences(const IAudioPluginModels* model);
    void ReleasePreferences() { m_preferences.reset(); }
    const Runtime::INamedObjectsFactory* GetPreferences() const { return m_preferences.get(); }
    // A value just read into input custom property index that finishes loading later is applied when it
    // does; null forgets the value watched before.
    void WatchDelayedLoad(int index, DataModel::Objects::IDynamicPropertyValue* value);
    // Before the invoker they post to goes: a load finishing later finds nothing to apply.
    void ForgetDelayedLoads() { m_delayLoadHandlers.clear(); }
    // Hands values that follow the audio settings a copy updated to the current ones (under the hand-over lock).
    void UpdateAudioSettings();
    // Runs target on every change of a saved input item; null runs nothing.
    void ConnectDirtyTarget(Core::ICommand* target);

private:
    // The metadata too unless withDescription is false (it was handed over already).
    void ConnectCurrentValue(CCustomPropertyInputFactories::Factory& property, bool withDescription);

    using CDelayLoadHandler =
        DataModel::Objects::CCustomPropertyDelayLoadHandler<CCustomPropertyInputFactories::Factory>;

    CInputHandOver& m_inputs;
    const CAudioSettings& m_audio;
    std::unique_ptr<DataModel::Objects::CNamedObjectsMTProxyFactory> m_preferences;
    // One per input custom property.
    std::vector<std::unique_ptr<CDelayLoadHandler>> m_delayLoadHandlers;
    std::vector<std::unique_ptr<Core::INotify>> m_dirtyCallbacks;
};

} // namespace Tessik::Audio::Plugin
