// What recorded skin content is replayed into: the skin parser itself, or any other receiver of element
// starts and ends (an XML writer, a test). Also the parameterless returning command of the end handlers.
#pragma once

#include "core/Command.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::Core {

// The end handlers take no argument; the framework's command header has only the one-argument form.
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

namespace Tessik::AppEngine {

class IParserElementHandler
{
public:
    // The set is writable: the dispatcher substitutes variables and adds definition defaults in place.
    virtual bool StartElement(const char* tag, Containers::INamedAttributes& attributes) = 0;
    virtual bool EndElement(const char* tag) = 0;
    virtual ~IParserElementHandler() = default;
};

// The command types of the tag registries.
using ElementStartCommand = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;
using ElementEndCommand = Core::TIReturnCommand<bool>;

} // namespace Tessik::AppEngine
