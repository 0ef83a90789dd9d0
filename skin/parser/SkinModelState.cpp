// The saved state of a skin model: which objects make it up, the hooks that tell the owner when it changes,
// and its reading and writing under "state".
#include "skin/parser/SkinModel.h"

#include "datamodel/CaptureObjectIds.h"
#include "serialization/ValueSerializer.h"
#include "skin/parser/SkinModelCollections.h"

#include <memory>

namespace Tessik::AppEngine {

namespace {

Core::IEventProvider* GetChangeEvent(Runtime::IDynamicObject& object)
{
    if (auto* valued = Runtime::GetInterfaceOf<Core::IValueChangedEventProvider>(object))
        return &valued->GetValueChangedEvent();
    if (auto* collection = Runtime::GetInterfaceOf<DataModel::ICollection>(object))
        if (auto* events = dynamic_cast<ICollectionChangedEventProvider*>(collection))
            return &events->GetChangedEvent();
    return nullptr;
}

} // namespace

void CSkinModel::OnStateChanged()
{
    m_stateChangedEvent.Notify();
}

void CSkinModel::OnTrackedStateChanged()
{
    m_trackedStateChangedEvent.Notify();
}

bool CSkinModel::RegisterPersistentObject(const char* id, Runtime::IDynamicObject* object, bool tracked)
{
    if (object == nullptr)
        object = m_exposedObjects.GetObject(id);
    if (object == nullptr)
        return false;
    if (!m_persistentObjects.AddObject(id, object, false))
        return false;
    if (Core::IEventProvider* event = GetChangeEvent(*object)) {
        event->AddListener(m_stateChangedCommand);
        if (tracked)
            event->AddListener(m_trackedStateChangedCommand);
    }
    if (auto* info = Runtime::GetInterfaceOf<DataModel::IConstObjectInfo>(*object))
        if (m_hooks.find(object) == m_hooks.end()) {
            Core::INotify& state = m_stateChangedCommand;
            Core::INotify& trackedState = m_trackedStateChangedCommand;
            if (std::unique_ptr<Core::IDestroy> watch =
                    CreateMetadataWatch(*info, &state, tracked ? &trackedState : nullptr))
                m_hooks.emplace(object, std::move(watch));
        }
    return true;
}

void CSkinModel::Unhook(Runtime::IDynamicObject& object)
{
    if (Core::IEventProvider* event = GetChangeEvent(object)) {
        event->RemoveListener(static_cast<Core::INotify*>(&m_stateChangedCommand));
        event->RemoveListener(static_cast<Core::INotify*>(&m_trackedStateChangedCommand));
    }
    const auto it = m_hooks.find(&object);
    if (it == m_hooks.end())
        return;
    // Out of the table before it goes: its destruction may reach the model.
    const std::unique_ptr<Core::IDestroy> chain = std::move(it->second);
    m_hooks.erase(it);
}

void CSkinModel::DestroyHookTable()
{
    std::unordered_map<const void*, std::unique_ptr<Core::IDestroy>> hooks;
    hooks.swap(m_hooks);
    hooks.clear();
}

void CSkinModel::RemoveObject(const char* id)
{
    // The hooks belong to the object registered under this identifier.
    if (Runtime::IDynamicObject* persistent = m_persistentObjects.GetObject(id))
        Unhook(*persistent);
    m_secondaryObjects.RemoveObject(id);
    m_persistentObjects.RemoveObject(id);
    m_exposedObjects.RemoveObject(id);
}

// The state's own result only says whether it had a context: storing and applying cannot fail.
bool CSkinModel::SaveState(CModelState& state, const Containers::IConstNamedAttributes* attributes, bool incremental)
{
    state.StoreFromModel(m_persistentObjects, attributes, incremental);
    return true;
}

bool CSkinModel::LoadState(CModelState& state)
{
    // Paused links must not carry restored values back while the state is applied.
    const bool wasEnabled = m_enabled;
    if (wasEnabled)
        Enable(false);
    state.ApplyToModel(m_persistentObjects);
    if (wasEnabled)
        Enable(true);
    return true;
}

bool CSkinModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    CModelState state(m_context);
    state.StoreFromModel(m_persistentObjects, stream.GetAttributes(), false);
    return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerialize(Serialization::IReadDataStream& stream)
{
    CModelState state(m_context);
    // Values missing from an incremental stream keep what they are now.
    if (stream.IsIncremental())
        SaveState(state, stream.GetAttributes(), true);
    const bool result = stream.ReadObject("state", state);
    // A complete stream without the model's state returns every persistent object to its default (a preset
    // saved without the model restores the model's defaults); an incremental one keeps the current values.
    if (!result && !stream.IsIncremental())
        state.Clear();
    LoadState(state);
    return result;
}

} // namespace Tessik::AppEngine
