// The state of the two analyser plug-ins as a host stores it: program and bank chunks ("Preset" XML and one
// zero byte) carry every parameter into a new instance; older and foreign chunks.
#include "tools/VST2Host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tessik::Tools;

struct CDeliverable
{
    const char* path;
    int hostInputs; // "Bypass" and the filter's input parameters; the outputs follow them
};

class VarnoluxStateTest : public ::testing::TestWithParam<CDeliverable>
{
protected:
    void Load(CVST2Host& host)
    {
        std::string error;
        ASSERT_TRUE(host.Load(GetParam().path, error)) << error;
    }
    // Every input parameter but "Bypass" (0) moved away from where it starts.
    static std::vector<float> Edit(CVST2Host& host)
    {
        std::vector<float> values;
        for (int i = 0; i < GetParam().hostInputs; ++i) {
            if (i > 0)
                host.SetParameter(i, host.GetParameter(i) < 0.5f ? 0.75f : 0.25f);
            values.push_back(host.GetParameter(i));
        }
        return values;
    }
    static std::vector<float> Values(CVST2Host& host)
    {
        std::vector<float> values;
        for (int i = 0; i < GetParam().hostInputs; ++i)
            values.push_back(host.GetParameter(i));
        return values;
    }
    static std::vector<char> Chunk(const std::string& text) { return std::vector<char>(text.begin(), text.end() + 1); }
};

TEST_P(VarnoluxStateTest, ProgramAndBankChunksCarryEveryParameter)
{
    for (bool isPreset : {true, false}) {
        CVST2Host source;
        Load(source);
        const std::vector<float> edited = Edit(source);
        const std::vector<char> chunk = source.GetChunk(isPreset);
        ASSERT_GT(chunk.size(), 1u);
        EXPECT_EQ(chunk.back(), 0) << "the text and one zero byte";
        EXPECT_NE(std::string(chunk.data()).find("<Preset version=\"4\""), std::string::npos);

        CVST2Host target;
        Load(target);
        ASSERT_TRUE(target.SetChunk(chunk, isPreset));
        const std::vector<float> restored = Values(target);
        ASSERT_EQ(restored.size(), edited.size());
        for (std::size_t i = 0; i < restored.size(); ++i)
            EXPECT_NEAR(restored[i], edited[i], 1e-6) << target.ParameterName(static_cast<int>(i));
    }
}

TEST_P(VarnoluxStateTest, OlderAndForeignChunks)
{
    CVST2Host host;
    Load(host);
    host.SetParameter(1, 0.25f);
    const float edited = host.GetParameter(1);
    // Not a state: refused, nothing changes.
    for (const char* text : {"<Skin/>", "<Preset version=\"4\"><inputParams count=\"2\" p1=\"", ""})
        EXPECT_FALSE(host.SetChunk(Chunk(text))) << text;
    EXPECT_FLOAT_EQ(host.GetParameter(1), edited);
    // A state without values of its own returns every parameter to its default; version 1 had no strings.
    CVST2Host fresh;
    Load(fresh);
    ASSERT_TRUE(host.SetChunk(Chunk("<Preset version=\"1\"><inputParams count=\"1\"/></Preset>")));
    EXPECT_FLOAT_EQ(host.GetParameter(1), fresh.GetParameter(1));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, VarnoluxStateTest, ::testing::Values(CDeliverable{VARNOLUX_STEREO_PLUGIN, 22},
                                                                      CDeliverable{VARNOLUX_MONO_PLUGIN, 21}));

} // namespace
