/*
 * Reads a whole WAV file into memory, walks its RIFF chunks and splits the interleaved samples
 * into one float vector per channel. The walk only notes the format fields and where the sample
 * bytes lie; decoding starts after it, once the format has been accepted. The caller's data is
 * written only past that check, so a failed read leaves it as it was and sets just the error text.
 */
#include "tools/WaveFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Tessik::Tools {

namespace {

std::uint32_t Read32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Read16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

float Sample(const unsigned char* p, int bits, bool isFloat)
{
    if (isFloat) {
        const std::uint32_t raw = Read32(p);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    switch (bits) {
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(Read16(p)) / 32768.0);
    case 24: {
        std::int32_t value = p[0] | p[1] << 8 | p[2] << 16;
        // Bit 23 is the sign of a 24-bit sample: bytes FF FF FF give 16777215, and taking away
        // 16777216 leaves -1.
        if (value & 0x800000)
            value -= 0x1000000;
        return static_cast<float>(value / 8388608.0);
    }
    default:
        return static_cast<float>(static_cast<std::int32_t>(Read32(p)) / 2147483648.0);
    }
}

} // namespace

bool ReadWaveFile(const std::string& path, CWaveData& data, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    double rate = 0.0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const size_t size = Read32(chunk + 4);
        // Cannot wrap below zero, as the loop condition guarantees the 8 header bytes.
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && size <= available) {
            format = Read16(chunk + 8);
            channels = Read16(chunk + 10);
            rate = Read32(chunk + 12);
            bits = Read16(chunk + 22);
            if (format == 0xFFFE && size >= 40) // extensible: the sub-format's first two bytes
                format = Read16(chunk + 8 + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            sampleBytes = size <= available ? size : available; // a truncated file keeps what is there
        }
        // A chunk that claims more than the file holds ends the walk, after a data chunk has kept
        // its remaining bytes.
        if (size > available)
            break;
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 advances
        // 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
    // Passing this also keeps frameBytes below from being zero.
    if (!(isFloat || isPcm) || channels <= 0 || rate <= 0.0 || samples == nullptr) {
        error = path + ": unsupported WAV format (PCM 16/24/32 or float 32 expected)";
        return false;
    }
    const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 2 frames.
    const size_t frames = sampleBytes / frameBytes;
    data.sampleRate = rate;
    data.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data.channels[static_cast<size_t>(c)][i] =
                Sample(samples + i * frameBytes + static_cast<size_t>(c) * (bits / 8), bits, isFloat);
    return true;
}

} // namespace Tessik::Tools
