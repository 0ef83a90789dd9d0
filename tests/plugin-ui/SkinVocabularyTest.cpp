// Every tag the skin language registers below the deliverables, listed from the parser's registry over a
// vocabulary of every family the layers define, in one skin: the editor (the families its start-up installs,
// the skin chosen as its skins menu chooses one), the about box and the skin renderer's editor over the stereo
// and the mono plug-in and its about box know each of them.
#include "tests/plugin-ui/SkinGUIFixture.h"

#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/PluginUIStartup.h"
#include "skin/bindings/SubSkinElements.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/controls/SkinPadElements.h"
#include "widgets/viewers/Skin3DElements.h"
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace AppEngine = Tessik::AppEngine;

// Each layer's families, one by one: not the start-up's own list, which is what is checked.
AppEngine::CSkinUIVocabulary EveryFamily()
{
    AppEngine::CSkinUIVocabulary vocabulary;
    AppEngine::CSkinUIVocabulary::AddCoreFamilies(vocabulary);
    AppEngine::AddSubSkinFamily(vocabulary);
    AppEngine::AddControlElementFamilies(vocabulary);
    AppEngine::AddPadElementFamilies(vocabulary);
    AppEngine::AddViewerElementFamilies(vocabulary);
    AppEngine::AddPlotElementFamilies(vocabulary);
    AppEngine::AddView3DElementFamilies(vocabulary);
    return vocabulary;
}

std::vector<std::string> TagsOf(const AppEngine::CSkinUIVocabulary& vocabulary)
{
    AppEngine::CGUISkinWidget probe(nullptr, vocabulary);
    return probe.GetElementTags();
}

// One element of each tag the families add. The parser's directives and the model's elements are there without
// any family (bare, a model element fails the pre-pass, which would leave the families' elements unread).
std::string EveryTagSkin(const std::vector<std::string>& tags, const std::string& attributes)
{
    const std::vector<std::string> baseTags = TagsOf(AppEngine::CSkinUIVocabulary());
    const std::set<std::string> base(baseTags.begin(), baseTags.end());
    std::string elements;
    for (const std::string& tag : tags)
        if (base.count(tag) == 0)
            elements += "<" + tag + "/>";
    return "<SKIN width='200' height='100' show_info='true' " + attributes + ">" + elements + "</SKIN>";
}

void AddUnknownTags(const std::string& report, std::vector<std::string>& unknown)
{
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.find("unknown tag") != std::string::npos)
            unknown.push_back(line);
}

// The skin renderer run over the skin; false when it could not run. Its output goes nowhere.
bool RunSkinRender(const std::string& skin, const std::string& picture, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments{TESSIK_SKINRENDER, skin, picture, "--wait", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(TESSIK_SKINRENDER, argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

class SkinVocabularyTest : public AudioPluginSkinGUITest
{
protected:
    SkinVocabularyTest()
    {
        // What the plug-in's start-up adds to the process's vocabulary, before any editor copies it.
        Plugin::AddSkinElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
        m_tags = TagsOf(EveryFamily());
    }
    std::vector<std::string> m_tags;
};

TEST_F(SkinVocabularyTest, TheEditorAndTheAboutBoxKnowEveryTagOfEveryFamily)
{
    for (const char* tag : {"TUIML_WIDGET", "TUIML_WINDOW", "WIDGET", "WINDOW", "svg"})
        EXPECT_NE(std::find(m_tags.begin(), m_tags.end(), tag), m_tags.end()) << tag << " among the listed tags";
    // Each load's report, as the skin asks for it: a file with the information.
    const std::string log = tree.Path("every-tag.log");
    const std::string skin = tree.Path("User/Skins/every-tag.xml");
    Write("Skins/default.xml", Skin(200, 100));
    Write("User/Skins/every-tag.xml", EveryTagSkin(m_tags, "show_messages='false' log_file_path='" + log + "'"));
    const auto unknownTags = [&log] {
        std::ifstream file(log);
        std::stringstream report;
        report << file.rdbuf();
        EXPECT_NE(report.str().find("Parsing the skin..."), std::string::npos) << "the main pass's information";
        std::vector<std::string> unknown;
        AddUnknownTags(report.str(), unknown);
        std::remove(log.c_str());
        return unknown;
    };

    Connect();
    // A skin that fails (bare elements miss what they need) is reported, and no other skin stands in for it.
    gui->GetSkinChoice().SetGenericEditor(true);
    ASSERT_TRUE(gui->Open(parent));
    std::remove(log.c_str());
    gui->GetSkinChoice().SelectSkin(skin.c_str());
    EXPECT_EQ(unknownTags(), std::vector<std::string>{}) << "in the editor";
    gui.reset();

    {
        AppEngine::CGUISkinAboutDialog about(skin.c_str(), 1.0);
        about.Create(nullptr);
        about.Destroy();
    }
    EXPECT_EQ(unknownTags(), std::vector<std::string>{}) << "in the about box";

    const std::vector<std::vector<std::string>> modes = {
        {"--plugin", "stereo"}, {"--plugin", "mono"}, {"--plugin", "stereo", "--about"}};
    for (const auto& mode : modes) {
        ASSERT_TRUE(RunSkinRender(skin, tree.Path("render.png"), mode));
        EXPECT_EQ(unknownTags(), std::vector<std::string>{})
            << "in the skin renderer, " << mode[1] << (mode.size() > 2 ? " about box" : "");
    }
}

} // namespace
