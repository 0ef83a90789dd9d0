// The parameter's text: its number format chosen from the kind it was built on, the template, one
// notification per real change of the text, and the last text kept after disconnecting.
#include "widgets/ParamTextViewer.h"

#include "tests/datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using DataModel::Controls::CBaseParamTextViewer;
using DataModel::Objects::CCaptureParam;

namespace {

using Counter = Tests::CCountingListener;

// The minimum is left as the description has it. The typed "-3" further down relies on that being
// 0.
void Describe(CCaptureParam& param, int type, double max, const char* unit)
{
    param.GetWritableInfo().SetType(type);
    param.GetWritableInfo().SetMax(max);
    param.GetWritableInfo().SetUnit(unit);
}

} // namespace

// The viewer picks its number format in its constructor, so the parameter has to be described
// before the viewer is built. Kind 2 gets one decimal and kinds 0, 1 and 3 get none.
TEST(ParamTextViewerTest, NumberFormatComesFromTheKindAtConstruction)
{
    const struct
    {
        int type;
        const char* text;
    } cases[] = {{0, "1"}, {1, "1"}, {3, "1"}, {2, "1.0"}};
    for (const auto& c : cases) {
        CCaptureParam param;
        Describe(param, c.type, 4, "");
        param.SetValue(1);
        CBaseParamTextViewer viewer(&param);
        viewer.SetFormat("{value}");
        EXPECT_STREQ(viewer.GetValue(), c.text) << c.type;
    }
    // Bound later: the format stays "%.1f".
    CCaptureParam integer;
    Describe(integer, 1, 4, "");
    integer.SetValue(2);
    // With no kind to look at, the constructor falls back to one decimal. Binding an integer
    // afterwards does not choose again, which is why 2 reads "2.0".
    CBaseParamTextViewer late(nullptr);
    EXPECT_STREQ(late.GetValue(), "");
    late.SetFormat("{value}");
    late.SetParam(&integer);
    EXPECT_STREQ(late.GetValue(), "2.0");
}

// The viewer compares the formatted text, not the number, before it notifies. A change too small
// to show in the format is therefore silent.
TEST(ParamTextViewerTest, NotifiesOncePerRealChange)
{
    CCaptureParam param;
    Describe(param, 2, 10, "dB");
    param.SetValue(1);
    CBaseParamTextViewer viewer(&param);
    const std::string own = viewer.GetValue();
    EXPECT_NE(own.find("dB"), std::string::npos) << own; // the parameter's own text with its unit
    viewer.SetFormat("{value}");
    EXPECT_STREQ(viewer.GetValue(), "1.0");

    Counter changes;
    // The listener is added after the format is set, so the text change made by SetFormat above is
    // not in the count.
    viewer.GetValueChangedEvent().AddListener(changes);
    param.SetValue(1.02); // still "1.0"
    EXPECT_EQ(changes.count, 0);
    // The text goes from "1.0" to "1.2" once. The step to 1.21 also formats as "1.2" and stays
    // silent.
    param.SetValue(1.2);
    param.SetValue(1.21);
    EXPECT_EQ(changes.count, 1);
    EXPECT_STREQ(viewer.GetValue(), "1.2");
    // A new template counts as a change when the resulting text differs, here by the added unit.
    viewer.SetFormat("{value} {unit}");
    EXPECT_EQ(changes.count, 2);
    EXPECT_STREQ(viewer.GetValue(), "1.2 dB");

    viewer.Disconnect();
    param.SetValue(7);
    EXPECT_STREQ(viewer.GetValue(), "1.2 dB");
    EXPECT_EQ(changes.count, 2);
}

// Typed text makes a round trip: it is parsed, clamped to 0..10 and written, and then the
// parameter's formatted value replaces it. "25" thus reads back as "10.0", and text that is no
// number writes 0.
TEST(ParamTextViewerTest, ControlWritesParsedClampedValuesAndShowsTheParameterText)
{
    CCaptureParam param;
    Describe(param, 2, 10, "");
    param.SetValue(1);
    DataModel::Controls::CParamTextControl control(&param);
    control.SetFormat("{value}");
    Counter changes;
    control.GetValueChangedEvent().AddListener(changes);

    const struct
    {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {{"4", 4, "4.0"}, {"25", 10, "10.0"}, {"-3", 0, "0.0"}, {"abc", 0, "0.0"}};
    for (const auto& c : cases) {
        control.SetValue(c.typed);
        EXPECT_EQ(param.GetValue(), c.value) << c.typed;
        EXPECT_STREQ(control.GetValue(), c.shown) << c.typed;
    }
    // The text left after each case differs from the one before only three times, since "-3" and
    // "abc" both end on "0.0". The lower bound of 4 therefore takes in at least one announcement
    // beyond those.
    EXPECT_GE(changes.count, 4);

    // Gestures are forwarded once; after disconnecting only the text changes.
    Counter begins;
    param.GetBeginCaptureEvent().AddListener(begins);
    // Beginning twice does not nest: a single end releases the parameter.
    control.BeginCapture();
    control.BeginCapture();
    EXPECT_TRUE(param.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_FALSE(param.IsCaptured());
    control.Disconnect();
    // The typed text stays as it is, "7" and not "7.0", because no parameter formats it any more.
    control.SetValue("7");
    EXPECT_EQ(param.GetValue(), 0);
    EXPECT_STREQ(control.GetValue(), "7");
    EXPECT_EQ(control.GetControlledParam(), nullptr);
}

namespace {

// A source that announces every publication, changed or not, and counts how often its text is asked for.
class CAnnouncingParam : public CCaptureParam
{
public:
    // Listeners who ask for the value event get this provider, so a test decides with Notify()
    // when they hear of a value.
    Core::IEventProvider& GetValueChangedEvent() const override { return announced; }
    char* GetValueAsText() const override
    {
        ++formatted;
        return CCaptureParam::GetValueAsText();
    }

    mutable Core::CEventProvider announced;
    // Mutable because the count rises inside a const method.
    mutable int formatted = 0;
};

} // namespace

// The viewer remembers the value it last formatted and skips the parameter's text when an
// announcement brings the same one. This matters for sources that publish repeatedly.
TEST(ParamTextViewerTest, AnAnnouncementOfTheSameValueFormatsNothing)
{
    CAnnouncingParam param;
    Describe(param, 2, 10, "");
    param.SetValue(1);
    CBaseParamTextViewer viewer(&param);
    // Building the viewer may already have formatted the text, so later counts are taken relative
    // to this one.
    const int first = param.formatted;
    param.announced.Notify();
    param.announced.Notify();
    EXPECT_EQ(param.formatted, first);

    param.SetValue(2);
    param.announced.Notify();
    EXPECT_EQ(param.formatted, first + 1);
    const std::string two = viewer.GetValue();
    EXPECT_NE(two.find('2'), std::string::npos) << two;
    // The description's own change formats the same value again.
    param.GetWritableInfo().SetUnit("Hz");
    // The remembered value must not suppress this update, since the unit changed and the number
    // did not. How many times the text is formatted for it is left open.
    EXPECT_GT(param.formatted, first + 1);
    EXPECT_NE(std::string(viewer.GetValue()).find("Hz"), std::string::npos) << viewer.GetValue();
}
