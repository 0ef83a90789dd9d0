// Against a shell module built beside the tests: listing, choosing a sub-plug-in, and finding a moved module.
#include "pluginhost/vst2/VSTPluginPropertyValue.h"

#include "datamodel/CaptureObjectIds.h"
#include "datamodel/CaptureString.h"
#include "pluginhost/PluginFolders.h"
#include "serialization/MemDataObject.h"
#include "tests/pluginhost/vst2/HostingFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Tessik::Tests {
namespace {

namespace VST = Audio::VSTHost;
namespace fs = std::filesystem;

TEST(VSTShellModule, ListsItsPluginsAndLoadsTheOneAskedFor)
{
    // Each walk starts at the shell's first plug-in, however often the iterator was walked before.
    for (const auto& [module, names] : std::initializer_list<std::pair<const char*, std::vector<std::string>>>{
             {TESSIK_FAKE_SHELL, {"Shell One", "Shell Two", "Shell Three"}},
             {TESSIK_FAKE_SHELL2, {"Shell One", "Shell Two"}}}) {
        VST::CVSTPluginIterator plugins(module);
        // The fake module's list position only rises within an instance, so a second walk on a
        // used-up instance would list nothing. The second round passes only if GoToFirst starts
        // afresh.
        for (int walk = 0; walk < 2; ++walk) {
            SCOPED_TRACE(std::string(module) + " walk " + std::to_string(walk));
            std::vector<std::string> listed;
            for (plugins.GoToFirst(); !plugins.IsEnd(); plugins.GoToNext())
                listed.emplace_back(plugins.GetCurrent().GetName());
            EXPECT_EQ(listed, names);
        }
    }

    // Id 1002 is the second entry of the fake's table, hence "Shell Two" below.
    std::unique_ptr<VST::CVSTPluginAdapter> adapter(VST::LoadVSTPlugin(TESSIK_FAKE_SHELL, 1002));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetUniqueID(), 1002);
    EXPECT_STREQ(adapter->GetProductInfo()->GetName(), "Shell Two");
    // The id asked for during the load must not linger: a module that is answered 0 presents the
    // shell itself instead of one of its plug-ins.
    EXPECT_EQ(VST::GetRequestedShellId(), 0);
    EXPECT_TRUE(VST::HasVSTPluginID(TESSIK_FAKE_SHELL, 1003));
    EXPECT_FALSE(VST::HasVSTPluginID(TESSIK_FAKE_SHELL, 1999));
    EXPECT_EQ(VST::LoadVSTPlugin("/nowhere/none.so", 0), nullptr);

    // A factory entry with a negative id makes nothing.
    EXPECT_EQ(VST::CVSTPluginPropertyValueFactory("x", TESSIK_FAKE_SHELL, -1).CreateValue(), nullptr);
    std::unique_ptr<Audio::PluginHost::IAudioPluginPropertyValue> value(
        VST::CVSTPluginPropertyValueFactory("x", TESSIK_FAKE_SHELL, 1001).CreateValue());
    ASSERT_NE(value, nullptr);
    Core::CCharString name;
    EXPECT_STREQ(value->GetPluginName(name).GetCString(), "Shell One");
}

TEST(VSTShellModule, AMovedModuleIsFoundUnderACloseNameAndRemembered)
{
    // A writable array, because mkdtemp replaces the X characters in place; root is taken from it
    // afterwards.
    char pattern[] = "/tmp/vst2shellXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "A");
    fs::create_directories(root / "B");
    fs::copy_file(TESSIK_FAKE_SHELL, root / "A" / "MyShellPro.so");
    CFolderPreferences preferences("vst_plugins_paths", root.string());

    VST::CVSTPluginPropertyValue value;
    static_cast<Audio::PluginHost::IPreferencesConnect&>(value).Connect(preferences);
    ASSERT_TRUE(value.Load((root / "A" / "MyShellPro.so").c_str(), 1002));
    Serialization::CMemDataObject saved;
    value.Serialize(saved);
    char* path = nullptr;
    ASSERT_TRUE(saved.ReadString("path", path));
    // The path is saved relative to the configured root and without its extension, so it can be
    // looked up again under other folders. The caller frees the text with delete[].
    EXPECT_STREQ(path, "A/MyShellPro");
    delete[] path;

    // Moved under a longer name: the exact-name pass fails, the close-name pass finds the same id.
    fs::rename(root / "A" / "MyShellPro.so", root / "B" / "MyShellPro2.so");
    // A second copy of the same module, so it offers id 1002 too. Both files could serve the saved
    // plug-in; the check on the restored path shows that the nearer name, MyShellPro2, wins over
    // MyShe.
    fs::copy_file(TESSIK_FAKE_SHELL, root / "B" / "MyShe.so");
    VST::CVSTPluginPropertyValue restored;
    static_cast<Audio::PluginHost::IPreferencesConnect&>(restored).Connect(preferences);
    EXPECT_TRUE(restored.DeSerialize(saved));
    EXPECT_EQ(fs::path(restored.GetPath()), root / "B" / "MyShellPro2.so");
    ASSERT_NE(restored.GetPluginRef(), nullptr);

    // The cache key carries the extension that the saved text lacks: "A/MyShellPro.so", not
    // "A/MyShellPro".
    Core::CCharString found;
    // Remembered under the saved path as restored, which found no file under any root.
    EXPECT_TRUE(Audio::PluginHost::GetVSTRelocationCache().Find("A/MyShellPro.so", found));
    EXPECT_EQ(fs::path(found.GetCString()), root / "B" / "MyShellPro2.so");

    // Relocating changes the file but keeps the chosen sub-plug-in. The new module lies outside
    // the temporary root, and its path is reported in full.
    EXPECT_TRUE(restored.Relocate(TESSIK_FAKE_SHELL));
    EXPECT_EQ(restored.GetPluginID(), 1002);
    EXPECT_STREQ(restored.GetPath(), TESSIK_FAKE_SHELL);
    std::system(("rm -rf '" + root.string() + "'").c_str());
}

} // namespace
} // namespace Tessik::Tests
