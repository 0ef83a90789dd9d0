// The bindings of the controls that widgets/ holds.
#include "widgets/SkinControlBindings.h"
#include "widgets/ActionControl.h"
#include "widgets/ParamControl.h"
#include "widgets/ParamTextViewer.h"
#include "widgets/StringControl.h"

#include <cstring>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;
using Attributes = Containers::IConstNamedAttributes;

// A null prefix counts as empty, but name must not be null because strcmp reads it. The result may
// name an attribute the element lacks; BindControl then passes a null identifier on to the lookup.
std::string BindingAttributeName(const Attributes& attributes, const char* name, const char* prefix)
{
    std::string attribute = prefix != nullptr ? prefix : "";
    if (std::strcmp(name, "action_id") == 0) {
        const std::string action = attribute + "action";
        // With the prefix "left_", an element that has "left_action" is bound through it, even if
        // "left_action_id" is present too.
        return attributes.GetValue(action.c_str()) != nullptr ? action : attribute + name;
    }
    return attribute + name;
}

void BindParamControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CParamControl& control,
                      const Attributes& attributes, const char* prefix)
{
    // The lambda holds the control by reference and runs at link time, and the skin's disconnect
    // command keeps its address, so the control must stay in place until both are done with it.
    BindControl<TICaptureParam>(
        handler, name, control, [&control](TICaptureParam* param) { control.Connect(param); }, attributes, prefix);
}

void BindParamTextControl(CSkinUIElementsHandler& handler, const char* name,
                          DataModel::Controls::CParamTextControl& control, const Attributes& attributes,
                          const char* prefix)
{
    // The lookup asks for the writable type, because this control passes typed text and capture
    // gestures on to the parameter.
    BindControl<TICaptureParam>(
        handler, name, control, [&control](TICaptureParam* param) { control.Connect(param); }, attributes, prefix);
}

void BindStringControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CStringControl& control,
                       const Attributes& attributes, const char* prefix)
{
    BindControl<TICaptureString>(
        handler, name, control, [&control](TICaptureString* string) { control.Connect(string); }, attributes, prefix);
}

void BindParamTextViewer(CSkinUIElementsHandler& handler, const char* name,
                         DataModel::Controls::CParamTextViewer& viewer, const Attributes& attributes,
                         const char* prefix)
{
    // Looked up as the const type, which is all a viewer needs; after the skin's disconnect the
    // viewer goes on showing its last text.
    BindControl<TIConstCaptureParam>(
        handler, name, viewer, [&viewer](TIConstCaptureParam* param) { viewer.Connect(param); }, attributes, prefix);
}

void BindStringViewer(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CStringViewer& viewer,
                      const Attributes& attributes, const char* prefix)
{
    BindControl<TIConstCaptureString>(
        handler, name, viewer, [&viewer](TIConstCaptureString* string) { viewer.Connect(string); }, attributes, prefix);
}

void BindActionControl(CSkinUIElementsHandler& handler, const char* name, DataModel::Controls::CActionControl& control,
                       const Attributes& attributes, const char* prefix)
{
    // The one binding here whose callers may pass "action_id", the name that BindingAttributeName
    // treats specially.
    BindControl<IConstAction>(
        handler, name, control, [&control](IConstAction* action) { control.Connect(action); }, attributes, prefix);
}

} // namespace Tessik::AppEngine
