// What the element builders use to show a getter (and setter) of a widget, drawer or cell as a model object:
// each factory makes the wrapper, copies the prepared description into it (the caller keeps its own) and
// answers the model-object face the skin model takes. Adopt gives the skin model the lifetime of a plain
// object that such wrappers point at.
#pragma once

#include "datamodel/CaptureValueWrapper.h"
#include "skin/parser/SkinModel.h"

namespace Tessik::AppEngine::Wrappers {

template <class Target, class GetT, class Getter>
CParamForms::ConstObject* MakeConstParam(Target* target, const DataModel::Objects::IConstParamInfo& info, Getter getter,
                                         Core::IEventProvider* event = nullptr,
                                         const Core::IConstCapture* capture = nullptr)
{
    using namespace DataModel::Objects;
    auto* wrapper = new DataModel::TConstCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, GetT>(target, getter,
                                                                                                        event, capture);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

template <class Target, class Getter>
CStringForms::ConstObject* MakeConstString(Target* target, const DataModel::Objects::IConstStringInfo& info,
                                           Getter getter, Core::IEventProvider* event = nullptr,
                                           const Core::IConstCapture* capture = nullptr)
{
    using namespace DataModel::Objects;
    auto* wrapper = new DataModel::TConstCaptureValueWrapper<Target, IConstStringInfo, CStringInfo, const char*>(
        target, getter, event, capture);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

// One component of a structure the getter returns by value; always with a capture of its own.
template <class Target, class Struct, class GetT, class StructGetter, class ComponentGetter>
CParamForms::ConstObject* MakeConstComponent(Target* target, const DataModel::Objects::IConstParamInfo& info,
                                             StructGetter structGetter, ComponentGetter componentGetter,
                                             Core::IEventProvider* event = nullptr)
{
    using namespace DataModel::Objects;
    auto* wrapper =
        new DataModel::TConstCaptureValueSubStructWrapper<Target, IConstParamInfo, CParamInfo, Struct, GetT>(
            target, structGetter, componentGetter, event);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

template <class Target, class GetT, class Getter, class Setter>
CParamForms::Object* MakeParam(Target* target, const DataModel::Objects::IConstParamInfo& info, Getter getter,
                               Setter setter, Core::IEventProvider* event = nullptr, Core::ICapture* capture = nullptr)
{
    using namespace DataModel::Objects;
    auto* wrapper = new DataModel::TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, GetT>(
        target, getter, setter, event, capture);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

template <class Target, class Getter, class Setter>
CStringForms::Object* MakeString(Target* target, const DataModel::Objects::IConstStringInfo& info, Getter getter,
                                 Setter setter, Core::IEventProvider* event = nullptr,
                                 Core::ICapture* capture = nullptr)
{
    using namespace DataModel::Objects;
    auto* wrapper = new DataModel::TCaptureValueWrapper<Target, IConstStringInfo, CStringInfo, const char*>(
        target, getter, setter, event, capture);
    wrapper->GetWritableInfo().CopyFrom(info);
    return wrapper;
}

// Deleted with the model's objects, after its wrappers, in the order of adoption; null is allowed.
template <class T>
void Adopt(ISkinModelRegistry& model, T* object)
{
    model.AddOwned(static_cast<Core::IDestroy*>(new CoreUtilities::TDestroyAdapter<T>(object)));
}

} // namespace Tessik::AppEngine::Wrappers
