// A running plug-in object over a probe filter with a DSP state of its own, driven as a host drives it, for
// the tests of what the plug-in keeps of its state and of its undo steps.
#pragma once

#include "plugin/ProbeFilter.h"

#include "plugin/vst2/VSTPlug.h"

#include <string>
#include <vector>

namespace TessikExt::VSTPlugin::Testing {

// Closed through its entry, as a host does.
class CStatefulPlug
{
public:
    using VstInt32 = Tessik::VST2::VstInt32;
    using VstIntPtr = Tessik::VST2::VstIntPtr;

    explicit CStatefulPlug(bool withDSPState = true)
    {
        filter = withDSPState ? new CStatefulProbeFilter() : new CSerializableProbeFilter();
        Tessik::Audio::Plugin::CAudioPluginFactoryInfo record;
        record.filter = filter;
        plug = CreateVSTPlugin(&Host, 0x5354, record);
        effect = plug->getAeffect();
        Dispatch(Tessik::VST2::effOpen);
        Dispatch(Tessik::VST2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Dispatch(Tessik::VST2::effSetBlockSize, 0, 64);
        Dispatch(Tessik::VST2::effMainsChanged, 0, 1);
    }
    ~CStatefulPlug() { Dispatch(Tessik::VST2::effClose); }
    CStatefulPlug(const CStatefulPlug&) = delete;
    CStatefulPlug& operator=(const CStatefulPlug&) = delete;

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string Chunk()
    {
        void* data = nullptr;
        const VstIntPtr size = Dispatch(Tessik::VST2::effGetChunk, 0, 0, &data);
        return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }
    bool SetChunk(std::string chunk)
    {
        return Dispatch(Tessik::VST2::effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()) != 0;
    }
    void Block()
    {
        std::vector<float> left(64, 0.0f), right(64, 0.0f);
        float* channels[] = {left.data(), right.data()};
        effect->processReplacing(effect, channels, channels, 64);
    }
    Tessik::Audio::Plugin::CAudioPluginInternals& Internals() { return plug->GetInternals(); }

    CStatefulProbeFilter* filter = nullptr;
    CVSTPlug* plug = nullptr;
    Tessik::VST2::AEffect* effect = nullptr;

private:
    static VstIntPtr Host(Tessik::VST2::AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == Tessik::VST2::audioMasterVersion ? 2400 : 0;
    }
};

} // namespace TessikExt::VSTPlugin::Testing
