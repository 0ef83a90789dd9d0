/*
 * Builds small models from COLLECTION, FOREACH and GROUP elements and checks which objects appear
 * and vanish as item counts change. The body of a collection is replayed for each item with the
 * $...$ placeholders filled in, and its exposed groups are published in the owner model under
 * identifiers such as c[0].g. A pre-parse runs the body for a generic item first, written c[], and
 * notes the used and exposed identifiers. Those notes decide whether optional objects, such as
 * count parameters and groups, are created at all. Later tests change a count and follow the
 * effect on FOREACH items, pattern groups, nested collections and saved state.
 */
#include "CollectionFixture.h"

#include "datamodel/CaptureParam.h"
#include "datamodel/ObjectsGroup.h"
#include "skin/model/SkinModelCollectionItemFactory.h"

#include <climits>

namespace Tessik::Testing {
namespace {

using AppEngine::CSkinCollectionBase;
using Core::IMessageLog;
using DataModel::Objects::IConstObjectsGroup;
using DataModel::Objects::TIConstCaptureParam;

using CollectionElementsTest = CCollectionFixture;

// Accepts null, so the result of Find can be passed in directly. Null comes back both for a
// missing object and for one that is not a group.
IConstObjectsGroup* Group(Runtime::IDynamicObject* object)
{
    return object != nullptr ? Runtime::GetInterfaceOf<IConstObjectsGroup>(*object) : nullptr;
}

// Returns -1 for anything that is not a group, which keeps a missing group apart from an empty one
// with 0 members.
int Members(Runtime::IDynamicObject* object)
{
    IConstObjectsGroup* group = Group(object);
    if (group == nullptr)
        return -1;
    int count = 0;
    // The iterator is created for the caller, who has to delete it.
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(group->GetObjects().CreateIdsIterator());
    for (ids->GoToFirst(); !ids->IsEnd(); ids->GoToNext())
        ++count;
    return count;
}

TEST_F(CollectionElementsTest, InitialCountIsClampedToTheRange)
{
    struct Case
    {
        const char* attributes;
        int count;
        int max;
    };
    // A count of 10 is cut to the maximum of 5 and a count of 0 is raised to the minimum of 2.
    // Without max_count the limit is INT_MAX, and without any attribute the collection starts
    // empty.
    for (const Case& c : {Case{R"(count="10" min_count="2" max_count="5")", 5, 5},
                          Case{R"(count="0" min_count="2")", 2, INT_MAX}, Case{"", 0, INT_MAX}}) {
        // The cases reuse the identifier "c", so the previous collection and its items have to
        // leave first.
        model.Clear();
        ASSERT_TRUE(Parse(std::string(R"(<MODEL><COLLECTION id="c" )") + c.attributes +
                          R"(><GROUP id="$item_id$.g" exposed="true"/></COLLECTION></MODEL>)"))
            << c.attributes;
        CSkinCollectionBase* collection = Collection("c");
        ASSERT_NE(collection, nullptr);
        EXPECT_EQ(collection->GetCount(), c.count) << c.attributes;
        EXPECT_EQ(collection->GetMaxCount(), c.max) << c.attributes;
        // Each item published its group in the model; the generic item of the pre-compilation is gone.
        for (int i = 0; i < c.count; ++i)
            EXPECT_NE(Group(Find(("c[" + std::to_string(i) + "].g").c_str())), nullptr) << i;
        // The item after the last must be missing: with a count of 2, c[0].g and c[1].g exist and
        // c[2].g does not.
        EXPECT_EQ(Find(("c[" + std::to_string(c.count) + "].g").c_str()), nullptr);
        EXPECT_EQ(Find("c[].g"), nullptr);
    }
}

TEST_F(CollectionElementsTest, CountParameterFollowsAndSetsTheItems)
{
    // item_name="voice" changes the placeholder in the body from $item_id$ to $voice_id$. The
    // published identifiers still follow the collection's id, as in voices[0].g.
    ASSERT_TRUE(Parse(R"(<MODEL>
        <COLLECTION id="voices" count="3" max_count="4" exposed="true" item_name="voice" count.name="Voices">
            <GROUP id="$voice_id$.g" exposed="true"/>
        </COLLECTION></MODEL>)"));
    EXPECT_TRUE(model.GetExposedIdentifiers().IsExposed("voices.count"));
    DataModel::Objects::TICaptureParam* count = Param("voices.count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Text(*count), "3");
    EXPECT_EQ(count->GetInfo().GetType(), 1);
    EXPECT_EQ(count->GetInfo().GetMax(), 4);
    // The default is the initial count from the element, and the maximum above comes from
    // max_count.
    EXPECT_EQ(count->GetInfo().GetDefault(), 3);
    EXPECT_STREQ(count->GetInfo().GetName(), "Voices");
    EXPECT_EQ(Collection("voices")->GetCountParam(), count);

    const Runtime::IClonableNamedObjectsFactory* metadata = count->GetInfo().GetMetadata();
    ASSERT_NE(metadata, nullptr);
    // The metadata works as a factory, so the object is requested by name under the same interface
    // type it is then cast to.
    auto* priority = static_cast<TIConstCaptureParam*>(
        metadata->CreateObject("persistence_priority", Runtime::TTypeId<TIConstCaptureParam>::Id, 0));
    ASSERT_NE(priority, nullptr);
    EXPECT_EQ(priority->GetValue(), 1);
    EXPECT_EQ(Text(*priority), "On");
    // An object obtained from the factory goes back to the factory, under the type id it was
    // requested with.
    metadata->ReleaseObject(priority, Runtime::TTypeId<TIConstCaptureParam>::Id);

    // Writing the parameter rebuilds the items; the leaving items' objects leave the model.
    int changes = 0;
    struct CCounter : Core::INotify
    {
        int& changes;
        explicit CCounter(int& c) : changes(c) {}
        void Notify() override { ++changes; }
    } counter(changes);
    count->GetValueChangedEvent().AddListener(&counter);
    count->SetValue(1);
    // Two items leave when the count drops from 3 to 1, but listeners hear of it once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Text(*count), "1");
    EXPECT_NE(Find("voices[0].g"), nullptr);
    EXPECT_EQ(Find("voices[1].g"), nullptr);
    // Beyond max_count, so the value is held at 4 and the items 0 to 3 exist.
    count->SetValue(9);
    EXPECT_EQ(Text(*count), "4");
    EXPECT_NE(Find("voices[3].g"), nullptr);
    // The counter is local to this test, while the parameter stays in the model. A listener left
    // behind would be a dangling pointer.
    count->GetValueChangedEvent().RemoveListener(&counter);

    DataModel::ICollectionItem* item = Collection("voices")->GetItem(2);
    ASSERT_NE(item, nullptr);
    // An item knows its objects by the name without its own prefix: "g" here is the object the
    // model publishes as voices[2].g.
    EXPECT_EQ(item->GetObject("g"), Find("voices[2].g"));
    EXPECT_EQ(item->GetObject("nothing"), nullptr);
}

TEST_F(CollectionElementsTest, CountParameterOnlyWhenUsed)
{
    // The collection is neither exposed nor persistent, and a FOREACH over it does not count as
    // use of its count parameter.
    ASSERT_TRUE(Parse(R"(<MODEL><COLLECTION id="c" count="2"/><FOREACH collection_id="c"/></MODEL>)"));
    EXPECT_NE(Collection("c"), nullptr);
    EXPECT_EQ(Find("c.count"), nullptr);
    EXPECT_EQ(Collection("c")->GetCountParam(), nullptr);
    EXPECT_FALSE(model.GetExposedIdentifiers().IsExposed("c.count"));
}

TEST_F(CollectionElementsTest, MissingIdentifiersAreRefusedWhileTheBodyIsStillSkipped)
{
    struct Case
    {
        const char* document;
        const char* message;
    };
    for (const Case& c :
         {Case{R"(<MODEL><COLLECTION count="2"><GROUP id="g" exposed="true"/></COLLECTION></MODEL>)",
               "Cannot create collection, id field is empty."},
          Case{R"(<MODEL><FOREACH id="f"><GROUP id="g" exposed="true"/></FOREACH></MODEL>)",
               "Cannot create \"foreach\" collection, collection_id field is empty."},
          Case{R"(<MODEL><GROUP exposed="true"/></MODEL>)", "Cannot create group, id field is empty."}}) {
        // Log and model are emptied so that neither a message nor a group "g" from an earlier case
        // can decide this one.
        log.entries.clear();
        model.Clear();
        EXPECT_FALSE(Parse(c.document)) << c.document;
        EXPECT_TRUE(Logged(IMessageLog::Error, c.message)) << c.document;
        // The body was recorded, not handled, and its item factory was destroyed.
        EXPECT_EQ(Find("g"), nullptr) << c.document;
    }
}

TEST_F(CollectionElementsTest, ForEachFollowsItsSourcesWithTheirItemIdentifiers)
{
    ASSERT_TRUE(Parse(R"(<MODEL>
        <COLLECTION id="a" count="3"><GROUP id="$item_id$.g" exposed="true"/></COLLECTION>
        <COLLECTION id="b" count="5"><GROUP id="$item_id$.g" exposed="true"/></COLLECTION>
        <FOREACH id="each" collection_id="a;b" exposed="true">
            <GROUP id="$item_id$.pair" exposed="true" object_ids="$a_item_id$.g;$b_item_id$.g" object_aliases="x;y"/>
        </FOREACH>
        <FOREACH collection_id="a"><GROUP id="$item_id$.anonymous" exposed="true"/></FOREACH>
        </MODEL>)"));
    // The shortest source sets the count: a has 3 items and b has 5, so "each" gets 3.
    EXPECT_EQ(Collection("each")->GetCount(), 3);
    EXPECT_EQ(Members(Find("each[1].pair")), 2);
    IConstObjectsGroup* pair = Group(Find("each[2].pair"));
    ASSERT_NE(pair, nullptr);
    // In the body, $a_item_id$ and $b_item_id$ stand for the source items at the same position,
    // while $item_id$ is the FOREACH's own. So each[2].pair joins a[2].g as x and b[2].g as y.
    EXPECT_EQ(pair->GetObjects().GetObject("x"), Find("a[2].g"));
    EXPECT_EQ(pair->GetObjects().GetObject("y"), Find("b[2].g"));
    EXPECT_EQ(Find("each[3].pair"), nullptr);

    const auto* count = AppEngine::GetConstParam(model.GetExposedObjects(), "each.count", false);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetValue(), 3);
    EXPECT_EQ(count->GetInfo().GetMax(), INT_MAX);
    // The count of a FOREACH follows from its sources, so it is offered for reading only: the
    // constant lookup above finds it, the writable one does not.
    EXPECT_EQ(Param("each.count"), nullptr);

    // The source shrinks: the FOREACH items go first, then the source's.
    dynamic_cast<AppEngine::CSkinCollection*>(Collection("a"))->SetCount(1);
    // The shortest source now has 1 item, so the FOREACH is down to one as well.
    EXPECT_EQ(count->GetValue(), 1);
    EXPECT_EQ(Find("each[1].pair"), nullptr);
    EXPECT_EQ(Find("a[1].g"), nullptr);

    // A FOREACH without identifier works but is not published.
    EXPECT_NE(Find("[0].anonymous"), nullptr);
    EXPECT_EQ(Find(".count"), nullptr);
}

TEST_F(CollectionElementsTest, ForEachWithAnUnknownSourceFailsTheBuild)
{
    EXPECT_FALSE(Parse(R"(<MODEL><FOREACH id="f" collection_id="nowhere"/></MODEL>)"));
    // The unknown source fails the build, yet the FOREACH itself stays in place as an empty
    // collection.
    EXPECT_EQ(Collection("f")->GetCount(), 0);
}

TEST_F(CollectionElementsTest, PreParseReplaysTheBodyForTheGenericItem)
{
    // Lists the identifiers that the pre-parse must and must not have noted, and whether the
    // warning about max_count is expected.
    struct Case
    {
        const char* attributes;
        std::vector<const char*> used;
        std::vector<const char*> unused;
        bool warned;
    };
    // Only the word "true" turns on the replay for every index: with a maximum of 4 it notes x0 to
    // x3. The value "1" leaves just the generic item with index 0. Without a maximum there is no
    // end to replay to, so a warning is logged and again only x0 is noted. With item_name="v" the
    // placeholder $v_id$ becomes c[].
    for (const Case& c :
         {Case{R"(preprocess_all="true" max_count="4")", {"x0", "x1", "x2", "x3"}, {"x4"}, false},
          Case{R"(preprocess_all="1" max_count="4")", {"x0"}, {"x1"}, false},
          Case{R"(preprocess_all="true")", {"x0"}, {"x1"}, true}, Case{R"(item_name="v")", {"c[].v"}, {"x1"}, false}}) {
        model.Clear();
        log.entries.clear();
        EXPECT_TRUE(PreParse(std::string(R"(<MODEL><COLLECTION id="c" exposed="true" )") + c.attributes +
                             R"(><GROUP id="g" object_ids="x$item_index$;$v_id$.v"/></COLLECTION></MODEL>)"));
        for (const char* id : c.used)
            EXPECT_TRUE(model.GetUsedIdentifiers().IsExposed(id)) << c.attributes << " " << id;
        for (const char* id : c.unused)
            EXPECT_FALSE(model.GetUsedIdentifiers().IsExposed(id)) << c.attributes << " " << id;
        EXPECT_TRUE(model.GetUsedIdentifiers().IsExposed("c.count"));
        EXPECT_TRUE(model.GetExposedIdentifiers().IsExposed("c.count"));
        EXPECT_EQ(
            Logged(IMessageLog::Warning, "COLLECTION: static requires valid finite max_count value. directive ignored"),
            c.warned)
            << c.attributes;
    }
    // The replays stop at the elements one read may produce, not at a count of replays: a huge count ends there
    // rather than replaying two thousand million times.
    model.Clear();
    log.entries.clear();
    // Each replay yields one GROUP, so the limit is reached after roughly 100000 replays, far
    // short of the 2147483647 asked for.
    PreParse(R"(<MODEL><COLLECTION id="c" preprocess_all="true" max_count="2147483647"><GROUP id="g"/>)"
             R"(</COLLECTION></MODEL>)");
    EXPECT_TRUE(Logged(IMessageLog::Error,
                       "The skin produces more than 100000 elements (a REPEAT or TEMPLATE that expands without end?)"));
    // A body without elements produces nothing however often it is replayed.
    model.Clear();
    log.entries.clear();
    EXPECT_TRUE(PreParse(R"(<MODEL><COLLECTION id="c" preprocess_all="true" max_count="2147483647"/></MODEL>)"));
    // Warnings would be accepted here; only an error entry fails the test.
    for (const auto& entry : log.entries)
        EXPECT_NE(entry.type, IMessageLog::Error) << entry.text;
}

TEST_F(CollectionElementsTest, PreParseOfForEachNamesEverySourceItem)
{
    EXPECT_TRUE(PreParse(R"(<MODEL><FOREACH id="f" collection_id="notes;drums" persistent="true">
        <GROUP id="g" object_ids="$notes_item_id$.a;$drums_item_id$.b;$item_id$.c;x$item_index$"/>
        </FOREACH></MODEL>)"));
    // Each source gets a placeholder of its own, so $notes_item_id$ becomes notes[] and
    // $drums_item_id$ becomes drums[], while $item_id$ stands for f[]. The generic item has index
    // 0, which gives x0.
    for (const char* id : {"notes[].a", "drums[].b", "f[].c", "x0", "f.count"})
        EXPECT_TRUE(model.GetUsedIdentifiers().IsExposed(id)) << id;
    // persistent="true" marks the count as used, which is not the same as exposing it.
    EXPECT_FALSE(model.GetExposedIdentifiers().IsExposed("f.count"));
}

TEST_F(CollectionElementsTest, GroupMembersUnderTheirAliases)
{
    // The alias list "x;;z" leaves the second member without an alias. That fails the build, but
    // the group is still created: b[0] goes in under its own identifier, and z stays with the
    // third member.
    EXPECT_FALSE(Parse(R"(<MODEL>
        <COLLECTION id="a" count="1"><GROUP id="$item_id$" exposed="true"/></COLLECTION>
        <COLLECTION id="b" count="1"><GROUP id="$item_id$" exposed="true"/></COLLECTION>
        <COLLECTION id="c" count="1"><GROUP id="$item_id$" exposed="true"/></COLLECTION>
        <GROUP id="all" exposed="true" object_ids="a[0];b[0];c[0]" object_aliases="x;;z"/>
        </MODEL>)"));
    EXPECT_TRUE(Logged(IMessageLog::Error, "Cannot create group with empty alias."));
    IConstObjectsGroup* all = Group(Find("all"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetObjects().GetObject("x"), Find("a[0]"));
    EXPECT_EQ(all->GetObjects().GetObject("b[0]"), Find("b[0]"));
    EXPECT_EQ(all->GetObjects().GetObject("z"), Find("c[0]"));

    // A member that cannot be found fails the build; an unused group is not created.
    model.Clear();
    log.entries.clear();
    // An exposed group is built and so looks up its members, which fails. The next document is the
    // same without exposed, so its group is not created and the missing member is never looked
    // for.
    EXPECT_FALSE(Parse(R"(<MODEL><GROUP id="g" exposed="true" object_ids="missing"/></MODEL>)"));
    model.Clear();
    EXPECT_TRUE(Parse(R"(<MODEL><GROUP id="g" object_ids="missing"/></MODEL>)"));
    EXPECT_EQ(Find("g"), nullptr);
}

TEST_F(CollectionElementsTest, GroupPatternFollowsTheDictionary)
{
    ASSERT_TRUE(Parse(R"(<MODEL>
        <COLLECTION id="dsp" count="2" exposed="true"><GROUP id="$item_id$.input" exposed="true"/></COLLECTION>
        <GROUP id="inputs" exposed="true" object_ids="dsp[*].input" object_aliases="in*"/>
        <GROUP id="same" exposed="true" object_ids="dsp[?].inp*"/>
        </MODEL>)"));
    IConstObjectsGroup* inputs = Group(Find("inputs"));
    ASSERT_NE(inputs, nullptr);
    // The text that the star matched in the identifier takes the place of the star in the alias:
    // dsp[0].input matches with 0 and becomes in0.
    EXPECT_EQ(inputs->GetObjects().GetObject("in0"), Find("dsp[0].input"));
    EXPECT_EQ(inputs->GetObjects().GetObject("in1"), Find("dsp[1].input"));
    // Without an alias each member keeps its identifier, a "?" in the pattern notwithstanding.
    IConstObjectsGroup* same = Group(Find("same"));
    EXPECT_EQ(same->GetObjects().GetObject("dsp[0].input"), Find("dsp[0].input"));
    EXPECT_EQ(same->GetObjects().GetObject("dsp[1].input"), Find("dsp[1].input"));

    // The group pointers fetched earlier are used again after the count changes: the pattern
    // groups are not rebuilt but gain and lose members in place.
    Param("dsp.count")->SetValue(3);
    EXPECT_EQ(inputs->GetObjects().GetObject("in2"), Find("dsp[2].input"));
    Param("dsp.count")->SetValue(1);
    EXPECT_EQ(Members(Find("inputs")), 1);
    EXPECT_NE(same->GetObjects().GetObject("dsp[0].input"), nullptr);
    EXPECT_EQ(same->GetObjects().GetObject("dsp[1].input"), nullptr);
}

TEST_F(CollectionElementsTest, ItemWithAnUnknownIdentifierFailsQuietly)
{
    // The generic item fails the same way, and with it the build.
    EXPECT_FALSE(Parse(R"(<MODEL><COLLECTION id="c"><GROUP id="$item_id$.g" object_ids="nowhere"/></COLLECTION>
        </MODEL>)",
                       false));
    // From here the item factory is driven by hand, in the order place, attributes, item.
    AppEngine::ICollectionItemFactory* items = Collection("c")->GetItemFactory();
    ASSERT_NE(items, nullptr);
    log.entries.clear();
    // Makes a place for item 0, which CreateItem then fills.
    items->GrowItems(1);
    Containers::CNamedAttributes attributes;
    // The body's $item_id$ placeholder is filled from this attribute, so the group is published as
    // c[0].g.
    attributes.SetValue("item_id", "c[0]");
    EXPECT_FALSE(items->CreateItem(0, "c[0]", &attributes));
    // The failure is reported only through the return value; nothing reaches the log.
    EXPECT_TRUE(log.entries.empty());
    // The item keeps its place with what it built.
    ASSERT_NE(items->GetItem(0), nullptr);
    EXPECT_NE(items->GetItem(0)->GetObject("g"), nullptr);
    // There is just one place, so index 1 gives null.
    EXPECT_EQ(items->DetachItem(1), nullptr);

    // Once disconnected, none of the item's identifiers is found in the owner model.
    EXPECT_NE(Find("c[0].g"), nullptr);
    // Withdraws the item's identifiers from the owner model, though the item itself is still held
    // by the factory.
    items->GetItem(0)->Disconnect();
    EXPECT_EQ(Find("c[0].g"), nullptr);
    // Detaching hands the item over to the caller, who deletes it.
    delete items->DetachItem(0);
    // Takes back the one place added by GrowItems, passed as a negative change.
    items->ShrinkItems(-1);
    EXPECT_EQ(items->GetCount(), 0);
}

TEST_F(CollectionElementsTest, NestedCollectionsBuildTheirItemsInTheOwnerModel)
{
    // The outer $item_id$ becomes part of the inner collection's id, as in outer[0].inner. With
    // item_name="sub" the inner items have a placeholder of their own beside it. $SUFFIX$ comes
    // from the variable, so the group's name ends in "gs".
    ASSERT_TRUE(Parse(R"(<MODEL>
        <VARIABLE id="SUFFIX" value="s"/>
        <COLLECTION id="outer" count="2">
            <COLLECTION id="$item_id$.inner" count="2" item_name="sub">
                <GROUP id="$sub_id$.g$SUFFIX$" exposed="true"/>
            </COLLECTION>
        </COLLECTION>
        </MODEL>)"));
    // The pre-parse replayed the inner body inside the outer one.
    EXPECT_TRUE(Used("outer[].inner[].gs"));
    for (const char* id : {"outer[0].inner[0].gs", "outer[0].inner[1].gs", "outer[1].inner[1].gs"})
        EXPECT_NE(Find(id), nullptr) << id;
    EXPECT_NE(Collection("outer[1].inner"), nullptr);
    // Lowering the outer count takes the inner items with it.
    dynamic_cast<AppEngine::CSkinCollection*>(Collection("outer"))->SetCount(1);
    EXPECT_EQ(Find("outer[1].inner[0].gs"), nullptr);
    EXPECT_EQ(Find("outer[1].inner"), nullptr);
    EXPECT_NE(Find("outer[0].inner[1].gs"), nullptr);
}

TEST_F(CollectionElementsTest, PersistentCollectionKeepsItsCountInTheSavedState)
{
    ASSERT_TRUE(Parse(R"(<MODEL><COLLECTION id="c" count="3" persistent="true">
        <GROUP id="$item_id$.g" exposed="true"/></COLLECTION></MODEL>)"));
    auto* collection = dynamic_cast<AppEngine::CSkinCollection*>(Collection("c"));
    ASSERT_NE(collection, nullptr);
    // Taken while the count is 3, so loading it later has to undo the reduction to 1.
    AppEngine::CModelState state;
    EXPECT_TRUE(model.SaveState(state, nullptr, false));

    struct CCounter : Core::INotify
    {
        void Notify() override { ++count; }
        int count = 0;
    } changes;
    model.GetStateChangedEvent().AddListener(&changes);
    collection->SetCount(1);
    // Dropping two items at once is reported as a single change of state.
    EXPECT_EQ(changes.count, 1);
    // The counter is a local of this test and must not stay registered with the model, which
    // outlives it.
    model.GetStateChangedEvent().RemoveListener(&changes);

    EXPECT_TRUE(model.LoadState(state));
    EXPECT_EQ(collection->GetCount(), 3);
    // Loading restores more than the number: the items that had left are built again and
    // published.
    EXPECT_NE(Find("c[2].g"), nullptr);
}

// A read that stops inside a collection's body loses nothing (leak detection) and leaves no recording open for
// the next read.
TEST_F(CollectionElementsTest, AReadStoppedInsideABodyLeavesTheNextReadIntact)
{
    // The documents close MODEL while the collection is still open, so the read ends in the middle
    // of recording its body.
    for (const char* tag : {"COLLECTION", "FOREACH"})
        EXPECT_FALSE(PreParse(std::string("<MODEL><") + tag + R"( id="c" count="2"><GROUP id="g"/></MODEL>)")) << tag;
    // An open recording would swallow these elements instead of building them, and d[1].g would be
    // missing.
    ASSERT_TRUE(Parse(R"(<MODEL><COLLECTION id="d" count="2">
        <GROUP id="$item_id$.g" exposed="true"/></COLLECTION></MODEL>)"));
    EXPECT_NE(Find("d[1].g"), nullptr);
}

} // namespace
} // namespace Tessik::Testing
