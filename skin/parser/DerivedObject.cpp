// The sub-objects a skin model derives from every exposed object, each under the object's identifier and a
// suffix, and each only when the filter says the skin uses it.
#include "skin/parser/DerivedObject.h"

#include "datamodel/CaptureParamToStringLink.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ValueWrappers.h"
#include "skin/parser/SkinModelExposer.h"

#include <cfloat>
#include <cstring>
#include <string>

namespace Tessik::AppEngine {

namespace {

using namespace DataModel::Objects;
using DataModel::TCaptureValueWrapper;
using DataModel::TConstCaptureValueWrapper;
using X = CSkinModelExposer;
using IdSet = ISkinModelExposure;

using CConstInfoParam = TConstCaptureValueWrapper<const IConstParamInfo, IConstParamInfo, CParamInfo, double>;
using CConstInfoText = TConstCaptureValueWrapper<const IConstParamInfo, IConstStringInfo, CStringInfo, const char*>;
using CInfoParam = TCaptureValueWrapper<CParamInfo, IConstParamInfo, CParamInfo, double>;
using CInfoText = TCaptureValueWrapper<CParamInfo, IConstStringInfo, CStringInfo, const char*>;
using CStringDefault = TConstCaptureValueWrapper<const IConstStringInfo, IConstStringInfo, CStringInfo, const char*>;
using CActionName = TConstCaptureValueWrapper<const IConstActionInfo, IConstStringInfo, CStringInfo, const char*>;
using CActionRunning = TConstParamValueWrapper<IConstAction, bool>;

// Listeners added here hear both events of a capture state. Registrations are forwarded, not relayed (as
// CEventProviderMux does): the mux holds nothing on the capture, so nothing is left on it once the model's
// links have let go, and the capture may go before the model is cleared.
class CCaptureEventsMux : public virtual Core::IEventProvider
{
public:
    // The capture itself is used just here, to fetch its two event providers. The mux keeps
    // references to these, so they must still exist whenever a listener is added or removed.
    explicit CCaptureEventsMux(const Core::IConstCapture& capture)
        : m_begin(capture.GetBeginCaptureEvent()), m_end(capture.GetEndCaptureEvent())
    {
    }

    void AddListener(Core::INotify& listener) override
    {
        // The same listener goes to both providers, so its notification does not tell begin from
        // end. It has to ask for the state, as the value in CCapturingObject does through
        // IsCaptured.
        m_begin.AddListener(listener);
        m_end.AddListener(listener);
    }
    void AddListener(Core::INotify* listener) override
    {
        m_begin.AddListener(listener);
        m_end.AddListener(listener);
    }
    void RemoveListener(Core::INotify* listener) override
    {
        m_begin.RemoveListener(listener);
        m_end.RemoveListener(listener);
    }
    // Both providers must let go of the listener before it may be deleted, so neither is asked to
    // delete it.
    void RemoveListener(Core::INotify*& listener, bool destroy) override
    {
        // This overload takes the pointer by reference and may change it. Each provider therefore
        // gets its own copy: if the first cleared a shared pointer, the second would no longer
        // know which listener to remove.
        Core::INotify* begin = listener;
        Core::INotify* end = listener;
        m_begin.RemoveListener(begin, false);
        m_end.RemoveListener(end, false);
        // Deletion happens once, after both removals, and the caller's pointer is then cleared.
        // Without destroy the caller's pointer keeps its value and the listener lives on.
        if (destroy) {
            delete listener;
            listener = nullptr;
        }
    }

private:
    Core::IEventProvider& m_begin;
    Core::IEventProvider& m_end;
};

// ".capturing": 0 or 1, following the begin and end events.
struct CCapturingObject
{
    // The value polls IsCaptured and uses the mux as its change event, so one wrapper follows both
    // the begin and the end of a capture. The const_cast serves the wrapper's pointer type; the
    // method handed over is IsCaptured.
    explicit CCapturingObject(const Core::IConstCapture& capture)
        : events(capture), value(const_cast<Core::IConstCapture*>(&capture), &Core::IConstCapture::IsCaptured, &events)
    {
    }

    // Must be declared before value: members are built in this order and destroyed in reverse, so
    // the mux exists for as long as the wrapper that holds its address.
    CCaptureEventsMux events;
    CCapturingWrapper value;
};

// ".length": bytes of the current text, so a multi-byte character counts once per byte.
class CStringLength
{
public:
    explicit CStringLength(const TIConstCaptureString& text) : m_text(text) {}
    // Counted anew on each call, with nothing cached. The text must be a non-null, terminated
    // string. In UTF-8, for example, an "a" followed by an "é" gives 3.
    double GetLength() const { return static_cast<double>(std::strlen(m_text.GetValue())); }

private:
    const TIConstCaptureString& m_text;
};

// Joins the length calculation and the wrapper that publishes it in one allocation, so that a
// single unique_ptr can own both.
struct CLengthObject
{
    // The wrapper holds the address of the sibling member, so an object of this type must stay
    // where it was built; callers move the unique_ptr, not the object. Changes are announced by
    // the text's own value event, since a new text is what changes the length.
    explicit CLengthObject(const TIConstCaptureString& text)
        : length(text), value(&length, &CStringLength::GetLength, &text.GetValueChangedEvent())
    {
    }

    // Declared first so that it is built before value takes its address and is destroyed after it.
    CStringLength length;
    TConstCaptureValueWrapper<const CStringLength, IConstParamInfo, CParamInfo, double> value;
};

// Builds identifiers: "gain" and ".min" give "gain.min". The id must not be null, because
// std::string is built from it directly.
std::string Sub(const char* id, const char* suffix)
{
    return std::string(id) + suffix;
}

// Builds display names, as opposed to the identifiers of Sub: a description named "Gain" with "
// Min" gives "Gain Min". The result is a copy, so a later change of the source name does not reach
// it.
std::string Named(const DataModel::IConstObjectInfo& info, const char* suffix)
{
    return std::string(info.GetName()) + suffix;
}

// Makes a serializer over the view, then hands the implementation to the model. Impl and view are
// separate because the view may be a member of the owned object, as with CLengthObject, and the
// whole object has to be kept, not just the view.
template <class Impl>
bool PublishConstParam(CSkinModel& model, const std::string& id, std::unique_ptr<Impl> impl, TIConstCaptureParam& view,
                       const IdSet* filter)
{
    // The view points into *impl. Moving the unique_ptr in the next statement leaves the object at
    // its address, so the pointer given to the serializer stays valid.
    auto* dynamicObject = X::Serializers(model).CreateConstParamSerializer(&view, false);
    return X::AddDerived(model, id, std::move(impl), dynamicObject, &view, filter);
}

// The writable counterpart of PublishConstParam: the view is a TICaptureParam and the serializer
// is the one for writable parameters.
template <class Impl>
bool PublishParam(CSkinModel& model, const std::string& id, std::unique_ptr<Impl> impl, TICaptureParam& view,
                  const IdSet* filter)
{
    auto* dynamicObject = X::Serializers(model).CreateParamSerializer(&view, false);
    return X::AddDerived(model, id, std::move(impl), dynamicObject, &view, filter);
}

template <class Impl>
bool PublishConstString(CSkinModel& model, const std::string& id, std::unique_ptr<Impl> impl,
                        TIConstCaptureString& view, const IdSet* filter)
{
    auto* dynamicObject = X::Serializers(model).CreateConstStringSerializer(&view, false);
    return X::AddDerived(model, id, std::move(impl), dynamicObject, &view, filter);
}

template <class Impl>
bool PublishString(CSkinModel& model, const std::string& id, std::unique_ptr<Impl> impl, TICaptureString& view,
                   const IdSet* filter)
{
    auto* dynamicObject = X::Serializers(model).CreateStringSerializer(&view, false);
    return X::AddDerived(model, id, std::move(impl), dynamicObject, &view, filter);
}

// An action has no capture value to show, so null is passed where the other helpers pass their
// view.
bool PublishAction(CSkinModel& model, const std::string& id, std::unique_ptr<CAction> action, const IdSet* filter)
{
    // The raw pointer has to be read before the move below, which leaves the unique_ptr empty.
    auto* dynamicObject = X::Serializers(model).CreateConstActionSerializer(action.get(), false);
    return X::AddDerived(model, id, std::move(action), dynamicObject, nullptr, filter);
}

// A description holder answers IConstParamInfo with the description itself.
bool AddInfoHolder(const IConstParamInfo& info, const std::string& id, Runtime::IDynamicObjectsDictionary& dictionary)
{
    // The holder stores the address of the description, so the description must outlive its entry
    // in the dictionary. The const_cast serves AddTypedInterface; readers get the object back as
    // IConstParamInfo, whose name stands for read access.
    auto* holder = new Runtime::CDynamicObject(1);
    holder->AddTypedInterface<IConstParamInfo>(const_cast<IConstParamInfo*>(&info), false);
    return dictionary.AddObject(id.c_str(), holder, true);
}

bool ExposeAxisInfo(const IConstParamInfo& info, const char* id, const char* suffix,
                    Runtime::IDynamicObjectsDictionary& dictionary, const IdSet* filter)
{
    const std::string infoId = Sub(id, suffix);
    // An identifier the filter rejects counts as success, so a skin that uses just ".y_info" still
    // gets it although ".x_info" was skipped. False is left for a failed insertion.
    return !X::Accepts(filter, infoId.c_str()) || AddInfoHolder(info, infoId, dictionary);
}

// The read-only ".default", ".min" or ".max": a copy of the description whose value follows one getter.
std::unique_ptr<CConstInfoParam> MakeRangeObject(const IConstParamInfo& info, double (IConstParamInfo::*getter)() const,
                                                 const char* suffix)
{
    // The value is read through the getter and follows the source's change event, while the
    // description is a copy taken now, which the caller may narrow.
    auto object = std::make_unique<CConstInfoParam>(&info, getter, &info.GetInfoChangedEvent());
    CParamInfo& description = object->GetWritableInfo();
    // Copy first, rename second: the assignment replaces the whole description, so a name set
    // earlier would be lost.
    description = info;
    description.SetName(Named(info, suffix).c_str());
    return object;
}

// The writable ones: the same over the writable description, with the full range of doubles.
std::unique_ptr<CInfoParam> MakeEditableRangeObject(CParamInfo& info, double (CParamInfo::*getter)() const,
                                                    void (CParamInfo::*setter)(double), const char* suffix,
                                                    bool defaultFromValue)
{
    auto object = std::make_unique<CInfoParam>(&info, getter, setter, &info.GetInfoChangedEvent());
    CParamInfo& description = object->GetWritableInfo();
    // The cast makes the assignment start from the read-only interface, as in MakeRangeObject,
    // instead of choosing the plain copy of one CParamInfo to another.
    description = static_cast<const IConstParamInfo&>(info);
    description.SetName(Named(info, suffix).c_str());
    // The copied limits are those of the parameter and would not suit an editable limit: with a
    // range of -60 to 6, a new maximum of 12 would lie outside it. The lower bound is -DBL_MAX
    // because DBL_MIN is the smallest positive normal double.
    description.SetMin(-DBL_MAX);
    description.SetMax(DBL_MAX);
    // The copied default belongs to the parameter. With a range of -60 to 6 and a default of 0,
    // ".min" would have 0 as its default, so it is replaced by the current limit, -60. ".default"
    // passes false, since the copied default is already its own value.
    if (defaultFromValue)
        description.SetDefault((info.*getter)());
    return object;
}

// Deduces the command type from the pointer, so a group member is reset by the same code as its
// own ".ResetValue" action.
template <class O>
void ResetBy(O* object)
{
    TResetCommand<O>(object).Execute();
}

} // namespace

// Description holders.

bool ExposeParamInfo(const TIConstCaptureParam& param, const char* id, Runtime::IDynamicObjectsDictionary& dictionary,
                     const ISkinModelExposure* filter)
{
    return ExposeAxisInfo(param.GetInfo(), id, ".info", dictionary, filter);
}

bool ExposeCurveAxisInfos(const TIConstCaptureCurve& curve, const char* id,
                          Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
    const IConstCurveInfo& info = curve.GetInfo();
    return ExposeAxisInfo(info.GetXInfo(), id, ".x_info", dictionary, filter) &&
           ExposeAxisInfo(info.GetYInfo(), id, ".y_info", dictionary, filter);
}

bool ExposeSurfaceAxisInfos(const TIConstCaptureSurface& surface, const char* id,
                            Runtime::IDynamicObjectsDictionary& dictionary, const ISkinModelExposure* filter)
{
    const IConstSurfaceInfo& info = surface.GetInfo();
    return ExposeAxisInfo(info.GetXInfo(), id, ".x_info", dictionary, filter) &&
           ExposeAxisInfo(info.GetYInfo(), id, ".y_info", dictionary, filter) &&
           ExposeAxisInfo(info.GetZInfo(), id, ".z_info", dictionary, filter);
}

// Walks the group depth first and resets members one at a time, in iteration order. Groups must
// not contain themselves, directly or through others, as nothing here would end the recursion.
void TResetCommand<IObjectsGroup>::Reset(IObjectsGroup& group)
{
    // The iterator is owned here and is freed on each way out. A null iterator means that there is
    // nothing to reset.
    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it{group.GetObjects().CreateObjectsIterator()};
    if (!it)
        return;
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext()) {
        Runtime::IDynamicObject& object = it->GetCurrent();
        // The group test comes first, so an object that also answers as a value is treated as a
        // group and its members are reset. An object that answers none of these interfaces is
        // passed over.
        if (auto* nested = Runtime::GetInterfaceOf<IObjectsGroup>(object))
            Reset(*nested);
        else if (auto* param = Runtime::GetInterfaceOf<TICaptureParam>(object))
            ResetBy(param);
        else if (auto* text = Runtime::GetInterfaceOf<TICaptureString>(object))
            ResetBy(text);
        else if (auto* property = Runtime::GetInterfaceOf<TICaptureCustomProperty>(object))
            ResetBy(property);
        else if (auto* curve = Runtime::GetInterfaceOf<TICaptureCurve>(object))
            ResetBy(curve);
        else if (auto* surface = Runtime::GetInterfaceOf<TICaptureSurface>(object))
            ResetBy(surface);
    }
}

// Parameters.

bool CSkinModel::ExposeConstParamSubObjects(const char* id, CParamForms::ConstObject& param, const IdSet* filter)
{
    // Publishes read-only views of the parameter's description, then its text, capture state and
    // metadata. The views hold the address of this description, so it must live as long as they
    // do.
    const IConstParamInfo& info = param.GetInfo();
    bool result = true;
    std::string subId = Sub(id, ".default");
    if (X::Accepts(filter, subId.c_str())) {
        auto object = MakeRangeObject(info, &IConstParamInfo::GetDefault, " Default");
        // The reference is taken in a statement of its own. Writing *object as an argument beside
        // std::move(object) could read the pointer after it was emptied, because the order of
        // argument evaluation is not fixed.
        TIConstCaptureParam& view = *object;
        // The call stands to the left of &&, so it runs even when an earlier sub-object failed.
        // One taken identifier makes the final result false but does not stop the rest; the same
        // form is used throughout these methods.
        result = PublishConstParam(*this, subId, std::move(object), view, filter) && result;
    }
    subId = Sub(id, ".min");
    if (X::Accepts(filter, subId.c_str())) {
        auto object = MakeRangeObject(info, &IConstParamInfo::GetMin, " Min");
        // Narrows the copied range to the limit itself: for a parameter from -60 to 6, ".min" is
        // described as -60 to -60 with a default of -60. Without this it would carry the
        // parameter's upper limit and default.
        object->GetWritableInfo().SetMax(info.GetMin());
        object->GetWritableInfo().SetDefault(info.GetMin());
        TIConstCaptureParam& view = *object;
        result = PublishConstParam(*this, subId, std::move(object), view, filter) && result;
    }
    subId = Sub(id, ".max");
    if (X::Accepts(filter, subId.c_str())) {
        auto object = MakeRangeObject(info, &IConstParamInfo::GetMax, " Max");
        // The mirror of ".min": for a range of -60 to 6 the lower limit and the default both
        // become 6, and the upper limit is already 6 from the copy.
        object->GetWritableInfo().SetMin(info.GetMax());
        object->GetWritableInfo().SetDefault(info.GetMax());
        TIConstCaptureParam& view = *object;
        result = PublishConstParam(*this, subId, std::move(object), view, filter) && result;
    }
    // The getter is a generic parameter, and is used twice: by the wrapper for the live text and
    // once directly for the default.
    const auto exposeText = [&](const char* suffix, const char* nameSuffix, auto getter) {
        const std::string textId = Sub(id, suffix);
        if (!X::Accepts(filter, textId.c_str()))
            return true;
        auto object = std::make_unique<CConstInfoText>(&info, getter, &info.GetInfoChangedEvent());
        // The default is the text at the time of exposure. A parameter "Gain" in "dB" gives a
        // ".unit" named "Gain Unit" with the default "dB".
        object->GetWritableInfo() = CStringInfo(Named(info, nameSuffix).c_str(), nullptr, (info.*getter)());
        TIConstCaptureString& view = *object;
        return PublishConstString(*this, textId, std::move(object), view, filter);
    };
    result = exposeText(".unit", " Unit", &IConstParamInfo::GetUnit) && result;
    result = exposeText(".name", " Name", &IConstParamInfo::GetName) && result;
    result = ExposeTextValue(id, param, filter) && result;
    result = ExposeCapturingState(id, param, filter) && result;
    return ExposeMetadata(id, info.GetMetadata(), filter) && result;
}

bool CSkinModel::ExposeParamSubObjects(const char* id, CParamForms::Object& param, const IdSet* filter)
{
    bool result = ExposeConstParamSubObjects(id, param, filter);
    // Passes false because the read-only set above has already dealt with ".capturing"; a second
    // attempt would use the same identifier again.
    result = ExposeCaptureActions(id, param, filter, false) && result;
    return ExposeResetAction(id, new TResetCommand<TICaptureParam>(&param), filter) && result;
}

bool CSkinModel::ExposeEditableParamSubObjects(const char* id, CCaptureParam& param, const IdSet* filter)
{
    // Does not build on ExposeConstParamSubObjects, which would claim ".default", ".min", ".max",
    // ".unit" and ".name" for read-only objects. The parts both share, such as the text value and
    // the metadata, are therefore called from here.
    CParamInfo& info = param.GetWritableInfo();
    bool result = true;
    const auto exposeRange = [&](const char* suffix, const char* nameSuffix, double (CParamInfo::*getter)() const,
                                 void (CParamInfo::*setter)(double), bool defaultFromValue) {
        const std::string rangeId = Sub(id, suffix);
        if (!X::Accepts(filter, rangeId.c_str()))
            return true;
        auto object = MakeEditableRangeObject(info, getter, setter, nameSuffix, defaultFromValue);
        TICaptureParam& view = *object;
        return PublishParam(*this, rangeId, std::move(object), view, filter);
    };
    result = exposeRange(".default", " Default", &CParamInfo::GetDefault, &CParamInfo::SetDefault, false) && result;
    result = exposeRange(".min", " Min", &CParamInfo::GetMin, &CParamInfo::SetMin, true) && result;
    result = exposeRange(".max", " Max", &CParamInfo::GetMax, &CParamInfo::SetMax, true) && result;
    const auto exposeText = [&](const char* suffix, const char* nameSuffix, auto getter, auto setter) {
        const std::string textId = Sub(id, suffix);
        if (!X::Accepts(filter, textId.c_str()))
            return true;
        // Reads and writes go through the parameter's writable description, so editing ".unit" or
        // ".name" changes the parameter's own data, not a copy.
        auto object = std::make_unique<CInfoText>(&info, getter, setter, &info.GetInfoChangedEvent());
        object->GetWritableInfo() = CStringInfo(Named(info, nameSuffix).c_str(), nullptr, (info.*getter)());
        TICaptureString& view = *object;
        return PublishString(*this, textId, std::move(object), view, filter);
    };
    result = exposeText(".unit", " Unit", &CParamInfo::GetUnit, &CParamInfo::SetUnit) && result;
    result = exposeText(".name", " Name", &CParamInfo::GetName, &CParamInfo::SetName) && result;
    result = ExposeTextValue(id, param, filter) && result;
    // Passes true because the read-only set, which publishes ".capturing" for other parameters, is
    // not run on this path.
    result = ExposeCaptureActions(id, param, filter, true) && result;
    result = ExposeResetAction(id, new TResetCommand<TICaptureParam>(&param), filter) && result;
    return ExposeMetadata(id, info.GetMetadata(), filter) && result;
}

// Publishes a string that the model owns and a link keeps filled with the parameter's text. When
// the filter rejects ".text_value", its sub-objects are not considered either, so a filter that
// wants "gain.text_value.length" must accept "gain.text_value" too.
bool CSkinModel::ExposeTextValue(const char* id, CParamForms::ConstObject& param, const IdSet* filter)
{
    const std::string textId = Sub(id, ".text_value");
    if (!X::Accepts(filter, textId.c_str()))
        return true;
    auto text = std::make_unique<CCaptureString>("");
    text->GetWritableInfo().SetName(Named(param.GetInfo(), " Value").c_str());
    // Kept because the unique_ptr is empty after the move below, while the sub-objects and the
    // link still need the string.
    CCaptureString* target = text.get();
    auto* dynamicObject = m_serializers.CreateConstStringSerializer(target, false);
    // Leaves before target is used again: ownership has gone with the move, so after a failure the
    // string must not be given to a link.
    if (!X::AddDerived(*this, textId, std::move(text), dynamicObject, target, filter))
        return false;
    const bool result = ExposeConstStringSubObjects(textId.c_str(), *target, filter);
    auto* link = new CCaptureParamToStringLink(&param, target);
    // The format is set before the link is enabled, so the link does not start working without it.
    link->GetText().SetFormat("{text_value}");
    link->Enable(true);
    // Hands the raw pointer to the model; it is not deleted in this method.
    AddPausable(link, 1);
    return result;
}

// Strings.

bool CSkinModel::ExposeConstStringSubObjects(const char* id, CStringForms::ConstObject& text, const IdSet* filter)
{
    const IConstStringInfo& info = text.GetInfo();
    bool result = true;
    std::string subId = Sub(id, ".length");
    if (X::Accepts(filter, subId.c_str())) {
        // The length is read from the text itself, not from its description, so the text must
        // outlive this object.
        auto object = std::make_unique<CLengthObject>(text);
        object->value.GetWritableInfo() = CParamInfo(2, 0, 1e16, 0, Named(info, " Length").c_str());
        // The view is the wrapper inside the object, while the unique_ptr passed on owns the whole
        // object, including the length calculation the wrapper points to.
        TIConstCaptureParam& view = object->value;
        result = PublishConstParam(*this, subId, std::move(object), view, filter) && result;
    }
    subId = Sub(id, ".default");
    if (X::Accepts(filter, subId.c_str())) {
        auto object =
            std::make_unique<CStringDefault>(&info, &IConstStringInfo::GetDefault, &info.GetInfoChangedEvent());
        object->GetWritableInfo() = CStringInfo(Named(info, " Default").c_str(), nullptr, info.GetDefault());
        TIConstCaptureString& view = *object;
        result = PublishConstString(*this, subId, std::move(object), view, filter) && result;
    }
    result = ExposeCapturingState(id, text, filter) && result;
    return ExposeMetadata(id, info.GetMetadata(), filter) && result;
}

bool CSkinModel::ExposeStringSubObjects(const char* id, CStringForms::Object& text, const IdSet* filter)
{
    bool result = ExposeConstStringSubObjects(id, text, filter);
    result = ExposeCaptureActions(id, text, filter, false) && result;
    return ExposeResetAction(id, new TResetCommand<TICaptureString>(&text), filter) && result;
}

// Curves, surfaces, custom properties and groups.

bool CSkinModel::ExposeConstSubObjects(const char* id, const Core::IConstCapture& capture,
                                       const DataModel::IConstObjectInfo& info, const IdSet* filter)
{
    // Curves, surfaces, custom properties and groups share this read-only set: the capture state
    // and the metadata. The result is kept first so that the metadata is still tried after a
    // failure.
    const bool result = ExposeCapturingState(id, capture, filter);
    return ExposeMetadata(id, info.GetMetadata(), filter) && result;
}

bool CSkinModel::ExposeCurveSubObjects(const char* id, CCurveForms::Object& curve, const IdSet* filter)
{
    bool result = ExposeConstSubObjects(id, curve, curve.GetInfo(), filter);
    result = ExposeCaptureActions(id, curve, filter, false) && result;
    return ExposeResetAction(id, new TResetCommand<TICaptureCurve>(&curve), filter) && result;
}

bool CSkinModel::ExposeSurfaceSubObjects(const char* id, CSurfaceForms::Object& surface, const IdSet* filter)
{
    bool result = ExposeConstSubObjects(id, surface, surface.GetInfo(), filter);
    result = ExposeCaptureActions(id, surface, filter, false) && result;
    return ExposeResetAction(id, new TResetCommand<TICaptureSurface>(&surface), filter) && result;
}

bool CSkinModel::ExposeCustomPropertySubObjects(const char* id, CCustomPropertyForms::Object& property,
                                                const IdSet* filter)
{
    bool result = ExposeConstSubObjects(id, property, property.GetInfo(), filter);
    result = ExposeCaptureActions(id, property, filter, false) && result;
    return ExposeResetAction(id, new TResetCommand<TICaptureCustomProperty>(&property), filter) && result;
}

bool CSkinModel::ExposeGroupSubObjects(const char* id, IObjectsGroup& group, const IdSet* filter)
{
    // Asking through the read-only interface selects its GetInfo, whose result is passed on as a
    // read-only object description.
    const IConstObjectsGroup& constGroup = group;
    bool result = ExposeConstSubObjects(id, group, constGroup.GetInfo(), filter);
    result = ExposeCaptureActions(id, group, filter, false) && result;
    // This picks the specialised command, which walks the group when executed and so resets the
    // members present at that time, not those present at exposure.
    return ExposeResetAction(id, new TResetCommand<IObjectsGroup>(&group), filter) && result;
}

// Capture state and gestures.

bool CSkinModel::ExposeCapturingState(const char* id, const Core::IConstCapture& capture, const IdSet* filter)
{
    const std::string subId = Sub(id, ".capturing");
    if (!X::Accepts(filter, subId.c_str()))
        return true;
    auto object = std::make_unique<CCapturingObject>(capture);
    // A bare capture has no description to take a name from, so the name is built from the
    // identifier: "gain" gives "gain Capturing".
    object->value.GetWritableInfo() = CParamInfo(0, 0, 1, 0, Sub(id, " Capturing").c_str());
    TIConstCaptureParam& view = object->value;
    return PublishConstParam(*this, subId, std::move(object), view, filter);
}

bool CSkinModel::ExposeCaptureActions(const char* id, Core::ICapture& capture, const IdSet* filter,
                                      bool withCapturingState)
{
    // With withCapturingState false the state is not attempted and the result starts as true.
    bool result = !withCapturingState || ExposeCapturingState(id, capture, filter);
    const auto exposeAction = [&](const char* suffix, const char* name, void (Core::ICapture::*method)()) {
        const std::string actionId = Sub(id, suffix);
        if (!X::Accepts(filter, actionId.c_str()))
            return true;
        // The command stores the address of the capture and a method to call on it, so the capture
        // must still exist when the action is executed.
        auto action = std::make_unique<CAction>(new Core::TCommand<Core::ICapture>(&capture, method), true);
        action->GetWritableInfo().SetName(name);
        return PublishAction(*this, actionId, std::move(action), filter);
    };
    result = exposeAction(".BeginCapture", "Begin Capture", &Core::ICapture::BeginCapture) && result;
    return exposeAction(".EndCapture", "End Capture", &Core::ICapture::EndCapture) && result;
}

bool CSkinModel::ExposeResetAction(const char* id, Core::ICommand* command, const IdSet* filter)
{
    // Takes ownership at once, so a command whose action the filter rejects is freed on return.
    // Callers can pass a new command without testing the filter themselves.
    std::unique_ptr<Core::ICommand> reset{command};
    const std::string actionId = Sub(id, ".ResetValue");
    if (!X::Accepts(filter, actionId.c_str()))
        return true;
    // release() ends the ownership held here at the point where the action receives the command,
    // so the two do not both delete it.
    auto action = std::make_unique<CAction>(reset.release(), true);
    action->GetWritableInfo().SetName("Reset");
    action->GetWritableInfo().SetComment("Reset To Default Value");
    return PublishAction(*this, actionId, std::move(action), filter);
}

// Actions.

bool CSkinModel::ExposeActionSubObjects(const char* id, IConstAction& action, const IdSet* filter)
{
    const IConstActionInfo& info = action.GetInfo();
    bool result = true;
    std::string subId = Sub(id, ".running");
    if (X::Accepts(filter, subId.c_str())) {
        auto object =
            std::make_unique<CActionRunning>(&action, &IConstAction::IsExecuting, &action.GetExecutingChangedEvent());
        // The value is 0 or 1, and the text converter supplies a word for each of the two states.
        object->GetWritableInfo() = CParamInfo(0, 0, 1, 0, Named(info, " Running").c_str(), nullptr, nullptr,
                                               new CEnumToText("stopped;running", 0));
        TIConstCaptureParam& view = *object;
        result = PublishConstParam(*this, subId, std::move(object), view, filter) && result;
    }
    subId = Sub(id, ".name");
    if (X::Accepts(filter, subId.c_str())) {
        auto object = std::make_unique<CActionName>(&info, &IConstActionInfo::GetName, &info.GetInfoChangedEvent());
        object->GetWritableInfo() = CStringInfo(Named(info, " Name").c_str(), nullptr, info.GetName());
        TIConstCaptureString& view = *object;
        result = PublishConstString(*this, subId, std::move(object), view, filter) && result;
    }
    // Actions get no capture gestures and no ".ResetValue": they have a running state here, but no
    // value that could go back to a default.
    return ExposeMetadata(id, info.GetMetadata(), filter) && result;
}

// Metadata entries, each exposed as the first kind it can be created as.

bool CSkinModel::ExposeMetadata(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                const IdSet* filter)
{
    // Missing metadata is normal and counts as success, so callers pass GetMetadata() on without a
    // test.
    if (metadata == nullptr)
        return true;
    return ExposeNamedObjects((std::string(id) + ".meta").c_str(), *metadata, filter);
}

// Turns each name the factory lists into an object of the model: the prefix "gain.meta" and the
// name "color" give "gain.meta.color". A null iterator counts as an empty list.
bool ISkinModel::ExposeNamedObjects(const char* prefix, const Runtime::INamedObjectsFactory& objects,
                                    const IdSet* filter)
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names{objects.CreateNamesIterator()};
    if (!names)
        return true;
    bool result = true;
    for (names->GoToFirst(); !names->IsEnd(); names->GoToNext()) {
        const char* name = names->GetValue();
        // A null name is replaced just for building the identifier, which then ends in a dot;
        // CreateObject below still receives the null.
        const std::string entryId = std::string(prefix) + "." + (name != nullptr ? name : "");
        // The filter is asked before anything is created, so a rejected entry costs no object.
        if (!X::Accepts(filter, entryId.c_str()))
            continue;
        const char* entry = entryId.c_str();
        // The argument is a null pointer that serves as a type tag and is not dereferenced; its
        // static type selects T.
        const auto create = [&](auto* typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            // The interface identifier and the cast must name the same T, since the factory is
            // told the type through the identifier alone.
            return static_cast<T*>(objects.CreateObject(name, Runtime::TTypeId<T>::Id, 0));
        };
        // Each writable kind is tried before its read-only form; in the reverse order, an entry
        // that can be created as both would lose its setter. The chain ends at the first creation
        // that succeeds. An entry that fits no kind is skipped and leaves the result unchanged.
        if (auto* param = create(static_cast<TICaptureParam*>(nullptr)))
            result = ExposeParam(entry, param, filter, 1) && result;
        else if (auto* constParam = create(static_cast<TIConstCaptureParam*>(nullptr)))
            result = ExposeConstParam(entry, constParam, filter, 1) && result;
        else if (auto* text = create(static_cast<TICaptureString*>(nullptr)))
            result = ExposeString(entry, text, filter, 1) && result;
        else if (auto* constText = create(static_cast<TIConstCaptureString*>(nullptr)))
            result = ExposeConstString(entry, constText, filter, 1) && result;
        else if (auto* curve = create(static_cast<TICaptureCurve*>(nullptr)))
            result = ExposeCurve(entry, curve, filter, 1) && result;
        else if (auto* constCurve = create(static_cast<TIConstCaptureCurve*>(nullptr)))
            result = ExposeConstCurve(entry, constCurve, filter, 1) && result;
        else if (auto* surface = create(static_cast<TICaptureSurface*>(nullptr)))
            result = ExposeSurface(entry, surface, filter, 1) && result;
        else if (auto* constSurface = create(static_cast<TIConstCaptureSurface*>(nullptr)))
            result = ExposeConstSurface(entry, constSurface, filter, 1) && result;
        else if (auto* property = create(static_cast<TICaptureCustomProperty*>(nullptr)))
            result = ExposeCustomProperty(entry, property, filter, 1) && result;
        else if (auto* constProperty = create(static_cast<TIConstCaptureCustomProperty*>(nullptr)))
            result = ExposeConstCustomProperty(entry, constProperty, filter, 1) && result;
        else if (auto* action = create(static_cast<IConstAction*>(nullptr)))
            result = ExposeAction(entry, action, filter, 1) && result;
    }
    // False when at least one entry could not be exposed; the remaining entries were tried all the
    // same.
    return result;
}

} // namespace Tessik::AppEngine
