// The first pass: creates nothing, only records which identifiers the document uses and which ones its scripts
// may reach, so that the host and the second pass create just what is asked for.
#include "skin/model/SkinModelPreParseElements.h"

#include "math/FormulaBuilder.h"
#include "skin/model/SkinModelActionElements.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinParser.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine {

namespace {

// Adds every name of an iterator, first to last, to the set.
void AddNames(Containers::IConstValueIterator<const char*>* names, ISkinModelExposure& set)
{
    // Takes over the iterator and deletes it on every return path, so callers pass the result of a
    // name query straight in and must not use it afterwards. A null iterator adds nothing.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> held(names);
    if (held == nullptr)
        return;
    for (held->GoToFirst(); !held->IsEnd(); held->GoToNext())
        set.ExposeObjects(held->GetValue());
}

// Every object a formula refers to: its parameters, then its curves, then its surfaces.
template <class T>
void AddReferences(Math::TIParametrizedFunction<T>& formula, ISkinModelExposure& set)
{
    AddNames(formula.GetConstantParameterNames(), set);
    AddNames(formula.GetFunctionParameterNames(), set);
    AddNames(formula.GetBinaryFunctionParameterNames(), set);
}

// Shared by formula parameters and trigger conditions. A constant formula gets no variable names,
// unlike the curve and surface builders below. Callers take a null result to mean an invalid
// formula.
std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> BuildConstantFormula(const char* text)
{
    TParametrizedFunctionFormulaBuilder<Math::IConstant> builder;
    return std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>>(builder.BuildParametrized(text));
}

} // namespace

void CSkinModelPreParseElements::AddRequiredNames(const Attributes& attributes)
{
    m_context.AddScriptNamesFromList(attributes.GetValue("requires"));
}

bool CSkinModelPreParseElements::PreStartLink(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    // Both strings go to UsePair by reference and are read only in its body, after ReadLinkEnds
    // has filled them. Taking them by value there would make the result depend on the order in
    // which arguments are evaluated.
    UsePair(m_context.ReadLinkEnds(attributes, from, to), from, to);
    return true;
}

// Records both names or neither: a pair reported as incomplete leaves no trace, even if one of its
// names was read. The callers still return true in that case.
void CSkinModelPreParseElements::UsePair(bool complete, const Core::CCharString& first, const Core::CCharString& second)
{
    if (!complete)
        return;
    m_context.GetUsedNames().ExposeObjects(first.GetCString());
    m_context.GetUsedNames().ExposeObjects(second.GetCString());
}

bool CSkinModelPreParseElements::PreStartMultiLink(const Attributes& attributes)
{
    Core::CCharString from;
    Core::CCharString to;
    // Each end may hold several identifiers, so both go through the list reader instead of
    // UsePair, which would record the whole text as one name.
    if (m_context.ReadLinkEnds(attributes, from, to)) {
        m_context.AddNamesFromList(from.GetCString());
        m_context.AddNamesFromList(to.GetCString());
    }
    return true;
}

bool CSkinModelPreParseElements::PreStartConnection(const Attributes& attributes)
{
    Core::CCharString first;
    Core::CCharString second;
    UsePair(m_context.ReadConnectionIds(attributes, first, second), first, second);
    return true;
}

// Most handlers for elements with an id end here, after recording what they refer to. An exposed
// object enters both the used and the script names, a persistent one only the used names, and one
// with neither flag enters no set, so it counts as used only if something else names it. It
// returns true in all cases.
bool CSkinModelPreParseElements::PreStartObject(const Attributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
        return true;
    const bool exposed = attributes.IsTrue("exposed");
    if (exposed || attributes.IsTrue("persistent"))
        m_context.GetUsedNames().ExposeObjects(id);
    if (exposed)
        m_context.GetScriptNames().ExposeObjects(id);
    return true;
}

// The formula is built only to read its references and is dropped on return. The build argument
// takes the text and must return an owning pointer, null for an invalid formula.
template <class F>
bool CSkinModelPreParseElements::PreParseFormula(const Attributes& attributes, F build)
{
    const char* id = attributes.GetValue("id");
    // Without an id the formula is not even built, so its references stay unrecorded and an
    // invalid one is not reported.
    if (id == nullptr || *id == '\0')
        return PreStartObject(attributes);
    const char* formula = attributes.GetValue("formula");
    auto function = build(formula != nullptr ? formula : "");
    bool result = function != nullptr;
    if (!result) {
        // For the id "gain" the log reads "gain: cannot create object (invalid formula)".
        std::string text(id);
        text += ": cannot create object (invalid formula)";
        m_context.Log(Core::IMessageLog::Error, text.c_str());
    } else
        AddReferences(*function, m_context.GetUsedNames());
    // The object's own flags are recorded even when its formula is invalid. The return value is
    // ignored on purpose, since it is always true and would hide the failure held in the result.
    PreStartObject(attributes);
    return result;
}

bool CSkinModelPreParseElements::PreStartFormulaParam(const Attributes& attributes)
{
    return PreParseFormula(attributes, BuildConstantFormula);
}

bool CSkinModelPreParseElements::PreStartFormulaCurve(const Attributes& attributes)
{
    // The lambda names its smart pointer type explicitly because PreParseFormula deduces the type
    // from it and relies on it to free the function.
    return PreParseFormula(attributes, [](const char* text) {
        CParametrizedFunctionFormulaBuilder builder("x");
        return std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>>(builder.BuildParametrized(text));
    });
}

bool CSkinModelPreParseElements::PreStartFormulaSurface(const Attributes& attributes)
{
    return PreParseFormula(attributes, [](const char* text) {
        CParametrizedBinaryFunctionFormulaBuilder builder("x", "y");
        return std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>>(builder.BuildParametrized(text));
    });
}

bool CSkinModelPreParseElements::PreStartParamReference(const Attributes& attributes)
{
    // The reference is recorded whether or not this element is itself used. That keeps the pass
    // independent of document order: nothing has to be revisited when a later element turns out to
    // need this one.
    m_context.AddUsedAttribute(attributes, "param_id");
    return PreStartObject(attributes);
}

bool CSkinModelPreParseElements::PreStartCurveReference(const Attributes& attributes)
{
    m_context.AddUsedAttribute(attributes, "curve_id");
    return PreStartObject(attributes);
}

bool CSkinModelPreParseElements::PreStartCurveValueParam(const Attributes& attributes)
{
    // The value depends on two objects, the curve and the parameter that supplies its x, so both
    // are recorded.
    m_context.AddUsedAttribute(attributes, "curve_id");
    m_context.AddUsedAttribute(attributes, "x_param_id");
    return PreStartObject(attributes);
}

bool CSkinModelPreParseElements::PreStartSurfaceValueParam(const Attributes& attributes)
{
    m_context.AddUsedAttribute(attributes, "surface_id");
    m_context.AddUsedAttribute(attributes, "x_param_id");
    m_context.AddUsedAttribute(attributes, "y_param_id");
    return PreStartObject(attributes);
}

bool CSkinModelPreParseElements::PreStartFunctionInvokeAction(const Attributes& attributes)
{
    // Only OpenUrl has an argument that can name an object here; any other function records
    // nothing and still succeeds.
    if (!attributes.IsValueEqual("function", "OpenUrl"))
        return true;
    const char* url = attributes.GetValue("arg_url");
    // A quoted value is literal text. Anything else is taken as the identifier of an object that
    // supplies the address, and a null value is replaced by an empty string before it is recorded.
    if (!IsQuotedText(url))
        m_context.GetUsedNames().ExposeObjects(url != nullptr ? url : "");
    return true;
}

bool CSkinModelPreParseElements::PreStartAction(const Attributes& attributes)
{
    const char* type = attributes.GetValue("type");
    bool result = true;
    // Script is tested first and so never reaches the type lookup. Its code is not searched for
    // names; only the "requires" list tells what it needs.
    if (attributes.IsValueEqual("type", "Script"))
        AddRequiredNames(attributes);
    else if (CCustomActionType* entry = m_actions.FindActionType(type))
        result = entry->PreParse(attributes);
    else {
        LogUnknownActionType(m_context.GetMessageLog(), type);
        // Leaves before PreStartObject, so an action of unknown type is not recorded even if it is
        // marked exposed. A known type whose PreParse fails does get recorded, and the failure is
        // returned afterwards.
        return false;
    }
    // An exposed or persistent action is created even when nothing refers to it, scripts included.
    PreStartObject(attributes);
    return result;
}

bool CSkinModelPreParseElements::PreStartActionTrigger(const Attributes& attributes)
{
    m_context.AddUsedAttribute(attributes, "action_id");
    // Both spellings are read as lists and both count, so a trigger that carries the two
    // attributes uses the events of each.
    m_context.AddNamesFromList(attributes.GetValue("event_id"));
    m_context.AddNamesFromList(attributes.GetValue("event_ids"));
    bool result = true;
    // A missing condition is fine and skips the check, but one that is present and empty is still
    // built as a formula.
    if (const char* condition = attributes.GetValue("condition_formula")) {
        const auto formula = BuildConstantFormula(condition);
        if (formula == nullptr) {
            m_context.Log(Core::IMessageLog::Error, "ACTION_TRIGGER: cannot create object (invalid formula)");
            // Only the result changes; the "requires" list below is still recorded for a trigger
            // with an invalid condition.
            result = false;
        } else
            AddReferences(*formula, m_context.GetUsedNames());
    }
    AddRequiredNames(attributes);
    return result;
}

bool CSkinModelPreParseElements::PreStartObjectLists(const Attributes& attributes)
{
    m_context.AddNamesFromList(attributes.GetValue("object_ids"));
    m_context.AddNamesFromList(attributes.GetValue("param_ids"));
    return true;
}

bool CSkinModelPreParseElements::PreStartStringLists(const Attributes& attributes)
{
    m_context.AddNamesFromList(attributes.GetValue("string_ids"));
    m_context.AddNamesFromList(attributes.GetValue("param_ids"));
    return true;
}

bool CSkinModelPreParseElements::PreStartExposedObjects(const Attributes& attributes)
{
    // StartExposedObjects skips this list once the first pass has run, so it has to be recorded
    // here.
    m_context.AddScriptNamesFromList(attributes.GetValue("object_ids"));
    return true;
}

bool CSkinModelPreParseElements::PreStartGroup(const Attributes& attributes)
{
    // The members count as used even if nothing refers to the group itself.
    m_context.AddNamesFromList(attributes.GetValue("object_ids"));
    return PreStartObject(attributes);
}

bool CSkinModelPreParseElements::PreStartScript(const Attributes& attributes)
{
    // StartScript reads "requires" itself only when there was no first pass.
    AddRequiredNames(attributes);
    return true;
}

namespace {

// The model as an action sees it in the pre-parse: every identifier it asks for becomes a used name, and
// nothing is found yet.
class CPreProAppModel : public virtual IAppModelConnect
{
public:
    explicit CPreProAppModel(CSkinModelAttributeReader& owner) : m_owner(owner) {}

    // Null is the answer for every identifier, known or not, so an action bound to this model must
    // cope with finding nothing. A null identifier is not recorded.
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        if (identifier != nullptr)
            m_owner.GetUsedNames().ExposeObjects(identifier);
        return nullptr;
    }
    // Thread invoker and timer provider are the real model's, so the reader must already have a
    // model when an action asks for them.
    System::IThreadInvoker* GetThreadInvoker() override { return m_owner.GetModel()->GetThreadInvoker(); }
    System::ITimerProvider* GetTimerProvider() override { return m_owner.GetModel()->GetTimerProvider(); }

private:
    CSkinModelAttributeReader& m_owner;
};

} // namespace

// Finds an action's references without knowing its type: a trial action is created from the
// attributes, bound to the recording model so that its lookups become used names, then unbound and
// deleted.
bool CCustomActionType::PreParse(const Containers::IConstNamedAttributes& attributes)
{
    ICustomActionFactory* factory = GetFactory();
    CSkinModelAttributeReader* owner = GetOwner();
    if (owner == nullptr || factory == nullptr)
        return false;
    const std::unique_ptr<ICustomAction> action(factory->CreateAction(attributes));
    if (action == nullptr)
        return false;
    // Lookups find nothing in this pass, so complaints from binding would be meaningless; the log
    // is detached until the action is unbound.
    Core::IMessageLog* previous = action->SetMessageLog(nullptr);
    CPreProAppModel connection(*owner);
    action->Bind(connection);
    // The connection is declared after the action and is therefore destroyed first. Unbinding here
    // keeps the action from holding on to a model that no longer exists.
    action->Unbind();
    action->SetMessageLog(previous);
    return true;
}

} // namespace Tessik::AppEngine
