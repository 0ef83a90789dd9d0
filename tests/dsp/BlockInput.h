// One channel of samples presented as a block, for the tests that feed filters and the queue by hand.
#pragma once

#include "dsp/AudioStream.h"
#include "dsp/Filter.h"

#include <vector>

namespace TessikTest {

struct CInput
{
    explicit CInput(std::vector<float> s)
        : samples(std::move(s)), stream(samples.data(), static_cast<int>(samples.size()))
    {
    }
    Tessik::Audio::DSP::CFilterProcessData Block()
    {
        Tessik::Audio::DSP::CFilterProcessData block;
        block.inputs = &streams;
        block.sampleCount = static_cast<int>(samples.size());
        return block;
    }
    std::vector<float> samples;
    Tessik::Audio::DSP::CAudioStream stream;
    Tessik::Audio::DSP::CAudioStreams streams{1, &stream, false};
};

inline std::vector<float> Filled(int n, float value)
{
    return std::vector<float>(static_cast<size_t>(n), value);
}

} // namespace TessikTest
