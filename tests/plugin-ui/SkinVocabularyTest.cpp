// Every tag the skin language registers up to the editor's layer, listed from the parser's registry over a
// vocabulary of every family those layers define, in one skin: the editor (the families its start-up installs,
// the skin chosen as its skins menu chooses one), the about box and the skin renderer's editor over the stereo
// and the mono plug-in and its about box know each of them. The deliverables' table adds the families of the
// layers above.
#include "tests/plugin-ui/SkinGUIFixture.h"
#include "tests/plugin-ui/SkinVocabularyTable.h"

#include "plugin-ui/GUISkinAboutDialog.h"
#include "plugin-ui/PluginUIStartup.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

namespace AppEngine = Tessik::AppEngine;
namespace Vocabulary = Tessik::Tests::SkinVocabulary;

class SkinVocabularyTest : public AudioPluginSkinGUITest
{
protected:
    SkinVocabularyTest()
    {
        // What the plug-in's start-up adds to the process's vocabulary, before any editor copies it.
        Plugin::AddSkinElementFamilies(AppEngine::CSkinUIVocabulary::GetDefault());
        m_tags = Vocabulary::TagsOf(Vocabulary::VocabularyOf(Vocabulary::FamilyAddersUpToTheEditor()));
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
    Write("User/Skins/every-tag.xml",
          Vocabulary::EveryTagSkin(m_tags, "show_messages='false' log_file_path='" + log + "'"));
    const auto unknownTags = [&log] {
        std::ifstream file(log);
        std::stringstream report;
        report << file.rdbuf();
        EXPECT_NE(report.str().find("Parsing the skin..."), std::string::npos) << "the main pass's information";
        std::remove(log.c_str());
        return Vocabulary::UnknownTagLines(report.str());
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
        ASSERT_TRUE(Vocabulary::RunSkinRender(TESSIK_SKINRENDER, skin, tree.Path("render.png"), mode));
        EXPECT_EQ(unknownTags(), std::vector<std::string>{})
            << "in the skin renderer, " << mode[1] << (mode.size() > 2 ? " about box" : "");
    }
}

} // namespace
