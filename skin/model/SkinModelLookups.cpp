// Typed lookups by identifier and the readers of the two mandatory attribute pairs.
#include "skin/model/SkinModelFactory.h"

#include "skin/parser/SkinParser.h"

#include <string>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;

// The named lookups, one per interface.
#define TESSIK_TYPED_LOOKUP(NAME, TYPE)                                                                                \
    TYPE* NAME(const IConstAppObjectsDictionary& dictionary, const char* id, bool report)                              \
    {                                                                                                                  \
        return LookupObject<TYPE>(dictionary, id, report);                                                             \
    }

TESSIK_TYPED_LOOKUP(GetSurface, TICaptureSurface)
TESSIK_TYPED_LOOKUP(GetCustomProperty, TICaptureCustomProperty)
TESSIK_TYPED_LOOKUP(GetCurve, TICaptureCurve)
TESSIK_TYPED_LOOKUP(GetParam, TICaptureParam)
TESSIK_TYPED_LOOKUP(GetString, TICaptureString)
TESSIK_TYPED_LOOKUP(GetConstSurface, TIConstCaptureSurface)
TESSIK_TYPED_LOOKUP(GetConstCustomProperty, TIConstCaptureCustomProperty)
TESSIK_TYPED_LOOKUP(GetConstCurve, TIConstCaptureCurve)
TESSIK_TYPED_LOOKUP(GetConstParam, TIConstCaptureParam)
TESSIK_TYPED_LOOKUP(GetConstString, TIConstCaptureString)
TESSIK_TYPED_LOOKUP(GetAction, IConstAction)
TESSIK_TYPED_LOOKUP(GetConstCollection, DataModel::IConstCollection)
TESSIK_TYPED_LOOKUP(GetDynamicObject, Runtime::IDynamicObject)
TESSIK_TYPED_LOOKUP(GetEventProvider, Core::IEventProvider)
TESSIK_TYPED_LOOKUP(GetSkinModel, ISkinModel)
TESSIK_TYPED_LOOKUP(GetParamInfo, IConstParamInfo)

#undef TESSIK_TYPED_LOOKUP

namespace {

// Both ends non-empty, or the message names the missing one (the second when both are missing).
bool ReadPair(const Containers::IConstNamedAttributes& attributes, const char* firstName, const char* secondName,
              const char* reason, const CSkinParser& parser, Core::IMessageLog* log, Core::CCharString& first,
              Core::CCharString& second)
{
    const char* firstText = attributes.GetValue(firstName);
    const char* secondText = attributes.GetValue(secondName);
    first = firstText != nullptr ? firstText : "";
    second = secondText != nullptr ? secondText : "";
    if (!first.IsEmpty() && !second.IsEmpty())
        return true;
    if (log != nullptr) {
        const char* tag = parser.GetCurrentElementName();
        std::string text(tag != nullptr ? tag : "");
        text += reason;
        text += second.IsEmpty() ? secondName : firstName;
        text += " attribute.";
        log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
    }
    return false;
}

} // namespace

bool CSkinModelBuildContext::ReadConnectionIds(const Attributes& attributes, Core::CCharString& first,
                                               Core::CCharString& second)
{
    return ReadPair(attributes, "id1", "id2", ": invalid connection, missing ", *m_parser, m_log, first, second);
}

bool CSkinModelBuildContext::ReadLinkEnds(const Attributes& attributes, Core::CCharString& first,
                                          Core::CCharString& second)
{
    return ReadPair(attributes, "from", "to", ": invalid link, missing ", *m_parser, m_log, first, second);
}

} // namespace Tessik::AppEngine
