/*
 * Checks adapters that present a getter and setter of some owner object as an observable value,
 * converting between the owner's type and double or text. Reads go to the owner each time, and
 * writes call its setter without comparing or clamping. A wrapper given the owner's event leaves
 * notification to the owner; one without it uses an event of its own, raised by its writes alone.
 * Capture can likewise be shared or private. The last test covers two ready-made wrapper types.
 */
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/Action.h"
#include "datamodel/ValueWrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

using namespace Tessik;
using DataModel::TCaptureValueSubStructWrapper;
using DataModel::TCaptureValueWrapper;
using DataModel::TConstCaptureValueSubStructWrapper;
using DataModel::TConstCaptureValueWrapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

namespace {

// Counts notifications from one or more events. Declare it so that its lifetime suits the events
// it is added to, as the tests add listeners without removing them.
struct CValueWrapperCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

// The values run from 0 to 2 in this order, and the conversion tests rely on these numbers.
enum class EMode
{
    First,
    Second,
    Third
};

// Setters change one component in place, so a wrapper has to work on a copy of the structure and
// hand the whole back to the owner.
struct CPoint
{
    int x = 0, y = 0;
    int GetX() const { return x; }
    int GetY() const { return y; }
    void SetX(int value) { x = value; }
};

// A property owner with one member of each kind the wrappers convert.
class CTarget
{
public:
    bool GetFlag() const { return flag; }
    void SetFlag(bool value)
    {
        // The write is counted even when the value is unchanged, which lets a test see that the
        // wrapper does not filter.
        flag = value;
        ++writes;
    }
    int GetCount() const { return count; }
    void SetCount(int value)
    {
        count = value;
        ++writes;
    }
    EMode GetMode() const { return mode; }
    // Takes an int while the getter returns the enum, which is why wrappers need separate types
    // for reading and writing.
    void SetMode(int value) { mode = static_cast<EMode>(value); }
    float GetRatio() const { return ratio; }
    void SetRatio(float value) { ratio = value; }
    double GetLevel() const { return level; }
    // Ignores an unchanged value, as most owners do.
    void SetLevel(double value)
    {
        if (value == level)
            return;
        // The new value is stored before the event is raised, so a listener that reads back sees
        // it.
        level = value;
        changed.Notify();
    }
    // The pointer refers to the stored string and may become invalid with the next SetTitle.
    const char* GetTitle() const { return title.c_str(); }
    void SetTitle(const char* value) { title = value; }
    // Returns a copy; changing it has no effect until it is passed to SetPoint.
    CPoint GetPoint() const { return point; }
    void SetPoint(const CPoint& value) { point = value; }

    bool flag = true;
    int count = -3;
    EMode mode = EMode::Third;
    float ratio = 0.5f;
    double level = 7;
    std::string title = "title";
    CPoint point{10, 20};
    // Raised by the flag and count setters only.
    int writes = 0;
    Core::CEventProvider changed;
};

// Shortens the numeric wrappers over CTarget. The setter's type defaults to the getter's and is
// given separately for the enum.
template <class GetT, class SetT = GetT>
using TParam = TCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, GetT, SetT>;

} // namespace

TEST(ConstCaptureValueWrapper, ReadsTheGetterConvertedAndUnclamped)
{
    CTarget target;
    const CParamInfo unitRange(0, 0, 1, 0);
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, bool> flag(&target, &CTarget::GetFlag);
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, int> count(&target, &CTarget::GetCount);
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, EMode> mode(&target, &CTarget::GetMode);
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, float> ratio(&target, &CTarget::GetRatio);
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double> level(&target, &CTarget::GetLevel);
    level.GetWritableInfo().CopyFrom(unitRange);
    EXPECT_EQ(flag.GetValue(), 1.0);
    EXPECT_EQ(count.GetValue(), -3.0);
    // The enum is read as its underlying number: Third is 2.
    EXPECT_EQ(mode.GetValue(), 2.0);
    EXPECT_EQ(ratio.GetValue(), 0.5);
    EXPECT_EQ(level.GetValue(), 7.0) << "the description's range does not limit reads";

    TConstCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, const char*> title(&target, &CTarget::GetTitle);
    EXPECT_STREQ(title.GetValue(), "title");
    // The caller owns the returned array, and the char[] form makes the pointer free it with
    // delete[].
    std::unique_ptr<char[]> text(title.GetValueAsText());
    EXPECT_STREQ(text.get(), "title");
}

TEST(ConstCaptureValueWrapper, WithoutTargetReadsTheDefaultAndItsOwnEventNeverFires)
{
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double> orphan(nullptr, &CTarget::GetLevel);
    // Minimum 0, maximum 10 and default 4: without a target, both the number and its text come
    // from this description.
    orphan.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 10, 4, nullptr, "ms"));
    EXPECT_EQ(orphan.GetValue(), 4.0);
    std::unique_ptr<char[]> text(orphan.GetValueAsText());
    EXPECT_STREQ(text.get(), "4.00 ms");
    CValueWrapperCounter listener;
    orphan.GetValueChangedEvent().AddListener(listener);
    EXPECT_FALSE(orphan.IsCaptured());
    EXPECT_EQ(listener.count, 0);

    TConstCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, const char*> noText(nullptr, &CTarget::GetTitle);
    noText.GetWritableInfo().SetDefault("fallback");
    EXPECT_STREQ(noText.GetValue(), "fallback");
}

TEST(ConstCaptureValueWrapper, SharesTheOwnersEventAndCapture)
{
    CTarget target;
    Core::CCapture gesture;
    CValueWrapperCounter first, second;
    auto one = std::make_unique<TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double>>(
        &target, &CTarget::GetLevel, &target.changed, &gesture);
    // This wrapper shares the owner's event but gets no capture, so the gesture below must show on
    // the first wrapper only.
    TConstCaptureValueWrapper<CTarget, IConstParamInfo, CParamInfo, double> two(&target, &CTarget::GetLevel,
                                                                                &target.changed);
    one->GetValueChangedEvent().AddListener(first);
    two.GetValueChangedEvent().AddListener(second);
    target.SetLevel(8);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    gesture.BeginCapture();
    EXPECT_TRUE(one->IsCaptured());
    EXPECT_FALSE(two.IsCaptured());
    // Destroying the wrapper must not take the borrowed event with it. The next change still has
    // to reach the listener added through the other wrapper.
    one.reset();
    target.SetLevel(9);
    EXPECT_EQ(second.count, 2) << "destroying one wrapper leaves the owner's event alone";
}

TEST(ConstCaptureValueWrapper, StructureComponent)
{
    CTarget target;
    using Wrapper = TConstCaptureValueSubStructWrapper<CTarget, IConstParamInfo, CParamInfo, CPoint, int>;
    Wrapper x(&target, &CTarget::GetPoint, &CPoint::GetX);
    Wrapper y(&target, &CTarget::GetPoint, &CPoint::GetY);
    // A missing component getter is treated like a missing target: the default is returned.
    Wrapper none(&target, &CTarget::GetPoint, nullptr);
    none.GetWritableInfo().SetDefault(-1);
    EXPECT_EQ(x.GetValue(), 10.0);
    EXPECT_EQ(y.GetValue(), 20.0);
    EXPECT_EQ(none.GetValue(), -1.0);
}

TEST(CaptureValueWrapper, WritesConvertedWithoutComparingOrClamping)
{
    struct Case
    {
        double value;
        int count;
        bool flag;
    };
    // Integers are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. NaN gives 0, and 1e12 stops
    // at the largest 32-bit int; a bare cast of either would be undefined in C++. The flag is
    // tested on the number itself: 0.5 is true although it is 0 as an int.
    const Case cases[] = {
        {2.9, 2, true}, {-2.9, -2, true}, {0.5, 0, true},           {-1, -1, true},
        {0, 0, false},  {NAN, 0, false},  {1e12, 2147483647, true},
    };
    for (const Case& c : cases) {
        // A new target for each case keeps the result of one conversion from hiding a failure in
        // the next.
        CTarget target;
        TParam<int> count(&target, &CTarget::GetCount, &CTarget::SetCount);
        TParam<bool> flag(&target, &CTarget::GetFlag, &CTarget::SetFlag);
        count.SetValue(c.value);
        flag.SetValue(c.value);
        EXPECT_EQ(target.count, c.count) << c.value;
        EXPECT_EQ(target.flag, c.flag) << c.value;
    }
    for (auto [value, expected] : {std::pair{1.7, EMode::Second}, {0.5, EMode::First}, {2.9, EMode::Third}}) {
        CTarget target;
        TParam<EMode, int> mode(&target, &CTarget::GetMode, &CTarget::SetMode);
        // The number is cut to an int before it becomes the enum: 1.7 gives 1, which is Second.
        mode.SetValue(value);
        EXPECT_EQ(target.mode, expected) << value;
        EXPECT_EQ(mode.GetValue(), static_cast<double>(static_cast<int>(expected)));
    }

    CTarget target;
    TParam<float> ratio(&target, &CTarget::GetRatio, &CTarget::SetRatio);
    ratio.SetValue(0.1);
    // The double 0.1 is narrowed to float, so it has to be compared with 0.1f.
    EXPECT_EQ(target.ratio, 0.1f);
    TParam<double> level(&target, &CTarget::GetLevel, &CTarget::SetLevel);
    level.GetWritableInfo().CopyFrom(CParamInfo(2, 0, 1, 0));
    level.SetValue(250);
    EXPECT_EQ(target.level, 250) << "SetValue passes any number on";
}

TEST(CaptureValueWrapper, OwnEventFiresOnEveryWriteAnOwnersEventOnlyWhenTheOwnerFires)
{
    CTarget target;
    CValueWrapperCounter own, owners;
    TParam<bool> flag(&target, &CTarget::GetFlag, &CTarget::SetFlag);
    flag.GetValueChangedEvent().AddListener(own);
    // The flag is already true, so neither write changes anything, yet both must reach the setter
    // and raise the wrapper's own event.
    flag.SetValue(1);
    flag.SetValue(1);
    EXPECT_EQ(target.writes, 2) << "the setter is called again for an unchanged value";
    EXPECT_EQ(own.count, 2);
    target.SetFlag(false);
    EXPECT_EQ(own.count, 2) << "changes made by other means go unnoticed";

    TParam<double> level(&target, &CTarget::GetLevel, &CTarget::SetLevel, &target.changed);
    level.GetValueChangedEvent().AddListener(owners);
    // The level starts at 7. The owner drops the equal value without an event, and the wrapper
    // must not add one.
    level.SetValue(7);
    EXPECT_EQ(owners.count, 0) << "the owner ignored the unchanged value and fired nothing";
    level.SetValue(8);
    EXPECT_EQ(owners.count, 1);

    TParam<double> orphan(nullptr, &CTarget::GetLevel, &CTarget::SetLevel);
    CValueWrapperCounter orphanListener;
    orphan.GetValueChangedEvent().AddListener(orphanListener);
    // With no target the value goes nowhere and reading still gives the default, but listeners are
    // notified all the same.
    orphan.SetValue(3);
    EXPECT_EQ(orphanListener.count, 1);
    EXPECT_EQ(orphan.GetValue(), 0.0);
}

TEST(CaptureValueWrapper, TextInputIsParsedAndLimitedToTheRange)
{
    CTarget target;
    TParam<double> level(&target, &CTarget::GetLevel, &CTarget::SetLevel);
    // The range is 70 to 200. Text input respects it, so "250" arrives as 200, while refused text
    // leaves the owner untouched.
    level.GetWritableInfo().CopyFrom(CParamInfo(2, 70, 200, 100));
    EXPECT_TRUE(level.SetValueAsText("250"));
    EXPECT_EQ(target.level, 200);
    EXPECT_FALSE(level.SetValueAsText("loud"));
    EXPECT_EQ(target.level, 200);

    TCaptureValueWrapper<CTarget, IConstStringInfo, CStringInfo, const char*> title(&target, &CTarget::GetTitle,
                                                                                    &CTarget::SetTitle);
    // For texts there is no number to parse or limit; the string goes straight to the setter.
    EXPECT_TRUE(title.SetValueAsText("new"));
    EXPECT_EQ(target.title, "new");
}

TEST(CaptureValueWrapper, OwnCaptureIsDrivenOnlyThroughTheWrapper)
{
    CTarget target;
    TParam<double> level(&target, &CTarget::GetLevel, &CTarget::SetLevel);
    CValueWrapperCounter begins, ends;
    level.GetBeginCaptureEvent().AddListener(begins);
    level.GetEndCaptureEvent().AddListener(ends);
    level.BeginCapture();
    EXPECT_TRUE(level.IsCaptured());
    level.EndCapture();
    EXPECT_FALSE(level.IsCaptured());
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);

    Core::CCapture shared;
    // The null event selects the wrapper's own one, while the capture is borrowed, so a gesture
    // begun on the wrapper shows on the shared object.
    TParam<double> bound(&target, &CTarget::GetLevel, &CTarget::SetLevel, nullptr, &shared);
    bound.BeginCapture();
    EXPECT_TRUE(shared.IsCaptured());
}

TEST(CaptureValueWrapper, StructureComponentKeepsTheOtherComponents)
{
    CTarget target;
    using Wrapper = TCaptureValueSubStructWrapper<CTarget, IConstParamInfo, CParamInfo, CPoint, int>;
    Wrapper x(&target, &CTarget::GetPoint, &CTarget::SetPoint, &CPoint::GetX, &CPoint::SetX);
    CValueWrapperCounter own;
    x.GetValueChangedEvent().AddListener(own);
    // The wrapper reads the point, sets x to -4.6 cut to -4, and writes the whole point back.
    // Writing back a fresh structure instead would lose y.
    x.SetValue(-4.6);
    EXPECT_EQ(target.point.x, -4);
    EXPECT_EQ(target.point.y, 20);
    EXPECT_EQ(x.GetValue(), -4.0);

    Wrapper readOnly(&target, &CTarget::GetPoint, nullptr, &CPoint::GetX, &CPoint::SetX);
    readOnly.GetValueChangedEvent().AddListener(own);
    // Nothing can be stored without a structure setter, so x keeps -4. The shared counter reaches
    // 2 with one event from each wrapper.
    readOnly.SetValue(99);
    EXPECT_EQ(target.point.x, -4) << "without a structure setter only the event fires";
    EXPECT_EQ(own.count, 2);
}

// The model-side instance over an action's enabled state listens to the action's own event.
TEST(CaptureValueWrapper, EnabledStateOfAnAction)
{
    DataModel::Objects::CAction action;
    // The getter is a member of the read-only interface and the setter of the writable one;
    // passing the action's event makes changes from either route visible.
    TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool> enabled(
        &action, &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable, &action.GetEnableChangedEvent());
    CValueWrapperCounter listener;
    enabled.GetValueChangedEvent().AddListener(listener);
    EXPECT_EQ(enabled.GetValue(), 1.0);
    action.Enable(false);
    EXPECT_EQ(listener.count, 1) << "a change made elsewhere reaches the wrapper's listeners";
    // Any number other than zero enables, so 0.4 counts as true. The count rises by one only,
    // since the action reports the change and the wrapper adds nothing.
    enabled.SetValue(0.4);
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_EQ(listener.count, 2);
}

namespace {

class CRefreshTarget : public Core::IRefreshTime
{
public:
    // Stores the period and tells nobody, so a notification can only come from the wrapper.
    void SetRefreshTime(int milliseconds) override { period = milliseconds; }
    int GetRefreshTime() const override { return period; }
    int period = 50;
};

} // namespace

// Own-event instances notify on every write through them, never on the owner's own changes.
TEST(ValueWrappers, RefreshTimeAndValueFormat)
{
    CRefreshTarget timer;
    DataModel::Objects::CRefreshTimeWrapper period(&timer, &Core::IRefreshTime::GetRefreshTime,
                                                   &Core::IRefreshTime::SetRefreshTime);
    CValueWrapperCounter listener;
    period.GetValueChangedEvent().AddListener(listener);
    // 20.9 is cut to 20, so the next write is a repeat; both still notify.
    period.SetValue(20.9);
    period.SetValue(20);
    EXPECT_EQ(timer.period, 20);
    EXPECT_EQ(listener.count, 2);
    // A change made directly on the timer raises no event, but the next read through the wrapper
    // returns it.
    timer.SetRefreshTime(30);
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(period.GetValue(), 30);

    DataModel::Objects::CParamValueToText converter("%.2f", false, "{value}");
    DataModel::Objects::CValueFormatWrapper format(&converter, &DataModel::Objects::CParamValueToText::GetValueFormat,
                                                   &DataModel::Objects::CParamValueToText::SetValueFormat);
    format.SetValue(".1f");
    // Both sides read the converter's current format, so this proves the wrapper reads through to
    // it without fixing how ".1f" is stored.
    EXPECT_STREQ(format.GetValue(), converter.GetValueFormat());
}
