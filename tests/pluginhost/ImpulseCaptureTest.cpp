// Impulse-response capture of a fake processor: trimming after the last audible sample, the mono reduction,
// the length limit of an output that never dies away, and capture names that keep earlier files.
#include "pluginhost/ImpulseCapture.h"

#include "tests/pluginhost/FakeHostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Tessik::Audio::PluginHost::CaptureImpulseResponse;
using Tessik::Audio::PluginHost::NextImpulseCapturePath;
using Tessik::Audio::PluginHost::RenderImpulseResponse;
using Tessik::Tests::CFakeHistory;
using Tessik::Tests::CFakeProcessor;

// Copies each input to its output; one channel may add a half-level echo 3 samples later, and every channel
// may carry a constant offset that never dies away.
class CShapingProcessor : public CFakeProcessor
{
public:
    // Inputs and outputs get the same channel count, which Process relies on when it reads input c
    // for output c. An echoChannel of -1 matches no channel and so turns the echo off.
    CShapingProcessor(CFakeHistory& history, int channels, int echoChannel, float offset)
        : CFakeProcessor(history, channels, channels), m_echoChannel(echoChannel), m_offset(offset)
    {
    }
    void Process(const Tessik::Audio::DSP::CFilterProcessData& block) override
    {
        CFakeProcessor::Process(block);
        for (int c = 0; c < block.outputs->GetCount(); ++c) {
            const float* in = block.inputs->Get(c).GetConstData();
            float* out = block.outputs->Get(c).GetData();
            // The test i >= 3 keeps in[i - 3] inside the block, so an echo never crosses into the
            // next one. An impulse of 1 at sample 0 gives 1 at sample 0 and 0.5 at sample 3, a
            // response of 4 frames.
            for (int i = 0; i < block.sampleCount; ++i)
                out[i] = in[i] + m_offset + (c == m_echoChannel && i >= 3 ? 0.5f * in[i - 3] : 0.0f);
        }
    }

private:
    int m_echoChannel;
    float m_offset;
};

// What the tests read back from a written file; channels stays -1 when no format and data chunks
// are found.
struct CWavShape
{
    int channels = -1;
    std::uint32_t frames = 0;
    std::uint32_t sampleRate = 0;
};

std::uint32_t ReadLE(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    // Starts at the last byte, the most significant one: E8 03 becomes 3, then 3 * 256 + 232 =
    // 1000. The cast to unsigned char keeps bytes above 127 from turning negative.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

CWavShape ReadWavShape(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CWavShape shape;
    auto fmt = bytes.find("fmt ");
    // The search starts at the format chunk, so the same letters earlier in the file are not taken
    // for the data chunk.
    auto data = bytes.find("data", fmt == std::string::npos ? 0 : fmt);
    // The 8 bytes are the chunk's tag and its length; the length is read below, so both must be
    // present.
    if (fmt == std::string::npos || data == std::string::npos || data + 8 > bytes.size())
        return shape;
    // The tag and chunk length take 8 bytes and the format code 2, which puts the channel count at
    // offset 10 and the sample rate at 12.
    shape.channels = static_cast<int>(ReadLE(bytes, fmt + 10, 2));
    shape.sampleRate = ReadLE(bytes, fmt + 12, 4);
    if (shape.channels > 0)
        shape.frames = ReadLE(bytes, data + 4, 4) / 4 / static_cast<std::uint32_t>(shape.channels);
    return shape;
}

class ImpulseCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the folder, so tests of one run do not see each other's
        // files.
        folder = std::filesystem::temp_directory_path() /
                 ("ircapture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ImpulseCaptureTest, ResponseIsTrimmedReducedAndBounded)
{
    struct Case
    {
        const char* name;
        int channels, echoChannel;
        float offset;
        int expectedChannels;
        // Equal channels collapse to one, so a stereo pass-through gives 1 channel; an echo on one
        // side only keeps both. The echo ends 3 samples after the impulse, hence 4 frames.
        std::uint32_t expectedFrames;
    } cases[] = {
        {"pass-through", 2, -1, 0.0f, 1, 1},
        {"echo on the right", 2, 1, 0.0f, 2, 4},
        {"mono echo", 1, 0, 0.0f, 1, 4},
        // 30 seconds at 100 Hz: 300 blocks of 10, never silent.
        {"endless", 1, -1, 0.25f, 1, 3000},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that starts counts a single rendering.
        CFakeHistory history;
        CShapingProcessor processor(history, c.channels, c.echoChannel, c.offset);
        auto path = (folder / (std::string(c.name) + ".wav")).string();
        EXPECT_TRUE(RenderImpulseResponse(processor, 100.0, 10, path.c_str())) << c.name;
        auto shape = ReadWavShape(path);
        EXPECT_EQ(shape.channels, c.expectedChannels) << c.name;
        EXPECT_EQ(shape.frames, c.expectedFrames) << c.name;
        EXPECT_EQ(shape.sampleRate, 100U) << c.name;
        EXPECT_EQ(history.starts, 1) << c.name;
        // The renderer must also have stopped the processor, even in the endless case that runs
        // into the length limit.
        EXPECT_FALSE(history.processing) << c.name;
    }

    // One second of warm-up, the impulse, then one second of silence ends the recording.
    CFakeHistory history;
    CShapingProcessor processor(history, 1, -1, 0.0f);
    EXPECT_TRUE(RenderImpulseResponse(processor, 100.0, 10, (folder / "count.wav").string().c_str()));
    // At 100 Hz one second is 100 samples, or 10 blocks of 10; the impulse takes one block more.
    EXPECT_EQ(history.blockLengths.size(), 10U + 1U + 10U);
}

TEST_F(ImpulseCaptureTest, SilentOrOutputlessProcessorsWriteNothingUsable)
{
    CFakeHistory history;
    // No channels at all, so there is no output to record.
    CShapingProcessor silent(history, 0, -1, 0.0f);
    EXPECT_FALSE(RenderImpulseResponse(silent, 100.0, 10, (folder / "none.wav").string().c_str()));
    // A sample rate of zero has to be refused as well.
    EXPECT_FALSE(RenderImpulseResponse(silent, 0.0, 10, (folder / "none.wav").string().c_str()));
    // The plain fake leaves its outputs unwritten while passThrough is off, so nothing audible
    // comes back.
    CFakeProcessor mute(history, 1, 1);
    EXPECT_FALSE(RenderImpulseResponse(mute, 100.0, 10, (folder / "none.wav").string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.wav")) << "a silent response leaves no file behind";
}

TEST_F(ImpulseCaptureTest, CaptureNamesCountOnPastExistingFiles)
{
    // Passed by reference: the function moves it on to the number it returns, and the next search
    // starts there.
    int counter = 1;
    auto base = folder.string();
    EXPECT_EQ(NextImpulseCapturePath(base.c_str(), counter), base + "/IRCapture1.wav");
    std::ofstream(base + "/IRCapture1.wav") << "earlier";
    std::ofstream(base + "/IRCapture2.wav") << "earlier";
    // Numbers 1 and 2 are taken, so the result is 3; the slash already at the end of the folder is
    // not doubled.
    EXPECT_EQ(NextImpulseCapturePath((base + "/").c_str(), counter), base + "/IRCapture3.wav");
    EXPECT_EQ(counter, 3);
    // An empty folder gives a bare file name without a leading slash, and the counter stays at 3
    // while that name is free in the working directory.
    EXPECT_EQ(NextImpulseCapturePath("", counter), "IRCapture3.wav");
}

// Sets an environment variable for the test's duration.
class CScopedEnvironment
{
public:
    // A null value removes the variable. The old text is copied first, because the pointer from
    // getenv may not outlive the change.
    CScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~CScopedEnvironment()
    {
        // Tells a variable that was set to an empty text from one that did not exist, which must
        // be removed again.
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

TEST_F(ImpulseCaptureTest, CapturesGoToNumberedFilesInTheDocumentsFolder)
{
    // These three objects are destroyed when the test body ends, so the environment is back in
    // place before TearDown removes the folder.
    CScopedEnvironment home("HOME", folder.string().c_str());
    CScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").string().c_str());
    CScopedEnvironment documents("XDG_DOCUMENTS_DIR", nullptr);
    CFakeHistory history;
    CShapingProcessor processor(history, 2, -1, 0.0f);

    auto first = CaptureImpulseResponse(processor, 100.0, 10);
    // The same processor is rendered twice, so it must be usable again after the first capture.
    auto second = CaptureImpulseResponse(processor, 100.0, 10);
    ASSERT_FALSE(first.empty());
    const auto prefix = (folder / "Documents" / "IRCapture").string();
    // A search from the end limited to position 0 succeeds only if the path starts with the
    // prefix.
    ASSERT_EQ(first.rfind(prefix, 0), 0U) << first;
    // The number is read from the name and not assumed to be 1; stoi stops at the dot of ".wav".
    // Only the step to the next number is fixed.
    const int number = std::stoi(first.substr(prefix.size()));
    EXPECT_EQ(first, prefix + std::to_string(number) + ".wav");
    EXPECT_EQ(second, prefix + std::to_string(number + 1) + ".wav");
    EXPECT_EQ(ReadWavShape(second).frames, 1U);
}

} // namespace
