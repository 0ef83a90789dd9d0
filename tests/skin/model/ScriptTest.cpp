/*
 * Checks how SCRIPT and SCRIPT_OBJECT_CLASS elements reach the script engine, using a fake engine
 * that records the sections, files, classes and compilations it is given. Inline text and
 * preprocessed files arrive as named sections, other files only by path. The fixture enables
 * scripts for its own model; tests that need a model without an engine create a separate one.
 */
#include "skin/model/ModelObjectFixture.h"

#include <string>
#include <vector>

namespace Tessik::AppEngine::Testing {
namespace {

constexpr int kScriptError = Core::IMessageLog::Error;
constexpr int kWarning = Core::IMessageLog::Warning;

class ScriptTest : public ModelObjectFixture
{
protected:
    // Scripts have to be enabled before a test parses anything, because SCRIPT elements fail in a
    // model that has no engine.
    ScriptTest() { EnableScripts(); }

    std::string Document() const { return folder + "/model.xml"; }
};

TEST_F(ScriptTest, InlineSectionsAreNumberedPerFileAndReportedAtTheDocumentLines)
{
    // The second element stands on line 40 of the document.
    ASSERT_TRUE(
        Parse("<SCRIPT script=\"a();\"/>" + std::string(39, '\n') + "<SCRIPT script=\"b();\" src=\"ignored.as\"/>"));
    CFakeScriptEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->sections.size(), 2u);
    EXPECT_EQ(engine->sections[0].name, Document() + "#1");
    EXPECT_EQ(engine->sections[0].text, "a();");
    EXPECT_EQ(engine->sections[0].lineOffset, 0);
    EXPECT_EQ(engine->sections[1].name, Document() + "#2");
    EXPECT_EQ(engine->sections[1].text, "b();");
    EXPECT_EQ(engine->sections[1].lineOffset, 39);
    // The script attribute wins over src, so ignored.as never gets to the engine.
    EXPECT_TRUE(engine->files.empty());
    // Both sections go into a single compilation.
    EXPECT_EQ(engine->compilations, 1);
}

TEST_F(ScriptTest, FilesGoToTheEngineByPathOrPreprocessedAsNumberedSections)
{
    const std::string lib = WriteFile("lib.as", "void f() { print(\"$greeting$ from $_FILE_$\"); }");
    // The empty src is accepted and adds neither a file nor a section, unlike a missing src, which
    // fails.
    ASSERT_TRUE(Parse(R"(<VARIABLE id="greeting" value="hello"/><SCRIPT src="plain.as"/>)"
                      R"(<SCRIPT src="lib.as" preprocess="true"/><SCRIPT src="lib.as" preprocess="1"/>)"
                      R"(<SCRIPT src=""/><STRING id="after" default="$_FILE_$"/>)"));
    CFakeScriptEngine* engine = Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->files, std::vector<std::string>{folder + "/plain.as"});
    // The same file is included twice and gives two sections; the running number keeps their names
    // apart.
    ASSERT_EQ(engine->sections.size(), 2u);
    EXPECT_EQ(engine->sections[0].name, lib + "#1");
    EXPECT_EQ(engine->sections[1].name, lib + "#2");
    // Inside the script text $_FILE_$ stands for the script's own path, not that of the document.
    EXPECT_EQ(engine->sections[0].text, "void f() { print(\"hello from " + lib + "\"); }");
    EXPECT_EQ(engine->sections[0].lineOffset, 0);
    // The document is the current file again after the script text.
    EXPECT_STREQ(Find<DataModel::Objects::TIConstCaptureString>("after")->GetValue(), Document().c_str());
}

TEST_F(ScriptTest, AFileThatCannotBeReadForPreprocessingIsReportedButDoesNotFail)
{
    EXPECT_TRUE(Parse(R"(<SCRIPT src="missing.as" preprocess="true"/>)"));
    EXPECT_FALSE(Texts(kScriptError).empty());
    ASSERT_NE(Engine(), nullptr);
    EXPECT_TRUE(Engine()->sections.empty());
}

TEST_F(ScriptTest, ASectionTheEngineRefusesFailsThePass)
{
    // The engine is created ahead of the parse so that it can be told to refuse the section.
    loaded.model.GetOrCreateScriptEngine();
    Engine()->loadResult = false;
    EXPECT_FALSE(Parse(R"(<SCRIPT script="broken"/>)"));
}

TEST_F(ScriptTest, ScriptFailsWithoutSourceWithoutEngineAndInsideACollectionItem)
{
    EXPECT_FALSE(Parse(R"(<SCRIPT/>)"));
    EXPECT_TRUE(Logged(kScriptError, "SCRIPT: missing mandatory src attribute."));

    CLoadedModel plain(log, timers, invoker);
    EXPECT_FALSE(Parse(plain, R"(<SCRIPT script="f();"/>)"));
    EXPECT_TRUE(Logged(kWarning, "SCRIPT: current engine does not supports scripts."));

    // The fourth argument makes this model an item inside the loaded model, where scripts are not
    // allowed.
    CLoadedModel item(log, timers, invoker, &loaded.model);
    EXPECT_FALSE(Parse(item, R"(<SCRIPT script="f();"/>)"));
    EXPECT_TRUE(Logged(kScriptError, "cannot use SCRIPT tag inside of a collection - tag is ignored."));
    ASSERT_NE(Engine(), nullptr);
    EXPECT_TRUE(Engine()->sections.empty());
}

TEST_F(ScriptTest, RequiredNamesReachScriptsWithoutAPrePass)
{
    // The name voice.level belongs to no object in this document, yet it is exposed all the same.
    // Of the two parameters only gain is required, so only gain becomes a secondary object.
    ASSERT_TRUE(Parse(R"(<SCRIPT script="f();" requires="gain;voice.level"/><PARAM id="gain"/><PARAM id="other"/>)"));
    EXPECT_TRUE(loaded.model.GetExposedIdentifiers().IsExposed("voice.level"));
    EXPECT_NE(loaded.model.GetSecondaryObjects().GetObject("gain"), nullptr);
    EXPECT_EQ(loaded.model.GetSecondaryObjects().GetObject("other"), nullptr);
}

TEST_F(ScriptTest, ObjectClassIsDeclaredOnce)
{
    EXPECT_FALSE(Parse(R"(<SCRIPT_OBJECT_CLASS object_id="knob" class_name="Knob"/>)"
                       R"(<SCRIPT_OBJECT_CLASS object_id="knob" class_name="Other"/>)"));
    ASSERT_NE(Engine(), nullptr);
    // The second declaration fails the parse and leaves the first class name in place.
    EXPECT_EQ(Engine()->classes.at("knob"), "Knob");

    CLoadedModel plain(log, timers, invoker);
    EXPECT_FALSE(Parse(plain, R"(<SCRIPT_OBJECT_CLASS object_id="knob" class_name="Knob"/>)"));
}

} // namespace
} // namespace Tessik::AppEngine::Testing
