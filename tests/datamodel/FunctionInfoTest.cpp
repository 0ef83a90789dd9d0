/*
 * Checks how curve and surface descriptions choose their default function. Until a default is set
 * explicitly it is flat and takes its height from the default of the value axis, which is Y for a
 * curve and Z for a surface. The tests change axes, set defaults and copy descriptions, then
 * evaluate the default at some point, while a scoped listener counts the change events.
 */
#include "datamodel/CurveInfo.h"
#include "datamodel/SurfaceInfo.h"

#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

using Tessik::DataModel::Objects::CCurveInfo;
using Tessik::DataModel::Objects::CParamInfo;
using Tessik::DataModel::Objects::CSurfaceInfo;
using Tessik::DataModel::Objects::IConstCurveInfo;
using Tessik::Math::CConstantBinaryFunction;
using Tessik::Math::CConstantFunction;
using Tessik::Tests::CScopedListener;

namespace {

// Axes made here differ only in their default, so the height of a flat default tells which axis it
// came from.
CParamInfo AxisWithDefault(double value)
{
    return CParamInfo(2, -10, 10, value);
}

} // namespace

TEST(CurveInfo, TheFlatDefaultFollowsTheValueAxis)
{
    CCurveInfo info;
    EXPECT_EQ(info.GetDefault()(3), 0);
    EXPECT_EQ(info.GetXInfo().GetType(), 2);
    CScopedListener changed(info.GetInfoChangedEvent());
    info.SetYInfo(AxisWithDefault(2));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(info.GetDefault()(-7), 2);
    // The X axis does not give the default.
    info.SetXInfo(AxisWithDefault(5));
    EXPECT_EQ(info.GetDefault()(0), 2);
    EXPECT_EQ(changed.count, 2);
}

TEST(CurveInfo, AnExplicitDefaultNoLongerFollowsTheAxes)
{
    CCurveInfo info;
    CScopedListener changed(info.GetInfoChangedEvent());
    info.SetDefault(CConstantFunction(4));
    EXPECT_EQ(changed.count, 1);
    // The axis change is still announced, although the default stays at 4 instead of moving to 2.
    info.SetYInfo(AxisWithDefault(2));
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(info.GetDefault()(0), 4);
}

TEST(CurveInfo, CopyFromNotifiesOnceAndFixesTheDefault)
{
    CCurveInfo source("spectrum", "dB over Hz", AxisWithDefault(1), AxisWithDefault(3));
    CCurveInfo target;
    CScopedListener changed(target.GetInfoChangedEvent());
    // Name, axes and default all change in this call, yet the listener hears of it once.
    target.CopyFrom(static_cast<const IConstCurveInfo&>(source));
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(target.GetName(), "spectrum");
    EXPECT_EQ(target.GetXInfo().GetDefault(), 1);
    EXPECT_EQ(target.GetDefault()(0), 3);
    // The copied default is explicit now.
    target.SetYInfo(AxisWithDefault(-1));
    EXPECT_EQ(target.GetDefault()(0), 3);
    EXPECT_EQ(changed.count, 2);

    // Copying a description onto itself keeps its default valid.
    source.CopyFrom(static_cast<const IConstCurveInfo&>(source));
    EXPECT_EQ(source.GetDefault()(0), 3);
}

TEST(CurveInfo, CopyConstructionKeepsAFlatDefaultFlat)
{
    CCurveInfo original(nullptr, nullptr, AxisWithDefault(0), AxisWithDefault(2));
    CCurveInfo copy(original);
    // Building from the interface takes the default over as an explicit one, so it stays at 2
    // below, while the plain copy remains flat and follows its Y axis to 6.
    CCurveInfo fromInterface(static_cast<const IConstCurveInfo&>(original));
    copy.SetYInfo(AxisWithDefault(6));
    fromInterface.SetYInfo(AxisWithDefault(6));
    EXPECT_EQ(copy.GetDefault()(0), 6);
    EXPECT_EQ(fromInterface.GetDefault()(0), 2);

    original.SetDefault(CConstantFunction(9));
    // An explicit default survives plain copying as well: the new Y axis with 1 does not displace
    // the 9.
    CCurveInfo explicitCopy(original);
    explicitCopy.SetYInfo(AxisWithDefault(1));
    EXPECT_EQ(explicitCopy.GetDefault()(0), 9);
}

TEST(SurfaceInfo, TheValueAxisIsZ)
{
    CSurfaceInfo info;
    EXPECT_EQ(info.GetDefault()(1, 2), 0);
    info.SetZInfo(AxisWithDefault(5));
    // Y is set after Z on purpose: if the last axis set gave the default, the result would be 1
    // and not 5.
    info.SetYInfo(AxisWithDefault(1));
    EXPECT_EQ(info.GetDefault()(3, 4), 5);

    CSurfaceInfo copy(info);
    CScopedListener changed(copy.GetInfoChangedEvent());
    copy.CopyFrom(static_cast<const Tessik::DataModel::Objects::IConstSurfaceInfo&>(info));
    EXPECT_EQ(changed.count, 1);
    copy.SetDefault(CConstantBinaryFunction(-2));
    copy.SetZInfo(AxisWithDefault(8));
    EXPECT_EQ(copy.GetDefault()(0, 0), -2);
    // One event each for the copy, the explicit default and the Z axis.
    EXPECT_EQ(changed.count, 3);
}
