/*
 * Pins down when the capture state and the value holders notify. Listeners are attached to a
 * holder's events, a series of writes follows, and the counts show which writes were announced.
 * The comparison type given to TValue decides what counts as a change, so numbers, texts and
 * property values are each tried with their own. The last test also covers who owns a value that
 * was cloned, adopted or borrowed.
 */
#include "datamodel/Value.h"
#include "datamodel/Capture.h"
#include "datamodel/CaptureText.h"

#include "datamodel/FakePropertyValue.h"
#include "datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <vector>

using Tessik::Core::CCapture;
using Tessik::Core::CEventProvider;
using Tessik::Core::TValue;
using Tessik::DataModel::CCaptureText;
using Tessik::DataModel::Objects::DynamicPropertyValueEquals;
using Tessik::DataModel::Objects::IDynamicPropertyValue;
using Tessik::DataModel::Objects::ParamFloatEquals;
using Tessik::DataModel::Objects::StringEquals;
using Tessik::Tests::CFakePropertyValue;
using Tessik::Tests::CScopedListener;

using CPropertyHolder = TValue<const IDynamicPropertyValue&, CEventProvider, DynamicPropertyValueEquals>;

TEST(Capture, BeginAndEndFireOncePerGestureAndListenersSeeTheNewState)
{
    CCapture capture;
    // Each listener stores the state it reads during its call, so true then false proves that the
    // state switches before the event fires.
    std::vector<bool> seen;
    CScopedListener begin(capture.GetBeginCaptureEvent(), [&] { seen.push_back(capture.IsCaptured()); });
    CScopedListener end(capture.GetEndCaptureEvent(), [&] { seen.push_back(capture.IsCaptured()); });
    // An end without a begin is ignored, as are the repeated begin and end below: gestures do not
    // nest or count.
    capture.EndCapture();
    capture.BeginCapture();
    capture.BeginCapture();
    capture.EndCapture();
    capture.EndCapture();
    EXPECT_EQ(begin.count, 1);
    EXPECT_EQ(end.count, 1);
    EXPECT_FALSE(capture.IsCaptured());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Capture, CaptureTextNotifiesEveryWriteAndIsNeverNull)
{
    CCaptureText text(nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    CScopedListener changed(text.GetValueChangedEvent());
    text.SetValue("a");
    text.SetValue("a");
    // Null is stored as an empty text and is still announced, which makes three events for three
    // writes, the repeated one included.
    text.SetValue(nullptr);
    EXPECT_EQ(changed.count, 3);
    EXPECT_STREQ(text.GetValue(), "");
    text.SetValue("long enough to need a buffer");
    // The argument is the pointer the holder itself returned, so the old text must not be released
    // before it has been copied.
    text.SetValue(text.GetValue());
    EXPECT_STREQ(text.GetValue(), "long enough to need a buffer");

    CScopedListener begin(text.GetBeginCaptureEvent());
    text.BeginCapture();
    text.BeginCapture();
    EXPECT_EQ(begin.count, 1);
    EXPECT_TRUE(text.IsCaptured());
}

TEST(Value, DoubleHolderNotifiesTheFirstWriteAndRealChangesOnly)
{
    TValue<double, CEventProvider, ParamFloatEquals> value;
    CScopedListener changed(value.GetValueChangedEvent());
    // The first 0 fires although it equals the initial value, the next 0 and -0.0 are silent, 0.5
    // fires, its repeat is silent and 1 fires: three events.
    const double writes[] = {0, 0, -0.0, 0.5, 0.5, 1};
    for (double w : writes)
        value.SetValue(w);
    // 0 == -0: exact comparison, no tolerance but no bit test either.
    EXPECT_EQ(changed.count, 3);
    EXPECT_EQ(value.GetValue(), 1);

    TValue<int> number;
    CScopedListener numberChanged(number.GetValueChangedEvent());
    // Without the two extra template arguments the first write gets no special treatment: 0 is
    // silent and only 2 fires.
    number.SetValue(0);
    number.SetValue(2);
    EXPECT_EQ(numberChanged.count, 1);
}

TEST(Value, TextHolderTellsNullFromEmpty)
{
    TValue<const char*, CEventProvider, StringEquals> text;
    EXPECT_EQ(text.GetValue(), nullptr);
    CScopedListener changed(text.GetValueChangedEvent());
    text.SetValue(nullptr);
    EXPECT_EQ(changed.count, 0);
    text.SetValue("");
    text.SetValue("");
    EXPECT_EQ(changed.count, 1);
    EXPECT_STREQ(text.GetValue(), "");
    text.SetValue("abc");
    text.SetValue("abc");
    text.SetValue("ABC");
    text.SetValue(nullptr);
    // The four events are the empty text, "abc", "ABC" and null. The comparison is case-sensitive,
    // and null differs from any text.
    EXPECT_EQ(changed.count, 4);
    EXPECT_EQ(text.GetValue(), nullptr);
    text.AssignWithoutNotify("quiet");
    EXPECT_EQ(changed.count, 4);
    EXPECT_STREQ(text.GetValue(), "quiet");
}

TEST(Value, NestedWritesFromAListenerLeaveTheNewestValue)
{
    TValue<double, CEventProvider, ParamFloatEquals> value;
    // Written before any listener is attached, so the notification that a first write gives is
    // already used up.
    value.SetValue(0);
    std::vector<double> seenBySecond;
    // Writing 1 calls this listener, which writes 2. That nested write reaches only the second
    // listener, and the limit of 3 merely guards against an endless chain.
    CScopedListener first(value.GetValueChangedEvent(), [&] {
        if (value.GetValue() < 3)
            value.SetValue(value.GetValue() + 1);
    });
    CScopedListener second(value.GetValueChangedEvent(), [&] { seenBySecond.push_back(value.GetValue()); });
    value.SetValue(1);
    // The nested write skips the listener that made it, so the chain stops after one step.
    EXPECT_EQ(value.GetValue(), 2);
    EXPECT_EQ(first.count, 1);
    // The second listener hears the nested write alone: the outer notification does not reach it
    // again with a value already announced.
    EXPECT_EQ(seenBySecond, (std::vector<double>{2}));
}

TEST(Value, PropertyHolderClonesAndLetsTheKeptValueDecideEquality)
{
    // The count of living objects is compared after the inner scope has ended, which exposes both
    // a leaked clone and a double delete.
    const int before = CFakePropertyValue::live;
    {
        CPropertyHolder holder;
        CScopedListener changed(holder.GetValueChangedEvent());
        const CFakePropertyValue one(1);
        holder.SetValue(one);
        EXPECT_NE(&holder.GetValue(), &one);
        EXPECT_EQ(changed.count, 1);
        // Another object with the same content is equal for a property value.
        holder.SetValue(CFakePropertyValue(1));
        // Here the holder is given its own kept object, which must survive being replaced by
        // itself.
        holder.SetValue(holder.GetValue());
        EXPECT_EQ(changed.count, 1);
        holder.SetValue(CFakePropertyValue(2));
        EXPECT_EQ(changed.count, 2);

        // Adoption keeps the pointer itself; an equal object replaces the kept one quietly.
        auto* adopted = new CFakePropertyValue(2);
        holder.AdoptValue(adopted, true);
        EXPECT_EQ(&holder.GetValue(), adopted);
        EXPECT_EQ(changed.count, 2);
        // Adopting the pointer already kept must not delete it, or the holder would be left with a
        // dangling value.
        holder.AdoptValue(adopted, true);
        EXPECT_EQ(changed.count, 2);
        holder.AdoptValue(new CFakePropertyValue(3), true);
        EXPECT_EQ(changed.count, 3);

        CFakePropertyValue borrowed(4);
        // With false the holder must not delete the object, which lives on the stack here. Going
        // from 3 to 4 and then to null gives events four and five.
        holder.AdoptValue(&borrowed, false);
        holder.AdoptValue(nullptr, true);
        EXPECT_EQ(holder.GetValuePointer(), nullptr);
        EXPECT_EQ(changed.count, 5);
        holder.AdoptValue(nullptr, true);
        EXPECT_EQ(changed.count, 5);
        EXPECT_EQ(borrowed.number, 4);
    }
    EXPECT_EQ(CFakePropertyValue::live, before);
}
