// A tiny plug-in for the host's tests: stereo gain with one input parameter ("Gain", 0 ... 2 times)
// and one output parameter ("Peak" of the last block); its chunk is the gain as text; MIDI notes
// received are echoed back to the host.
#include "platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Tessik::VST2;

namespace {

// The gain is kept as the host's 0 ... 1 value and doubled only for sound and display, so the
// initial 0.5 passes audio unchanged. Typed text and restored chunks both go through setParameter
// and share its clamp.
class CGainPlugin : public AudioEffectX
{
public:
    explicit CGainPlugin(audioMasterCallback host) : AudioEffectX(host, 1, 2)
    {
        setUniqueID(CCONST('T', 'g', 'a', 'n'));
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing();
        programsAreChunks();
        m_echo.numEvents = 0;
    }

    void setParameter(VstInt32 index, float value) override
    {
        // Peak is written by processReplacing alone; a host's attempt to set it is ignored.
        if (index == 0)
            m_gain = std::clamp(value, 0.0f, 1.0f);
    }
    // Parameters must stay within 0 ... 1, so a louder peak is cut here but not in the display:
    // 1.7 reads as 1.0 here and as "1.700" there.
    float getParameter(VstInt32 index) override { return index == 0 ? m_gain : std::min(m_peak, 1.0f); }
    void getParameterName(VstInt32 index, char* text) override { std::strcpy(text, index == 0 ? "Gain" : "Peak"); }
    void getParameterLabel(VstInt32 index, char* text) override { std::strcpy(text, index == 0 ? "x" : ""); }
    void getParameterDisplay(VstInt32 index, char* text) override
    {
        std::snprintf(text, kVstMaxParamStrLen, "%.3f", index == 0 ? 2.0 * m_gain : double(m_peak));
    }
    bool string2parameter(VstInt32 index, char* text) override
    {
        if (index != 0)
            return false;
        // With a null text the host only asks whether this parameter can be set from text.
        if (text == nullptr)
            return true;
        char* end = nullptr;
        const double factor = std::strtod(text, &end);
        // strtod also accepts "nan" and "inf". They are refused here because a NaN would pass
        // through the clamp unchanged.
        if (end == text || !std::isfinite(factor))
            return false;
        // The text is the factor as displayed, so it is halved: "1.5" stores 0.75, and "5" gives
        // 2.5, which is clamped to 1.
        setParameter(0, static_cast<float>(factor / 2.0));
        return true;
    }
    bool getEffectName(char* text) override { return Copy(text, "Test Gain", kVstMaxEffectNameLen); }
    bool getVendorString(char* text) override { return Copy(text, "Tessik", kVstMaxVendorStrLen); }
    bool getProductString(char* text) override { return Copy(text, "Tessik Test Gain", kVstMaxProductStrLen); }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
    VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0; }

    VstInt32 getChunk(void** data, bool) override
    {
        // Writes the stored value, not the doubled factor: the initial gain gives "0.500000". The
        // size returned includes the closing zero, 9 bytes here, unlike a bare strlen.
        std::snprintf(m_chunk, sizeof m_chunk, "%.6f", static_cast<double>(m_gain));
        *data = m_chunk;
        return static_cast<VstInt32>(std::strlen(m_chunk) + 1);
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool) override
    {
        // At most 63 bytes are copied into 64 zeroed ones, so strtod finds an end even when the
        // chunk carries no closing zero. The lower limit turns away an empty text with only its
        // zero.
        if (size < 2 || size > 63)
            return 0;
        char text[64] = {};
        std::memcpy(text, data, static_cast<size_t>(size));
        char* end = nullptr;
        const double gain = std::strtod(text, &end);
        if (end == text)
            return 0;
        setParameter(0, static_cast<float>(gain));
        return 1;
    }

    VstInt32 processEvents(VstEvents* events) override
    {
        // The count carries over from call to call until the next processed block, so the 64
        // places are shared by all calls between two blocks; events beyond that are dropped.
        for (VstInt32 i = 0; i < events->numEvents && m_echo.numEvents < kEcho; ++i) {
            if (events->events[i]->type != kVstMidiType)
                continue;
            // The host's events are only good during this call, so each one is copied and the
            // block is pointed at the copy.
            m_echoEvents[m_echo.numEvents] = *reinterpret_cast<VstMidiEvent*>(events->events[i]);
            m_echo.events[m_echo.numEvents] = reinterpret_cast<VstEvent*>(&m_echoEvents[m_echo.numEvents]);
            ++m_echo.numEvents;
        }
        return 1;
    }

    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        // Read once, so the whole block uses one factor.
        const float factor = 2.0f * m_gain;
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (VstInt32 i = 0; i < frames; ++i) {
                outputs[c][i] = factor * inputs[c][i];
                peak = std::max(peak, std::fabs(outputs[c][i]));
            }
        // One value for both channels, measured after the gain; a block of zero frames sets it to
        // 0.
        m_peak = peak;
        // Echoes leave after the audio is done, and the count is cleared so that no event is sent
        // twice.
        if (m_echo.numEvents > 0) {
            sendVstEventsToHost(m_echo.Get());
            m_echo.numEvents = 0;
        }
    }

private:
    // Cuts the text to size - 1 characters plus the closing zero. The constant true lets the
    // callers return it directly.
    static bool Copy(char* text, const char* value, int size)
    {
        std::snprintf(text, static_cast<size_t>(size), "%s", value);
        return true;
    }

    static constexpr int kEcho = 64;
    float m_gain = 0.5f;
    float m_peak = 0.0f;
    char m_chunk[64] = {};
    TVstEventsBlock<kEcho> m_echo;
    // Storage behind the pointers in m_echo; an entry is valid while its index is below
    // m_echo.numEvents.
    VstMidiEvent m_echoEvents[kEcho] = {};
};

AEffect* CreateEffect(audioMasterCallback host)
{
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return (new CGainPlugin(host))->getAeffect();
}

} // namespace

extern "C" {
__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return CreateEffect(host);
}
// Older hosts look for "main", which C++ reserves for programs.
__attribute__((visibility("default"))) AEffect* LegacyMain(audioMasterCallback host) __asm__("main");
// Exported under the name given by the __asm__ label on the declaration above; both entry points
// build the same plug-in.
AEffect* LegacyMain(audioMasterCallback host)
{
    return CreateEffect(host);
}
}
