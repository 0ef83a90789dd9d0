// Texts between the VST 3 interface (UTF-16 String128, filled by the plug-in) and the system (UTF-8).
#pragma once

#include "core/CharString.h"

#include "pluginterfaces/vst/vsttypes.h"

namespace Tessik::Audio::VST3Host {

// A plug-in may leave its String128 unterminated: the text is cut at the buffer's end.
Core::CCharString FromString128(Steinberg::Vst::String128& text);
// Copies at most 127 characters and the terminator.
void ToString128(const char* text, Steinberg::Vst::TChar* out);

} // namespace Tessik::Audio::VST3Host
