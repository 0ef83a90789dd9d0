// Groups, actions, events and collections.
#include "scripting/ASProxies.h"

#include "scripting/ASAppScriptEngine.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/IncrementalReadDataStream.h"
#include "serialization/MemDataObject.h"
#include "serialization/ValueSerializer.h"
#include "skin/parser/SkinCollection.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scripthandle.h>

#include <memory>

namespace Tessik::AppEngineAngelScript {

using namespace AngelScript;
using namespace DataModel::Objects;

// ---- groups ------------------------------------------------------------------------------------------------

CASConstObjectsGroupProxy::CASConstObjectsGroupProxy(CASProxySet& set, Runtime::IDynamicObject* group,
                                                     CASAppScriptEngine* engine, EScriptObjectKind kind)
    : CASProxyBase(set, kind), m_group(group), m_engine(engine)
{
    // The array type is looked up once here because GetKeys needs it to create its result. Without
    // an engine, or when the declaration is unknown to it, GetKeys has no type to work with and
    // returns null.
    if (engine != nullptr && engine->GetEngine().GetEngine() != nullptr)
        m_stringArrayType = engine->GetEngine().GetEngine()->GetTypeInfoByDecl("array<string>");
}

bool CASConstObjectsGroupProxy::SaveTo(CScriptDictionary& dictionary) const
{
    // Usable runs first and raises the script exception itself, so the group is dereferenced only
    // while the model object is still connected.
    return Usable(m_group) && SaveObjectValueTo(*m_group, dictionary);
}

CScriptHandle CASConstObjectsGroupProxy::Index(const std::string& alias) const
{
    // A dead group or a foreign thread raises a script exception, while an empty alias or a
    // missing interface below just yields an empty handle.
    if (!Usable(m_group))
        return CScriptHandle();
    const auto* group =
        Runtime::GetInterfaceOf<IConstObjectsGroup>(static_cast<const Runtime::IDynamicObject&>(*m_group));
    if (group == nullptr || alias.empty() || m_engine == nullptr)
        return CScriptHandle();
    // Two lookups: the group resolves the alias to a model object, then the engine finds the
    // script handle that belongs to that object.
    return m_engine->FindScriptObject(group->GetObjects().GetObject(alias.c_str()));
}

CScriptArray* CASConstObjectsGroupProxy::GetKeys() const
{
    if (!Usable(m_group))
        return nullptr;
    const auto* group =
        Runtime::GetInterfaceOf<IConstObjectsGroup>(static_cast<const Runtime::IDynamicObject&>(*m_group));
    if (group == nullptr || m_stringArrayType == nullptr)
        return nullptr;
    // The ids are gathered first because the script array is created with its final length.
    std::vector<std::string> aliases;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(group->GetObjects().CreateIdsIterator());
    for (ids->GoToFirst(); !ids->IsEnd(); ids->GoToNext())
        aliases.emplace_back(ids->GetValue());
    CScriptArray* keys = CScriptArray::Create(m_stringArrayType, static_cast<asUINT>(aliases.size()));
    if (keys == nullptr)
        return nullptr;
    // Create has already constructed the strings, so At gives the address of a live element that
    // is assigned to, not built.
    for (std::size_t i = 0; i < aliases.size(); ++i)
        *static_cast<std::string*>(keys->At(static_cast<asUINT>(i))) = aliases[i];
    return keys;
}

// The same object is kept twice, in the base for reading and in m_writable for changing it, so
// both pointers have to be cleared together.
CASObjectsGroupProxy::CASObjectsGroupProxy(CASProxySet& set, Runtime::IDynamicObject* group, CASAppScriptEngine* engine)
    : CASConstObjectsGroupProxy(set, group, engine, kGroupKind), m_writable(group)
{
}

void CASObjectsGroupProxy::Disconnect()
{
    CASConstObjectsGroupProxy::Disconnect();
    m_writable = nullptr;
}

bool CASObjectsGroupProxy::LoadFrom(const CScriptDictionary& dictionary)
{
    return Usable(m_writable) && LoadObjectValueFrom(*m_writable, dictionary);
}

// Through an incremental copy of the source's content: members the source lacks keep their values.
CASObjectsGroupProxy& CASObjectsGroupProxy::Assign(const CASConstObjectsGroupProxy& other)
{
    // Only the thread is checked here. Dead objects on either side are caught together below, so a
    // disconnected source and a disconnected target raise the same exception.
    if (!OnOwnerThread())
        return *this;
    const Runtime::IDynamicObject* sourceObject = other.GetGroup();
    const auto* source =
        sourceObject != nullptr ? Runtime::GetInterfaceOf<Serialization::IValueSerialize>(*sourceObject) : nullptr;
    auto* target =
        m_writable != nullptr ? Runtime::GetInterfaceOf<Serialization::IValueDeSerialize>(*m_writable) : nullptr;
    if (source == nullptr || target == nullptr) {
        RaiseScriptException(kDeadObjectAccess);
        return *this;
    }
    Serialization::CMemDataObject content;
    Serialization::CWriteDataStreamAttribute writer(&content, "");
    // The source is written to memory completely before the target reads anything. A failed
    // Serialize therefore leaves the target as it was, and assigning a group to itself reads from
    // a finished snapshot.
    if (source->Serialize(writer)) {
        Serialization::CIncrementalReadDataStream incremental(content);
        Serialization::CReadDataStreamAttribute reader(&incremental, "");
        target->DeSerialize(reader);
    }
    return *this;
}

bool CASObjectsGroupProxy::Add(const std::string& id, const std::string& alias)
{
    if (!Usable(m_writable))
        return false;
    auto* group = Runtime::GetInterfaceOf<IObjectsGroup>(*m_writable);
    if (group == nullptr || id.empty() || m_engine == nullptr)
        return false;
    // The id is searched among all objects bound to the engine, not within this group. An unknown
    // id returns false without raising an exception.
    Runtime::IConstDynamicObjectsDictionary* objects = m_engine->GetBoundObjects();
    Runtime::IDynamicObject* object = objects != nullptr ? objects->GetObject(id.c_str()) : nullptr;
    if (object == nullptr)
        return false;
    // An empty alias falls back to the id: Add("gain", "") stores the object under "gain",
    // Add("gain", "g") under "g".
    group->AddObject(alias.empty() ? id.c_str() : alias.c_str(), object);
    return true;
}

void CASObjectsGroupProxy::Remove(const std::string& alias)
{
    if (!Usable(m_writable))
        return;
    auto* group = Runtime::GetInterfaceOf<IObjectsGroup>(*m_writable);
    if (group != nullptr && !alias.empty())
        group->RemoveObject(alias.c_str());
}

// ---- actions -----------------------------------------------------------------------------------------------

CASConstActionProxy::CASConstActionProxy(CASProxySet& set, IConstAction* action)
    : CASProxyBase(set, kActionKind), m_action(action)
{
}

// Whether the action is enabled is the action's own affair.
void CASConstActionProxy::Call()
{
    if (Usable(m_action))
        m_action->Execute();
}

// ---- events ------------------------------------------------------------------------------------------------

namespace {

// A delegate is its method and its object; a plain function is its full declaration alone.
std::pair<std::string, void*> CallbackKey(asIScriptFunction* callback)
{
    // Two delegates made from the same object and method are separate function objects, so
    // comparing their pointers would not find a match. A plain function leaves the object null and
    // so cannot equal a delegate's key.
    void* object = nullptr;
    asIScriptFunction* function = callback;
    if (callback->GetFuncType() == asFUNC_DELEGATE) {
        function = callback->GetDelegateFunction();
        object = callback->GetDelegateObject();
    }
    return {function != nullptr ? function->GetDeclaration(true, true, true) : "", object};
}

} // namespace

CASEventProviderProxy::CASEventProviderProxy(CASProxySet& set, Core::IEventProvider* provider)
    : CASProxyBase(set, kEventKind), m_provider(provider), m_listener(this, &CASEventProviderProxy::OnEvent)
{
}

// The set has normally disconnected the proxy already. A second Disconnect finds no callbacks and
// a null provider and does nothing.
CASEventProviderProxy::~CASEventProviderProxy()
{
    Disconnect();
}

CASEventProviderProxy& CASEventProviderProxy::AddCallback(asIScriptFunction* callback)
{
    if (Usable(m_provider) && callback != nullptr) {
        // The list keeps the argument's reference.
        m_callbacks.push_back(callback);
        // The listener is attached with the first callback only, so the provider calls OnEvent
        // once per event however many callbacks are listed. Adding the same callback twice lists
        // it twice and runs it twice.
        if (m_callbacks.size() == 1)
            m_provider->AddListener(m_listener);
        return *this;
    }
    // The script passes its handle with a reference that this method owns, so a refused callback
    // has to be released here.
    if (callback != nullptr)
        callback->Release();
    return *this;
}

CASEventProviderProxy& CASEventProviderProxy::RemoveCallback(asIScriptFunction* callback)
{
    if (Usable(m_provider) && callback != nullptr) {
        const auto key = CallbackKey(callback);
        for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
            // Only the first match goes: a callback added twice has to be removed twice. The
            // reference dropped here is the list's own, and the argument's reference is released
            // separately below.
            if (CallbackKey(*it) == key) {
                (*it)->Release();
                m_callbacks.erase(it);
                break;
            }
        }
        if (m_callbacks.empty())
            m_provider->RemoveListener(&m_listener);
    }
    if (callback != nullptr)
        callback->Release();
    return *this;
}

// Nested in the script already running on this thread; an event fired elsewhere runs none, and neither does
// one fired on another thread than the set's.
void CASEventProviderProxy::OnEvent()
{
    if (!GetSet().IsOwnerThread())
        return;
    // A callback may add or remove callbacks: run over a copy that holds its own references.
    std::vector<asIScriptFunction*> callbacks = m_callbacks;
    for (asIScriptFunction* callback : callbacks)
        callback->AddRef();
    for (asIScriptFunction* callback : callbacks) {
        asIScriptContext* context = asGetActiveContext();
        // PushState sets the running call aside so that the same context can execute the callback.
        // If it fails, this callback is skipped and there is nothing to pop.
        if (context != nullptr && context->PushState() >= 0) {
            if (context->Prepare(callback) >= 0)
                context->Execute();
            // Needed after every successful PushState, even when Prepare failed, or the outer
            // script could not continue. The result of Execute is not looked at, so an exception
            // in one callback does not stop the next.
            context->PopState();
        }
    }
    // The references are dropped only after the whole round, so a callback removed by an earlier
    // one still runs this time.
    for (asIScriptFunction* callback : callbacks)
        callback->Release();
}

void CASEventProviderProxy::Disconnect()
{
    // The listener is attached only while there are callbacks, which is why an empty list needs no
    // removal.
    if (!m_callbacks.empty() && m_provider != nullptr)
        m_provider->RemoveListener(&m_listener);
    for (asIScriptFunction* callback : m_callbacks)
        callback->Release();
    m_callbacks.clear();
    m_provider = nullptr;
}

// ---- collections -------------------------------------------------------------------------------------------

CASCollectionProxy::CASCollectionProxy(CASProxySet& set, DataModel::IConstCollection* collection, int elementCapacity,
                                       Core::ICommand* beginChange, Core::ICommand* endChange)
    : CASProxyBase(set, kCollectionKind), m_collection(collection),
      m_skinCollection(dynamic_cast<AppEngine::CSkinCollectionBase*>(collection)), m_elementCapacity(elementCapacity),
      m_endChange(endChange), m_beginChange(beginChange), m_countListener(this, &CASCollectionProxy::OnCountChanged),
      m_contentListener(this, &CASCollectionProxy::OnContentChanged)
{
    // Only skin collections offer these events. For any other collection, or a null one, the cast
    // gave null and neither listener is attached.
    if (m_skinCollection != nullptr) {
        m_skinCollection->GetItemsChangingEvent().AddListener(m_countListener);
        m_skinCollection->GetChangedEvent().AddListener(m_contentListener);
    }
}

CASCollectionProxy::~CASCollectionProxy()
{
    Disconnect();
}

void* CASCollectionProxy::Index(unsigned index)
{
    if (!Usable(m_collection))
        return nullptr;
    // The index is unsigned, so a script's -1 arrives as a huge value and is caught by this one
    // comparison.
    if (index >= m_elements.size()) {
        RaiseScriptException("Index out of bounds");
        return nullptr;
    }
    CASProxySet* element = m_elements[index];
    // ResizeElements creates the sets empty, so an element can exist before its proxies have been
    // built.
    if (!element->IsInitialised()) {
        RaiseScriptException("Uninitialized element at Index");
        return nullptr;
    }
    return element->GetRoot();
}

void CASCollectionProxy::ResizeElements(int count)
{
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Handles to removed elements keep their sets alive, but disconnected.
    for (std::size_t i = size; i < m_elements.size(); ++i) {
        // Disconnecting has to come before Release, which may delete the set. Going from 5 to 3
        // elements drops sets 3 and 4, and the creating loop below then runs from 5 and does
        // nothing.
        m_elements[i]->DisconnectAll();
        m_elements[i]->Release();
    }
    const std::size_t previous = m_elements.size();
    m_elements.resize(size, nullptr);
    for (std::size_t i = previous; i < size; ++i)
        m_elements[i] = new CASProxySet(m_elementCapacity, GetSet().GetOwner());
}

CASProxySet* CASCollectionProxy::GetElementSet(int index) const
{
    // Out of range gives null without an exception, unlike Index.
    return index >= 0 && static_cast<std::size_t>(index) < m_elements.size() ? m_elements[index] : nullptr;
}

void CASCollectionProxy::OnCountChanged(int count)
{
    if (m_beginChange != nullptr)
        m_beginChange->Execute();
    // Only shrinking is handled here: with 5 elements, a count of 3 drops the last two, while a
    // count of 7 creates nothing.
    if (count < GetElementCount())
        ResizeElements(count);
}

void CASCollectionProxy::OnContentChanged()
{
    // Counterpart of the begin command that OnCountChanged executes.
    if (m_endChange != nullptr)
        m_endChange->Execute();
}

void CASCollectionProxy::Disconnect()
{
    // The listeners are removed on the first call only. Dropping the elements is harmless to
    // repeat, since an empty list has nothing to release.
    if (m_collection != nullptr) {
        if (m_skinCollection != nullptr) {
            m_skinCollection->GetItemsChangingEvent().RemoveListener(&m_countListener);
            m_skinCollection->GetChangedEvent().RemoveListener(&m_contentListener);
        }
        m_collection = nullptr;
        m_skinCollection = nullptr;
    }
    ResizeElements(0);
}

} // namespace Tessik::AppEngineAngelScript
