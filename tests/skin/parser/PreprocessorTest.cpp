/*
 * Tests the directives that the parser handles before elements reach their handlers: variables,
 * includes, definitions, scripts, templates and repeats. A test calls Trace to record chosen
 * elements, feeds XML to Parse and compares the trace and the log. Both keep growing over several
 * parses, so a test that parses again clears them where it matters. Variables and the current
 * folder do not survive a parse, so they are set before each one or observed from a handler while
 * it runs.
 */
#include "SkinParserFixture.h"

#include "core/CStringUtils.h"
#include "serialization/MemDataObject.h"
#include "skin/parser/PreprocessorScriptEngine.h"

#include <memory>

namespace Tessik::AppEngine::Testing {
namespace {

using Core::IMessageLog;
using Strings = std::vector<std::string>;

using PreprocessorTest = SkinParserFixture;

// A reference is replaced only with what is defined at that point: the first $x$ stays as text,
// and so does $x without its closing delimiter.
TEST_F(PreprocessorTest, VariablesAreSubstitutedIntoLaterAttributeValuesOnly)
{
    Trace("A");
    parser.SetVariable("pre", "P");
    EXPECT_TRUE(Parse(R"(<R><A v="$x$"/><VARIABLE id="x" value="1"/><A v="$x$-$pre$" w="$x"/>)"
                      R"(<VARIABLE id="x" value="2" override="true"/><A v="$x$"/></R>)"));
    EXPECT_EQ(trace, (Strings{"<A v=$x$>", "</A>", "<A v=1-P w=$x>", "</A>", "<A v=2>", "</A>"}));
    EXPECT_TRUE(log.Texts(IMessageLog::Warning).empty());
    // The variables are gone once the parse has ended.
    EXPECT_STREQ(parser.GetVariables().GetValue("x"), nullptr);
}

TEST_F(PreprocessorTest, VariableDefinitions)
{
    struct Case
    {
        const char* element;
        const char* value; // null: no value
        bool result;
        const char* message; // type 0 or 1, or null
    };
    // A formula wins over a value given beside it. Whole results are written without decimals, so
    // 6/2 gives 3, and others with up to twenty digits. An id alone is accepted and leaves the
    // variable without text, while a missing or empty id is an error.
    const Case cases[] = {
        {R"(<VARIABLE id="v" formula="1/4"/>)", "0.25", true, nullptr},
        {R"(<VARIABLE id="v" formula="6/2"/>)", "3", true, nullptr},
        {R"(<VARIABLE id="v" formula="-7"/>)", "-7", true, nullptr},
        {R"(<VARIABLE id="v" formula="2/3"/>)", "0.66666666666666662966", true, nullptr},
        {R"(<VARIABLE id="v" value="a" formula="1+1"/>)", "2", true, nullptr},
        {R"(<VARIABLE id="v" value="a"/>)", "a", true, nullptr},
        {R"(<VARIABLE id="v"/>)", nullptr, true, nullptr},
        {R"(<VARIABLE id="v" formula="1+"/>)", nullptr, false, "v:'1+' is an invalid formula."},
        {R"(<VARIABLE value="a"/>)", nullptr, false, "mandatory id for VARIABLE attribute empty or missing"},
        {R"(<VARIABLE id="" value="a"/>)", nullptr, false, "mandatory id for VARIABLE attribute empty or missing"},
    };
    for (const Case& c : cases) {
        log.messages.clear();
        // Differs from "(null)", so the comparison also proves that the probe ran. It runs even
        // after a failed definition, since the parser carries on with the next element.
        std::string seen = "(none)";
        // Registered anew for each case, because the lambda refers to this pass's local string.
        parser.RegisterElementHandler("PROBE", NewStartCommand([&](const Containers::IConstNamedAttributes&) {
                                          const char* value = parser.GetVariables().GetValue("v");
                                          seen = value != nullptr ? value : "(null)";
                                          return true;
                                      }));
        EXPECT_EQ(Parse(std::string("<R>") + c.element + "<PROBE/></R>"), c.result) << c.element;
        EXPECT_EQ(seen, c.value != nullptr ? c.value : "(null)") << c.element;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(IMessageLog::Error, c.message)) << c.element;
        else
            EXPECT_TRUE(log.Problems().empty()) << c.element;
    }
}

TEST_F(PreprocessorTest, RedefinitionWarnsUnlessOverridden)
{
    const char* warning = "v variable already in use. New definition will overwrite previous one.";
    struct Case
    {
        const char* override;
        bool warns;
    };
    // Only "true" and "1" switch the warning off. With or without it the parse succeeds.
    for (const Case& c : {Case{"", true}, Case{R"( override="true")", false}, Case{R"( override="1")", false},
                          Case{R"( override="yes")", true}}) {
        log.messages.clear();
        EXPECT_TRUE(
            Parse(std::string(R"(<R><VARIABLE id="v" value="1"/><VARIABLE id="v" value="2")") + c.override + "/></R>"));
        EXPECT_EQ(log.Contains(IMessageLog::Warning, warning), c.warns) << c.override;
    }
    // A variable without text counts as absent.
    log.messages.clear();
    EXPECT_TRUE(Parse(R"(<R><VARIABLE id="v"/><VARIABLE id="v" value="2"/></R>)"));
    EXPECT_TRUE(log.Problems().empty());
}

// The local l is visible in P and in the nested Q, and after P its reference stays as text.
// Overriding the global g from inside P is not undone: g is still "changed" afterwards.
TEST_F(PreprocessorTest, LocalVariableLivesUntilItsParentEnds)
{
    Trace("A");
    EXPECT_TRUE(
        Parse(R"(<R><VARIABLE id="g" value="global"/>)"
              R"(<P><LOCAL_VARIABLE id="l" value="local"/><LOCAL_VARIABLE id="g" value="changed" override="1"/>)"
              R"(<A v="$l$ $g$"/><Q><A v="$l$"/></Q></P><A v="$l$ $g$"/></R>)"));
    EXPECT_EQ(trace, (Strings{"<A v=local changed>", "</A>", "<A v=local>", "</A>", "<A v=$l$ changed>", "</A>"}));
}

TEST_F(PreprocessorTest, BuiltInVariables)
{
    Trace("A");
    EXPECT_TRUE(Parse(R"(<A s="$_SYSTEM_TYPE_$" p="$_PROGRAM_FILES_PATH_$"/>)"));
    // The trace lists attributes by name, not in document order, so p comes before s. The expected
    // values are those of Linux.
    EXPECT_EQ(trace[0], "<A p=/usr/lib s=Linux>");
}

TEST_F(PreprocessorTest, IncludedFileSeesItsOwnFileAndFolder)
{
    Trace({"SKIN", "A", "B"});
    const std::string main = DataPath("main.xml");
    const std::string folder = DataPath("");
    EXPECT_TRUE(parser.ParseFile(main.c_str()));
    // While the included file is read, the file and folder variables describe that file; after it
    // they describe main.xml again, as the later A shows.
    EXPECT_EQ(trace, (Strings{"<SKIN>", "<B dir=" + folder + "sub/ file=" + folder + "sub/inner.xml>", "</B>",
                              "<A dir=" + folder + " file=" + main + ">", "</A>", "</SKIN>"}));
    // A finished parse leaves the current folder empty, which is why other tests set it again
    // before each Parse.
    EXPECT_STREQ(parser.GetCurrentFolder(), "");
}

TEST_F(PreprocessorTest, IncludeOnceReadsAFileOnceAndIncludeReadsItAgain)
{
    Trace("C");
    parser.SetCurrentFolder(DataPath("").c_str());
    // "./once.xml" names the same file as "once.xml" and is skipped. The file is thus read once by
    // INCLUDE_ONCE and twice by INCLUDE, which makes three elements with a start and an end each:
    // six entries.
    EXPECT_TRUE(Parse(R"(<R><INCLUDE_ONCE file="once.xml"/><INCLUDE_ONCE file="./once.xml"/><INCLUDE file="once.xml"/>)"
                      R"(<INCLUDE file="once.xml"/></R>)"));
    EXPECT_EQ(trace.size(), 6u);
    // The set is emptied by the parse.
    trace.clear();
    parser.SetCurrentFolder(DataPath("").c_str());
    EXPECT_TRUE(Parse(R"(<R><INCLUDE_ONCE file="once.xml"/></R>)"));
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(PreprocessorTest, MissingIncludes)
{
    const std::string missing = DataPath("nothing.xml");
    struct Case
    {
        const char* ignore;
        bool result;
    };
    // Only the word "true" is accepted here; "1" is not, unlike in the override attribute of a
    // variable.
    for (const Case& c :
         {Case{R"( ignore_missing="true")", true}, Case{R"( ignore_missing="1")", false}, Case{"", false}}) {
        for (const char* directive : {"INCLUDE", "INCLUDE_ONCE"}) {
            log.messages.clear();
            parser.SetCurrentFolder(DataPath("").c_str());
            EXPECT_EQ(Parse(std::string("<R><") + directive + " file=\"nothing.xml\"" + c.ignore + "/></R>"), c.result);
            // The message carries the full path, resolved against the current folder.
            EXPECT_EQ(log.Contains(IMessageLog::Error, missing + ": file does not exist"), !c.result);
        }
    }
}

TEST_F(PreprocessorTest, IncludeContentAndSelfInclusion)
{
    Trace("C");
    // The content attribute wins over file, so no file named x is needed, and variables are
    // substituted in the included text.
    EXPECT_TRUE(Parse(R"(<R><VARIABLE id="v" value="1"/><INCLUDE content="&lt;C v='$v$'/&gt;" file="x"/></R>)"));
    EXPECT_EQ(trace, (Strings{"<C v=1>", "</C>"}));

    log.messages.clear();
    EXPECT_FALSE(parser.ParseFile(DataPath("self.xml").c_str()));
    const auto errors = log.Texts(IMessageLog::Error);
    // The nesting limit ends the whole parse with a single error, not one for each level on the
    // way out.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("includes nested more than 64 levels deep"), std::string::npos);
}

// Attributes on the element win over the defaults of its definition. Defaults are substituted when
// they are defined, so size keeps V although v is W by the time of use. BIG reaches KNOB through
// MY_KNOB: it keeps its own size 9 and base_type, and takes only the missing image from MY_KNOB.
TEST_F(PreprocessorTest, DefinitionsAddDefaultsAndRedispatchUnderTheBaseType)
{
    Trace("KNOB");
    EXPECT_TRUE(Parse(
        R"(<R><VARIABLE id="v" value="V"/>)"
        R"(<DEFINE><MY_KNOB base_type="KNOB" image="a.png" size="$v$"><BIG base_type="MY_KNOB" size="9"/></MY_KNOB></DEFINE>)"
        R"(<VARIABLE id="v" value="W" override="1"/>)"
        R"(<MY_KNOB image="b.png" x="$v$"/><BIG/></R>)"));
    EXPECT_EQ(trace, (Strings{"<KNOB base_type=KNOB image=b.png size=V x=W>", "</KNOB>",
                              "<KNOB base_type=MY_KNOB image=a.png size=9>", "</KNOB>"}));
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(PreprocessorTest, DefinitionMessages)
{
    // Tracing X registers handlers for it, and an element with a handler counts as reserved.
    Trace("X");
    EXPECT_FALSE(
        Parse(R"(<R><DEFINE><D base_type="X"/><D size="1"/><E base_type="E"/><F base_type=""/><X base_type="A"/>)"
              R"(<DEFINE/><G base_type="X"/></DEFINE><D/><E/><F/><G/></R>)"));
    // The definition of F with an empty base_type is not reported here, and using F later yields
    // no X either.
    EXPECT_EQ(
        log.Texts(IMessageLog::Error),
        (Strings{"D: invalid definition, the mandatory 'base_type' attribute is not defined",
                 "E: base_type cannot be the same as the defined element name.",
                 "X: you cannot redefine reserved elements. Please choose another name for your definition",
                 "DEFINE: you cannot redefine reserved elements. Please choose another name for your definition"}));
    // The warning comes although the new definition is then refused for its missing base_type.
    EXPECT_EQ(log.Texts(IMessageLog::Warning),
              (Strings{"D: this element has already been defined. The new definition overrides the previous one."}));
    // D was removed by its refused redefinition; the inner DEFINE's end ended DEFINE mode, so G is an element.
    EXPECT_TRUE(trace.empty());
}

TEST_F(PreprocessorTest, UndefineAndDefinitionCycles)
{
    Trace("X");
    // Only the first D becomes an X; the one after UNDEFINE is unknown. Undefining a name that was
    // never defined is no error.
    EXPECT_TRUE(Parse(R"(<R><DEFINE><D base_type="X"/></DEFINE><D/><UNDEFINE><D/><NEVER/></UNDEFINE><D/></R>)"));
    EXPECT_EQ(trace, (Strings{"<X base_type=X>", "</X>"}));
    EXPECT_TRUE(log.Texts(IMessageLog::Error).empty());

    // P and Q refer to each other. Resolving P has to stop with one error instead of going round
    // forever.
    EXPECT_FALSE(Parse(R"(<R><DEFINE><P base_type="Q"/><Q base_type="P"/></DEFINE><P/></R>)"));
    ASSERT_EQ(log.Texts(IMessageLog::Error).size(), 1u);
}

TEST_F(PreprocessorTest, DefinitionsSurviveSerialization)
{
    CDefineParser source(nullptr);
    Containers::CNamedAttributes knob;
    knob.SetValue("base_type", "KNOB");
    knob.SetValue("image", "a.png");
    source.Define("MY_KNOB", knob);
    // The same set is reused for the second definition, so Define has to keep its own copy.
    // Otherwise MY_KNOB would end up based on itself.
    knob.SetValue("base_type", "MY_KNOB");
    source.Define("BIG", knob);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(stream.WriteObject("definitions", source));
    CDefineParser copy(nullptr);
    ASSERT_TRUE(stream.ReadObject("definitions", copy));
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_STREQ(copy.GetBaseType("BIG"), "MY_KNOB");
    Containers::CNamedAttributes element;
    element.SetValue("image", "b.png");
    // Returns the base type and adds the missing defaults to the element in place; the image
    // already there stays.
    EXPECT_STREQ(copy.ApplyDefinition("MY_KNOB", element), "KNOB");
    EXPECT_STREQ(element.GetValue("image"), "b.png");
    EXPECT_STREQ(element.GetValue("base_type"), "KNOB");
}

// Stands in for a script engine and writes each call to a list owned by the factory, which must
// outlive it. Evaluation fails only for the expression "fail".
class CFakeScriptEngine : public IPreprocessorScriptEngine
{
public:
    explicit CFakeScriptEngine(Strings& calls) : m_calls(calls) {}
    bool AddScriptFile(const char* path, Core::IMessageLog&) override
    {
        m_calls.push_back(std::string("add ") + path);
        return true;
    }
    bool Build(Core::IMessageLog&) override
    {
        m_calls.push_back("build");
        return true;
    }
    bool EvaluateToString(const char* expression, char*& result, Core::IMessageLog&) override
    {
        m_calls.push_back(std::string("eval ") + expression);
        // The result is a fresh copy for the caller to release, and it is set even when the call
        // reports failure.
        result = Core::StrDuplicate("from script");
        return std::string(expression) != "fail";
    }

private:
    Strings& m_calls;
};

class CFakeScriptFactory : public IPreprocessorScriptEngineFactory
{
public:
    // Hands out a new engine each time. All of them write to the one list, which therefore shows
    // the order of calls across several parses.
    IPreprocessorScriptEngine* Create(Core::IMessageLog&) override { return new CFakeScriptEngine(calls); }
    Strings calls;
};

TEST_F(PreprocessorTest, ScriptsNeedAnInstalledEngine)
{
    Trace("A");
    parser.SetRootElementName("SKIN");
    const char* document =
        R"x(<SKIN build_time_script_include="lib.as"><VARIABLE id="s" script="f()" formula="1"/><A v="$s$"/></SKIN>)x";
    // The relative script name is resolved against this folder, and the parse empties it, so it is
    // set again before the second run.
    parser.SetCurrentFolder("/skins/");
    // Without an engine the script include and the script attribute each log a warning, and the
    // parse fails.
    EXPECT_FALSE(Parse(document));
    EXPECT_EQ(log.Texts(IMessageLog::Warning),
              (Strings{"build_time_script_include: no script engine is installed, '/skins/lib.as' is not loaded",
                       "s: no script engine is installed to evaluate the 'script' attribute"}));

    CFakeScriptFactory factory;
    // The factory is installed for the whole program, not for this parser. The previous one has to
    // be put back before the local factory goes out of scope.
    IPreprocessorScriptEngineFactory* previous = SetPreprocessorScriptEngineFactory(&factory);
    trace.clear();
    parser.SetCurrentFolder("/skins/");
    EXPECT_TRUE(Parse(document));
    EXPECT_FALSE(Parse(R"(<SKIN><VARIABLE id="s" script="fail"/></SKIN>)"));
    SetPreprocessorScriptEngineFactory(previous);
    // The second document names no script file, so its engine gets neither add nor build, only the
    // evaluation.
    EXPECT_EQ(factory.calls, (Strings{"add /skins/lib.as", "build", "eval f()", "eval fail"}));
    // The script also wins over the formula given beside it.
    EXPECT_EQ(trace, (Strings{"<A v=from script>", "</A>"}));
}

TEST_F(PreprocessorTest, StateCloningCopiesWhatTheFlagsSelect)
{
    // The state is taken in the middle of a parse, as collections and sub-skins do.
    std::unique_ptr<CPreprocessorState> states[16];
    // States are stored at the index of their flags. They are cloned inside a handler because the
    // end of the parse would already have dropped the variables and the folder.
    parser.RegisterElementHandler("TAKE", NewStartCommand([&](const Containers::IConstNamedAttributes&) {
                                      for (int flags : {1, 2, 4, 8, 15})
                                          states[flags].reset(parser.ClonePreprocessorState(flags));
                                      return true;
                                  }));
    parser.SetCurrentFolder("/skins/");
    EXPECT_TRUE(Parse(R"(<R><VARIABLE id="v" value="1"/><DEFINE><D base_type="X" a="d"/></DEFINE>)"
                      R"(<TEMPLATE id="T" p="t"><X p="$p$" v="$v$"/></TEMPLATE><TAKE/></R>)"));

    struct Case
    {
        int flags;
        Strings trace;
        const char* folder;
    };
    // Flag 1 carries the folder, 2 the variables, 4 the templates and 8 the definitions; 15
    // carries all four. With 4 alone the template fills in its parameter p, but $v$ stays as text
    // because the variables did not come along.
    const Case cases[] = {
        {1, {}, "/skins/"},
        {2, {}, ""},
        {4, {"<X p=t v=$v$>", "</X>"}, ""},
        {8, {"<X a=d base_type=X>", "</X>"}, ""},
        {15, {"<X a=d base_type=X>", "</X>", "<X p=t v=1>", "</X>"}, "/skins/"},
    };
    for (const Case& c : cases) {
        CRecordingLog otherLog;
        CSkinParser other(otherLog);
        // Present before the import and gone after it in every case, so importing replaces the old
        // variables even when the flags leave variables out.
        other.SetVariable("old", "1");
        std::vector<std::string> seen;
        other.RegisterElementHandler("X", NewStartCommand([&](const Containers::IConstNamedAttributes& a) {
                                         seen.push_back(Describe("X", a));
                                         return true;
                                     }));
        other.RegisterElementEndHandler("X", NewEndCommand([&] {
                                            seen.push_back("</X>");
                                            return true;
                                        }));
        other.ImportPreprocessorState(*states[c.flags]);
        EXPECT_STREQ(other.GetCurrentFolder(), c.folder) << c.flags;
        EXPECT_EQ(other.GetVariables().GetValue("old"), nullptr) << c.flags;
        EXPECT_EQ(other.GetVariables().GetValue("v") != nullptr, (c.flags & 2) != 0) << c.flags;
        // Fed without a document, as a collection item's parser is.
        Containers::CNamedAttributes none;
        // D needs the definitions and T the templates; without them the name is unknown and leaves
        // nothing in the trace.
        other.StartElement("D", none);
        other.EndElement("D");
        other.StartElement("T", none);
        other.EndElement("T");
        EXPECT_EQ(seen, c.trace) << c.flags;
    }
}

// A REPEAT inside a template body sees both its index, which starts at 0 by default, and the
// template's p. A template used inside a REPEAT sees its own p but not the index outside, so
// $index$ stays as text in the third result. Variables such as v are replaced in all three.
TEST_F(PreprocessorTest, PreprocessTextAppliesTheInnermostInvocationsParameters)
{
    std::vector<std::string> texts;
    parser.RegisterElementHandler("P", NewStartCommand([&](const Containers::IConstNamedAttributes&) {
                                      // The returned text belongs to the caller, so it is held by
                                      // a smart pointer and copied into the list.
                                      std::unique_ptr<char[]> text(parser.PreprocessText("$index$ $p$ $v$"));
                                      texts.push_back(text.get());
                                      return true;
                                  }));
    EXPECT_TRUE(Parse(R"(<R><VARIABLE id="v" value="V"/><P/>)"
                      R"(<TEMPLATE id="T" p="t"><REPEAT count="1"><P/></REPEAT></TEMPLATE><T/>)"
                      R"(<TEMPLATE id="U" p="u"><P/></TEMPLATE><REPEAT count="1" start="4"><U/></REPEAT></R>)"));
    EXPECT_EQ(texts, (Strings{"$index$ $p$ V", "0 t V", "$index$ u V"}));
}

} // namespace
} // namespace Tessik::AppEngine::Testing
