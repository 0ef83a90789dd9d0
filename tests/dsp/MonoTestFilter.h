// A single-channel filter with outputs for the tests of the stereo and mid/side wrappers: it copies its
// input to its output, records what each call received, and can swap its curve vector when it publishes.
#pragma once

#include "core/ValueVector.h"
#include "dsp/BaseCoreDSPFilter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/FilterProperties.h"
#include "dsp/IOConfiguration.h"
#include "dsp/ParamsValues.h"
#include "math/Constants.h"

#include <vector>

namespace TestDSP {

using namespace Tessik::Audio::DSP;

// Tests steer it through the public flags and read the counters and recorded vectors back
// afterwards. Nothing resets those records, so counts run from construction to the end of the
// object.
class CMonoTestFilter : public CBaseCoreDSPFilter
{
public:
    CMonoTestFilter() : m_process(1, 1), m_product("Maker", "Mono Test", "1.0", "Legal", "A mono test", 13)
    {
        m_process.GetInputsCollection().GetElement(0).SetName("Mono In");
        m_process.GetOutputsCollection().GetElement(0).SetName("Mono Out");
        GetInputParams().Resize(2);
        GetInputParams().GetElement(0) = Tessik::DataModel::Objects::CParamInfo(2, 0, 10, 1, "Gain");
        GetInputParams().GetElement(1) = Tessik::DataModel::Objects::CParamInfo(2, 0, 10, 2, "Shift (L)");
        GetOutputParams().Resize(2);
        GetOutputParams().GetElement(0) = Tessik::DataModel::Objects::CParamInfo(2, 0, 1, 0, "Level", "dB");
        GetOutputParams().GetElement(1) = Tessik::DataModel::Objects::CParamInfo(2, 0, 1, 0, "Peak");
        GetOutputCurves().Resize(2);
        GetOutputCurves().GetElement(0).SetName("Spectrum");
        GetOutputCurves().GetElement(1).SetName("Peaks");
        // Set 0 takes functions 0 and 1, the constants 1 and 2; set 1 takes functions 2 and 3, the
        // constants 3 and 4. As no constant repeats, a value read from a curve tells which set it
        // came from.
        for (int i = 0; i < 2; ++i) {
            m_curveSets[0].SetValue(i, m_functions[i]);
            m_curveSets[1].SetValue(i, m_functions[2 + i]);
        }
        // OnProcess records only while the size is below the capacity, so this reserve both makes
        // room for at least 16 blocks and keeps the vector from reallocating during processing.
        blocks.reserve(16);
    }
    // Delegating to the default constructor gives the copy its own functions and curve sets. After
    // that only the output values and the tail are taken over; latency, flags, counters, records
    // and the current curve set start at their defaults.
    CMonoTestFilter(const CMonoTestFilter& other) : CMonoTestFilter()
    {
        m_outputs = other.m_outputs;
        tail = other.tail;
    }

    IFilter* Clone() const override { return new CMonoTestFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo* GetDefaultIOConfiguration() const override { return &m_process; }
    std::int32_t GetTailSize() const override { return tail; }
    std::int32_t GetLatency() const override { return latency; }
    bool HandlesBypass() const override
    {
        ++bypassQuestions;
        return handlesBypass;
    }
    bool MixesDryInput() const override
    {
        ++mixQuestions;
        return mixesDry;
    }

    const Tessik::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputs; }
    // The reference names the set that is current at the time of the call. After
    // UpdateOutputCurves a reference held from before still reads the old set, so readers have to
    // ask again.
    const Tessik::Containers::IConstValueVector<const Tessik::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveSets[m_currentSet];
    }
    Tessik::Containers::IVector<Tessik::Core::IDirty>& GetOutputCurvesDirty() override { return m_curvesDirty; }
    // Publishing hands out the other curve vector.
    void UpdateOutputCurves() override { m_currentSet = 1 - m_currentSet; }
    void UpdateOutputValues() override { ++valueUpdates; }

    using CBaseCoreDSPFilter::Init;
    // Keeps each setup in call order, ignores the bool and does not call the base class version.
    void Init(const CFilterInitSetup& setup, bool) override { initSetups.push_back(setup); }
    void OnInputParamsChanged(const Tessik::Containers::IConstValueVector<double>& values) override
    {
        // Resizes to the incoming count, so values of an earlier, longer call do not linger.
        appliedParams.assign(values.GetCount(), 0.0);
        for (int i = 0; i < values.GetCount(); ++i)
            appliedParams[i] = values.GetValue(i);
    }
    // Passes its input through and remembers the block.
    bool OnProcess(const CFilterProcessData& block) override
    {
        CBlock seen;
        // A null collection is recorded as -1 and an empty one as 0; the tests for more than 0
        // below rule out both before a stream is touched.
        seen.inputs = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        seen.outputs = block.outputs != nullptr ? block.outputs->GetCount() : -1;
        // Only the addresses of the streams are kept, for identity checks; they are valid no
        // longer than the caller's streams.
        seen.input = seen.inputs > 0 ? &block.inputs->Get(0) : nullptr;
        seen.output = seen.outputs > 0 ? &block.outputs->Get(0) : nullptr;
        seen.sampleCount = block.sampleCount;
        seen.valueChanges = block.valueChanges;
        seen.midiInput = block.midiInput;
        if (seen.inputs > 0 && seen.outputs > 0)
            CAudioStream::CopyTo(*seen.input, block.outputs->Get(0), block.sampleCount);
        // Without data or samples both values stay 0. The last sample sits at (sampleCount - 1) *
        // stride: 64 samples at stride 2 end at index 126.
        if (seen.inputs > 0 && block.inputs->Get(0).GetConstData() != nullptr && block.sampleCount > 0) {
            const IAudioStream& in = block.inputs->Get(0);
            seen.firstSample = in.GetConstData()[0];
            seen.lastSample = in.GetConstData()[(block.sampleCount - 1) * in.GetStride()];
        }
        // Once the vector is full, later blocks are still copied through but no longer recorded.
        if (blocks.size() < blocks.capacity())
            blocks.push_back(seen);
        // The result is whatever the test has set, false by default, and says nothing about
        // whether the copy took place.
        return processResult;
    }
    bool SkipSamples(std::int32_t n) override
    {
        skipped += n;
        return true;
    }

    void SetOutput(int index, double value) { m_outputs.SetValue(index, value); }
    // Set 1, index 0 gives m_functions[2], the constant 3, matching how the constructor fills the
    // sets.
    const Tessik::Math::IFunction& GetFunction(int set, int index) const { return m_functions[2 * set + index]; }
    int GetCurrentCurveSet() const { return m_currentSet; }

    struct CBlock
    {
        // The -2 marks a record that OnProcess never filled, as distinct from its -1 for a null
        // collection.
        int inputs = -2, outputs = -2;
        const IAudioStream* input = nullptr;
        const IAudioStream* output = nullptr;
        int sampleCount = 0;
        const IConstFilterPropertiesVariations* valueChanges = nullptr;
        const void* midiInput = nullptr;
        float firstSample = 0, lastSample = 0;
    };

    std::int32_t tail = 0;
    std::int32_t latency = 0;
    bool handlesBypass = false;
    bool mixesDry = false;
    bool processResult = false;
    // Mutable because the const queries count their own calls.
    mutable int bypassQuestions = 0;
    mutable int mixQuestions = 0;
    int valueUpdates = 0;
    int skipped = 0;
    std::vector<CFilterInitSetup> initSetups;
    std::vector<double> appliedParams;
    std::vector<CBlock> blocks;

private:
    CProcessInfo m_process;
    CFilterProductInfo m_product;
    CParamsValues m_outputs{2};
    Tessik::Math::CConstantFunction m_functions[4] = {
        Tessik::Math::CConstantFunction(1.0), Tessik::Math::CConstantFunction(2.0),
        Tessik::Math::CConstantFunction(3.0), Tessik::Math::CConstantFunction(4.0)};
    Tessik::Containers::TPointersValueVector<Tessik::Math::IFunction> m_curveSets[2] = {
        Tessik::Containers::TPointersValueVector<Tessik::Math::IFunction>(2),
        Tessik::Containers::TPointersValueVector<Tessik::Math::IFunction>(2)};
    int m_currentSet = 0;
    CDirtyFlags m_curvesDirty{2};
};

} // namespace TestDSP
