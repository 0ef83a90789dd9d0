// A deliverable installed without its data folder: no skin loads, and the editor a host sizes before it opens
// is an empty window of the fallback size, which the plug-in takes down cleanly whatever the host asks next.
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Tessik::Tools;
using namespace Tessik::VST2;

// The library alone in a folder of its own: a copy, not a link, since a library already loaded in this process
// under another path would be that library, with its data folder.
class CLibraryWithoutData
{
public:
    explicit CLibraryWithoutData(const std::filesystem::path& built)
        : m_folder(std::filesystem::temp_directory_path() /
                   ("varnolux-no-data-" + std::to_string(::getpid()) + "-" + built.stem().string()))
    {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::copy_file(built, m_folder / built.filename());
    }
    ~CLibraryWithoutData() { std::filesystem::remove_all(m_folder); }
    std::string Library(const std::filesystem::path& built) const { return (m_folder / built.filename()).string(); }

private:
    std::filesystem::path m_folder;
};

TEST(VarnoluxMissingDataTest, AnEditorSizedWithNoSkinToLoadEndsWithThePlugIn)
{
    // What the host asks after effEditGetRect, before it closes the plug-in.
    const struct
    {
        const char* name;
        std::vector<VstInt32> calls;
    } cases[] = {
        {"close at once", {}},
        {"idled", {effEditIdle, effEditIdle, effEditIdle}},
        {"asked again", {effEditGetRect, effEditIdle}},
    };
    for (const char* built : {VARNOLUX_STEREO_PLUGIN, VARNOLUX_MONO_PLUGIN}) {
        const CLibraryWithoutData installed(built);
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(built) + ": " + row.name);
            CVST2Host host;
            std::string error;
            ASSERT_TRUE(host.Load(installed.Library(built), error)) << error;
            host.Start(44100.0, 512);
            ERect* rect = nullptr;
            ASSERT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->right - rect->left, 400);
            EXPECT_EQ(rect->bottom - rect->top, 300);
            for (VstInt32 call : row.calls) {
                ERect* again = nullptr;
                host.Dispatch(call, 0, 0, call == effEditGetRect ? &again : nullptr);
            }
            host.Close();
        }
    }
}

} // namespace
