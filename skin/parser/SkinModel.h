// The object model a loaded skin binds to: every parameter, string, curve, surface, custom property, action,
// collection, group and event that skins, scripts, bindings and the plug-in reach by a dotted identifier,
// each with the sub-objects derived from it (".min", ".text_value", ".capturing", ".value_changed" ...).
// A model lives on the thread of its invoker; objects of other threads come in through their proxies.
#pragma once

#include "core/AppObjectsDictionary.h"
#include "core/CharString.h"
#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "core/MessageLog.h"
#include "core/Ownership.h"
#include "core/ThreadInvoker.h"
#include "core/TimerProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Collection.h"
#include "datamodel/ModelState.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/ProxyValueUpdate.h"
#include "datamodel/proxies/TimerProxy.h"
#include "serialization/DataStream.h"
#include "skin/parser/AppScriptEngine.h"
#include "skin/parser/SkinModelExposure.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tessik::CoreUtilities {

// Hands any object to an owner that keeps a list of IDestroy: destroying the adapter deletes the object.
template <class T>
class TDestroyAdapter : public Core::TOwnership<T>
{
public:
    explicit TDestroyAdapter(T* object) : Core::TOwnership<T>(object, true) {}
};

} // namespace Tessik::CoreUtilities

namespace Tessik::AppEngine {

// The forms in which a model object of value type T and description I can be handed to a model.
template <class T, class I>
struct TSkinModelForms
{
    using Object = DataModel::TICaptureObject<T, I>;
    using ConstObject = DataModel::TIConstCaptureObject<T, I>;
    using Wrapper = DataModel::TICaptureObjectWrapper<T, I>;
    using ConstWrapper = DataModel::TIConstCaptureObjectWrapper<T, I>;
    using Proxy = DataModel::TICaptureObjectProxy<ConstObject, Object>;
    using ConstProxy = DataModel::TIConstCaptureObjectProxy<ConstObject>;
    using TimerProxy = DataModel::TICaptureObjectTimerProxy<ConstObject, Object>;
    using ConstTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<ConstObject>;
};

using CParamForms = TSkinModelForms<double, DataModel::Objects::IConstParamInfo>;
using CStringForms = TSkinModelForms<const char*, DataModel::Objects::IConstStringInfo>;
using CCurveForms = TSkinModelForms<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using CSurfaceForms = TSkinModelForms<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;
using CCustomPropertyForms =
    TSkinModelForms<const DataModel::Objects::IDynamicPropertyValue&, DataModel::Objects::IConstCustomPropertyInfo>;

// The opaque object handed to custom-property loaders and to saved states.
using SkinModelContext = DataModel::Objects::ICustomPropertyInitFactory;

// Every operation that takes an object has an int owned argument: 1 makes the model the owner (the object is
// destroyed by Clear, whether or not it was published), any other value leaves it with the caller. A filter
// (may be null) decides which identifiers are created; refused ones count as done.
// The interface under which a dynamic object answers for a factory of its model objects by name.
inline constexpr const char kNamedObjectsFactoryInterface[] = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

// The roles of a model, each the group of operations one concern needs; ISkinModel is all three. A caller
// that needs one role takes that role. Each role keeps its operations in the order of the model's interface.

// What a model is and where it lives: name, thread, context, script engine, saved state, enabled state.
class ISkinModelSettings : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    virtual const char* GetName() const = 0;
    virtual void SetName(const char* name) = 0;
    virtual System::ITimerProvider* GetTimerProvider() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;
    virtual SkinModelContext* GetContext() const = 0;
    virtual SkinModelContext* SetContext(SkinModelContext* context) = 0;
    virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
    virtual void SetScriptEngineOptions(bool jitEnabled, bool garbageCollectionEnabled) = 0;
    virtual IAppScriptEngine* GetOrCreateScriptEngine() = 0;
    virtual IAppScriptEngine* GetScriptEngine() const = 0;
    // Where what goes wrong after the load is reported (the skin's log, which outlives the model); null: such
    // reports are dropped.
    virtual Core::IMessageLog* GetRunLog() const { return nullptr; }
    virtual bool SaveState(CModelState& state, const Containers::IConstNamedAttributes* attributes,
                           bool incremental) = 0;
    virtual bool LoadState(CModelState& state) = 0;
};

// Exposing objects of every kind and form: parameters, curves, strings, surfaces, custom properties, and the
// kinds without a value: actions, collections, event providers, objects groups and metadata.
class ISkinModelObjectExposure
{
public:
    using IdSet = ISkinModelExposure;

    // A parameter whose description can be written through its derived objects.
    virtual bool ExposeParam(const char* id, DataModel::Objects::CCaptureParam* param, const IdSet* filter,
                             int owned) = 0;
    virtual bool ExposeParam(const char* id, CParamForms::Object* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeParam(const char* id, CParamForms::Wrapper* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeParam(const char* id, CParamForms::Proxy* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeParam(const char* id, CParamForms::TimerProxy* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstParam(const char* id, CParamForms::ConstObject* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstParam(const char* id, CParamForms::ConstWrapper* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstParam(const char* id, CParamForms::ConstProxy* param, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstParam(const char* id, CParamForms::ConstTimerProxy* param, const IdSet* filter,
                                  int owned) = 0;
    virtual bool ExposeCurve(const char* id, CCurveForms::Object* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeCurve(const char* id, CCurveForms::Proxy* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeCurve(const char* id, CCurveForms::TimerProxy* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCurve(const char* id, CCurveForms::ConstObject* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCurve(const char* id, CCurveForms::ConstWrapper* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCurve(const char* id, CCurveForms::ConstProxy* curve, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCurve(const char* id, CCurveForms::ConstTimerProxy* curve, const IdSet* filter,
                                  int owned) = 0;
    virtual bool ExposeString(const char* id, CStringForms::Object* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeString(const char* id, CStringForms::Wrapper* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeString(const char* id, CStringForms::Proxy* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeString(const char* id, CStringForms::TimerProxy* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstString(const char* id, CStringForms::ConstObject* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstString(const char* id, CStringForms::ConstWrapper* text, const IdSet* filter,
                                   int owned) = 0;
    virtual bool ExposeConstString(const char* id, CStringForms::ConstProxy* text, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstString(const char* id, CStringForms::ConstTimerProxy* text, const IdSet* filter,
                                   int owned) = 0;
    virtual bool ExposeSurface(const char* id, CSurfaceForms::Object* surface, const IdSet* filter, int owned) = 0;
    virtual bool ExposeSurface(const char* id, CSurfaceForms::Proxy* surface, const IdSet* filter, int owned) = 0;
    virtual bool ExposeSurface(const char* id, CSurfaceForms::TimerProxy* surface, const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstSurface(const char* id, CSurfaceForms::ConstObject* surface, const IdSet* filter,
                                    int owned) = 0;
    virtual bool ExposeConstSurface(const char* id, CSurfaceForms::ConstWrapper* surface, const IdSet* filter,
                                    int owned) = 0;
    virtual bool ExposeConstSurface(const char* id, CSurfaceForms::ConstProxy* surface, const IdSet* filter,
                                    int owned) = 0;
    virtual bool ExposeConstSurface(const char* id, CSurfaceForms::ConstTimerProxy* surface, const IdSet* filter,
                                    int owned) = 0;
    virtual bool ExposeCustomProperty(const char* id, CCustomPropertyForms::Object* property, const IdSet* filter,
                                      int owned) = 0;
    virtual bool ExposeCustomProperty(const char* id, CCustomPropertyForms::Proxy* property, const IdSet* filter,
                                      int owned) = 0;
    virtual bool ExposeCustomProperty(const char* id, CCustomPropertyForms::TimerProxy* property, const IdSet* filter,
                                      int owned) = 0;
    virtual bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstObject* property,
                                           const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstProxy* property,
                                           const IdSet* filter, int owned) = 0;
    virtual bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstTimerProxy* property,
                                           const IdSet* filter, int owned) = 0;
    virtual bool ExposeAction(const char* id, DataModel::Objects::IConstAction* action, const IdSet* filter,
                              int owned) = 0;
    virtual bool ExposeAction(const char* id, DataModel::Objects::IConstActionProxy* action, const IdSet* filter,
                              int owned) = 0;
    virtual bool ExposeAction(const char* id, DataModel::Objects::IConstActionWrapper* action, const IdSet* filter,
                              int owned) = 0;
    virtual bool ExposeConstCollection(const char* id, DataModel::IConstCollection* collection, const IdSet* filter,
                                       int owned) = 0;
    virtual bool ExposeCollection(const char* id, DataModel::ICollection* collection, const IdSet* filter,
                                  int owned) = 0;
    // The filter is not consulted.
    virtual bool ExposeEventProvider(const char* id, Core::IEventProvider* provider, const IdSet* filter,
                                     int owned) = 0;
    virtual bool ExposeObjectsGroup(const char* id, DataModel::Objects::IObjectsGroup* group, const IdSet* filter,
                                    int owned) = 0;
    virtual bool ExposeConstObjectsGroup(const char* id, DataModel::Objects::IConstObjectsGroup* group,
                                         const IdSet* filter, int owned) = 0;
    // The entries of a description's metadata as id.meta.<entry>; null metadata is no error.
    virtual bool ExposeMetadata(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                const IdSet* filter) = 0;

protected:
    ~ISkinModelObjectExposure() = default;
};

// What the model keeps besides its exposed objects: owned, pausable and disconnectable objects, its identifier
// sets, its dictionaries and the events of its persistent state.
class ISkinModelRegistry
{
public:
    // Paused at once while the model is disabled, then paused and resumed with it.
    virtual void AddPausable(DataModel::IDisconnectAndPause* link, int owned) = 0;
    virtual void AddDisconnectable(Core::IDisconnect* object, int owned) = 0;
    // Every entry of the pointer goes; ownership is not touched.
    virtual void RemoveDisconnectable(Core::IDisconnect* object) = 0;
    virtual void AddOwned(Core::IDestroy* object) = 0;
    virtual ISkinModelExposure& GetUsedIdentifiers() = 0;
    virtual ISkinModelExposure& GetExposedIdentifiers() = 0;
    virtual void SetProxyUpdatesEnabled(bool enabled) = 0;
    // A null object is looked up among the exposed objects. Changes of a registered object's value (and of
    // its serialisable metadata) fire the state-changed event, and the tracked one when tracked is set.
    virtual bool RegisterPersistentObject(const char* id, Runtime::IDynamicObject* object, bool tracked) = 0;
    virtual bool AddSecondaryObject(const char* id, Runtime::IDynamicObject* object) = 0;
    virtual IConstAppObjectsDictionary& GetSecondaryObjects() = 0;
    virtual const IConstAppObjectsDictionary& GetSecondaryObjects() const = 0;
    virtual IConstAppObjectsDictionary& GetPersistentObjects() = 0;
    virtual const IConstAppObjectsDictionary& GetPersistentObjects() const = 0;
    virtual IConstAppObjectsDictionary& GetExposedObjects() = 0;
    virtual const IConstAppObjectsDictionary& GetExposedObjects() const = 0;
    virtual void RemoveObject(const char* id) = 0;
    virtual Core::IEventProvider& GetStateChangedEvent() = 0;
    virtual Core::IEventProvider& GetTrackedStateChangedEvent() = 0;
    // The provider is deleted with the model.
    void AddOwned(Core::IValueChangedEventProvider* provider)
    {
        AddOwned(new CoreUtilities::TDestroyAdapter<Core::IValueChangedEventProvider>(provider));
    }

protected:
    ~ISkinModelRegistry() = default;
};

class ISkinModel : public ISkinModelSettings, public ISkinModelObjectExposure, public ISkinModelRegistry
{
public:
    using IdSet = ISkinModelExposure;

    // Publishing another model's objects in this one, each under "<source name>.<id>" (the bare id when the
    // source has no name). Rules (null: all) decide which published identifiers are made; refused ones count
    // as done. Each result is the AND of the additions made.
    // By reference, for models used on one thread: the source's own objects (the declared objects it hands to
    // scripts and other models, its secondary objects, without the sub-objects derived from them, which the
    // target derives itself), or the objects it resolves
    // (those the include rules accept and the exclude rules, when given, refuse). The source keeps them.
    bool ExposeModelObjects(ISkinModel& source, const ISkinModelExposure* rules);
    bool ExposeModelExposedObjects(ISkinModel& source, const ISkinModelExposure* include,
                                   const ISkinModelExposure* exclude);
    // The walk both forms share, over any dictionary and with a prefix of the caller's ("" for none).
    bool ExposeObjectsByReference(const char* prefix, Runtime::IConstDynamicObjectsDictionary& dictionary,
                                  const ISkinModelExposure* include, const ISkinModelExposure* exclude);
    // A model of another thread: under its name an entry answering for the model and for a proxy factory
    // over the objects it resolves (only for a named source the rules accept), and a proxy of each of its
    // own objects.
    bool ExposeThreadedModel(ISkinModel& source, const ISkinModelExposure* rules);
    // A proxy of each entry of a dictionary of another thread, made for this model's thread and owned by
    // this model; the first interface the object offers decides the proxy, writable before read-only.
    // Objects of no proxied kind (groups, collections) are skipped.
    bool ExposeThroughProxies(const char* prefix, System::IThreadInvoker* sourceInvoker,
                              Runtime::IConstDynamicObjectsDictionary& dictionary, const ISkinModelExposure* rules);
    // Every object a named-objects factory makes, of any kind, under "<prefix>.<name>"; each made object is
    // this model's.
    bool ExposeNamedObjects(const char* prefix, const Runtime::INamedObjectsFactory& objects, const IdSet* filter);
    // The model objects of a dynamic object that answers for a factory of them by name, each under
    // "<prefix>.<name>"; the dynamic object stays its owner's. One without such a factory publishes nothing.
    bool ExposeDynamicObject(const char* prefix, Runtime::IDynamicObject& object, const IdSet* filter);
    // Withdraws whatever this model holds under the identifiers the other model resolves, its own objects
    // under those identifiers included.
    void RemoveModelObjects(ISkinModel& other);
    // Registers the listeners (null: none) with every value of the description's metadata, nested
    // descriptions included, until this model is destroyed. With both null nothing is created.
    void WatchMetadataValues(const DataModel::IConstObjectInfo& description, Core::INotify* first,
                             Core::INotify* second);
};

// The listeners of a description's metadata values (see WatchMetadataValues); null when there is nothing to
// watch. Destroying it unregisters them. With an invoker they are called on its thread.
std::unique_ptr<Core::IDestroy> CreateMetadataWatch(const DataModel::IConstObjectInfo& description,
                                                    Core::INotify* first, Core::INotify* second,
                                                    System::IThreadInvoker* invoker = nullptr);

class CSkinModel : public virtual ISkinModel
{
public:
    using IdSet = ISkinModelExposure;

    // The timer provider and invoker are those of the model's thread; none of the four is owned, and the
    // context and the log may be null.
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
               SkinModelContext* context = nullptr, Core::IMessageLog* log = nullptr);
    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;
    ~CSkinModel() override;

    // Detaches the model from everything it observes; owned objects stay until Clear.
    virtual void Disconnect();
    // Empties the model so that it can be filled again; name, thread, context, log and script factory stay.
    virtual void Clear();

    // The log of the exposed-objects dictionary (null stops the reports); returns the previous one.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log);

    const char* GetName() const override { return m_name.GetCString(); }
    void SetName(const char* name) override;
    System::ITimerProvider* GetTimerProvider() const override { return m_timerProvider; }
    System::IThreadInvoker* GetThreadInvoker() const override { return m_threadInvoker; }
    SkinModelContext* GetContext() const override { return m_context; }
    SkinModelContext* SetContext(SkinModelContext* context) override;
    IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
    void SetScriptEngineOptions(bool jitEnabled, bool garbageCollectionEnabled) override;
    // Set by the skins that own windows, before their scripts are loaded: the scripts run on the user-interface
    // thread and report to the skin's log, which outlives the model.
    void SetUserInterfaceScripts(Core::IMessageLog* log)
    {
        m_scriptEngineSettings.userInterfaceThread = true;
        m_scriptEngineSettings.runLog = log;
    }
    IAppScriptEngine* GetOrCreateScriptEngine() override;
    IAppScriptEngine* GetScriptEngine() const override { return m_scriptEngine.get(); }
    Core::IMessageLog* GetRunLog() const override { return m_scriptEngineSettings.runLog; }
    bool SaveState(CModelState& state, const Containers::IConstNamedAttributes* attributes, bool incremental) override;
    bool LoadState(CModelState& state) override;

    bool ExposeParam(const char* id, DataModel::Objects::CCaptureParam* param, const IdSet* filter, int owned) override;
    bool ExposeParam(const char* id, CParamForms::Object* param, const IdSet* filter, int owned) override;
    bool ExposeParam(const char* id, CParamForms::Wrapper* param, const IdSet* filter, int owned) override;
    bool ExposeParam(const char* id, CParamForms::Proxy* param, const IdSet* filter, int owned) override;
    bool ExposeParam(const char* id, CParamForms::TimerProxy* param, const IdSet* filter, int owned) override;
    bool ExposeConstParam(const char* id, CParamForms::ConstObject* param, const IdSet* filter, int owned) override;
    bool ExposeConstParam(const char* id, CParamForms::ConstWrapper* param, const IdSet* filter, int owned) override;
    bool ExposeConstParam(const char* id, CParamForms::ConstProxy* param, const IdSet* filter, int owned) override;
    bool ExposeConstParam(const char* id, CParamForms::ConstTimerProxy* param, const IdSet* filter, int owned) override;
    bool ExposeCurve(const char* id, CCurveForms::Object* curve, const IdSet* filter, int owned) override;
    bool ExposeCurve(const char* id, CCurveForms::Proxy* curve, const IdSet* filter, int owned) override;
    bool ExposeCurve(const char* id, CCurveForms::TimerProxy* curve, const IdSet* filter, int owned) override;
    bool ExposeConstCurve(const char* id, CCurveForms::ConstObject* curve, const IdSet* filter, int owned) override;
    bool ExposeConstCurve(const char* id, CCurveForms::ConstWrapper* curve, const IdSet* filter, int owned) override;
    bool ExposeConstCurve(const char* id, CCurveForms::ConstProxy* curve, const IdSet* filter, int owned) override;
    bool ExposeConstCurve(const char* id, CCurveForms::ConstTimerProxy* curve, const IdSet* filter, int owned) override;
    bool ExposeString(const char* id, CStringForms::Object* text, const IdSet* filter, int owned) override;
    bool ExposeString(const char* id, CStringForms::Wrapper* text, const IdSet* filter, int owned) override;
    bool ExposeString(const char* id, CStringForms::Proxy* text, const IdSet* filter, int owned) override;
    bool ExposeString(const char* id, CStringForms::TimerProxy* text, const IdSet* filter, int owned) override;
    bool ExposeConstString(const char* id, CStringForms::ConstObject* text, const IdSet* filter, int owned) override;
    bool ExposeConstString(const char* id, CStringForms::ConstWrapper* text, const IdSet* filter, int owned) override;
    bool ExposeConstString(const char* id, CStringForms::ConstProxy* text, const IdSet* filter, int owned) override;
    bool ExposeConstString(const char* id, CStringForms::ConstTimerProxy* text, const IdSet* filter,
                           int owned) override;
    bool ExposeSurface(const char* id, CSurfaceForms::Object* surface, const IdSet* filter, int owned) override;
    bool ExposeSurface(const char* id, CSurfaceForms::Proxy* surface, const IdSet* filter, int owned) override;
    bool ExposeSurface(const char* id, CSurfaceForms::TimerProxy* surface, const IdSet* filter, int owned) override;
    bool ExposeConstSurface(const char* id, CSurfaceForms::ConstObject* surface, const IdSet* filter,
                            int owned) override;
    bool ExposeConstSurface(const char* id, CSurfaceForms::ConstWrapper* surface, const IdSet* filter,
                            int owned) override;
    bool ExposeConstSurface(const char* id, CSurfaceForms::ConstProxy* surface, const IdSet* filter,
                            int owned) override;
    bool ExposeConstSurface(const char* id, CSurfaceForms::ConstTimerProxy* surface, const IdSet* filter,
                            int owned) override;
    bool ExposeCustomProperty(const char* id, CCustomPropertyForms::Object* property, const IdSet* filter,
                              int owned) override;
    bool ExposeCustomProperty(const char* id, CCustomPropertyForms::Proxy* property, const IdSet* filter,
                              int owned) override;
    bool ExposeCustomProperty(const char* id, CCustomPropertyForms::TimerProxy* property, const IdSet* filter,
                              int owned) override;
    bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstObject* property, const IdSet* filter,
                                   int owned) override;
    bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstProxy* property, const IdSet* filter,
                                   int owned) override;
    bool ExposeConstCustomProperty(const char* id, CCustomPropertyForms::ConstTimerProxy* property, const IdSet* filter,
                                   int owned) override;
    bool ExposeAction(const char* id, DataModel::Objects::IConstAction* action, const IdSet* filter,
                      int owned) override;
    bool ExposeAction(const char* id, DataModel::Objects::IConstActionProxy* action, const IdSet* filter,
                      int owned) override;
    bool ExposeAction(const char* id, DataModel::Objects::IConstActionWrapper* action, const IdSet* filter,
                      int owned) override;
    bool ExposeConstCollection(const char* id, DataModel::IConstCollection* collection, const IdSet* filter,
                               int owned) override;
    bool ExposeCollection(const char* id, DataModel::ICollection* collection, const IdSet* filter, int owned) override;
    bool ExposeEventProvider(const char* id, Core::IEventProvider* provider, const IdSet* filter, int owned) override;
    bool ExposeObjectsGroup(const char* id, DataModel::Objects::IObjectsGroup* group, const IdSet* filter,
                            int owned) override;
    bool ExposeConstObjectsGroup(const char* id, DataModel::Objects::IConstObjectsGroup* group, const IdSet* filter,
                                 int owned) override;
    bool ExposeMetadata(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                        const IdSet* filter) override;

    void AddPausable(DataModel::IDisconnectAndPause* link, int owned) override;
    void AddDisconnectable(Core::IDisconnect* object, int owned) override;
    void RemoveDisconnectable(Core::IDisconnect* object) override;
    void AddOwned(Core::IDestroy* object) override;
    using ISkinModel::AddOwned;
    ISkinModelExposure& GetUsedIdentifiers() override { return m_usedIdentifiers; }
    ISkinModelExposure& GetExposedIdentifiers() override { return m_exposedIdentifiers; }
    void SetProxyUpdatesEnabled(bool enabled) override;
    bool RegisterPersistentObject(const char* id, Runtime::IDynamicObject* object, bool tracked) override;
    bool AddSecondaryObject(const char* id, Runtime::IDynamicObject* object) override;
    IConstAppObjectsDictionary& GetSecondaryObjects() override { return m_secondaryObjects; }
    const IConstAppObjectsDictionary& GetSecondaryObjects() const override { return m_secondaryObjects; }
    IConstAppObjectsDictionary& GetPersistentObjects() override { return m_persistentObjects; }
    const IConstAppObjectsDictionary& GetPersistentObjects() const override { return m_persistentObjects; }
    IConstAppObjectsDictionary& GetExposedObjects() override { return m_exposedObjects; }
    const IConstAppObjectsDictionary& GetExposedObjects() const override { return m_exposedObjects; }
    void RemoveObject(const char* id) override;
    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChangedEvent; }
    Core::IEventProvider& GetTrackedStateChangedEvent() override { return m_trackedStateChangedEvent; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override;

    // Writes and reads the persistent values as the nested value "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // The derived sub-objects of each kind; each returns false when one of them could not be added.
    bool ExposeConstParamSubObjects(const char* id, CParamForms::ConstObject& param, const IdSet* filter);
    bool ExposeParamSubObjects(const char* id, CParamForms::Object& param, const IdSet* filter);
    bool ExposeEditableParamSubObjects(const char* id, DataModel::Objects::CCaptureParam& param, const IdSet* filter);
    bool ExposeConstStringSubObjects(const char* id, CStringForms::ConstObject& text, const IdSet* filter);
    bool ExposeStringSubObjects(const char* id, CStringForms::Object& text, const IdSet* filter);
    bool ExposeCurveSubObjects(const char* id, CCurveForms::Object& curve, const IdSet* filter);
    bool ExposeSurfaceSubObjects(const char* id, CSurfaceForms::Object& surface, const IdSet* filter);
    bool ExposeCustomPropertySubObjects(const char* id, CCustomPropertyForms::Object& property, const IdSet* filter);
    bool ExposeGroupSubObjects(const char* id, DataModel::Objects::IObjectsGroup& group, const IdSet* filter);
    bool ExposeActionSubObjects(const char* id, DataModel::Objects::IConstAction& action, const IdSet* filter);
    // ".capturing" and the metadata of read-only curves, surfaces, custom properties and groups.
    bool ExposeConstSubObjects(const char* id, const Core::IConstCapture& capture,
                               const DataModel::IConstObjectInfo& info, const IdSet* filter);
    bool ExposeCapturingState(const char* id, const Core::IConstCapture& capture, const IdSet* filter);
    bool ExposeCaptureActions(const char* id, Core::ICapture& capture, const IdSet* filter, bool withCapturingState);

private:
    friend class CSkinModelExposer;

    bool ExposeValueChanged(const char* id, const Core::IValueChangedEventProvider& object, const IdSet* filter);
    bool ExposeTextValue(const char* id, CParamForms::ConstObject& param, const IdSet* filter);
    bool ExposeResetAction(const char* id, Core::ICommand* command, const IdSet* filter);
    void OnStateChanged();
    void OnTrackedStateChanged();
    void Unhook(Runtime::IDynamicObject& object);
    void DestroyHookTable();

    std::vector<DataModel::IDisconnectAndPause*> m_pausables;
    std::vector<Core::IDisconnect*> m_disconnectables;
    std::vector<DataModel::IProxyValueUpdate*> m_updates;
    std::vector<std::unique_ptr<Core::IDestroy>> m_owned;
    std::unordered_map<const void*, std::unique_ptr<Core::IDestroy>> m_hooks;
    System::ITimerProvider* m_timerProvider;
    System::IThreadInvoker* m_threadInvoker;
    CAppObjectsDictionary m_persistentObjects;
    CAppObjectsDictionary m_secondaryObjects;
    CAppObjectsDictionary m_exposedObjects;
    Core::CCharString m_name;
    Core::CEventProvider m_trackedStateChangedEvent;
    Core::CEventProvider m_stateChangedEvent;
    Core::CEventProvider m_enableChangedEvent;
    Core::TCommand<CSkinModel> m_stateChangedCommand;
    Core::TCommand<CSkinModel> m_trackedStateChangedCommand;
    bool m_enabled = false;
    CSkinModelExposure m_usedIdentifiers;
    CSkinModelExposure m_exposedIdentifiers;
    IAppScriptEngineFactory* m_scriptEngineFactory = nullptr;
    std::unique_ptr<IAppScriptEngine> m_scriptEngine;
    ScriptEngineSettings m_scriptEngineSettings;
    SkinModelContext* m_context;
    Serialization::CModelValueSerializerFactory m_serializers;
};

} // namespace Tessik::AppEngine

template <>
struct Tessik::Runtime::TTypeId<Tessik::AppEngine::ISkinModel>
{
    static constexpr char Id[] = "{B016A005-F4AF-4481-90F5-E26269045BAE}";
    static constexpr char Name[] = "ISkinModel";
};
