// What recorded skin content is replayed into: the skin parser itself, or any other receiver of element
// starts and ends (an XML writer, a test), and the command types of the parser's tag registries.
#pragma once

#include "core/Command.h"
#include "serialization/NamedAttributes.h"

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
