// Element handlers of the model objects: parameters, curves, surfaces, strings and custom properties, and
// the kinds that follow other objects (formulas, animations, histories, function readers).
#include "skin/model/SkinModelObjectElements.h"

#include "core/CStringUtils.h"
#include "core/RefreshTime.h"
#include "datamodel/ActionWrapper.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureFunctionValueParam.h"
#include "datamodel/CaptureParamAnimation.h"
#include "datamodel/CaptureSurfaceFromCurveOverTime.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/CurveFromParamOverTime.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "datamodel/ValueMapping.h"
#include "math/FormulaBuilder.h"
#include "skin/model/EventProviderMux.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelFactoryFormulaLinks.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinParser.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;
using FormulaLinks::QueueFormulaLinks;
using FormulaLinks::QueueLink;

// Ties a listener to an event until the model disconnects it at teardown; owns neither.
class CEventConnector : public virtual Core::IDisconnect
{
public:
    CEventConnector(Core::IEventProvider& event, Core::INotify& listener);
    void Disconnect() override;

private:
    Core::IEventProvider& m_event;
    Core::INotify& m_listener;
};

// Attaches the listener on construction, so creating a connector is already the act of
// subscribing. Both objects are held by reference and have to exist until Disconnect has run.
CEventConnector::CEventConnector(Core::IEventProvider& event, Core::INotify& listener)
    : m_event(event), m_listener(listener)
{
    m_event.AddListener(m_listener);
}

void CEventConnector::Disconnect()
{
    // Removes by the address of the same listener that was added, so other listeners of the event
    // are unaffected.
    m_event.RemoveListener(&m_listener);
}

namespace {

// Descriptions that their objects show only read-only (the axes of a curve or surface, the animation's own)
// are written in place: a derived enumeration list keeps the description it was given, so a copy would
// leave it pointing at a temporary.
template <class W, class C>
W& InPlace(const C& description)
{
    // The reference cast throws std::bad_cast when the description does not implement W. Writing
    // through the result is defined only while the description object itself is not const, so use
    // this just for descriptions the object holds as ordinary members.
    return const_cast<W&>(dynamic_cast<const W&>(description));
}

// Owned by the model before its description is read: what the description reader derives from it (an
// enumeration list over its description or an axis) is registered later, so the model destroys that first.
template <class T>
T* AdoptedByModel(CSkinModelAttributeReader& context, T* object)
{
    context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<T>(object));
    return object;
}

// The formula parameter with the description its element fills.
class CFormulaParam : public CParametrizedCaptureParam
{
public:
    using CParametrizedCaptureParam::CParametrizedCaptureParam;
    CParamInfo& GetWritableInfo() { return m_info; }
};

// Each object is the model's already (AdoptedByModel): the model publishes it without taking it over again.
bool Publish(ISkinModelObjectExposure& model, const char* id, CFormulaParam* object, const ISkinModelExposure* used)
{
    // The Publish overloads let the creating templates work with any object type: the pointer's
    // type selects the parameter, curve or surface call. The cast picks the read-only form, since
    // a formula's value is not for the skin to set.
    return model.ExposeConstParam(id, static_cast<CParamForms::ConstWrapper*>(object), used, 0);
}

bool Publish(ISkinModelObjectExposure& model, const char* id, CParametrizedCaptureCurve* object,
             const ISkinModelExposure* used)
{
    return model.ExposeConstCurve(id, static_cast<CCurveForms::ConstWrapper*>(object), used, 0);
}

bool Publish(ISkinModelObjectExposure& model, const char* id, CParametrizedCaptureSurface* object,
             const ISkinModelExposure* used)
{
    return model.ExposeConstSurface(id, static_cast<CSurfaceForms::ConstWrapper*>(object), used, 0);
}

bool Publish(ISkinModelObjectExposure& model, const char* id, CCurveFromParamOverTime* object,
             const ISkinModelExposure* used)
{
    return model.ExposeConstCurve(id, static_cast<CCurveForms::ConstWrapper*>(object), used, 0);
}

bool Publish(ISkinModelObjectExposure& model, const char* id, CCaptureSurfaceFromCurveOverTime* object,
             const ISkinModelExposure* used)
{
    return model.ExposeConstSurface(id, static_cast<CSurfaceForms::ConstWrapper*>(object), used, 0);
}

// Runs the command a script engine made whenever the event it listens to fires.
using CScriptListener = Core::TCommand<Core::ICommand>;

// The element's identifier, or false after logging the message (when there is one) for an absent or empty one.
bool ReadObjectId(const CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                  const char* message, const char*& id)
{
    // Callers use the id only after a true result. A null message makes the failure silent, but it
    // is still a failure.
    id = attributes.GetValue("id");
    if (!Core::StrIsEmpty(id))
        return true;
    if (message != nullptr)
        context.Log(Core::IMessageLog::Error, message);
    return false;
}

// The plain elements: the identifier (or the element's message), nothing for an unused one, and the
// persistence and exposure flags whatever the model answered.
template <class Create>
bool CreatePlainObject(CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                       const char* message, Create create)
{
    const char* id = nullptr;
    if (!ReadObjectId(context, attributes, message, id))
        return false;
    // An unused identifier counts as success and creates nothing, so mistakes in the rest of an
    // unused element go unreported.
    if (!context.IsUsed(id))
        return true;
    const bool result = create(id);
    context.RegisterPersistenceAndExposure(id, attributes);
    return result;
}

// Each axis reads the same set of attributes under its own prefix. All axes are read even after
// one fails, so every bad axis gets its chance to report.
bool ParseAxes(CSkinModelAttributeReader& context, const CCurveInfo& info,
               const Containers::IConstNamedAttributes& attributes)
{
    bool result = context.ParseParamInfo(InPlace<IParamInfo>(info.GetXInfo()), attributes, "x_");
    result &= context.ParseParamInfo(InPlace<IParamInfo>(info.GetYInfo()), attributes, "y_");
    return result;
}

bool ParseAxes(CSkinModelAttributeReader& context, const CSurfaceInfo& info,
               const Containers::IConstNamedAttributes& attributes)
{
    bool result = context.ParseParamInfo(InPlace<IParamInfo>(info.GetXInfo()), attributes, "x_");
    result &= context.ParseParamInfo(InPlace<IParamInfo>(info.GetYInfo()), attributes, "y_");
    result &= context.ParseParamInfo(InPlace<IParamInfo>(info.GetZInfo()), attributes, "z_");
    return result;
}

// A curve is y over x, so its values live on the y axis. The overload for surfaces returns z,
// which lets CreateFunctionObject ask for the value axis without knowing which kind it builds.
const IConstParamInfo& ValueAxis(const CCurveInfo& info)
{
    return info.GetYInfo();
}

const IConstParamInfo& ValueAxis(const CSurfaceInfo& info)
{
    return info.GetZInfo();
}

// Unlike the overloads above, plain curves and surfaces are published in their writable form.
bool Publish(ISkinModelObjectExposure& model, const char* id, CCaptureCurve* object, const ISkinModelExposure* used)
{
    return model.ExposeCurve(id, object, used, 0);
}

bool Publish(ISkinModelObjectExposure& model, const char* id, CCaptureSurface* object, const ISkinModelExposure* used)
{
    return model.ExposeSurface(id, object, used, 0);
}

// A curve or surface, flat at the default of its value axis.
template <class Object, class Flat>
bool CreateFunctionObject(CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                          const char* message)
{
    return CreatePlainObject(context, attributes, message, [&](const char* id) {
        auto* object = AdoptedByModel(context, new Object());
        auto& info = object->GetWritableInfo();
        bool result = context.ParseObjectInfo(info, attributes);
        result &= ParseAxes(context, info, attributes);
        // Has to follow ParseAxes, which fills in the default: a curve whose y axis defaults to 5
        // starts as the constant 5. Setting it before Publish means the object is never exposed
        // without a value.
        object->SetValue(Flat(ValueAxis(info).GetDefault()));
        // Published even when the description failed, so that elements referring to the identifier
        // still find it; the failure only shows in the result.
        result &= Publish(*context.GetModel(), id, object, &context.GetUsedNames());
        return result;
    });
}

// A formula that does not parse fails its element even when nobody uses the identifier.
template <class Object, class TFunction, class Describe>
bool CreateFormulaObject(CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                         const char* kind, Math::TIParametrizedFunction<TFunction>* parsed, Describe describe)
{
    // Takes ownership before any check, so every early return, the one for an unused identifier
    // included, frees the parsed function.
    std::unique_ptr<Math::TIParametrizedFunction<TFunction>> formula(parsed);
    const std::string prefix = std::string("Cannot create ") + kind;
    const char* id = nullptr;
    // The id is checked before the formula, so an element with both wrong reports only the id. The
    // concatenated message is a temporary that lives until the call has returned.
    if (!ReadObjectId(context, attributes, (prefix + ", id field is empty.").c_str(), id))
        return false;
    if (formula == nullptr) {
        context.Log(Core::IMessageLog::Error, (prefix + ", invalid formula.").c_str());
        return false;
    }
    if (!context.IsUsed(id))
        return true;

    // Taken before release() empties the pointer. The object holds the function from then on, and
    // QueueFormulaLinks still needs to reach its variables.
    Math::TIParametrizedFunction<TFunction>& variables = *formula;
    auto* object = AdoptedByModel(context, new Object(formula.release()));
    // A failed description is only remembered: the object is still published and linked, and the
    // failure is returned at the end.
    const bool result = describe(*object);
    // Returning here keeps links from being queued for an object the model refused.
    if (!Publish(*context.GetModel(), id, object, &context.GetUsedNames()))
        return false;
    context.RegisterPersistenceAndExposure(id, attributes);
    QueueFormulaLinks(context, object, variables);
    return result;
}

// A history curve or surface; its paused state is published as <id>.paused when the skin uses that.
template <class Object, class Source>
bool CreateObjectOverTime(CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                          const char* message, const char* sourceAttribute, void (Object::*attach)(const Source*))
{
    const char* id = nullptr;
    if (!ReadObjectId(context, attributes, message, id))
        return false;
    if (!context.IsUsed(id))
        return true;

    ISkinModel& model = *context.GetModel();
    // Created without a source; the null is replaced by the attach call when the build links the
    // objects. The timer provider comes from the model.
    auto* object = AdoptedByModel(context, new Object(nullptr, model.GetTimerProvider()));
    // Without the attribute the history covers 5000 ms.
    object->SetDuration(attributes.GetIntValue("duration_ms", 5000));
    // Kept for later instead of returned at once, so a bad refresh time still leaves a published
    // and connected history, only without its paused flag.
    const bool timed = context.ParseRefreshTimeAttribute(*object, attributes);
    // The description is only overwritten by attributes that are present, so absent ones leave
    // what the object was constructed with.
    if (const char* comment = attributes.GetValue("comment"))
        object->GetDescription().SetComment(comment);
    if (const char* name = attributes.GetValue("name"))
        object->GetDescription().SetName(name);
    object->SetPaused(attributes.IsTrue("paused"));
    if (!Publish(model, id, object, &context.GetUsedNames()))
        return false;
    context.RegisterPersistenceAndExposure(id, attributes);
    // The lambda captures the object pointer and the setter by value, because it runs after this
    // function has returned. It is queued only once the object has been published.
    QueueLink<Source>(context, attributes.GetValue(sourceAttribute),
                      [object, attach](Source& source) { (object->*attach)(&source); });

    // The flag has its own identifier, for example "trend" gives "trend.paused", and is subject to
    // its own usage check.
    Core::CCharString pausedId(id);
    pausedId.Append(".paused");
    // One exit for two cases: after a bad refresh time this returns false, and for a flag nobody
    // uses it returns true.
    if (!timed || !context.IsUsed(pausedId.GetCString()))
        return timed;
    // The words are in the order of the flag's values, running for false and paused for true.
    // SetPaused was already called above, so the flag starts from the declared state.
    return context.PublishFlag(pausedId, attributes, "paused", "running;paused", *object, &Object::IsPaused,
                               &Object::SetPaused);
}

// One source of a function reader: the attribute naming it and the link that attaches it.
template <class Object>
struct TValueParamSource
{
    const char* attribute;
    // Hides the source's interface behind one signature, so that curve, surface and parameter
    // sources fit into the same list.
    std::function<void(CSkinModelAttributeReader&, Object*, const char*)> queue;
};

template <class Source, class Object>
TValueParamSource<Object> ValueSource(const char* attribute, void (Object::*attach)(const Source*))
{
    // Two stages: the outer function runs while the element is read and queues the link, the inner
    // one runs at link time and hands the found source to the object. Both copy what they need, as
    // neither runs within this call.
    return {attribute, [attach](CSkinModelAttributeReader& context, Object* object, const char* id) {
                QueueLink<Source>(context, id, [object, attach](Source& source) { (object->*attach)(&source); });
            }};
}

// Every source attribute is required; the links queued before a missing one stay queued.
template <class Object>
bool CreateValueParam(CSkinModelAttributeReader& context, const Containers::IConstNamedAttributes& attributes,
                      const char* kind, std::initializer_list<TValueParamSource<Object>> sources)
{
    const std::string prefix = std::string("Cannot create ") + kind;
    const char* id = nullptr;
    if (!ReadObjectId(context, attributes, (prefix + ", id field is empty.").c_str(), id))
        return false;
    if (!context.IsUsed(id))
        return true;

    auto* object = new Object();
    // The trailing 1, in contrast to the 0 in the Publish overloads, hands the object over
    // together with its exposure, which is why it was not adopted first.
    if (!context.GetModel()->ExposeConstParam(id, static_cast<CParamForms::ConstWrapper*>(object),
                                              &context.GetUsedNames(), 1))
        return false;
    // The object is already published at this point. A surface reader with surface_id and
    // x_param_id but no y_param_id queues two links, logs the message and fails. Only an absent
    // attribute counts as missing; an empty one goes on to the link.
    for (const TValueParamSource<Object>& source : sources) {
        const char* sourceId = attributes.GetValue(source.attribute);
        if (sourceId == nullptr) {
            context.Log(Core::IMessageLog::Error, (prefix + ", an id field is missing.").c_str());
            return false;
        }
        source.queue(context, object, sourceId);
    }
    return true;
}

} // namespace

bool CSkinModelObjectElements::StartParam(const Attributes& attributes)
{
    const char* id = nullptr;
    if (!ReadObjectId(m_context, attributes, "Cannot create parameter, id field is empty.", id))
        return false;
    if (!m_context.IsUsed(id))
        return true;

    auto* param = AdoptedByModel(m_context, new CCaptureParam());
    // Clamping is on unless the attribute equals the text "false".
    param->EnableClamp(!attributes.IsValueEqual("clip_value", "false"));
    const bool described = m_context.ParseParamInfo(param->GetWritableInfo(), attributes);
    // The default is known only after the description has been parsed, so the order of these two
    // steps matters.
    param->SetValue(param->GetInfo().GetDefault());
    if (!m_context.GetModel()->ExposeParam(id, param, &m_context.GetUsedNames(), 0))
        return false;
    m_context.RegisterPersistenceAndExposure(id, attributes);
    // A failed description is reported only now, after publishing, so the parameter exists for
    // others. Its change script is not attached in that case.
    if (!described)
        return false;

    const char* script = attributes.GetValue("on_value_changed_script");
    // The script engine is requested only for an element that has a script, so skins without
    // scripts do not cause one to be created here.
    IAppScriptEngine* engine = script != nullptr ? m_context.GetOrCreateScriptEngine() : nullptr;
    // Neither a missing engine nor a template item is an error: the parameter is complete and
    // merely stays without a handler.
    if (engine == nullptr || m_context.IsTemplateItem())
        return true;
    Core::ICommand* command = engine->CreateScriptCommand(script, id, m_context.GetParser()->GetCurrentFile(),
                                                          m_context.GetParser()->GetCurrentLine() - 1);
    // A script that yields no command leaves the parameter working and the element successful.
    if (command == nullptr)
        return true;
    // The command is registered before the listener that points to it. The model destroys later
    // registrations first, so the listener is gone before its command.
    m_context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<Core::ICommand>(command));
    auto* listener = new CScriptListener(command, &Core::ICommand::Execute);
    m_context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<CScriptListener>(listener));
    // The connector subscribes as it is constructed, after the default was set above, so that
    // first value does not run the script. At teardown it takes the listener off the event again.
    m_context.GetModel()->AddDisconnectable(new CEventConnector(param->GetValueChangedEvent(), *listener), 1);
    return true;
}

bool CSkinModelObjectElements::StartFormulaParam(const Attributes& attributes)
{
    const char* text = attributes.GetValue("formula");
    TParametrizedFunctionFormulaBuilder<Math::IConstant> builder;
    // The parsed function travels as a raw pointer that CreateFormulaObject takes over at once. An
    // absent formula is passed as empty text, and a null from the builder is reported there, after
    // the id check. The description is read only for an identifier in use.
    return CreateFormulaObject<CFormulaParam>(
        m_context, attributes, "param", builder.BuildParametrized(text != nullptr ? text : ""),
        [&](CFormulaParam& param) { return m_context.ParseParamInfo(param.GetWritableInfo(), attributes); });
}

bool CSkinModelObjectElements::StartFormulaCurve(const Attributes& attributes)
{
    const char* text = attributes.GetValue("formula");
    const char* variable = attributes.GetValue("variable");
    // The builder has to know which name is the curve's own axis: variable="t" lets the formula be
    // written in t instead of x.
    CParametrizedFunctionFormulaBuilder builder(variable != nullptr ? variable : "x");
    return CreateFormulaObject<CParametrizedCaptureCurve>(
        m_context, attributes, "curve", builder.BuildParametrized(text != nullptr ? text : ""),
        [&](CParametrizedCaptureCurve& curve) { return ParseAxes(m_context, curve.GetWritableInfo(), attributes); });
}

bool CSkinModelObjectElements::StartFormulaSurface(const Attributes& attributes)
{
    const char* text = attributes.GetValue("formula");
    const char* x = attributes.GetValue("x_variable");
    const char* y = attributes.GetValue("y_variable");
    // The two names default independently, so x_variable="u" alone gives a surface over u and y.
    CParametrizedBinaryFunctionFormulaBuilder builder(x != nullptr ? x : "x", y != nullptr ? y : "y");
    return CreateFormulaObject<CParametrizedCaptureSurface>(
        m_context, attributes, "surface", builder.BuildParametrized(text != nullptr ? text : ""),
        [&](CParametrizedCaptureSurface& surface) {
            return ParseAxes(m_context, surface.GetWritableInfo(), attributes);
        });
}

bool CSkinModelObjectElements::StartParamAnimator(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    const char* target = attributes.GetValue("param_id");
    // Both fields are checked before the usage test, so an incomplete animator fails even when
    // nobody uses it.
    if (Core::StrIsEmpty(id) || Core::StrIsEmpty(target)) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create parameter animator, id or param_id field is empty.");
        return false;
    }
    if (!m_context.IsUsed(id))
        return true;

    auto* animation = new CCaptureParamAnimation(m_context.GetModel()->GetTimerProvider());
    // The result is deliberately left out of the element's: a bad description does not fail the
    // animator.
    m_context.ParseObjectInfo(InPlace<DataModel::IObjectInfo>(animation->GetInfo()), attributes);
    // Without a type the animation keeps the type it determines itself, as no override is set.
    if (!Core::StrIsEmpty(attributes.GetValue("type")))
        animation->SetTypeOverride(ParseParamType(attributes, "type", 2));
    if (!m_context.GetModel()->ExposeParam(id, static_cast<CParamForms::Wrapper*>(animation), &m_context.GetUsedNames(),
                                           1))
        return false;
    m_context.RegisterPersistenceAndExposure(id, attributes);
    // The 0, where links pass 1, registers the animation for pausing only; the exposure above has
    // already handed it to the model.
    m_context.GetModel()->AddPausable(animation, 0);
    // The target is required: if it is missing when the command executes, the lookup logs it and
    // the command fails. It may be declared further down in the skin.
    m_context.AddLinkCommand(new TConnectCommand<CCaptureParamAnimation, TICaptureParam>(
        m_context.GetLookupDictionary(), animation, &CCaptureParamAnimation::Connect, target, true));

    bool result = m_context.ParseRefreshTimeAttribute(*animation, attributes);
    result &= m_context.ParseEnabledAttribute(*animation, attributes);
    const int duration = attributes.GetIntValue("duration_ms", -1);
    // Set only for a value other than -1, the marker for an absent attribute.
    if (duration != -1)
        animation->SetDuration(duration);
    return result;
}

bool CSkinModelObjectElements::StartCurve(const Attributes& attributes)
{
    // Flat for a curve is a function of one argument; the surface variant below supplies one of
    // two arguments, and both are built from the value axis default.
    return CreateFunctionObject<CCaptureCurve, Math::CConstantFunction>(m_context, attributes,
                                                                        "Cannot create curve, id field is empty.");
}

bool CSkinModelObjectElements::StartSurface(const Attributes& attributes)
{
    return CreateFunctionObject<CCaptureSurface, Math::CConstantBinaryFunction>(
        m_context, attributes, "Cannot create surface, id field is empty.");
}

bool CSkinModelObjectElements::StartCurveFromParamOverTime(const Attributes& attributes)
{
    return CreateObjectOverTime<CCurveFromParamOverTime, TIConstCaptureParam>(
        m_context, attributes, "Cannot create curve, id field is empty.", "param_id",
        &CCurveFromParamOverTime::SetParam);
}

bool CSkinModelObjectElements::StartSurfaceFromCurveOverTime(const Attributes& attributes)
{
    // The null message means a missing id fails this element without a log entry, unlike the curve
    // history above.
    return CreateObjectOverTime<CCaptureSurfaceFromCurveOverTime, TIConstCaptureCurve>(
        m_context, attributes, nullptr, "curve_id", &CCaptureSurfaceFromCurveOverTime::SetCurve);
}

bool CSkinModelObjectElements::StartCurveValueParam(const Attributes& attributes)
{
    using Object = CCaptureCurveValueParam;
    // The sources are queued in the order listed here. The kind word only completes the log
    // messages, so a failure reads "Cannot create curve, ...".
    return CreateValueParam<Object>(m_context, attributes, "curve",
                                    {ValueSource<TIConstCaptureCurve>("curve_id", &Object::SetCurve),
                                     ValueSource<TIConstCaptureParam>("x_param_id", &Object::SetXParam)});
}

bool CSkinModelObjectElements::StartSurfaceValueParam(const Attributes& attributes)
{
    using Object = CCaptureSurfaceValueParam;
    return CreateValueParam<Object>(m_context, attributes, "surface",
                                    {ValueSource<TIConstCaptureSurface>("surface_id", &Object::SetSurface),
                                     ValueSource<TIConstCaptureParam>("x_param_id", &Object::SetXParam),
                                     ValueSource<TIConstCaptureParam>("y_param_id", &Object::SetYParam)});
}

// A refused string or property does not fail its element.
bool CSkinModelObjectElements::StartString(const Attributes& attributes)
{
    return CreatePlainObject(m_context, attributes, "Cannot create string, id field is empty.", [&](const char* id) {
        auto* text = new CCaptureString();
        const bool result = m_context.ParseStringInfo(text->GetWritableInfo(), attributes);
        // Follows ParseStringInfo because the default comes from the description.
        text->SetValue(text->GetInfo().GetDefault());
        // The model's answer is ignored here, so only the description decides the element's
        // result.
        m_context.GetModel()->ExposeString(id, static_cast<CStringForms::Object*>(text), &m_context.GetUsedNames(), 1);
        return result;
    });
}

bool CSkinModelObjectElements::StartProperty(const Attributes& attributes)
{
    return CreatePlainObject(m_context, attributes, "Cannot create property, id field is empty.", [&](const char* id) {
        auto* property = new CCaptureCustomProperty(m_context.GetModel()->GetContext());
        const bool result = m_context.ParseObjectInfo(property->GetWritableInfo(), attributes);
        m_context.GetModel()->ExposeCustomProperty(id, static_cast<CCustomPropertyForms::Object*>(property),
                                                   &m_context.GetUsedNames(), 1);
        return result;
    });
}

// The parameter stores no state of its own: it reads the model's IsEnabled, writes through Enable,
// and follows the model's change event, so it also reflects changes made elsewhere. Its two words
// name the disabled and the enabled model.
void CSkinModelObjectElements::CreateAliveParam()
{
    CParamInfo info(0, 0, 1, 1);
    info.SetValueToText(new CEnumToText("asleep;alive", 0), true);
    auto* alive = new DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool>(
        m_context.GetModel(), &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable,
        &m_context.GetModel()->GetEnableChangedEvent());
    // The description above is a local, so its contents are copied into the wrapper before it goes
    // out of scope.
    alive->GetWritableInfo().CopyFrom(info);
    m_context.GetModel()->ExposeParam("alive", static_cast<CParamForms::Object*>(alive), &m_context.GetUsedNames(), 1);
}

// Exposes the begin and end of a user capture as actions and its state as a read-only parameter.
// All of them keep a pointer to the capture, so it has to outlive their use.
void CSkinModelObjectElements::CreateGUICaptureObjects(Core::ICapture& capture)
{
    const IConstAppObjectsDictionary& objects = m_context.GetModel()->GetExposedObjects();
    struct Edge
    {
        const char* id;
        void (Core::ICapture::*method)();
    };
    for (const Edge& edge : {Edge{"gui.BeginCapture", &Core::ICapture::BeginCapture},
                             Edge{"gui.EndCapture", &Core::ICapture::EndCapture}}) {
        // Skipped when nobody uses the identifier or when the model already exposes an object
        // under it, so a second call adds nothing and an earlier object of that name is kept.
        if (!m_context.IsUsed(edge.id) || objects.GetObject(edge.id) != nullptr)
            continue;
        auto* action = new TActionWrapper<Core::ICapture>(&capture, edge.method);
        m_context.GetModel()->ExposeAction(edge.id, static_cast<IConstAction*>(action), &m_context.GetUsedNames(), 1);
    }
    if (m_context.IsUsed("gui.capturing") && objects.GetObject("gui.capturing") == nullptr) {
        // Both edges of the capture are one change of the parameter; the model keeps the mux as long as it.
        auto* mux = new CoreUtilities::CEventProviderMux(capture.GetBeginCaptureEvent(), capture.GetEndCaptureEvent());
        m_context.GetModel()->AddOwned(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
        CParamInfo info(0, 0, 1, 0, "User Capture", nullptr, "Reflects the state of GUI user capture");
        // The value is read from IsCaptured on the capture itself; the mux only signals that it
        // may have changed. With no setter given, the skin can watch the state but not change it.
        auto* capturing = new DataModel::TConstCaptureValueWrapper<Core::ICapture, IConstParamInfo, CParamInfo, bool>(
            &capture, &Core::IConstCapture::IsCaptured, mux);
        capturing->GetWritableInfo().CopyFrom(info);
        m_context.GetModel()->ExposeConstParam("gui.capturing", static_cast<CParamForms::ConstObject*>(capturing),
                                               &m_context.GetUsedNames(), 1);
    }
}

} // namespace Tessik::AppEngine
