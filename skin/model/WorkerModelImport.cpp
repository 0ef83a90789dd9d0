/*
 * Makes the objects of a model running on one thread usable from a model on another. ImportModel
 * first registers the source model itself, then walks its script objects and passes each accepted
 * one to PublishObjectProxy. There a single CProxyPublisher tries a fixed series of object kinds,
 * and the first match creates a proxy that knows both threads and adds it to the target. A failure
 * is remembered in the result but does not stop the remaining objects.
 */
#include "skin/model/WorkerModelImport.h"

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureObjectIds.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

#include <optional>
#include <string>

namespace Tessik::AppEngine {

using namespace DataModel;
using namespace DataModel::Objects;
using Runtime::IDynamicObject;

namespace {

// The key under which ImportModel files the proxy factory in the model's entry; whoever asks the
// entry for the factory needs the same text.
constexpr char kNamedObjectsFactoryId[] = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

// Builds and publishes the proxy of one object; the first interface the object offers decides.
class CProxyPublisher
{
public:
    CProxyPublisher(ISkinModel& target, const char* id, IDynamicObject& object, System::IThreadInvoker* sourceInvoker,
                    const ISkinModelExposure* names)
        : m_target(target), m_id(id), m_object(object), m_sourceInvoker(sourceInvoker), m_names(names)
    {
    }

    template <class Source, class Proxy, class Form, class Publish>
    void Try(Publish publish)
    {
        // The test is whether a result exists, not whether it is true. A matching kind whose
        // publication failed also ends the search, so a writable surface that was refused is not
        // retried as a read-only one.
        if (m_result)
            return;
        Source* source = Runtime::GetInterfaceOf<Source>(m_object);
        if (source == nullptr)
            return;
        // The target's invoker goes first and the source's second; both have the same type, so the
        // compiler would not notice a swap.
        Form* proxy = new Proxy(source, m_target.GetThreadInvoker(), m_sourceInvoker);
        m_result = publish(m_target, m_id, proxy, m_names);
    }

    // Objects of no proxied kind (groups, collections) are skipped and count as done.
    bool GetResult() const { return m_result.value_or(true); }

private:
    ISkinModel& m_target;
    const char* m_id;
    IDynamicObject& m_object;
    System::IThreadInvoker* m_sourceInvoker;
    const ISkinModelExposure* m_names;
    // Empty until a kind matches, then whatever publish returned.
    std::optional<bool> m_result;
};

// Writable before read-only: an object offering both gets only the writable proxy.
bool PublishObjectProxy(ISkinModel& target, const char* id, IDynamicObject& object, System::IThreadInvoker* sourceInvoker,
                        const ISkinModelExposure* names)
{
    // One publisher runs through the whole series, because its stored result is what stops the
    // later kinds.
    CProxyPublisher publisher(target, id, object, sourceInvoker, names);
    using Set = const ISkinModelExposure*;
    publisher.Try<TICaptureSurface, CCaptureSurfaceMTProxy, CSurfaceForms::Proxy>(
        [](ISkinModel& m, const char* i, CSurfaceForms::Proxy* p, Set n) { return m.AddSurface(i, p, n, 1); });
    publisher.Try<TIConstCaptureSurface, CConstCaptureSurfaceMTProxy, CSurfaceForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CSurfaceForms::ConstProxy* p, Set n) { return m.AddConstSurface(i, p, n, 1); });
    publisher.Try<TICaptureCurve, CCaptureCurveMTProxy, CCurveForms::Proxy>(
        [](ISkinModel& m, const char* i, CCurveForms::Proxy* p, Set n) { return m.AddCurve(i, p, n, 1); });
    publisher.Try<TIConstCaptureCurve, CConstCaptureCurveMTProxy, CCurveForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CCurveForms::ConstProxy* p, Set n) { return m.AddConstCurve(i, p, n, 1); });
    // The order also ranks the kinds: an object that is both a custom property and a parameter is
    // published as a custom property only.
    publisher.Try<TICaptureCustomProperty, CCaptureCustomPropertyMTProxy, CCustomPropertyForms::Proxy>(
        [](ISkinModel& m, const char* i, CCustomPropertyForms::Proxy* p, Set n) {
            return m.AddCustomProperty(i, p, n, 1);
        });
    publisher.Try<TIConstCaptureCustomProperty, CConstCaptureCustomPropertyMTProxy, CCustomPropertyForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CCustomPropertyForms::ConstProxy* p, Set n) {
            return m.AddConstCustomProperty(i, p, n, 1);
        });
    publisher.Try<IConstAction, CConstActionMTProxy, IConstActionProxy>(
        [](ISkinModel& m, const char* i, IConstActionProxy* p, Set n) { return m.AddAction(i, p, n, 1); });
    publisher.Try<TICaptureParam, CCaptureParamMTProxy, CParamForms::Proxy>(
        [](ISkinModel& m, const char* i, CParamForms::Proxy* p, Set n) { return m.AddParam(i, p, n, 1); });
    publisher.Try<TIConstCaptureParam, CConstCaptureParamMTProxy, CParamForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CParamForms::ConstProxy* p, Set n) { return m.AddConstParam(i, p, n, 1); });
    publisher.Try<TICaptureString, CCaptureStringMTProxy, CStringForms::Proxy>(
        [](ISkinModel& m, const char* i, CStringForms::Proxy* p, Set n) { return m.AddString(i, p, n, 1); });
    publisher.Try<TIConstCaptureString, CConstCaptureStringMTProxy, CStringForms::ConstProxy>(
        [](ISkinModel& m, const char* i, CStringForms::ConstProxy* p, Set n) { return m.AddConstString(i, p, n, 1); });
    return publisher.GetResult();
}

bool Accepts(const ISkinModelExposure* names, const char* id)
{
    return names == nullptr || names->IsExposed(id);
}

} // namespace

bool ImportModel(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* names)
{
    bool result = true;
    // A null identifier is turned into an empty one, because building a string from null is
    // undefined.
    const std::string prefix = source.GetId() != nullptr ? source.GetId() : "";
    // A cast to a reference throws std::bad_cast when the target's dictionary lacks this
    // interface, so that shows before anything is published.
    auto& objects = dynamic_cast<Runtime::IDynamicObjectsDictionary&>(target.GetObjects());
    if (!prefix.empty() && Accepts(names, prefix.c_str()))
    {
        auto* entry = new Runtime::CDynamicObject(2);
        auto* factory = new CNamedObjectsMTProxyFactory(&source.GetObjects(), source.GetThreadInvoker());
        entry->AddInterface(new Core::TOwnership<Runtime::INamedObjectsFactory>(factory, true), kNamedObjectsFactoryId);
        // The entry only points at the source model, and the factory is built over its objects, so
        // the source has to outlive the use of both.
        entry->AddTypedInterface<ISkinModel>(&source, false);
        result &= objects.AddObject(prefix.c_str(), entry, true);
    }

    Runtime::ForEachEntry(source.GetScriptObjects(), [&](const char* local, IDynamicObject& object) {
        // Source "worker" with object "gain" gives "worker.gain"; without a prefix it stays
        // "gain". The set is asked for this full name.
        const std::string id = prefix.empty() ? std::string(local) : prefix + "." + local;
        if (Accepts(names, id.c_str()))
            result &= PublishObjectProxy(target, id.c_str(), object, source.GetThreadInvoker(), names);
    });
    return result;
}

} // namespace Tessik::AppEngine
