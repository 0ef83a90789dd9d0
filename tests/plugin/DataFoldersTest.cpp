/*
 * Checks where the plug-in looks for its files: read-only data beside the library, settings and
 * user data below the user's configuration folder. The free path functions are tested first, then
 * the class that combines them for a given library path, and last the variant that finds the
 * library path from the running module. UserFolders supplies the home the user paths are expected
 * in, so it is created before the path objects, whose construction also creates folders.
 */
#include "plugin/DataFolders.h"
#include "dsp/PackageInfo.h"
#include "plugin/AudioPluginDataPath.h"
#include "plugin/AudioPluginDllFilePaths.h"

#include "UserFolders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using Tessik::Audio::Plugin::CAudioPluginFilePaths;

namespace {

// Takes ownership of an array returned through an out parameter and frees it. The caller's pointer
// dangles afterwards and may only be overwritten, as the tests do by passing it to the next call.
std::string Take(char* text)
{
    std::string s = text != nullptr ? text : "";
    delete[] text;
    return s;
}

} // namespace

TEST(DataFolders, ModuleDataPathKeepsAllButTheLastExtension)
{
    char* out = nullptr;
    // Only ".so" is cut off, so the ".b" survives, and " data" is appended to what remains.
    AppEngine::GetModuleDataPathOf("/opt/vst/a.b.so", out);
    EXPECT_EQ("/opt/vst/a.b data", Take(out));
    AppEngine::GetModuleDataPathOf("/opt/vst/VarnoluxStereo.so", out);
    EXPECT_EQ("/opt/vst/VarnoluxStereo data", Take(out));

    // The test executable is this library's module.
    AppEngine::GetModuleDataPath(out);
    // Where the executable lies depends on the build, so just the five-character ending and the
    // leading slash are checked.
    const std::string own = Take(out);
    EXPECT_EQ(" data", own.substr(own.size() - 5));
    EXPECT_EQ('/', own[0]);
}

TEST(DataFolders, MakeFolderPathJoinsAndCreatesEachLevel)
{
    TempTree tree;
    char* out = nullptr;
    // The empty middle part adds no level and no second slash. With false as the last argument the
    // path is built but nothing is created on disk.
    AppEngine::MakeFolderPath(tree.Root().c_str(), "", "leaf", out, false);
    EXPECT_EQ(tree.Path("leaf"), Take(out));
    EXPECT_FALSE(UserFolders::IsFolder(tree.Path("leaf")));

    // The root's own trailing slash must not be doubled, and true creates both missing levels,
    // maker and then name.
    AppEngine::MakeFolderPath((tree.Root() + "/").c_str(), "maker", "name", out, true);
    EXPECT_EQ(tree.Path("maker/name"), Take(out));
    EXPECT_TRUE(UserFolders::IsFolder(tree.Path("maker/name")));
}

TEST(DataFolders, PluginPathsLieBesideTheLibraryAndBelowTheUsersConfiguration)
{
    UserFolders home;
    const CAudioPluginFilePaths paths("/opt/vst/Varnolux/VarnoluxStereo.so", "Ostrel Audio", "Ostrel's Varnolux Pro 2",
                                      "Stereo");
    const std::string data = "/opt/vst/Varnolux/VarnoluxStereo data";
    // The data folder has no slash at its end, whereas the presets, skins and legal folders below
    // do. Code that appends file names has to respect the difference.
    EXPECT_EQ(data, paths.GetDataFolder());
    EXPECT_EQ(data + "/Model/model.model", paths.GetModelFilePath());
    EXPECT_EQ(data + "/Model/shared.model", paths.GetSharedModelFilePath());
    EXPECT_EQ(data + "/Model/global.model", paths.GetGlobalModelFilePath());
    EXPECT_EQ(data + "/manual.pdf", paths.GetManualFilePath());
    EXPECT_EQ(data + "/About/about.xml", paths.GetAboutFilePath());
    EXPECT_EQ(data + "/Skins/default.xml", paths.GetDefaultSkinFilePath());
    EXPECT_EQ(data + "/Presets/", paths.GetFactoryPresetsFolder());
    EXPECT_EQ(data + "/Skins/", paths.GetSkinsFolder());
    EXPECT_EQ(data + "/Legal/", paths.GetLegalFolder());

    // Settings are filed under the library's file name, but the user data below goes under product
    // and variant.
    const std::string settings = home.Config() + "/Ostrel Audio/VarnoluxStereo/";
    EXPECT_EQ(settings, paths.GetSettingsFolder());
    EXPECT_EQ(settings + "global.pref", paths.GetGlobalSettingsFilePath());
    EXPECT_TRUE(UserFolders::IsFolder(settings));

    const std::string user = home.Config() + "/Ostrel Audio/Ostrel's Varnolux Pro 2/Stereo/";
    EXPECT_EQ(user, paths.GetUserDataFolder());
    EXPECT_EQ(user + "Presets/", paths.GetUserPresetsFolder());
    EXPECT_EQ(user + "Skins/", paths.GetUserSkinsFolder());
    EXPECT_TRUE(UserFolders::IsFolder(user + "Presets"));
    EXPECT_TRUE(UserFolders::IsFolder(user + "Skins"));
    EXPECT_EQ("Ostrel Audio_Ostrel's Varnolux Pro 2_Stereo", std::string(paths.GetPackageKey()));
    // Nothing but the configuration folder was written in the home.
    EXPECT_FALSE(UserFolders::IsFolder(home.Tree().Path("Documents")));
}

TEST(DataFolders, WithoutAMakerTheDefaultMakerAndTheLibraryName)
{
    UserFolders home;
    const CAudioPluginFilePaths paths("/x/My.Plugin.so", nullptr, "ignored", "ignored");
    // With a null maker the product and variant are ignored too. The library name takes their
    // place, so user data and settings share one folder.
    EXPECT_EQ(home.Config() + "/Ostrel Audio/My.Plugin/", paths.GetUserDataFolder());
    EXPECT_EQ(home.Config() + "/Ostrel Audio/My.Plugin/", paths.GetSettingsFolder());
    // The key keeps both separators although product and variant are empty.
    EXPECT_EQ("Ostrel Audio__", std::string(paths.GetPackageKey()));
}

TEST(DataFolders, LibraryPathsComeFromThisModuleAndThePackage)
{
    UserFolders home;
    const Tessik::Audio::Plugin::CPackageInfo package("Ostrel Audio", "Ostrel's Varnolux Pro 2", "Mono");
    const Tessik::Audio::Plugin::CAudioPluginDllFilePaths a(&package), b(&package);
    char* out = nullptr;
    AppEngine::GetModuleDataPath(out);
    EXPECT_EQ(Take(out), a.GetDataFolder());
    EXPECT_EQ(home.Config() + "/Ostrel Audio/Ostrel's Varnolux Pro 2/Mono/Presets/", a.GetUserPresetsFolder());
    // Compares text, not addresses: two objects for one package must agree on their paths.
    EXPECT_STREQ(a.GetGlobalSettingsFilePath(), b.GetGlobalSettingsFilePath());
    EXPECT_STREQ(a.GetFactoryPresetsFolder(), b.GetFactoryPresetsFolder());
}
