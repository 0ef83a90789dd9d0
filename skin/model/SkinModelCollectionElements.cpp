// Element handlers of collections and groups, in both passes. A collection's body is recorded, not handled:
// the pre-parse replays it once for a generic item so that its names are known, the parse hands it to the
// collection's item factory, which replays it once per item when the model runs.
#include "skin/model/SkinModelCollectionElements.h"

#include "core/CStringUtils.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ObjectsGroup.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "skin/model/SkinModelAttributeReader.h"
#include "skin/model/SkinModelBuildQueues.h"
#include "skin/model/SkinModelCollectionItemFactory.h"
#include "skin/model/SkinModelLookups.h"
#include "skin/parser/SkinCollection.h"
#include "skin/parser/SkinParser.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::AppEngine {

using namespace DataModel::Objects;
using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

// Keeps a group in step with the objects of a dictionary whose identifiers match a wildcard pattern.
class CGroupModelListener : public virtual Core::IDisconnect
{
public:
    // A null or empty alias is replaced by the pattern itself, which AliasOf recognises as "keep
    // the identifier". The constructor only stores its arguments; nothing enters the group before
    // Connect.
    CGroupModelListener(Runtime::IConstDynamicObjectsDictionary* dictionary, IObjectsGroup* group, const char* pattern,
                        const char* alias)
        : m_objectsAdded(this, &CGroupModelListener::OnObjectAdded),
          m_objectsRemoved(this, &CGroupModelListener::OnObjectRemoved), m_dictionary(dictionary), m_group(group),
          m_pattern(pattern), m_alias(alias != nullptr && *alias != '\0' ? alias : pattern)
    {
    }

    // Adds the objects already present, then listens for changes; false when there is no
    // dictionary, which is also the case after Disconnect.
    bool Connect();
    void OnObjectAdded(const Entry& entry);
    void OnObjectRemoved(const Entry& entry);
    // Stops listening and forgets both pointers. A second call does nothing, and the two handlers
    // ignore entries from then on because the group is null.
    void Disconnect() override;

private:
    // The alias with each "*" replaced by what the same "*" of the pattern matched in the identifier.
    std::string AliasOf(const char* id) const;

    // The dictionary's events hold the addresses of these two commands, so the listener must stay
    // alive until Disconnect has removed them.
    Core::TArgCommand<CGroupModelListener, const Entry&> m_objectsAdded;
    Core::TArgCommand<CGroupModelListener, const Entry&> m_objectsRemoved;
    Runtime::IConstDynamicObjectsDictionary* m_dictionary;
    IObjectsGroup* m_group;
    Core::CCharString m_pattern;
    // Equal to the pattern when no alias was given.
    Core::CCharString m_alias;
};

namespace {

std::string ItemVariablePrefix(const Containers::IConstNamedAttributes& attributes)
{
    // With item_name="row" the item variables are row_id and row_index; without the attribute they
    // are item_id and item_index.
    const char* name = attributes.GetValue("item_name");
    return name != nullptr ? name : "item";
}

// The generic item's identifier (the element's "id" followed by "[]") and index ("0").
void SetGenericItemVariables(Containers::CNamedAttributes& variables,
                             const Containers::IConstNamedAttributes& attributes)
{
    const std::string prefix = ItemVariablePrefix(attributes);
    const char* id = attributes.GetValue("id");
    // For id="rows" and item_name="row" this sets row_id to "rows[]", so an identifier built from
    // it in the body names the generic item instead of a particular one.
    variables.SetValue((prefix + "_id").c_str(), (std::string(id != nullptr ? id : "") + "[]").c_str());
    variables.SetValue((prefix + "_index").c_str(), "0");
}

// The pre-parse replay of a recorded body; the recording's elements reach the current pass's handlers.
void Replay(IParsedTemplate& recording, const Containers::IConstNamedAttributes& variables, CSkinParser& parser)
{
    // The instance lives only for this call, so the variables and the recording need to outlast
    // nothing but the replay.
    const std::unique_ptr<IParsedTemplateInstance> instance(recording.CreateInstance(variables, parser));
    if (instance != nullptr)
        instance->Continue();
}

// The recording of a pre-parsed body with the element's attributes that its start kept (taken from kept); null
// unless both are there.
IParsedTemplate* EndPreParseRecording(CSkinParser& parser, std::unique_ptr<Containers::CNamedAttributes>& kept,
                                      std::unique_ptr<Containers::CNamedAttributes>& attributes)
{
    // The target is the pointer given to BeginRecording. Comparing it with the kept attributes
    // makes sure that the recording and the attributes come from the same element; on a mismatch
    // the recording is destroyed and the attributes stay where they are.
    void* target = nullptr;
    std::unique_ptr<IParsedTemplate> recording(parser.EndRecording(target));
    if (target == nullptr || target != kept.get())
        return nullptr;
    // Emptying the kept pointer matters for nesting: a collection inside the body is started
    // during the replay and stores its own attributes in the same member.
    attributes = std::move(kept);
    return recording.release();
}

// Names the item variables; returns the preprocessor state the items are to import.
int PrepareCollection(CSkinCollectionBase& collection, const Containers::IConstNamedAttributes& attributes)
{
    // Set only when the attribute is present, so that otherwise the collection keeps the item name
    // it was constructed with.
    if (const char* itemName = attributes.GetValue("item_name"))
        collection.SetItemName(itemName);
    return GetPreprocessorImportFlags(attributes);
}

// Every non-empty ';'-separated identifier.
template <class F>
void ForEachId(const char* list, F visit)
{
    ForEachListItem(list, [&](const char* id) {
        // The list "a;;b" visits a and b. Use ForEachListItem instead where the position of an
        // item counts, as StartGroup does.
        if (*id != '\0')
            visit(id);
    });
}

// Matches like StrMatchWildcard (case-sensitive) and collects what each "*" matched, shortest first.
bool MatchStars(const char* text, const char* pattern, std::vector<std::string>& stars)
{
    // The pattern must cover the whole text: once it is used up, leftover text is a mismatch.
    if (*pattern == '\0')
        return *text == '\0';
    if (*pattern == '*') {
        // Tries the empty match first and then one character more each time. For "ab.c" against
        // "*.*" the first star fails with "" and "a", succeeds with "ab", and the second star ends
        // up with "c".
        for (const char* end = text;; ++end) {
            stars.emplace_back(text, end);
            if (MatchStars(end, pattern + 1, stars))
                return true;
            // Each failed attempt takes its own entry back, so a failing call leaves the vector as
            // it found it and a successful one has exactly one entry per star, in pattern order.
            stars.pop_back();
            if (*end == '\0')
                return false;
        }
    }
    // A "?" accepts any one character but records nothing, so it never takes up a place among the
    // stars.
    if (*text == '\0' || (*pattern != '?' && *pattern != *text))
        return false;
    return MatchStars(text + 1, pattern + 1, stars);
}

std::vector<std::string> SplitAtStars(const char* text)
{
    // Starts with one piece, so the result has one more piece than the text has stars: "a*b" gives
    // "a" and "b", "*" gives two empty pieces, and an empty text gives one empty piece.
    std::vector<std::string> pieces(1);
    for (const char* c = text; *c != '\0'; ++c)
        if (*c == '*')
            pieces.emplace_back();
        else
            pieces.back() += *c;
    return pieces;
}

// Adds a looked-up member to a group under its alias, or under its identifier without one.
class CGroupMemberCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    CGroupMemberCommand(const IConstAppObjectsDictionary& dictionary, IObjectsGroup* group, const char* id,
                        const char* alias)
        : m_dictionary(dictionary), m_group(group), m_id(id), m_alias(alias != nullptr ? alias : id)
    {
    }

    // Runs as a link command, when members declared after the group can be found too. An
    // identifier that is not found adds nothing and returns false, which makes the result of the
    // whole link run false.
    bool Execute() override
    {
        Runtime::IDynamicObject* object = GetDynamicObject(m_dictionary, m_id.GetCString(), true);
        if (object != nullptr)
            m_group->AddObject(m_alias.GetCString(), object);
        return object != nullptr;
    }

private:
    // Kept by reference, so the dictionary must outlive the queued command.
    const IConstAppObjectsDictionary& m_dictionary;
    IObjectsGroup* m_group;
    Core::CCharString m_id;
    Core::CCharString m_alias;
};

} // namespace

bool CGroupModelListener::Connect()
{
    if (m_dictionary == nullptr)
        return false;
    // The entries are copied out first, identifiers included, so the group is filled only after
    // the walk over the dictionary has ended.
    std::vector<std::pair<std::string, Runtime::IDynamicObject*>> entries;
    Runtime::ForEachEntry(*m_dictionary,
                          [&](const char* id, Runtime::IDynamicObject& object) { entries.emplace_back(id, &object); });
    for (const auto& [id, object] : entries)
        OnObjectAdded(Entry{id.c_str(), object});
    // Registered after the existing entries went in; from here on the events keep the group up to
    // date.
    m_dictionary->GetObjectAddedEvent().AddListener(&m_objectsAdded);
    m_dictionary->GetObjectRemovedEvent().AddListener(&m_objectsRemoved);
    return true;
}

std::string CGroupModelListener::AliasOf(const char* id) const
{
    // Without an alias of its own every member keeps its identifier, also where the pattern has a "?".
    if (m_alias == m_pattern)
        return id;
    std::vector<std::string> stars;
    // Callers have already matched the identifier against the pattern, so there is one captured
    // text per star. For pattern "knob.*", alias "k_*" and identifier "knob.gain" the star is
    // "gain", the pieces are "k_" and "", and the alias becomes "k_gain".
    MatchStars(id, m_pattern.GetCString(), stars);
    const std::vector<std::string> pieces = SplitAtStars(m_alias.GetCString());
    std::string alias = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // An alias with more stars than the pattern gets nothing for the extra ones: pattern "a*"
        // with alias "*-*" turns "ab" into "b-".
        if (i - 1 < stars.size())
            alias += stars[i - 1];
        alias += pieces[i];
    }
    return alias;
}

void CGroupModelListener::OnObjectAdded(const Entry& entry)
{
    // The dictionary reports all its objects, so the filter is applied here. It must stay the same
    // as in OnObjectRemoved, and case-sensitive like MatchStars, or AliasOf would run without its
    // captures.
    if (m_group == nullptr || entry.object == nullptr || entry.id == nullptr ||
        !Core::StrMatchWildcard(entry.id, m_pattern.GetCString(), true, '\0'))
        return;
    m_group->AddObject(AliasOf(entry.id).c_str(), entry.object);
}

void CGroupModelListener::OnObjectRemoved(const Entry& entry)
{
    if (m_group == nullptr || entry.object == nullptr || entry.id == nullptr ||
        !Core::StrMatchWildcard(entry.id, m_pattern.GetCString(), true, '\0'))
        return;
    // The group knows the member by its alias, so the alias is worked out again from the
    // identifier; this relies on the pattern and alias not changing after construction.
    m_group->RemoveObject(AliasOf(entry.id).c_str());
}

void CGroupModelListener::Disconnect()
{
    // The listeners come off before the pointer is cleared, as the events are reached through it.
    if (m_dictionary != nullptr) {
        m_dictionary->GetObjectAddedEvent().RemoveListener(&m_objectsAdded);
        m_dictionary->GetObjectRemovedEvent().RemoveListener(&m_objectsRemoved);
    }
    m_dictionary = nullptr;
    m_group = nullptr;
}

// ---- pre-parse

bool CSkinModelCollectionElements::PreStartCollection(const Attributes& attributes)
{
    // The attributes are copied because PreEndCollection needs them and receives none itself. The
    // address of the copy also serves as the recording's target, by which the end recognises its
    // own start.
    m_recordedAttributes = std::make_unique<Containers::CNamedAttributes>();
    m_recordedAttributes->CopyFrom(attributes);
    m_context.GetParser()->BeginRecording(m_recordedAttributes.get());

    const char* id = attributes.GetValue("id");
    if (id != nullptr && *id != '\0' && (attributes.IsTrue("persistent") || attributes.IsTrue("exposed"))) {
        // The parse makes a count parameter only when this name is in the used set, so a
        // persistent or exposed collection "rows" must announce "rows.count" here.
        const std::string countId = std::string(id) + ".count";
        m_context.GetUsedNames().ExposeObjects(countId.c_str());
        if (attributes.IsTrue("exposed"))
            m_context.GetScriptNames().ExposeObjects(countId.c_str());
    }
    return true;
}

bool CSkinModelCollectionElements::PreEndCollection()
{
    std::unique_ptr<Containers::CNamedAttributes> attributes;
    const std::unique_ptr<IParsedTemplate> recording(
        EndPreParseRecording(*m_context.GetParser(), m_recordedAttributes, attributes));
    // Without a matching recording there is nothing to replay, and the pass goes on without
    // reporting a failure.
    if (recording == nullptr)
        return true;

    const std::string prefix = ItemVariablePrefix(*attributes);
    Containers::CNamedAttributes variables;
    SetGenericItemVariables(variables, *attributes);
    // A missing max_count reads as -1. With preprocess_all this only warns: the generic replay
    // still takes place, and the indexed loop below runs zero times.
    const int maxCount = attributes->GetIntValue("max_count", -1);
    const bool preprocessAll = attributes->IsValueEqual("preprocess_all", "true");
    if (maxCount < 0 && preprocessAll) {
        std::string text(m_context.GetParser()->GetCurrentElementName());
        text += ": static requires valid finite max_count value. directive ignored";
        m_context.Log(Core::IMessageLog::Warning, text.c_str());
    }
    // Everything needed has been read by now. The replay may start nested collections that keep
    // attributes of their own, so these are not held any longer.
    attributes.reset();

    CSkinParser& parser = *m_context.GetParser();
    // This replay is made for every recorded collection, whatever its count, and uses index "0".
    Replay(*recording, variables, parser);
    if (!preprocessAll)
        return true;
    // Each replay reads the whole body again: the work is bounded by the elements the read may produce (the
    // parser refuses every element past its bound and says so), and a body that produces none is not replayed.
    for (int i = 0; i < maxCount && !parser.IsOverLimit(); ++i) {
        // With max_count="3" the body is replayed with index 0, 1 and 2 after the generic replay,
        // four times in all. Only the index changes; the item identifier stays the generic one
        // with "[]".
        const long long before = parser.GetProducedElementCount();
        variables.SetValue((prefix + "_index").c_str(), std::to_string(i).c_str());
        Replay(*recording, variables, parser);
        if (parser.GetProducedElementCount() == before)
            break;
    }
    return true;
}

bool CSkinModelCollectionElements::PreEndForEach()
{
    std::unique_ptr<Containers::CNamedAttributes> attributes;
    const std::unique_ptr<IParsedTemplate> recording(
        EndPreParseRecording(*m_context.GetParser(), m_recordedAttributes, attributes));
    if (recording == nullptr)
        return true;

    const std::string prefix = ItemVariablePrefix(*attributes);
    Containers::CNamedAttributes variables;
    SetGenericItemVariables(variables, *attributes);
    // Besides its own item variables, a foreach gets one identifier variable per source:
    // collection_id="a;b" with the default prefix sets a_item_id to "a[]" and b_item_id to "b[]".
    // A missing collection_id adds none.
    ForEachId(attributes->GetValue("collection_id"), [&](const char* source) {
        variables.SetValue((std::string(source) + "_" + prefix + "_id").c_str(), (std::string(source) + "[]").c_str());
    });
    attributes.reset();
    // Unlike PreEndCollection, this replays the body just once, with the generic item.
    Replay(*recording, variables, *m_context.GetParser());
    return true;
}

// ---- parse

bool CSkinModelCollectionElements::StartCollection(const Attributes& attributes)
{
    // Recording starts before any check, so that the body of a refused collection is recorded too
    // instead of reaching the handlers, and EndCollection finds a recording to end. The target is
    // null because the parse finds its collection through the pending pointers.
    m_context.GetParser()->BeginRecording(nullptr);
    const char* idText = attributes.GetValue("id");
    if (idText == nullptr || *idText == '\0') {
        m_context.Log(Core::IMessageLog::Error, "Cannot create collection, id field is empty.");
        return false;
    }
    const std::string id(idText);
    const std::string countId = id + ".count";
    auto* collection = new CSkinCollection(id.c_str());
    m_pendingCollection = collection;
    // One of the two pending pointers is set at a time, so that an end handler cannot give its
    // factory to a collection of the other kind.
    m_pendingForEach = nullptr;
    // Kept in a member because EndCollection receives no attributes and needs the flags to clone
    // the preprocessor state.
    m_pendingImportFlags = PrepareCollection(*collection, attributes);
    m_context.GetModel()->ExposeCollection(id.c_str(), static_cast<DataModel::ICollection*>(collection), nullptr, 1);
    m_context.RegisterPersistenceAndExposure(id.c_str(), attributes);
    // After a pre-pass the script names already hold this one from PreStartCollection; without a
    // pre-pass it has to be added here.
    if (!m_context.IsPrePassDone() && attributes.IsTrue("exposed"))
        m_context.GetScriptNames().ExposeObjects(countId.c_str());

    int count = attributes.GetIntValue("count", 0);
    const int minCount = attributes.GetIntValue("min_count", 0);
    const int maxCount = attributes.GetIntValue("max_count", INT_MAX);
    collection->SetCountRange(minCount, maxCount);
    // The maximum is applied last and so wins over a larger minimum. With min_count="2" and
    // max_count="10", a count of 12 becomes 10 and a missing count, read as 0, becomes 2.
    count = std::min(std::max(count, minCount), maxCount);

    bool result = true;
    // Without a user of the count no parameter is made; the collection still gets its initial
    // count from the queued command.
    if (m_context.IsUsed(countId.c_str())) {
        CParamInfo description;
        description.SetName(countId.c_str());
        description.SetMin(minCount);
        description.SetMax(maxCount);
        description.SetDefault(count);
        const bool parsed = m_context.ParseSubParamInfo(description, attributes, "count");

        CMTSharedMetadata metadata;
        // SetMetadata below puts a new set on the description, so the metadata that it already has
        // is carried over first, next to the added Off/On persistence priority.
        if (const Runtime::IClonableNamedObjectsFactory* own = description.GetMetadata())
            metadata.AddFactory(own);
        CParamInfo priority(0, 0, 1, 1, "Priority", "", "");
        priority.SetValueToText(new CEnumToText("Off;On", 0), true);
        metadata.AddParam("persistence_priority", priority);
        description.SetMetadata(&metadata);
        // Type and text conversion are set after ParseSubParamInfo, so these values stand whatever
        // the attributes led it to write there.
        description.SetType(1);
        description.SetValueToText(new CParamValueToText("%.0f", false, "{value}"), true);

        // The parameter stores no count of its own: it reads and writes through the collection's
        // GetCount and SetCount and is told of changes by the collection's event.
        auto* param = new DataModel::TCaptureValueWrapper<CSkinCollection, IConstParamInfo, CParamInfo, int>(
            collection, &CSkinCollection::GetCount, &CSkinCollection::SetCount, &collection->GetChangedEvent());
        param->GetWritableInfo().CopyFrom(description);
        const bool added = m_context.GetModel()->ExposeParam(countId.c_str(), static_cast<CParamForms::Object*>(param),
                                                             &m_context.GetUsedNames(), 1);
        // The collection learns of its parameter only when the description was parsed and the
        // model accepted the parameter.
        if (parsed && added)
            collection->SetCountParam(param);
        result = parsed && added;
    }

    m_collections.push_back(collection);
    // The count is queued, not set here, because the collection receives its item factory only in
    // EndCollection. A failed count parameter does not stop this; it only shows in the result.
    m_context.GetQueues().AddCollectionCountCommand(
        Core::NewArgCommandWrapper<CSkinCollection, int>(collection, &CSkinCollection::SetCount, count, false));
    return result;
}

bool CSkinModelCollectionElements::StartForEach(const Attributes& attributes)
{
    // As in StartCollection, recording begins before the checks so that a refused element's body
    // is still captured.
    m_context.GetParser()->BeginRecording(nullptr);
    bool result = true;
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr) {
        m_context.Log(Core::IMessageLog::Error, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* idText = attributes.GetValue("id");
    const std::string id(idText != nullptr ? idText : "");
    const std::string countId = id + ".count";
    auto* collection = new CForEachSkinCollection(id.c_str());
    m_pendingForEach = collection;
    m_pendingCollection = nullptr;
    m_pendingImportFlags = PrepareCollection(*collection, attributes);
    // The id is optional here, unlike for a collection. Without one nothing can look the foreach
    // up, so it is given to the model only as something to disconnect.
    if (!id.empty())
        m_context.GetModel()->ExposeConstCollection(id.c_str(), static_cast<DataModel::IConstCollection*>(collection),
                                                    nullptr, 1);
    else
        m_context.GetModel()->AddDisconnectable(collection, 1);

    if (!id.empty() && attributes.IsTrue("exposed"))
        m_context.GetScriptNames().ExposeObjects(countId.c_str());
    if (!id.empty() && m_context.IsUsed(countId.c_str())) {
        CParamInfo description(1, 0, INT_MAX, collection->GetCount(), countId.c_str());
        // A read-only parameter: the count has a getter and a changed event but no setter, as it
        // follows from the source collections.
        auto* param =
            new DataModel::TConstCaptureValueWrapper<CForEachSkinCollection, IConstParamInfo, CParamInfo, int>(
                collection, &CForEachSkinCollection::GetCount, &collection->GetChangedEvent());
        param->GetWritableInfo().CopyFrom(description);
        result = m_context.GetModel()->ExposeConstParam(countId.c_str(), static_cast<CParamForms::ConstObject*>(param),
                                                        &m_context.GetUsedNames(), 1);
    }

    // The sources are looked up by identifier when the pre-link commands run, so a foreach may
    // stand before the collections it names. That queue comes before the collection counts, so the
    // sources are attached by the time their counts are set.
    ForEachId(sources, [&](const char* source) {
        m_context.GetQueues().AddPreLinkCommand(
            new TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>(
                m_context.GetLookupDictionary(), collection, &CForEachSkinCollection::AddSourceCollection, source));
    });
    m_collections.push_back(collection);
    return result;
}

namespace {

// Ends the recording begun by the start handler and wraps it in an item factory; null when there
// was no recording. The target has to be passed but is not examined, since the parse starts its
// recordings with a null one.
std::unique_ptr<CSkinModelCollectionItemFactory>
CreateItemFactory(CSkinParser& parser, ISkinModel& owner, int importFlags, const CCustomActionTypes& actionTypes)
{
    void* target = nullptr;
    IParsedTemplate* recording = parser.EndRecording(target);
    if (recording == nullptr)
        return nullptr;
    // The preprocessor state is cloned as it stands at the end of the element, filtered by the
    // import flags, because the items are made later, when the parser has moved on.
    auto factory = std::make_unique<CSkinModelCollectionItemFactory>(&owner, recording,
                                                                     parser.ClonePreprocessorState(importFlags));
    // The items' elements are handled with the factory's own action types, so the custom ones
    // known here must be copied over for the body to use them.
    CloneActionFactories(factory->GetActionTypes(), actionTypes);
    return factory;
}

} // namespace

bool CSkinModelCollectionElements::EndCollection()
{
    // Without a recording no factory is made and the pending collection is left as it is; the
    // handler returns true either way.
    if (auto factory = CreateItemFactory(*m_context.GetParser(), m_context.GetScriptModel(), m_pendingImportFlags,
                                         m_actions.GetCustomActionTypes()))
        SetPendingCollectionItemFactory(factory.release());
    return true;
}

bool CSkinModelCollectionElements::EndForEach()
{
    if (auto factory = CreateItemFactory(*m_context.GetParser(), m_context.GetScriptModel(), m_pendingImportFlags,
                                         m_actions.GetCustomActionTypes()))
        SetPendingForEachItemFactory(factory.release());
    return true;
}

namespace {

// The pending collection takes the factory and is no longer pending; without one the factory goes.
template <class C>
bool HandOver(C*& pending, ICollectionItemFactory* factory)
{
    // Owned from the first statement on, so the factory is freed when the start handler created no
    // collection; otherwise release passes it to the collection.
    std::unique_ptr<ICollectionItemFactory> held(factory);
    C* collection = pending;
    pending = nullptr;
    if (collection != nullptr)
        collection->SetItemFactory(held.release());
    return true;
}

} // namespace

// Takes ownership of the factory whether or not a collection is pending, so the caller must give
// it up, as EndCollection does with release.
bool CSkinModelCollectionElements::SetPendingCollectionItemFactory(ICollectionItemFactory* factory)
{
    return HandOver(m_pendingCollection, factory);
}

bool CSkinModelCollectionElements::SetPendingForEachItemFactory(ICollectionItemFactory* factory)
{
    return HandOver(m_pendingForEach, factory);
}

bool CSkinModelCollectionElements::StartGroup(const Attributes& attributes)
{
    const char* idText = attributes.GetValue("id");
    if (idText == nullptr || *idText == '\0') {
        m_context.Log(Core::IMessageLog::Error, "Cannot create group, id field is empty.");
        return false;
    }
    // A group that nobody uses is skipped without an error, and its attributes, aliases included,
    // are not checked.
    if (!m_context.IsUsed(idText))
        return true;
    const std::string id(idText);

    auto* group = new CObjectsGroup();
    bool result = m_context.ParseObjectInfo(group->GetInfo(), attributes);

    // An empty alias fails the group; its member keeps its identifier.
    std::vector<std::string> aliases;
    // Aliases belong to members by position, so empty items are kept; dropping them would shift
    // all later pairs. The aliases "x;;z" for the members "a;b;c" give a as x, b under its own
    // identifier and c as z, with a false result.
    ForEachListItem(attributes.GetValue("object_aliases"), [&](const char* alias) {
        if (*alias == '\0') {
            m_context.Log(Core::IMessageLog::Error, "Cannot create group with empty alias.");
            result = false;
        }
        aliases.emplace_back(alias);
    });

    std::size_t n = 0;
    ForEachListItem(attributes.GetValue("object_ids"), [&](const char* member) {
        // A list of aliases shorter than the list of members is no error: the remaining members
        // keep their identifiers.
        const char* alias = n < aliases.size() && !aliases[n].empty() ? aliases[n].c_str() : nullptr;
        ++n;
        // Only a "*" makes a member a pattern. One with just a "?" is looked up as a plain
        // identifier.
        if (std::string(member).find('*') == std::string::npos) {
            m_context.AddLinkCommand(new CGroupMemberCommand(m_context.GetLookupDictionary(), group, member, alias));
            return;
        }
        // The listener watches the script model's exposed objects, the same dictionary that the
        // plain members are looked up in, but is handed to the model being filled for
        // disconnecting.
        auto* listener = new CGroupModelListener(&m_context.GetScriptModel().GetExposedObjects(), group, member, alias);
        m_context.GetModel()->AddDisconnectable(listener, 1);
        // Connecting waits for the link stage as well, so plain and pattern members enter the
        // group in the order of object_ids.
        m_context.AddLinkCommand(
            new Core::TReturnCommand<CGroupModelListener, bool>(listener, &CGroupModelListener::Connect));
    });

    // The group is exposed even when an alias was empty or its info failed to parse; such a
    // failure is reported only through the result.
    m_context.GetModel()->ExposeObjectsGroup(id.c_str(), static_cast<IObjectsGroup*>(group), &m_context.GetUsedNames(),
                                             1);
    m_context.RegisterPersistenceAndExposure(id.c_str(), attributes);
    return result;
}

// ---- build stages

bool CSkinModelCollectionElements::PreCompileCollections()
{
    bool result = true;
    // Every collection is pre-compiled even after one has failed. The list holds plain pointers in
    // the order the elements were started, so the collections must still be alive at this stage.
    for (CSkinCollectionBase* collection : m_collections)
        result &= collection->PreCompile();
    return result;
}

void CSkinModelCollectionElements::ApplyCollectionsPreCompilation()
{
    // Two separate loops, so that each collection has applied its pre-compilation before the first
    // one ends it.
    for (CSkinCollectionBase* collection : m_collections)
        collection->ApplyPreCompilation();
    for (CSkinCollectionBase* collection : m_collections)
        collection->EndPreCompilation();
}

} // namespace Tessik::AppEngine
