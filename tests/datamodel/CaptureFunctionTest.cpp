/*
 * Tests capture objects whose value is a whole function: of one variable for CCaptureCurve, of two
 * for CCaptureSurface. A constructor takes a function by pointer with an ownership flag, while
 * SetValue stores a copy of what it is given. Changes are judged by object and not by content, so
 * an equal function still notifies.
 */
#include "datamodel/CaptureCurve.h"

#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Tessik::DataModel::Objects::CCaptureCurve;
using Tessik::DataModel::Objects::CCaptureSurface;
using Tessik::Math::CConstantBinaryFunction;
using Tessik::Math::CConstantFunction;
using Tessik::Tests::CScopedListener;

TEST(CaptureCurve, StartsAsIdentityOrWithTheAdoptedFunction)
{
    CCaptureCurve identity;
    EXPECT_EQ(identity.GetValue()(3.5), 3.5);

    auto* owned = new CConstantFunction(2);
    CCaptureCurve adopted(owned, true);
    EXPECT_EQ(&adopted.GetValue(), owned);

    const CConstantFunction borrowed(7);
    {
        CCaptureCurve curve(&borrowed, false);
        EXPECT_EQ(curve.GetValue()(0), 7);
    }
    EXPECT_EQ(borrowed(0), 7);
}

TEST(CaptureCurve, AnyOtherObjectIsAChangeAndItsOwnValueIsNot)
{
    CCaptureCurve curve;
    CScopedListener changed(curve.GetValueChangedEvent());
    const CConstantFunction one(1);
    curve.SetValue(one);
    // The temporary dies at the end of this statement, so the curve must keep a copy. It equals
    // the stored constant 1 and still counts as the second change.
    curve.SetValue(CConstantFunction(1));
    EXPECT_EQ(changed.count, 2);
    EXPECT_NE(&curve.GetValue(), &one);
    // The curve must recognise its own function here; replacing it could free the object that is
    // being copied.
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(curve.GetValue()(0), 1);
}

TEST(CaptureCurve, TextIsTheDescriptionNameAndCannotBeSet)
{
    CCaptureCurve curve;
    curve.GetWritableInfo().SetName("Instant Spectrum");
    // The text is a new array that the caller must free with delete[].
    std::unique_ptr<char[]> text(curve.GetValueAsText());
    EXPECT_STREQ(text.get(), "Instant Spectrum");
    EXPECT_FALSE(curve.SetValueAsText("2"));
    EXPECT_EQ(curve.GetValue()(5), 5);

    CCaptureSurface surface;
    EXPECT_FALSE(surface.SetValueAsText("2"));
    std::unique_ptr<char[]> empty(surface.GetValueAsText());
    EXPECT_STREQ(empty.get(), "");
}

TEST(CaptureSurface, StartsFlatOrWithTheAdoptedSurface)
{
    CCaptureSurface flat;
    EXPECT_EQ(flat.GetValue()(1, 2), 0);
    CCaptureSurface adopted(new CConstantBinaryFunction(3), true);
    EXPECT_EQ(adopted.GetValue()(1, 2), 3);
    CScopedListener changed(adopted.GetValueChangedEvent());
    adopted.SetValue(CConstantBinaryFunction(3));
    EXPECT_EQ(changed.count, 1);
}
