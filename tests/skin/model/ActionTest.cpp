/*
 * Tests how ACTION and FUNCTION_INVOKE_ACTION elements become actions that can be run, and which
 * messages a bad element logs. A typical test loads a small document, fetches an action by its id,
 * executes it and compares what the probe, script or URL recorder noted. Loads with pre-parse drop
 * actions that nothing names; loads without it treat every name as used.
 */
#include "tests/skin/model/ActionFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "skin/model/SkinModelActionElements.h"

namespace Tessik::AppEngine::ActionTesting {

using DataModel::Objects::IConstAction;
using DataModel::Objects::TICaptureString;

class ActionTest : public ActionModelFixture
{
protected:
    ActionTest()
    {
        // Tests read the counts from this very object; a clone would start with counts of its own.
        probe = new CProbeActionFactory();
        factory.AddCustomActionFactory("Probe", probe, true);
    }
    // Call before Load: a Script element fails to parse while no engine factory is set.
    void UseScriptEngine() { factory.SetScriptEngineFactory(&scripts); }

    CProbeActionFactory* probe;
    CFakeScriptEngineFactory scripts;
};

TEST_F(ActionTest, RegisteredTypeIsBoundAtLinkTimeToObjectsDeclaredLater)
{
    // Each action targets the other, so both names are used and neither is dropped, although "t"
    // is declared after "a" asks for it.
    ASSERT_TRUE(Load(Model(R"(<ACTION id="a" type="Probe" target_id="t" name="Go"/>
                              <ACTION id="t" type="Probe" target_id="a"/>)")));
    auto* action = Get<IConstAction>("a");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetInfo().GetName(), "Go");
    // Two pre-parse bindings record the names; two link-time bindings find the objects.
    EXPECT_EQ(probe->lookups, (std::vector<std::string>{"t", "a", "t", "a"}));
    action->Execute();
    EXPECT_EQ(probe->runs, 1);
}

// Type names are case-sensitive, so "probe" and "script" are unknown, and a missing type leaves
// nothing before the colon. The refusal is logged by the probe factory's CreateAction, the missing
// target by the action's Bind.
TEST_F(ActionTest, RegisteredTypeFailures)
{
    // Without pre-parse the parse itself reports; a failing pre-parse would stop before it.
    ExpectFailures({
        {R"(<ACTION type="Probe"/>)", "Cannot create action of type Probe: id field is empty."},
        {R"(<ACTION id="a" type="Probe" fail="true"/>)", "Probe: refused"},
        {R"(<ACTION id="a" type="probe"/>)", "probe: unkown action type"},
        {R"(<ACTION id="a" type="script"/>)", "script: unkown action type"},
        {R"(<ACTION id="a"/>)", ": unkown action type"},
        {R"(<ACTION id="a" type="Probe" target_id="nothing"/>)", "nothing: probe target missing"},
    });
}

TEST_F(ActionTest, UnusedActionIsDroppedAndDisabledOneDoesNotRun)
{
    // Nothing targets "dropped", while "off" is a target and so stays in the model.
    ASSERT_TRUE(Load(Model(R"(<ACTION id="dropped" type="Probe" target_id="off"/>
                              <ACTION id="off" type="Probe" target_id="off" enabled="false"/>)")));
    EXPECT_EQ(Find("dropped"), nullptr);
    // Each action is made in both passes; the dropped one is not bound.
    EXPECT_EQ(probe->created, 4);
    auto* off = Get<IConstAction>("off");
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->IsEnabled());
    // The probe's own Execute counts without looking at enabled, so a count of zero means this
    // call never reached it.
    off->Execute();
    EXPECT_EQ(probe->runs, 0);
}

TEST_F(ActionTest, RemovedCustomTypeIsUnknown)
{
    EXPECT_TRUE(factory.GetActions().RemoveCustomActionFactory("Probe"));
    EXPECT_FALSE(factory.GetActions().RemoveCustomActionFactory("Probe"));
    EXPECT_FALSE(Load(Model(R"(<ACTION id="a" type="Probe"/>)")));
    EXPECT_TRUE(Logged("Probe: unkown action type"));
    EXPECT_TRUE(Logged("Fatal error: model parsing failed"));
}

TEST_F(ActionTest, ScriptActionRunsItsScriptCommand)
{
    UseScriptEngine();
    // Without pre-parse the action counts as used although nothing refers to it, so its command is
    // requested. The leading newline puts the element on line two.
    ASSERT_TRUE(
        Load(Model("\n<ACTION id=\"s\" type=\"Script\" script=\"Go();\" requires=\"x;y\" comment=\"c\"/>"), false));
    ASSERT_NE(scripts.engine, nullptr);
    ASSERT_EQ(scripts.engine->requests.size(), 1u);
    EXPECT_EQ(scripts.engine->requests[0].text, "Go();");
    EXPECT_EQ(scripts.engine->requests[0].ownerId, "s");
    // The element is on the second line; the engine counts from the line before.
    EXPECT_EQ(scripts.engine->requests[0].line, 1);
    // The requires list is split at the semicolon: "x;y" exposes "y" as a name of its own.
    EXPECT_TRUE(factory.GetScriptNames().IsExposed("y"));
    auto* action = Get<IConstAction>("s");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetInfo().GetComment(), "c");
    action->Execute();
    EXPECT_EQ(scripts.engine->runs, (std::vector<std::string>{"Go();"}));
}

TEST_F(ActionTest, ScriptActionFailuresAndUnusedIdentifier)
{
    // Must come before UseScriptEngine, as this case needs the engine to be absent.
    EXPECT_FALSE(Load(Model(R"(<ACTION id="s" type="Script" script="x"/>)"), false));
    EXPECT_TRUE(Logged("no script engine available, cannot use script actions."));

    UseScriptEngine();
    model.Clear();
    EXPECT_FALSE(Load(Model(R"(<ACTION type="Script" script="x"/>)"), false));
    EXPECT_TRUE(Logged("cannot create script action, id field is empty"));

    model.Clear();
    // Pre-parse is on and nothing names "unused", so it is dropped and no script command is
    // requested for it.
    EXPECT_TRUE(Load(Model(R"(<ACTION id="unused" type="Script" script="x"/>)")));
    EXPECT_EQ(Find("unused"), nullptr);
    EXPECT_TRUE(scripts.engine->requests.empty());
}

TEST_F(ActionTest, OpenUrlOpensLiteralOrCurrentStringText)
{
    struct Case
    {
        const char* url;
        const char* opened;
    };
    const Case cases[] = {{"'https://example.org/a'", "https://example.org/a"}, {"''", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        OpenedUrls().clear();
        // Both cases declare the id "open", so the model of the previous case is emptied first.
        model.Clear();
        ASSERT_TRUE(Load(
            Model(std::string("<FUNCTION_INVOKE_ACTION id=\"open\" function=\"OpenUrl\" arg_url=\"") + c.url + "\"/>"),
            false));
        auto* action = Get<IConstAction>("open");
        ASSERT_NE(action, nullptr);
        action->Execute();
        // No expected entry has a bar, so the opener must be given a null application.
        EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{c.opened}));
    }
}

TEST_F(ActionTest, OpenUrlFollowsTheNamedString)
{
    // No STRING element yet in this branch: the host publishes the string.
    auto* text = new DataModel::Objects::CCaptureString("first");
    ASSERT_TRUE(model.ExposeString("link", static_cast<CStringForms::Object*>(text), nullptr, 1));
    ASSERT_TRUE(Load(Model(R"(<FUNCTION_INVOKE_ACTION id="open" function="OpenUrl" arg_url="link"/>)"), false));
    auto* action = Get<IConstAction>("open");
    ASSERT_NE(action, nullptr);
    action->Execute();
    // Changed after loading: the second run records the new text, so the action reads the string
    // when it runs, not when it is parsed.
    text->SetValue("second");
    action->Execute();
    EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{"first", "second"}));
}

// Function names are case-sensitive too: "OpenURL" is not "OpenUrl".
TEST_F(ActionTest, OpenUrlFailures)
{
    ExpectFailures({
        {R"(<FUNCTION_INVOKE_ACTION function="OpenUrl" arg_url="'x'"/>)", "Cannot create action, id field is empty."},
        {R"(<FUNCTION_INVOKE_ACTION id="a" arg_url="'x'"/>)", "Cannot create action, 'function' field is empty."},
        {R"(<FUNCTION_INVOKE_ACTION id="a" function="OpenURL" arg_url="'x'"/>)", "OpenURL: unkown function"},
        {R"(<FUNCTION_INVOKE_ACTION id="a" function="OpenUrl"/>)", "Cannot create action, 'arg_url' field is empty."},
        // A lone quote is no literal: it names a string, which does not exist.
        {R"(<FUNCTION_INVOKE_ACTION id="a" function="OpenUrl" arg_url="'"/>)",
         "': Unknown identifier (object does not exist)."},
    });
}

} // namespace Tessik::AppEngine::ActionTesting
