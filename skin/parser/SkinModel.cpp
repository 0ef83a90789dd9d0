// The skin model's exposures of every kind and form, its registrations and its enabled, disconnected and
// cleared states.
#include "skin/parser/SkinModel.h"

#include "skin/parser/DerivedObject.h"
#include "skin/parser/SkinModelExposer.h"

#include <algorithm>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using Serialization::CModelValueSerializerFactory;
using IdSet = ISkinModelExposure;

// What distinguishes the kinds: the dynamic object, the description holders and the derived objects.
struct CParamKind
{
    using Object = TICaptureParam;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateParamSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeParamInfo(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeParamSubObjects(id, o, filter);
    }
};

struct CEditableParamKind
{
    using Object = CCaptureParam;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateParamSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeParamInfo(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeEditableParamSubObjects(id, o, filter);
    }
};

struct CConstParamKind
{
    using Object = TIConstCaptureParam;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstParamSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeParamInfo(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstParamSubObjects(id, o, filter);
    }
};

struct CCurveKind
{
    using Object = TICaptureCurve;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateCurveSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeCurveAxisInfos(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeCurveSubObjects(id, o, filter);
    }
};

struct CConstCurveKind
{
    using Object = TIConstCaptureCurve;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstCurveSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeCurveAxisInfos(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstSubObjects(id, o, o.GetInfo(), filter);
    }
};

struct CSurfaceKind
{
    using Object = TICaptureSurface;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateSurfaceSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeSurfaceAxisInfos(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeSurfaceSubObjects(id, o, filter);
    }
};

struct CConstSurfaceKind
{
    using Object = TIConstCaptureSurface;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstSurfaceSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return ExposeSurfaceAxisInfos(o, id, CSkinModelExposer::Exposed(m), filter);
    }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstSubObjects(id, o, o.GetInfo(), filter);
    }
};

struct CStringKind
{
    using Object = TICaptureString;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateStringSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeStringSubObjects(id, o, filter);
    }
};

struct CConstStringKind
{
    using Object = TIConstCaptureString;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstStringSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstStringSubObjects(id, o, filter);
    }
};

struct CCustomPropertyKind
{
    using Object = TICaptureCustomProperty;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateCustomPropertySerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeCustomPropertySubObjects(id, o, filter);
    }
};

struct CConstCustomPropertyKind
{
    using Object = TIConstCaptureCustomProperty;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstCustomPropertySerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstSubObjects(id, o, o.GetInfo(), filter);
    }
};

struct CGroupKind
{
    using Object = IObjectsGroup;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateGroupSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeGroupSubObjects(id, o, filter);
    }
};

struct CConstGroupKind
{
    using Object = IConstObjectsGroup;
    static constexpr bool kValueChanged = true;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstGroupSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeConstSubObjects(id, o, o.GetInfo(), filter);
    }
};

struct CActionKind
{
    using Object = IConstAction;
    static constexpr bool kValueChanged = false;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        return f.CreateConstActionSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel& m, const char* id, Object& o, const IdSet* filter)
    {
        return m.ExposeActionSubObjects(id, o, filter);
    }
};

template <class C, bool Writable>
struct TCollectionKind
{
    using Object = C;
    static constexpr bool kValueChanged = false;
    static Runtime::CDynamicObject* Create(const CModelValueSerializerFactory& f, Object* o, int extra)
    {
        if constexpr (Writable)
            return f.CreateCollectionSerializer(o, false, extra);
        else
            return f.CreateConstCollectionSerializer(o, false, extra);
    }
    static bool Descriptions(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
    static bool Derived(CSkinModel&, const char*, Object&, const IdSet*) { return true; }
};

using X = CSkinModelExposer;

template <class K>
bool ExposeObject(CSkinModel& model, const char* id, typename K::Object* object, const IdSet* filter, int owned)
{
    return X::Expose<K>(model, id, object, filter, X::AdapterIfOwned(object, owned));
}

} // namespace

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       SkinModelContext* context, Core::IMessageLog* log)
    : m_timerProvider(timerProvider),
      m_threadInvoker(threadInvoker),
      m_persistentObjects(nullptr),
      m_secondaryObjects(nullptr),
      m_exposedObjects(log),
      m_stateChangedCommand(this, &CSkinModel::OnStateChanged),
      m_trackedStateChangedCommand(this, &CSkinModel::OnTrackedStateChanged),
      m_usedIdentifiers(true),
      m_exposedIdentifiers(true),
      m_context(context),
      m_serializers(&DataModel::CDataModelPersistencyPolicy::GetInstance(), context, threadInvoker)
{
    m_hooks.reserve(16);
    m_hooks.max_load_factor(1.0f);
}

CSkinModel::~CSkinModel()
{
    Disconnect();
    Clear();
}

Core::IMessageLog* CSkinModel::SetMessageLog(Core::IMessageLog* log)
{
    return m_exposedObjects.SetMessageLog(log);
}

void CSkinModel::SetName(const char* name)
{
    m_name = name != nullptr ? name : "";
}

SkinModelContext* CSkinModel::SetContext(SkinModelContext* context)
{
    SkinModelContext* previous = m_context;
    m_context = context;
    m_serializers = Serialization::CModelValueSerializerFactory(m_serializers.GetPolicy(), context,
                                                                m_serializers.GetLoadInvoker());
    return previous;
}

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    IAppScriptEngineFactory* previous = m_scriptEngineFactory;
    m_scriptEngineFactory = factory;
    return previous;
}

void CSkinModel::SetScriptEngineOptions(bool jitEnabled, bool garbageCollectionEnabled)
{
    m_scriptEngineSettings.jitEnabled = jitEnabled;
    m_scriptEngineSettings.garbageCollectionEnabled = garbageCollectionEnabled;
}

IAppScriptEngine* CSkinModel::GetOrCreateScriptEngine()
{
    if (m_scriptEngine)
        return m_scriptEngine.get();
    if (m_scriptEngineFactory == nullptr)
        return nullptr;
    m_scriptEngine.reset(m_scriptEngineFactory->Create(&m_scriptEngineSettings));
    if (m_scriptEngine)
        m_disconnectables.push_back(m_scriptEngine.get());
    return m_scriptEngine.get();
}

// Object forms.

bool CSkinModel::ExposeParam(const char* id, CCaptureParam* param, const IdSet* filter, int owned)
{
    return ExposeObject<CEditableParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeParam(const char* id, CParamForms::Object* param, const IdSet* filter, int owned)
{
    return ExposeObject<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstObject* param, const IdSet* filter, int owned)
{
    return ExposeObject<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::Object* curve, const IdSet* filter, int owned)
{
    return ExposeObject<CCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstObject* curve, const IdSet* filter, int owned)
{
    return ExposeObject<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::Object* text, const IdSet* filter, int owned)
{
    return ExposeObject<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstObject* text, const IdSet* filter, int owned)
{
    return ExposeObject<CConstStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeSurface(const char* id, CSurfaceForms::Object* surface, const IdSet* filter, int owned)
{
    return ExposeObject<CSurfaceKind>(*this, id, surface, filter, owned);
}

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstObject* surface, const IdSet* filter,
                                    int owned)
{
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
    return ExposeObject<CConstCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeAction(const char* id, IConstAction* action, const IdSet* filter, int owned)
{
    return ExposeObject<CActionKind>(*this, id, action, filter, owned);
}

// Wrapper forms: the object form, then the wrapper's disconnect is registered.

bool CSkinModel::ExposeParam(const char* id, CParamForms::Wrapper* param, const IdSet* filter, int owned)
{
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
    return X::ExposeRegistered<TCollectionKind<DataModel::IConstCollection, false>>(*this, id, collection, filter,
                                                                                   owned);
}

bool CSkinModel::ExposeCollection(const char* id, DataModel::ICollection* collection, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<TCollectionKind<DataModel::ICollection, true>>(*this, id, collection, filter, owned);
}

bool CSkinModel::ExposeObjectsGroup(const char* id, IObjectsGroup* group, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CGroupKind>(*this, id, group, filter, owned);
}

bool CSkinModel::ExposeConstObjectsGroup(const char* id, IConstObjectsGroup* group, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstGroupKind>(*this, id, group, filter, owned);
}

// Proxy forms: the object form, then the proxy's update handle is registered.

bool CSkinModel::ExposeParam(const char* id, CParamForms::Proxy* param, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstProxy* param, const IdSet* filter, int owned)
{
    return X::ExposeRegistered<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::Proxy* curve, const IdSet* filter, int owned)
{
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

bool CSkinModel::ExposeConstSurface(const char* id, CSurfaceForms::ConstProxy* surface, const IdSet* filter,
                                    int owned)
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
    return X::ExposeRegistered<CActionKind>(*this, id, action, filter, owned);
}

// Timer-proxy forms: the dynamic object also answers the proxy's refresh period.

bool CSkinModel::ExposeParam(const char* id, CParamForms::TimerProxy* param, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeConstParam(const char* id, CParamForms::ConstTimerProxy* param, const IdSet* filter,
                                  int owned)
{
    return X::ExposeTimerProxy<CConstParamKind>(*this, id, param, filter, owned);
}

bool CSkinModel::ExposeCurve(const char* id, CCurveForms::TimerProxy* curve, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeConstCurve(const char* id, CCurveForms::ConstTimerProxy* curve, const IdSet* filter,
                                  int owned)
{
    return X::ExposeTimerProxy<CConstCurveKind>(*this, id, curve, filter, owned);
}

bool CSkinModel::ExposeString(const char* id, CStringForms::TimerProxy* text, const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CStringKind>(*this, id, text, filter, owned);
}

bool CSkinModel::ExposeConstString(const char* id, CStringForms::ConstTimerProxy* text, const IdSet* filter,
                                   int owned)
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

bool CSkinModel::ExposeCustomProperty(const char* id, CCustomPropertyForms::TimerProxy* property,
                                      const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstTimerProxy* property,
                                           const IdSet* filter, int owned)
{
    return X::ExposeTimerProxy<CConstCustomPropertyKind>(*this, id, property, filter, owned);
}

bool CSkinModel::ExposeEventProvider(const char* id, Core::IEventProvider* provider, const IdSet*, int owned)
{
    auto* dynamicObject = new Runtime::CDynamicObject(1);
    dynamicObject->AddEventProvider(provider, owned == 1);
    return m_exposedObjects.AddObject(id, dynamicObject, true);
}

bool CSkinModel::ExposeValueChanged(const char* id, const Core::IValueChangedEventProvider& object,
                                    const IdSet* filter)
{
    const std::string eventId = std::string(id) + ".value_changed";
    if (!X::Accepts(filter, eventId.c_str()))
        return true;
    return ExposeEventProvider(eventId.c_str(), &object.GetValueChangedEvent(), filter, 0);
}

// Registrations.

void CSkinModel::AddPausable(DataModel::IDisconnectAndPause* link, int owned)
{
    if (!m_enabled)
        link->Pause(true);
    m_pausables.push_back(link);
    if (owned == 1)
        X::Own(*this, link);
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int owned)
{
    m_disconnectables.push_back(object);
    if (owned == 1)
        X::Own(*this, object);
}

void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object)
{
    m_disconnectables.erase(std::remove(m_disconnectables.begin(), m_disconnectables.end(), object),
                            m_disconnectables.end());
}

void CSkinModel::AddOwned(Core::IDestroy* object)
{
    m_owned.push_back(object);
}

void CSkinModel::SetProxyUpdatesEnabled(bool enabled)
{
    for (DataModel::IProxyValueUpdate* update : m_updates)
        update->SetUpdatesEnabled(enabled);
}

bool CSkinModel::AddSecondaryObject(const char* id, Runtime::IDynamicObject* object)
{
    if (object == nullptr)
        object = m_exposedObjects.GetObject(id);
    if (object == nullptr)
        return false;
    m_secondaryObjects.AddObject(id, object, false);
    return true;
}

// Lifecycle.

void CSkinModel::Enable(bool enable)
{
    if (enable == m_enabled)
        return;
    if (enable)
    {
        for (DataModel::IProxyValueUpdate* update : m_updates)
            update->Update();
        for (DataModel::IDisconnectAndPause* link : m_pausables)
            link->Pause(false);
        m_enabled = true;
        m_enableChangedEvent.Notify();
    }
    else
    {
        m_enabled = false;
        m_enableChangedEvent.Notify();
        for (DataModel::IDisconnectAndPause* link : m_pausables)
            link->Pause(true);
    }
}

void CSkinModel::Disconnect()
{
    Enable(false);
    if (std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it{m_persistentObjects.CreateObjectsIterator()})
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
            Unhook(it->GetCurrent());
    DestroyHookTable();
    // Copies: a disconnect may call back into the model (RemoveDisconnectable).
    const std::vector<Core::IDisconnect*> disconnectables = m_disconnectables;
    const std::vector<DataModel::IDisconnectAndPause*> pausables = m_pausables;
    for (Core::IDisconnect* object : disconnectables)
        object->Disconnect();
    for (DataModel::IDisconnectAndPause* link : pausables)
        link->Disconnect();
    m_disconnectables.clear();
    m_pausables.clear();
    m_updates.clear();
}

void CSkinModel::Clear()
{
    Disconnect();
    m_secondaryObjects.Clear();
    m_persistentObjects.Clear();
    m_exposedObjects.Clear();
    // Newest first: what was derived from an object (its metadata entries, links, wrappers) is registered after
    // it and may still reach it while it goes. The list is taken first, since a destroyed object may call back.
    std::vector<Core::IDestroy*> owned;
    owned.swap(m_owned);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        delete *it;
    m_usedIdentifiers.Clear();
    m_exposedIdentifiers.Clear();
    m_scriptEngine.reset();
}

} // namespace Tessik::AppEngine
