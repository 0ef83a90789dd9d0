// A filter on the base class that records its hooks, with a two-channel default configuration and one
// alternative, for the tests of the filter model.
#pragma once

#include "dsp/BaseCoreDSPFilter.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/IOConfiguration.h"
#include "dsp/OutputDataSync.h"

#include <vector>

namespace TestDSP {

using namespace Tessik::Audio::DSP;

// Stands in for a real filter: the hooks count their calls or keep an argument in public fields,
// and the answers a test wants to vary are fields it can set. No hook touches audio.
class CTestFilter : public CBaseCoreDSPFilter
{
public:
    // Input parameter i has the default defaults[i]; the alternative configuration has one input and
    // one output.
    explicit CTestFilter(std::vector<double> defaults = {}, int strings = 0, int curves = 0)
        : m_process(2, 2), m_product("Maker", "Test Filter", "1.0", "Legal", "A test", 13)
    {
        // The collection needs its one element before GetElement(0) can be assigned.
        m_process.GetIOConfigurationsCollection().Resize(1);
        m_process.GetIOConfigurationsCollection().GetElement(0) = CIOConfiguration(1, 1, "Mono");
        GetInputParams().Resize(int(defaults.size()));
        for (int i = 0; i < int(defaults.size()); ++i)
            GetInputParams().GetElement(i).SetDefault(defaults[i]);
        GetInputStrings().Resize(strings);
        GetInputCurves().Resize(curves);
        // Room for what a block records: the hooks run on the audio path, which a test watches for
        // allocations.
        paramCalls.reserve(64);
    }
    // A clone starts with the counts recorded so far and points to the same sync object, which the
    // filter does not own.
    CTestFilter(const CTestFilter& other) = default;

    IFilter* Clone() const override { return new CTestFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo* GetDefaultIOConfiguration() const override { return &m_process; }
    IOutputDataSync* GetOutputDataSync() override { return sync; }

    // Adds one entry per call, the first value or 0.0 for an empty vector, so the length of
    // paramCalls is the number of calls.
    void OnInputParamsChanged(const Tessik::Containers::IConstValueVector<double>& values) override
    {
        paramCalls.push_back(values.GetCount() > 0 ? values.GetValue(0) : 0.0);
    }
    bool SkipSamples(std::int32_t n) override
    {
        ++skipCalls;
        lastSkip = n;
        return true;
    }
    using CBaseCoreDSPFilter::Init;
    // The using line above keeps the base class's other Init overloads callable, which this
    // override would otherwise hide.
    void Init(const CFilterInitSetup&, bool changed) override
    {
        ++initCalls;
        lastChanged = changed;
    }
    bool OnReset() override
    {
        ++resetCalls;
        return true;
    }
    bool OnProcess(const CFilterProcessData& block) override
    {
        ++processCalls;
        // A missing vector is recorded as -1, to tell it from an empty one, which gives 0.
        lastInputs = block.inputs != nullptr ? block.inputs->GetCount() : -1;
        return true;
    }
    bool HasPendingActivity() const override { return pending; }
    bool AcceptsMIDIInput() const override { return acceptsMIDI; }
    // Only counts the call; the output streams are left as they came.
    void ProcessBuffers(const Tessik::Containers::IConstVector<IAudioStream>&,
                        Tessik::Containers::IVector<IAudioStream>&, std::int32_t,
                        const IConstFilterPropertiesVariations*) override
    {
        ++bufferCalls;
    }

    using CBaseCoreDSPFilter::GetInputCurves;
    using CBaseCoreDSPFilter::GetInputCustomProperties;
    using CBaseCoreDSPFilter::GetInputParams;
    using CBaseCoreDSPFilter::GetInputStrings;
    using CBaseCoreDSPFilter::GetInputSurfaces;
    using CBaseCoreDSPFilter::SetInputParamsInfo;
    using CBaseCoreDSPFilter::SetTailSize;

    IOutputDataSync* sync = nullptr;
    bool pending = false;
    bool acceptsMIDI = false;
    std::vector<double> paramCalls;
    int skipCalls = 0;
    // -1 until the first skip, so a skip of 0 samples can still be recognised.
    int lastSkip = -1;
    int initCalls = 0;
    bool lastChanged = false;
    int resetCalls = 0;
    int processCalls = 0;
    int bufferCalls = 0;
    // -2 means that no block has arrived yet, since -1 already stands for a block without inputs.
    int lastInputs = -2;

private:
    // Handed out by address, so the pointer is good only as long as this filter lives, and a clone
    // returns its own.
    CProcessInfo m_process;
    CFilterProductInfo m_product;
};

} // namespace TestDSP
