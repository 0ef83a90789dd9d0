// The base of the system's own filters: the eleven description collections, sample rate, selected
// configuration and channel counts, latency and tail, and the block logic that picks between real
// processing and the cheap path for silent input. Derived filters supply descriptions, a product
// description, a default configuration and the work, through the hooks below.
#pragma once

#include "core/Collections.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "dsp/Filter.h"

namespace Tessik::Audio::DSP {

class CBaseCoreDSPFilter : public virtual IFilter
{
public:
    template <typename E, typename I>
    using TInfos = CoreUtilities::TDynamicCollection<E, I, Containers::IConstVector<I>>;
    // Held by pointer: a curve or surface description listens to its own axes, so it must not move.
    template <typename E, typename I>
    using TPinnedInfos = CoreUtilities::TCollection<E, I, Containers::IConstVector<I>>;
    using CParamsInfo = TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
    using CStringsInfo = TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
    using CCurvesInfo = TPinnedInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
    using CSurfacesInfo = TPinnedInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
    using CCustomPropertiesInfo =
        TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>;

    CBaseCoreDSPFilter() = default;
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other) = default;
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;

    void Init(double sampleRate, const CFilterInitSetup& setup) override;
    void Suspend() override {}

    const IConstParamsInfo& GetInputParamsInfo() const override { return m_inputParams; }
    const IConstStringsInfo& GetInputStringsInfo() const override { return m_inputStrings; }
    const IConstCurvesInfo& GetInputCurvesInfo() const override { return m_inputCurves; }
    const IConstSurfacesInfo& GetInputSurfacesInfo() const override { return m_inputSurfaces; }
    const IConstCustomPropertiesInfo& GetInputCustomPropertiesInfo() const override { return m_inputCustomProperties; }
    // Forwards the parameter values when any of them is flagged; other kinds are the derived filter's.
    void ApplyInputValues(const IConstFilterProperties& values) override;

    // The selected alternative, or the default configuration for -1 or an index outside the alternatives.
    const IIOConfiguration* GetCurrentIOConfiguration() const override;
    std::int32_t GetTailSize() const override { return m_tailSize; }
    std::int32_t GetLatency() const override { return m_latency; }

    bool NeedsProcessing(const CFilterProcessData& block) override;
    // Derived filters do their work in OnProcess (per block) or ProcessBuffers (per buffer pair).
    bool Process(const CFilterProcessData& block) final;
    bool ProcessSilentInput(const CFilterProcessData& block) override;
    void CompleteInit() override {}
    void ResetState() override { OnReset(); }

    bool HandlesBypass() const override { return false; }
    void SetBypassed(bool bypassed) override { m_bypassed = bypassed; }
    bool MixesDryInput() const override { return false; }
    bool PassesMIDIWhenBypassed() const override { return false; }
    Serialization::ISerializable* GetDSPStateObject() override { return nullptr; }
    int ProcessesOutputsInAudioThread() const override { return 0; }
    void UpdateOutputsInAudioThread() override {}
    void Reset() override {}

    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputValues() override;
    bool HasOutputsPending() const override { return true; }
    void UpdateOutputCurves() override {}

    // Without outputs of its own a filter answers shared empty holders.
    const IConstParamsInfo& GetOutputParamsInfo() const override { return m_outputParams; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const IConstParamsInfo& GetSecondaryParamsInfo() const override { return m_secondaryParams; }
    const Containers::IConstValueVector<double>& GetSecondaryParamsValues() const override;
    const IConstStringsInfo& GetOutputStringsInfo() const override { return m_outputStrings; }
    const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override;
    Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override;
    const IConstCurvesInfo& GetOutputCurvesInfo() const override { return m_outputCurves; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override;
    Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override;
    const IConstSurfacesInfo& GetOutputSurfacesInfo() const override { return m_outputSurfaces; }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override;
    Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override;
    const IConstCustomPropertiesInfo& GetOutputCustomPropertiesInfo() const override
    {
        return m_outputCustomProperties;
    }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const override;
    Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override;

    void* GetExtraInfo() override { return nullptr; }
    std::int32_t GetExtraIndex() const override { return -1; }

    // Hooks, called by the operations above.
    virtual void OnInputParamsChanged(const Containers::IConstValueVector<double>& values);
    virtual bool SkipSamples(std::int32_t n);
    virtual void OnUpdateOutputValues();
    virtual void OnOutputValuesUpdated();
    virtual std::int32_t GetSelectedIOConfigurationIndex() const { return m_selectedIOConfiguration; }
    virtual bool IsInputSilent() const { return m_inputSilent; }
    // Where a derived filter allocates and configures its processing for the new format; changed tells
    // whether the sample rate, configuration, channel counts or maximum block size differ from before.
    virtual void Init(const CFilterInitSetup& setup, bool changed);
    virtual void InitForward(const CFilterInitSetup& setup, bool changed);
    virtual bool OnReset();
    // The per-block work of every processed block, after ProcessBuffers.
    virtual bool OnProcess(const CFilterProcessData& block);
    virtual bool HasPendingActivity() const { return false; }
    virtual bool AcceptsMIDIInput() const { return false; }
    // Only for blocks with both inputs and outputs.
    virtual void ProcessBuffers(const Containers::IConstVector<IAudioStream>& inputs,
                                Containers::IVector<IAudioStream>& outputs, std::int32_t n,
                                const IConstFilterPropertiesVariations* changes);

    double GetSampleRate() const { return m_sampleRate; }
    std::int32_t GetMaxBlockSize() const { return m_maxBlockSize; }
    std::int32_t GetInputChannelCount() const { return m_inputChannels; }
    std::int32_t GetOutputChannelCount() const { return m_outputChannels; }
    bool IsBypassed() const { return m_bypassed; }
    std::int64_t GetSilentSampleCount() const { return m_silentSamples; }
    bool IsAudioProcessed() const { return m_audioProcessed; }

protected:
    // Descriptions are filled in the constructor of a derived filter and not changed afterwards.
    void SetInputParamsInfo(const IConstParamsInfo& infos);
    void SetOutputParamsInfo(const IConstParamsInfo& infos);
    void SetOutputCurvesInfo(const IConstCurvesInfo& infos);

    CParamsInfo& GetInputParams() { return m_inputParams; }
    CStringsInfo& GetInputStrings() { return m_inputStrings; }
    CCurvesInfo& GetInputCurves() { return m_inputCurves; }
    CSurfacesInfo& GetInputSurfaces() { return m_inputSurfaces; }
    CCustomPropertiesInfo& GetInputCustomProperties() { return m_inputCustomProperties; }
    CParamsInfo& GetOutputParams() { return m_outputParams; }
    CParamsInfo& GetSecondaryParams() { return m_secondaryParams; }
    CStringsInfo& GetOutputStrings() { return m_outputStrings; }
    CCurvesInfo& GetOutputCurves() { return m_outputCurves; }
    CSurfacesInfo& GetOutputSurfaces() { return m_outputSurfaces; }
    CCustomPropertiesInfo& GetOutputCustomProperties() { return m_outputCustomProperties; }

    void SetTailSize(std::int32_t samples) { m_tailSize = samples; }
    void SetLatency(std::int32_t samples) { m_latency = samples; }

private:
    // What every block reads and writes shares a line: a block that starts cold after the host's sleep
    // reads the latency, the tail and the rate here, and then the silence counters find it loaded.
    double m_sampleRate = 0;
    std::int32_t m_tailSize = 0;
    std::int32_t m_latency = 0;
    std::int64_t m_silentSamples = 0;
    bool m_inputSilent = false;
    bool m_audioProcessed = false;
    bool m_bypassed = false;
    std::int32_t m_inputChannels = 0;
    std::int32_t m_outputChannels = 0;
    CParamsInfo m_inputParams;
    CStringsInfo m_inputStrings;
    CCurvesInfo m_inputCurves;
    CSurfacesInfo m_inputSurfaces;
    CCustomPropertiesInfo m_inputCustomProperties;
    CParamsInfo m_outputParams;
    CParamsInfo m_secondaryParams;
    CStringsInfo m_outputStrings;
    CCurvesInfo m_outputCurves;
    CSurfacesInfo m_outputSurfaces;
    CCustomPropertiesInfo m_outputCustomProperties;
    std::int32_t m_selectedIOConfiguration = -1;
    std::int32_t m_maxBlockSize = 0;
};

} // namespace Tessik::Audio::DSP
