/*
 * Checks the pass that runs over a model document before the real parse and records which names
 * the document uses and which of them scripts may reach. A table of small documents drives one
 * parameterized test, which compares the recorded names with the expected ones. Separate tests
 * cover the logged messages, and custom actions whose names become known only by creating the
 * action and letting it bind. The last of them also runs the full parse, to show that a failed
 * pre-parse stops it.
 */
#include "SkinModelFactoryFixture.h"

#include "skin/model/CustomAction.h"

#include <algorithm>

namespace Tessik::Testing {
namespace {

using Core::IMessageLog;

// One row of the table: the markup placed inside a MODEL element and what the pre-parse must make
// of it. The rows are filled by position, so a row that expects failure has to spell out
// scriptNames as well, even though that field has a default.
struct PreParseCase
{
    const char* element;
    std::vector<const char*> used;
    std::vector<const char*> unused;
    // Names that scripts must be able to reach. A name listed in used but not here is checked to
    // be out of reach of scripts.
    std::vector<const char*> scriptNames = {};
    bool result = true;
};

// The fixture already is a GoogleTest class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class PreParseTest : public CSkinModelFactoryFixture, public ::testing::WithParamInterface<PreParseCase>
{};

TEST_P(PreParseTest, RecordsTheNamesTheDocumentUses)
{
    const PreParseCase& c = GetParam();
    EXPECT_EQ(PreParse(std::string("<MODEL>") + c.element + "</MODEL>"), c.result);
    for (const char* id : c.used)
        EXPECT_TRUE(Used(id)) << id;
    for (const char* id : c.unused)
        EXPECT_FALSE(Used(id)) << id;
    for (const char* id : c.scriptNames)
        EXPECT_TRUE(ScriptName(id)) << id;
    // This direction catches names that are handed to scripts by mistake. In the ACTION_TRIGGER
    // row r is in both lists and passes over this check, while act, e1 and armed must be used
    // without being script names.
    for (const char* id : c.used) {
        // The comparison goes through std::string because two const char pointers would be
        // compared by address.
        const auto isScriptName = [&](const char* name) { return std::string(name) == id; };
        if (std::none_of(c.scriptNames.begin(), c.scriptNames.end(), isScriptName)) {
            EXPECT_FALSE(ScriptName(id)) << id;
        }
    }
}

// GoogleTest numbers these cases by position, so a row inserted in the middle renames those after
// it. An object's own id counts as used only when it is exposed or persistent, which is why p
// appears in used and s does not. In the formula x*level+shape(x) the curve's own variable x is
// left out, and level and shape remain. The formulas that end in a closing parenthesis before the
// quote need the R"~( delimiter, or the raw string would end there.
INSTANTIATE_TEST_SUITE_P(
    Elements, PreParseTest,
    ::testing::Values(
        // A link end is one name; a multi-link end is a list.
        PreParseCase{R"(<PARAM_LINK from="a;b" to="c"/>)", {"a;b", "c"}, {"a", "b"}},
        PreParseCase{R"(<PARAM_MULTI_LINK from="a;b" to="c;d"/>)", {"a", "b", "c", "d"}, {"a;b"}},
        PreParseCase{
            R"(<STRING_LINK from="s1" to="s2"/><PROPERTY_LINK from="p1" to="p2"/>)", {"s1", "s2", "p1", "p2"}, {}},
        PreParseCase{R"(<PARAM_CONNECTION id1="x" id2="y"/>)", {"x", "y"}, {}},
        // A link with one end missing is reported and uses nothing, without failing.
        PreParseCase{R"(<CURVE_LINK from="lonely"/>)", {}, {"lonely"}},
        PreParseCase{R"(<PARAM id="p" exposed="1"/>)", {"p"}, {}, {"p"}},
        PreParseCase{R"(<PARAM id="p" persistent="true"/><STRING id="s"/>)", {"p"}, {"s"}},
        PreParseCase{R"(<PROPERTY id="prop" exposed="true"/>)", {"prop"}, {}, {"prop"}},
        PreParseCase{R"(<FORMULA_PARAM id="f" formula="gain*2+offset"/>)", {"gain", "offset"}, {"f"}},
        PreParseCase{R"~(<FORMULA_CURVE id="c" formula="x*level+shape(x)"/>)~", {"level", "shape"}, {"x", "c"}},
        PreParseCase{R"~(<FORMULA_SURFACE id="s" formula="x*y*depth+map(x,y)"/>)~", {"depth", "map"}, {"x", "y"}},
        // Without an id the formula is not read at all.
        PreParseCase{R"(<FORMULA_CURVE id="" formula="(("/>)", {}, {}},
        PreParseCase{R"(<FORMULA_PARAM id="f" formula="((" exposed="1"/>)", {"f"}, {}, {"f"}, false},
        PreParseCase{R"(<PARAM_ANIMATOR id="an" param_id="target" curve_id="ignored"/>)", {"target"}, {"ignored"}},
        PreParseCase{
            R"(<CURVE_FROM_PARAM_OVER_TIME param_id="level"/><SURFACE_FROM_CURVE_OVER_TIME curve_id="spectrum"/>)",
            {"level", "spectrum"},
            {}},
        PreParseCase{R"(<CURVE_VALUE_PARAM curve_id="c" x_param_id="cx"/>)", {"c", "cx"}, {}},
        PreParseCase{R"(<SURFACE_VALUE_PARAM surface_id="s" x_param_id="sx" y_param_id="sy"/>)", {"s", "sx", "sy"}, {}},
        PreParseCase{R"(<FUNCTION_INVOKE_ACTION function="OpenUrl" arg_url="'http://x'"/>)", {}, {"'http://x'"}},
        PreParseCase{R"(<FUNCTION_INVOKE_ACTION function="OpenUrl" arg_url="url.string"/>)", {"url.string"}, {}},
        PreParseCase{R"(<FUNCTION_INVOKE_ACTION function="Other" arg_url="url.string"/>)", {}, {"url.string"}},
        PreParseCase{R"(<ACTION type="Script" requires="a;b"/>)", {"a", "b"}, {}, {"a", "b"}},
        PreParseCase{R"(<ACTION type="Script" id="run" persistent="1"/>)", {"run"}, {}},
        PreParseCase{R"(<ACTION_TRIGGER action_id="act" event_id="e1;e2" event_ids="e3" condition_formula="armed>0"
                                        requires="r"/>)",
                     {"act", "e1", "e2", "e3", "armed", "r"},
                     {},
                     {"r"}},
        PreParseCase{R"(<CONST_PARAM_SELECTOR object_ids="o1;o2" param_ids="index"/>)", {"o1", "o2", "index"}, {}},
        PreParseCase{R"(<STRING_SELECTOR string_ids="t1;t2" param_ids="choice" object_ids="no"/>)",
                     {"t1", "t2", "choice"},
                     {"no"}},
        PreParseCase{R"(<PERSISTENT_OBJECTS object_ids="k1" param_ids="k2"/>)", {"k1", "k2"}, {}},
        PreParseCase{R"(<REQUIRED_OBJECTS object_ids="dsp.a;dsp.b"/>)", {"dsp.a", "dsp.b"}, {}},
        PreParseCase{R"(<EXPOSED_OBJECTS object_ids="e1;e2"/>)", {"e1", "e2"}, {}, {"e1", "e2"}},
        PreParseCase{R"(<GROUP id="g" object_ids="m1;m2" persistent="1"/>)", {"m1", "m2", "g"}, {}},
        PreParseCase{R"(<SCRIPT requires="s1;s2"/>)", {"s1", "s2"}, {}, {"s1", "s2"}},
        // Elements the pre-parse does not know are skipped without a word.
        PreParseCase{R"(<TIMER id="t" action_id="a"/><WORKER_MODEL src="w.model"/><NOTHING/>)", {}, {"t", "a"}}));

class PreParseMessagesTest : public CSkinModelFactoryFixture
{};

TEST_F(PreParseMessagesTest, MissingEndsAndBadFormulas)
{
    // The second end is checked first and only one message is given per element: the empty
    // PARAM_CONNECTION reports id2 alone, and id1 is reported only for the element that has an
    // id2. PARAM_LINK does the same with to and from.
    EXPECT_FALSE(PreParse(R"(<MODEL>
        <PARAM_CONNECTION id2="b"/>
        <PARAM_CONNECTION/>
        <PARAM_LINK to="b"/>
        <PARAM_LINK/>
        <FORMULA_PARAM id="broken" formula="1+"/>
        <ACTION_TRIGGER condition_formula="*"/>
        <NOTHING/>
    </MODEL>)"));
    const std::vector<std::string> expected{"PARAM_CONNECTION: invalid connection, missing id1 attribute.",
                                            "PARAM_CONNECTION: invalid connection, missing id2 attribute.",
                                            "PARAM_LINK: invalid link, missing from attribute.",
                                            "PARAM_LINK: invalid link, missing to attribute.",
                                            "broken: cannot create object (invalid formula)",
                                            "ACTION_TRIGGER: cannot create object (invalid formula)"};
    std::vector<std::string> errors;
    for (const CRecordingLog::Entry& entry : log.entries)
        if (entry.type == IMessageLog::Error)
            errors.push_back(entry.text);
    // Comparing the whole list also proves the order of the messages and that the unknown element
    // NOTHING adds none.
    EXPECT_EQ(errors, expected);
    // The formula's own reports of what it could not read are the only warnings.
    EXPECT_GT(Count(IMessageLog::Warning), 0);
    for (const CRecordingLog::Entry& entry : log.entries) {
        if (entry.type == IMessageLog::Warning) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            EXPECT_EQ(entry.text.rfind("formula error in ", 0), 0u) << entry.text;
        }
    }
    EXPECT_EQ(Count(IMessageLog::Information), 1); // "Pre-Parsing the model..." only
}

// An action that asks for the objects named by its "source" and "target" attributes.
class CNamingAction : public virtual AppEngine::CBaseCustomAction
{
public:
    explicit CNamingAction(const Containers::IConstNamedAttributes& attributes)
        : m_source(attributes.GetValue("source")), m_target(attributes.GetValue("target"))
    {
    }
    void Execute() override {}
    // The pre-parse learns the action's names from the GetObject calls made here, as the names
    // appear in no attribute it knows by itself.
    bool Bind(AppEngine::IAppModelConnect& connection) override
    {
        // Both lookups are made before their results are combined. Joined in one expression, a
        // source that is not found would keep target from being asked for, and its name would go
        // unrecorded.
        const bool source = connection.GetObject(m_source.GetCString()) != nullptr;
        const bool target = connection.GetObject(m_target.GetCString()) != nullptr;
        return source && target;
    }
    void Unbind() override {}

private:
    Core::CCharString m_source;
    Core::CCharString m_target;
};

class CNamingFactory : public virtual AppEngine::CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CNamingFactory(); }
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        // Returning null for a missing source lets the test below see how a factory that declines
        // is treated.
        return attributes.GetValue("source") != nullptr ? new CNamingAction(attributes) : nullptr;
    }
};

TEST_F(PreParseMessagesTest, ActionsOfRegisteredTypesUseWhatTheyBindTo)
{
    ASSERT_TRUE(factory->AddCustomActionFactory("Copy", new CNamingFactory(), true));
    EXPECT_TRUE(PreParse(R"(<MODEL><ACTION type="Copy" id="copy" source="from.here" target="to.there"/></MODEL>)"));
    EXPECT_TRUE(Used("from.here"));
    EXPECT_TRUE(Used("to.there"));
    // The id of an action that is neither exposed nor persistent is not a use of that name.
    EXPECT_FALSE(Used("copy"));

    // A factory that makes no action fails the element; an unknown (case-sensitive) type fails it with a message.
    log.entries.clear();
    // The type is known here, but without a source attribute the factory returns null.
    EXPECT_FALSE(PreParse(R"(<MODEL><ACTION type="Copy"/></MODEL>)"));
    EXPECT_FALSE(PreParse(R"(<MODEL><ACTION type="copy"/></MODEL>)"));
    EXPECT_TRUE(Logged(IMessageLog::Error, "copy: unkown action type"));
    // Without a type attribute the name before the colon is empty. This call runs the whole parse
    // instead of the pre-parse alone.
    EXPECT_FALSE(factory->ParseModel(Write(R"(<MODEL><ACTION/></MODEL>)").c_str(), true));
    EXPECT_TRUE(Logged(IMessageLog::Error, ": unkown action type"));
    EXPECT_TRUE(Logged(IMessageLog::Error, "Fatal error: model parsing failed"));
    // The message that opens the real parse must be absent: the failure in the pre-parse ends the
    // run before it.
    EXPECT_FALSE(Logged(IMessageLog::Information, "Parsing the model..."));
}

} // namespace
} // namespace Tessik::Testing
