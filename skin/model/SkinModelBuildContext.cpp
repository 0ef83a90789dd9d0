/*
 * Checks mandatory attribute pairs for the element handlers and feeds names into the sets that
 * decide whether an object is made. The used and script names belong to the owner model, or to the
 * model itself when there is no owner, so contexts with the same owner work on the same sets; the
 * persistence selection belongs to the context. SetOwnerModel must run before a name is added or
 * queried, which the constructor sees to.
 */
#include "skin/model/SkinModelBuildContext.h"

#include "skin/parser/SkinParser.h"

#include <string>

namespace Tessik::AppEngine {

namespace {

// Both ends non-empty, or the message names the missing one (the second when both are missing).
bool ReadPair(const Containers::IConstNamedAttributes& attributes, const char* firstName, const char* secondName,
              const char* reason, const CSkinParser& parser, Core::IMessageLog* log, Core::CCharString& first,
              Core::CCharString& second)
{
    const char* firstText = attributes.GetValue(firstName);
    const char* secondText = attributes.GetValue(secondName);
    // A missing attribute becomes an empty string, so absent and empty are refused alike, and both
    // outputs are written even when the call fails.
    first = firstText != nullptr ? firstText : "";
    second = secondText != nullptr ? secondText : "";
    if (!first.IsEmpty() && !second.IsEmpty())
        return true;
    if (log != nullptr) {
        const char* tag = parser.GetCurrentElementName();
        std::string text(tag != nullptr ? tag : "");
        text += reason;
        // With from="a" and no "to", an element called link logs "link: invalid link, missing to
        // attribute."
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

CSkinModelBuildContext::CSkinModelBuildContext(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                               ISkinModel* ownerModel)
    : m_log(log), m_parser(parser), m_model(model), m_persistence(std::make_unique<CSkinModelExposure>(false)),
      m_queues(std::make_unique<CSkinModelBuildQueues>())
{
    SetOwnerModel(ownerModel);
}

CSkinModelBuildContext::~CSkinModelBuildContext() = default;

void CSkinModelBuildContext::SetOwnerModel(ISkinModel* ownerModel)
{
    // GetScriptModel reads this field, so it must be set before the three pointers are taken; with
    // a null owner the model must not be null.
    m_ownerModel = ownerModel;
    ISkinModel& source = GetScriptModel();
    m_lookup = &source.GetExposedObjects();
    m_usedNames = &source.GetUsedIdentifiers();
    m_scriptNames = &source.GetExposedIdentifiers();
}

void CSkinModelBuildContext::Log(int type, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(type, text, 0);
}

void CSkinModelBuildContext::AddNamesFromList(const char* list, ISkinModelExposure* names)
{
    ISkinModelExposure& set = names != nullptr ? *names : *m_usedNames;
    ForEachListItem(list, [&](const char* name) { set.ExposeObjects(name); });
}

void CSkinModelBuildContext::AddUsedAttribute(const Attributes& attributes, const char* name)
{
    if (const char* value = attributes.GetValue(name))
        m_usedNames->ExposeObjects(value);
}

void CSkinModelBuildContext::AddScriptNamesFromList(const char* list)
{
    // IsUsed looks only at the used names, so a name put into the script names alone would not get
    // its object made.
    AddNamesFromList(list);
    AddNamesFromList(list, m_scriptNames);
}

bool CSkinModelBuildContext::IsUsed(const char* id) const
{
    return id != nullptr && m_usedNames->IsExposed(id);
}

void CSkinModelBuildContext::AddPersistentName(const char* name)
{
    if (name != nullptr)
        m_persistence->ExposeObjects(name);
}

} // namespace Tessik::AppEngine
