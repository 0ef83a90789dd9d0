// A filter's own DSP state, as the plug-in object keeps it: in the host's chunks, in preset files and in undo
// steps, with the filter reset onto a state it was handed; older chunks without it leave it alone.
#include "plugin/vst2/StatefulPlug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace TessikExt::VSTPlugin::Testing {
namespace {

// Relabels a chunk without touching the rest, so a chunk marked as older still contains the DSP
// state. Text without the current version mark comes back unchanged.
std::string WithVersion(std::string chunk, const char* version)
{
    const std::string current = "version=\"4\"";
    const std::size_t at = chunk.find(current);
    if (at != std::string::npos)
        chunk.replace(at, current.size(), std::string("version=\"") + version + "\"");
    return chunk;
}

} // namespace

TEST(PluginDSPStateTest, AProjectChunkCarriesTheDSPStateAndTheFilterIsResetOntoIt)
{
    CStatefulPlug source;
    source.filter->trained = 42;
    const std::string chunk = source.Chunk();
    EXPECT_NE(chunk.find("internalDSPState"), std::string::npos);

    CStatefulPlug target;
    // Taken after construction, so that resets made while the plug-in was set up do not count.
    const int resets = target.filter->resets;
    ASSERT_TRUE(target.SetChunk(chunk));
    EXPECT_EQ(target.filter->trained, 42);
    // The reset is counted after a block has run, since it may be left pending until then.
    target.Block();
    EXPECT_EQ(target.filter->resets, resets + 1);
    // Once only: the next block finds nothing pending.
    target.Block();
    EXPECT_EQ(target.filter->resets, resets + 1);
}

TEST(PluginDSPStateTest, AFilterSerialisableWithoutADSPStateSavesNone)
{
    // With false the filter can be serialised but offers no DSP state object, so its number must
    // stay out of the chunk.
    CStatefulPlug source(false);
    source.filter->trained = 42;
    EXPECT_EQ(source.Chunk().find("internalDSPState"), std::string::npos);
    EXPECT_EQ(source.Chunk().find("trained"), std::string::npos);
}

TEST(PluginDSPStateTest, ChunksBeforeVersion4LeaveTheDSPStateAlone)
{
    CStatefulPlug source;
    source.filter->trained = 42;
    const std::string chunk = source.Chunk();
    for (const char* version : {"3", "2"}) {
        CStatefulPlug target;
        // The chunk carries 42, so a 7 that survives shows that the version decides and not the
        // content.
        target.filter->trained = 7;
        const int resets = target.filter->resets;
        ASSERT_TRUE(target.SetChunk(WithVersion(chunk, version))) << version;
        EXPECT_EQ(target.filter->trained, 7) << version;
        target.Block();
        EXPECT_EQ(target.filter->resets, resets) << version;
    }
}

TEST(PluginDSPStateTest, APresetFileCarriesTheDSPState)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dspstate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Trained.preset").string();
    {
        // The inner scope ends the plug-in before its folder is removed.
        CStatefulPlug plug;
        plug.filter->trained = 5;
        ASSERT_TRUE(plug.Internals().GetPresets().SavePreset(path.c_str(), nullptr));
        // Changed after saving, so the 5 below can only come from the file.
        plug.filter->trained = 6;
        ASSERT_TRUE(plug.Internals().GetPresets().LoadPresetFile(path.c_str(), nullptr));
        EXPECT_EQ(plug.filter->trained, 5);
    }
    std::filesystem::remove_all(folder);
}

TEST(PluginDSPStateTest, AnUndoStepGivesBackTheDSPState)
{
    CStatefulPlug plug;
    auto& history = plug.Internals().GetHistoryManager();
    plug.filter->trained = 1;
    // Each state is pushed after its change, so the history holds 1 and then 2, and a step back
    // from the newest gives 1.
    history.PushState();
    plug.filter->trained = 2;
    history.PushState();
    history.StepBack();
    EXPECT_EQ(plug.filter->trained, 1);
    history.StepForward();
    EXPECT_EQ(plug.filter->trained, 2);
}

} // namespace TessikExt::VSTPlugin::Testing
