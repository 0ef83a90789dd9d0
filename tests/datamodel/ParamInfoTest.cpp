/*
 * Checks how a parameter description turns values into text and into positions, and who owns the
 * two helper objects it uses for this. The mapper is tested alone first, then through descriptions
 * that are built, changed, copied and assigned. Several tests attach a listener and count
 * notifications, so their expected counts depend on the order of the setter calls. Ownership shows
 * through a flag that a test mapper sets in its destructor.
 */
#include "datamodel/ParamInfo.h"
#include "datamodel/LinearPositionMapper.h"

#include "datamodel/FakeMetadata.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using Tessik::DataModel::Objects::CLinearPositionMapper;
using Tessik::DataModel::Objects::CParamInfo;
using Tessik::DataModel::Objects::CParamValueToText;
using Tessik::DataModel::Objects::IConstParamInfo;
using Tessik::DataModel::Objects::IParamPositionMapper;
using Tessik::Tests::CScopedListener;

namespace {

std::string Format(const IConstParamInfo& info, double value)
{
    // The text comes back as an array that the caller owns, so it is copied into a string and
    // released with delete[].
    char* text = Tessik::DataModel::Objects::FormatValue(info, value);
    std::string result(text);
    delete[] text;
    return result;
}

// Records whether it was deleted, to check who owns it.
class CTrackedMapper : public CLinearPositionMapper
{
public:
    explicit CTrackedMapper(bool& deleted) : CLinearPositionMapper(2, 0, 100), m_deleted(deleted) {}
    ~CTrackedMapper() override { m_deleted = true; }

private:
    bool& m_deleted;
};

} // namespace

// Type 2 maps straight: 2.5 in 0..10 is at 0.25, and 15 is at 1.5 because nothing is clamped. Type
// 1 also rounds the value, halves away from zero, so 2.5 becomes 3 and lands at 0.3. Types 0 and 3
// snap to one end; for type 0 the midpoint goes to the lower one, so 0.5 gives 0 and 0.51 gives 1.
// With equal limits a value maps by its distance from the minimum, 7 - 5 = 2, and a position gives
// back the minimum.
TEST(LinearPositionMapper, SnapsByKindWithoutClamping)
{
    struct
    {
        int type;
        double min, max;
        double value, position;        // ValueToPosition(value) == position
        double atPosition, valueThere; // PositionToValue(atPosition) == valueThere
    } const cases[] = {
        {2, 0, 10, 2.5, 0.25, 0.25, 2.5},
        {2, 0, 10, 15, 1.5, -0.5, -5},
        {7, 0, 10, 15, 1.5, 1.2, 12},
        {1, 0, 10, 2.5, 0.3, 0.25, 3},
        {1, 0, 10, -2.5, -0.3, -0.25, -3},
        {1, 0, 10, 14, 1.4, 2, 20},
        {0, 0, 1, 0.7, 1, 0.5, 0},
        {0, 0, 1, 0.5, 0, 0.51, 1},
        {3, -1, 1, 0.1, 1, 0.49, -1},
        {2, 5, 5, 5, 0, 0.7, 5},
        {2, 5, 5, 7, 2, 3, 5},
    };
    for (const auto& c : cases) {
        const CLinearPositionMapper mapper(c.type, c.min, c.max);
        EXPECT_DOUBLE_EQ(mapper.ValueToPosition(c.value), c.position) << c.type << " " << c.value;
        EXPECT_DOUBLE_EQ(mapper.PositionToValue(c.atPosition), c.valueThere) << c.type << " " << c.atPosition;
    }
    // An undefined range maps through a unit range instead of dividing by NaN.
    const CLinearPositionMapper undefined(2, 0, std::nan(""));
    EXPECT_EQ(undefined.ValueToPosition(3), 3);
}

TEST(ParamInfo, DefaultConverterFollowsTheKind)
{
    // Types 0, 1 and 3 print whole numbers, while type 2 and the unlisted 9 print two decimals. A
    // unit follows after a space.
    EXPECT_EQ(Format(CParamInfo(2, 0, 1), 0.5), "0.50");
    EXPECT_EQ(Format(CParamInfo(1, 0, 10), 2), "2");
    EXPECT_EQ(Format(CParamInfo(0, 0, 1), 1), "1");
    EXPECT_EQ(Format(CParamInfo(3, 0, 1), 0), "0");
    EXPECT_EQ(Format(CParamInfo(9, 0, 1), 0.5), "0.50");
    EXPECT_EQ(Format(CParamInfo(2, 0, 1, 0, "gain", "dB"), 3), "3.00 dB");

    CParamInfo frequency(2, 20, 20000, 1000, "freq", "Hz", nullptr, new CParamValueToText("%.2f", true, "{value}"));
    EXPECT_EQ(Format(frequency, 1500), "1.50k Hz");
    frequency.SetUnit("");
    EXPECT_EQ(Format(frequency, 1500), "1.50k");
}

TEST(ParamInfo, NumbersNotifyOnlyOnChangeTextsAndObjectsAlways)
{
    CParamInfo info(2, 0, 10, 5, "p", "dB");
    CScopedListener changed(info.GetInfoChangedEvent());
    info.SetMin(0);
    info.SetMax(10);
    info.SetDefault(5);
    info.SetType(2);
    EXPECT_EQ(changed.count, 0);
    info.SetUnit("dB");
    EXPECT_EQ(changed.count, 1);
    info.SetMin(1);
    info.SetMax(11);
    info.SetDefault(6);
    info.SetType(1);
    EXPECT_EQ(changed.count, 5);
    // Putting back the object that is already installed still notifies, and must not delete it:
    // the last check formats with it.
    info.SetValueToText(info.GetValueToText(), true);
    info.SetPositionMapper(info.GetPositionMapper(), false);
    EXPECT_EQ(changed.count, 7);
    // The type is 1 by now, but the converter picked for type 2 at construction is still in place,
    // hence two decimals.
    EXPECT_EQ(Format(info, 2), "2.00 dB");
}

TEST(ParamInfo, TheBuiltInMapperFollowsTypeAndRange)
{
    CParamInfo info;
    EXPECT_EQ(info.GetPositionMapper()->ValueToPosition(0), 0);
    info.SetMax(10);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(5), 0.5);
    info.SetMin(-10);
    // (5 + 10) / 20 = 0.75, so both new limits have reached the mapper.
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(5), 0.75);
    info.SetType(0);
    EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(0.5), 1);
}

TEST(ParamInfo, CopiesHoldIndependentClonesOfConverterAndMapper)
{
    CParamInfo original(2, 0, 10, 3, "p", "u", "c");
    const IConstParamInfo& asInterface = original;
    CParamInfo copies[] = {CParamInfo(original), CParamInfo(asInterface)};
    for (CParamInfo& copy : copies) {
        EXPECT_NE(copy.GetValueToText(), original.GetValueToText());
        EXPECT_NE(copy.GetPositionMapper(), original.GetPositionMapper());
        EXPECT_STREQ(copy.GetUnit(), "u");
        EXPECT_EQ(copy.GetDefault(), 3);
        // The copy holds a clone of the original's linear mapper, which keeps the range it had.
        copy.SetMax(20);
        // 5 / 10 = 0.5; a mapper that followed the new maximum of 20 would give 0.25.
        EXPECT_DOUBLE_EQ(copy.GetPositionMapper()->ValueToPosition(5), 0.5);
    }

    CParamInfo target;
    CScopedListener changed(target.GetInfoChangedEvent());
    target.CopyFrom(asInterface);
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(target.GetName(), "p");
    EXPECT_EQ(target.GetMax(), 10);
    target.SetMax(20);
    EXPECT_DOUBLE_EQ(target.GetPositionMapper()->ValueToPosition(5), 0.5);
}

TEST(ParamInfo, AssignParamLeavesTheMetadata)
{
    Tessik::Tests::CFakeMetadata mine(1), theirs(2);
    CParamInfo target(2, 0, 1, 0, "a", nullptr, nullptr, nullptr, nullptr, &mine);
    CParamInfo source(1, 0, 5, 2, "b", "s", nullptr, nullptr, nullptr, &theirs);
    CScopedListener changed(target.GetInfoChangedEvent());
    target.AssignParam(source);
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(target.GetName(), "b");
    EXPECT_EQ(target.GetType(), 1);
    EXPECT_EQ(target.GetMax(), 5);
    // The tag tells whose metadata the target holds: AssignParam keeps the target's own, the plain
    // assignment below takes that of the source.
    EXPECT_EQ(Tessik::Tests::CFakeMetadata::TagOf(target.GetMetadata()), 1);
    target = source;
    EXPECT_EQ(Tessik::Tests::CFakeMetadata::TagOf(target.GetMetadata()), 2);
}

TEST(ParamInfo, InstalledObjectsAreDeletedOnlyWhenOwned)
{
    bool ownedDeleted = false;
    bool borrowedDeleted = false;
    auto* borrowed = new CTrackedMapper(borrowedDeleted);
    {
        CParamInfo info(2, 0, 10, 0, nullptr, nullptr, nullptr, nullptr, new CTrackedMapper(ownedDeleted));
        EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(50), 0.5);
        // The installed mapper keeps its own range.
        info.SetMax(1000);
        EXPECT_DOUBLE_EQ(info.GetPositionMapper()->ValueToPosition(50), 0.5);
        info.SetPositionMapper(borrowed, false);
        // Replacing an owned mapper deletes it at once, while the description is still alive.
        EXPECT_TRUE(ownedDeleted);
    }
    EXPECT_FALSE(borrowedDeleted);
    // Installed as not owned, this mapper outlives the description and is left for the test to
    // delete.
    delete borrowed;
}
