// Publishing the objects of one skin model in another (by reference, or through proxies when the source
// lives on another thread), withdrawing them again, and watching the values of a description's metadata.
#include "skin/parser/SkinModel.h"

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/InvokerNotifyRelay.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "serialization/ValueSerializer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

using namespace DataModel;
using namespace DataModel::Objects;
using Runtime::IDynamicObject;

namespace {

// ExposeThreadedModel registers its factory under this identifier and ExposeDynamicObject looks
// one up by it, so both have to use the same constant.
constexpr const char* kNamedObjectsFactoryId = kNamedObjectsFactoryInterface;

bool Accepts(const ISkinModelExposure* rules, const char* id)
{
    // No rules means that everything is accepted.
    return rules == nullptr || rules->IsExposed(id);
}

std::string PublishedId(const char* prefix, const char* id)
{
    // Without a prefix the identifier stays as it is, with no leading dot; otherwise "main" and
    // "gain" give main.gain.
    if (prefix == nullptr || prefix[0] == '\0')
        return id;
    return std::string(prefix) + "." + id;
}

// Builds and publishes the proxy of one object; the first interface the object offers decides.
class CProxyPublisher
{
public:
    // The publisher keeps references and the bare identifier pointer, so it must not outlive the
    // arguments it was built from. It serves one object and is then discarded.
    CProxyPublisher(ISkinModel& target, const char* id, IDynamicObject& object, System::IThreadInvoker* sourceInvoker,
                    const ISkinModelExposure* rules)
        : m_target(target), m_id(id), m_object(object), m_sourceInvoker(sourceInvoker), m_rules(rules)
    {
    }

    template <class Source, class Proxy, class Form, class Publish>
    void Try(Publish publish)
    {
        // This asks whether an outcome exists, not whether it was good: a publication that
        // returned false also ends the search, so a later call does not build a second proxy for
        // the same object.
        if (m_result)
            return;
        Source* source = Runtime::GetInterfaceOf<Source>(m_object);
        if (source == nullptr)
            return;
        // The proxy gets the invokers of both sides, the target's first and the source's second.
        // It is held as Form, the interface that the target's expose method takes.
        Form* proxy = new Proxy(source, m_target.GetThreadInvoker(), m_sourceInvoker);
        m_result = publish(m_target, m_id, proxy, m_rules);
    }

    // An object that offers none of the tried interfaces gets no proxy and counts as success, so
    // one such entry does not make the whole import fail.
    bool GetResult() const { return m_result.value_or(true); }

private:
    ISkinModel& m_target;
    const char* m_id;
    IDynamicObject& m_object;
    System::IThreadInvoker* m_sourceInvoker;
    const ISkinModelExposure* m_rules;
    std::optional<bool> m_result;
};

// Writable before read-only: an object offering both gets only the writable proxy.
bool PublishObjectProxy(ISkinModel& target, const char* id, IDynamicObject& object,
                        System::IThreadInvoker* sourceInvoker, const ISkinModelExposure* rules)
{
    // The order of the calls is the priority. An object that offers both a parameter and a string
    // interface, for example, is published as a parameter, because the string attempts then find
    // an outcome already set.
    CProxyPublisher publisher(target, id, object, sourceInvoker, rules);
    using Set = const ISkinModelExposure*;
    // The final 1 in these calls hands the new proxy to the target model, which puts it on its
    // owned list; nothing here deletes it.
    publisher.Try<TICaptureSurface, CCaptureSurfaceMTProxy, CSurfaceForms::Proxy>(
        [](ISkinModel& m, const char* i, CSurfaceForms::Proxy* p, Set n) { return m.ExposeSurface(i, p, n, 1); });
    publisher.Try<TIConstCaptureSurface, CConstCaptureSurfaceMTProxy, CSurfaceForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CSurfaceForms::ConstProxy* p, Set n) {
            return m.ExposeConstSurface(i, p, n, 1);
        });
    publisher.Try<TICaptureCurve, CCaptureCurveMTProxy, CCurveForms::Proxy>(
        [](ISkinModel& m, const char* i, CCurveForms::Proxy* p, Set n) { return m.ExposeCurve(i, p, n, 1); });
    publisher.Try<TIConstCaptureCurve, CConstCaptureCurveMTProxy, CCurveForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CCurveForms::ConstProxy* p, Set n) { return m.ExposeConstCurve(i, p, n, 1); });
    publisher.Try<TICaptureCustomProperty, CCaptureCustomPropertyMTProxy, CCustomPropertyForms::Proxy>(
        [](ISkinModel& m, const char* i, CCustomPropertyForms::Proxy* p, Set n) {
            return m.ExposeCustomProperty(i, p, n, 1);
        });
    publisher.Try<TIConstCaptureCustomProperty, CConstCaptureCustomPropertyMTProxy, CCustomPropertyForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CCustomPropertyForms::ConstProxy* p, Set n) {
            return m.ExposeConstCustomProperty(i, p, n, 1);
        });
    // Actions have a single attempt, through their const interface, so there is no writable form
    // to try first.
    publisher.Try<IConstAction, CConstActionMTProxy, IConstActionProxy>(
        [](ISkinModel& m, const char* i, IConstActionProxy* p, Set n) { return m.ExposeAction(i, p, n, 1); });
    publisher.Try<TICaptureParam, CCaptureParamMTProxy, CParamForms::Proxy>(
        [](ISkinModel& m, const char* i, CParamForms::Proxy* p, Set n) { return m.ExposeParam(i, p, n, 1); });
    publisher.Try<TIConstCaptureParam, CConstCaptureParamMTProxy, CParamForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CParamForms::ConstProxy* p, Set n) { return m.ExposeConstParam(i, p, n, 1); });
    publisher.Try<TICaptureString, CCaptureStringMTProxy, CStringForms::Proxy>(
        [](ISkinModel& m, const char* i, CStringForms::Proxy* p, Set n) { return m.ExposeString(i, p, n, 1); });
    publisher.Try<TIConstCaptureString, CConstCaptureStringMTProxy, CStringForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CStringForms::ConstProxy* p, Set n) {
            return m.ExposeConstString(i, p, n, 1);
        });
    return publisher.GetResult();
}

// One metadata value entry of a watched description: its listeners and the watch of its own description.
// Destroying a node destroys the rest of the chain.
class CMetadataWatchNode : public virtual Core::IDestroy
{
public:
    // The factory is kept by reference and the destructor releases objects through it, so the
    // metadata it belongs to must outlive the node.
    explicit CMetadataWatchNode(const Runtime::INamedObjectsFactory& factory) : m_factory(factory) {}
    CMetadataWatchNode(const CMetadataWatchNode&) = delete;
    CMetadataWatchNode& operator=(const CMetadataWatchNode&) = delete;
    ~CMetadataWatchNode() override
    {
        // The helpers were built on the event and the relays, so they go while both still exist.
        // The event itself is released last, and the next node follows after this body, when the
        // members are destroyed.
        m_helpers.clear();
        m_relays.clear();
        // The nested chain listens to metadata that the entry's description hands out: it goes first.
        m_nested.reset();
        // An object goes back to the factory that created it, under the same type identifier with
        // which it was requested.
        if (m_info != nullptr)
            m_factory.ReleaseObject(const_cast<IConstObjectInfo*>(m_info), Runtime::TTypeId<IConstObjectInfo>::Id);
        if (m_event != nullptr)
            m_factory.ReleaseObject(m_event, Runtime::TTypeId<Core::IValueChangedEventProvider>::Id);
    }

    // The description is left out of the test because BuildMetadataWatch keeps one only together
    // with a nested chain.
    bool IsEmpty() const { return m_event == nullptr && m_nested == nullptr; }

    const Runtime::INamedObjectsFactory& m_factory;
    // Null when the entry offers no such event; the node may then still exist for its nested
    // chain.
    Core::IValueChangedEventProvider* m_event = nullptr;
    std::vector<std::unique_ptr<CoreUtilities::CCallbackHelper>> m_helpers;
    std::vector<std::unique_ptr<CInvokerNotifyRelay>> m_relays;
    const IConstObjectInfo* m_info = nullptr;
    // Watches the metadata of this entry's own description, one level down, whereas m_next leads
    // to the next watched entry of the same metadata.
    std::unique_ptr<CMetadataWatchNode> m_nested;
    std::unique_ptr<CMetadataWatchNode> m_next;
};

std::unique_ptr<CMetadataWatchNode> BuildMetadataWatch(const IConstObjectInfo& description, Core::INotify* first,
                                                       Core::INotify* second, System::IThreadInvoker* invoker)
{
    // Null is the result for a description without metadata and also for one whose entries give
    // nothing to watch. The recursion below relies on this to tell whether a nested description is
    // worth keeping.
    const Runtime::IClonableNamedObjectsFactory* metadata = description.GetMetadata();
    if (metadata == nullptr)
        return nullptr;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names{metadata->CreateNamesIterator()};
    if (!names)
        return nullptr;
    std::unique_ptr<CMetadataWatchNode> head;
    // Points at the empty link at the end of the chain, so the first node and later ones are
    // appended alike and stay in the order of the names. If A and C can be watched but B cannot,
    // the chain is A, then C.
    std::unique_ptr<CMetadataWatchNode>* last = &head;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext()) {
        const char* name = names->GetValue();
        // Only entries that are values are watched and searched for descriptions of their own.
        const char* serializableId = Runtime::TTypeId<Serialization::IValueSerializable>::Id;
        // The object is requested just to learn whether the entry is a value. It is given back at
        // once, since the node asks for the interfaces it needs separately.
        void* probe = metadata->CreateObject(name, serializableId, 0);
        if (probe == nullptr)
            continue;
        metadata->ReleaseObject(probe, serializableId);

        auto node = std::make_unique<CMetadataWatchNode>(*metadata);
        node->m_event = static_cast<Core::IValueChangedEventProvider*>(
            metadata->CreateObject(name, Runtime::TTypeId<Core::IValueChangedEventProvider>::Id, 0));
        if (node->m_event != nullptr)
            for (Core::INotify* listener : {first, second})
                if (listener != nullptr) {
                    // The value may change on any thread: the listener hears of it on the invoker's.
                    node->m_relays.push_back(std::make_unique<CInvokerNotifyRelay>(*listener, invoker));
                    // The relay lives on the heap, so this reference stays valid when m_relays
                    // grows for the second listener.
                    node->m_helpers.push_back(std::make_unique<CoreUtilities::CCallbackHelper>(
                        node->m_event->GetValueChangedEvent(), *node->m_relays.back()));
                }
        // The entry's description stays while its nested chain listens to what it hands out.
        node->m_info = static_cast<const IConstObjectInfo*>(
            metadata->CreateObject(name, Runtime::TTypeId<IConstObjectInfo>::Id, 0));
        if (node->m_info != nullptr) {
            node->m_nested = BuildMetadataWatch(*node->m_info, first, second, invoker);
            if (node->m_nested == nullptr) {
                metadata->ReleaseObject(const_cast<IConstObjectInfo*>(node->m_info),
                                        Runtime::TTypeId<IConstObjectInfo>::Id);
                // The description has just been released; clearing the pointer keeps the node's
                // destructor from releasing it again.
                node->m_info = nullptr;
            }
        }
        if (node->IsEmpty())
            continue;
        *last = std::move(node);
        // The node has been moved into the chain, so its link is reached through *last; the local
        // pointer is empty by now.
        last = &(*last)->m_next;
    }
    return head;
}

} // namespace

std::unique_ptr<Core::IDestroy> CreateMetadataWatch(const IConstObjectInfo& description, Core::INotify* first,
                                                    Core::INotify* second, System::IThreadInvoker* invoker)
{
    // With one listener missing the watch is still built for the other. The caller owns the result
    // and must accept null, which also comes back when the metadata holds nothing to watch.
    if (first == nullptr && second == nullptr)
        return nullptr;
    return BuildMetadataWatch(description, first, second, invoker);
}

bool ISkinModel::ExposeObjectsByReference(const char* prefix, Runtime::IConstDynamicObjectsDictionary& dictionary,
                                          const ISkinModelExposure* include, const ISkinModelExposure* exclude)
{
    bool result = true;
    // If the exposed objects cannot be cast to a writable dictionary, the pointer is null and each
    // accepted entry counts as a failure; with no accepted entry the result remains true.
    auto* target = dynamic_cast<Runtime::IDynamicObjectsDictionary*>(&GetExposedObjects());
    Runtime::ForEachEntry(dictionary, [&](const char* local, IDynamicObject& object) {
        if (local == nullptr)
            return;
        const std::string id = PublishedId(prefix, local);
        // Both sets are asked about the published identifier, prefix included, not the local one.
        // An entry in both sets is left out.
        if (!Accepts(include, id.c_str()) || (exclude != nullptr && exclude->IsExposed(id.c_str())))
            return;
        // The false leaves ownership with the source, so the object must stay alive while it is
        // listed here. A failure is remembered but does not stop the walk: the remaining entries
        // are still added.
        result &= target != nullptr && target->AddObject(id.c_str(), &object, false);
    });
    return result;
}

bool ISkinModel::ExposeDynamicObject(const char* prefix, IDynamicObject& object, const ISkinModelExposure* filter)
{
    const auto* objects =
        static_cast<const Runtime::INamedObjectsFactory*>(object.GetInterface(kNamedObjectsFactoryId));
    // An object without a factory of named objects has nothing to publish and counts as success.
    return objects == nullptr || ExposeNamedObjects(prefix, *objects, filter);
}

bool ISkinModel::ExposeModelObjects(ISkinModel& source, const ISkinModelExposure* rules)
{
    // This takes the source's secondary objects, while ExposeModelExposedObjects takes its exposed
    // ones. Both place them under the source's name.
    return ExposeObjectsByReference(source.GetName(), source.GetSecondaryObjects(), rules, nullptr);
}

bool ISkinModel::ExposeModelExposedObjects(ISkinModel& source, const ISkinModelExposure* include,
                                           const ISkinModelExposure* exclude)
{
    return ExposeObjectsByReference(source.GetName(), source.GetExposedObjects(), include, exclude);
}

bool ISkinModel::ExposeThreadedModel(ISkinModel& source, const ISkinModelExposure* rules)
{
    bool result = true;
    // A missing name becomes an empty string, since std::string cannot be built from null. The
    // source then gets no entry of its own, and its objects are published below without a prefix.
    const std::string prefix = source.GetName() != nullptr ? source.GetName() : "";
    if (!prefix.empty() && Accepts(rules, prefix.c_str())) {
        auto& objects = dynamic_cast<Runtime::IDynamicObjectsDictionary&>(GetExposedObjects());
        auto* entry = new Runtime::CDynamicObject(2);
        // The factory works over the source's exposed objects and is given the source's invoker.
        // The entry owns this factory but not the source model, which must therefore outlive the
        // entry.
        auto* factory = new CNamedObjectsMTProxyFactory(&source.GetExposedObjects(), source.GetThreadInvoker());
        entry->AddInterface(new Core::TOwnership<Runtime::INamedObjectsFactory>(factory, true), kNamedObjectsFactoryId);
        entry->AddTypedInterface<ISkinModel>(&source, false);
        result &= objects.AddObject(prefix.c_str(), entry, true);
    }
    // This runs whether or not the entry above was made or accepted, and covers the secondary
    // objects, one proxy for each accepted object of a supported kind. Either part can turn the
    // result false.
    result &= ExposeThroughProxies(prefix.c_str(), source.GetThreadInvoker(), source.GetSecondaryObjects(), rules);
    return result;
}

bool ISkinModel::ExposeThroughProxies(const char* prefix, System::IThreadInvoker* sourceInvoker,
                                      Runtime::IConstDynamicObjectsDictionary& dictionary,
                                      const ISkinModelExposure* rules)
{
    bool result = true;
    Runtime::ForEachEntry(dictionary, [&](const char* local, IDynamicObject& object) {
        const std::string id = PublishedId(prefix, local);
        // The rules are passed on as well as checked here, because exposing the proxy also creates
        // descriptions and derived objects, whose identifiers are filtered in their turn.
        if (Accepts(rules, id.c_str()))
            result &= PublishObjectProxy(*this, id.c_str(), object, sourceInvoker, rules);
    });
    return result;
}

void ISkinModel::RemoveModelObjects(ISkinModel& other)
{
    // The identifiers are copied and the iterator is destroyed before the first removal. If the
    // other model is this one, removing during the walk would change the dictionary being
    // iterated.
    std::vector<std::string> ids;
    {
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(
            other.GetExposedObjects().CreateIdsIterator());
        if (it != nullptr)
            for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
                ids.emplace_back(it->GetValue());
    }
    // By identifier: whatever this model holds under one goes, wherever it came from.
    for (const std::string& id : ids)
        RemoveObject(id.c_str());
}

void ISkinModel::WatchMetadataValues(const IConstObjectInfo& description, Core::INotify* first, Core::INotify* second)
{
    // The model owns the watch from here on, so the listeners must remain valid as long as it
    // does. They are notified through this model's invoker. When there is nothing to watch,
    // nothing is added.
    if (std::unique_ptr<Core::IDestroy> watch = CreateMetadataWatch(description, first, second, GetThreadInvoker()))
        AddOwned(watch.release());
}

} // namespace Tessik::AppEngine
