/*
 * Tests how a skin model watches and stores the values of objects registered as persistent. Their
 * changes must fire the state event, and for some registrations the tracked event as well, until
 * the model is disconnected or the object removed. The later tests write the values to a stream or
 * a state object and read them back, completely or incrementally, and check that loading switches
 * an enabled model off meanwhile.
 */
#include "skin/parser/SkinModel.h"

#include "datamodel/Listeners.h"
#include "datamodel/ModelFixture.h"
#include "datamodel/proxies/SharedMetadata.h"
#include "serialization/MemDataObject.h"
#include "skin/parser/SkinModelCollections.h"
#include "skin/parser/SkinModelFixture.h"

#include <gtest/gtest.h>

using namespace Tessik;
using namespace Tessik::DataModel::Objects;
using Tests::CScopedListener;
using Tests::CSkinModelFixture;

namespace {

// Has a count but no items. SetCount notifies on each call, even when the value stays the same.
class CCountedCollection : public virtual DataModel::ICollection,
                           public virtual AppEngine::ICollectionChangedEventProvider
{
public:
    int GetCount() const override { return count; }
    void SetCount(int value) override
    {
        count = value;
        changed.Notify();
    }
    void Disconnect() override {}
    Core::IEventProvider& GetChangedEvent() const override { return changed; }

    int count = 0;
    // Mutable because the const getter hands out a non-const reference to it.
    mutable Core::CEventProvider changed;
};

// Two params a and b, exposed and persistent.
struct CPersistentModel
{
    CPersistentModel()
    {
        for (CCaptureParam* param : {&a, &b})
            param->GetWritableInfo().SetMax(1);
        f.model.ExposeParam("a", &a, nullptr, 0);
        f.model.ExposeParam("b", &b, nullptr, 0);
        // The last argument selects the tracked event: changes of a fire the state event alone,
        // changes of b fire both.
        f.model.RegisterPersistentObject("a", nullptr, false);
        f.model.RegisterPersistentObject("b", nullptr, true);
    }

    // The parameters are declared before the fixture, so the model that refers to them is
    // destroyed first.
    CCaptureParam a;
    CCaptureParam b;
    CSkinModelFixture f;
};

} // namespace

TEST(SkinModelState, ValueChangesOfPersistentObjectsFireTheStateEvents)
{
    CPersistentModel m;
    CScopedListener state(m.f.model.GetStateChangedEvent());
    CScopedListener tracked(m.f.model.GetTrackedStateChangedEvent());
    m.a.SetValue(0.5);
    EXPECT_EQ(state.count, 1);
    EXPECT_EQ(tracked.count, 0);
    m.b.SetValue(0.5);
    EXPECT_EQ(state.count, 2);
    EXPECT_EQ(tracked.count, 1);

    // A second registration under the same identifier changes nothing.
    EXPECT_FALSE(m.f.model.RegisterPersistentObject("a", nullptr, true));
    EXPECT_FALSE(m.f.model.RegisterPersistentObject("missing", nullptr, true));
    // The refused registration asked for tracking; the tracked count staying at 1 shows that a did
    // not become tracked.
    m.a.SetValue(0.25);
    EXPECT_EQ(state.count, 3);
    EXPECT_EQ(tracked.count, 1);

    // Disconnected, nothing is heard any more.
    m.f.model.Disconnect();
    m.a.SetValue(0.75);
    m.b.SetValue(0.75);
    EXPECT_EQ(state.count, 3);
}

TEST(SkinModelState, RemovingAPersistentObjectUnhooksIt)
{
    CPersistentModel m;
    CScopedListener state(m.f.model.GetStateChangedEvent());
    m.f.model.RemoveObject("a");
    m.a.SetValue(0.5);
    EXPECT_EQ(state.count, 0);
    EXPECT_EQ(m.f.model.GetPersistentObjects().GetObject("a"), nullptr);
    // Removing an identifier that is already gone must be tolerated.
    m.f.model.RemoveObject("a");
}

TEST(SkinModelState, CollectionCountsAndMetadataEntriesChangeTheState)
{
    // The exposed objects are declared before the model and so outlive it.
    CCountedCollection items;
    CMTSharedMetadata metadata;
    metadata.AddString("color", CStringInfo("Color", nullptr, "red"));
    CCaptureString title("t");
    title.GetWritableInfo().SetMetadata(&metadata);
    CSkinModelFixture f;
    ASSERT_TRUE(f.model.ExposeCollection("items", &items, nullptr, 0));
    ASSERT_TRUE(f.model.ExposeString("title", &title, nullptr, 0));
    ASSERT_TRUE(f.model.RegisterPersistentObject("items", nullptr, false));
    ASSERT_TRUE(f.model.RegisterPersistentObject("title", nullptr, true));
    CScopedListener state(f.model.GetStateChangedEvent());
    CScopedListener tracked(f.model.GetTrackedStateChangedEvent());
    items.SetCount(3);
    EXPECT_EQ(state.count, 1);

    // Only "title" was registered, yet its metadata entry is watched too, and with the same
    // tracking.
    auto* color = f.FindAs<TICaptureString>("title.meta.color");
    ASSERT_NE(color, nullptr);
    color->SetValue("blue");
    EXPECT_EQ(state.count, 2);
    EXPECT_EQ(tracked.count, 1);

    f.model.Disconnect();
    color->SetValue("green");
    items.SetCount(4);
    EXPECT_EQ(state.count, 2);
}

TEST(SkinModelState, TheStateIsWrittenAndReadAsState)
{
    CPersistentModel source;
    source.a.SetValue(0.25);
    source.b.SetValue(0.75);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(source.f.model.Serialize(stream));

    CPersistentModel target;
    EXPECT_TRUE(target.f.model.DeSerialize(stream));
    EXPECT_EQ(target.a.GetValue(), 0.25);
    EXPECT_EQ(target.b.GetValue(), 0.75);

    // A complete stream without "state" fails and returns the persistent objects to their defaults.
    Serialization::CMemDataObject empty;
    target.a.SetValue(0.5);
    EXPECT_FALSE(target.f.model.DeSerialize(empty));
    EXPECT_EQ(target.a.GetValue(), target.a.GetInfo().GetDefault());
}

TEST(SkinModelState, AnIncrementalReadChangesOnlyWhatTheStreamHolds)
{
    CCaptureParam onlyA;
    onlyA.GetWritableInfo().SetMax(1);
    onlyA.SetValue(0.125);
    // The writing model holds nothing but a, so the stream has no value for b.
    Serialization::CMemDataObject stream;
    {
        CSkinModelFixture f;
        f.model.ExposeParam("a", &onlyA, nullptr, 0);
        f.model.RegisterPersistentObject("a", nullptr, false);
        ASSERT_TRUE(f.model.Serialize(stream));
    }
    CPersistentModel target;
    target.b.SetValue(0.5);
    // The wrapper makes the read incremental, so b, absent from the stream, keeps its 0.5 instead
    // of returning to its default.
    Tests::CIncrementalReader incremental(stream);
    EXPECT_TRUE(target.f.model.DeSerialize(incremental));
    EXPECT_EQ(target.a.GetValue(), 0.125);
    EXPECT_EQ(target.b.GetValue(), 0.5);
}

TEST(SkinModelState, LoadingDisablesAnEnabledModelMeanwhile)
{
    for (const bool enabled : {true, false}) {
        CPersistentModel m;
        m.a.SetValue(0.5);
        AppEngine::CModelState state;
        EXPECT_TRUE(m.f.model.SaveState(state, nullptr, false));
        m.a.SetValue(0);
        // Done before the listener is attached, so that this change is not counted.
        m.f.model.Enable(enabled);
        CScopedListener changes(m.f.model.GetEnableChangedEvent());
        EXPECT_TRUE(m.f.model.LoadState(state));
        EXPECT_EQ(m.a.GetValue(), 0.5);
        // An enabled model is switched off and on again, two events; a disabled one is left as it
        // is and fires none.
        EXPECT_EQ(changes.count, enabled ? 2 : 0);
        EXPECT_EQ(m.f.model.IsEnabled(), enabled);
    }
}
