// Callbacks are objects: a command is executed by invokers, timers, menus and events, and is bound to a member
// function of a target that it does not keep alive.
#pragma once

#include "core/EventProvider.h"

#include <type_traits>
#include <utility>

namespace Tessik::Core {

class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() = default;
};

template <class T>
class TIArgCommand
{
public:
    virtual void Execute(T argument) = 0;
    virtual ~TIArgCommand() = default;
};

template <class R, class T>
class TIArgReturnCommand
{
public:
    virtual R Execute(T argument) = 0;
    virtual ~TIArgReturnCommand() = default;
};

// A command bound to a parameterless member function; it is also a listener, so it can be added to an event.
template <class C, class M = void (C::*)()>
class TCommand : public virtual ICommand, public virtual INotify
{
public:
    TCommand(C* target, M method) : m_method(method), m_target(target) {}

    void Execute() override { (m_target->*m_method)(); }
    void Notify() override { Execute(); }

private:
    M m_method;
    C* m_target;
};

// The same over a const member function of a const target.
template <class C, class M = void (C::*)() const>
class TConstCommand : public virtual ICommand, public virtual INotify
{
public:
    TConstCommand(const C* target, M method) : m_method(method), m_target(target) {}

    void Execute() override { (m_target->*m_method)(); }
    void Notify() override { Execute(); }

private:
    M m_method;
    const C* m_target;
};

// A one-argument command; without a target or method it does nothing. As a listener of a one-argument event it
// receives the event's argument.
template <class C, class T, class M = void (C::*)(T)>
class TArgCommand : public virtual TIArgCommand<T>, public virtual TIArgNotify<T>
{
public:
    TArgCommand(C* target, M method) : m_method(method), m_target(target) {}
    TArgCommand(const TArgCommand&) = default;

    void Execute(T argument) override
    {
        if (m_target != nullptr && m_method != nullptr)
            (m_target->*m_method)(argument);
    }
    void Notify(T argument) override { Execute(argument); }

private:
    M m_method;
    C* m_target;
};

// The same over a const member function of a const target.
template <class C, class T, class M = void (C::*)(T) const>
using TConstArgCommand = TArgCommand<const C, T, M>;

// A one-argument command with a stored argument, run as a plain command. A pointer or text argument may be
// owned: it is destroyed with the wrapper (objects through their destructor, texts as arrays).
template <class C, class T, class M = void (C::*)(T)>
class TArgCommandWrapper : public virtual ICommand, public virtual INotify
{
public:
    using Argument = std::remove_cvref_t<T>;

    TArgCommandWrapper(const TArgCommand<C, T, M>& command, Argument argument, bool ownsArgument = false)
        : m_command(command), m_argument(std::move(argument)), m_ownsArgument(ownsArgument ? 1 : 0)
    {
    }
    TArgCommandWrapper(const TArgCommandWrapper&) = delete;
    TArgCommandWrapper& operator=(const TArgCommandWrapper&) = delete;
    ~TArgCommandWrapper() override
    {
        if constexpr (std::is_pointer_v<Argument>) {
            if (m_ownsArgument == 1 && m_argument != nullptr) {
                using Pointee = std::remove_cv_t<std::remove_pointer_t<Argument>>;
                if constexpr (std::is_same_v<Pointee, char>)
                    delete[] m_argument;
                else
                    delete m_argument;
            }
        }
    }

    void Execute() override { m_command.Execute(m_argument); }
    void Notify() override { Execute(); }

private:
    TArgCommand<C, T, M> m_command;
    Argument m_argument;
    int m_ownsArgument;
};

// Creates the wrapper for a one-argument member function of a target.
template <class C, class T>
ICommand* NewArgCommandWrapper(C* target, void (C::*method)(T), std::remove_cvref_t<T> argument, bool ownsArgument)
{
    return new TArgCommandWrapper<C, T>(TArgCommand<C, T>(target, method), std::move(argument), ownsArgument);
}

template <class C, class R, class T, class M = R (C::*)(T)>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, T>
{
public:
    TArgReturnCommand(C* target, M method) : m_method(method), m_target(target) {}

    R Execute(T argument) override
    {
        if (m_target == nullptr || m_method == nullptr)
            return R();
        return (m_target->*m_method)(argument);
    }

private:
    M m_method;
    C* m_target;
};

// Creation helpers: the caller hands the command on with an owned flag.
template <class C, class M>
ICommand* NewCommand(C* target, M method)
{
    return new TCommand<C, M>(target, method);
}

template <class C, class T, class M>
TIArgCommand<T>* NewArgCommand(C* target, M method)
{
    return new TArgCommand<C, T, M>(target, method);
}

// A command without argument that answers a result, and its form bound to a member function.
template <class R>
class TIReturnCommand
{
public:
    virtual R Execute() = 0;
    virtual ~TIReturnCommand() = default;
};

template <class C, class R, class M = R (C::*)()>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
    TReturnCommand(C* target, M method) : m_method(method), m_target(target) {}

    R Execute() override
    {
        if (m_target == nullptr || m_method == nullptr)
            return R();
        return (m_target->*m_method)();
    }

private:
    M m_method;
    C* m_target;
};

} // namespace Tessik::Core
