// The header goes out first with placeholder sizes, the samples follow as one interleaved block,
// and the RIFF and data sizes are patched in last, so that a short write leaves a truthful header.
#include "dsp/WAVFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace Tessik::Audio {

namespace {

constexpr std::uint16_t kFormatIEEEFloat = 3;
constexpr std::uint32_t kBitsPerSample = 32;
constexpr std::uint32_t kHeaderSize = 44;
constexpr std::uint32_t kRIFFSizePlaceholder = 28;
constexpr std::uint64_t kMaxChunkSize = 0xFFFFFFFFu;

void Put16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Capped(std::uint64_t size)
{
    return static_cast<std::uint32_t>(size < kMaxChunkSize ? size : kMaxChunkSize);
}

void BuildHeader(unsigned char (&header)[kHeaderSize], std::uint16_t channels, std::uint32_t sampleRate)
{
    std::memcpy(header, "RIFF", 4);
    Put32(header + 4, kRIFFSizePlaceholder);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    Put32(header + 16, 16);
    Put16(header + 20, kFormatIEEEFloat);
    Put16(header + 22, channels);
    Put32(header + 24, sampleRate);
    Put32(header + 28, channels * sampleRate * kBitsPerSample / 8);
    Put16(header + 32, static_cast<std::uint16_t>(channels * kBitsPerSample / 8));
    Put16(header + 34, kBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, 0);
}

void PatchSize(std::FILE* file, long offset, std::uint32_t size)
{
    unsigned char bytes[4];
    Put32(bytes, size);
    if (std::fseek(file, offset, SEEK_SET) == 0)
        std::fwrite(bytes, 1, sizeof bytes, file);
}

// CopyTo reads as many samples as it is asked for: a channel with its own samples must hold them all.
bool ChannelsHoldLength(const Containers::IConstVector<DSP::IAudioStream>& streams, std::int64_t length)
{
    for (int c = 0; c < streams.GetCount(); ++c) {
        const DSP::IAudioStream& stream = streams.Get(c);
        if (stream.GetStride() == 0 || stream.GetConstData() == nullptr)
            continue;
        if (stream.GetStride() < 0 || stream.GetSize() < length)
            return false;
    }
    return true;
}

// Interleaves the channels into one block and writes it; returns the bytes written.
std::uint64_t WriteSamples(std::FILE* file, const DSP::IAudioData& data, int channels, int length)
{
    const std::size_t sampleCount = static_cast<std::size_t>(length) * static_cast<std::size_t>(channels);
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[sampleCount]);
    if (!buffer)
        return 0;
    {
        CAudioData interleaved;
        interleaved.SetChannelCount(channels);
        for (int c = 0; c < channels; ++c)
            interleaved.GetChannel(c) = DSP::CAudioStream(buffer.get(), length, c, channels);
        DSP::CAudioStreams::CopyRepeatLast(data.GetStreams(), interleaved.GetStreams(), length);
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer.get());
    const std::size_t total = sampleCount * kBitsPerSample / 8;
    std::size_t written = 0;
    while (written < total) {
        const std::size_t n = std::fwrite(bytes + written, 1, total - written, file);
        if (n == 0)
            break;
        written += n;
    }
    return written;
}

} // namespace

bool WriteWAVFile(const char* path, const DSP::IAudioData& data)
{
    const auto& streams = data.GetStreams();
    const int channels = streams.GetCount();
    const std::uint32_t sampleRate = static_cast<std::uint32_t>(static_cast<std::int64_t>(data.GetSampleRate()));
    const std::int64_t length = data.GetLength();

    if (path == nullptr || *path == '\0')
        return false;
    // Linux paths are UTF-8 already.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;

    unsigned char header[kHeaderSize];
    BuildHeader(header, static_cast<std::uint16_t>(channels), sampleRate);
    std::uint64_t dataSize = 0;
    bool complete = false;
    // No channels would divide by zero below; a channel shorter than the length would be read past.
    if (std::fwrite(header, 1, sizeof header, file) == sizeof header && length > 0 &&
        length <= std::numeric_limits<int>::max() && channels > 0 && channels <= 0xFFFF &&
        ChannelsHoldLength(streams, length)) {
        dataSize = WriteSamples(file, data, channels, static_cast<int>(length));
        const std::uint64_t frames = dataSize * 8 / kBitsPerSample / static_cast<std::uint64_t>(channels);
        complete = frames == static_cast<std::uint64_t>(length);
    }

    const std::uint64_t pad = dataSize % 2;
    if (pad != 0)
        std::fputc(0, file);
    PatchSize(file, 4, Capped(36 + dataSize + pad));
    PatchSize(file, 40, Capped(dataSize));
    const bool closed = std::fclose(file) == 0;
    return complete && closed;
}

} // namespace Tessik::Audio
