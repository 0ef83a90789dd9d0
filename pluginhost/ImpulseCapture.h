// Recording a hosted plug-in's impulse response into a WAV file: a second instance is fed about a second of
// silence, one unit impulse and silence again until its output has died away.
#pragma once

#include "plugin/AudioPlugin.h"

#include <string>

namespace Tessik::Audio::PluginHost {

// Runs the whole processing cycle on the processor (start to stop). Blocks of maxBlockSize samples (4096 when
// not positive); the recording holds at most 30 seconds plus the latency, trimmed after its last audible
// sample, and one channel when every channel is the same. True only when every frame was written.
bool RenderImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize, const char* path);

// folder/IRCapture<counter>.wav, moving the counter past names that exist already so that the captures of an
// earlier session are kept.
std::string NextImpulseCapturePath(const char* folder, int& counter);

// Renders into the next IRCapture file of the user's documents folder; a counter shared by the whole process
// moves on after each capture written. Answers the file written, or an empty text.
std::string CaptureImpulseResponse(Plugin::IAudioProcessor& processor, double sampleRate, int maxBlockSize);

} // namespace Tessik::Audio::PluginHost
