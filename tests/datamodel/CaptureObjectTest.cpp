/*
 * Checks the observable values of the data model: a clamped number, a text, and the template under
 * them with a counting lock and with a thread-safe event provider. A write passes through the
 * range limit, is compared with the stored value, and raises the changed event only when the
 * stored value differs. Text input takes the same path after parsing, with units and SI prefixes
 * turned into a factor. Listeners are attached after the setup writes, so their counts cover just
 * the steps under test.
 */
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"

#include "datamodel/Listeners.h"

#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Tessik::DataModel::Objects::CCaptureParam;
using Tessik::DataModel::Objects::CCaptureString;
using Tessik::DataModel::Objects::CParamValueToText;
using Tessik::Tests::CScopedListener;

namespace {

// Takes ownership of a text allocated with new[]: the content is copied before the array is freed,
// so the result stays valid. Pass each text here only once.
std::string TextOf(char* text)
{
    std::string result(text);
    delete[] text;
    return result;
}

// Counts how often it is taken, so tests see which operations run under the lock.
class CCountingLock : public virtual Tessik::Core::ILock
{
public:
    void Lock() override
    {
        ++locks;
        // Depth tells a listener whether it runs inside the lock, and it must be back at 0 once
        // calls are balanced. It is a plain int, so this lock suits single-threaded tests only.
        ++depth;
    }
    void Unlock() override { --depth; }

    int locks = 0;
    int depth = 0;
};

} // namespace

TEST(CaptureParam, StartsAtZeroAndClampsToTheRange)
{
    CCaptureParam param;
    EXPECT_EQ(param.GetValue(), 0);
    EXPECT_EQ(param.GetInfo().GetType(), 2);
    EXPECT_EQ(param.GetInfo().GetMax(), 0);
    // The default maximum is 0, so 5 is stored as 0 until the range is widened.
    param.SetValue(5);
    EXPECT_EQ(param.GetValue(), 0);

    param.GetWritableInfo().SetMax(10);
    struct
    {
        // Holds the number passed in and the number expected after clamping to 0..10; infinity
        // ends at 10 like any other value above the range.
        double written, stored;
    } const cases[] = {{15, 10}, {-3, 0}, {4.5, 4.5}, {std::numeric_limits<double>::infinity(), 10}};
    for (const auto& c : cases) {
        param.SetValue(c.written);
        EXPECT_EQ(param.GetValue(), c.stored) << c.written;
    }

    // A minimum above the maximum gives the maximum.
    param.GetWritableInfo().SetMin(20);
    EXPECT_EQ(param.GetValue(), 10);

    // With clamping off, 15 stays although the maximum is still 10.
    param.EnableClamp(false);
    param.SetValue(15);
    EXPECT_EQ(param.GetValue(), 15);
}

TEST(CaptureParam, RangeChangesReClampTheValue)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10);
    param.SetValue(8);
    CScopedListener changed(param.GetValueChangedEvent());
    // Lowering the maximum below the stored 8 rewrites the value to 5 and counts as a change of
    // value, so the listener hears it.
    param.GetWritableInfo().SetMax(5);
    EXPECT_EQ(param.GetValue(), 5);
    EXPECT_EQ(changed.count, 1);
    // Widening the range does not bring back the earlier 8, and neither this nor the unit raises
    // the value event.
    param.GetWritableInfo().SetMax(20);
    param.GetWritableInfo().SetUnit("dB");
    EXPECT_EQ(param.GetValue(), 5);
    EXPECT_EQ(changed.count, 1);
    param.GetWritableInfo().SetMin(7);
    EXPECT_EQ(param.GetValue(), 7);
    EXPECT_EQ(changed.count, 2);
}

TEST(CaptureParam, ValueAsText)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(1);
    struct
    {
        const char* text;
        bool ok;
        double stored;
    } const cases[] = {{"0.25", true, 0.25}, {"7", true, 1},    {"-2", true, 0},
                       {"abc", false, 0},    {"nan", false, 0}, {"0.5 dB", false, 0}};
    for (const auto& c : cases) {
        // Starting from 0 each time shows that a refused text leaves the value alone. An accepted
        // text can still be clamped: "7" parses and is stored as 1.
        param.SetValue(0);
        EXPECT_EQ(param.SetValueAsText(c.text), c.ok) << c.text;
        EXPECT_EQ(param.GetValue(), c.stored) << c.text;
    }

    // Units typed after the number: the parameter's own, the same with another SI prefix, or refused.
    CCaptureParam time;
    time.GetWritableInfo().SetMax(5000);
    time.GetWritableInfo().SetUnit("ms");
    struct
    {
        const char* text;
        bool ok;
        double stored;
    } const timed[] = {{"2", true, 2},      {"2 ms", true, 2},      {"2 s", true, 2000},
                       {"0.5s", true, 500}, {"+1.5 s", true, 1500}, {"3000 us", true, 3},
                       {"2 Hz", false, 7},  {"2 sec", false, 7},    {"x", false, 7}};
    for (const auto& c : timed) {
        // 7 is the marker for "not written", since no accepted text in the table gives 7. With ms
        // as the unit, "2 s" becomes 2000 and "3000 us" becomes 3.
        time.SetValue(7);
        EXPECT_EQ(time.SetValueAsText(c.text), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(time.GetValue(), c.stored) << c.text;
    }

    param.GetWritableInfo().SetMax(10);
    param.GetWritableInfo().SetUnit("dB");
    param.SetValue(3);
    EXPECT_EQ(TextOf(param.GetValueAsText()), "3.00 dB");
    param.GetWritableInfo().SetValueToText(new CParamValueToText("%.1f", true, "{value}"), true);
    // Without the wider range, 2200 would be clamped to 10 and the prefix could not be checked.
    param.GetWritableInfo().SetMax(1e6);
    EXPECT_TRUE(param.SetValueAsText("2.2k"));
    EXPECT_DOUBLE_EQ(param.GetValue(), 2200);
    EXPECT_EQ(TextOf(param.GetValueAsText()), "2.2k dB");

    // A prefix-mode parameter reads back every text it prints, its letter apart from the unit included.
    time.GetWritableInfo().SetMax(1e5);
    time.GetWritableInfo().SetValueToText(new CParamValueToText("%.2f", true, "{value}"), true);
    struct
    {
        const char* text;
        bool ok;
        double stored;
    } const prefixed[] = {{"4.5k ms", true, 4500}, {"4.5k", true, 4500},    {"4.5 k ms", true, 4500},
                          {"4.5 ks", true, 4.5e6}, {"1.5 kms", true, 1500}, {"4.5 ms", true, 4.5},
                          {"4.5k s", true, 4.5e6}, {"4.5k Hz", false, 7},   {"4.5q ms", false, 7}};
    for (const auto& c : prefixed) {
        time.SetValue(7);
        EXPECT_EQ(time.SetValueAsText(c.text), c.ok) << c.text;
        // The table holds unclamped results, so the limit is applied here: "4.5 ks" is 4,500,000
        // ms and is stored as 100,000.
        EXPECT_DOUBLE_EQ(time.GetValue(), c.stored > 1e5 ? 1e5 : c.stored) << c.text;
    }
    time.SetValue(4500);
    const std::string printed = TextOf(time.GetValueAsText());
    EXPECT_EQ(printed, "4.50k ms");
    // Moving away from 4500 first makes sure that the final value comes from parsing the printed
    // text.
    time.SetValue(7);
    EXPECT_TRUE(time.SetValueAsText(printed.c_str()));
    EXPECT_DOUBLE_EQ(time.GetValue(), 4500);
}

TEST(CaptureParam, EventsFireOnlyOnRealChanges)
{
    CCaptureParam param;
    param.GetWritableInfo().SetMax(10);
    CScopedListener changed(param.GetValueChangedEvent());
    CScopedListener begin(param.GetBeginCaptureEvent());
    CScopedListener end(param.GetEndCaptureEvent());
    // Of these five writes two change the stored value: 0 to 3, and 3 to 10 for the clamped 30.
    // The later 40 also clamps to 10 and stays silent.
    param.SetValue(0);
    param.SetValue(3);
    param.SetValue(3);
    param.SetValue(30);
    param.SetValue(40);
    EXPECT_EQ(changed.count, 2);
    param.BeginCapture();
    // A repeated begin or end raises no second event. The checks run after both ends, so they do
    // not show which of the two releases the capture.
    param.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    param.EndCapture();
    param.EndCapture();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(end.count, 1);
    EXPECT_FALSE(param.IsCaptured());
}

TEST(CaptureObject, TheLockCoversWritesAndGesturesAndListenersRunInsideIt)
{
    CCountingLock lock;
    Tessik::DataModel::TCaptureObject<Tessik::DataModel::Objects::IConstParamInfo,
                                      Tessik::DataModel::Objects::CParamInfo>
        object(&lock);
    object.GetWritableInfo().SetMax(1);
    std::vector<int> depths;
    CScopedListener changed(object.GetValueChangedEvent(), [&] { depths.push_back(lock.depth); });
    CScopedListener begin(object.GetBeginCaptureEvent(), [&] { depths.push_back(lock.depth); });
    object.BeginCapture();
    object.SetValue(0.5);
    object.SetValueLocked(0.25);
    object.EndCapture();
    // Four calls take the lock four times, counted from construction. Three depths are recorded
    // because the end event has no listener here, and each is 1: the listener runs while the lock
    // is held exactly once.
    EXPECT_EQ(lock.locks, 4);
    EXPECT_EQ(lock.depth, 0);
    EXPECT_EQ(depths, (std::vector<int>{1, 1, 1}));
    // The plain template does not clamp: only the parameter class does.
    object.SetValue(3);
    EXPECT_EQ(object.GetValue(), 3);
}

TEST(CaptureObject, WorksOverTheThreadSafeProvider)
{
    Tessik::System::CCriticalSection lock;
    Tessik::DataModel::TCaptureObject<Tessik::DataModel::Objects::IConstStringInfo,
                                      Tessik::DataModel::Objects::CStringInfo, Tessik::System::CMTEventProvider>
        text(&lock);
    CScopedListener changed(text.GetValueChangedEvent());
    text.SetValue("a");
    // The second write carries equal text and must stay silent, also with this provider.
    text.SetValue("a");
    EXPECT_EQ(changed.count, 1);
}

TEST(CaptureString, StartsWithItsTextAndNotifiesChangesOnly)
{
    CCaptureString empty;
    EXPECT_STREQ(empty.GetValue(), "");
    CCaptureString text("hello");
    EXPECT_STREQ(text.GetValue(), "hello");
    CScopedListener changed(text.GetValueChangedEvent());
    // Rewriting the initial text raises nothing, so the single event counted below belongs to
    // "world".
    text.SetValue("hello");
    EXPECT_TRUE(text.SetValueAsText("world"));
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(TextOf(text.GetValueAsText()), "world");
    text.GetWritableInfo().SetName("name");
    EXPECT_STREQ(text.GetInfo().GetName(), "name");
}
