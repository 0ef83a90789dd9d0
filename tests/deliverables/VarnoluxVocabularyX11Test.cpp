// Every tag the skin language registers in any layer, listed from a vocabulary of each layer's families (not
// the deliverable's own list), in one skin: the stereo plug-in's editor, opened by a host in its X window, with
// the skin a user skin chosen from the editor's own skins menu, its about box, and the skin renderer over the
// stereo and the mono plug-in and its about box, know each of them. A family adder of a layer that the table
// does not list fails the first test.
#include "actions/SkinActionElements.h"
#include "scripting/ScriptCanvas.h"
#include "tests/deliverables/EditorX11Support.h"
#include "tests/plugin-ui/SkinVocabularyTable.h"
#include "tools/VST2Host.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace AppEngine = Tessik::AppEngine;
namespace Vocabulary = Tessik::Tests::SkinVocabulary;
namespace fs = std::filesystem;
using Tessik::Tools::CVST2Host;
using namespace Tessik::Tests::EditorX11;

// Each layer's family adders by name, those of the layers above the editor's too; the adders that only compose
// these (the plug-in's start-up list) are what the table checks, and are left out.
std::vector<Vocabulary::FamilyAdder> FamilyAdders()
{
    std::vector<Vocabulary::FamilyAdder> adders = Vocabulary::FamilyAddersUpToTheEditor();
    adders.emplace_back("AddActionElementFamilies", &AppEngine::AddActionElementFamilies);
    adders.emplace_back("AddScriptElementFamilies", &Tessik::AppEngineAngelScript::AddScriptElementFamilies);
    return adders;
}

const std::set<std::string> kComposedAdders = {"AddSkinElementFamilies"};

// The skin writes what it reports, its information included, into the log file.
std::string EveryTagSkin(const fs::path& log)
{
    return Vocabulary::EveryTagSkin(Vocabulary::TagsOf(Vocabulary::VocabularyOf(FamilyAdders())),
                                    "show_messages='false' log_file_path='" + log.string() + "'");
}

// The lines of the log that name an unknown tag; the log must hold the main pass's information.
std::vector<std::string> UnknownTags(const fs::path& log)
{
    std::ifstream file(log);
    std::stringstream report;
    report << file.rdbuf();
    EXPECT_NE(report.str().find("Parsing the skin..."), std::string::npos) << "the main pass's information";
    return Vocabulary::UnknownTagLines(report.str());
}

// The layers' folders, as the layering check lists them.
std::vector<fs::path> LayerFolders(const fs::path& root)
{
    std::vector<fs::path> folders;
    std::ifstream table(root / "scripts" / "layers.txt");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        int rank = 0;
        std::string folder;
        // A listed folder may be absent from a checkout (the fuzzers' own).
        if (line.empty() || line[0] == '#' || !(fields >> rank >> folder) || !fs::is_directory(root / folder))
            continue;
        folders.push_back(root / folder);
    }
    return folders;
}

// A family adder is declared in a header of a layer: "void Add...Famil...(... CSkinUIVocabulary& ...".
TEST(VarnoluxVocabularyTableTest, EveryFamilyAdderOfTheLayersIsInTheTable)
{
    const fs::path root = TESSIK_SOURCE_DIR;
    const std::vector<fs::path> folders = LayerFolders(root);
    ASSERT_GE(folders.size(), 20u) << "the layers' table in " << root;
    const std::regex declaration(R"(void\s+(Add\w*Famil\w*)\s*\(\s*(?:\w+::)*CSkinUIVocabulary\s*&)");
    std::set<std::string> declared;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".h")
                continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            const std::string source = text.str();
            if (source.find("CSkinUIVocabulary") == std::string::npos)
                continue;
            for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration);
                 it != std::sregex_iterator(); ++it)
                declared.insert((*it)[1]);
        }
    }
    EXPECT_GE(declared.size(), FamilyAdders().size()) << "the scan finds the adders";
    std::set<std::string> listed = kComposedAdders;
    for (const auto& adder : FamilyAdders())
        listed.insert(adder.first);
    for (const std::string& name : declared)
        EXPECT_EQ(listed.count(name), 1u) << name << " adds a family the table does not list";
}

// The user's skins folder of the stereo plug-in, which the plug-in makes below the user's settings.
fs::path UserSkinsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const fs::path root = config != nullptr && *config != 0 ? fs::path(config)
                          : home != nullptr                 ? fs::path(home) / ".config"
                                                            : fs::path();
    std::error_code error;
    if (root.empty() || !fs::exists(root, error))
        return {};
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        if (it->is_directory() && path.filename() == "Skins" && path.parent_path().filename() == "Stereo" &&
            path.parent_path().parent_path().filename().string().find("Varnolux") != std::string::npos)
            return path;
    }
    return {};
}

// A file removed when the test ends, however it ends.
struct CRemovedFile
{
    fs::path path;
    ~CRemovedFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

class VarnoluxVocabularyTest : public ::testing::Test
{
protected:
    // The plug-in reads its skins beside the library it was loaded from. The library is a copy in a folder of
    // the suite's own: a library once loaded keeps its first path, and its data folder, for the process, and the
    // loader takes a link for the library it links to, which other tests of this process load from theirs.
    static void SetUpTestSuite()
    {
        const fs::path built = VARNOLUX_STEREO_PLUGIN;
        std::string pattern = (built.parent_path().parent_path() / "vocabulary-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        s_folder = pattern;
        fs::copy_file(built, s_folder / "VarnoluxStereo.so");
        fs::create_directories(s_folder / "VarnoluxStereo data" / "Skins");
        fs::create_directories(s_folder / "VarnoluxStereo data" / "About");
        // Two buttons: the editor's menu and its about box.
        std::ofstream(s_folder / "VarnoluxStereo data" / "Skins" / "default.xml")
            << "<SKIN width='200' height='100' background_color='#204080' show_messages='false'><ROW>"
               "<INVISIBLE_ACTION_BUTTON action_id='OpenMenu' width='100' height='100'/>"
               "<INVISIBLE_ACTION_BUTTON action_id='DisplayAbout' width='100' height='100'/></ROW></SKIN>";
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        if (!s_folder.empty())
            fs::remove_all(s_folder, ignored);
    }
    void SetUp() override { ASSERT_FALSE(s_folder.empty()); }

    static inline fs::path s_folder;
};

// The editor's skin and its about box: the about skin is the plug-in's own file.
TEST_F(VarnoluxVocabularyTest, TheEditorAndItsAboutBoxKnowEveryTagOfEveryLayer)
{
    const fs::path log = s_folder / "every-tag.log";
    const std::string skin = EveryTagSkin(log);
    const fs::path aboutLog = s_folder / "about.log";
    std::ofstream(s_folder / "VarnoluxStereo data" / "About" / "about.xml") << EveryTagSkin(aboutLog);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "run under Xvfb";
    const CCountedXErrors errors;
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0x111111);
    XMapWindow(display, parent);
    XSync(display, False);
    {
        CVST2Host host;
        std::string error;
        ASSERT_TRUE(host.Load((s_folder / "VarnoluxStereo.so").string(), error)) << error;
        host.Start(44100.0, 512);
        // The plug-in made the user's folders when it was made; the skin sorts before any other user skin.
        const fs::path userSkins = UserSkinsFolder();
        ASSERT_FALSE(userSkins.empty()) << "the user's skins folder";
        const CRemovedFile written{userSkins / "0 every tag.xml"};
        std::ofstream(written.path) << skin;

        CIdlingEditor editor(host, reinterpret_cast<void*>(parent));
        ASSERT_TRUE(editor.Opened());
        ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the editor idles";
        const int before = PopUps(display);
        Click(display, 50, 50);
        ASSERT_TRUE(Eventually([&] { return PopUps(display) > before; })) << "the menu opened";
        // "Presets", then "Preset Skin", once it is open: its first skin is the factory one, then a separator, then
        // the user's.
        Key(display, XK_Home);
        Key(display, XK_Down);
        Key(display, XK_Right);
        ASSERT_TRUE(Eventually([&] { return PopUps(display) > before + 1; })) << "the skins menu opened";
        Key(display, XK_Home);
        Key(display, XK_Down);
        Key(display, XK_Return);
        ASSERT_TRUE(Eventually([&] { return PopUps(display) == before; })) << "the menu closed";
        // Bare, some elements miss what they need: the editor asks whether to choose another skin, in the idle
        // call that ran the menu, once the load has written its report. The report is read then: a cancel loads
        // the default skin, whose report takes the same file. Focused as a window manager focuses a new window,
        // the box takes the Escape key.
        const int idles = editor.IdleCalls();
        Window box = 0;
        ASSERT_TRUE(Eventually([&] {
            box = TopLevelNamed(display, "Error", true);
            return box != 0 || editor.IdleCalls() >= idles + 2;
        })) << "the load ended";
        ASSERT_TRUE(fs::exists(log)) << "the editor loaded the skin chosen";
        EXPECT_EQ(UnknownTags(log), std::vector<std::string>{}) << "in the editor";
        if (box != 0) {
            XSetInputFocus(display, box, RevertToParent, CurrentTime);
            Key(display, XK_Escape);
            ASSERT_TRUE(Eventually([&] { return TopLevelNamed(display, "Error", true) == 0; })) << "the box closed";
        }
        ASSERT_TRUE(editor.WaitForIdleCalls(2)) << "the editor idles on";

        // The about box, or the plain box in its place when its skin fails; either waits for the user.
        Click(display, 150, 50);
        Window about = 0;
        ASSERT_TRUE(Eventually([&] { return (about = TopLevelNamed(display, "About ", true)) != 0; }))
            << "the about box";
        ASSERT_TRUE(fs::exists(aboutLog)) << "the about box loaded its skin";
        EXPECT_EQ(UnknownTags(aboutLog), std::vector<std::string>{}) << "in the about box";
        XSetInputFocus(display, about, RevertToParent, CurrentTime);
        Key(display, XK_Escape);
        ASSERT_TRUE(Eventually([&] { return TopLevelNamed(display, "About ", true) == 0; })) << "the about box closed";
        ASSERT_TRUE(editor.WaitForIdleCalls(2));
    }
    XDestroyWindow(display, parent);
    XSync(display, False);
    EXPECT_EQ(errors.Count(), 0) << "X errors of the test's own requests";
    XCloseDisplay(display);
}

TEST_F(VarnoluxVocabularyTest, TheSkinRendererKnowsEveryTagOfEveryLayerOverEitherPlugInAndItsAboutBox)
{
    const fs::path log = s_folder / "every-tag.log";
    const fs::path skin = s_folder / "every-tag.xml";
    std::ofstream(skin) << EveryTagSkin(log);
    const std::vector<std::vector<std::string>> modes = {
        {"--plugin", "stereo"}, {"--plugin", "mono"}, {"--plugin", "stereo", "--about"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode[1] + (mode.size() > 2 ? " about box" : ""));
        std::error_code ignored;
        fs::remove(log, ignored);
        ASSERT_TRUE(
            Vocabulary::RunSkinRender(TESSIK_SKINRENDER, skin.string(), (s_folder / "render.png").string(), mode));
        EXPECT_EQ(UnknownTags(log), std::vector<std::string>{});
    }
}

} // namespace
