/*
 * Tests a group that collects members under aliases and can be captured as if it were one object.
 * The group listens to its members and counts the captured ones; its own begin event is raised
 * when that count leaves zero and its end event when it returns there, so overlapping gestures
 * look like one. The last tests save member values under their aliases to an in-memory data object
 * and read them back.
 */
#include "datamodel/ObjectsGroup.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/ModelValueSerializerFactory.h"
#include "datamodel/ObjectsValues.h"
#include "datamodel/ReferenceObject.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::CObjectsGroup;
using DataModel::Objects::CParamInfo;

namespace {

struct CGroupCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// A member: a parameter and its dynamic object, as a skin model keeps them.
struct CMember
{
    // Declared before the object that exposes it, so the parameter is destroyed after it.
    CCaptureParam param;
    std::unique_ptr<Runtime::CDynamicObject> object;
    explicit CMember(double value = 0)
    {
        // Range 0 to 100 with default 5; the default matters when a read finds no stored value.
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 100, 5));
        param.SetValue(value);
        // The parameter remains a member of this struct, so the object must not take over its
        // deletion.
        object.reset(Serialization::CModelValueSerializerFactory().CreateParamSerializer(&param, false));
    }
};

// Answers only its value-changed event, or only its capture state.
struct CPartialMember
{
    CCaptureParam param;
    Runtime::CDynamicObject object;
    explicit CPartialMember(bool captureOnly)
    {
        if (captureOnly)
            object.AddTypedInterface<Core::IConstCapture>(&param, false);
        else
            object.AddTypedInterface<Core::IValueChangedEventProvider>(&param, false);
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 100, 0));
    }
};

struct CGroupEvents
{
    // Separate counters, so that a test can tell which of the group's three events was raised.
    CGroupCounter value, begin, end;
    explicit CGroupEvents(CObjectsGroup& group)
    {
        group.GetValueChangedEvent().AddListener(value);
        group.GetBeginCaptureEvent().AddListener(begin);
        group.GetEndCaptureEvent().AddListener(end);
    }
};

} // namespace

TEST(ObjectsGroup, CountsCapturedMembersAndAnnouncesTheGroupsGestureOnce)
{
    CMember a, b;
    CObjectsGroup group;
    CGroupEvents events(group);
    ASSERT_TRUE(group.AddObject("a", a.object.get()));
    ASSERT_TRUE(group.AddObject("b", b.object.get()));
    EXPECT_FALSE(group.AddObject("a", b.object.get())) << "an alias is taken once";
    EXPECT_EQ(events.value.count, 0) << "adding members is no value change";

    a.param.BeginCapture();
    // The count goes from 1 to 2 here, which raises no second begin.
    b.param.BeginCapture();
    EXPECT_EQ(events.begin.count, 1);
    a.param.EndCapture();
    // One member is still captured, so the group's gesture goes on.
    EXPECT_EQ(events.end.count, 0);
    b.param.EndCapture();
    EXPECT_EQ(events.end.count, 1);
    EXPECT_FALSE(group.IsCaptured());

    // The group passes the call on to its members, whose own begin events then come back to it and
    // move the count.
    group.BeginCapture();
    EXPECT_TRUE(a.param.IsCaptured());
    EXPECT_TRUE(b.param.IsCaptured());
    EXPECT_EQ(events.begin.count, 2) << "one notice however many members";
    group.EndCapture();
    EXPECT_EQ(events.end.count, 2);

    a.param.SetValue(42);
    EXPECT_EQ(events.value.count, 1);
}

TEST(ObjectsGroup, MembershipChangesMoveTheCount)
{
    CMember a, b;
    CObjectsGroup group;
    CGroupEvents events(group);
    a.param.BeginCapture();
    group.AddObject("a", a.object.get());
    EXPECT_EQ(events.begin.count, 1) << "an already captured member starts the group's capture";
    // This member is not captured, so the count stays at 1 until the other one is removed.
    group.AddObject("b", b.object.get());
    group.RemoveObject("a");
    EXPECT_EQ(events.end.count, 1) << "removing the only captured member ends it";
    // Its capture was already taken off the count on removal; counting this end as well would take
    // the count below zero.
    a.param.EndCapture();
    a.param.SetValue(9);
    EXPECT_EQ(events.end.count, 1);
    EXPECT_EQ(events.value.count, 0) << "a removed member no longer reaches the group";

    b.param.BeginCapture();
    group.Disconnect();
    // Disconnect drops a member that is still captured, which ends the group's capture just as
    // removing it would.
    EXPECT_EQ(events.end.count, 2);
    EXPECT_EQ(group.GetObjects().GetObject("b"), nullptr);
    EXPECT_TRUE(group.AddObject("b", b.object.get())) << "the group keeps working after Disconnect";
    // The member was still captured when it was added again, so its gesture is finished here.
    b.param.EndCapture();
}

TEST(ObjectsGroup, MembersWithOneInterfaceContributeOnlyThat)
{
    CPartialMember valuesOnly(false), captureOnly(true);
    CObjectsGroup group;
    CGroupEvents events(group);
    group.AddObject("v", &valuesOnly.object);
    group.AddObject("c", &captureOnly.object);
    valuesOnly.param.SetValue(3);
    valuesOnly.param.BeginCapture();
    captureOnly.param.SetValue(4);
    captureOnly.param.BeginCapture();
    // Both parameters changed, but only the one exposing the value event is heard.
    EXPECT_EQ(events.value.count, 1);
    // Likewise only the member exposing its capture state moves the count.
    EXPECT_EQ(events.begin.count, 1);
    group.BeginCapture();
    EXPECT_EQ(events.begin.count, 1) << "members without a writable capture are not asked";
    valuesOnly.param.EndCapture();
    captureOnly.param.EndCapture();
    EXPECT_EQ(events.end.count, 1);
}

TEST(ObjectsGroup, ContentIsSavedUnderAliasesAndReadBackWhateverTheMembersReport)
{
    CMember a(10), b(20);
    CCaptureString title("old");
    std::unique_ptr<Runtime::CDynamicObject> titleObject(
        Serialization::CModelValueSerializerFactory().CreateStringSerializer(&title, false));
    CObjectsGroup group;
    group.AddObject("first", a.object.get());
    group.AddObject("second", b.object.get());
    group.AddObject("title", titleObject.get());

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(DataModel::Objects::CObjectsGroupContentSerializer(group, nullptr).Serialize(stream));
    double stored = 0;
    EXPECT_TRUE(stream.ReadDouble("second", &stored));
    EXPECT_EQ(stored, 20);

    // The members are moved away from their saved values, so that only a real read can bring those
    // back.
    a.param.SetValue(1);
    title.SetValue("new");
    stream.RemoveValue("second");
    // The value 2 differs from both the saved 20 and the default 5, so the final check shows which
    // of them was applied.
    b.param.SetValue(2);
    DataModel::Objects::CObjectsGroupContentDeSerializer reader(group, nullptr);
    EXPECT_FALSE(reader.WasRead());
    EXPECT_TRUE(reader.DeSerialize(stream)) << "success although one member failed";
    EXPECT_TRUE(reader.WasRead());
    EXPECT_EQ(a.param.GetValue(), 10);
    EXPECT_STREQ(title.GetValue(), "old");
    EXPECT_EQ(b.param.GetValue(), 5) << "a full read resets a missing member to its default";
}

TEST(ObjectsValues, NothingToWalkIsSuccessAndReferenceObjectsNeedTheirItem)
{
    Runtime::CDynamicObjectsDictionary empty;
    Serialization::CMemDataObject stream;
    // With no members, a missing context passed as null does no harm to either direction.
    EXPECT_TRUE(Serialization::WriteObjectsValues(stream, empty, nullptr));
    EXPECT_TRUE(Serialization::ReadObjectsValues(stream, empty, nullptr));

    CMember plain;
    // This description has no metadata that could mark it as a reference; a null description gets
    // the same answer.
    EXPECT_FALSE(Serialization::IsReferenceObject(&plain.param.GetInfo()));
    EXPECT_FALSE(Serialization::IsReferenceObject(nullptr));
}
