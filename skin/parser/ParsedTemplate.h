// Recorded skin content (a template, a REPEAT body, content captured while recording) and one replay of it
// into an element handler with a set of '$' parameters.
#pragma once

#include "core/CharString.h"
#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class IParserElementHandler;
class IParsedTemplate;

class IParsedTemplateInstance
{
public:
    // Replays until the recorded inner content is reached (false) or to the end (true); the next call
    // replays the rest.
    virtual bool Continue() = 0;
    // The text with this instance's parameters substituted between '$' delimiters.
    virtual void SubstituteText(const char* text, Core::CCharString& result) const = 0;
    virtual const IParsedTemplate* GetTemplate() const = 0;
    virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplate
{
public:
    // A new instance (owned by the caller); the parameters are copied over the template's defaults. The
    // handler must outlive the instance.
    virtual IParsedTemplateInstance* CreateInstance(const Containers::IConstNamedAttributes& parameters,
                                                    IParserElementHandler& handler) = 0;
    // Instances alive now.
    virtual int GetInstanceCount() const = 0;
    virtual ~IParsedTemplate() = default;
};

class IParsedTemplatesMap : public virtual Serialization::ISerializable
{
public:
    // The map keeps the template.
    virtual IParsedTemplate* Find(const char* name) const = 0;
    // Takes the template out; the caller owns it. Null when there is none.
    virtual IParsedTemplate* Remove(const char* name) = 0;
};

} // namespace Tessik::AppEngine
