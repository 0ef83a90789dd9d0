/*
 * Renders a processor offline, block by block, and keeps what comes out. CaptureImpulseResponse
 * picks a free file name and calls RenderImpulseResponse, which drives the processor through one
 * reused CFilterProcessData whose streams point into two CBlockStreams. Output blocks go to a
 * CRecording, which trims itself and writes the WAV file. The order matters: warm-up output is
 * dropped, the latency is read after it, and only then does recording start.
 */
#include "pluginhost/ImpulseCapture.h"

#include "core/CharString.h"
#include "core/FileSystem.h"
#include "dsp/AudioData.h"
#include "dsp/WAVFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace Tessik::Audio::PluginHost {

namespace {

constexpr float kAudible = 1e-10f;
constexpr int kCaptureDefaultBlock = 4096;
constexpr double kMaxSeconds = 30.0;

// The comparison is strict, so a sample equal to kAudible counts as silence, and so does NaN.
bool IsAudible(float sample)
{
    return std::fabs(sample) > kAudible;
}

// Channels of one block with buffers of their own.
class CBlockStreams
{
public:
    // The streams are given raw pointers into m_buffers, so the vectors are sized once here and
    // must not be resized afterwards.
    CBlockStreams(int channels, int blockLength)
        : m_buffers(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(blockLength)))
    {
        m_data.SetChannelCount(channels);
        for (int c = 0; c < channels; ++c) {
            auto& stream = m_data.GetChannel(c);
            stream.SetBuffer(m_buffers[static_cast<std::size_t>(c)].data());
            stream.SetSize(blockLength);
        }
    }

    void Silence()
    {
        for (int c = 0; c < static_cast<int>(m_buffers.size()); ++c) {
            std::fill(m_buffers[static_cast<std::size_t>(c)].begin(), m_buffers[static_cast<std::size_t>(c)].end(),
                      0.0f);
            m_data.GetChannel(c).SetSilent(true);
        }
    }
    Containers::IVector<DSP::IAudioStream>& Streams() { return m_data.GetStreams(); }

private:
    std::vector<std::vector<float>> m_buffers;
    CAudioData m_data;
};

// Collects output in one vector per channel, allocated at full length beforehand so that Append
// only copies. Append does not check the capacity: the caller must append no more blocks than it
// reserved.
class CRecording
{
public:
    CRecording(int channels, std::size_t capacity)
        : m_channels(static_cast<std::size_t>(channels), std::vector<float>(capacity))
    {
    }

    // Appends one block of every output; true when all of it is silent.
    bool Append(Containers::IVector<DSP::IAudioStream>& outputs, int blockLength)
    {
        bool silent = true;
        for (int c = 0; c < outputs.GetCount() && c < static_cast<int>(m_channels.size()); ++c) {
            const auto& stream = outputs.Get(c);
            const float* samples = stream.GetConstData();
            float* target = m_channels[static_cast<std::size_t>(c)].data() + m_position;
            for (int i = 0; i < blockLength; ++i)
                target[i] = samples[i * stream.GetStride()];
            if (!stream.IsSilent() && std::any_of(target, target + blockLength, IsAudible))
                silent = false;
        }
        m_position += static_cast<std::size_t>(blockLength);
        return silent;
    }

    bool Write(double sampleRate, const char* path)
    {
        std::size_t length = 0;
        for (const auto& channel : m_channels) {
            // Searching from the end, rend minus the hit is the index of the last audible sample
            // plus one: {0, 0.5, 0, 0} gives 2, a silent channel 0. The longest channel sets the
            // length for all.
            auto last = std::find_if(channel.rbegin(), channel.rend(), IsAudible);
            length = std::max(length, static_cast<std::size_t>(channel.rend() - last));
        }
        // A response that never rose above silence is no capture: no file is made for it.
        if (length == 0)
            return false;
        std::size_t kept = m_channels.size();
        // The comparison is exact but covers only the trimmed length; one differing sample keeps
        // every channel.
        if (kept < 2 || std::all_of(m_channels.begin() + 1, m_channels.end(), [&](const std::vector<float>& channel) {
                return std::equal(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(length),
                                  m_channels.front().begin());
            }))
            kept = std::min<std::size_t>(kept, 1);

        CAudioData data;
        data.SetSampleRate(sampleRate);
        data.SetLength(static_cast<std::int64_t>(length));
        data.SetChannelCount(static_cast<int>(kept));
        for (std::size_t c = 0; c < kept; ++c) {
            auto& stream = data.GetChannel(static_cast<int>(c));
            stream.SetBuffer(m_channels[c].data());
            stream.SetSize(static_cast<int>(length));
        }
        return WriteWAVFile(path, data);
    }

private:
    std::vector<std::vector<float>> m_channels;
    std::size_t m_position = 0;
};

} // namespace

bool RenderImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize, const char* path)
{
    const auto* io = processor.GetCurrentIOConfiguration();
    // The negated test refuses a NaN rate too. Every refusal comes before StartProcessing, so none
    // leaves a StopProcessing owing.
    if (io == nullptr || path == nullptr || !(sampleRate > 0.0))
        return false;
    const int block = maxBlockSize > 0 ? maxBlockSize : kCaptureDefaultBlock;
    const int inputs = io->GetInputs().GetCount();
    const int outputs = io->GetOutputs().GetCount();
    if (outputs <= 0)
        return false;

    CBlockStreams in(inputs, block);
    CBlockStreams out(outputs, block);
    in.Silence();
    DSP::CFilterProcessData data;
    data.inputs = &in.Streams();
    data.outputs = &out.Streams();
    data.sampleCount = block;

    processor.StartProcessing();
    // Rounds to the block count nearest one second: 48000 / 512 = 93.75 gives 94. A block longer
    // than two seconds gives 0, and then only the impulse's own block is recorded.
    const auto warmUp = static_cast<long long>(sampleRate / block + 0.5);
    for (long long i = 0; i < warmUp; ++i)
        processor.Process(data);

    const int latency = std::max(processor.GetLatency(), 0);
    // At least the impulse's own block fits.
    const auto limit = std::max(static_cast<long long>((kMaxSeconds * sampleRate + latency) / block + 0.5), 1LL);
    // The limit includes the impulse's block, so whatever the loop below appends fits: 2813 blocks
    // for 48000 Hz, 512 samples and no latency.
    CRecording recording(outputs, static_cast<std::size_t>(limit) * static_cast<std::size_t>(block));

    for (int c = 0; c < inputs; ++c)
        in.Streams().Get(c).GetData()[0] = 1.0f;
    processor.Process(data);
    recording.Append(out.Streams(), block);
    in.Silence();

    long long silentRun = 0;
    // Starts at 1 because the impulse's block is already recorded. It ends after warmUp silent
    // blocks in a row; one audible block sets the run back to 0, so a shorter gap between echoes
    // does not cut the response.
    for (long long blocks = 1; warmUp > 0 && blocks < limit && silentRun < warmUp; ++blocks) {
        processor.Process(data);
        silentRun = recording.Append(out.Streams(), block) ? silentRun + 1 : 0;
    }
    processor.StopProcessing();
    return recording.Write(sampleRate, path);
}

std::string CaptureImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize)
{
    static std::mutex counterLock;
    static int counter = 1;
    char* folder = nullptr;
    const bool found = System::GetDocumentsFolder(folder) == System::kFolderOk;
    const Core::CCharString owned = Core::AdoptText(folder);
    const std::string documents = found ? owned.GetCString() : "";

    // Held across the render so that two captures never take the same name.
    std::lock_guard<std::mutex> hold(counterLock);
    std::string path = NextImpulseCapturePath(documents.c_str(), counter);
    if (!RenderImpulseResponse(processor, sampleRate, maxBlockSize, path.c_str()))
        return {};
    // Reached only once a file is written, so a failed render leaves the number for the next try.
    ++counter;
    return path;
}

std::string NextImpulseCapturePath(const char* folder, int& counter)
{
    std::string base = folder != nullptr ? folder : "";
    if (!base.empty() && base.back() != '/')
        base += '/';
    base += "IRCapture";
    for (;; ++counter) {
        std::string path = base + std::to_string(counter) + ".wav";
        if (!System::FileExists(path.c_str()))
            return path;
    }
}

} // namespace Tessik::Audio::PluginHost
