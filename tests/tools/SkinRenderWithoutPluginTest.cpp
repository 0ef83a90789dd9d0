// A skin written for the plug-in, drawn by the skin renderer without the plug-in's stand-ins: the failure names
// what the skin needed of the plug-in, so that its author knows to draw it with a plug-in mode.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Everything the renderer prints, and its exit status.
std::pair<std::string, int> RenderWithoutPlugin(const fs::path& skin, const fs::path& picture)
{
    const std::string command = std::string("'") + TESSIK_SKINRENDER + "' '" + skin.string() + "' '" +
                                picture.string() + "' --plugin none --wait 50 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {"", -1};
    std::string output;
    std::array<char, 4096> chunk{};
    while (const size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output.append(chunk.data(), read);
    return {output, pclose(pipe)};
}

TEST(SkinRenderWithoutPluginTest, AFailedSkinNamesThePluginsConstantsAndObjectsItNeeded)
{
    std::string pattern = (fs::temp_directory_path() / "skinrender-none-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    // A constant in an include's name, as the default skin chooses its parts (the skin's own variable is not the
    // plug-in's), and a parameter of the plug-in.
    const struct
    {
        const char* text;
        const char* needed;
    } skins[] = {
        {"<SKIN width='50' height='40'><INCLUDE file='part-$PLUGIN_OUTPUT_CURVES_COUNT$.xml'/>"
         "<INCLUDE file='$OWN_VARIABLE$.xml'/></SKIN>",
         "$PLUGIN_OUTPUT_CURVES_COUNT$"},
        {"<SKIN width='50' height='40'><PARAM_TEXT param_id='dsp.input3' width='40' height='10'/></SKIN>",
         "dsp.input3"},
    };
    for (const auto& skin : skins) {
        std::ofstream(folder / "skin.xml") << skin.text;
        const auto [output, status] = RenderWithoutPlugin(folder / "skin.xml", folder / "skin.png");
        EXPECT_NE(status, 0) << skin.needed;
        EXPECT_FALSE(fs::exists(folder / "skin.png")) << skin.needed;
        EXPECT_NE(output.find(std::string("the skin needs the plug-in's ") + skin.needed +
                              ", which --plugin none does not offer"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("plug-in's $OWN_VARIABLE$"), std::string::npos) << output;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
