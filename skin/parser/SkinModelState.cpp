// The saved state of a skin model: which objects make it up, the hooks that tell the owner when it changes,
// and its reading and writing under "state".
#include "skin/parser/SkinModel.h"

#include "datamodel/CaptureObjectIds.h"
#include "serialization/ValueSerializer.h"
#include "skin/parser/SkinModelCollections.h"

#include <memory>

namespace Tessik::AppEngine {

// One serialisable metadata entry of a persistent object: its value-changed listeners and its own nested
// entries. Destroying a node destroys the rest of the chain.
class CMetadataHelperCallback : public virtual Core::IDestroy
{
public:
    CMetadataHelperCallback(const Runtime::INamedObjectsFactory& factory) : m_factory(factory) {}
    CMetadataHelperCallback(const CMetadataHelperCallback&) = delete;
    CMetadataHelperCallback& operator=(const CMetadataHelperCallback&) = delete;
    ~CMetadataHelperCallback() override
    {
        m_stateHelper.reset();
        m_trackedHelper.reset();
        delete m_nested;
        // The nested chain listens to metadata that the entry's description hands out: it goes first.
        if (m_info != nullptr)
            m_factory.ReleaseObject(const_cast<DataModel::IConstObjectInfo*>(m_info), Runtime::TTypeId<DataModel::IConstObjectInfo>::Id);
        if (m_event != nullptr)
            m_factory.ReleaseObject(m_event, Runtime::TTypeId<Core::IValueChangedEventProvider>::Id);
        delete m_next;
    }

    bool IsEmpty() const { return m_event == nullptr && m_nested == nullptr; }

    const Runtime::INamedObjectsFactory& m_factory;
    Core::IValueChangedEventProvider* m_event = nullptr;
    std::unique_ptr<CoreUtilities::CCallbackHelper> m_stateHelper;
    std::unique_ptr<CoreUtilities::CCallbackHelper> m_trackedHelper;
    const DataModel::IConstObjectInfo* m_info = nullptr;
    CMetadataHelperCallback* m_nested = nullptr;
    CMetadataHelperCallback* m_next = nullptr;
};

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

CMetadataHelperCallback* CSkinModel::BuildMetadataChain(const DataModel::IConstObjectInfo& info, bool tracked)
{
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadata();
    if (metadata == nullptr)
        return nullptr;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names{metadata->CreateNamesIterator()};
    if (!names)
        return nullptr;
    CMetadataHelperCallback* first = nullptr;
    CMetadataHelperCallback** last = &first;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext())
    {
        const char* name = names->GetValue();
        const char* serializableId = Runtime::TTypeId<Serialization::IValueSerializable>::Id;
        void* probe = metadata->CreateObject(name, serializableId, 0);
        if (probe == nullptr)
            continue;
        metadata->ReleaseObject(probe, serializableId);

        auto node = std::make_unique<CMetadataHelperCallback>(*metadata);
        node->m_event = static_cast<Core::IValueChangedEventProvider*>(
            metadata->CreateObject(name, Runtime::TTypeId<Core::IValueChangedEventProvider>::Id, 0));
        if (node->m_event != nullptr)
        {
            Core::IEventProvider& event = node->m_event->GetValueChangedEvent();
            node->m_stateHelper = std::make_unique<CoreUtilities::CCallbackHelper>(event, m_stateChangedCommand);
            if (tracked)
                node->m_trackedHelper =
                    std::make_unique<CoreUtilities::CCallbackHelper>(event, m_trackedStateChangedCommand);
        }
        // The entry's description stays while its nested chain listens to what it hands out.
        node->m_info = static_cast<const DataModel::IConstObjectInfo*>(
            metadata->CreateObject(name, Runtime::TTypeId<DataModel::IConstObjectInfo>::Id, 0));
        if (node->m_info != nullptr)
        {
            node->m_nested = BuildMetadataChain(*node->m_info, tracked);
            if (node->m_nested == nullptr)
            {
                metadata->ReleaseObject(const_cast<DataModel::IConstObjectInfo*>(node->m_info),
                                        Runtime::TTypeId<DataModel::IConstObjectInfo>::Id);
                node->m_info = nullptr;
            }
        }
        if (node->IsEmpty())
            continue;
        *last = node.release();
        last = &(*last)->m_next;
    }
    return first;
}

bool CSkinModel::RegisterPersistentObject(const char* id, Runtime::IDynamicObject* object, bool tracked)
{
    if (object == nullptr)
        object = m_exposedObjects.GetObject(id);
    if (object == nullptr)
        return false;
    if (!m_persistentObjects.AddObject(id, object, false))
        return false;
    if (Core::IEventProvider* event = GetChangeEvent(*object))
    {
        event->AddListener(m_stateChangedCommand);
        if (tracked)
            event->AddListener(m_trackedStateChangedCommand);
    }
    if (auto* info = Runtime::GetInterfaceOf<DataModel::IConstObjectInfo>(*object))
        if (m_hooks.find(object) == m_hooks.end())
            if (CMetadataHelperCallback* chain = BuildMetadataChain(*info, tracked))
                m_hooks.emplace(object, chain);
    return true;
}

void CSkinModel::Unhook(Runtime::IDynamicObject& object)
{
    if (Core::IEventProvider* event = GetChangeEvent(object))
    {
        event->RemoveListener(static_cast<Core::INotify*>(&m_stateChangedCommand));
        event->RemoveListener(static_cast<Core::INotify*>(&m_trackedStateChangedCommand));
    }
    const auto it = m_hooks.find(&object);
    if (it == m_hooks.end())
        return;
    CMetadataHelperCallback* chain = it->second;
    m_hooks.erase(it);
    delete chain;
}

void CSkinModel::DestroyHookTable()
{
    std::unordered_map<const void*, CMetadataHelperCallback*> hooks;
    hooks.swap(m_hooks);
    for (auto& entry : hooks)
        delete entry.second;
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
