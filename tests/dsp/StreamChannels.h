// A few contiguous channels over buffers the fixture keeps, seen as a stream vector.
#pragma once

#include "dsp/AudioStream.h"

#include <vector>

struct CStreamChannels
{
    CStreamChannels(int count, int size, float fill = 0.0f) : buffers(count, std::vector<float>(size, fill))
    {
        for (auto& b : buffers)
            streams.emplace_back(b.data(), size);
    }
    Tessik::Audio::DSP::CAudioStreams View()
    {
        return Tessik::Audio::DSP::CAudioStreams(static_cast<int>(streams.size()), streams.data());
    }

    std::vector<std::vector<float>> buffers;
    std::vector<Tessik::Audio::DSP::CAudioStream> streams;
};
