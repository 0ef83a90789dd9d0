// Element handlers of the links and connections between model objects. A link is created at once and kept by
// the model; its ends are attached by connect commands when the build links the objects, so a link may name
// objects declared further down.
#include "skin/model/SkinModelLinkElements.h"

#include "datamodel/CaptureObjectLink.h"
#include "datamodel/CaptureParamConnection.h"
#include "datamodel/CaptureParamLink.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "datamodel/CaptureParamToStringLink.h"
#include "datamodel/MultipleCaptureCurveLink.h"
#include "datamodel/MultipleCaptureParamLink.h"
#include "datamodel/MultipleCaptureStringLink.h"
#include "datamodel/ValueMapping.h"
#include "math/FormulaBuilder.h"
#include "skin/model/FunctionsMux.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelLookups.h"

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// Builds the links a skin declares and leaves their ends open until the build connects the
// objects. For a two-ended link the ends are read first, then the link is constructed, given to
// the model together with one connect command per end, and configured from the remaining
// attributes. Multi-links are given to the model first and queue one command per listed
// identifier. The model therefore already holds a link when a later attribute fails, and a false
// result reports the error without taking the link back. Identifiers are resolved only when the
// commands execute, so an unknown one fails then and not here.
template <class Link, class Source, class Target>
void CSkinModelLinkElements::AdoptLink(Link* link, void (Link::*setSource)(Source*), const Core::CCharString& from,
                                       void (Link::*setTarget)(Target*), const Core::CCharString& to)
{
    m_context.GetModel()->AddPausable(link, 1);
    // The command copies the identifier text, so the caller's local strings may go away before the
    // objects are linked.
    m_context.AddLinkCommand(
        new TConnectCommand<Link, Source>(m_context.GetLookupDictionary(), link, setSource, from.GetCString()));
    m_context.AddLinkCommand(
        new TConnectCommand<Link, Target>(m_context.GetLookupDictionary(), link, setTarget, to.GetCString()));
}

template <class Link>
void CSkinModelLinkElements::ParseLinkFlags(Link& link, const Attributes& attributes)
{
    link.SetModifyOnly(attributes.IsValueEqual("trigger_condition", "modify"));
    // Forwarding stays on unless the attribute is explicitly false, the opposite default to
    // "normalized", which has to be explicitly true.
    link.SetCaptureForwarding(!attributes.IsFalse("capture_enabled"));
}

// A formula takes precedence: when it is present "response_curve" is not read at all. With
// variable="v" the formula has to be written in v, for example 2*v; without that attribute the
// name is x. After an invalid formula no response is set on the link.
template <class Link>
bool CSkinModelLinkElements::ParseLinkResponse(Link& link, const Attributes& attributes)
{
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr) {
        link.SetResponseCurve(ParseValueMapping(attributes, "response_curve"));
        return true;
    }
    const char* variable = attributes.GetValue("variable");
    CFunctionFormulaBuilder builder(variable != nullptr ? variable : "x");
    const Math::IFunction* function = builder.Build(formula);
    if (function == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create curve for link, invalid formula.");
        return false;
    }
    link.SetFunction(function, true);
    return true;
}

// The incoming result carries the caller's earlier failures. Because &= does not short-circuit,
// "reverse" and "enabled" are both read even when something has already failed.
template <class Link>
bool CSkinModelLinkElements::FinishParamLink(Link& link, const Attributes& attributes, bool result)
{
    result &= m_context.ParseReverseAttribute(link, attributes);
    result &= m_context.ParseEnabledAttribute(link, attributes);
    link.SetNormalized(attributes.IsTrue("normalized"));
    // A failure leaves the id empty, so a link with a bad attribute never gets a mode parameter;
    // an empty id from the lookup takes the same exit with the result unchanged.
    const Core::CCharString id = result ? m_context.UsedDerivedId(attributes, nullptr, "mode") : Core::CCharString();
    if (id.IsEmpty())
        return result;
    // The words follow the flag's values, false then true: "diff" is the word the handlers turn
    // into SetRelative(true).
    return m_context.PublishFlag(id, attributes, "mode", "normal;diff", link, &Link::IsRelative, &Link::SetRelative);
}

template <class Link, class... A>
Link* CSkinModelLinkElements::StartTwoEndedLink(const Attributes& attributes, A... arguments)
{
    using Base = DataModel::TBaseCaptureObjectLink<typename Link::Source, typename Link::Target>;
    Core::CCharString from;
    Core::CCharString to;
    // Checked before anything is allocated, so a missing end leaves neither a link nor a command
    // behind.
    if (!m_context.ReadLinkEnds(attributes, from, to))
        return nullptr;
    auto* link = new Link(arguments...);
    // The setters belong to the base template, so Base is named explicitly; deducing it from both
    // the derived pointer and the member pointers would give two conflicting types.
    AdoptLink<Base, typename Link::Source, typename Link::Target>(link, &Base::SetSource, from, &Base::SetTarget, to);
    ParseLinkFlags(*link, attributes);
    return link;
}

bool CSkinModelLinkElements::StartParamLink(const Attributes& attributes)
{
    auto* link = StartTwoEndedLink<CCaptureParamLink>(attributes);
    if (link == nullptr)
        return false;
    // Set before FinishParamLink, so that a published mode flag finds the declared mode already in
    // place.
    link->SetRelative(attributes.IsValueEqual("mode", "diff"));
    // The response is parsed while the argument is evaluated, so it is set before "reverse" and
    // "enabled" are read, and its failure suppresses the mode parameter.
    return FinishParamLink(*link, attributes, ParseLinkResponse(*link, attributes));
}

// A connection joins two parameters, first and second, instead of a source and a target. It uses
// AdoptLink directly because its ids and setters differ, and it reads neither the trigger flags
// nor a formula.
bool CSkinModelLinkElements::StartParamConnection(const Attributes& attributes)
{
    Core::CCharString first;
    Core::CCharString second;
    if (!m_context.ReadConnectionIds(attributes, first, second))
        return false;
    auto* connection = new CCaptureParamConnection();
    AdoptLink<CCaptureParamConnection, TICaptureParam, TICaptureParam>(
        connection, &CCaptureParamConnection::SetFirstParam, first, &CCaptureParamConnection::SetSecondParam, second);
    connection->SetResponseCurve(ParseValueMapping(attributes, "response_curve"));
    connection->SetRelative(attributes.IsValueEqual("mode", "diff"));
    connection->SetConstraint(!attributes.IsFalse("constraint"));
    return FinishParamLink(*connection, attributes, true);
}

bool CSkinModelLinkElements::StartParamToStringLink(const Attributes& attributes)
{
    auto* link = StartTwoEndedLink<CCaptureParamToStringLink>(attributes);
    if (link == nullptr)
        return false;
    bool result = m_context.ParseEnabledAttribute(*link, attributes);
    result &= m_context.ParseParamDataToText(link->GetText(), attributes);
    return result;
}

template <class Link>
bool CSkinModelLinkElements::StartCopyLink(const Attributes& attributes)
{
    // The null pairs only satisfy the constructor; the real source and target arrive through the
    // queued commands.
    auto* link = StartTwoEndedLink<Link>(attributes, nullptr, nullptr);
    return link != nullptr && m_context.ParseEnabledAttribute(*link, attributes);
}

bool CSkinModelLinkElements::StartCurveLink(const Attributes& attributes)
{
    return StartCopyLink<CCaptureCurveLink>(attributes);
}

bool CSkinModelLinkElements::StartSurfaceLink(const Attributes& attributes)
{
    return StartCopyLink<CCaptureSurfaceLink>(attributes);
}

bool CSkinModelLinkElements::StartStringLink(const Attributes& attributes)
{
    return StartCopyLink<CCaptureStringLink>(attributes);
}

bool CSkinModelLinkElements::StartPropertyLink(const Attributes& attributes)
{
    return StartCopyLink<CCaptureCustomPropertyLink>(attributes);
}

bool CSkinModelLinkElements::StartParamAnimatedLink(const Attributes& attributes)
{
    auto* link = StartTwoEndedLink<CCaptureParamTimeLink>(attributes, m_context.GetModel()->GetTimerProvider());
    if (link == nullptr)
        return false;
    bool result = m_context.ParseRefreshTimeAttribute(*link, attributes);
    // Here -1 stands for an absent attribute and keeps the link's own duration; an explicit 0 is
    // still passed on.
    const int duration = attributes.GetIntValue("duration_ms", -1);
    if (duration != -1)
        link->SetDuration(duration);
    result &= m_context.ParseEnabledAttribute(*link, attributes);
    return result;
}

// Callers pass the same object twice, once as the link and once as its enable interface. Two ids
// in "from" and one in "to" queue three commands, each adding one end, sources before targets.
// When an end is missing the flags are already set but nothing is queued and "enabled" is not
// read.
template <class S, class T>
bool CSkinModelLinkElements::ConnectMultipleLinkEnds(const Attributes& attributes,
                                                     DataModel::TMultipleCaptureObjectLink<S, T>& link,
                                                     Core::IEnable& enable)
{
    using Link = DataModel::TMultipleCaptureObjectLink<S, T>;
    ParseLinkFlags(link, attributes);
    Core::CCharString from;
    Core::CCharString to;
    if (!m_context.ReadLinkEnds(attributes, from, to))
        return false;
    ForEachListItem(from.GetCString(), [&](const char* id) {
        m_context.AddLinkCommand(
            new TConnectCommand<Link, S>(m_context.GetLookupDictionary(), &link, &Link::AddSource, id));
    });
    ForEachListItem(to.GetCString(), [&](const char* id) {
        m_context.AddLinkCommand(
            new TConnectCommand<Link, T>(m_context.GetLookupDictionary(), &link, &Link::AddTarget, id));
    });
    return m_context.ParseEnabledAttribute(enable, attributes);
}

bool CSkinModelLinkElements::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureParamLink& link)
{
    return ConnectMultipleLinkEnds(attributes, link, link);
}

bool CSkinModelLinkElements::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureCurveLink& link)
{
    return ConnectMultipleLinkEnds(attributes, link, link);
}

bool CSkinModelLinkElements::ConnectMultipleLink(const Attributes& attributes, CMultipleCaptureStringLink& link)
{
    return ConnectMultipleLinkEnds(attributes, link, link);
}

bool CSkinModelLinkElements::StartParamMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureParamLink();
    m_context.GetModel()->AddPausable(link, 1);
    bool result = ConnectMultipleLink(attributes, *link);
    // Read even after missing ends, so that one pass reports both problems.
    result &= ParseLinkResponse(*link, attributes);
    link->SetMuxFunction(ParseParamMuxFunction(attributes));
    link->SetNormalized(attributes.IsTrue("normalized"));
    result &= m_context.ParseReverseAttribute(*link, attributes);
    // Presence decides whether a bound applies, not its value: trigger_min="0" sets a lower bound
    // of 0, while leaving it out sets none. The upper bound works the same way.
    if (attributes.GetValue("trigger_min") != nullptr) {
        link->UseTriggerMin(true);
        link->SetTriggerMin(attributes.GetFloatValue("trigger_min", 0));
    }
    if (attributes.GetValue("trigger_max") != nullptr) {
        link->UseTriggerMax(true);
        link->SetTriggerMax(attributes.GetFloatValue("trigger_max", 0));
    }
    return result;
}

bool CSkinModelLinkElements::StartCurveMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureCurveLink();
    m_context.GetModel()->AddPausable(link, 1);
    const bool result = ConnectMultipleLink(attributes, *link);
    // Without an operation from the attributes the link keeps the one it was constructed with.
    if (CFunctionsOperation* operation = ParseCurveMuxFunction(attributes))
        link->SetOperation(CFunctionsOperationPrototype(operation));
    return result;
}

bool CSkinModelLinkElements::StartStringMultiLink(const Attributes& attributes)
{
    auto* link = new CMultipleCaptureStringLink();
    m_context.GetModel()->AddPausable(link, 1);
    const bool result = ConnectMultipleLink(attributes, *link);
    link->SetSeparator(attributes.GetValue("separator"));
    return result;
}

} // namespace Tessik::AppEngine
