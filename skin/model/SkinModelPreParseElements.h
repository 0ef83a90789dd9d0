// The first pass of the model elements: creates nothing, records the identifiers each element uses and those
// its scripts may reach.
#pragma once

#include "core/CharString.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;
class CSkinModelActionElements;

class CSkinModelPreParseElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context and the action types outlive the family.
    CSkinModelPreParseElements(CSkinModelAttributeReader& context, CSkinModelActionElements& actions)
        : m_context(context), m_actions(actions)
    {
    }
    CSkinModelPreParseElements(const CSkinModelPreParseElements&) = delete;
    CSkinModelPreParseElements& operator=(const CSkinModelPreParseElements&) = delete;

    bool PreStartLink(const Attributes& attributes);
    bool PreStartMultiLink(const Attributes& attributes);
    bool PreStartConnection(const Attributes& attributes);
    bool PreStartObject(const Attributes& attributes);
    bool PreStartFormulaParam(const Attributes& attributes);
    bool PreStartFormulaCurve(const Attributes& attributes);
    bool PreStartFormulaSurface(const Attributes& attributes);
    bool PreStartParamReference(const Attributes& attributes);
    bool PreStartCurveReference(const Attributes& attributes);
    bool PreStartCurveValueParam(const Attributes& attributes);
    bool PreStartSurfaceValueParam(const Attributes& attributes);
    bool PreStartFunctionInvokeAction(const Attributes& attributes);
    bool PreStartAction(const Attributes& attributes);
    bool PreStartActionTrigger(const Attributes& attributes);
    bool PreStartObjectLists(const Attributes& attributes);
    bool PreStartStringLists(const Attributes& attributes);
    bool PreStartExposedObjects(const Attributes& attributes);
    bool PreStartGroup(const Attributes& attributes);
    bool PreStartScript(const Attributes& attributes);

private:
    // Pre-parse formula references of the three formula kinds.
    template <class F>
    bool PreParseFormula(const Attributes& attributes, F build);
    // The "requires" list: used names and script names.
    void AddRequiredNames(const Attributes& attributes);
    void UsePair(bool complete, const Core::CCharString& first, const Core::CCharString& second);

    CSkinModelAttributeReader& m_context;
    CSkinModelActionElements& m_actions;
};

} // namespace Tessik::AppEngine
