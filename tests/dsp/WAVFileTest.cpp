// Audio data in memory and its WAV files: the exact bytes of small files and the refusals.
#include "dsp/WAVFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Tessik::Audio;
using Tessik::Audio::DSP::CAudioStream;

namespace {

class WAVFileTest : public ::testing::Test
{
protected:
    // Runs before each test, so no two tests share a folder. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/wavfiletest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The files go first because rmdir removes only an empty folder. Failures of remove are
        // ignored, so a path that was never written or was handed out several times does no harm.
        for (const auto& file : m_files)
            std::remove(file.c_str());
        rmdir(m_folder.c_str());
    }

    // Registers the path before any file exists there, so TearDown also cleans up after a test
    // that stops early. A file made in the folder without this call would keep rmdir from removing
    // it. The result is a copy and stays valid when m_files grows.
    std::string PathOf(const char* name)
    {
        m_files.push_back(m_folder + "/" + name);
        return m_files.back();
    }

    // A file that cannot be opened reads as an empty vector, so a comparison with expected bytes
    // fails without a separate check.
    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_folder;
    std::vector<std::string> m_files;
};

// Low byte first, whatever the machine's own order: 48000 is 0xBB80 and becomes 80 BB 00 00.
void Append32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Append16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void AppendFloat(std::vector<unsigned char>& out, float f)
{
    // Copies the bit pattern, not the numeric value: 0.5f is 0x3F000000 and ends up as 00 00 00
    // 3F.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Append32(out, bits);
}

void AppendTag(std::vector<unsigned char>& out, const char* tag)
{
    // Takes exactly four characters and leaves out the terminator, so the tag must have at least
    // four; "fmt " needs its trailing space.
    out.insert(out.end(), tag, tag + 4);
}

// Builds the 44 bytes that precede the samples. The two sizes come from the caller and are not
// checked against each other: riffSize has to be dataSize + 36, since it leaves out the first 8
// bytes of the file.
std::vector<unsigned char> Header(std::uint32_t riffSize, std::uint16_t channels, std::uint32_t rate,
                                  std::uint32_t dataSize)
{
    std::vector<unsigned char> h;
    AppendTag(h, "RIFF");
    Append32(h, riffSize);
    AppendTag(h, "WAVE");
    AppendTag(h, "fmt ");
    Append32(h, 16);
    // Format 3 is floating point in a WAV file; it belongs with the 32 bits per sample further
    // down.
    Append16(h, 3);
    Append16(h, channels);
    Append32(h, rate);
    // Bytes per second: 2 channels at 48000 Hz give 2 * 48000 * 4 = 384000. With no channels it is
    // 0.
    Append32(h, channels * rate * 4);
    Append16(h, static_cast<std::uint16_t>(channels * 4));
    Append16(h, 32);
    AppendTag(h, "data");
    Append32(h, dataSize);
    return h;
}

// The reverse of Append32: it starts at the highest byte and shifts each one up. The four bytes
// from offset must lie inside the vector, as nothing checks them here.
std::uint32_t Field32(const std::vector<unsigned char>& bytes, size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes[offset + i];
    return v;
}

} // namespace

TEST(AudioDataTest, StartsEmptyAndShowsItsChannels)
{
    CAudioData data;
    EXPECT_EQ(data.GetSampleRate(), 0.0);
    EXPECT_EQ(data.GetLength(), 0);
    EXPECT_EQ(data.GetStreams().GetCount(), 0);

    data.SetChannelCount(2);
    float samples[3] = {1.0f, 2.0f, 3.0f};
    data.GetChannel(1) = CAudioStream(samples, 3);
    const DSP::IAudioData& view = data;
    ASSERT_EQ(view.GetStreams().GetCount(), 2);
    // Channel 0 was never assigned, so it shows what SetChannelCount leaves behind: a stream
    // without data.
    EXPECT_EQ(view.GetStreams().Get(0).GetConstData(), nullptr);
    // The same pointer, not just equal values: the stream refers to the caller's array, which must
    // outlive its use.
    EXPECT_EQ(view.GetStreams().Get(1).GetConstData(), samples);
    EXPECT_EQ(view.GetStreams().Get(1).GetSize(), 3);
}

TEST(AudioDataTest, OwnedChannelBuffersAreFreedWithTheData)
{
    // ASan reports the leak when an owned buffer survives.
    CAudioData data;
    data.SetChannelCount(1);
    // The last argument hands the array over to the stream, so the test itself has no delete.
    data.GetChannel(0) = CAudioStream(new float[8](), 8, 0, 1, true);
    data.SetLength(8);
    EXPECT_TRUE(data.GetChannel(0).OwnsData());
}

TEST_F(WAVFileTest, TwoChannelsOfThreeFramesAreByteExact)
{
    float left[3] = {0.5f, -1.0f, 0.25f};
    float right[3] = {1.5f, 2.0f, -0.125f};
    CAudioData data;
    data.SetSampleRate(48000.0);
    data.SetLength(3);
    data.SetChannelCount(2);
    data.GetChannel(0) = CAudioStream(left, 3);
    data.GetChannel(1) = CAudioStream(right, 3);

    const std::string path = PathOf("two.wav");
    ASSERT_TRUE(WriteWAVFile(path.c_str(), data));

    // 3 frames of 2 channels of 4 bytes are 24 bytes of data; 36 + 24 gives the 60, and the whole
    // file has 44 + 24 = 68 bytes.
    std::vector<unsigned char> expected = Header(60, 2, 48000, 24);
    // Samples are interleaved frame by frame, left before right, although each channel lies in its
    // own array in memory.
    for (int i = 0; i < 3; ++i) {
        AppendFloat(expected, left[i]);
        AppendFloat(expected, right[i]);
    }
    const auto bytes = Read(path);
    EXPECT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Field32(bytes, 28), 384000u);
}

TEST_F(WAVFileTest, RateIsTruncatedAndSilentOrStrideZeroChannelsAreWritten)
{
    // A silent channel is zeroed; a stride-0 channel repeats its one sample.
    float silent[5] = {7, 7, 7, 7, 7};
    // A single float stands for the whole channel; with a stride of 1, reading five samples from
    // it would run past its end.
    float constant = 0.75f;
    CAudioData data;
    data.SetSampleRate(44100.9);
    data.SetLength(5);
    data.SetChannelCount(2);
    data.GetChannel(0) = CAudioStream(silent, 5);
    // The array holds sevens, so zeros in the file can only come from this flag.
    data.GetChannel(0).SetSilent(true);
    data.GetChannel(1) = CAudioStream(&constant, 5, 0, 0);

    const std::string path = PathOf("silent.wav");
    ASSERT_TRUE(WriteWAVFile(path.c_str(), data));
    const auto bytes = Read(path);
    // 5 frames * 2 channels * 4 bytes are 40. This has to be an assertion that stops the test,
    // because the loop below indexes the bytes without checks.
    ASSERT_EQ(bytes.size(), 44u + 40u);
    EXPECT_EQ(Field32(bytes, 24), 44100u);
    for (int i = 0; i < 5; ++i) {
        // Frame i starts at 44 + 8 * i and its second channel 4 bytes later. The last frame, i =
        // 4, has its samples at 76 and 80 and ends with the file at 84.
        EXPECT_EQ(Field32(bytes, 44 + 8 * i), 0u) << i;
        float f;
        std::memcpy(&f, bytes.data() + 48 + 8 * i, 4);
        EXPECT_EQ(f, 0.75f) << i;
    }
}

TEST_F(WAVFileTest, RefusedDataStillLeavesAValidEmptyFile)
{
    // Each case writes the header with an empty data chunk and reports failure.
    float samples[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* name;
        int channels;
        std::int64_t length;
        int channelSize;
    } cases[] = {
        {"no frames", 1, 0, 4},
        {"no channels", 0, 4, 4},
        {"channel shorter than the length", 1, 5, 4},
    };
    for (const auto& c : cases) {
        CAudioData data;
        data.SetSampleRate(8000.0);
        data.SetLength(c.length);
        data.SetChannelCount(c.channels);
        for (int i = 0; i < c.channels; ++i)
            data.GetChannel(i) = CAudioStream(samples, c.channelSize);
        const std::string path = PathOf("refused.wav");
        EXPECT_FALSE(WriteWAVFile(path.c_str(), data)) << c.name;
        // The channel count still goes into the header, even when it is 0. All cases use one path,
        // so each must also replace what the previous one left.
        EXPECT_EQ(Read(path), Header(36, static_cast<std::uint16_t>(c.channels), 8000, 0)) << c.name;
    }
}

TEST_F(WAVFileTest, NoPathOrAMissingFolderWritesNothing)
{
    float samples[2] = {1, 2};
    CAudioData data;
    data.SetSampleRate(8000.0);
    data.SetLength(2);
    data.SetChannelCount(1);
    data.GetChannel(0) = CAudioStream(samples, 2);

    EXPECT_FALSE(WriteWAVFile(nullptr, data));
    EXPECT_FALSE(WriteWAVFile("", data));
    // Built without PathOf because no file may come into being here; the writer must not create
    // the missing folder either.
    const std::string path = m_folder + "/missing/file.wav";
    EXPECT_FALSE(WriteWAVFile(path.c_str(), data));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(WAVFileTest, AnExistingFileIsReplaced)
{
    const std::string path = PathOf("replaced.wav");
    {
        // The inner scope closes the stream, so all 200 bytes are on disk before the writer opens
        // the same path.
        std::ofstream out(path, std::ios::binary);
        out << std::string(200, 'x');
    }
    float samples[1] = {0.5f};
    CAudioData data;
    data.SetSampleRate(8000.0);
    data.SetLength(1);
    data.SetChannelCount(1);
    data.GetChannel(0) = CAudioStream(samples, 1);
    ASSERT_TRUE(WriteWAVFile(path.c_str(), data));
    // 44 bytes of header and one float. The old file was longer, so a writer that did not cut it
    // off would leave 200 bytes.
    EXPECT_EQ(Read(path).size(), 48u);
}
