// The skin renderer as a script or a skin author runs it: a skin that fails to load is a failed run that
// leaves no picture, whichever way it is shown, and a scripted skin draws in the editor's way of showing it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SkinRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "skinrender-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path) << text;
        return path;
    }
    // The renderer's exit status; its standard error goes to the errors file, or nowhere.
    static int Render(const fs::path& skin, const fs::path& picture, const std::string& plugin,
                      const fs::path& errors = "/dev/null", bool about = false)
    {
        const pid_t child = fork();
        if (child == 0) {
            const std::string skinText = skin.string(), pictureText = picture.string();
            std::freopen("/dev/null", "w", stdout);
            std::freopen(errors.c_str(), "w", stderr);
            execl(TESSIK_SKINRENDER, TESSIK_SKINRENDER, skinText.c_str(), pictureText.c_str(), "--plugin",
                  plugin.c_str(), "--wait", "100", about ? "--about" : static_cast<char*>(nullptr),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_folder;
};

TEST_F(SkinRenderTest, ASkinThatFailsToLoadExitsNonZeroAndWritesNoPicture)
{
    const struct
    {
        const char* name;
        const char* text;
    } broken[] = {
        {"empty", ""},
        {"bad XML", "<SKIN width='50' height='40'><ROW><"},
        {"not a skin", "<NOT_A_SKIN/>"},
        {"missing include", "<SKIN width='50' height='40'><INCLUDE file='missing.xml'/></SKIN>"},
        {"script that does not compile",
         "<SKIN width='50' height='40'><MODEL><SCRIPT script='int x = ;'/></MODEL></SKIN>"},
    };
    int index = 0;
    // The editor's way (the mono build's is the same) and the skin alone.
    for (const auto& skin : broken)
        for (const char* plugin : {"stereo", "none"}) {
            const fs::path file = Write("broken" + std::to_string(index) + ".xml", skin.text);
            const fs::path picture = m_folder / ("broken" + std::to_string(index++) + ".png");
            EXPECT_NE(Render(file, picture, plugin), 0) << skin.name << ", " << plugin;
            EXPECT_FALSE(fs::exists(picture)) << skin.name << ", " << plugin;
        }
    EXPECT_NE(Render(m_folder / "absent.xml", m_folder / "absent.png", "stereo"), 0);
    EXPECT_FALSE(fs::exists(m_folder / "absent.png"));
}

// Each line of the renderer's standard error that holds the text.
std::vector<std::string> LinesWith(const fs::path& file, const std::string& text)
{
    std::vector<std::string> found;
    std::ifstream stream(file);
    for (std::string line; std::getline(stream, line);)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

TEST_F(SkinRenderTest, ASkippedTagIsOneWarningAndAnErrorIsReportedOnceInEveryMode)
{
    const fs::path unknown = Write("unknown.xml", "<SKIN width='50' height='40'><NOT_A_KNOWN_TAG/></SKIN>");
    const fs::path failing = Write("failing.xml", "<SKIN width='50' height='40'><INCLUDE file='gone.xml'/></SKIN>");
    const fs::path errors = m_folder / "errors.txt";
    const struct
    {
        const char* plugin;
        bool about;
    } modes[] = {{"stereo", false}, {"mono", false}, {"none", false}, {"none", true}};
    for (const auto& mode : modes) {
        const std::string name = std::string(mode.plugin) + (mode.about ? " about" : "");
        // A skin whose author writes no settings still hears of the tag it got wrong.
        EXPECT_EQ(Render(unknown, m_folder / "unknown.png", mode.plugin, errors, mode.about), 0) << name;
        const std::vector<std::string> warnings = LinesWith(errors, "warning");
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_NE(warnings[0].find("'NOT_A_KNOWN_TAG'"), std::string::npos) << name << ": " << warnings[0];
        EXPECT_EQ(LinesWith(errors, "NOT_A_KNOWN_TAG").size(), 1u) << name;

        EXPECT_NE(Render(failing, m_folder / "failing.png", mode.plugin, errors, mode.about), 0) << name;
        EXPECT_EQ(LinesWith(errors, "gone.xml").size(), 1u) << name;
        // A skin that fails as an about box may be an editor's skin given to the wrong mode.
        EXPECT_EQ(LinesWith(errors, "draw an editor's skin without --about").size(), mode.about ? 1u : 0u) << name;
    }
}

TEST_F(SkinRenderTest, AScriptedSkinDrawsItsCanvasInEveryMode)
{
    const fs::path skin = Write("scripted.xml", R"(<SKIN width='40' height='20' background_color='#204080'>
<CANVAS width='20' height='20' render_script="Ts::Graphics::Context@ c = Ts::Graphics::GetCurrentContext();
  c.source.SetRGB(0, 1, 0); c.path.Rectangle(0, 0, 20, 20); c.FillPath();"/>
</SKIN>)");
    for (const char* plugin : {"stereo", "mono", "none"}) {
        const fs::path picture = m_folder / (std::string(plugin) + ".png");
        ASSERT_EQ(Render(skin, picture, plugin), 0) << plugin;
        cairo_surface_t* image = cairo_image_surface_create_from_png(picture.string().c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << plugin;
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        // The canvas sits in the middle of the skin's row; ARGB32, native order.
        const auto pixel = [&](int x, int y) {
            return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(20, 10), 0x00FF00u) << plugin << ": the canvas";
        EXPECT_EQ(pixel(2, 10), 0x204080u) << plugin << ": the skin";
        cairo_surface_destroy(image);
    }
}

} // namespace
