/*
 * Tests the value holders and the capture objects for numbers, texts and curves on a single
 * thread. A value goes in through SetValue, SetValueAsText or SetValueLocked, and counting
 * listeners then show which events fired. The change event depends on how the new value compares
 * with the stored one, while the set event follows a set even if nothing changed. Counts are read
 * straight after each call, so the notifications have to arrive before the setter returns.
 */
#include "datamodel/proxies/MTCaptureObjects.h"
#include "core/CriticalSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessik;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CMTCaptureString;
using DataModel::Objects::CMTParamValue;
using DataModel::Objects::CMTStringValue;
using DataModel::Objects::CParamInfo;

namespace {

struct CCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

} // namespace

// NaN is neither less nor greater than 1.0, so a comparison built on those two tests would take
// 1.0 for no change and keep NaN for good.
TEST(MTValue, NumbersNotifyRealChangesAndAStoredNaNDoesNotFreezeTheHolder)
{
    CMTParamValue holder;
    CCounter changed;
    holder.GetValueChangedEvent().AddListener(changed);
    holder.SetValue(NAN);
    EXPECT_TRUE(std::isnan(holder.GetValue()));
    EXPECT_EQ(changed.count, 1) << "the first write always counts";
    holder.SetValue(1.0);
    EXPECT_EQ(holder.GetValue(), 1.0) << "a stored NaN is unequal to every number";
    EXPECT_EQ(changed.count, 2);
    holder.SetValue(1.0);
    EXPECT_EQ(changed.count, 2);

    holder.SetValue(-0.0);
    // Going from 1.0 to -0.0 may itself count as a change, so the baseline is taken after it and
    // only the write of 0.0 is judged.
    const int beforeZero = changed.count;
    holder.SetValue(0.0);
    EXPECT_EQ(changed.count, beforeZero) << "-0 and 0 are equal";
}

TEST(MTValue, TextsTellNullFromEmpty)
{
    CMTStringValue holder;
    CCounter changed;
    holder.GetValueChangedEvent().AddListener(changed);
    // A new holder already counts as holding null, so setting null is no change, whereas the empty
    // text that follows is one.
    holder.SetValue(nullptr);
    EXPECT_EQ(changed.count, 0);
    holder.SetValue("");
    EXPECT_STREQ(holder.GetValue(), "");
    EXPECT_EQ(changed.count, 1);
    holder.SetValue("");
    EXPECT_EQ(changed.count, 1);
}

TEST(MTCaptureParam, AlwaysClampsAndSetValueLockedDoesNot)
{
    CMTCaptureParam fresh;
    fresh.SetValue(5);
    EXPECT_EQ(fresh.GetValue(), 0) << "a new parameter has the range [0, 0]";

    struct Case
    {
        double min, max, value, stored;
    };
    // The upper bound wins where the bounds conflict: with the range 10 to 0 the value 5 is below
    // one and above the other, and 0 is stored. A NaN value also ends at the upper bound, and a
    // NaN minimum does not limit, so 4 stays 4.
    const Case cases[] = {
        {0, 10, -1, 0}, {0, 10, 11, 10}, {0, 10, NAN, 10}, {0, 10, 4, 4}, {10, 0, 5, 0}, {NAN, 10, 4, 4},
    };
    for (const Case& c : cases) {
        // Declared before the parameter that keeps its address, so that it is destroyed after it.
        System::CCriticalSection lock;
        CMTCaptureParam param(&lock);
        param.GetWritableInfo().CopyFrom(CParamInfo(2, c.min, c.max, 0));
        param.SetValue(c.value);
        EXPECT_EQ(param.GetValue(), c.stored) << c.min << " " << c.max << " " << c.value;
    }

    CMTCaptureParam output;
    output.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0));
    output.SetValueLocked(11);
    EXPECT_EQ(output.GetValue(), 11);
    output.SetValueLocked(NAN);
    output.SetValueLocked(3);
    EXPECT_EQ(output.GetValue(), 3) << "a published NaN does not freeze the output";

    // Text takes the clamping path: "42" parses and is stored as 10. Text that is no number is
    // refused and leaves the 10 in place.
    EXPECT_TRUE(output.SetValueAsText("42"));
    EXPECT_EQ(output.GetValue(), 10);
    EXPECT_FALSE(output.SetValueAsText("loud"));
    EXPECT_EQ(output.GetValue(), 10);
}

TEST(MTCaptureParam, NotifiesOnlyChangesAndCapturesOncePerGesture)
{
    CMTCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0));
    CCounter changed, begins, ends;
    param.GetValueChangedEvent().AddListener(changed);
    param.GetBeginCaptureEvent().AddListener(begins);
    param.GetEndCaptureEvent().AddListener(ends);
    param.SetValue(3);
    param.SetValue(3);
    EXPECT_EQ(changed.count, 1);
    // An end without a begin is silent, and captures do not nest: after two begins a single end
    // releases the object. Both counts therefore finish at 1.
    param.EndCapture();
    param.BeginCapture();
    param.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);

    // A listener that sets the same object again runs the nested set at once, without waiting on itself.
    struct CClampToEven : Core::INotify
    {
        CMTCaptureParam* param;
        int calls = 0;
        void Notify() override
        {
            ++calls;
            const double value = param->GetValue();
            if (static_cast<int>(value) % 2 != 0)
                param->SetValue(value - 1);
        }
    } even;
    even.param = &param;
    param.GetValueChangedEvent().AddListener(even);
    // 7 is stored and announced, and the listener finds it odd and sets 6 from inside its own
    // Notify. Had that nested change reached it as well, calls would be 2.
    param.SetValue(7);
    EXPECT_EQ(param.GetValue(), 6);
    EXPECT_EQ(even.calls, 1) << "the nested notification skips the listener still running";
}

TEST(MTCaptureString, StartsWithoutTextAndComparesBytes)
{
    CMTCaptureString text;
    EXPECT_EQ(text.GetValue(), nullptr);
    // The returned text is an array that the caller must free with delete[]. A null value is shown
    // as an empty text, not as a null pointer.
    std::unique_ptr<char[]> shown(text.GetValueAsText());
    EXPECT_STREQ(shown.get(), "");
    CCounter changed;
    text.GetValueChangedEvent().AddListener(changed);
    text.SetValue(nullptr);
    EXPECT_EQ(changed.count, 0);
    text.SetValue("abc");
    text.SetValue("abc");
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(text.SetValueAsText("def"));
    EXPECT_STREQ(text.GetValue(), "def");
}

TEST(MTCaptureCurve, StartsWithTheIdentityAndIgnoresText)
{
    DataModel::Objects::CMTCaptureCurve curve;
    EXPECT_EQ(curve.GetValue()(0.25), 0.25);
    // The address is compared because a replaced curve could still give the same results.
    const Math::IFunction* held = &curve.GetValue();
    EXPECT_FALSE(curve.SetValueAsText("2"));
    EXPECT_EQ(&curve.GetValue(), held);
    CCounter changed;
    curve.GetValueChangedEvent().AddListener(changed);
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changed.count, 0) << "the held object itself is no change";
    // Clone hands over a new object that the caller owns. A curve is compared by identity, so the
    // clone counts as a change although it computes the same function.
    std::unique_ptr<Math::IFunction> copy(curve.GetValue().Clone());
    curve.SetValue(*copy);
    EXPECT_EQ(changed.count, 1) << "a clone is";
}

TEST(MTCaptureObjects, TheSetEventFollowsEverySetThroughTheValueInterface)
{
    // Counts how deep the object holds its lock, to see that the set event fires inside it.
    struct CDepthLock : Core::ILock
    {
        int depth = 0;
        void Lock() override { ++depth; }
        void Unlock() override { --depth; }
    } lock;
    CMTCaptureParam param(&lock);
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 0));
    struct CSetRecorder : Core::INotify
    {
        const CMTCaptureParam* param = nullptr;
        const CDepthLock* lock = nullptr;
        std::vector<double> seen;
        bool outsideLock = false;
        void Notify() override
        {
            // Reading the value during the call proves that the store comes before the event.
            seen.push_back(param->GetValue());
            outsideLock = outsideLock || lock->depth == 0;
        }
    } sets;
    sets.param = &param;
    sets.lock = &lock;
    CCounter changed;
    param.GetSetEvent().AddListener(sets);
    param.GetValueChangedEvent().AddListener(changed);

    param.SetValue(4);
    param.SetValue(4);
    param.SetValue(11);
    param.SetValueLocked(5);
    EXPECT_TRUE(param.SetValueAsText("7"));
    EXPECT_FALSE(param.SetValueAsText("loud"));
    // The set of 11 is seen as 10, so the clamp comes first too. The refused "loud" leaves no
    // entry.
    EXPECT_EQ(sets.seen, (std::vector<double>{4, 4, 10, 7}))
        << "after the store, changed or not; not for SetValueLocked";
    // The changes are 0 to 4, 4 to 10, 10 to 5 and 5 to 7; SetValueLocked skips the set event but
    // still announces its change.
    EXPECT_EQ(changed.count, 4);
    EXPECT_FALSE(sets.outsideLock);
    EXPECT_EQ(lock.depth, 0);

    CMTCaptureString text;
    CCounter textSets;
    text.GetSetEvent().AddListener(textSets);
    text.SetValue("a");
    text.SetValue("a");
    text.SetValueAsText("a");
    EXPECT_EQ(textSets.count, 3);

    DataModel::Objects::CMTCaptureCurve curve;
    CCounter curveSets;
    curve.GetSetEvent().AddListener(curveSets);
    // Setting the held curve again is no change but still a set, and it accounts for the single
    // count.
    curve.SetValue(curve.GetValue());
    curve.SetValueAsText("2");
    EXPECT_EQ(curveSets.count, 1) << "a curve ignores text";
}
