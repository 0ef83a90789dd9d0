/*
 * Checks the two-way link between parameters: a change on one side is converted and written to the
 * other, and the echo must die out. Enabling the link, or completing it with a missing parameter,
 * aligns the second parameter with the first. The constructor takes the second parameter before
 * the first, so swapped arguments would reverse the alignment. Modes alter the conversion, and
 * begin and end of gestures travel separately from values.
 */
#include "datamodel/CaptureParamConnection.h"

#include "datamodel/Listeners.h"
#include "datamodel/ParamFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tessik::DataModel::Objects;
using Tessik::Tests::CScopedListener;
using Tessik::Tests::CValueRecorder;
using Tessik::Tests::MakeParam;

TEST(ParamConnection, EachSideFollowsTheOtherAndTheEchoStops)
{
    auto first = MakeParam(0, 1, 0.3);
    auto second = MakeParam(0, 1, 0.9);
    CCaptureParamConnection connection(second.get(), first.get());
    CScopedListener enableChanged(connection.GetEnableChangedEvent());
    connection.Enable(true);
    EXPECT_EQ(second->GetValue(), 0.3);
    EXPECT_EQ(enableChanged.count, 1);
    // The recorders start after the alignment, so they see just the one write on each side.
    CValueRecorder firstWrites(*first);
    CValueRecorder secondWrites(*second);
    second->SetValue(0.6);
    EXPECT_EQ(first->GetValue(), 0.6);
    EXPECT_EQ(firstWrites.values.size(), 1u);
    EXPECT_EQ(secondWrites.values.size(), 1u);
}

TEST(ParamConnection, TheConstraintWritesAClampedValueBack)
{
    for (const bool constraint : {true, false}) {
        auto first = MakeParam(0, 1, 0);
        auto second = MakeParam(0, 0.5, 0);
        CCaptureParamConnection connection(second.get(), first.get());
        connection.SetConstraint(constraint);
        connection.Enable(true);
        // The second parameter clamps 0.8 to 0.5. With the constraint the first is pulled back to
        // 0.5; without it the two sides stay different.
        first->SetValue(0.8);
        EXPECT_EQ(second->GetValue(), 0.5);
        EXPECT_EQ(first->GetValue(), constraint ? 0.5 : 0.8) << constraint;
    }
}

TEST(ParamConnection, RelativeAndReversedModes)
{
    auto first = MakeParam(0, 1, 0.2);
    auto second = MakeParam(0, 1, 0.2);
    CCaptureParamConnection relative(second.get(), first.get());
    relative.SetRelative(true);
    relative.Enable(true);
    // Relative mode carries the movement, not the value: the first rises by 0.3, so the second
    // goes from 0.2 to 0.5.
    first->SetValue(0.5);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.5);
    relative.Disconnect();
    // The sides are moved apart while disconnected. Reconnecting must take 0.4 and 0.1 as the new
    // reference rather than align them, so the later rise of 0.2 gives 0.3. The relative and
    // enabled settings are not set again and have to outlast Disconnect.
    second->SetValue(0.1);
    first->SetValue(0.4);
    relative.SetFirstParam(first.get());
    relative.SetSecondParam(second.get());
    first->SetValue(0.6);
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.3);

    auto a = MakeParam(0, 10, 3);
    auto b = MakeParam(0, 10, 0);
    CCaptureParamConnection reversed(b.get(), a.get());
    CScopedListener reverseChanged(reversed.GetReverseChangedEvent());
    reversed.SetReverse(true);
    reversed.Enable(true);
    // Reversal mirrors inside the range 0..10: 3 becomes 7, and on the way back 6 becomes 4.
    EXPECT_EQ(b->GetValue(), 7);
    b->SetValue(6);
    EXPECT_EQ(a->GetValue(), 4);
    EXPECT_EQ(reverseChanged.count, 1);
}

TEST(ParamConnection, TheWayBackAppliesTheInverseCurve)
{
    auto first = MakeParam(0, 1, 0.25);
    auto second = MakeParam(0, 1, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetResponseCurve(8);
    connection.Enable(true);
    // 0.25 times itself is 0.0625. The way back must undo this: 0.49 gives 0.7, because 0.7 times
    // 0.7 is 0.49.
    EXPECT_DOUBLE_EQ(second->GetValue(), 0.0625);
    second->SetValue(0.49);
    EXPECT_DOUBLE_EQ(first->GetValue(), 0.7);
}

namespace {

// Never takes a value as written, so a constrained chain of write-backs would not settle by itself.
class CDriftingParam : public CCaptureParam
{
protected:
    // The drift is added before the base class handles the value, so each transfer arrives 0.001
    // higher and the receiving side differs from what was sent.
    void SetValueInternal(double value) override { CCaptureParam::SetValueInternal(value + 0.001); }
};

} // namespace

TEST(ParamConnection, NestedTransfersAreBoundedWhenValuesDoNotSettle)
{
    CDriftingParam first, second;
    // The range is far larger than the drift can reach here, so clamping cannot end the chain and
    // the depth limit has to.
    first.GetWritableInfo().SetMax(1000);
    second.GetWritableInfo().SetMax(1000);
    CCaptureParamConnection connection(&second, &first);
    connection.SetConstraint(true);
    connection.Enable(true);
    CScopedListener firstWrites(first.GetValueChangedEvent());
    CScopedListener secondWrites(second.GetValueChangedEvent());
    first.SetValue(0.5);
    // The bound allows one change on each side per nesting level, plus two. The listeners were
    // attached after enabling, so the alignment is not counted.
    EXPECT_LE(firstWrites.count + secondWrites.count, 2 * CCaptureParamConnection::kMaxTransferDepth + 2);
    EXPECT_GE(secondWrites.count, 1);
}

TEST(ParamConnection, GesturesCrossOverEvenWhenPaused)
{
    auto first = MakeParam(0, 1, 0);
    auto second = MakeParam(0, 1, 0);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.Enable(true);
    connection.Pause(true);
    second->BeginCapture();
    EXPECT_TRUE(first->IsCaptured());
    // A pause stops values but not gestures: the second moves to 0.4 alone, while its begin and
    // end still reach the first.
    second->SetValue(0.4);
    EXPECT_EQ(first->GetValue(), 0);
    second->EndCapture();
    EXPECT_FALSE(first->IsCaptured());

    CScopedListener enableChanged(connection.GetEnableChangedEvent());
    // Resuming raises the enable event twice and aligns again from the first parameter, so the 0.4
    // written during the pause is replaced by 0.
    connection.Pause(false);
    EXPECT_EQ(enableChanged.count, 2);
    EXPECT_EQ(second->GetValue(), 0);

    // Disabling during a gesture ends the gesture on the other side.
    first->BeginCapture();
    EXPECT_TRUE(second->IsCaptured());
    // The real end of the gesture could no longer cross a disabled link, so without this release
    // the second parameter would stay captured.
    connection.Enable(false);
    EXPECT_FALSE(second->IsCaptured());
}

TEST(ParamConnection, NormalizedChangesNothingWhileDisabledAndRealignsWhenEnabled)
{
    auto first = MakeParam(0, 1, 0.5);
    auto second = MakeParam(0, 10, 2);
    CCaptureParamConnection connection(second.get(), first.get());
    connection.SetNormalized(true);
    EXPECT_EQ(second->GetValue(), 2);
    connection.SetNormalized(false);
    connection.Enable(true);
    // Without normalization the plain number is copied, 0.5 into 0..10. Turning it on while
    // enabled converts at once by position in the range: half of 0..10 is 5.
    EXPECT_EQ(second->GetValue(), 0.5);
    connection.SetNormalized(true);
    EXPECT_EQ(second->GetValue(), 5);
}

TEST(ParamConnection, WithAParameterMissingEnableOnlyStoresTheFlag)
{
    auto first = MakeParam(0, 1, 0.5);
    auto second = MakeParam(0, 1, 0);
    CCaptureParamConnection connection(nullptr, first.get());
    // The flag is kept although nothing can be transferred yet; supplying the second parameter
    // later triggers the alignment without another Enable.
    connection.Enable(true);
    EXPECT_TRUE(connection.IsEnabled());
    connection.SetSecondParam(second.get());
    EXPECT_EQ(second->GetValue(), 0.5);
}
