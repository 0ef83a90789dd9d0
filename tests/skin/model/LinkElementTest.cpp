// The link and connection elements of a MODEL document: which objects they tie together at build time, which
// attributes set which behaviour, and what a skin author reads when an element or an identifier is wrong.
#include "skin/model/LinkElementFixture.h"

#include "datamodel/CaptureParamLink.h"

#include <ostream>

namespace Tessik::AppEngine::Testing {
namespace {

using LinkElementTest = LinkElementFixture;

// Without normalized the raw number is carried: 0.25 arrives as 0.25 in the 0..10 range, not as
// 2.5. Beginning and ending a capture on the source does the same on the target.
TEST_F(LinkElementTest, ParamLinkCarriesTheSourceIntoTheTargetOnceBuilt)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.25);
    CCaptureParam* b = AddParam("b", 0, 10, 7);
    ASSERT_TRUE(Parse(R"(<PARAM_LINK from="a" to="b"/>)"));
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.25);
    a->SetValue(0.5);
    EXPECT_DOUBLE_EQ(b->GetValue(), 0.5);
    a->BeginCapture();
    EXPECT_TRUE(b->IsCaptured());
    a->EndCapture();
    EXPECT_FALSE(b->IsCaptured());
}

// The link stands before both parameters, so its ends can only be resolved once the whole document
// has been read.
TEST_F(LinkElementTest, EndsMayBeDeclaredFurtherDown)
{
    ASSERT_TRUE(Parse(R"(<PARAM_LINK from="a" to="b"/>
                         <PARAM id="a" min="0" max="1" default="0.5"/>
                         <PARAM id="b" min="0" max="1" default="0"/>)"));
    // The parameters come from the document here, so the test must stop if the lookup fails before
    // it dereferences the result.
    ASSERT_NE(Param("b"), nullptr);
    EXPECT_DOUBLE_EQ(Param("b")->GetValue(), 0.5);
}

// Each row sets one attribute of a PARAM_LINK from a (0..1, at 0.2) to b (0..10, at 5), then moves a to 0.5.
struct ParamLinkCase
{
    // Pasted as raw text into the element, so it must be well-formed XML attributes.
    const char* attributes;
    // The value of b after the build; 5 means that the build left b alone.
    double afterBuild;
    double afterChange;
};

// GoogleTest finds this overload through the namespace of the type and shows the attributes for a
// failing row instead of the bytes of the struct.
void PrintTo(const ParamLinkCase& test, std::ostream* out)
{
    *out << test.attributes;
}

// Inside these tests GetParam() is the GoogleTest accessor for the row and hides the model lookup
// of the same name, so parameters have to be reached through the fixture's Param() or the pointers
// from AddParam.
class ParamLinkAttributeTest : public LinkElementFixture, public ::testing::WithParamInterface<ParamLinkCase>
{};

// The value of b is checked twice because some attributes only show at one of the two moments:
// modify and always differ after the build but agree once a has moved.
TEST_P(ParamLinkAttributeTest, SetsTheLinkBehaviour)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.2);
    CCaptureParam* b = AddParam("b", 0, 10, 5);
    ASSERT_TRUE(Parse(std::string(R"(<PARAM_LINK from="a" to="b" )") + GetParam().attributes + "/>"));
    // A tolerance is needed because sums such as 5 + (0.5 - 0.2) are not exact in binary.
    EXPECT_NEAR(b->GetValue(), GetParam().afterBuild, 1e-9);
    a->SetValue(0.5);
    EXPECT_NEAR(b->GetValue(), GetParam().afterChange, 1e-9);
}

// With normalized, 0.2 of the range 0..1 becomes 2 in 0..10, and reverse turns it into 1 - 0.2 =
// 0.8, hence 8. In difference mode x*40 makes the 0.3 move of a into 12, which would take b from 5
// to 17 and stops at its maximum of 10. Unrecognised spellings keep the default: enabled="no"
// leaves the link on, and mode="Diff" behaves as the normal mode.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ParamLinkAttributeTest,
    ::testing::Values(
        // Only modifications count: the build does not write the target.
        ParamLinkCase{R"(trigger_condition="modify")", 5, 0.5},
        ParamLinkCase{R"(trigger_condition="always")", 0.2, 0.5}, ParamLinkCase{R"(normalized="true")", 2, 5},
        ParamLinkCase{R"(normalized="true" reverse="1")", 8, 5}, ParamLinkCase{R"(enabled="false")", 5, 5},
        ParamLinkCase{R"(enabled="no")", 0.2, 0.5}, ParamLinkCase{R"(formula="x*4")", 0.8, 2},
        ParamLinkCase{R"(formula="v+1" variable="v")", 1.2, 1.5},
        // Difference mode moves by the change, modify-only or not, and never past the range.
        ParamLinkCase{R"(mode="diff")", 5, 5.3}, ParamLinkCase{R"(mode="diff" formula="x*40")", 5, 10},
        ParamLinkCase{R"(mode="Diff")", 0.2, 0.5}));

// An unknown curve name is no error: EXP2 in capitals builds and gives the same straight 0.5 as no
// name at all.
TEST_F(LinkElementTest, ResponseCurveIsNamedExactly)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.5);
    CCaptureParam* linear = AddParam("linear", 0, 1, 0);
    CCaptureParam* exp2 = AddParam("exp2", 0, 1, 0);
    CCaptureParam* upper = AddParam("upper", 0, 1, 0);
    ASSERT_TRUE(Parse(R"(<PARAM_LINK from="a" to="linear" normalized="true"/>
                         <PARAM_LINK from="a" to="exp2" normalized="true" response_curve="exp2"/>
                         <PARAM_LINK from="a" to="upper" normalized="true" response_curve="EXP2"/>)"));
    EXPECT_DOUBLE_EQ(linear->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(upper->GetValue(), 0.5);

    // The expected value is computed by a link set up in code with the same curve, so the test
    // holds no copied curve result.
    CCaptureParam expected;
    expected.GetWritableInfo().SetMax(1);
    // Declared after its target, so it is destroyed before the parameter it points to.
    CCaptureParamLink reference;
    reference.SetResponseCurve(11);
    reference.SetNormalized(true);
    reference.SetSource(a);
    reference.SetTarget(&expected);
    reference.Enable(true);
    // Guards the next check: if the reference curve also gave 0.5, an exp2 link that ignored its
    // curve name would pass unnoticed.
    EXPECT_NE(expected.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(exp2->GetValue(), expected.GetValue());
}

// The formula error makes the parse return false, yet the ends of both links are still tied
// together. A caller that goes on after a failed parse therefore has live links in its model.
TEST_F(LinkElementTest, InvalidFormulaFailsTheElementButStillConnectsTheLink)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.5);
    CCaptureParam* b = AddParam("b", 0, 1, 0);
    CCaptureParam* c = AddParam("c", 0, 1, 0);
    // Every name counts as used without the pre-parse, so the absence of bad.mode below can only
    // come from the failed element and not from an unused name.
    EXPECT_FALSE(Parse(R"(<PARAM_LINK id="bad" from="a" to="b" formula="x+"/>
                          <PARAM_MULTI_LINK from="a" to="c" formula="(x"/>)",
                       false));
    // One identical message per element: the second bad formula is still reported after the first
    // has failed.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot create curve for link, invalid formula.",
                                                  "Cannot create curve for link, invalid formula."}));
    // Capture shows the connection without depending on what value a link with no usable formula
    // would carry.
    a->BeginCapture();
    EXPECT_TRUE(b->IsCaptured());
    EXPECT_TRUE(c->IsCaptured());
    // A failed element publishes no mode, although every name is used.
    EXPECT_EQ(Param("bad.mode"), nullptr);
    // The enabled parameter is published even though the element fails, unlike the mode parameter.
    EXPECT_NE(Param("bad.enabled"), nullptr);
}

// The relay is on by default, and a word such as "no" does not turn it off. The single link and
// the multi-link read the attribute alike, so "0" and "false" are each tried on one of them.
TEST_F(LinkElementTest, CaptureRelayIsOffOnlyForFalseOrZero)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0);
    CCaptureParam* off = AddParam("off", 0, 1, 0);
    CCaptureParam* on = AddParam("on", 0, 1, 0);
    CCaptureParam* multiOff = AddParam("multiOff", 0, 1, 0);
    ASSERT_TRUE(Parse(R"(<PARAM_LINK from="a" to="off" capture_enabled="0"/>
                         <PARAM_LINK from="a" to="on" capture_enabled="no"/>
                         <PARAM_MULTI_LINK from="a" to="multiOff" capture_enabled="false"/>)"));
    a->BeginCapture();
    EXPECT_FALSE(off->IsCaptured());
    EXPECT_TRUE(on->IsCaptured());
    EXPECT_FALSE(multiOff->IsCaptured());
}

// The target end is checked before the source end: an element with neither reports only the
// missing to, and a connection with neither reports only id2. An empty attribute counts as
// missing.
TEST_F(LinkElementTest, MissingEndsAreReportedAndNothingIsConnected)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.5);
    CCaptureParam* b = AddParam("b", 0, 1, 0);
    // The STRING_LINK names a parameter as its source, but no wrong-type message follows, because
    // the missing target rejects the element before any lookup.
    EXPECT_FALSE(Parse(R"(<PARAM_LINK to="b"/>
                          <PARAM_LINK/>
                          <STRING_LINK from="a" to=""/>
                          <PARAM_CONNECTION id2="b"/>
                          <PARAM_CONNECTION id1="a"/>
                          <PARAM_CONNECTION/>
                          <CURVE_MULTI_LINK to="b"/>
                          <PARAM_ANIMATED_LINK from="a"/>)",
                       false));
    // Eight elements give eight messages in document order, so one rejected element does not stop
    // the reading of the next.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "PARAM_LINK: invalid link, missing from attribute.",
                            "PARAM_LINK: invalid link, missing to attribute.",
                            "STRING_LINK: invalid link, missing to attribute.",
                            "PARAM_CONNECTION: invalid connection, missing id1 attribute.",
                            "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
                            "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
                            "CURVE_MULTI_LINK: invalid link, missing from attribute.",
                            "PARAM_ANIMATED_LINK: invalid link, missing to attribute.",
                        }));
    // Had a link been made, b would have taken the 0.5 of a.
    EXPECT_DOUBLE_EQ(b->GetValue(), 0);
    a->BeginCapture();
    EXPECT_FALSE(b->IsCaptured());
}

// Every end is looked up as the kind its link needs: a read-only source, a writable target.
struct EndKindCase
{
    const char* element;
    // The only error the row may log. It names the identifier at fault, so each row has just one
    // bad end.
    const char* message;
};

void PrintTo(const EndKindCase& test, std::ostream* out)
{
    *out << test.element;
}

class LinkEndKindTest : public LinkElementFixture, public ::testing::WithParamInterface<EndKindCase>
{};

// One object of each kind is exposed, plus a parameter with the read-only interface alone, so that
// a row can pick a wrong kind by name.
TEST_P(LinkEndKindTest, AnEndOfAnotherKindFailsTheBuild)
{
    AddParam("p", 0, 1, 0);
    AddReadOnlyParam("ro");
    AddString("s");
    AddCurve("c");
    AddSurface("f");
    AddProperty("prop");
    EXPECT_FALSE(Parse(GetParam().element));
    // The whole list is compared, so the good end of the element must not add a message of its
    // own.
    EXPECT_EQ(Errors(), std::vector<std::string>{GetParam().message});
}

// The wording tells the ends apart: a source is asked for as "read only", a target is not. So "ro"
// is accepted as from but refused as to. A connection writes in both directions, which is why "ro"
// is refused there even as id1. In a multi-link each name in the list is checked, as "c;s" shows
// with a good first entry.
INSTANTIATE_TEST_SUITE_P(
    Elements, LinkEndKindTest,
    ::testing::Values(
        EndKindCase{R"(<PARAM_LINK from="s" to="p"/>)",
                    "s: Unknown read only parameter identifier (wrong object type)."},
        EndKindCase{R"(<PARAM_LINK from="ro" to="ro"/>)", "ro: Unknown parameter identifier (wrong object type)."},
        EndKindCase{R"(<PARAM_LINK from="p" to="nothing"/>)", "nothing: Unknown identifier (object does not exist)."},
        EndKindCase{R"(<PARAM_TO_STRING_LINK from="p" to="p"/>)", "p: Unknown string identifier (wrong object type)."},
        EndKindCase{R"(<PARAM_ANIMATED_LINK from="ro" to="s"/>)",
                    "s: Unknown parameter identifier (wrong object type)."},
        EndKindCase{R"(<PARAM_CONNECTION id1="ro" id2="p"/>)", "ro: Unknown parameter identifier (wrong object type)."},
        EndKindCase{R"(<CURVE_LINK from="f" to="c"/>)", "f: Unknown read only curve identifier (wrong object type)."},
        EndKindCase{R"(<SURFACE_LINK from="f" to="c"/>)", "c: Unknown surface identifier (wrong object type)."},
        EndKindCase{R"(<STRING_LINK from="s" to="p"/>)", "p: Unknown string identifier (wrong object type)."},
        EndKindCase{R"(<PROPERTY_LINK from="p" to="prop"/>)",
                    "p: Unknown read only custom property identifier (wrong object type)."},
        EndKindCase{R"(<PARAM_MULTI_LINK from="p;ro" to="ro"/>)",
                    "ro: Unknown parameter identifier (wrong object type)."},
        EndKindCase{R"(<CURVE_MULTI_LINK from="c;s" to="c"/>)",
                    "s: Unknown read only curve identifier (wrong object type)."},
        EndKindCase{R"(<STRING_MULTI_LINK from="s" to="s;c"/>)", "c: Unknown string identifier (wrong object type)."}));

// The targets start empty or at the formula "0", so 3 * 2 = 6 from the curve and 5 - 2 = 3 from
// the surface can only come from the sources.
TEST_F(LinkElementTest, ObjectLinksCopyTheirSourceAndRelayGestures)
{
    CCaptureString* s1 = AddString("s1", "text");
    CCaptureString* s2 = AddString("s2");
    AddCurve("c1", "x*3");
    CCaptureCurve* c2 = AddCurve("c2");
    AddSurface("f1", "x-y");
    CCaptureSurface* f2 = AddSurface("f2");
    CCaptureCustomProperty* p1 = AddProperty("p1");
    CCaptureCustomProperty* p2 = AddProperty("p2");
    ASSERT_TRUE(Parse(R"(<STRING_LINK from="s1" to="s2"/>
                         <CURVE_LINK from="c1" to="c2"/>
                         <SURFACE_LINK from="f1" to="f2"/>
                         <PROPERTY_LINK from="p1" to="p2" capture_enabled="1"/>)"));
    EXPECT_STREQ(s2->GetValue(), "text");
    EXPECT_DOUBLE_EQ(c2->GetValue()(2), 6);
    EXPECT_DOUBLE_EQ(f2->GetValue()(5, 2), 3);
    // The string link stays live after the build and passes on later changes too.
    s1->SetValue("other");
    EXPECT_STREQ(s2->GetValue(), "other");
    p1->BeginCapture();
    EXPECT_TRUE(p2->IsCaptured());
}

// The format ".2" fixes two decimals, so 0.5 is written as "0.50", and the text around {value} is
// kept as it stands.
TEST_F(LinkElementTest, ParamToStringLinkFormatsWithTheElementTemplate)
{
    CCaptureParam* level = AddParam("level", 0, 1, 0.25);
    CCaptureString* text = AddString("text");
    ASSERT_TRUE(Parse(R"(<PARAM_TO_STRING_LINK from="level" to="text" content="{value} dB" value_format=".2"/>)"));
    EXPECT_STREQ(text->GetValue(), "0.25 dB");
    level->SetValue(0.5);
    EXPECT_STREQ(text->GetValue(), "0.50 dB");
}

// At the build id1 wins: a at 0.5 sets b to 5 and the 0 that b held is lost. Afterwards either
// side drives the other through the normalized value, so b at 2 of 10 puts a at 0.2.
TEST_F(LinkElementTest, ParamConnectionKeepsBothParametersInStep)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.5);
    CCaptureParam* b = AddParam("b", 0, 10, 0);
    ASSERT_TRUE(Parse(R"(<PARAM_CONNECTION id1="a" id2="b" normalized="true"/>)"));
    EXPECT_DOUBLE_EQ(b->GetValue(), 5);
    b->SetValue(2);
    EXPECT_DOUBLE_EQ(a->GetValue(), 0.2);
    a->SetValue(0.9);
    EXPECT_DOUBLE_EQ(b->GetValue(), 9);
}

// The second element sets a mode but has no id, so it must publish nothing, not even under the
// bare name ".mode". It is disabled, which leaves the connection as the only thing that moves b.
TEST_F(LinkElementTest, ModeParameterIsPublishedOnlyForAnIdentifiedElementThatIsUsed)
{
    AddParam("a", 0, 1, 0.2);
    CCaptureParam* b = AddParam("b", 0, 10, 5);
    // Without a pre-parse every name counts as used.
    ASSERT_TRUE(Parse(R"(<PARAM_CONNECTION id="conn1" id1="a" id2="b" mode.name="Mode"/>
                         <PARAM_LINK from="a" to="b" enabled="false" mode="diff"/>)",
                      false));
    TICaptureParam* mode = Param("conn1.mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Param(".mode"), nullptr);
    EXPECT_STREQ(mode->GetInfo().GetName(), "Mode");
    EXPECT_EQ(mode->GetInfo().GetType(), 0);
    EXPECT_DOUBLE_EQ(mode->GetValue(), 0);
    // The caller owns the returned array, so it is wrapped in a unique_ptr that frees it with
    // delete[].
    EXPECT_EQ(std::unique_ptr<char[]>(mode->GetValueAsText()).get(), std::string("normal"));
    mode->SetValue(1);
    EXPECT_EQ(std::unique_ptr<char[]>(mode->GetValueAsText()).get(), std::string("diff"));
    // In difference mode a move of a by 0.1 moves b by 0.1.
    const double before = b->GetValue();
    // Both ranges differ, but the connection is not normalized, so the change is added as a raw
    // number and not scaled by ten.
    Param("a")->SetValue(0.3);
    EXPECT_NEAR(b->GetValue(), before + 0.1, 1e-9);
}

// With the pre-parse, a mode parameter appears only if something in the document refers to it. The
// third link exists just to name link2.mode; it is disabled so that it carries no value to b.
TEST_F(LinkElementTest, ModeParameterNeedsItsIdentifierInTheUsedNames)
{
    AddParam("a", 0, 1, 0.2);
    AddParam("b", 0, 10, 5);
    ASSERT_TRUE(Parse(R"(<PARAM_LINK id="link1" from="a" to="b"/>
                         <PARAM_LINK id="link2" from="a" to="b" enabled="false"/>
                         <PARAM_LINK from="link2.mode" to="b" enabled="false"/>)"));
    EXPECT_EQ(Param("link1.mode"), nullptr);
    TICaptureParam* mode = Param("link2.mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_DOUBLE_EQ(mode->GetValue(), 0);
}

// A source that cannot be found makes the parse fail but does not drop the others: max still sees
// 0.2 and 0.6. The unknown name "median" is no error and gives the mean, first 0.4, then (0.9 +
// 0.6) / 2 = 0.75.
TEST_F(LinkElementTest, ParamMultiLinkCombinesEverySourceItResolves)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0.2);
    AddParam("c", 0, 1, 0.6);
    CCaptureParam* max = AddParam("max", 0, 1, 0);
    CCaptureParam* mean = AddParam("mean", 0, 1, 0);
    EXPECT_FALSE(Parse(R"(<PARAM_MULTI_LINK from="a;missing;c" to="max" mux_function="max"/>
                          <PARAM_MULTI_LINK from="a;c" to="mean" mux_function="median"/>)"));
    EXPECT_EQ(Errors(), std::vector<std::string>{"missing: Unknown identifier (object does not exist)."});
    EXPECT_DOUBLE_EQ(max->GetValue(), 0.6);
    EXPECT_DOUBLE_EQ(mean->GetValue(), 0.4);
    a->SetValue(0.9);
    EXPECT_DOUBLE_EQ(max->GetValue(), 0.9);
    EXPECT_DOUBLE_EQ(mean->GetValue(), 0.75);
}

TEST_F(LinkElementTest, ParamMultiLinkReadsTriggerBoundsAndReverse)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0);
    CCaptureParam* reversed = AddParam("reversed", 0, 1, 0);
    CCaptureParam* bounded = AddParam("bounded", 0, 1, 0);
    ASSERT_TRUE(Parse(R"(<PARAM_MULTI_LINK from="a" to="reversed" reverse="true"/>
                         <PARAM_MULTI_LINK from="a" to="bounded" trigger_min="0.5" trigger_max="0.8"
                                           trigger_condition="modify"/>)"));
    EXPECT_DOUBLE_EQ(reversed->GetValue(), 1);
    a->SetValue(0.3);
    EXPECT_DOUBLE_EQ(reversed->GetValue(), 0.7);
    EXPECT_DOUBLE_EQ(bounded->GetValue(), 0);
    a->SetValue(0.6);
    EXPECT_DOUBLE_EQ(bounded->GetValue(), 0.6);
    a->SetValue(0.9);
    EXPECT_DOUBLE_EQ(bounded->GetValue(), 0.6);
}

// "max" names no curve operation, and the link then adds its sources: 5 + 2 = 7. For the others
// the order in from counts, with f as the left operand: 5 - 2 = 3 and 5 / 2 = 2.5.
TEST_F(LinkElementTest, CurveMultiLinkCombinesWithTheNamedOperation)
{
    AddCurve("f", "x");
    AddCurve("g", "2");
    CCaptureCurve* sum = AddCurve("sum");
    CCaptureCurve* difference = AddCurve("difference");
    CCaptureCurve* quotient = AddCurve("quotient");
    ASSERT_TRUE(Parse(R"(<CURVE_MULTI_LINK from="f;g" to="sum" mux_function="max"/>
                         <CURVE_MULTI_LINK from="f;g" to="difference" mux_function="-"/>
                         <CURVE_MULTI_LINK from="f;g" to="quotient" mux_function="/"/>)"));
    EXPECT_DOUBLE_EQ(sum->GetValue()(5), 7);
    EXPECT_DOUBLE_EQ(difference->GetValue()(5), 3);
    EXPECT_DOUBLE_EQ(quotient->GetValue()(5), 2.5);
}

// The separator goes only between the texts, and leaving it out joins them directly.
TEST_F(LinkElementTest, StringMultiLinkJoinsWithTheSeparator)
{
    AddString("first", "one");
    AddString("second", "two");
    CCaptureString* joined = AddString("joined");
    CCaptureString* plain = AddString("plain");
    ASSERT_TRUE(Parse(R"(<STRING_MULTI_LINK from="first;second" to="joined" separator=", "/>
                         <STRING_MULTI_LINK from="first;second" to="plain"/>)"));
    EXPECT_STREQ(joined->GetValue(), "one, two");
    EXPECT_STREQ(plain->GetValue(), "onetwo");
}

// Both links start a timer, even the one without a duration. The period is 20 where
// refresh_time_ms gives it and 50 where it is left out.
TEST_F(LinkElementTest, ParamAnimatedLinkGlidesUnlessItsDurationIsZero)
{
    CCaptureParam* a = AddParam("a", 0, 1, 0);
    CCaptureParam* glide = AddParam("glide", 0, 1, 0);
    CCaptureParam* jump = AddParam("jump", 0, 1, 0);
    ASSERT_TRUE(Parse(R"(<PARAM_ANIMATED_LINK from="a" to="glide" refresh_time_ms="20"/>
                         <PARAM_ANIMATED_LINK from="a" to="jump" duration_ms="0"/>)"));
    std::vector<int> periods;
    for (const auto& entry : timers.periods)
        periods.push_back(entry.second);
    // Sorted so that the check does not depend on the order in which the timers are stored.
    std::sort(periods.begin(), periods.end());
    EXPECT_EQ(periods, (std::vector<int>{20, 50}));
    a->SetValue(1);
    // No tick has run: the default transition time holds the target back.
    EXPECT_DOUBLE_EQ(glide->GetValue(), 0);
    // A duration of zero writes the target at once, without waiting for a tick.
    EXPECT_DOUBLE_EQ(jump->GetValue(), 1);
}

} // namespace
} // namespace Tessik::AppEngine::Testing
