// A plug-in object for the adapter and transport tests: records the calls the adapters make on it, with the
// thread each came on, and answers audioMasterGetTime from a record the test fills.
#pragma once

#include "platform/vst2/AudioEffectX.h"

#include <mutex>
#include <thread>
#include <vector>

namespace TessikExt::VSTPlugin::Testing {

enum class PlugCall
{
    SetParameter,
    SetParameterAutomated,
    BeginEdit,
    EndEdit
};

struct RecordedCall
{
    PlugCall kind;
    Tessik::VST2::VstInt32 index;
    float value;
    std::thread::id thread;

    bool operator==(const RecordedCall& other) const
    {
        return kind == other.kind && index == other.index && value == other.value;
    }
};

class CTestPlug : public Tessik::VST2::AudioEffectX
{
public:
    explicit CTestPlug(Tessik::VST2::VstInt32 paramCount = 8);

    void setParameter(Tessik::VST2::VstInt32 index, float value) override;
    void setParameterAutomated(Tessik::VST2::VstInt32 index, float value) override;
    bool beginEdit(Tessik::VST2::VstInt32 index) override;
    bool endEdit(Tessik::VST2::VstInt32 index) override;

    std::vector<RecordedCall> Calls() const;
    void ClearCalls();

    // What the host answers to audioMasterGetTime: this record, or null when hasTimeInfo is false.
    Tessik::VST2::VstTimeInfo timeInfo{};
    bool hasTimeInfo = true;
    int getTimeCalls = 0;
    Tessik::VST2::VstIntPtr lastTimeMask = 0;

private:
    static Tessik::VST2::VstIntPtr Host(Tessik::VST2::AEffect* effect, Tessik::VST2::VstInt32 opcode,
                                        Tessik::VST2::VstInt32 index, Tessik::VST2::VstIntPtr value, void* ptr,
                                        float opt);
    void Record(PlugCall kind, Tessik::VST2::VstInt32 index, float value);

    mutable std::mutex m_lock;
    std::vector<RecordedCall> m_calls;
};

} // namespace TessikExt::VSTPlugin::Testing
