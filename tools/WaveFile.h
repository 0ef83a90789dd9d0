// Reading WAV files for the test host: PCM of 16, 24 or 32 bits and 32-bit float.
#pragma once

#include <string>
#include <vector>

namespace Tessik::Tools {

struct CWaveData
{
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels; // samples in -1 ... 1
};

// False with error set for a file that is missing, truncated or of another format.
bool ReadWaveFile(const std::string& path, CWaveData& data, std::string& error);

} // namespace Tessik::Tools
