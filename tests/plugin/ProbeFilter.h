// A filter for the plug-in object's tests: two input parameters, one output parameter, audio passed
// through, a latency and a tail the test sets, MIDI counted in and echoed out, and the values and silent
// blocks it saw recorded.
#pragma once

#include "dsp/AudioStream.h"
#include "dsp/BaseCoreDSPFilter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"
#include "dsp/MIDIEvent.h"
#include "dsp/ParamsValues.h"
#include "serialization/DataStream.h"

#include "dsp/FilterPropertiesVariations.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace TessikExt::VSTPlugin::Testing {

using namespace Tessik::Audio::DSP;

class CProbeFilter : public CBaseCoreDSPFilter
{
public:
    // inputs, outputs: the default configuration's channels; an alternative with one input and no output.
    explicit CProbeFilter(int inputs = 2, int outputs = 2, int category = 3, int strings = 0)
        : m_process(inputs, outputs), m_product("Probe Maker", "Probe Filter", "2.1.3", "Legal", "", category, "Probe")
    {
        m_process.GetIOConfigurationsCollection().Resize(1);
        m_process.GetIOConfigurationsCollection().GetElement(0) = CIOConfiguration(inputs, outputs, "Main");
        GetInputParams().Resize(2);
        GetInputParams().GetElement(0).AssignParam(
            Tessik::DataModel::Objects::CParamInfo(2, 0.0, 10.0, 5.0, "Level", "dB"));
        GetInputParams().GetElement(1).AssignParam(Tessik::DataModel::Objects::CParamInfo(1, 0.0, 4.0, 1.0, "Mode"));
        GetOutputParams().Resize(1);
        GetOutputParams().GetElement(0).AssignParam(
            Tessik::DataModel::Objects::CParamInfo(2, 0.0, 100.0, 0.0, "Peak", "%"));
        m_outputs.Resize(1);
        GetInputStrings().Resize(strings);
    }
    using CBaseCoreDSPFilter::GetInputCustomProperties;
    using CBaseCoreDSPFilter::GetInputStrings;
    void SetLevelMetadata(const Tessik::Runtime::IClonableNamedObjectsFactory& metadata)
    {
        GetInputParams().GetElement(0).SetMetadata(&metadata);
    }
    // The plug-in core never clones its filter.
    IFilter* Clone() const override { return nullptr; }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo* GetDefaultIOConfiguration() const override { return &m_process; }
    const Tessik::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputs; }

    // Texts of the input strings flagged in a value set.
    void ApplyInputValues(const IConstFilterProperties& values) override
    {
        CBaseCoreDSPFilter::ApplyInputValues(values);
        const auto& strings = values.GetStringsValues();
        for (int i = 0; i < strings.GetCount(); ++i)
            if (values.GetDirty(kStringsKind).Get(i).IsDirty() && strings.GetValue(i) != nullptr)
                lastString = strings.GetValue(i)->GetItem();
    }
    void OnInputParamsChanged(const Tessik::Containers::IConstValueVector<double>& values) override
    {
        level.store(values.GetValue(0));
        mode.store(values.GetValue(1));
    }
    bool AcceptsMIDIInput() const override { return true; }
    bool ProcessSilentInput(const CFilterProcessData& block) override
    {
        ++silentBlocks;
        return CBaseCoreDSPFilter::ProcessSilentInput(block);
    }
    // What the preparation had done when it completed the filter's initialisation.
    void CompleteInit() override
    {
        ++completedInits;
        levelAtCompleteInit = level.load();
        outputsUpdatedBeforeCompleteInit = outputUpdates;
        {
            const std::lock_guard<std::mutex> lock(m_initsMutex);
            ++m_inits;
        }
        m_initsChanged.notify_all();
    }
    // The initialisations completed so far, on whichever thread prepared the filter.
    int CompletedInits()
    {
        const std::lock_guard<std::mutex> lock(m_initsMutex);
        return m_inits;
    }
    // False when fewer than count had completed by the deadline.
    bool WaitForCompletedInits(int count, std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(m_initsMutex);
        return m_initsChanged.wait_until(lock, deadline, [&] { return m_inits >= count; });
    }
    void UpdateOutputValues() override
    {
        ++outputUpdates;
        CBaseCoreDSPFilter::UpdateOutputValues();
    }
    bool HasOutputsPending() const override { return outputsPending; }
    // Asked once, while the plug-in core is being built.
    int ProcessesOutputsInAudioThread() const override
    {
        if (throwWhileBuilt)
            throw std::bad_alloc();
        return 0;
    }
    using CBaseCoreDSPFilter::Init;
    void Init(double sampleRate, const CFilterInitSetup& setup) override
    {
        if (throwOnInit)
            throw std::bad_alloc();
        CBaseCoreDSPFilter::Init(sampleRate, setup);
    }
    bool OnProcess(const CFilterProcessData& block) override
    {
        if (throwOnProcess)
            throw std::runtime_error("probe");
        ++processedBlocks;
        largestBlock = std::max(largestBlock, block.sampleCount);
        if (block.valueChanges != nullptr)
            ++changedBlocks;
        if (block.valueChanges != nullptr)
            for (const IConstFilterProperties* values :
                 {block.valueChanges->GetStartValues(), block.valueChanges->GetEndValues()})
                if (values != nullptr)
                    ApplyInputValues(*values);
        if (block.midiInput != nullptr)
            lastMidiCount = block.midiInput->GetCount();
        if (block.midiOutput != nullptr) {
            Tessik::Audio::MIDI::CMIDIEvent event;
            event.GetMutableData()[0] = 0x90;
            event.GetMutableData()[1] = 60;
            event.GetMutableData()[2] = 100;
            int sent = 0;
            for (int i = 0; i < midiToSend && block.midiOutput->SendEvent(event); ++i)
                ++sent;
            lastMidiSent = sent;
        }
        if (block.inputs != nullptr && block.outputs != nullptr) {
            const int n = std::min(block.inputs->GetCount(), block.outputs->GetCount());
            for (int c = 0; c < n; ++c)
                CAudioStream::CopyTo(block.inputs->Get(c), block.outputs->Get(c), block.sampleCount);
        }
        m_outputs.SetValue(0, peak);
        SetLatency(latency);
        SetTailSize(tail);
        return true;
    }

    std::atomic<double> level{-1.0};
    std::atomic<double> mode{-1.0};
    std::atomic<int> silentBlocks{0};
    std::atomic<int> processedBlocks{0};
    // Blocks that came with input value changes.
    std::atomic<int> changedBlocks{0};
    std::string lastString;
    int completedInits = 0;
    double levelAtCompleteInit = -1.0;
    int outputUpdates = 0;
    int outputsUpdatedBeforeCompleteInit = -1;
    int lastMidiCount = -1;
    int lastMidiSent = -1;
    int midiToSend = 0;
    double peak = 0.0;
    // What the filter answers when asked whether a publication has anything to take.
    std::atomic<bool> outputsPending{true};
    int latency = 0;
    int tail = 0;
    int largestBlock = 0;
    bool throwOnInit = false;
    bool throwOnProcess = false;
    bool throwWhileBuilt = false;

private:
    std::mutex m_initsMutex;
    std::condition_variable m_initsChanged;
    int m_inits = 0;
    CProcessInfo m_process;
    CFilterProductInfo m_product;
    CDynamicParamsValues m_outputs;
};

// A probe with a DSP state of its own (a number it "trained"), saved with the plug-in state, and the resets
// the plug-in core asks for after handing it a state.
class CStatefulProbeFilter : public CProbeFilter, public virtual Tessik::Serialization::ISerializable
{
public:
    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteInt("trained", trained);
    }
    bool DeSerialize(Tessik::Serialization::IReadDataStream& stream) override
    {
        std::int32_t value = 0;
        if (!stream.ReadInt("trained", &value))
            return stream.IsIncremental();
        trained = value;
        return true;
    }
    Tessik::Serialization::ISerializable* GetDSPStateObject() override { return this; }
    void Reset() override { ++resets; }

    std::int32_t trained = 0;
    std::atomic<int> resets{0};
};

// The same filter, serialisable for its own reasons, with no DSP state to save.
class CSerializableProbeFilter : public CStatefulProbeFilter
{
public:
    Tessik::Serialization::ISerializable* GetDSPStateObject() override { return nullptr; }
};

} // namespace TessikExt::VSTPlugin::Testing
