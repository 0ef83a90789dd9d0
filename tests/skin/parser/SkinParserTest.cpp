/*
 * Feeds small skin documents to the parser and compares three results: the trace written by the
 * registered handlers, the messages in the log and the returned flag. A test starts with a fresh
 * parser, log and trace, but the parses inside one test share them, so trace and log are cleared
 * wherever a later comparison must see the newest parse alone. Besides dispatch and handler
 * ownership, the tests cover broken and oversized input, the state left after a parse, and the
 * variant that writes elements back as text.
 */
#include "SkinParserFixture.h"

#include "../../core/TempTree.h"
#include "skin/parser/SkinParserToXmlString.h"

#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace Tessik::AppEngine::Testing {
namespace {

using Core::IMessageLog;
using Strings = std::vector<std::string>;

using SkinParserTest = SkinParserFixture;

TEST_F(SkinParserTest, DispatchesStartsAndEndsInDocumentOrderAndAndsTheResults)
{
    Trace({"A", "B"});
    Trace("FAIL", false);
    // The attributes of a trace line are sorted by name, and an empty value still shows as "z=",
    // so an attribute present but empty differs from a missing one.
    EXPECT_TRUE(Parse(R"(<A x="1" y="two"><B/><B z=""/></A>)"));
    EXPECT_EQ(trace, (Strings{"<A x=1 y=two>", "<B>", "</B>", "<B z=>", "</B>", "</A>"}));

    // A failing start makes the parse fail, reading goes on, and its end handler still runs.
    trace.clear();
    EXPECT_FALSE(Parse("<A><FAIL/><B/></A>"));
    EXPECT_EQ(trace, (Strings{"<A>", "<FAIL>", "</FAIL>", "<B>", "</B>", "</A>"}));
    // The flag does not carry over to the next parse.
    EXPECT_TRUE(Parse("<A/>"));
}

TEST_F(SkinParserTest, FailingEndHandlerFailsTheParse)
{
    // A has no start handler here, so the false result comes from the end handler alone.
    parser.RegisterElementEndHandler("A", NewEndCommand([] { return false; }));
    EXPECT_FALSE(Parse("<A/>"));
}

TEST_F(SkinParserTest, UnknownElementsAreTransparentAndReportedOnlyWhenAsked)
{
    Trace("B");
    // A missing handler is information and not an error: the parse succeeds, U leaves nothing in
    // the trace, and its child B is dispatched as if U were not there.
    EXPECT_TRUE(Parse("<U><B/></U>"));
    EXPECT_EQ(trace, (Strings{"<B>", "</B>"}));
    EXPECT_EQ(log.Texts(IMessageLog::Information), (Strings{"Skipping 'U': unknown tag"}));

    // The log gathers messages across parses; without this the check for emptiness below would
    // find the line about U from the first parse.
    log.messages.clear();
    parser.SetReportUnknownElements(false);
    EXPECT_TRUE(Parse("<U><B/></U>"));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(SkinParserTest, RootElementIsCheckedOnlyWhenNamed)
{
    Trace({"A", "SKIN"});
    parser.SetRootElementName("SKIN");
    // Both elements have a handler, yet the expected trace holds a single pair. It belongs to the
    // inner A; the outer one stands where SKIN is required.
    EXPECT_FALSE(Parse("<A><A/></A>"));
    EXPECT_EQ(log.Texts(IMessageLog::Error), (Strings{"Invalid file: root element must be 'SKIN'"}));
    // The refused element goes no further (neither start nor end); its content is still handled.
    EXPECT_EQ(trace, (Strings{"<A>", "</A>"}));

    log.messages.clear();
    trace.clear();
    // Now the root is right and the nested SKIN is refused. The result is false, but the A after
    // it is still handled and the outer SKIN gets its end.
    EXPECT_FALSE(Parse("<SKIN><SKIN/><A/></SKIN>"));
    EXPECT_EQ(log.Texts(IMessageLog::Error), (Strings{"Invalid file: 'SKIN' is reserved for root element"}));
    EXPECT_EQ(trace, (Strings{"<SKIN>", "<A>", "</A>", "</SKIN>"}));

    // An empty name switches the check off again, so the document that failed above passes.
    parser.SetRootElementName("");
    EXPECT_TRUE(Parse("<A><A/></A>"));
}

TEST_F(SkinParserTest, RegistrationReplacesAndDestroys)
{
    // Counts destructions in the test's own counter. Its Execute returns false, so a parse of A
    // that succeeds also proves that this command was replaced.
    struct CCountedStart : ElementStartCommand
    {
        explicit CCountedStart(int& destroyed) : m_destroyed(destroyed) {}
        ~CCountedStart() override { ++m_destroyed; }
        bool Execute(const Containers::IConstNamedAttributes&) override { return false; }
        int& m_destroyed;
    };
    // The commands keep a reference to this local, while the parser belongs to the fixture and
    // outlives the test body. All three commands made here are gone by the Reset below, so none is
    // left with a dangling reference.
    int destroyed = 0;
    EXPECT_TRUE(parser.RegisterElementHandler("A", new CCountedStart(destroyed)));
    // Registers a new start for A, which destroys the first command at once and not at the next
    // parse.
    Trace("A");
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(Parse("<A/>"));
    // The parser takes the command over even when it refuses the registration, so a caller must
    // not delete it after a false result.
    EXPECT_FALSE(parser.RegisterElementHandler(nullptr, new CCountedStart(destroyed)));
    EXPECT_EQ(destroyed, 2);

    parser.RegisterElementHandler("B", new CCountedStart(destroyed));
    parser.Reset();
    EXPECT_EQ(destroyed, 3);
    trace.clear();
    // After Reset the handlers traced for A are gone and A is reported as unknown. VARIABLE is not
    // reported, so the parser's own directives still work.
    EXPECT_TRUE(Parse(R"(<A><VARIABLE id="v" value="1"/></A>)"));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(log.Texts(IMessageLog::Information), (Strings{"Skipping 'A': unknown tag"}));
}

TEST_F(SkinParserTest, MalformedDocumentsReportErrorsWithoutCrashing)
{
    Trace("A");
    // In order: an element closed by the wrong tag, a start tag cut off, an empty document, an
    // attribute given twice, and plain text without a root.
    const char* documents[] = {"<A><B></A>", "<A", "", "<A x=\"1\" x=\"2\"/>", "not xml at all"};
    for (const char* document : documents) {
        log.messages.clear();
        EXPECT_FALSE(Parse(document)) << document;
        // An assertion and not an expectation, because the next line reads element 0 of the same
        // list.
        ASSERT_FALSE(log.Texts(IMessageLog::Error).empty()) << document;
        // rfind with position 0 can match at the very start only, so this tests for a prefix; the
        // line number and the reader's own wording stay open.
        EXPECT_EQ(log.Texts(IMessageLog::Error)[0].rfind("Fatal error line ", 0), 0u) << document;
    }
    EXPECT_FALSE(parser.ParseString(nullptr));
    // Nothing of a broken read reaches the next one.
    trace.clear();
    EXPECT_TRUE(Parse("<A/>"));
    EXPECT_EQ(trace, (Strings{"<A>", "</A>"}));
}

TEST_F(SkinParserTest, ExternalEntitiesAreNeverRead)
{
    // INJECTED has a handler too, so an element of that name that reached the parser would show in
    // the trace.
    Trace({"SKIN", "A", "INJECTED"});
    EXPECT_TRUE(parser.ParseFile(DataPath("entity.xml").c_str()));
    EXPECT_EQ(trace, (Strings{"<SKIN>", "<A>", "</A>", "</SKIN>"}));

    // Nested internal entities that would expand to a billion copies stop at the reader's limit.
    std::string bomb = "<!DOCTYPE A [<!ENTITY e0 \"x\">";
    // Entity e1 is ten references to e0, so ten letters; e2 is a hundred and e9 is 10^9, all from
    // a document of a few hundred characters.
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]><A>&e9;</A>";
    EXPECT_FALSE(Parse(bomb));
}

// Each of these once kept the reader busy for minutes or for ever (a FIFO nobody writes to); each ends with an
// error now.
TEST_F(SkinParserTest, HostileDocumentsEndWithAnError)
{
    auto repeated = [](const std::string& text, int count) {
        std::string all;
        for (int i = 0; i < count; ++i)
            all += text;
        return all;
    };
    // The error is a fragment that may stand anywhere in a message, so limits and paths in the
    // full text can change without touching the table.
    struct Case
    {
        const char* name;
        std::string document; // empty: the parsed file is a FIFO
        const char* error;
    };
    // The sizes are chosen to outgrow a limit by far. Five nested counts of 100 ask for 100^5, or
    // 10^10, copies of A, and the template that calls itself twice doubles its instances with each
    // level. 2147483647 is the largest signed 32-bit integer.
    const Case cases[] = {
        {"a FIFO as the document", "", "not a regular file"},
        {"a FIFO as an INCLUDE target", "<SKIN><INCLUDE file=\"fifo.xml\"/></SKIN>", "not a regular file"},
        {"a huge REPEAT count", "<SKIN><REPEAT count=\"2147483647\"><A/></REPEAT></SKIN>",
         "REPEAT: count 2147483647 is more than"},
        {"five nested REPEATs",
         "<SKIN>" + repeated("<REPEAT count=\"100\">", 5) + "<A/>" + repeated("</REPEAT>", 5) + "</SKIN>",
         "elements (a REPEAT or TEMPLATE"},
        {"a template that calls itself twice", "<SKIN><TEMPLATE id=\"T\"><T/><T/></TEMPLATE><T/></SKIN>",
         "elements (a REPEAT or TEMPLATE"},
        {"100,000 nested elements", "<SKIN>" + repeated("<A>", 100000) + repeated("</A>", 100000) + "</SKIN>",
         "levels deep"},
        {"100,000 unary minus signs", "<SKIN><REPEAT count=\"" + repeated("-", 100000) + "1\"/></SKIN>",
         "is an invalid formula"},
    };
    TempTree tree;
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, which nobody
    // does here. It lies in the same directory as skin.xml, where the INCLUDE case names it
    // without a path.
    ASSERT_EQ(mkfifo(tree.Path("fifo.xml").c_str(), 0600), 0);
    // Thousands of "unknown tag" lines would only slow the test down.
    parser.SetReportUnknownElements(false);
    for (const Case& c : cases) {
        log.messages.clear();
        std::string file = tree.Path("fifo.xml");
        if (!c.document.empty()) {
            file = tree.Path("skin.xml");
            // The stream is a temporary that is closed at the end of this statement, so the whole
            // document is on disk before ParseFile opens it. Each case overwrites the one before.
            std::ofstream(file) << c.document;
        }
        EXPECT_FALSE(parser.ParseFile(file.c_str())) << c.name;
        bool found = false;
        // Other errors may be logged beside the expected one, so all of them are searched.
        for (const std::string& error : log.Texts(IMessageLog::Error))
            found = found || error.find(c.error) != std::string::npos;
        // The text is cut to 200 characters because a message may quote input that is 100,000
        // characters long.
        EXPECT_TRUE(found) << c.name << ": " << (log.Problems().empty() ? "" : log.Problems()[0].substr(0, 200));
    }
}

TEST_F(SkinParserTest, MissingFileIsReportedAndLeavesTheCurrentFile)
{
    parser.SetCurrentFile("/somewhere/before.xml");
    const std::string missing = DataPath("missing.xml");
    EXPECT_FALSE(parser.ParseFile(missing.c_str()));
    // The message starts with the path just as it was passed in.
    EXPECT_EQ(log.Texts(IMessageLog::Error), (Strings{missing + ": file does not exist"}));
    EXPECT_STREQ(parser.GetCurrentFile(), "/somewhere/before.xml");
}

TEST_F(SkinParserTest, ParseForgetsWhatThePreprocessorLearnt)
{
    Trace({"SKIN", "X"});
    // Set from outside and before the parse, yet gone after it: a parse drops the caller's
    // variables too, while the current file keeps its value.
    parser.SetVariable("v", "1");
    parser.SetCurrentFile("/before/file.xml");
    EXPECT_TRUE(
        parser.ParseString(R"(<SKIN><DEFINE><D base_type="X"/></DEFINE><TEMPLATE id="T2"><X/></TEMPLATE></SKIN>)"));
    EXPECT_EQ(parser.GetVariables().GetValue("v"), nullptr);
    EXPECT_STREQ(parser.GetCurrentFile(), "/before/file.xml");
    trace.clear();
    log.messages.clear();
    parser.SetReportUnknownElements(false);
    // D and T2 are plain unknown elements by now. Had the definition or the template survived, X
    // would stand in the trace.
    EXPECT_TRUE(Parse("<SKIN><D/><T2/></SKIN>"));
    EXPECT_EQ(trace, (Strings{"<SKIN>", "</SKIN>"}));
}

TEST_F(SkinParserTest, CurrentLineAndElementNameFollowTheReader)
{
    std::vector<int> lines;
    std::vector<std::string> names;
    parser.RegisterElementHandler("A", NewStartCommand([&](const Containers::IConstNamedAttributes&) {
                                      lines.push_back(parser.GetCurrentLine());
                                      names.push_back(parser.GetCurrentElementName());
                                      return true;
                                  }));
    EXPECT_TRUE(Parse("<R>\n<A/>\n\n<A/></R>"));
    // Lines count from 1: one line break precedes the first A and three precede the second, which
    // gives 2 and 4.
    EXPECT_EQ(lines, (std::vector<int>{2, 4}));
    EXPECT_EQ(names, (Strings{"A", "A"}));
    // Outside a parse there is no current line, and the getter returns 0.
    EXPECT_EQ(parser.GetCurrentLine(), 0);
}

TEST_F(SkinParserTest, ToXmlStringWritesUnhandledElementsBack)
{
    CSkinParserToXmlString writer(log);
    writer.SetReportUnknownElements(false);
    // The preprocessor consumes VARIABLE, so nothing is left to write.
    EXPECT_TRUE(writer.ParseString(R"(<VARIABLE id="v" value="a&amp;b"/>)"));
    EXPECT_STREQ(writer.GetXmlText(), "");
    EXPECT_TRUE(writer.ParseString(R"(<A x="1&quot;"><B/></A>)"));
    // The quote is decoded on reading and must be escaped again on writing. An empty element comes
    // back as a separate start and end, each on its own line.
    EXPECT_STREQ(writer.GetXmlText(), "<A x=\"1&quot;\">\n<B>\n</B>\n</A>\n");
}

} // namespace
} // namespace Tessik::AppEngine::Testing
