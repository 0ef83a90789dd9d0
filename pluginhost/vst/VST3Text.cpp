/*
 * Converts plug-in texts both ways through a CWideStringBuffer; a failed conversion gives an empty
 * text.
 */
#include "pluginhost/vst/VST3Text.h"

#include "core/WideStringBuffer.h"

namespace Tessik::Audio::VST3Host {

Core::CCharString FromString128(Steinberg::Vst::String128& text)
{
    // Changes the caller's buffer, which is why text is not const.
    text[127] = 0;
    System::CWideStringBuffer buffer;
    const char* narrow = buffer.FromWideBuffered(reinterpret_cast<const char16_t*>(text));
    return Core::CCharString(narrow != nullptr ? narrow : "");
}

void ToString128(const char* text, Steinberg::Vst::TChar* out)
{
    out[0] = 0;
    System::CWideStringBuffer buffer;
    const char16_t* wide = buffer.ToWide(text != nullptr ? text : "");
    if (wide == nullptr)
        return;
    int i = 0;
    // Stops at index 127 at the latest, so out needs 128 units.
    for (; i < 127 && wide[i] != 0; ++i)
        out[i] = static_cast<Steinberg::Vst::TChar>(wide[i]);
    out[i] = 0;
}

} // namespace Tessik::Audio::VST3Host
