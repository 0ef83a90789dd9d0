/*
 * Keeps the values of the input custom properties supplied with context over the life of the
 * plug-in core. Install sets the hooks and connects the values already present, ConnectPreferences
 * adds the preferences to the current values, and UpdateAudioSettings replaces values that depend
 * on the audio settings with updated copies. Separate callbacks listen to the input items and run
 * the dirty target. The callbacks and handlers refer to the input items, so those must outlive
 * them.
 */
#include "plugin/CustomPropertyHooks.h"

#include "plugin/AudioPluginModels.h"

#include <type_traits>

namespace Tessik::Audio::Plugin {

void CCustomPropertyHooks::Install(DataModel::Objects::ICustomPropertyInitFactory& inits,
                                   System::IThreadInvoker* invoker)
{
    for (int i = 0; i < m_inputs.GetCustomProperties().GetCount(); ++i) {
        auto& property = m_inputs.GetCustomProperties().GetFactory(i);
        DataModel::Objects::ICustomPropertyInit* init = inits.CreateCustomPropertyInit();
        init->Connect(&property.GetInfo());
        property.SetValueHook(init);
        ConnectCurrentValue(property, true);
        // Handlers are appended in property order, and WatchDelayedLoad finds them by that index,
        // so the list must be empty when Install starts.
        m_delayLoadHandlers.push_back(std::make_unique<CDelayLoadHandler>(&property, invoker));
    }
}

void CCustomPropertyHooks::ConnectCurrentValue(CCustomPropertyInputFactories::Factory& property, bool withDescription)
{
    // The value was made before the hook existed, or before the preferences. Nothing else holds it yet (no
    // audio, no editor), so it is connected where it is: a connected copy would compare equal and not
    // replace it.
    if (auto* item = property.GetCurrentItem())
        PluginHost::ConnectPropertyValue(const_cast<DataModel::Objects::IDynamicPropertyValue&>(item->GetItem()),
                                         withDescription ? &property.GetInfo() : nullptr, GetPreferences(), nullptr);
}

void CCustomPropertyHooks::ConnectPreferences(const IAudioPluginModels* model)
{
    // Dropped first, so a null model, or one without preferences objects or an invoker, leaves no
    // preferences behind.
    m_preferences.reset();
    const auto* owner = dynamic_cast<const PluginHost::IPreferencesOwner*>(model);
    if (owner == nullptr || owner->GetPreferencesObjects() == nullptr || owner->GetThreadInvoker() == nullptr)
        return;
    m_preferences = std::make_unique<DataModel::Objects::CNamedObjectsMTProxyFactory>(owner->GetPreferencesObjects(),
                                                                                      owner->GetThreadInvoker());
    // Install hands over the metadata, so only the preferences are passed this time.
    for (int i = 0; i < m_inputs.GetCustomProperties().GetCount(); ++i)
        ConnectCurrentValue(m_inputs.GetCustomProperties().GetFactory(i), false);
}

void CCustomPropertyHooks::WatchDelayedLoad(int index, DataModel::Objects::IDynamicPropertyValue* value)
{
    // After ForgetDelayedLoads the list is empty, so every index falls out of range and the call
    // does nothing.
    if (index >= 0 && index < static_cast<int>(m_delayLoadHandlers.size()))
        m_delayLoadHandlers[static_cast<std::size_t>(index)]->Watch(value);
}

void CCustomPropertyHooks::ConnectDirtyTarget(Core::ICommand* target)
{
    // Destroying the old callbacks removes their listeners; without this a change would still run
    // the former target as well.
    m_dirtyCallbacks.clear();
    if (target == nullptr)
        return;
    // The four collections hold different item types, so each gets its own callback type.
    // GetFactory(0) is only named inside decltype and not called, so an empty collection is fine.
    auto watch = [&](auto& factories) {
        using Factory = std::remove_reference_t<decltype(factories.GetFactory(0))>;
        for (int i = 0; i < factories.GetCount(); ++i)
            m_dirtyCallbacks.push_back(std::make_unique<TItemDirtyCallback<Factory>>(target, factories.GetFactory(i)));
    };
    watch(m_inputs.GetStrings());
    watch(m_inputs.GetCurves());
    watch(m_inputs.GetSurfaces());
    watch(m_inputs.GetCustomProperties());
}

void CCustomPropertyHooks::UpdateAudioSettings()
{
    using DataModel::Objects::IDynamicPropertyValue;
    // Held over the whole loop, so the current item stays put between being inspected and being
    // replaced.
    Core::CLockGuard guard(m_inputs.GetLock());
    for (int i = 0; i < m_inputs.GetCustomProperties().GetCount(); ++i) {
        auto& property = m_inputs.GetCustomProperties().GetFactory(i);
        auto* item = property.GetCurrentItem();
        if (item == nullptr)
            continue;
        const IDynamicPropertyValue& current = item->GetItem();
        // The current value is only queried; one that follows neither interface is skipped before
        // a copy is made.
        if (Runtime::GetInterfaceOf<PluginHost::ISampleRateOption>(current) == nullptr &&
            Runtime::GetInterfaceOf<PluginHost::IAudioInit>(current) == nullptr)
            continue;
        std::unique_ptr<IDynamicPropertyValue> copy(property.CreateValue());
        if (copy == nullptr)
            continue;
        // A value with only the rate option is replaced just when the rate differs: one at 44100
        // is renewed for 48000, while one already at 48000 has its copy discarded. A value with
        // IAudioInit is replaced on each call.
        bool changed = false;
        if (auto* option = Runtime::GetInterfaceOf<PluginHost::ISampleRateOption>(*copy)) {
            if (option->GetSampleRate() != m_audio.sampleRate.GetValue()) {
                option->SetSampleRate(m_audio.sampleRate.GetValue());
                changed = true;
            }
        }
        if (auto* init = Runtime::GetInterfaceOf<PluginHost::IAudioInit>(*copy)) {
            PluginHost::AudioInitInfo info;
            m_audio.Fill(info);
            init->Init(info);
            changed = true;
        }
        // Release passes ownership of the copy to the property; an unchanged copy is freed by its
        // unique_ptr.
        if (changed)
            property.SetValueOwned(copy.release());
    }
}

} // namespace Tessik::Audio::Plugin
