/*
 * Parses short skin documents and compares the elements that come out of REPEAT, with their
 * resolved attribute values, to an expected list. The start and end tags of the traced elements
 * are collected in trace and the parser's messages in log, so a test parses one string and then
 * looks at both. The recording tests go further: a start handler opens a recording, the end
 * handler closes it and keeps the result, and the captured content is replayed in a second parser
 * that has its own log and handlers.
 */
#include "SkinParserFixture.h"

#include <memory>

namespace Tessik::AppEngine::Testing {
namespace {

using Core::IMessageLog;
using Strings = std::vector<std::string>;

class RepeatTest : public SkinParserFixture
{
protected:
    RepeatTest()
    {
        // Just A and B are traced, so R and REPEAT leave no entries in the expected lists.
        Trace({"A", "B"});
        parser.SetReportUnknownElements(false);
    }
};

TEST_F(RepeatTest, IterationsAndTheirParameters)
{
    struct Case
    {
        const char* attributes;
        Strings trace;
        // Null means that the log must hold no problem at all.
        const char* warning;
    };
    // The index begins at start while the sequence number begins at 0: count 3 with start 5 gives
    // 5, 6, 7 next to 0, 1, 2. A missing or negative count gives no iteration, yet parsing
    // succeeds. A list keeps its empty entries, so ";x;;" splits into four: empty, x, empty,
    // empty.
    const Case cases[] = {
        {R"(count="3" start="5")", {"<A i=5 s=0>", "</A>", "<A i=6 s=1>", "</A>", "<A i=7 s=2>", "</A>"}, nullptr},
        {R"(count="1+1")", {"<A i=0 s=0>", "</A>", "<A i=1 s=1>", "</A>"}, nullptr},
        {"", {}, nullptr},
        {R"(count="-2")", {}, nullptr},
        {R"(count="7" index_list="a;b")",
         {"<A i=a s=0>", "</A>", "<A i=b s=1>", "</A>"},
         "REPEAT: index_list attribute overrides count attribute"},
        {R"(index_list=";x;;")",
         {"<A i= s=0>", "</A>", "<A i=x s=1>", "</A>", "<A i= s=2>", "</A>", "<A i= s=3>", "</A>"},
         nullptr},
    };
    for (const Case& c : cases) {
        // One parser serves all rows, so the entries of the previous row have to go first.
        trace.clear();
        log.messages.clear();
        EXPECT_TRUE(Parse(std::string("<R><REPEAT ") + c.attributes +
                          R"(><A i="$index$" s="$index_seq_number$"/></REPEAT></R>)"))
            << c.attributes;
        EXPECT_EQ(trace, c.trace) << c.attributes;
        EXPECT_EQ(log.Problems(), c.warning != nullptr ? Strings{c.warning} : Strings{}) << c.attributes;
    }
}

TEST_F(RepeatTest, IndexNameAndNesting)
{
    // The inner count depends on the outer index: i=0 gives 0+1, one A, and i=1 gives 1+1, two.
    // Both loops rename their index, so $index$ stays in the output as plain text.
    EXPECT_TRUE(Parse(R"(<R><REPEAT count="2" index_name="i"><REPEAT count="$i$+1" index_name="j">)"
                      R"(<A v="$i$.$j$/$j_seq_number$" w="$index$"/></REPEAT></REPEAT></R>)"));
    EXPECT_EQ(trace, (Strings{"<A v=0.0/0 w=$index$>", "</A>", "<A v=1.0/0 w=$index$>", "</A>", "<A v=1.1/1 w=$index$>",
                              "</A>"}));

    // With the default name twice, the inner body already holds the outer index.
    trace.clear();
    EXPECT_TRUE(Parse(R"(<R><REPEAT count="2" start="5"><REPEAT count="2"><A v="$index$"/></REPEAT></REPEAT></R>)"));
    EXPECT_EQ(trace, (Strings{"<A v=5>", "</A>", "<A v=5>", "</A>", "<A v=6>", "</A>", "<A v=6>", "</A>"}));
}

TEST_F(RepeatTest, BodyRunsOnlyWhenReplayed)
{
    // The local variable ends with the REPEAT, so B after it shows $l$ unresolved, and that is not
    // logged as a problem.
    EXPECT_TRUE(
        Parse(R"(<R><REPEAT count="2"><LOCAL_VARIABLE id="l" value="$index$"/><A v="$l$"/></REPEAT><B v="$l$"/></R>)"));
    EXPECT_EQ(trace, (Strings{"<A v=0>", "</A>", "<A v=1>", "</A>", "<B v=$l$>", "</B>"}));
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(RepeatTest, InvalidCountFailsWithTheFormulaMessage)
{
    // The formula's own reports reach the skin's log, never the host's standard error output.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Parse("<R>\n<REPEAT count=\"2*\" start=\"(\"><A/></REPEAT></R>"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(log.Texts(IMessageLog::Error),
              (Strings{"Line 2:'2*' is an invalid formula.", "Line 2:'(' is an invalid formula."}));
    const Strings details = log.Texts(IMessageLog::Warning);
    ASSERT_FALSE(details.empty());
    // A search limited to position 0 tests for a prefix; the rest of the text is left open.
    for (const std::string& detail : details)
        EXPECT_EQ(detail.rfind("formula error", 0), 0u) << detail;
}

// A COLLECTION-like element that records its content and replays it later.
class RecordingTest : public RepeatTest
{
protected:
    RecordingTest()
    {
        // The attributes are copied to the heap because the copy has to last until the end tag,
        // where it comes back as an untyped pointer.
        parser.RegisterElementHandler("REC", NewStartCommand([this](const Containers::IConstNamedAttributes& a) {
                                          parser.BeginRecording(new Containers::CNamedAttributes(a));
                                          return true;
                                      }));
        // EndRecording hands back the pointer given to BeginRecording, so the cast must name the
        // type created there. The fixture takes ownership of the template, the attributes and the
        // cloned state.
        parser.RegisterElementEndHandler("REC", NewEndCommand([this] {
                                             void* target = nullptr;
                                             recorded.reset(parser.EndRecording(target));
                                             attributes.reset(static_cast<Containers::CNamedAttributes*>(target));
                                             state.reset(parser.ClonePreprocessorState(15));
                                             return true;
                                         }));
    }

    std::unique_ptr<IParsedTemplate> recorded;
    std::unique_ptr<Containers::CNamedAttributes> attributes;
    std::unique_ptr<CPreprocessorState> state;
};

TEST_F(RecordingTest, CapturesResolvedContentAndReplaysItElsewhere)
{
    EXPECT_TRUE(Parse(
        R"(<R><VARIABLE id="v" value="V"/><DEFINE><D base_type="A" d="1"/></DEFINE>)"
        R"(<TEMPLATE id="T"><B t="$p$"/></TEMPLATE>)"
        R"(<REC k="key"><D x="$v$"/><T p="P"/><VARIABLE id="v" value="inner" override="1"/><A v="$v$ $item$"/></REC>)"
        R"(<B v="$v$"/></R>)"));
    // Nothing of the content ran here, and the captured VARIABLE did not change this parser's variable.
    EXPECT_EQ(trace, (Strings{"<B v=V>", "</B>"}));
    ASSERT_NE(recorded, nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_STREQ(attributes->GetValue("k"), "key");

    CRecordingLog itemLog;
    CSkinParser item(itemLog);
    Strings seen;
    for (const char* tag : {"A", "B"}) {
        // The handler runs during the replay, after this loop turn is over, so it captures its own
        // copy of the name.
        const std::string name = tag;
        item.RegisterElementHandler(tag, NewStartCommand([&seen, name](const Containers::IConstNamedAttributes& a) {
                                        seen.push_back(Describe(name.c_str(), a));
                                        return true;
                                    }));
    }
    item.ImportPreprocessorState(*state);
    Containers::CNamedAttributes parameters;
    // $item$ had no value at capture and is filled here, which turns "$v$ $item$" into "V 3".
    parameters.SetValue("item", "3");
    std::unique_ptr<IParsedTemplateInstance> replay(recorded->CreateInstance(parameters, item));
    EXPECT_TRUE(replay->Continue());
    // Variables were substituted when the content was captured; the captured VARIABLE runs in the replay.
    EXPECT_EQ(seen, (Strings{"<A base_type=A d=1 x=V>", "<B t=P>", "<A v=V 3>"}));
    EXPECT_STREQ(item.GetVariables().GetValue("v"), "inner");
}

TEST_F(RecordingTest, EndWithoutBeginGivesNothing)
{
    // Starts as a non-null pointer so that the check below proves it was reset.
    void* target = this;
    EXPECT_EQ(parser.EndRecording(target), nullptr);
    EXPECT_EQ(target, nullptr);
}

} // namespace
} // namespace Tessik::AppEngine::Testing
