// The two-channel spectrum analyser: an analyser per channel sharing the input parameters, plus nine
// outputs and six spectra that combine left and right (average of the centres, minimum of the minima,
// maximum of the maxima; averaged and maximal spectra, point by point in dB).
#pragma once

#include "core/Collections.h"
#include "core/ValueVector.h"
#include "dsp/FilterProperties.h"
#include "dsp/ParamsValues.h"
#include "dsp/StereoFromMonoFilter.h"
#include "dsp/VarnoluxPro.h"
#include "math/FunctionsCombination.h"

namespace PluginsFilters {

class CStereoVarnoluxPro : public Tessik::Audio::DSP::TStereoFromMonoFilter<CVarnoluxPro>
{
    using Base = Tessik::Audio::DSP::TStereoFromMonoFilter<CVarnoluxPro>;

public:
    static constexpr int kChannelOutputsCount = 2 * CVarnoluxPro::kOutputsCount;
    static constexpr int kOutputsCount = 3 * CVarnoluxPro::kOutputsCount;
    static constexpr int kChannelCurvesCount = 2 * CVarnoluxPro::kCurvesCount;
    static constexpr int kCombinedCurvesCount = 2 * CVarnoluxPro::kCurvesCount;
    static constexpr int kCurvesCount = kChannelCurvesCount + kCombinedCurvesCount;

    CStereoVarnoluxPro();
    CStereoVarnoluxPro(const CStereoVarnoluxPro& other);
    CStereoVarnoluxPro& operator=(const CStereoVarnoluxPro&) = delete;

    Tessik::Audio::DSP::IFilter* Clone() const override { return new CStereoVarnoluxPro(*this); }
    const Tessik::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override;
    // Both channels' blocks, then one wake for the frames they complete.
    bool Process(const Tessik::Audio::DSP::CFilterProcessData& block) override;
    // Processing thread: both channels' queues take the next block's samples in place when they can
    // (targets[0] the left channel's, targets[1] the right one's); the caller writes them and commits,
    // then Process takes the block and ends the hand-over before it wakes the workers.
    bool BeginInputsInPlace(int sampleCount, float* (&targets)[2]);
    void CommitInputsInPlace();
    // Ahead of a block: what it reads of both analysers, asked for together.
    void PrefetchBlockState() const
    {
        GetLeftFilter().PrefetchBlockState();
        GetRightFilter().PrefetchBlockState();
    }
    void EndInputsInPlace();
    void UpdateOutputValues() override;
    void UpdateOutputCurves() override;

    const Tessik::Audio::DSP::IConstParamsInfo& GetOutputParamsInfo() const override { return m_paramsInfo; }
    const Tessik::Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputs; }
    const Tessik::Audio::DSP::IConstCurvesInfo& GetOutputCurvesInfo() const override { return m_curvesInfo; }
    const Tessik::Containers::IConstValueVector<const Tessik::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curves;
    }
    Tessik::Containers::IVector<Tessik::Core::IDirty>& GetOutputCurvesDirty() override { return m_curvesDirty; }

    // The combine function of the averaged spectra, and that of the maximal ones: one of each per process.
    static Tessik::Math::IBinaryFunction& GetAverageCombination();
    static Tessik::Math::IBinaryFunction& GetMaxCombination();

private:
    using CCurvesInfo = Tessik::Audio::DSP::CBaseCoreDSPFilter::CCurvesInfo;
    using CParamsInfo = Tessik::Audio::DSP::CBaseCoreDSPFilter::CParamsInfo;

    // Points the channel curves at the analysers' current curves and the combinations at those.
    void Relink();
    std::uint32_t CurvesRevision(int channel) const;

    Tessik::Containers::TPointersValueVector<Tessik::Math::IFunction> m_curves{kCurvesCount};
    Tessik::Audio::DSP::CParamsValues m_outputs{kOutputsCount};
    Tessik::Audio::DSP::CDirtyFlags m_curvesDirty{kCurvesCount};
    // The channels' value revisions the combined values were computed from; none at first.
    std::uint32_t m_combinedRevisions[2] = {0, 0};
    bool m_combined = false;
    // The channels' curve revisions at the last relinking.
    std::uint32_t m_linkedRevisions[2] = {0, 0};
    // Averaged instant, peak and average spectra, then the maximal ones.
    Tessik::Math::CFunctionsCombination m_combinations[kCombinedCurvesCount];
    CCurvesInfo m_curvesInfo;
    CParamsInfo m_paramsInfo;
};

} // namespace PluginsFilters
