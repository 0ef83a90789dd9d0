// Saving audio data as a RIFF WAV file of interleaved 32-bit IEEE float samples.
#pragma once

#include "dsp/AudioData.h"

namespace Tessik::Audio {

// path is UTF-8; an existing file is replaced. True when every frame was written. Data without
// frames or without channels, or with a channel shorter than the length, gives a file with an empty
// data chunk and false. The header sizes always tell the bytes actually written.
bool WriteWAVFile(const char* path, const DSP::IAudioData& data);

} // namespace Tessik::Audio
