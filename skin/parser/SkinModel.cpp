// The skin model's exposures of every kind and form, its registrations and its enabled, disconnected and
// cleared states.
#include "skin/parser/SkinModel.h"

#include "skin/parser/DerivedObject.h"
#include "skin/parser/SkinModelExposer.h"

#include <algorithm>
#include <type_traits>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using Serialization::CModelValueSerializerFactory;
using IdSet = ISkinModelExposure;

// The derived objects of the read-only kinds that have no sub-objects of their own.
template <class O>
bool ExposeConstCapture(CSkinModel& model, const char* id, O& object, const IdSet* filter)
{
    // Lets TKind name one function for several read-only kinds; what is exposed comes from the
    // object's own GetInfo.
    return model.ExposeConstSubObjects(id, object, object.GetInfo(), filter);
}

// What distinguishes the kinds: the factory's dynamic object, the description holders (none: null) and the
// derived objects (a member of the model, a function, or none: null).
template <class O, auto create, auto derived, auto descriptions = nullptr, bool valueChanged = true>
struct TKind
{
    using Object = O;
    // False for the action and both collection kinds, true for the others.
    static constexpr bool kValueChanged = valueChanged;
    // The create argument is a pointer to a member function of the factory, so each kind fixes its
    // serializer at compile time. The extra value is passed through unchanged.
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return (f.*create)(o, false, extra);
    }
    // A kind without description holders reports success. The test is made at compile time because
    // a null pointer could not be called in the other branch.
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        if constexpr (std::is_null_pointer_v<decltype(descriptions)>)
            return true;
        else
            return descriptions(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    // Chooses among three forms at compile time: nothing to derive, which succeeds; a member
    // function called on the model; or a free function that takes the model as its first argument.
    // A new kind can use any of these without changes here.
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        if constexpr (std::is_null_pointer_v<decltype(derived)>)
            return true;
        else if constexpr (std::is_member_function_pointer_v<decltype(derived)>)
            return (m.*derived)(id, o, filter);
        else
            return derived(m, id, o, filter);
    }
};

using F = CModelValueSerializerFactory;
using M = CSkinModel;
using CParamKind = TKind<TICaptureParam, &F::CreateParamSerializer, &M::ExposeParamSubObjects, &ExposeParamInfo>;
using CEditableParamKind =
    TKind<CCaptureParam, &F::CreateParamSerializer, &M::ExposeEditableParamSubObjects, &ExposeParamInfo>;
using CConstParamKind =
    TKind<TIConstCaptureParam, &F::CreateConstParamSerializer, &M::ExposeConstParamSubObjects, &ExposeParamInfo>;
using CCurveKind = TKind<TICaptureCurve, &F::CreateCurveSerializer, &M::ExposeCurveSubObjects, &ExposeCurveAxisInfos>;
using CConstCurveKind = TKind<TIConstCaptureCurve, &F::CreateConstCurveSerializer,
                              &ExposeConstCapture<TIConstCaptureCurve>, &ExposeCurveAxisInfos>;
using CSurfaceKind =
    TKind<TICaptureSurface, &F::CreateSurfaceSerializer, &M::ExposeSurfaceSubObjects, &ExposeSurfaceAxisInfos>;
using CConstSurfaceKind = TKind<TIConstCaptureSurface, &F::CreateConstSurfaceSerializer,
                                &ExposeConstCapture<TIConstCaptureSurface>, &ExposeSurfaceAxisInfos>;
using CStringKind = TKind<TICaptureString, &F::CreateStringSerializer, &M::ExposeStringSubObjects>;
using CConstStringKind = TKind<TIConstCaptureString, &F::CreateConstStringSerializer, &M::ExposeConstStringSubObjects>;
using CCustomPropertyKind =
    TKind<TICaptureCustomProperty, &F::CreateCustomPropertySerializer, &M::ExposeCustomPropertySubObjects>;
using CConstCustomPropertyKind = TKind<TIConstCaptureCustomProperty, &F::CreateConstCustomPropertySerializer,
                                       &ExposeConstCapture<TIConstCaptureCustomProperty>>;
using CGroupKind = TKind<IObjectsGroup, &F::CreateGroupSerializer, &M::ExposeGroupSubObjects>;
using CConstGroupKind =
    TKind<IConstObjectsGroup, &F::CreateConstGroupSerializer, &ExposeConstCapture<IConstObjectsGroup>>;
using CActionKind = TKind<IConstAction, &F::CreateConstActionSerializer, &M::ExposeActionSubObjects, nullptr, false>;
using CCollectionKind = TKind<DataModel::ICollection, &F::CreateCollectionSerializer, nullptr, nullptr, false>;
using CConstCollectionKind =
    TKind<DataModel::IConstCollection, &F::CreateConstCollectionSerializer, nullptr, nullptr, false>;

using X = CSkinModelExposer;

// Shared end of the object forms. K supplies the serializer, descriptions and derived objects, so
// the public overloads differ only in the kind they name.
template <class K>
bool ExposeObject(CSkinModel& model, const char* id, typename K::Object* object, const IdSet* filter, int owned)
{
    return X::Expose<K>(model, id, object, filter, X::AdapterIfOwned(object, owned));
}

} // namespace

// Only m_exposedObjects gets the log; the persistent and secondary sets are given none. The
// context goes both to m_context and to the serializer factory, and SetContext must keep the two
// equal.
CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       SkinModelContext* context, Core::IMessageLog* log)
    : m_timerProvider(timerProvider), m_threadInvoker(threadInvoker), m_persistentObjects(nullptr),
      m_secondaryObjects(nullptr), m_exposedObjects(log), m_stateChangedCommand(this, &CSkinModel::OnStateChanged),
      m_trackedStateChangedCommand(this, &CSkinModel::OnTrackedStateChanged), m_usedIdentifiers(true),
      m_exposedIdentifiers(true), m_context(context),
      m_serializers(&DataModel::CDataModelPersistencyPolicy::GetInstance(), context, threadInvoker)
{
    // Sets aside room for 16 entries at one per bucket, so the first 16 hooks cause no rehash.
    m_hooks.reserve(16);
    m_hooks.max_load_factor(1.0f);
}

// Clear disconnects as well; that second pass finds the model disabled and the registration lists
// empty, so no object is disconnected twice.
CSkinModel::~CSkinModel()
{
    Disconnect();
    Clear();
}

// The model keeps no log of its own; the exposed objects hold it, and the return value is theirs.
Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    return m_exposedObjects.SetMessageLog(log);
}

void CSkinModel::SetName(const char* name)
{
    // A null name is stored as an empty one, so that the string is never assigned from null.
    m_name = name != nullptr ? name : "";
}

// The serializer factory is given its context on construction, so it is built again with the new
// one, keeping its policy and load invoker. Dynamic objects that already exist are not created
// again. The caller gets the previous context and can restore it later.
SkinModelContext* CSkinModel::SetContext(SkinModelContext* context)
{
    SkinModelContext* previous = m_context;
    m_context = context;
    m_serializers =
        Serialization::CModelValueSerializerFactory(m_serializers.GetPolicy(), context, m_serializers.GetLoadInvoker());
    return previous;
}

// An engine already created stays in use; the new factory is asked only when there is no engine,
// for example after Clear.
IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    IAppScriptEngineFactory* previous = m_scriptEngineFactory;
    m_scriptEngineFactory = factory;
    return previous;
}

// Set these before the first GetOrCreateScriptEngine, which hands the address of the settings to
// the factory.
void CSkinModel::SetScriptEngineOptions(bool jitEnabled, bool garbageCollectionEnabled)
{
    m_scriptEngineSettings.jitEnabled = jitEnabled;
    m_scriptEngineSettings.garbageCollectionEnabled = garbageCollectionEnabled;
}

// Creates the engine on first use and returns the same one afterwards. Without a factory the
// result is null; when creation fails it is null too, and the next call tries again.
IAppScriptEngine* CSkinModel::GetOrCreateScriptEngine()
{
    if (m_scriptEngine)
        return m_scriptEngine.get();
    if (m_scriptEngineFactory == nullptr)
        return nullptr;
    m_scriptEngine.reset(m_scriptEngineFactory->Create(&m_scriptEngineSettings));
    // Only a raw pointer is listed. Clear empties this list through Disconnect before it destroys
    // the engine, so the pointer does not outlive it.
    if (m_scriptEngine)
        m_disconnectables.push_back(m_scriptEngine.get());
    return m_scriptEngine.get();
}

// Object forms.

bool CSkinModel::ExposeParam(const char* id, CCaptureParam* param, const IdSet* filter, int owned)
{
    // Uses the same serializer function as the TICaptureParam overload, but
    // ExposeEditableParamSubObjects for the derived objects. The overload, and so the static type
    // of the pointer, decides which set a parameter gets.
    return ExposeObject<CEditableParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeParam(const char* id, CParamForms::Object* param, const IdSet* filter, int owned)
{
    return ExposeObject<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstObject* param, const IdSet* filter, int owned)
{
    // The read-only kind has its own serializer and its own derived objects but shares
    // ExposeParamInfo with the writable one, so both describe a parameter in the same way.
    return ExposeObject<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::Object* curve, const IdSet* filter, int owned)
{
    return ExposeObject<CCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstObject* curve, const IdSet* filter, int owned)
{
    // Unlike the writable curve, this kind derives its objects through ExposeConstCapture; the
    // axis descriptions are the same for both.
    return ExposeObject<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::Object* text, const IdSet* filter, int owned)
{
    // String kinds name no description holders, so that step succeeds without doing anything.
    return ExposeObject<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstObject* text, const IdSet* filter, int owned)
{
    // Read-only strings have a member function for their derived objects, as read-only parameters
    // do, instead of the generic ExposeConstCapture.
    return ExposeObject<CConstStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeSurface(const char* id, CSurfaceForms::Object* surface, const IdSet* filter, int owned)
{
    return ExposeObject<CSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstObject* surface, const IdSet* filter, int owned)
{
    // Differs from the writable surface in the serializer and in using ExposeConstCapture; the
    // axis descriptions are shared.
    return ExposeObject<CConstSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeCustomProperty(const char* id, CCustomPropertyForms::Object* property, const IdSet* filter,
                                      int owned)
{
    return ExposeObject<CCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstObject* property,
                                           const IdSet* filter, int owned)
{
    // Combines a read-only serializer with ExposeConstCapture and has no description holders.
    return ExposeObject<CConstCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeAction(const char* id, IConstAction* action, const IdSet* filter, int owned)
{
    // Actions are taken as IConstAction in every form, so there is no separate read-only overload.
    // The kind has derived objects but no descriptions, and its kValueChanged is false.
    return ExposeObject<CActionKind>(*this, id, action, filter, owned);
}

// Wrapper forms: the object form, then the wrapper's disconnect is registered.

bool CSkinModel::ExposeParam(const char* id, CParamForms::Wrapper* param, const IdSet* filter, int owned)
{
    // Names the same kind as the object form, so a wrapped parameter gets the same serializer,
    // descriptions and derived objects as a plain one.
    return X::ExposeRegistered<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstWrapper* param, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstWrapper* curve, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::Wrapper* text, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstWrapper* text, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstWrapper* surface, const IdSet* filter,
                                    int owned)
{
    return X::ExposeRegistered<CConstSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeAction(const char* id, IConstActionWrapper* action, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CActionKind>(*this, id, action, filter, owned);
}

bool CSkinModel::ExposeConstCollection(const char* id, DataModel::IConstCollection* collection, const IdSet* filter,
                                       int owned)
{
    // A collection kind has neither descriptions nor derived objects: both steps report success,
    // and only the collection's own dynamic object is left to create.
    return X::ExposeRegistered<CConstCollectionKind>(*this, id, collection, filter, owned);
}

bool CSkinModel::ExposeCollection(const char* id, DataModel::ICollection* collection, const IdSet* filter, int owned)
{
    // The writable collection differs from the read-only one only in its serializer.
    return X::ExposeRegistered<CCollectionKind>(*this, id, collection, filter, owned);
}

bool CSkinModel::ExposeObjectsGroup(const char* id, IObjectsGroup* group, const IdSet* filter, int owned)
{
    // A writable group derives its objects through ExposeGroupSubObjects, the read-only one below
    // through ExposeConstCapture.
    return X::ExposeRegistered<CGroupKind>(*this, id, group, filter, owned);
}

bool CSkinModel::ExposeConstObjectsGroup(const char* id, IConstObjectsGroup* group, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstGroupKind>(*this, id, group, filter, owned);
}

// Proxy forms: the object form, then the proxy's update handle is registered.

bool CSkinModel::ExposeParam(const char* id, CParamForms::Proxy* param, const IdSet* filter, int owned)
{
    // The pointer type alone separates this overload from the wrapper one, so a class that is both
    // needs a cast at the call.
    return X::ExposeRegistered<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstProxy* param, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::Proxy* curve, const IdSet* filter, int owned)
{
    // Follows the curve kind of the object form; a change to CCurveKind therefore reaches the
    // object, proxy and timer-proxy forms together.
    return X::ExposeRegistered<CCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstProxy* curve, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::Proxy* text, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstProxy* text, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeSurface(const char* id, CSurfaceForms::Proxy* surface, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstProxy* surface, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeCustomProperty(const char* id, CCustomPropertyForms::Proxy* property, const IdSet* filter,
                                      int owned)
{
    return X::ExposeRegistered<CCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstProxy* property,
                                           const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeAction(const char* id, IConstActionProxy* action, const IdSet* filter, int owned)
{
    // The kind is that of the plain and wrapped actions, so an action behind a proxy has the same
    // derived objects.
    return X::ExposeRegistered<CActionKind>(*this, id, action, filter, owned);
}

// Timer-proxy forms: the dynamic object also answers the proxy's refresh period.

bool CSkinModel::ExposeParam(const char* id, CParamForms::TimerProxy* param, const IdSet* filter, int owned)
{
    // The kind still decides the descriptions and derived objects; the timer only affects how the
    // main dynamic object is made.
    return X::ExposeTimerProxy<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstTimerProxy* param, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::TimerProxy* curve, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstTimerProxy* curve, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::TimerProxy* text, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstTimerProxy* text, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CConstStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeSurface(const char* id, CSurfaceForms::TimerProxy* surface, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstTimerProxy* surface, const IdSet* filter,
                                    int owned)
{
    return X::ExposeTimerProxy<CConstSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeCustomProperty(const char* id, CCustomPropertyForms::TimerProxy* property, const IdSet* filter,
                                      int owned)
{
    return X::ExposeTimerProxy<CCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstTimerProxy* property,
                                           const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CConstCustomPropertyKind>(*this, id, property, filter, owned);
}

// The filter is not looked at here, so a caller that has one must check it first, as
// ExposeValueChanged does. Only an owned value of exactly 1 marks the provider as owned.
bool CSkinModel::ExposeEventProvider(const char* id, Core::IEventProvider* provider, const IdSet*, int owned)
{
    auto* dynamicObject = new Runtime::CDynamicObject(1);
    dynamicObject->AddEventProvider(provider, owned == 1);
    return m_exposedObjects.AddObject(id, dynamicObject, true);
}

// For the identifier "gain" the event is exposed as "gain.value_changed". The identifier must not
// be null, since it is made into a std::string.
bool CSkinModel::ExposeValueChanged(const char* id, const Core::IValueChangedEventProvider& object, const IdSet* filter)
{
    const std::string eventId = std::string(id) + ".value_changed";
    // An event left out by the filter is a choice and not a failure, so the result is true.
    if (!X::Accepts(filter, eventId.c_str()))
        return true;
    // Passed as not owned, because the event belongs to the object that provides it.
    return ExposeEventProvider(eventId.c_str(), &object.GetValueChangedEvent(), filter, 0);
}

// Registrations.

void CSkinModel::AddPausable(DataModel::IDisconnectAndPause* link, int owned)
{
    // A link that joins a disabled model is paused at once, to match those Enable has already
    // paused; Enable(true) resumes them together.
    if (!m_enabled)
        link->Pause(true);
    m_pausables.push_back(link);
    // The list itself owns nothing. With any value other than 1 the caller keeps the link and must
    // keep it alive until Disconnect has run.
    if (owned == 1)
        X::Own(*this, link);
}

// Duplicates are not checked for: an object added twice is disconnected twice. As with links, only
// an owned value of 1 gives the object to the model.
void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int owned)
{
    m_disconnectables.push_back(object);
    if (owned == 1)
        X::Own(*this, object);
}

// Removes every entry of the object, and does nothing when there is none. Needed before a listed
// object is destroyed early, since Disconnect calls through the raw pointers. Ownership is not
// affected: an object in m_owned stays there.
void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object)
{
    m_disconnectables.erase(std::remove(m_disconnectables.begin(), m_disconnectables.end(), object),
                            m_disconnectables.end());
}

void CSkinModel::AddOwned(Core::IDestroy* object)
{
    // Owned before the list grows, so the object is destroyed and not leaked if push_back throws.
    // The order of registration matters, because Clear destroys from the end.
    std::unique_ptr<Core::IDestroy> owned(object);
    m_owned.push_back(std::move(owned));
}

// Reaches only the handles registered now; later ones are not affected. It neither reads nor
// changes m_enabled.
void CSkinModel::SetProxyUpdatesEnabled(bool enabled)
{
    for (DataModel::IProxyValueUpdate* update : m_updates)
        update->SetUpdatesEnabled(enabled);
}

bool CSkinModel::AddSecondaryObject(const char* id, Runtime::IDynamicObject* object)
{
    // A null object means the one already exposed under this identifier; when there is none the
    // result is false and nothing is added.
    if (object == nullptr)
        object = m_exposedObjects.GetObject(id);
    if (object == nullptr)
        return false;
    // Added as not owned: the object keeps the owner it has, so the secondary entry must go before
    // that owner lets go of it. Clear follows this order.
    m_secondaryObjects.AddObject(id, object, false);
    return true;
}

// Lifecycle.

void CSkinModel::Enable(bool enable)
{
    // Asking for the current state does nothing, so listeners hear real changes only and
    // Disconnect may call this freely.
    if (enable == m_enabled)
        return;
    if (enable) {
        // Values are refreshed first, then the links resume, and only then is the change
        // announced. Listeners therefore find current values and running links.
        for (DataModel::IProxyValueUpdate* update : m_updates)
            update->Update();
        for (DataModel::IDisconnectAndPause* link : m_pausables)
            link->Pause(false);
        m_enabled = true;
        m_enableChangedEvent.Notify();
    } else {
        // The reverse order: the flag changes and listeners are told while the links still run,
        // and the pause comes last. A link added by a listener at this point is already paused by
        // AddPausable.
        m_enabled = false;
        m_enableChangedEvent.Notify();
        for (DataModel::IDisconnectAndPause* link : m_pausables)
            link->Pause(true);
    }
}

void CSkinModel::Disconnect()
{
    // Disabling comes first, so listeners get their notice while everything is still connected and
    // the links are paused before they are taken apart.
    Enable(false);
    // The iterator may be null, in which case there is nothing to unhook. The unhooking runs
    // before the hook table is destroyed.
    if (std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it{m_persistentObjects.CreateObjectsIterator()})
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
            Unhook(it->GetCurrent());
    DestroyHookTable();
    // Copies: a disconnect may call back into the model (RemoveDisconnectable).
    const std::vector<Core::IDisconnect*> disconnectables = m_disconnectables;
    const std::vector<DataModel::IDisconnectAndPause*> pausables = m_pausables;
    // Walks the copy, so a removal during the loop does not invalidate the iteration. It does not
    // shorten it either: each object in the copy must live until its turn.
    for (Core::IDisconnect* object : disconnectables)
        object->Disconnect();
    for (DataModel::IDisconnectAndPause* link : pausables)
        link->Disconnect();
    // Emptying the lists makes a repeated Disconnect harmless. Owned objects are not destroyed
    // here; they stay in m_owned until Clear.
    m_disconnectables.clear();
    m_pausables.clear();
    m_updates.clear();
}

void CSkinModel::Clear()
{
    // All links are cut before anything is destroyed, so no object is notified by one that is
    // already gone.
    Disconnect();
    // Secondary entries can point to objects held by m_exposedObjects, so they are dropped before
    // it is cleared.
    m_secondaryObjects.Clear();
    m_persistentObjects.Clear();
    m_exposedObjects.Clear();
    // Newest first: what was derived from an object (its metadata entries, links, wrappers) is registered after
    // it and may still reach it while it goes. The list is taken first, since a destroyed object may call back.
    std::vector<std::unique_ptr<Core::IDestroy>> owned;
    // After the swap m_owned is empty, so an object registered by a destructor goes into a fresh
    // list and cannot disturb this loop.
    owned.swap(m_owned);
    // Objects registered as A, B, C are destroyed as C, B, A. Leaving it to the vector's own
    // destructor would not guarantee that order.
    while (!owned.empty())
        owned.pop_back();
    m_usedIdentifiers.Clear();
    m_exposedIdentifiers.Clear();
    // The engine outlives the objects destroyed above and was disconnected at the start. The
    // factory pointer and settings remain, so a later GetOrCreateScriptEngine can build a new
    // engine.
    m_scriptEngine.reset();
}

} // namespace Tessik::AppEngine
