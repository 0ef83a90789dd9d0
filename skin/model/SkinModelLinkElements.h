// The link and connection elements: each link is kept by the model and its ends are connected when the build
// links the objects.
#pragma once

#include "core/CharString.h"
#include "serialization/NamedAttributes.h"

namespace Tessik::AppEngine {

class CSkinModelAttributeReader;

} // namespace Tessik::AppEngine

namespace Tessik::Core {
class IEnable;
} // namespace Tessik::Core

namespace Tessik::DataModel {
template <class S, class T>
class TMultipleCaptureObjectLink;
namespace Objects {
class CMultipleCaptureParamLink;
class CMultipleCaptureCurveLink;
class CMultipleCaptureStringLink;
} // namespace Objects
} // namespace Tessik::DataModel

namespace Tessik::AppEngine {

class CSkinModelLinkElements
{
public:
    using Attributes = Containers::IConstNamedAttributes;

    // The context outlives the family.
    explicit CSkinModelLinkElements(CSkinModelAttributeReader& context) : m_context(context) {}
    CSkinModelLinkElements(const CSkinModelLinkElements&) = delete;
    CSkinModelLinkElements& operator=(const CSkinModelLinkElements&) = delete;

    bool StartParamLink(const Attributes& attributes);
    bool StartParamToStringLink(const Attributes& attributes);
    bool StartParamMultiLink(const Attributes& attributes);
    bool StartParamConnection(const Attributes& attributes);
    bool StartCurveLink(const Attributes& attributes);
    bool StartSurfaceLink(const Attributes& attributes);
    bool StartCurveMultiLink(const Attributes& attributes);
    bool StartStringLink(const Attributes& attributes);
    bool StartStringMultiLink(const Attributes& attributes);
    bool StartParamAnimatedLink(const Attributes& attributes);
    bool StartPropertyLink(const Attributes& attributes);

    // Flags, "from" sources and "to" targets of the three multi-link kinds.
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureParamLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureCurveLink& link);
    bool ConnectMultipleLink(const Attributes& attributes, DataModel::Objects::CMultipleCaptureStringLink& link);

private:
    template <class S, class T>
    bool ConnectMultipleLinkEnds(const Attributes& attributes, DataModel::TMultipleCaptureObjectLink<S, T>& link,
                                 Core::IEnable& enable);
    // Gives the link to the model and queues its source and target commands.
    template <class Link, class Source, class Target>
    void AdoptLink(Link* link, void (Link::*setSource)(Source*), const Core::CCharString& from,
                   void (Link::*setTarget)(Target*), const Core::CCharString& to);
    // A link of the class over "from" and "to" (constructed with the arguments), kept by the model, its ends
    // queued and its flags read; null after the missing end was logged.
    template <class Link, class... A>
    Link* StartTwoEndedLink(const Attributes& attributes, A... arguments);
    // A link that copies its source's value, with only the "enabled" attribute of its own.
    template <class Link>
    bool StartCopyLink(const Attributes& attributes);
    // The trigger-condition and capture flags every link but the connection reads.
    template <class Link>
    void ParseLinkFlags(Link& link, const Attributes& attributes);
    // "formula" (of "variable") as the response function, else "response_curve"; false for a bad formula.
    template <class Link>
    bool ParseLinkResponse(Link& link, const Attributes& attributes);
    // "reverse", "enabled" and "normalized" of a parameter link or connection, then, when everything so far
    // succeeded, its <id>.mode parameter over the difference mode if the skin uses it.
    template <class Link>
    bool FinishParamLink(Link& link, const Attributes& attributes, bool result);

    CSkinModelAttributeReader& m_context;
};

} // namespace Tessik::AppEngine
