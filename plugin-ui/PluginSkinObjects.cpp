/*
 * Wraps the plug-in's engine, transport, parameter and MIDI sources in mirrors and registers them
 * with a skin model under "dsp." and "midi." identifiers. ExposePluginObjects asks the connections
 * for each source, passes over those that are null and gives the rest to one CPublisher, which
 * checks the filter, builds the mirror, hands it to the model and registers it. Values travel from
 * the source through a wrapper or timer proxy to the skin, and edits of writable mirrors travel
 * back the same way. Edit listeners hang on the mirrors' change events, so they are attached after
 * the mirror exists. The MIDI objects come last and reuse the same publisher.
 */
#include "plugin-ui/PluginSkinObjects.h"

#include "core/DynamicObject.h"
#include "core/DynamicObjectsDictionary.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/MetadataItems.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/proxies/CaptureObjectTimerProxy.h"
#include "datamodel/proxies/CaptureParamTimerProxy.h"
#include "dsp/IOConfiguration.h"
#include "plugin-ui/MIDICCMessageTimerProxy.h"
#include "plugin/AudioEngineControl.h"
#include "plugin/CpuMeter.h"
#include "plugin/MIDICCSetting.h"
#include "plugin/MIDIController.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace Tessik::Audio::Plugin {

namespace {

using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TIConstCaptureParam;

// Stands for "no upper limit" in the descriptions of sample rate, block size and transport
// position.
constexpr double kLargest = std::numeric_limits<double>::max();
// The largest 32-bit signed integer, 2^31 - 1: the limit of a count when there is no I/O
// description to take one from.
constexpr double kLargestInt = 2147483647.0;

// The type numbers given to CParamInfo. ListenForEdits compares them with what a parameter's
// GetType() returns, so the values must stay in step with those of the parameter descriptions.
enum EType
{
    kBoolean = 0,
    kInteger = 1,
    kContinuous = 2,
    kTwoValued = 3
};

// A mirror over a value wrapper: the mirror goes first, then the wrapper it listens to.
template <class Wrapper, class Proxy>
struct TWrappedMirror
{
    // Declared before the proxy because members are destroyed in reverse order: the proxy goes
    // while the wrapper it points to is still alive. Swapping the two would leave the proxy with a
    // dangling pointer during its destruction.
    std::unique_ptr<Wrapper> wrapper;
    std::unique_ptr<Proxy> proxy;
};

// The adapter through which the model takes an object it is to destroy with itself.
template <class T>
Core::IDestroy* Owned(std::unique_ptr<T> object)
{
    // The adapter is allocated while the unique_ptr still owns the object, so a throwing
    // allocation leaks nothing. Ownership is given up only once the adapter holds the pointer.
    auto* adapter = new CoreUtilities::TDestroyAdapter<T>(object.get());
    object.release();
    return adapter;
}

// An event calls listeners: a plain command is run through one.
class CCommandListener : public Core::INotify
{
public:
    explicit CCommandListener(Core::ICommand& command) : m_command(command) {}
    void Notify() override { m_command.Execute(); }

private:
    // Borrowed: the command has to outlive this listener, which the model keeps.
    Core::ICommand& m_command;
};

// The command as a listener; an adapter for a plain command goes to the model, which outlives every
// registration made after it.
Core::INotify* AsListener(AppEngine::ISkinModelRegistry& model, Core::ICommand* command)
{
    // Null stays null, and Listen takes it as "nobody to tell".
    if (command == nullptr)
        return nullptr;
    // A command that is also a listener is used directly and stays with its caller; no adapter is
    // made for it.
    if (auto* listener = dynamic_cast<Core::INotify*>(command))
        return listener;
    auto adapter = std::make_unique<CCommandListener>(*command);
    // Read before the move below, which empties the unique_ptr; the object itself stays where it
    // is on the heap.
    Core::INotify* listener = adapter.get();
    model.AddOwned(Owned(std::move(adapter)));
    return listener;
}

// Carries what the publications of one call share: the model, the filter, the two edit listeners
// and the polling choice. It lives on the caller's stack, so whatever must last longer, such as
// mirrors, adapters and registrations, is handed to the model.
class CPublisher
{
public:
    // The listeners are adapted here, before the first mirror is made, so their adapters are in
    // the model ahead of the registrations that refer to them. Each is adapted separately: one
    // plain command passed for both gets two adapters and runs twice for an edit that reaches
    // both.
    CPublisher(AppEngine::ISkinModel& model, const AppEngine::ISkinModel::IdSet* filter, Core::ICommand* change,
               Core::ICommand* secondChange, bool pollAlways)
        : m_model(model), m_filter(filter), m_change(AsListener(model, change)),
          m_secondChange(AsListener(model, secondChange)), m_pollAlways(pollAlways)
    {
    }

    // Asked before anything is built, so a refused identifier costs no wrapper, proxy or
    // registration.
    bool Wants(const std::string& id) const { return m_filter == nullptr || m_filter->IsExposed(id.c_str()); }

    // A read-only mirror of a getter.
    template <class Target, class T>
    void Const(const std::string& id, const CParamInfo& info, Target* target, T (Target::*getter)() const,
               Core::IEventProvider* event, bool poll)
    {
        // The event may be null, as for the load meters. The source then announces nothing, and
        // the caller must pass poll as true for the mirror to follow it.
        if (!Wants(id))
            return;
        using Wrapper = DataModel::TConstCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, T>;
        auto mirror = std::make_unique<TWrappedMirror<Wrapper, CConstCaptureParamTimerProxy>>();
        mirror->wrapper = std::make_unique<Wrapper>(target, getter, event);
        // Callers pass temporaries as the description, so the wrapper needs its own contents
        // rather than a reference to them.
        mirror->wrapper->GetWritableInfo().CopyFrom(info);
        mirror->proxy =
            std::make_unique<CConstCaptureParamTimerProxy>(mirror->wrapper.get(), m_model.GetTimerProvider());
        // Either side can switch polling on: the caller for a source without an event, or
        // pollAlways for all mirrors made here.
        mirror->proxy->SetPolling(poll || m_pollAlways);
        // Taken before the pair is moved into the model; afterwards "mirror" is empty, but the
        // proxy has not moved.
        CConstCaptureParamTimerProxy* proxy = mirror->proxy.get();
        m_model.AddOwned(Owned(std::move(mirror)));
        // The last argument is 0 because the model already owns the pair through AddOwned. Proxies
        // registered without that step are passed with 1 instead; mixing the two up would destroy
        // an object twice or not at all.
        m_model.ExposeConstParam(id.c_str(), proxy, m_filter, 0);
    }

    // A writable mirror of a getter and a setter; returns the proxy (null when refused).
    template <class Target, class GetClass, class T, class SetClass, class S>
    CCaptureParamTimerProxy* Writable(const std::string& id, const CParamInfo& info, Target* target,
                                      T (GetClass::*getter)() const, void (SetClass::*setter)(S),
                                      Core::IEventProvider* event, bool poll)
    {
        // Callers that go on to use the result must check it for null, since a refused identifier
        // makes no mirror.
        if (!Wants(id))
            return nullptr;
        using Wrapper = DataModel::TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, T, S>;
        auto mirror = std::make_unique<TWrappedMirror<Wrapper, CCaptureParamTimerProxy>>();
        // Getter and setter have class parameters of their own because they may be members of
        // different bases of the target: the I/O selection reads through TIConstValue<int> and
        // writes through TIValue<int>.
        mirror->wrapper = std::make_unique<Wrapper>(target, getter, setter, event);
        mirror->wrapper->GetWritableInfo().CopyFrom(info);
        mirror->proxy = std::make_unique<CCaptureParamTimerProxy>(mirror->wrapper.get(), m_model.GetTimerProvider());
        mirror->proxy->SetPolling(poll || m_pollAlways);
        CCaptureParamTimerProxy* proxy = mirror->proxy.get();
        m_model.AddOwned(Owned(std::move(mirror)));
        m_model.ExposeParam(id.c_str(), proxy, m_filter, 0);
        return proxy;
    }

    // Ties the listener to the event through a helper owned by the model, so the registration
    // lasts until the model drops it. The event's mirror must already belong to the model.
    void Listen(Core::IEventProvider& event, Core::INotify* listener)
    {
        if (listener != nullptr)
            m_model.AddOwned(Owned(std::make_unique<CoreUtilities::CCallbackHelper>(event, *listener)));
    }
    // The first listener hears edits of all types, the second not those of two-valued parameters.
    // Type 1 therefore gets two registrations and type 3 only the first.
    void ListenForEdits(Core::IEventProvider& event, int type)
    {
        Listen(event, m_change);
        if (type != kTwoValued)
            Listen(event, m_secondChange);
    }
    // The values a writable mirror's metadata holds are edits of the object too.
    void ListenToMetadata(const DataModel::IConstObjectInfo& info)
    {
        m_model.WatchMetadataValues(info, m_change, m_secondChange);
    }

    // name: the switch's own name, else its identifier.
    void PauseSwitch(const std::string& id, DataModel::CTimerProxyBase& proxy, const std::string& name)
    {
        // "dsp.input3" gives "dsp.input3.paused". The switch has to pass the filter itself, and
        // the callers come here only after the mirror's own identifier has passed.
        const std::string switchId = id + ".paused";
        if (!Wants(switchId))
            return;
        using Wrapper = DataModel::TCaptureValueWrapper<DataModel::CTimerProxyBase, IConstParamInfo, CParamInfo, bool>;
        auto wrapper = std::make_unique<Wrapper>(&proxy, &DataModel::CTimerProxyBase::IsPaused,
                                                 &DataModel::CTimerProxyBase::SetPaused);
        // Inputs pass an empty name, so their switch is labelled with its identifier,
        // "dsp.input3.paused". Output parameters pass their own identifier, and the label is then
        // "dsp.output3".
        wrapper->GetWritableInfo().CopyFrom(
            CParamInfo(kBoolean, 0, 1, 0, name.empty() ? switchId.c_str() : name.c_str()));
        // The switch controls the proxy directly and gets no timer proxy of its own, hence the
        // cast to the plain object form. The wrapper is released to the model, which the final 1
        // makes its owner.
        m_model.ExposeParam(switchId.c_str(), static_cast<AppEngine::CParamForms::Object*>(wrapper.release()), m_filter,
                            1);
    }

    // "dsp.input%d" and the read-only families of parameters.
    void InputParams(IHostParams& params)
    {
        // The number in the identifier is the index in the host's list. Refused entries are
        // skipped without renumbering: if the filter accepts only "dsp.input2", it still mirrors
        // parameter 2.
        for (int i = 0; i < params.GetCount(); ++i) {
            const std::string id = "dsp.input" + std::to_string(i);
            if (!Wants(id))
                continue;
            // The proxy is built on the address of the host's own parameter, which must therefore
            // stay in place for as long as the model keeps the proxy.
            TICaptureParam& param = params.Get(i);
            auto* proxy = new CCaptureParamTimerProxy(&param, m_model.GetTimerProvider());
            proxy->SetPolling(m_pollAlways);
            // From here the model owns the proxy. The pointer is still used below to attach the
            // listeners and the pause switch.
            m_model.ExposeParam(id.c_str(), proxy, m_filter, 1);
            // A parameter marked as not persistent is still mirrored and writable, but changes of
            // its value do not run the edit listeners.
            if (IsPersistent(param.GetInfo()))
                ListenForEdits(proxy->GetValueChangedEvent(), param.GetInfo().GetType());
            PauseSwitch(id, *proxy, std::string());
            // Outside the persistence test: metadata values are watched even when the parameter's
            // own value is not.
            ListenToMetadata(param.GetInfo());
        }
    }

    // The writable families of strings, curves, surfaces and custom properties. A read-only input property
    // is mirrored read-only under its identifier and writable under the identifier with ".rw"; its pause
    // switch and listeners go to the writable mirror.
    template <class T, class Info>
    void InputObjects(const char* prefix, THostInputs<T, Info>& list)
    {
        using Proxy = DataModel::TCaptureObjectTimerProxy<T, Info>;
        using ConstProxy = DataModel::TConstCaptureObjectTimerProxy<T, Info>;
        // One template serves strings, curves, surfaces and custom properties; the proxy types
        // follow from the list's element types, and the ExposeProxy overloads pick the matching
        // model call. pollAlways is not applied here, as it concerns parameters only.
        for (int i = 0; i < list.GetCount(); ++i) {
            const std::string id = prefix + std::to_string(i);
            if (!Wants(id))
                continue;
            DataModel::TICaptureObjectFactory<T, Info>& source = list.Get(i);
            std::string writableId = id;
            // An ordinary "if", so both branches are compiled for each kind, and each kind needs
            // an ExposeProxy overload for its read-only proxy too. Example: property 2 with
            // "read_only" at 1 becomes "dsp.input_property2" read-only and
            // "dsp.input_property2.rw" writable.
            if (std::is_same_v<Info, DataModel::Objects::IConstCustomPropertyInfo> && IsReadOnly(source.GetInfo())) {
                ExposeProxy(id, new ConstProxy(&source, m_model.GetTimerProvider()));
                writableId += ".rw";
            }
            auto* proxy = new Proxy(&source, m_model.GetTimerProvider());
            ExposeProxy(writableId, proxy);
            // These kinds have no two-valued type to leave out, so both listeners are attached
            // rather than going through ListenForEdits.
            if (IsPersistent(source.GetInfo())) {
                Listen(proxy->GetValueChangedEvent(), m_change);
                Listen(proxy->GetValueChangedEvent(), m_secondChange);
            }
            // Uses id and not writableId, so the switch of a property with a ".rw" mirror is
            // "dsp.input_property2.paused", without ".rw" in it.
            PauseSwitch(id, *proxy, std::string());
            ListenToMetadata(source.GetInfo());
        }
    }
    // Output objects are mirrored read-only. There is nothing for the user to edit, so no
    // listeners are attached, and "persistent" and "read_only" are not looked at.
    template <class T, class Info>
    void OutputObjects(const char* prefix, const THostOutputs<T, Info>& list)
    {
        for (int i = 0; i < list.GetCount(); ++i) {
            const std::string id = prefix + std::to_string(i);
            if (!Wants(id))
                continue;
            auto* proxy =
                new DataModel::TConstCaptureObjectTimerProxy<T, Info>(&list.Get(i), m_model.GetTimerProvider());
            ExposeProxy(id, proxy);
            PauseSwitch(id, *proxy, std::string());
        }
    }
    // The list type is a template parameter because output parameters and private outputs come in
    // different list interfaces. Elements of either are bound to the read-only parameter type, so
    // private outputs cannot be written from the skin even though their list is a writable one.
    template <class List>
    void OutputParams(const char* prefix, const List& params)
    {
        for (int i = 0; i < params.GetCount(); ++i) {
            const std::string id = prefix + std::to_string(i);
            if (!Wants(id))
                continue;
            const TIConstCaptureParam& param = params.Get(i);
            auto* proxy = new CConstCaptureParamTimerProxy(&param, m_model.GetTimerProvider());
            proxy->SetPolling(m_pollAlways);
            m_model.ExposeConstParam(id.c_str(), proxy, m_filter, 1);
            // Named after the mirrored object, as the output pages list them.
            PauseSwitch(id, *proxy, id);
        }
    }

    // No "persistent" entry, or one above 0.
    static bool IsPersistent(const DataModel::IConstObjectInfo& info)
    {
        // The test short-circuits: without an entry the result is true whatever value holds. An
        // entry of 0 gives false, one of 0.5 gives true.
        double value = 1;
        return !DataModel::ReadMetadataNumber(info.GetMetadata(), "persistent", value) || value > 0;
    }
    // A "read_only" entry above 0.
    static bool IsReadOnly(const DataModel::IConstObjectInfo& info)
    {
        // The opposite default to IsPersistent: without an entry the object counts as writable.
        double value = 0;
        return DataModel::ReadMetadataNumber(info.GetMetadata(), "read_only", value) && value > 0;
    }

private:
    // Each kind's expose operation, owned by the model.
    void ExposeProxy(const std::string& id, AppEngine::CStringForms::TimerProxy* proxy)
    {
        // The overloads below differ only in the proxy type. They let InputObjects and
        // OutputObjects call one name and still reach the model operation of the right kind. Each
        // passes 1, so the model takes over the freshly allocated proxy.
        m_model.ExposeString(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CStringForms::ConstTimerProxy* proxy)
    {
        m_model.ExposeConstString(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CCurveForms::TimerProxy* proxy)
    {
        m_model.ExposeCurve(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CCurveForms::ConstTimerProxy* proxy)
    {
        m_model.ExposeConstCurve(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CSurfaceForms::TimerProxy* proxy)
    {
        m_model.ExposeSurface(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CSurfaceForms::ConstTimerProxy* proxy)
    {
        m_model.ExposeConstSurface(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CCustomPropertyForms::TimerProxy* proxy)
    {
        m_model.ExposeCustomProperty(id.c_str(), proxy, m_filter, 1);
    }
    void ExposeProxy(const std::string& id, AppEngine::CCustomPropertyForms::ConstTimerProxy* proxy)
    {
        m_model.ExposeConstCustomProperty(id.c_str(), proxy, m_filter, 1);
    }

    AppEngine::ISkinModel& m_model;
    // Borrowed and possibly null; used by Wants and also passed on with each registration.
    const AppEngine::ISkinModel::IdSet* m_filter;
    // Either the caller's own object or an adapter owned by the model, and null when there is no
    // listener. The publisher destroys neither.
    Core::INotify* m_change;
    Core::INotify* m_secondChange;
    // Combined by "or" with the poll argument of Const and Writable, so it can add polling but not
    // take it away.
    bool m_pollAlways;
};

CParamInfo Description(int type, double min, double max, double defaultValue, const char* name,
                       const char* unit = nullptr)
{
    return CParamInfo(type, min, max, defaultValue, name, unit);
}

// "Auto", then each configuration as "name (2 in-2 out)" or "1 in-2 out".
std::string ConfigurationItems(const DSP::IProcessInfo& io)
{
    // "Auto" stands first because the selection counts from -1: item 0 of the text is value -1,
    // and configuration i is value i. A "Stereo" configuration with 2 inputs and 2 outputs
    // followed by an unnamed one with 1 and 2 gives "Auto;Stereo (2 in-2 out);1 in-2 out".
    std::string items = "Auto";
    const auto& configurations = io.GetIOConfigurations();
    for (int i = 0; i < configurations.GetCount(); ++i) {
        const DSP::IIOConfiguration& configuration = configurations.Get(i);
        char channels[64];
        // Two 32-bit numbers take at most 11 characters each and the fixed text 8, so 31 bytes
        // with the terminator fit into the 64.
        std::snprintf(channels, sizeof channels, "%d in-%d out", configuration.GetInputs().GetCount(),
                      configuration.GetOutputs().GetCount());
        const char* name = configuration.GetName();
        items += ";";
        items += name != nullptr && *name != '\0' ? std::string(name) + " (" + channels + ")" : std::string(channels);
    }
    return items;
}

// Gives the upper limit of a bus count over all configurations, since the host may choose one with
// more buses than the default.
int LargestBusCount(const DSP::IProcessInfo& io, bool inputs)
{
    auto count = [inputs](const DSP::IIOConfiguration& c) {
        return inputs ? c.GetInputBuses().GetCount() : c.GetOutputBuses().GetCount();
    };
    // Starts from the default configuration itself, so an empty list still gives a meaningful
    // limit. A default with 1 bus and configurations with 2 and 3 give 3.
    int largest = count(io);
    const auto& configurations = io.GetIOConfigurations();
    for (int i = 0; i < configurations.GetCount(); ++i)
        largest = std::max(largest, count(configurations.Get(i)));
    return largest;
}

// The MIDI control state: the last message (always in the dictionary, its two numbers under the filter) and
// each parameter's control setting. Settings beyond the parameters' count have no parameter to be named after
// and are left out.
void ExposeMIDIObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                       const AppEngine::ISkinModel::IdSet* filter, CPublisher& publish, Core::ICommand* inputListener,
                       Core::ICommand* outputListener)
{
    IMIDIController* controller = connections.GetMIDIController();
    // The message mirror takes the timer provider by reference, so without one no MIDI object is
    // published at all, not even the settings.
    System::ITimerProvider* timers = model.GetTimerProvider();
    if (controller == nullptr || timers == nullptr)
        return;
    // The controller's own model objects are those its description's metadata holds.
    const DataModel::IConstObjectInfo* controllerObject = connections.GetControllerObject();
    if (controllerObject != nullptr && controllerObject->GetMetadata() != nullptr && publish.Wants("dsp.controller")) {
        auto owned = std::make_unique<Runtime::CDynamicObject>();
        // The dynamic object only refers to the metadata, which stays with the controller's
        // description; the false says that it is not to be destroyed here. The const_cast is
        // needed because the ownership holder takes a non-const pointer.
        owned->AddInterface(
            new Core::TOwnership<Runtime::INamedObjectsFactory>(
                const_cast<Runtime::IClonableNamedObjectsFactory*>(controllerObject->GetMetadata()), false),
            AppEngine::kNamedObjectsFactoryInterface);
        // The reference is taken before ownership moves to the model and stays valid, as the
        // object itself does not move.
        Runtime::CDynamicObject& objects = *owned;
        model.AddOwned(Owned(std::move(owned)));
        model.ExposeDynamicObject("dsp.controller", objects, filter);
    }
    // Made without asking the filter, because the last message is entered in the dictionary in any
    // case and the two numbers below read from this mirror.
    auto owned = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMessage(), *timers);
    CConstMIDICCMessageTimerProxy* mirror = owned.get();
    model.AddOwned(Owned(std::move(owned)));
    // If the model's exposed objects are not such a dictionary, the message object is left out,
    // but its numbers and the settings are still published.
    if (auto* objects = dynamic_cast<Runtime::IDynamicObjectsDictionary*>(&model.GetExposedObjects())) {
        auto lastMessage = std::make_unique<Runtime::CDynamicObject>();
        // Passed with false because the model already owns the mirror, whereas the dynamic object
        // itself is handed over to the dictionary in the next step.
        lastMessage->AddRefreshTime(mirror, false);
        objects->AddObject("midi.last_message", lastMessage.release(), true);
    }
    using MessageWrapper = DataModel::TConstCaptureValueWrapper<IConstMIDICCMessage, IConstParamInfo, CParamInfo, int>;
    const struct
    {
        const char* id;
        const char* name;
        double min, max, defaultValue;
        int (IConstMIDICCMessage::*getter)() const;
    } numbers[] = {{"midi.last_message.channel", "Channel", 1, 16, 1, &IConstMIDICCMessage::GetChannel},
                   {"midi.last_message.cc", "CC", 0, 127, 0, &IConstMIDICCMessage::GetController}};
    for (const auto& number : numbers) {
        if (!publish.Wants(number.id))
            continue;
        // Reads the timer-driven mirror and listens to its event, not the controller's message.
        // The numbers thus change on the timer's tick and need no timer proxy of their own.
        auto wrapper = std::make_unique<MessageWrapper>(mirror, number.getter, &mirror->GetValueChangedEvent());
        wrapper->GetWritableInfo().CopyFrom(
            CParamInfo(kInteger, number.min, number.max, number.defaultValue, number.name));
        model.ExposeConstParam(number.id, static_cast<AppEngine::CParamForms::ConstObject*>(wrapper.release()), filter,
                               1);
    }

    // Publishes the five values of each control setting for one direction. It is run once for
    // inputs and once for outputs; infoOf is a plain function pointer, so the lambdas given for it
    // must not capture anything.
    auto settings = [&](const char* prefix, IMIDICCSettings& list,
                        const IConstParamInfo* (*infoOf)(const IPluginGUIConnections&, int), int paramCount,
                        Core::INotify* midiListener) {
        // With 128 settings and 10 parameters, 10 are published; with fewer settings than
        // parameters, the remaining parameters get none.
        const int count = std::min(list.GetCount(), paramCount);
        for (int i = 0; i < count; ++i) {
            IMIDICCSetting& setting = list.Get(i);
            const IConstParamInfo* param = infoOf(connections, i);
            const std::string base = prefix + std::to_string(i);
            // A missing description or name becomes an empty string, because building a
            // std::string from a null pointer is undefined.
            const std::string name = param != nullptr && param->GetName() != nullptr ? param->GetName() : "";
            // Takes the description by value and returns the changed copy, so it can be applied to
            // a temporary. The format shows channel and controller numbers without decimals.
            auto whole = [](CParamInfo info) {
                info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
                return info;
            };
            CParamInfo enabled(kBoolean, 0, 1, 0, (name + " Enabled").c_str());
            // Counted from 0, so 0 reads "Off" and 1 reads "On".
            enabled.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0), true);
            // The limits start as copies of the parameter's description, so they share its range
            // and text form, and only the name is replaced. Without a description they fall back
            // to a default one.
            CParamInfo minimum = param != nullptr ? CParamInfo(*param) : CParamInfo();
            minimum.SetName((name + " min").c_str());
            CParamInfo maximum = param != nullptr ? CParamInfo(*param) : CParamInfo();
            maximum.SetName((name + " max").c_str());
            // The five mirrors share the setting's single change event, so a change of one value
            // notifies all of them. An entry is null where the filter refused its identifier,
            // which the loop below has to skip.
            CCaptureParamTimerProxy* made[] = {
                publish.Writable(base + ".channel", whole(CParamInfo(kInteger, 0, 16, 0, (name + " Channel").c_str())),
                                 &setting, &IMIDIActionTriggerSetting::GetChannel,
                                 &IMIDIActionTriggerSetting::SetChannel, &setting.GetChangedEvent(), false),
                publish.Writable(base + ".cc", whole(CParamInfo(kInteger, 0, 127, 65, (name + " CC").c_str())),
                                 &setting, &IMIDIActionTriggerSetting::GetNumber, &IMIDIActionTriggerSetting::SetNumber,
                                 &setting.GetChangedEvent(), false),
                publish.Writable(base + ".min", minimum, &setting, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin,
                                 &setting.GetChangedEvent(), false),
                publish.Writable(base + ".max", maximum, &setting, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax,
                                 &setting.GetChangedEvent(), false),
                publish.Writable(base + ".enabled", enabled, &setting, &IMIDIActionTriggerSetting::IsMIDIEnabled,
                                 &IMIDIActionTriggerSetting::SetMIDIEnabled, &setting.GetChangedEvent(), false),
            };
            for (CCaptureParamTimerProxy* proxy : made)
                if (proxy != nullptr) {
                    // kInteger is passed for all five, including the on/off switch, so both
                    // general listeners run for each; kTwoValued would leave out the second.
                    publish.ListenForEdits(proxy->GetValueChangedEvent(), kInteger);
                    // Added on top of the general listeners: an edit of one MIDI setting can run
                    // up to three commands.
                    publish.Listen(proxy->GetValueChangedEvent(), midiListener);
                }
        }
    };
    IHostParams* inputs = connections.GetInputParams();
    IConstHostParams* outputs = connections.GetOutputParams();
    if (inputs != nullptr)
        settings(
            "midi.input", controller->GetInputCCSettings(),
            [](const IPluginGUIConnections& c, int i) -> const IConstParamInfo* {
                // The list can be dereferenced without a test because this runs only when the
                // input list exists, and i stays below its count.
                return &c.GetInputParams()->Get(i).GetInfo();
            },
            inputs->GetCount(), AsListener(model, inputListener));
    // Each direction has its own listener, so an edit of an output setting does not run the input
    // command.
    if (outputs != nullptr)
        settings(
            "midi.output", controller->GetOutputCCSettings(),
            [](const IPluginGUIConnections& c, int i) -> const IConstParamInfo* {
                return &c.GetOutputParams()->Get(i).GetInfo();
            },
            outputs->GetCount(), AsListener(model, outputListener));
}

} // namespace

void ExposePluginObjects(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         const AppEngine::ISkinModel::IdSet* filter, Core::ICommand* changeListener,
                         Core::ICommand* secondChangeListener, Core::ICommand* midiInputListener,
                         Core::ICommand* midiOutputListener, bool pollAlways)
{
    // Created before any mirror, which places the listener adapters in the model first.
    CPublisher publish(model, filter, changeListener, secondChangeListener, pollAlways);
    using DoubleValue = const Core::TIConstValue<double>;
    using IntValue = const Core::TIConstValue<int>;
    // The const_cast only makes the pointer fit Const's target type; the value is read through a
    // const getter and is not written.
    if (DoubleValue* rate = connections.GetSampleRate())
        publish.Const("dsp.sample_rate", Description(kContinuous, 0, kLargest, 0, "Sample Rate", "Hz"),
                      const_cast<Core::TIConstValue<double>*>(rate), &Core::TIConstValue<double>::GetValue,
                      &rate->GetValueChangedEvent(), false);
    if (DoubleValue* block = connections.GetMaxBlockSize())
        publish.Const("dsp.max_block_size", Description(kContinuous, 0, kLargest, 0, "Max Block Size", "samples"),
                      const_cast<Core::TIConstValue<double>*>(block), &Core::TIConstValue<double>::GetValue,
                      &block->GetValueChangedEvent(), false);
    // May be null. The selection is then not published, and the counts below fall back to the
    // largest integer as their limit.
    const DSP::IProcessInfo* io = connections.GetDefaultIOConfiguration();
    if (Core::TIValue<int>* selected = connections.GetSelectedIOConfiguration(); selected != nullptr && io != nullptr) {
        // The range starts at -1 for "Auto" and ends at the last index: three configurations give
        // -1 to 2. The default of 0 is the first configuration, not "Auto".
        CParamInfo info =
            Description(kInteger, -1, io->GetIOConfigurations().GetCount() - 1, 0, "DSP Audio I/O Config");
        // Items are numbered from -1 to match the range above; the text and the range must change
        // together.
        info.SetValueToText(new DataModel::Objects::CEnumToText(ConfigurationItems(*io).c_str(), -1), true);
        if (auto* proxy =
                publish.Writable("dsp.audio_io_configuration", info, selected, &Core::TIConstValue<int>::GetValue,
                                 &Core::TIValue<int>::SetValue, &selected->GetValueChangedEvent(), false))
            publish.ListenForEdits(proxy->GetValueChangedEvent(), proxy->GetInfo().GetType());
    }
    struct Count
    {
        const char* id;
        const char* name;
        IntValue* value;
        // Connected channels are limited by the default configuration, buses by the largest number
        // found in any configuration.
        double max;
    } const counts[] = {
        {"dsp.connected_inputs_count", "Connected Audio Inputs", connections.GetConnectedInputsCount(),
         io != nullptr ? io->GetInputs().GetCount() : kLargestInt},
        {"dsp.connected_outputs_count", "Connected Audio Outputs", connections.GetConnectedOutputsCount(),
         io != nullptr ? io->GetOutputs().GetCount() : kLargestInt},
        {"dsp.input_busses_count", "Audio Input Busses", connections.GetInputBussesCount(),
         io != nullptr ? LargestBusCount(*io, true) : kLargestInt},
        {"dsp.output_busses_count", "Audio Output Busses", connections.GetOutputBussesCount(),
         io != nullptr ? LargestBusCount(*io, false) : kLargestInt},
    };
    // The table is filled even for counts the host does not supply; their null value pointers are
    // passed over here.
    for (const Count& count : counts)
        if (count.value != nullptr)
            publish.Const(count.id, Description(kInteger, 0, count.max, 0, count.name),
                          const_cast<Core::TIConstValue<int>*>(count.value), &Core::TIConstValue<int>::GetValue,
                          &count.value->GetValueChangedEvent(), false);

    // Made on request, so only for a skin that uses it.
    if (publish.Wants("dsp.state"))
        if (DataModel::Objects::TICaptureCustomProperty* state = connections.GetDSPState())
            model.ExposeCustomProperty("dsp.state", state, filter, 1);

    // Without an engine control neither the running state nor the transport is published, since
    // the transport is reached through it.
    if (IAudioEngineControl* engine = connections.GetAudioEngineControl()) {
        publish.Const("dsp.running", Description(kBoolean, 0, 1, 0, "DSP Running"), engine,
                      &IAudioEngineControl::IsRunning, &engine->GetRunningChangedEvent(), false);
        // The proxies returned for the transport are ignored on purpose of the flow here: no edit
        // listener is attached, so starting playback or moving the position does not count as an
        // edit of the plug-in.
        if (ITransportControl* transport = engine->GetTransportControl()) {
            using T = ITransportControl;
            publish.Writable("dsp.transport.playing", Description(kBoolean, 0, 1, 0, "Play"), transport, &T::IsPlaying,
                             &T::SetPlaying, &transport->GetPlayingChangedEvent(), false);
            publish.Writable("dsp.transport.recording", Description(kBoolean, 0, 1, 0, "Record"), transport,
                             &T::IsRecording, &T::SetRecording, &transport->GetRecordingChangedEvent(), false);
            // The position is given no change event, so it has to be polled; with false here the
            // skin would not see it advance.
            publish.Writable("dsp.transport.position", Description(kInteger, 0, kLargest, 0, "Position", "spl"),
                             transport, &T::GetPosition, &T::SetPosition, nullptr, true);
            publish.Writable("dsp.transport.bpm", Description(kInteger, 1, 400, 100, "BPM", "bpm"), transport,
                             &T::GetTempo, &T::SetTempo, &transport->GetTempoChangedEvent(), false);
            // Both halves of the time signature share one event, so a change of either notifies
            // both mirrors.
            publish.Writable("dsp.transport.timesig.top", Description(kInteger, 1, 32, 0, "Time Signature Top"),
                             transport, &T::GetTimeSignatureNumerator, &T::SetTimeSignatureNumerator,
                             &transport->GetTimeSignatureChangedEvent(), false);
            publish.Writable("dsp.transport.timesig.bottom", Description(kInteger, 1, 32, 0, "Time Signature Bottom"),
                             transport, &T::GetTimeSignatureDenominator, &T::SetTimeSignatureDenominator,
                             &transport->GetTimeSignatureChangedEvent(), false);
        }
    }
    if (ICpuMeter* meter = connections.GetCpuMeter()) {
        // Neither load value comes with an event, so both are polled on the timer.
        publish.Const("dsp.load", Description(kContinuous, 0, 4, 0, "DSP Load"), meter, &ICpuMeter::GetLoad, nullptr,
                      true);
        publish.Const("dsp.max_load", Description(kContinuous, 0, 4, 0, "Max DSP Load"), meter, &ICpuMeter::GetMaxLoad,
                      nullptr, true);
    }

    if (IHostParams* inputs = connections.GetInputParams())
        publish.InputParams(*inputs);
    if (IConstHostParams* outputs = connections.GetOutputParams())
        publish.OutputParams("dsp.output", *outputs);
    if (IHostParams* privateOutputs = connections.GetPrivateOutputs())
        publish.OutputParams("dsp.private_output", *privateOutputs);
    if (IHostInputCurves* curves = connections.GetInputCurves())
        publish.InputObjects("dsp.input_curve", *curves);
    if (IHostOutputCurves* curves = connections.GetOutputCurves())
        publish.OutputObjects("dsp.output_curve", *curves);
    if (IHostInputStrings* strings = connections.GetInputStrings())
        publish.InputObjects("dsp.input_string", *strings);
    if (IHostOutputStrings* strings = connections.GetOutputStrings())
        publish.OutputObjects("dsp.output_string", *strings);
    if (IHostInputSurfaces* surfaces = connections.GetInputSurfaces())
        publish.InputObjects("dsp.input_surface", *surfaces);
    if (IHostOutputSurfaces* surfaces = connections.GetOutputSurfaces())
        publish.OutputObjects("dsp.output_surface", *surfaces);
    // The one family for which InputObjects looks at "read_only", so a property here can appear
    // twice, once with ".rw".
    if (IHostInputCustomProperties* properties = connections.GetInputCustomProperties())
        publish.InputObjects("dsp.input_property", *properties);
    if (IHostOutputCustomProperties* properties = connections.GetOutputCustomProperties())
        publish.OutputObjects("dsp.output_property", *properties);
    // Receives the same publisher, so edits of MIDI settings run the general change listeners as
    // well as the one of their direction.
    ExposeMIDIObjects(connections, model, filter, publish, midiInputListener, midiOutputListener);
}

} // namespace Tessik::Audio::Plugin
