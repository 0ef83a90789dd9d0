// How a skin element ties its widget's control object to the model object it names ("param_id",
// "string_id", "action_id"...): the lookup waits for the model's links, since the object may be declared
// later; the skin keeps a command that cuts the control off again when it unloads. A wrong or missing
// identifier is logged by the lookup at link time and the control stays unconnected.
#pragma once

#include "core/Command.h"
#include "datamodel/Connect.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/ui/SkinUI.h"
#include "skin/ui/SkinUIElementsHandler.h"

#include <functional>
#include <string>

namespace Tessik::DataModel::Controls {
class CParamControl;
class CParamTextControl;
class CParamTextViewer;
class CStringControl;
class CStringViewer;
class CActionControl;
} // namespace Tessik::DataModel::Controls

namespace Tessik::AppEngine {

// The attribute a binding reads: for "action_id" the prefix and "action" when the element has it, else the
// prefix and "action_id"; for any other name the prefix and the name.
std::string BindingAttributeName(const Containers::IConstNamedAttributes& attributes, const char* name,
                                 const char* prefix);

// Looks the identifier up as Source when the model links, and hands the object found to the control.
template <class Source>
class TBindingCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    using Connect = std::function<void(Source*)>;
    TBindingCommand(const IConstAppObjectsDictionary& dictionary, Connect connect, const char* id)
        : m_dictionary(dictionary), m_connect(std::move(connect)), m_id(id != nullptr ? id : ""), m_hasId(id != nullptr)
    {
    }
    bool Execute() override
    {
        Source* source = LookupObject<Source>(m_dictionary, m_hasId ? m_id.c_str() : nullptr, true);
        if (source != nullptr)
            m_connect(source);
        return source != nullptr;
    }

private:
    const IConstAppObjectsDictionary& m_dictionary;
    Connect m_connect;
    std::string m_id;
    bool m_hasId;
};

// The shared shape of every binding: a deferred lookup of Source and a disconnect kept by the skin.
template <class Source>
void BindControl(CSkinUIElementsHandler& handler, const char* name, Core::IDisconnect& control,
                 std::function<void(Source*)> connect, const Containers::IConstNamedAttributes& attributes,
                 const char* prefix = nullptr)
{
    CSkinModelFactory& factory = handler.GetModelFactory();
    const std::string attribute = BindingAttributeName(attributes, name, prefix);
    factory.AddLinkCommand(new TBindingCommand<Source>(factory.GetLookupDictionary(), std::move(connect),
                                                       attributes.GetValue(attribute.c_str())));
    handler.GetSkinUI().AddCommand(new Core::TCommand<Core::IDisconnect>(&control, &Core::IDisconnect::Disconnect));
}

// Writable parameter.
void BindParamControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CParamControl& control,
                      const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// Writable parameter.
void BindParamTextControl(CSkinUIElementsHandler& handler, const char* name,
                          DataModel::Controls::CParamTextControl& control,
                          const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// Writable string.
void BindStringControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CStringControl& control,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// Read-only parameter.
void BindParamTextViewer(CSkinUIElementsHandler& handler, const char* name,
                         DataModel::Controls::CParamTextViewer& viewer,
                         const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// Read-only string.
void BindStringViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CStringViewer& viewer,
                      const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);
// Action.
void BindActionControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CActionControl& control,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix = nullptr);

} // namespace Tessik::AppEngine
