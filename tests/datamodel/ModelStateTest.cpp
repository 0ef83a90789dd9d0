/*
 * Checks how a model state captures values from a live model, travels through a memory stream and
 * is put back. The usual path is to fill a fixture model, call StoreFromModel, write the state
 * under the key "state", read it into a second state, change the live values and call
 * ApplyToModel. Values are changed between storing and applying, because a restore could not be
 * seen otherwise. Several tests also rewrite the nested "state" object by hand, to feed the reader
 * versions and lists that a plain store would not produce. Full and incremental reading are
 * compared throughout: a full one clears or resets what the stream does not name, an incremental
 * one leaves it alone.
 */
#include "datamodel/ModelState.h"

#include "datamodel/CaptureObjectIds.h"
#include "datamodel/ModelFixture.h"
#include "datamodel/ObjectsGroup.h"
#include "serialization/MemDataObject.h"
#include "serialization/NamedAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using AppEngine::CModelState;
using Tests::CModelFixture;

namespace {

// Accepts any list whose entries have a name with GetCString. The order of the list is kept, so a
// comparison with the result checks the sorting as well as the content.
template <class List>
std::vector<std::string> NamesOf(const List& list)
{
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.emplace_back(entry.name.GetCString());
    return names;
}

CModelState StoredState(const Runtime::IConstDynamicObjectsDictionary& model,
                        const Containers::IConstNamedAttributes* attributes = nullptr)
{
    CModelState state;
    state.StoreFromModel(model, attributes, false);
    return state;
}

// The state written as the object "state" of a memory stream, as a skin model saves it.
void Write(const CModelState& state, Serialization::CMemDataObject& stream)
{
    // A fatal assertion needs a function that returns void, and it leaves only this helper: the
    // calling test goes on after a failed write.
    ASSERT_TRUE(stream.WriteObject("state", state));
}

// Reading "state" hands its nested stream to DeSerialize, which notes the address and consumes
// nothing. The result points into the outer stream, so use it only while that stream lives. It is
// null when no such object is read.
Serialization::CMemDataObject* StateObject(Serialization::CMemDataObject& stream)
{
    // The nested memory object under "state", for tests that change the stored form.
    struct CGrab : public virtual Serialization::IDeSerialize
    {
        bool DeSerialize(Serialization::IReadDataStream& stream) override
        {
            // The pointer form of the cast gives null for another kind of stream instead of
            // throwing.
            found = dynamic_cast<Serialization::CMemDataObject*>(&stream);
            return true;
        }
        Serialization::CMemDataObject* found = nullptr;
    } grab;
    stream.ReadObject("state", grab);
    return grab.found;
}

} // namespace

TEST(ModelStateTest, StoresValuesSortedWithCollectionCountsWhateverThePolicy)
{
    CModelFixture fixture;
    fixture.AddParam("gain", 4);
    fixture.AddParam("Bass", 2);
    fixture.AddString("title", "song", "untitled");
    fixture.AddCurve("shape", 0.5);
    fixture.AddProperty("prop", 7);
    fixture.AddCollection("voices", 3);

    const CModelState state = StoredState(fixture.model);

    // The parameters were added as gain, then Bass. Byte order puts 'B' (0x42) before 'g' (0x67),
    // so the stored list turns them round.
    EXPECT_EQ(NamesOf(state.GetParams()), (std::vector<std::string>{"Bass", "gain"}));
    EXPECT_EQ(state.GetParams().back().value, 4);
    // A collection is stored as a number under its own name plus ".count". The size must be
    // asserted before front() is used on the list.
    ASSERT_EQ(NamesOf(state.GetCollectionCounts()), std::vector<std::string>{"voices.count"});
    EXPECT_EQ(state.GetCollectionCounts().front().value, 3);
    EXPECT_EQ(NamesOf(state.GetStrings()), std::vector<std::string>{"title"});
    EXPECT_STREQ(state.GetStrings().front().value.GetCString(), "song");
    ASSERT_EQ(state.GetCurves().size(), 1u);
    EXPECT_EQ((*state.GetCurves().front().GetValue())(0), 0.5);
    ASSERT_EQ(state.GetProperties().size(), 1u);
    EXPECT_FALSE(state.IsContextApplied());
}

TEST(ModelStateTest, PolicyRefusedObjectIsNeitherStoredNorRestored)
{
    CModelFixture fixture;
    auto& kept = fixture.AddParam("kept", 3);
    auto& skipped = fixture.AddParam("skipped", 3);
    Tests::CDictionaryMetadata metadata;
    metadata.AddParam("persistent", 0);
    // A "persistent" value of 0 in its metadata is what makes the policy refuse this parameter.
    // The kept one has no metadata and is accepted.
    skipped.GetWritableInfo().AdoptMetadata(&metadata, false);

    CModelState state = StoredState(fixture.model);
    EXPECT_EQ(NamesOf(state.GetParams()), std::vector<std::string>{"kept"});

    // A full restore does not reset it either.
    kept.SetValue(9);
    skipped.SetValue(9);
    // Both parameters hold 9 here. The stored one returns to 3, while the refused one keeps 9,
    // although a full apply resets other objects that the state does not name.
    state.ApplyToModel(fixture.model);
    EXPECT_EQ(kept.GetValue(), 3);
    EXPECT_EQ(skipped.GetValue(), 9);
}

TEST(ModelStateTest, WritesVersionAndOnlyTheListsThatHoldEntries)
{
    CModelFixture fixture;
    fixture.AddParam("gain", 4);
    Serialization::CMemDataObject stream;
    Write(StoredState(fixture.model), stream);
    Serialization::CMemDataObject* stored = StateObject(stream);
    ASSERT_NE(stored, nullptr);

    int version = 0;
    EXPECT_TRUE(stored->ReadInt("version", &version));
    EXPECT_EQ(version, 5);
    // The two entries are "version" and "params". An empty list leaves no key at all, and reading
    // such a stream must still succeed and give empty lists.
    EXPECT_EQ(stored->GetCount(), 2);
    EXPECT_TRUE(stored->HasValue("params"));

    CModelState read;
    EXPECT_TRUE(stream.ReadObject("state", read));
    EXPECT_EQ(NamesOf(read.GetParams()), std::vector<std::string>{"gain"});
    EXPECT_TRUE(read.GetStrings().empty());
    EXPECT_TRUE(read.GetCollectionCounts().empty());
}

// Lists added by later versions are read only from streams of those versions, or from incremental ones.
TEST(ModelStateTest, VersionGatesTheListsOfLaterVersions)
{
    CModelFixture fixture;
    fixture.AddParam("gain", 4);
    fixture.AddCollection("voices", 3);
    fixture.AddProperty("prop", 2);
    Tests::CDictionaryMetadata metadata;
    metadata.AddParam("locked", 0);
    fixture.AddParam("meta_owner", 1).GetWritableInfo().AdoptMetadata(&metadata, false);
    // The serializer created next is told to own the group, so the test must not delete it.
    auto* group = new DataModel::Objects::CObjectsGroup();
    fixture.model.AddObject("group", Serialization::CModelValueSerializerFactory().CreateGroupSerializer(group, true),
                            true);

    const CModelState full = StoredState(fixture.model);
    ASSERT_EQ(full.GetGroups().size(), 1u);
    ASSERT_EQ(full.GetMeta().size(), 1u);

    struct Row
    {
        int version;
        bool incremental;
        std::size_t counts, properties, groups, meta;
    };
    // Counts appear from version 2, properties from 3, groups from 4 and metadata from 5. A full
    // stream marked 3 therefore gives one count and one property but no group or metadata. The
    // last row shows that an incremental stream skips the gate: marked 0, it still gives all four
    // lists.
    const Row rows[] = {
        {0, false, 0, 0, 0, 0}, {1, false, 0, 0, 0, 0}, {2, false, 1, 0, 0, 0}, {3, false, 1, 1, 0, 0},
        {4, false, 1, 1, 1, 0}, {5, false, 1, 1, 1, 1}, {0, true, 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        Serialization::CMemDataObject stream;
        Write(full, stream);
        // The version is overwritten after the complete state was written, so the lists are still
        // present in the stream. A list missing from the result was held back by the version and
        // not by a lack of data.
        StateObject(stream)->WriteInt("version", row.version);
        CModelState read;
        Tests::CIncrementalReader incremental(stream);
        // The cast gives both branches a common type. The reader and the memory object are
        // different classes, and the conditional operator could not choose between them otherwise.
        Serialization::IReadDataStream& source =
            row.incremental ? static_cast<Serialization::IReadDataStream&>(incremental) : stream;
        EXPECT_TRUE(source.ReadObject("state", read)) << row.version;
        // Parameters are not gated: "gain" and "meta_owner" come back in every row, version 0
        // included.
        EXPECT_EQ(read.GetParams().size(), 2u) << row.version;
        EXPECT_EQ(read.GetCollectionCounts().size(), row.counts) << row.version;
        EXPECT_EQ(read.GetProperties().size(), row.properties) << row.version;
        EXPECT_EQ(read.GetGroups().size(), row.groups) << row.version;
        EXPECT_EQ(read.GetMeta().size(), row.meta) << row.version;
        EXPECT_EQ(read.IsIncremental(), row.incremental);
    }
}

TEST(ModelStateTest, ReadingSortsByBytesAndAMissingListClearsOnlyAFullRead)
{
    Serialization::CMemDataObject stream;
    {
        Tests::CModelFixture fixture;
        fixture.AddParam("b", 1);
        fixture.AddParam("\xC3\xA9", 2);
        fixture.AddParam("B", 3);
        fixture.AddParam("a", 4);
        Write(StoredState(fixture.model), stream);
    }
    // The stored order is reversed: the reader sorts whatever it finds.
    Serialization::CMemDataObject* stored = StateObject(stream);
    // Writes a list in its stored form by hand: the count under "pCount", then the entries as "p0"
    // to "p3". The names are out of byte order, which a list stored from a model would not be.
    struct CReverse : public virtual Serialization::ISerialize
    {
        bool Serialize(Serialization::IWriteDataStream& out) const override
        {
            const char* names[] = {"b", "a", "\xC3\xA9", "B"};
            out.WriteInt("pCount", 4);
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                Serialization::TSerializableNamedValue<double> entry;
                entry.name.Assign(names[i]);
                entry.value = i;
                // The write stands before "&& ok", so a failed entry does not stop the later ones
                // from being written, and the failure is still returned.
                ok = out.WriteObject(("p" + std::to_string(i)).c_str(), entry) && ok;
            }
            return ok;
        }
    } reverse;
    stored->WriteObject("params", reverse);

    CModelState read;
    Tests::CModelFixture strings;
    strings.AddString("title", "x", "");
    // Gives the state a string that the stream does not have. Without it, keeping and clearing a
    // missing list would look the same.
    read.StoreFromModel(strings.model, nullptr, true);
    ASSERT_EQ(read.GetStrings().size(), 1u);
    Tests::CIncrementalReader incremental(stream);
    EXPECT_TRUE(incremental.ReadObject("state", read));
    // The bytes are compared as unsigned values: 0x42, 0x61, 0x62, then 0xC3. Compared as signed
    // characters, 0xC3 would be negative and the accented name would come first.
    EXPECT_EQ(NamesOf(read.GetParams()), (std::vector<std::string>{"B", "a", "b", "\xC3\xA9"}));
    EXPECT_EQ(read.GetStrings().size(), 1u) << "an incremental read keeps a list it does not find";

    // The same state object is read again, now in full, so the string kept by the incremental read
    // has to go.
    EXPECT_TRUE(stream.ReadObject("state", read));
    EXPECT_TRUE(read.GetStrings().empty());
}

TEST(ModelStateTest, FullApplyResetsUnnamedObjectsAndIncrementalApplyLeavesThem)
{
    for (const bool incremental : {false, true}) {
        CModelFixture fixture;
        auto& gain = fixture.AddParam("gain", 4);
        // Stored before the string is added, so the state knows "gain" but not "title". Moving
        // this below the next line would leave nothing for the full apply to reset.
        CModelState state = StoredState(fixture.model);
        auto& title = fixture.AddString("title", "song", "untitled");
        // The value has to differ from the stored 4. The apply then changes it back, which raises
        // the event the probe waits for.
        gain.SetValue(7);

        // The reset comes first: gain's listener sees title already reset.
        struct CProbe : public virtual Core::INotify
        {
            // Runs in the middle of ApplyToModel, when gain goes from 7 to 4, and copies the title
            // as it is at that moment. Looking after the apply could not show which of the two
            // steps came first.
            void Notify() override { seen = title->GetValue(); }
            const DataModel::Objects::CCaptureString* title;
            std::string seen;
        } probe;
        // The pointer has no initial value, so it is set before the probe is registered and can be
        // notified.
        probe.title = &title;
        gain.GetValueChangedEvent().AddListener(probe);

        Serialization::CMemDataObject stream;
        Write(state, stream);
        CModelState read;
        Tests::CIncrementalReader reader(stream);
        if (incremental)
            EXPECT_TRUE(reader.ReadObject("state", read));
        else
            EXPECT_TRUE(stream.ReadObject("state", read));
        read.ApplyToModel(fixture.model);

        EXPECT_EQ(gain.GetValue(), 4);
        EXPECT_STREQ(title.GetValue(), incremental ? "song" : "untitled");
        EXPECT_EQ(probe.seen, incremental ? "song" : "untitled");
        // The probe is declared after the fixture and is destroyed before it, so it is taken off
        // the event while both still exist.
        gain.GetValueChangedEvent().RemoveListener(&probe);
    }
}

TEST(ModelStateTest, CollectionCountsComeFirstSoThatNewItemsFindTheirValues)
{
    CModelFixture fixture;
    fixture.AddCollection("voices", 5);
    for (int i = 0; i < 5; ++i)
        fixture.AddParam(("voices[" + std::to_string(i) + "]").c_str(), i + 2);
    const CModelState state = StoredState(fixture.model);

    CModelFixture target;
    auto& collection = target.AddCollection("voices", 3);
    for (int i = 0; i < 3; ++i)
        target.AddParam(("voices[" + std::to_string(i) + "]").c_str(), 0);
    // Plays the part of a collection that creates its items when its count changes. Going from 3
    // to 5 adds voices[3] and voices[4] with value 0. Were the parameters applied before the
    // count, these two would not exist yet and would stay at 0 instead of reaching 5 and 6.
    collection.onChange = [&target](int count) {
        for (int i = 3; i < count; ++i)
            target.AddParam(("voices[" + std::to_string(i) + "]").c_str(), 0);
    };
    // Applied through a temporary copy, so the copy has to carry the counts and the parameters
    // too.
    CModelState(state).ApplyToModel(target.model);

    EXPECT_EQ(collection.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const std::string id = "voices[" + std::to_string(i) + "]";
        auto* param = Runtime::GetInterfaceOf<DataModel::Objects::TICaptureParam>(*target.model.GetObject(id.c_str()));
        EXPECT_EQ(param->GetValue(), i + 2) << id;
    }
}

// A collection that keeps another count than the stored one must not make the restore spin.
TEST(ModelStateTest, CollectionCountsAreSetOnceAndClampedToTheirRange)
{
    CModelFixture fixture;
    auto& limited = fixture.AddCollection("limited", 6);
    auto& other = fixture.AddCollection("other", 2);
    auto& negative = fixture.AddCollection("negative", 0);
    CModelState state = StoredState(fixture.model);
    Serialization::CMemDataObject stream;
    Write(state, stream);
    // Replaces the stored counts with ones the model would not give: -4 lies below zero, and
    // "stray" names no collection. Reading and applying must get past both without failing.
    struct CCounts : public virtual Serialization::ISerialize
    {
        bool Serialize(Serialization::IWriteDataStream& out) const override
        {
            const std::pair<const char*, int> entries[] = {
                {"limited.count", 6}, {"negative.count", -4}, {"other.count", 2}, {"stray", 9}};
            out.WriteInt("cCount", 4);
            for (int i = 0; i < 4; ++i) {
                Serialization::TSerializableNamedValue<int> entry;
                entry.name.Assign(entries[i].first);
                entry.value = entries[i].second;
                out.WriteObject(("c" + std::to_string(i)).c_str(), entry);
            }
            return true;
        }
    } counts;
    StateObject(stream)->WriteObject("collectionCounts", counts);
    CModelState read;
    ASSERT_TRUE(stream.ReadObject("state", read));

    // The fields are assigned directly and not through the setter, so setCalls counts just what
    // the apply does.
    limited.count = 1;
    limited.limit = 4;
    other.count = 5;
    negative.count = 3;
    read.ApplyToModel(fixture.model);

    // The stored 6 meets a limit of 4, so the collection still differs from the state after the
    // call. One call must be enough: repeating until the counts agree would never end.
    EXPECT_EQ(limited.GetCount(), 4);
    EXPECT_EQ(limited.setCalls, 1);
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.setCalls, 1);
    // The stored -4 is raised to 0, which replaces the live count of 3.
    EXPECT_EQ(negative.GetCount(), 0);
}

TEST(ModelStateTest, GroupsAndMetadataAreStoredAndAppliedAsNestedStates)
{
    CModelFixture fixture;
    auto& member = fixture.AddParam("member", 3);
    auto* group = new DataModel::Objects::CObjectsGroup();
    // The group refers to the same parameter under another name. Its nested state therefore lists
    // "alias", while the outer state lists "member".
    group->AddObject("alias", fixture.model.GetObject("member"));
    fixture.model.AddObject("group", Serialization::CModelValueSerializerFactory().CreateGroupSerializer(group, true),
                            true);
    Tests::CDictionaryMetadata metadata;
    auto& locked = metadata.AddParam("locked", 1);
    metadata.AddParam("fixed", 5, false);
    auto& owner = fixture.AddParam("owner", 2);
    owner.GetWritableInfo().AdoptMetadata(&metadata, false);

    const CModelState state = StoredState(fixture.model);
    ASSERT_EQ(NamesOf(state.GetGroups()), std::vector<std::string>{"group"});
    EXPECT_EQ(NamesOf(state.GetGroups().front().value.GetParams()), std::vector<std::string>{"alias"});
    // The nested state of an object's metadata is filed under the object's name plus ".meta".
    ASSERT_EQ(NamesOf(state.GetMeta()), std::vector<std::string>{"owner.meta"});
    // Read-only items cannot be restored, so they are not stored.
    EXPECT_EQ(NamesOf(state.GetMeta().front().value.GetParams()), std::vector<std::string>{"locked"});

    Serialization::CMemDataObject stream;
    Write(state, stream);
    member.SetValue(8);
    locked.SetValue(0);
    CModelState read;
    ASSERT_TRUE(stream.ReadObject("state", read));
    read.ApplyToModel(fixture.model);
    EXPECT_EQ(member.GetValue(), 3);
    EXPECT_EQ(locked.GetValue(), 1);
    // The group refers to a parameter held by the same model, so it lets go while both are still
    // alive and does not depend on the order of destruction.
    group->Disconnect();
}

TEST(ModelStateTest, InitialisersRunOnlyForStatesNotFilledUnderTheirFactory)
{
    Tests::CCountingInitFactory factory;
    CModelFixture fixture;
    auto& property = fixture.AddProperty("prop", 4);

    CModelState stored(&factory);
    EXPECT_TRUE(stored.StoreFromModel(fixture.model, nullptr, false));
    // Storing under a factory connects an initialiser to the property but does not run it. The
    // value came from a live model, so applying this same state runs none either.
    EXPECT_EQ(factory.connected, 1);
    stored.ApplyToModel(fixture.model);
    EXPECT_EQ(factory.executed, 0);

    Serialization::CMemDataObject stream;
    Write(stored, stream);
    property.SetValue(Tests::CFakePropertyValue(9));
    CModelState read(&factory);
    ASSERT_TRUE(stream.ReadObject("state", read));
    EXPECT_FALSE(read.IsContextApplied());
    // Taken as a baseline after reading, so the checks below count the runs caused by applying and
    // not any made by the read.
    const int executedByRead = factory.executed;
    EXPECT_TRUE(read.ApplyToModel(fixture.model));
    EXPECT_EQ(factory.executed, executedByRead + 1);
    EXPECT_EQ(Tests::PropertyNumber(property), 4);

    // Applied once, the state does not prepare its values again until its context is reset.
    read.ApplyToModel(fixture.model);
    EXPECT_EQ(factory.executed, executedByRead + 1);
    // Forgets that the values were prepared, so the next apply runs the initialiser again: one run
    // for the first apply, none for the second, one more for the third.
    read.ResetContext();
    read.ApplyToModel(fixture.model);
    EXPECT_EQ(factory.executed, executedByRead + 2);
}

TEST(ModelStateTest, ContextCopyAndClear)
{
    Tests::CCountingInitFactory factory;
    CModelFixture fixture;
    fixture.AddProperty("prop", 4);
    fixture.AddCurve("shape", 2);
    CModelState state(&factory);
    state.StoreFromModel(fixture.model, nullptr, false);
    const int created = factory.created;

    // SetContext returns the factory that was in place before the call. Setting the same one again
    // must not create new initialisers, hence the unchanged count.
    EXPECT_EQ(state.SetContext(&factory), &factory);
    EXPECT_EQ(factory.created, created);
    // The old factory is returned once more, and the initialisers it made are dropped from the
    // stored values.
    EXPECT_EQ(state.SetContext(nullptr), &factory);
    EXPECT_EQ(state.GetProperties().front().GetInitCommand(), nullptr);

    const int liveBefore = Tests::CFakePropertyValue::live;
    {
        // The copy must own its values. Clearing it may not touch the curve in the source state,
        // and the number of live property values must end where it started.
        CModelState copy(state);
        copy.Clear();
        EXPECT_TRUE(copy.GetCurves().empty());
    }
    EXPECT_EQ(Tests::CFakePropertyValue::live, liveBefore);
    ASSERT_NE(state.GetCurves().front().GetValue(), nullptr);
    EXPECT_EQ((*state.GetCurves().front().GetValue())(0), 2);
}

TEST(ModelStateTest, KeepsTheStreamAttributesForThePolicy)
{
    CModelFixture fixture;
    auto& locked = fixture.AddParam("locked_param", 3);
    Tests::CDictionaryMetadata metadata;
    metadata.AddParam("locked", 1, false);
    locked.GetWritableInfo().AdoptMetadata(&metadata, false);

    Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    // The attributes are given to the stream as well as to the store, since the state read back
    // below takes them from its stream.
    Serialization::CMemDataObject stream(&preset);
    Write(StoredState(fixture.model, &preset), stream);
    locked.SetValue(6);

    CModelState read;
    ASSERT_TRUE(stream.ReadObject("state", read));
    EXPECT_STREQ(read.GetAttributes().GetValue("ApplicativeContext"), "Preset");
    read.ApplyToModel(fixture.model);
    // The stored value was 3. Under the preset attribute the locked parameter is left as it is.
    EXPECT_EQ(locked.GetValue(), 6) << "locked objects are not restored from presets";

    // The same locked parameter with no attributes on the stream: 6 is stored, 8 is set, and the
    // apply brings 6 back. The lock alone does not stop a restore, it takes the preset context
    // too.
    Serialization::CMemDataObject undo;
    Write(StoredState(fixture.model), undo);
    locked.SetValue(8);
    CModelState other;
    ASSERT_TRUE(undo.ReadObject("state", other));
    other.ApplyToModel(fixture.model);
    EXPECT_EQ(locked.GetValue(), 6);
}
