/*
 * Loads small MODEL documents and checks the objects they create: parameters, curves, surfaces,
 * strings, properties, and the formulas, histories and animators built on them. A document passes
 * through two stages, creation of the objects and then linking of the identifiers they name, so an
 * element may refer to one that follows it. Several tests check which stage reports a fault. Where
 * a test needs a second document it mostly builds another model on the same log, clearing old
 * entries first when they could be mistaken for new ones.
 */
#include "skin/model/ModelObjectFixture.h"

#include "core/CStringUtils.h"
#include "datamodel/CaptureCurve.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CurveFromParamOverTime.h"
#include "datamodel/Listeners.h"
#include "serialization/NamedAttributes.h"
#include "skin/model/SkinModelObjectElements.h"

#include <memory>
#include <string>

namespace Tessik::AppEngine::Testing {
namespace {

using namespace DataModel::Objects;

constexpr int kError = Core::IMessageLog::Error;

class ModelObjectTest : public ModelObjectFixture
{
protected:
    // A missing parameter fails the test and then yields a number that none of the tests expects,
    // so the caller goes on without a null access.
    double Value(const char* id)
    {
        const TIConstCaptureParam* param = Find<TIConstCaptureParam>(id);
        EXPECT_NE(param, nullptr) << id;
        return param != nullptr ? param->GetValue() : -12345;
    }
    std::string Text(const char* id)
    {
        const TIConstCaptureParam* param = Find<TIConstCaptureParam>(id);
        if (param == nullptr)
            return "<none>";
        // The text comes back as an array the caller has to free, which the smart pointer does.
        const std::unique_ptr<char[]> text(param->GetValueAsText());
        return text != nullptr ? text.get() : "";
    }
};

TEST_F(ModelObjectTest, ParamStartsAtItsDefaultClampedUnlessClippingIsOffExactly)
{
    struct Case
    {
        const char* clip;
        // The expected start value for a default of 7 over a maximum of 5: clipped it is 5,
        // unclipped 7. Of the spellings tried, only "false" switches clipping off.
        double value;
    } cases[] = {{nullptr, 5}, {"false", 7}, {"0", 5}, {"no", 5}};
    for (const Case& c : cases) {
        // A fresh model for each case leaves the identifier "p" free again.
        CLoadedModel target(log, timers, invoker);
        const std::string clip = c.clip != nullptr ? std::string(" clip_value=\"") + c.clip + "\"" : "";
        ASSERT_TRUE(Parse(target, "<PARAM id=\"p\" min=\"0\" max=\"5\" default=\"7\" name=\"Gain\"" + clip + "/>"));
        auto* param = LookupObject<TICaptureParam>(target.model.GetExposedObjects(), "p", false);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetValue(), c.value) << (c.clip != nullptr ? c.clip : "absent");
        EXPECT_STREQ(param->GetInfo().GetName(), "Gain");
        param->SetValue(9);
        // A start value of 7 marks the unclipped case, where a write of 9 is kept. In the others
        // the write is cut to 5.
        EXPECT_EQ(param->GetValue(), c.value == 7 ? 9 : 5);
    }
}

TEST_F(ModelObjectTest, AfterAPrePassOnlyUsedOrPersistentObjectsAreCreated)
{
    // "c" is created because "v" names it, although nothing uses "v" and it is left out itself. A
    // reference counts even when the element making it is not created. "kept" exists through its
    // persistent attribute alone.
    EXPECT_TRUE(Parse(R"(<PARAM id="unused"/><STRING id="kept" persistent="true"/>)"
                      R"(<CURVE id="c"/><CURVE_VALUE_PARAM id="v" curve_id="c" x_param_id="x"/>)"
                      R"(<PARAM id="x" exposed="1"/>)",
                      true));
    EXPECT_FALSE(Exists("unused"));
    EXPECT_FALSE(Exists("v"));
    EXPECT_TRUE(Exists("kept"));
    EXPECT_TRUE(Exists("c"));
    EXPECT_TRUE(Exists("x"));

    CLoadedModel everything(log, timers, invoker);
    // Without the pre-pass there is no record of use to go by, so the same unused parameter is
    // created.
    EXPECT_TRUE(Parse(everything, R"(<PARAM id="unused"/>)"));
    EXPECT_NE(everything.model.GetExposedObjects().GetObject("unused"), nullptr);
}

TEST_F(ModelObjectTest, AnElementWithoutIdentifierFailsWithItsMessage)
{
    struct Case
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<PARAM/>)", "Cannot create parameter, id field is empty."},
        {R"(<PARAM id=""/>)", "Cannot create parameter, id field is empty."},
        {R"(<FORMULA_PARAM formula="1"/>)", "Cannot create param, id field is empty."},
        {R"(<PARAM_ANIMATOR param_id="p"/>)", "Cannot create parameter animator, id or param_id field is empty."},
        {R"(<PARAM_ANIMATOR id="a"/>)", "Cannot create parameter animator, id or param_id field is empty."},
        {R"(<CURVE/>)", "Cannot create curve, id field is empty."},
        {R"(<FORMULA_CURVE formula="x"/>)", "Cannot create curve, id field is empty."},
        {R"(<CURVE_FROM_PARAM_OVER_TIME param_id="p"/>)", "Cannot create curve, id field is empty."},
        {R"(<CURVE_VALUE_PARAM curve_id="c" x_param_id="p"/>)", "Cannot create curve, id field is empty."},
        {R"(<SURFACE/>)", "Cannot create surface, id field is empty."},
        {R"(<FORMULA_SURFACE formula="x"/>)", "Cannot create surface, id field is empty."},
        {R"(<SURFACE_VALUE_PARAM surface_id="s" x_param_id="p" y_param_id="p"/>)",
         "Cannot create surface, id field is empty."},
        {R"(<SURFACE_FROM_CURVE_OVER_TIME curve_id="c"/>)", nullptr},
        {R"(<STRING/>)", "Cannot create string, id field is empty."},
        {R"(<PROPERTY/>)", "Cannot create property, id field is empty."},
    };
    for (const Case& c : cases) {
        // The check looks at the first error, so those of the previous element must be gone.
        log.entries.clear();
        CLoadedModel target(log, timers, invoker);
        EXPECT_FALSE(Parse(target, c.element)) << c.element;
        const std::vector<std::string> errors = Texts(kError);
        ASSERT_FALSE(errors.empty()) << c.element;
        // A null message stands for an element that logs no error of its own: the first one is
        // then the general parse failure.
        if (c.message != nullptr)
            EXPECT_EQ(errors.front(), c.message) << c.element;
        else
            EXPECT_EQ(errors.front(), "Fatal error: model parsing failed") << c.element;
    }
}

TEST_F(ModelObjectTest, ParamScriptRunsOnEveryChangeUntilTheModelDisconnects)
{
    EnableScripts();
    ASSERT_TRUE(Parse("\n\n<PARAM id=\"p\" max=\"10\" on_value_changed_script=\"this.x = 1;\"/>"));
    ASSERT_NE(Engine(), nullptr);
    ASSERT_EQ(Engine()->commands.size(), 1u);
    // The reference stays valid while the engine lives, because its records are allocated one by
    // one.
    const CFakeScriptEngine::CCommand& command = *Engine()->commands.front();
    EXPECT_EQ(command.text, "this.x = 1;");
    EXPECT_EQ(command.ownerId, "p");
    EXPECT_EQ(command.section, folder + "/model.xml");
    EXPECT_EQ(command.line, 2);

    auto* param = Find<TICaptureParam>("p");
    param->SetValue(3);
    param->SetValue(4);
    EXPECT_EQ(command.runs, 2);
    // The parameter still takes values after this, but its script no longer runs, so the count
    // stays at 2.
    loaded.model.Disconnect();
    param->SetValue(5);
    EXPECT_EQ(command.runs, 2);
}

// Without an engine the parameter is still created and neither an error nor a warning is logged.
// The second half builds a template item by hand, where an engine does exist and the script is
// left out all the same.
TEST_F(ModelObjectTest, ParamScriptIsLeftOutSilentlyWithoutEngineOrInATemplateItem)
{
    ASSERT_TRUE(Parse(R"(<PARAM id="p" on_value_changed_script="f();"/>)"));
    EXPECT_TRUE(Exists("p"));
    EXPECT_TRUE(Texts(kError).empty());
    EXPECT_TRUE(Texts(Core::IMessageLog::Warning).empty());

    CFakeScriptEngineFactory engines;
    CLoadedModel item(log, timers, invoker);
    item.model.SetScriptEngineFactory(&engines);
    // Marks every name as used, since no document is parsed here that could show "q" to be needed.
    item.model.GetUsedIdentifiers().ExposeObjects("*");
    Containers::CNamedAttributes attributes;
    item.factory.InitModel(attributes, true);
    attributes.SetValue("id", "q");
    attributes.SetValue("on_value_changed_script", "f();");
    // The element handler is called directly with the attributes, skipping the parser.
    AppEngine::CSkinModelObjectElements objects(item.factory);
    EXPECT_TRUE(objects.StartParam(attributes));
    EXPECT_NE(item.model.GetExposedObjects().GetObject("q"), nullptr);
    // The engine must have been created, otherwise an empty command list would prove nothing.
    ASSERT_NE(engines.last, nullptr);
    EXPECT_TRUE(engines.last->commands.empty());
}

TEST_F(ModelObjectTest, CurveAndSurfaceAreFlatAtTheDefaultOfTheirValueAxis)
{
    ASSERT_TRUE(Parse(R"(<CURVE id="c" name="Response" x_max="20000" x_unit="Hz" y_default="0.5" y_max="1"/>)"
                      R"(<SURFACE id="s" z_default="0.25" z_max="1" y_min="-3"/>)"));
    const auto* curve = Find<TIConstCaptureCurve>("c");
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->GetInfo().GetName(), "Response");
    EXPECT_EQ(curve->GetInfo().GetXInfo().GetMax(), 20000);
    EXPECT_STREQ(curve->GetInfo().GetXInfo().GetUnit(), "Hz");
    // The curve is constant for any input tried, including -1, which lies below an axis running to
    // 20000.
    for (double x : {-1.0, 0.0, 440.0})
        EXPECT_EQ(curve->GetValue()(x), 0.5);
    const auto* surface = Find<TIConstCaptureSurface>("s");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetInfo().GetYInfo().GetMin(), -3);
    EXPECT_EQ(surface->GetValue()(1, 2), 0.25);
}

TEST_F(ModelObjectTest, AxisEnumerationListIsPublishedOverTheAxisItself)
{
    // The list object keeps the description it rewrites: it must be the curve's own axis.
    ASSERT_TRUE(Parse(R"(<CURVE id="c" x_type="enumeration" x_enum_values="a;b"/>)"
                      R"(<STRING_LINK from="c.x_enum_values" to="other"/><STRING id="other"/>)",
                      true));
    // Looked up as a writable string, because the test rewrites the list through it.
    auto* list = Find<TICaptureString>("c.x_enum_values");
    ASSERT_NE(list, nullptr);
    list->SetValue("low;mid;high");
    const IConstParamInfo& axis = Find<TIConstCaptureCurve>("c")->GetInfo().GetXInfo();
    // Three entries are numbered 0 to 2, so the maximum becomes 2 and the value 1 reads as "mid".
    // The axis seen through the curve must show this at once.
    EXPECT_EQ(axis.GetMax(), 2);
    char* text = nullptr;
    axis.GetValueToText()->ValueToText(1, text);
    EXPECT_STREQ(text, "mid");
    // The conversion allocates the text and leaves it to the caller to free.
    delete[] text;
}

TEST_F(ModelObjectTest, FormulaParamFollowsItsVariables)
{
    ASSERT_TRUE(Parse(R"(<FORMULA_PARAM id="twice" formula="gain * 2" max="10"/>)"
                      R"(<PARAM id="gain" max="4" default="0.25"/>)"));
    // The variable is declared after the formula, so it is found at link time: 0.25 * 2 gives 0.5.
    EXPECT_EQ(Value("twice"), 0.5);
    EXPECT_EQ(Find<TIConstCaptureParam>("twice")->GetInfo().GetMax(), 10);
    // A formula result can be read but not written, so the lookup for a writable parameter finds
    // nothing.
    EXPECT_EQ(Find<TICaptureParam>("twice"), nullptr);

    const Tests::CScopedListener changes(Find<TIConstCaptureParam>("twice")->GetValueChangedEvent());
    Find<TICaptureParam>("gain")->SetValue(1);
    // One write to the variable gives exactly one notification, and the value is then 1 * 2.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(Value("twice"), 2);
}

TEST_F(ModelObjectTest, FormulaCurveAndSurfaceUseTheirVariableNames)
{
    // The curve variable is called "x" and the surface variables "x" and "y" unless attributes
    // rename them. Other names, such as "k", refer to parameters of the model.
    ASSERT_TRUE(Parse(R"(<FORMULA_CURVE id="line" formula="x * k"/>)"
                      R"(<FORMULA_CURVE id="t" variable="t" formula="t + k"/>)"
                      R"(<FORMULA_SURFACE id="plane" formula="x * y + k" z_max="100"/>)"
                      R"(<FORMULA_SURFACE id="uv" x_variable="u" y_variable="v" formula="u - v"/>)"
                      R"(<PARAM id="k" max="10" default="3"/>)"));
    // With k at 3, the results are 2 * 3 = 6 and 2 + 3 = 5 for the curves, and 2 * 4 + 3 = 11 and
    // 5 - 2 = 3 for the surfaces.
    EXPECT_EQ(Find<TIConstCaptureCurve>("line")->GetValue()(2), 6);
    EXPECT_EQ(Find<TIConstCaptureCurve>("t")->GetValue()(2), 5);
    EXPECT_EQ(Find<TIConstCaptureSurface>("plane")->GetValue()(2, 4), 11);
    EXPECT_EQ(Find<TIConstCaptureSurface>("plane")->GetInfo().GetZInfo().GetMax(), 100);
    EXPECT_EQ(Find<TIConstCaptureSurface>("uv")->GetValue()(5, 2), 3);
}

TEST_F(ModelObjectTest, FormulaFailsAtOnceWhenInvalidAndAtLinkTimeWhenItNamesNothing)
{
    // A host that pre-parsed uses nothing of this document.
    ASSERT_TRUE(loaded.factory.PreParseModel(WriteFile("empty.xml", "<MODEL/>").c_str()));
    // Nothing uses "bad", so it would not be created anyway, yet its broken formula is still
    // reported and fails the load.
    EXPECT_FALSE(Parse(R"(<FORMULA_PARAM id="bad" formula="1 +"/>)", true));
    EXPECT_TRUE(Logged(kError, "Cannot create param, invalid formula."));
    EXPECT_FALSE(Exists("bad"));

    log.entries.clear();
    CLoadedModel curves(log, timers, invoker);
    EXPECT_FALSE(Parse(curves, R"(<FORMULA_CURVE id="bad" formula="x +* 2"/>)"));
    EXPECT_TRUE(Logged(kError, "Cannot create curve, invalid formula."));

    log.entries.clear();
    CLoadedModel ghosts(log, timers, invoker);
    // Both formulas are well formed, so the objects are created and the fault shows up on linking:
    // "ghost" does not exist and "text" is a string, not a parameter.
    EXPECT_FALSE(Parse(ghosts, R"(<FORMULA_PARAM id="f" formula="ghost + 1"/><STRING id="text"/>)"
                               R"(<FORMULA_PARAM id="g" formula="text + 1"/>)"));
    EXPECT_TRUE(Logged(kError, "ghost: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(Logged(kError, "text: Unknown read only parameter identifier (wrong object type)."));
    // A failed link does not remove the object. The load returns false, but "f" stays in the
    // model.
    EXPECT_NE(ghosts.model.GetExposedObjects().GetObject("f"), nullptr);
}

TEST_F(ModelObjectTest, ValueParamsReadTheirFunctionAtTheirParameters)
{
    ASSERT_TRUE(Parse(R"(<CURVE_VALUE_PARAM id="cv" curve_id="line" x_param_id="x"/>)"
                      R"(<SURFACE_VALUE_PARAM id="sv" surface_id="plane" x_param_id="x" y_param_id="y"/>)"
                      R"(<FORMULA_CURVE id="line" formula="3 * x"/><FORMULA_SURFACE id="plane" formula="x + 10 * y"/>)"
                      R"(<PARAM id="x" max="10" default="2"/><PARAM id="y" max="10" default="4"/>)"));
    // With x at 2 and y at 4, the curve gives 3 * 2 = 6 and the surface 2 + 10 * 4 = 42.
    EXPECT_EQ(Value("cv"), 6);
    EXPECT_EQ(Value("sv"), 42);
    Find<TICaptureParam>("x")->SetValue(1);
    // The value follows its parameter without a reload: x is now 1, so 3 * 1 = 3.
    EXPECT_EQ(Value("cv"), 3);
    EXPECT_EQ(Find<TICaptureParam>("cv"), nullptr);
}

TEST_F(ModelObjectTest, ValueParamWithoutASourceAttributeStaysWithTheLinksBeforeIt)
{
    // Both elements lack x_param_id. None of the names they do give exists, so each link that was
    // queued leaves an error behind and can be told from one that was not.
    EXPECT_FALSE(Parse(R"(<CURVE_VALUE_PARAM id="cv" curve_id="nothing"/>)"
                       R"(<SURFACE_VALUE_PARAM id="sv" surface_id="s" y_param_id="y"/>)"));
    EXPECT_TRUE(Logged(kError, "Cannot create curve, an id field is missing."));
    EXPECT_TRUE(Logged(kError, "Cannot create surface, an id field is missing."));
    EXPECT_TRUE(Exists("cv"));
    EXPECT_TRUE(Exists("sv"));
    // The curve link ran; nothing after the missing attribute was queued.
    EXPECT_TRUE(Logged(kError, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(Logged(kError, "s: Unknown identifier (object does not exist)."));
    // "y" does not exist either. The missing message shows that the surface element stopped at its
    // absent x before it reached y.
    EXPECT_FALSE(Logged(kError, "y: Unknown identifier (object does not exist)."));
}

TEST_F(ModelObjectTest, HistoryCurvePublishesItsPausedStateOnlyWhenUsed)
{
    // Nothing names "h", which is kept by its persistent attribute. The link's "p.paused" is the
    // one mention of "p", and it calls for both the curve and its paused state.
    ASSERT_TRUE(Parse(R"(<CURVE_FROM_PARAM_OVER_TIME id="h" persistent="true" param_id="level" name="History")"
                      R"( comment="last seconds"/>)"
                      R"(<CURVE_FROM_PARAM_OVER_TIME id="p" param_id="level" duration_ms="1000" paused="true"/>)"
                      R"(<PARAM id="level" max="12"/><PARAM_LINK from="p.paused" to="level"/>)",
                      true));
    auto* plain = dynamic_cast<CCurveFromParamOverTime*>(Find<TIConstCaptureCurve>("h"));
    auto* paused = dynamic_cast<CCurveFromParamOverTime*>(Find<TIConstCaptureCurve>("p"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(paused, nullptr);
    // Without a duration attribute the history covers 5000 milliseconds.
    EXPECT_EQ(plain->GetDuration(), 5000);
    EXPECT_EQ(paused->GetDuration(), 1000);
    EXPECT_STREQ(plain->GetInfo().GetName(), "History");
    EXPECT_STREQ(plain->GetInfo().GetComment(), "last seconds");
    // The curve draws the parameter's values on its y axis, so it takes over the maximum of 12
    // from "level".
    EXPECT_EQ(plain->GetInfo().GetYInfo().GetMax(), 12);
    EXPECT_FALSE(Exists("h.paused"));

    auto* flag = Find<TICaptureParam>("p.paused");
    ASSERT_NE(flag, nullptr);
    // The state is a writable parameter over the curve's own flag: 1 reads as "paused" and 0 as
    // "running". Writing 0 sets the curve going.
    EXPECT_EQ(flag->GetValue(), 1);
    EXPECT_EQ(Text("p.paused"), "paused");
    flag->SetValue(0);
    EXPECT_FALSE(paused->IsPaused());
    EXPECT_EQ(Text("p.paused"), "running");
}

TEST_F(ModelObjectTest, HistorySurfaceFollowsACurveAndNothingElse)
{
    ASSERT_TRUE(Parse(R"(<SURFACE_FROM_CURVE_OVER_TIME id="s" curve_id="c"/><CURVE id="c" y_max="7"/>)"));
    // The curve's y axis becomes the surface's z axis, so the maximum of 7 carries over although
    // the curve is declared later.
    EXPECT_EQ(Find<TIConstCaptureSurface>("s")->GetInfo().GetZInfo().GetMax(), 7);

    CLoadedModel wrong(log, timers, invoker);
    // "level" exists but is a parameter, so the error speaks of a wrong type and not of an unknown
    // object.
    EXPECT_FALSE(Parse(wrong, R"(<SURFACE_FROM_CURVE_OVER_TIME id="s" curve_id="level"/><PARAM id="level"/>)"));
    EXPECT_TRUE(Logged(kError, "level: Unknown read only curve identifier (wrong object type)."));
}

TEST_F(ModelObjectTest, ParamAnimatorMirrorsTheParameterItAnimates)
{
    ASSERT_TRUE(Parse(R"(<PARAM_ANIMATOR id="a" param_id="gain" type="integer" duration_ms="100" enabled="false"/>)"
                      R"(<PARAM id="gain" max="8" name="Gain"/>)"));
    auto* animator = Find<TICaptureParam>("a");
    ASSERT_NE(animator, nullptr);
    // The range is that of "gain", while the type comes from the animator's own attribute, as
    // "gain" states none.
    EXPECT_EQ(animator->GetInfo().GetMax(), 8);
    EXPECT_EQ(animator->GetInfo().GetType(), 1);
    // Disabled, a write reaches the parameter at once.
    animator->SetValue(6);
    EXPECT_EQ(Value("gain"), 6);

    log.entries.clear();
    CLoadedModel wrong(log, timers, invoker);
    // An animator writes to its target, so a formula parameter, which can only be read, is refused
    // at link time.
    EXPECT_FALSE(Parse(wrong, R"(<PARAM_ANIMATOR id="a" param_id="twice"/><FORMULA_PARAM id="twice" formula="2"/>)"));
    EXPECT_TRUE(Logged(kError, "twice: Unknown parameter identifier (wrong object type)."));
}

TEST_F(ModelObjectTest, StringStartsWithItsDefaultAndPropertyIsCreatedWithTheModelContext)
{
    ASSERT_TRUE(Parse(R"(<STRING id="s" default="hello" name="Greeting"/><PROPERTY id="p" name="Data" comment="c"/>)"));
    const auto* text = Find<TIConstCaptureString>("s");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetValue(), "hello");
    EXPECT_STREQ(text->GetInfo().GetName(), "Greeting");
    // The property is found through its writable interface, and its name and comment come from the
    // attributes.
    const auto* property = Find<TICaptureCustomProperty>("p");
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->GetInfo().GetName(), "Data");
    EXPECT_STREQ(property->GetInfo().GetComment(), "c");
}

// A second parameter, curve or formula under a taken identifier makes the load fail, whereas a
// second string or property is passed over and the load succeeds.
TEST_F(ModelObjectTest, AnIdentifierTakenTwiceFailsOnlyWhereTheResultCounts)
{
    // Every name is used: the refused objects have derived lists over their descriptions, which the model
    // must let go of before the objects themselves.
    EXPECT_FALSE(Parse(R"(<PARAM id="x"/><PARAM id="x"/><CURVE id="c"/><CURVE id="c"/>)"
                       R"(<FORMULA_PARAM id="f" formula="1"/><FORMULA_PARAM id="f" formula="2"/>)"));
    // The first object keeps the identifier: the value is 1, from the first formula, not 2.
    EXPECT_EQ(Value("f"), 1);
    CLoadedModel strings(log, timers, invoker);
    EXPECT_TRUE(Parse(strings, R"(<STRING id="x"/><STRING id="x"/><PROPERTY id="y"/><PROPERTY id="y"/>)"));
}

} // namespace
} // namespace Tessik::AppEngine::Testing
