// The steps every exposure of a skin model shares, written once for all kinds: the kind's dynamic object,
// its description holders, ownership, its derived objects and its ".value_changed". Used only by the model's
// own sources.
#pragma once

#include "skin/parser/DerivedObject.h"
#include "skin/parser/SkinModel.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Tessik::AppEngine {

class CSkinModelExposer
{
public:
    using IdSet = ISkinModelExposure;

    static bool Accepts(const IdSet* filter, const char* id) { return filter == nullptr || filter->IsExposed(id); }

    template <class T>
    static void Own(CSkinModel& model, T* object)
    {
        model.AddOwned(new CoreUtilities::TDestroyAdapter<T>(object));
    }

    template <class T>
    static Core::IDestroy* AdapterIfOwned(T* object, int owned)
    {
        return owned == 1 ? new CoreUtilities::TDestroyAdapter<T>(object) : nullptr;
    }

    static Runtime::IDynamicObjectsDictionary& Exposed(CSkinModel& model) { return model.m_exposedObjects; }
    static const Serialization::CModelValueSerializerFactory& Serializers(const CSkinModel& model)
    {
        return model.m_serializers;
    }

    // The object form of kind K. adapter (null unless the model is to own the object) goes to the owned list
    // whatever happens; refresh, for timer proxies, is added to the dynamic object; added tells whether the
    // object itself went into the dictionary.
    template <class K>
    static bool Expose(CSkinModel& model, const char* id, typename K::Object* object, const IdSet* filter,
                       Core::IDestroy* adapter, Core::IRefreshTime* refresh = nullptr, bool* added = nullptr)
    {
        bool result = true;
        bool wasAdded = false;
        if (Accepts(filter, id)) {
            Runtime::CDynamicObject* dynamicObject = K::Create(model.m_serializers, object, refresh != nullptr ? 1 : 0);
            if (refresh != nullptr)
                dynamicObject->AddRefreshTime(refresh, false);
            wasAdded = model.m_exposedObjects.AddObject(id, dynamicObject, true);
            result = wasAdded;
        }
        if (result)
            result = K::Descriptions(model, id, *object, filter);
        if (adapter != nullptr)
            model.AddOwned(adapter);
        if (added != nullptr)
            *added = wasAdded;
        if (!result)
            return false;
        result = K::Derived(model, id, *object, filter);
        if constexpr (K::kValueChanged)
            result = model.ExposeValueChanged(id, *object, filter) && result;
        return result;
    }

    // The object form, then the registration of a wrapper's disconnect or a proxy's update handle.
    template <class K, class Form>
    static bool ExposeRegistered(CSkinModel& model, const char* id, Form* form, const IdSet* filter, int owned)
    {
        using Object = typename K::Object;
        Object* object = form;
        if (!Expose<K>(model, id, object, filter, AdapterIfOwned<Object>(object, owned)))
            return false;
        if (Accepts(filter, id)) {
            if constexpr (std::is_convertible_v<Form*, DataModel::IProxyValueUpdate*>)
                model.m_updates.push_back(form);
            else
                model.m_disconnectables.push_back(form);
        }
        return true;
    }

    template <class K, class TimerProxy>
    static bool ExposeTimerProxy(CSkinModel& model, const char* id, TimerProxy* proxy, const IdSet* filter, int owned)
    {
        bool added = false;
        const bool result =
            Expose<K>(model, id, proxy, filter, AdapterIfOwned<TimerProxy>(proxy, owned), proxy, &added);
        if (added)
            model.m_updates.push_back(proxy);
        return result;
    }

    // Publishes a derived object whose identifier the caller has checked against the filter: the dynamic
    // object goes, owned, into the dictionary; on success the model owns the implementation and publishes its
    // ".value_changed" when valueChanged is given, otherwise the implementation is destroyed.
    template <class Impl>
    static bool AddDerived(CSkinModel& model, const std::string& id, std::unique_ptr<Impl> implementation,
                           Runtime::IDynamicObject* dynamicObject, const Core::IValueChangedEventProvider* valueChanged,
                           const IdSet* filter)
    {
        if (!model.m_exposedObjects.AddObject(id.c_str(), dynamicObject, true))
            return false;
        Own(model, implementation.release());
        return valueChanged == nullptr || model.ExposeValueChanged(id.c_str(), *valueChanged, filter);
    }
};

} // namespace Tessik::AppEngine
