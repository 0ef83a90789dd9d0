// A small VST 2 host of our own: loads a plug-in library, answers its host callback from a script,
// and drives it as a host would (identity, parameters, chunks, blocks of audio, MIDI both ways).
#pragma once

#include "core/BoundedQueue.h"
#include "platform/vst2/AEffectX.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessik::Tools {

using VST2::AEffect;
using VST2::VstInt32;
using VST2::VstIntPtr;

class CVST2Host
{
public:
    CVST2Host();
    ~CVST2Host(); // closes the plug-in and unloads its library

    CVST2Host(const CVST2Host&) = delete;
    CVST2Host& operator=(const CVST2Host&) = delete;

    // What the host callback answers; set before Load.
    VstInt32 hostVersion = 2400;
    std::map<std::string, VstIntPtr, std::less<>> hostCanDo{{"sendVstEvents", 1},    {"sendVstMidiEvent", 1},
                                                            {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},
                                                            {"sendVstTimeInfo", 1},  {"sizeWindow", 1}};
    VstInt32 processLevel = VST2::kVstProcessLevelRealtime;
    VST2::VstTimeInfo timeInfo{};
    // Called with true on entry to every host callback and with false on its return, on the calling
    // thread: a real-time probe leaves the host's own work (its lock, its records) out of the plug-in's count.
    static inline void (*callbackScope)(bool entering) = nullptr;

    // Loads the library and calls its entry point (VSTPluginMain, else main). False with error set
    // when the library, the entry point or a valid effect record is missing.
    bool Load(const std::string& path, std::string& error);
    AEffect* GetEffect() const { return m_effect; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    // effOpen, sample rate, block size, then resume.
    void Start(double sampleRate, VstInt32 blockSize);
    void Suspend();
    void Resume();
    // effClose; the plug-in deletes itself. Done by the destructor when not called.
    void Close();

    std::string EffectName();
    std::string VendorString();
    std::string ProductString();
    VstInt32 Category();
    VstIntPtr CanDo(const std::string& text);

    std::string ParameterName(VstInt32 index);
    std::string ParameterLabel(VstInt32 index);
    std::string ParameterDisplay(VstInt32 index);
    void SetParameter(VstInt32 index, float value);
    float GetParameter(VstInt32 index);
    bool StringToParameter(VstInt32 index, const std::string& text);

    // The plug-in's state; isPreset asks for one program rather than the bank.
    std::vector<char> GetChunk(bool isPreset = false);
    bool SetChunk(const std::vector<char>& chunk, bool isPreset = false);

    // One block; channels hold at least frames samples, as many as the effect has inputs/outputs.
    // MIDI queued with QueueMidi goes to the plug-in just before it.
    void Process(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, VstInt32 frames);
    void QueueMidi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 deltaFrames);

    // What the plug-in told the host (thread-safe: plug-ins call back from any thread). The callback never
    // waits nor allocates, as a real host's audio thread must not: automation and MIDI go to stores sized
    // when the host is made, and what comes while a store is full is dropped. One thread at a time takes.
    static constexpr std::size_t kRecordsCapacity = 4096;
    struct Automation
    {
        VstInt32 index;
        float value;
    };
    std::vector<Automation> TakeAutomation();
    // A parameter's edit calls in the order they came: audioMasterBeginEdit, audioMasterAutomate (with its value)
    // and audioMasterEndEdit.
    struct Edit
    {
        VstInt32 opcode;
        VstInt32 index;
        float value;
    };
    std::vector<Edit> TakeEdits();
    std::vector<VST2::VstMidiEvent> TakeMidiFromPlugin();
    // Calls of an opcode so far; opcodes past the table's size are not counted.
    int CountOf(VstInt32 opcode) const;
    // The last size the plug-in's editor asked for, taken once; false when none is waiting.
    bool TakeSizeRequest(int& width, int& height);

private:
    // Records from any thread to one taker, in a ring of fixed size: a producer claims a slot with one
    // compare-and-swap (it retries only when another producer claimed that slot first) and never waits.
    static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    std::string Text(VstInt32 opcode, VstInt32 index, size_t size);

    void* m_library = nullptr;
    AEffect* m_effect = nullptr;
    double m_sampleRate = 44100.0;
    VstInt32 m_blockSize = 1024;
    bool m_resumed = false;

    std::vector<VST2::VstMidiEvent> m_midiToPlugin;
    std::vector<VST2::VstEvent*> m_midiPointers;
    std::vector<char> m_eventsBlock;
    std::vector<std::vector<float>> m_spare;

    std::vector<float*> m_inPointers;
    std::vector<float*> m_outPointers;

    static constexpr std::size_t kCountedOpcodes = 64;
    std::array<std::atomic<int>, kCountedOpcodes> m_counts{};
    Core::TBoundedQueue<Automation> m_automation{kRecordsCapacity};
    Core::TBoundedQueue<Edit> m_edits{kRecordsCapacity};
    Core::TBoundedQueue<VST2::VstMidiEvent> m_midiFromPlugin{kRecordsCapacity};
    // The last size asked for, width in the low half; the flag is raised after it is stored.
    std::atomic<std::uint64_t> m_requestedSize{0};
    std::atomic<bool> m_sizeRequested{false};
};

} // namespace Tessik::Tools
