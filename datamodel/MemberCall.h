// Binds optional member functions of a target (getters, setters, event getters, possibly declared in a
// virtual base) as callables that can be tested for null. The wrappers that show another object's
// properties and operations as model objects hold them this way.
#pragma once

#include "core/EventProvider.h"

#include <functional>
#include <type_traits>

namespace Tessik::DataModel::Detail {

template <class X>
Core::IEventProvider* AsEventPointer(X& event)
{
    return &event;
}

template <class X>
Core::IEventProvider* AsEventPointer(X* event)
{
    return event;
}

// A member function taking nothing; null (or nullptr itself) gives an empty callable.
template <class T, class R, class M>
std::function<R(T*)> BindCall(M method)
{
    if constexpr (std::is_null_pointer_v<M>)
        return {};
    else {
        if (method == nullptr)
            return {};
        return [method](T* target) -> R {
            if constexpr (std::is_void_v<R>)
                (target->*method)();
            else
                return static_cast<R>((target->*method)());
        };
    }
}

// A member function returning an event provider by reference or by pointer.
template <class T, class M>
std::function<Core::IEventProvider*(T*)> BindEventGetter(M method)
{
    if constexpr (std::is_null_pointer_v<M>)
        return {};
    else {
        if (method == nullptr)
            return {};
        return [method](T* target) { return AsEventPointer((target->*method)()); };
    }
}

// A member function taking one argument.
template <class T, class A, class M>
std::function<void(T*, A)> BindSetter(M method)
{
    if constexpr (std::is_null_pointer_v<M>)
        return {};
    else {
        if (method == nullptr)
            return {};
        return [method](T* target, A value) { (target->*method)(value); };
    }
}

} // namespace Tessik::DataModel::Detail
