/*
 * Checks snapshots that share cells with the snapshot they are based on. The tests write values
 * into one object, build a second on top of it, write again and then look at cell identity,
 * reference counts or the difference between the two. A rewritten value shares the base's cell if
 * it is equal and gets a cell of its own if it is not. The base therefore has to be filled before
 * the second object is written. A small nested state supplies the values for the tests of
 * sub-objects and nested differences.
 */
#include "plugin/IncrementalMemDataObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::Serialization;

namespace {

// A state with a scalar and a nested part, written as a snapshot would be.
struct CIncrementalState : ISerializable
{
    struct CPart : ISerializable
    {
        int gain = 1;
        std::string label = "a";
        bool Serialize(IWriteDataStream& s) const override
        {
            return s.WriteInt("gain", gain) && s.WriteString("label", label.c_str());
        }
        // A value the stream lacks leaves its member alone and the result is still true, so a
        // stream that holds only differences can be read over an existing state.
        bool DeSerialize(IReadDataStream& s) override
        {
            s.ReadInt("gain", &gain);
            char* text = nullptr;
            // The array handed over belongs to the caller and is deleted here; a null pointer is
            // taken as an empty label.
            if (s.ReadString("label", text)) {
                label = text != nullptr ? text : "";
                delete[] text;
            }
            return true;
        }
    };
    double level = 0.5;
    CPart part;
    bool Serialize(IWriteDataStream& s) const override
    {
        return s.WriteDouble("level", level) && s.WriteObject("part", part);
    }
    bool DeSerialize(IReadDataStream& s) override
    {
        s.ReadDouble("level", &level);
        s.ReadObject("part", part);
        return true;
    }
};

} // namespace

TEST(IncrementalMemDataObject, EqualValuesShareTheBaseCells)
{
    CIncrementalMemDataObject a;
    a.WriteInt("x", 3);
    a.WriteString("s", "text");
    CIncrementalMemDataObject b(&a, false, nullptr);
    EXPECT_TRUE(b.IsUnchanged());
    b.WriteInt("x", 3);
    // Writing the same value twice must not take a second reference: the count below is 2, one for
    // each object.
    b.WriteInt("x", 3);
    b.WriteString("s", "text");
    EXPECT_TRUE(b.IsUnchanged());
    EXPECT_EQ(a.FindCell("x"), b.FindCell("x"));
    EXPECT_EQ(2, a.FindCell("x")->GetRefCount());
    b.WriteInt("x", 4);
    EXPECT_FALSE(b.IsUnchanged());
    EXPECT_NE(a.FindCell("x"), b.FindCell("x"));
    EXPECT_EQ(1, a.FindCell("x")->GetRefCount());
}

TEST(IncrementalMemDataObject, UnchangedSubObjectsCostOneReference)
{
    CIncrementalState state;
    CIncrementalMemDataObject a;
    a.WriteObject("state", state);
    CIncrementalMemDataObject b(&a, false, nullptr);
    b.WriteObject("state", state);
    EXPECT_TRUE(b.IsUnchanged());
    EXPECT_EQ(a.FindCell("state"), b.FindCell("state"));

    // Only the innermost value changes, from 1 to 2, yet the cell of the whole "state" object can
    // no longer be shared.
    state.part.gain = 2;
    CIncrementalMemDataObject c(&b, false, nullptr);
    c.WriteObject("state", state);
    EXPECT_FALSE(c.IsUnchanged());
    EXPECT_NE(b.FindCell("state"), c.FindCell("state"));
}

TEST(IncrementalMemDataObject, ReadsOnlyTheKindThatWasWritten)
{
    CIncrementalMemDataObject o;
    o.WriteInt64("big", 7);
    std::int32_t i = 0;
    std::int64_t l = 0;
    EXPECT_FALSE(o.ReadInt("big", &i));
    EXPECT_TRUE(o.ReadInt64("big", &l));
    EXPECT_EQ(7, l);
    EXPECT_FALSE(o.ReadInt("absent", &i));

    o.WriteData("blob", "abcd", 4);
    // Two bytes are too few for the four stored, so the read fails but sets size to the 4 that are
    // needed.
    char small[2];
    std::size_t size = sizeof small;
    EXPECT_FALSE(o.ReadData("blob", small, size));
    EXPECT_EQ(4u, size);
    char* copy = nullptr;
    ASSERT_TRUE(o.ReadData("blob", copy, size));
    EXPECT_EQ(std::string("abcd"), std::string(copy, size));
    delete[] copy;

    o.WriteString("null", nullptr);
    // Starts as a non-null address so that the check can tell a written null from an untouched
    // pointer; it is not dereferenced.
    char* text = reinterpret_cast<char*>(1);
    ASSERT_TRUE(o.ReadString("null", text));
    EXPECT_EQ(nullptr, text);
}

TEST(IncrementalMemDataObject, DifferenceHoldsWhatChangedAndIsIncrementalWhenSomethingWasLeftOut)
{
    CIncrementalMemDataObject a;
    a.WriteInt("x", 1);
    a.WriteInt("y", 1);
    CIncrementalMemDataObject b(&a, false, nullptr);
    b.WriteInt("x", 2);
    b.WriteInt("y", 1);
    b.WriteInt("z", 5);

    CIncrementalMemDataObject forward;
    // x goes from 1 to 2 and z is new, while y is 1 in both. Leaving out y is what makes the
    // result incremental.
    ASSERT_TRUE(a.ComputeDifference(b, forward));
    EXPECT_TRUE(forward.IsIncremental());
    EXPECT_TRUE(forward.HasValue("x"));
    EXPECT_FALSE(forward.HasValue("y"));
    EXPECT_TRUE(forward.HasValue("z"));

    CIncrementalMemDataObject c(&b, false, nullptr);
    c.WriteInt("x", 3);
    c.WriteInt("y", 3);
    c.WriteInt("z", 3);
    CIncrementalMemDataObject all;
    ASSERT_TRUE(b.ComputeDifference(c, all));
    EXPECT_FALSE(all.IsIncremental());
    EXPECT_EQ(3, all.GetCount());

    CIncrementalMemDataObject unrelated;
    // c is based on b and not directly on a, so no difference is formed and the target stays
    // empty.
    EXPECT_FALSE(a.ComputeDifference(c, unrelated));
    EXPECT_EQ(0, unrelated.GetCount());
}

TEST(IncrementalMemDataObject, NestedDifferenceRestoresOnlyTheChangedValue)
{
    CIncrementalState state;
    CIncrementalMemDataObject a;
    a.WriteObject("state", state);
    state.part.label = "b";
    CIncrementalMemDataObject b(&a, false, nullptr);
    b.WriteObject("state", state);

    CIncrementalMemDataObject back;
    ASSERT_TRUE(b.ComputeDifference(a, back));
    CIncrementalState target;
    // Values that neither snapshot holds show which members the difference touches: label goes
    // back to "a", while gain and level keep 9.
    target.level = 9;
    target.part.gain = 9;
    target.part.label = "z";
    ASSERT_TRUE(back.ReadObject("state", target));
    EXPECT_EQ("a", target.part.label);
    EXPECT_EQ(9, target.part.gain);
    EXPECT_EQ(9, target.level);
}

TEST(IncrementalMemDataObject, CellsOutliveTheSnapshotThatMadeThem)
{
    auto* a = new CIncrementalMemDataObject;
    a->WriteString("s", "kept");
    CIncrementalMemDataObject b(a, false, nullptr);
    b.WriteString("s", "kept");
    // The link has to go before a is deleted, or b would still point to it. The cell itself lives
    // on through the reference that b holds.
    b.SetBase(nullptr);
    delete a;
    char* text = nullptr;
    ASSERT_TRUE(b.ReadString("s", text));
    EXPECT_STREQ("kept", text);
    delete[] text;
}
