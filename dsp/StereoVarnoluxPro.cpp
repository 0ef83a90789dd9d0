// The combined values are computed from the analysers' own vectors after both published, and the
// combined spectra evaluate the analysers' current curve objects, relinked after every publication.
#include "dsp/StereoVarnoluxPro.h"

#include "core/CharString.h"
#include "dsp/FilterProductInfo.h"
#include "math/FunctionsLibrary.h"
#include "math/StatelessFunctions.h"

#include <algorithm>

namespace PluginsFilters {

using namespace Tessik;
using Audio::DSP::CBaseCoreDSPFilter;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;

namespace {

using CCurvesInfo = CBaseCoreDSPFilter::CCurvesInfo;

constexpr int kMonoOutputs = CVarnoluxPro::kOutputsCount;
constexpr int kMonoCurves = CVarnoluxPro::kCurvesCount;

// Centre, minimum and maximum, for the frequencies, the pitches and the transformed pitches.
double Combine(int k, double left, double right)
{
    switch (k % 3) {
    case 0:
        return Math::FunctionsLibrary::Average(left, right);
    case 1:
        return Math::FunctionsLibrary::Min(left, right);
    default:
        return Math::FunctionsLibrary::Max(left, right);
    }
}

// The channel curves' descriptions followed by the six combined ones, which take the axes of the
// left curve they combine.
CCurvesInfo BuildCurvesInfo(const Audio::DSP::IConstCurvesInfo& stereo)
{
    static const char* const names[] = {"Avg Instant Spectrum", "Avg Peak Spectrum", "Avg Averaged Spectrum",
                                        "Max Instant Spectrum", "Max Peak Spectrum", "Max Average Spectrum"};
    CCurvesInfo infos(stereo.GetCount() + CStereoVarnoluxPro::kCombinedCurvesCount);
    for (int i = 0; i < stereo.GetCount(); ++i)
        infos.SetAt(i, stereo.Get(i));
    for (int k = 0; k < CStereoVarnoluxPro::kCombinedCurvesCount; ++k) {
        CCurveInfo& info = infos.GetElement(stereo.GetCount() + k);
        info.SetName(names[k]);
        if (k % kMonoCurves < stereo.GetCount()) {
            const auto& axes = stereo.Get(k % kMonoCurves);
            info.SetXInfo(axes.GetXInfo());
            info.SetYInfo(axes.GetYInfo());
        }
    }
    return infos;
}

// Built once, by the first analyser, and never destroyed, as every static the analysers' threads reach: an
// instance still open when the host exits goes on reading it while the exit handlers run.
const CCurvesInfo& SharedCurvesInfo(const Audio::DSP::IConstCurvesInfo& stereo)
{
    static const CCurvesInfo& infos = *new CCurvesInfo(BuildCurvesInfo(stereo));
    return infos;
}

} // namespace

CStereoVarnoluxPro::CStereoVarnoluxPro()
{
    m_paramsInfo.Resize(kOutputsCount);
    const Audio::DSP::IConstParamsInfo& channels = Base::GetOutputParamsInfo();
    for (int i = 0; i < kChannelOutputsCount && i < channels.GetCount(); ++i)
        m_paramsInfo.GetElement(i).CopyFrom(channels.Get(i));
    // The combined outputs keep the blank before the removed channel mark.
    for (int k = 0; k < kMonoOutputs && k < channels.GetCount(); ++k) {
        CParamInfo& info = m_paramsInfo.GetElement(kChannelOutputsCount + k);
        info.CopyFrom(channels.Get(k));
        Core::CCharString name(channels.Get(k).GetName());
        name.Replace("(L)", "");
        info.SetName(name.GetCString());
    }
    m_curvesInfo = SharedCurvesInfo(Base::GetOutputCurvesInfo());
    Relink();
}

CStereoVarnoluxPro::CStereoVarnoluxPro(const CStereoVarnoluxPro& other)
    : Base(other), m_outputs(other.m_outputs), m_curvesDirty(other.m_curvesDirty), m_curvesInfo(other.m_curvesInfo),
      m_paramsInfo(other.m_paramsInfo)
{
    Relink();
}

const Audio::DSP::IConstFilterProductInfo& CStereoVarnoluxPro::GetProductInfo() const
{
    static const Audio::DSP::CFilterProductInfo& product = *new Audio::DSP::CFilterProductInfo(
        "Ostrel Audio", "Stereo Varnolux Pro", "1.0", GetLeftFilter().GetProductInfo().GetLegalNotice(),
        "Spectrum Analyzer (Stereo)", 13, "");
    return product;
}

Math::IBinaryFunction& CStereoVarnoluxPro::GetAverageCombination()
{
    static auto& average = *new Math::TBinaryFunction<&Math::FunctionsLibrary::Average>;
    return average;
}

Math::IBinaryFunction& CStereoVarnoluxPro::GetMaxCombination()
{
    static auto& max = *new Math::TBinaryFunction<&Math::FunctionsLibrary::Max>;
    return max;
}

bool CStereoVarnoluxPro::Process(const Audio::DSP::CFilterProcessData& block)
{
    CVarnoluxPro& left = GetLeftFilter();
    CVarnoluxPro& right = GetRightFilter();
    left.HoldWake(true);
    right.HoldWake(true);
    const bool processed = Base::Process(block);
    // The queues' locks of an in-place block are free before a worker wakes.
    EndInputsInPlace();
    left.HoldWake(false);
    right.HoldWake(false);
    CVarnoluxPro::WakeHeld(left, right);
    return processed;
}

bool CStereoVarnoluxPro::BeginInputsInPlace(int sampleCount, float* (&targets)[2])
{
    // Both or neither: a channel that took the block in place could not hand it on otherwise.
    if (!GetLeftFilter().CanTakeBlockInPlace(sampleCount) || !GetRightFilter().CanTakeBlockInPlace(sampleCount))
        return false;
    targets[0] = GetLeftFilter().BeginBlockInPlace(sampleCount);
    targets[1] = GetRightFilter().BeginBlockInPlace(sampleCount);
    return targets[0] != nullptr && targets[1] != nullptr;
}

void CStereoVarnoluxPro::CommitInputsInPlace()
{
    GetLeftFilter().CommitBlockInPlace();
    GetRightFilter().CommitBlockInPlace();
}

void CStereoVarnoluxPro::EndInputsInPlace()
{
    GetLeftFilter().EndBlockInPlace();
    GetRightFilter().EndBlockInPlace();
}

void CStereoVarnoluxPro::UpdateOutputValues()
{
    Base::UpdateOutputValues();
    // Values that neither channel renewed combine to what they gave last time.
    const std::uint32_t revisions[2] = {GetLeftFilter().GetOutputValuesRevision(),
                                        GetRightFilter().GetOutputValuesRevision()};
    if (m_combined && revisions[0] == m_combinedRevisions[0] && revisions[1] == m_combinedRevisions[1])
        return;
    m_combined = true;
    m_combinedRevisions[0] = revisions[0];
    m_combinedRevisions[1] = revisions[1];
    const auto& channels = Base::GetOutputParamsValues();
    // The count goes through both channels' values: taken once, not per value.
    const int count = channels.GetCount();
    for (int i = 0; i < count; ++i)
        m_outputs.SetValue(i, channels.GetValue(i));
    if (count < kChannelOutputsCount)
        return;
    for (int k = 0; k < kMonoOutputs; ++k)
        m_outputs.SetValue(kChannelOutputsCount + k,
                           Combine(k, channels.GetValue(k), channels.GetValue(kMonoOutputs + k)));
}

void CStereoVarnoluxPro::UpdateOutputCurves()
{
    Base::UpdateOutputCurves();
    // The channels count each replacement of their curves: nothing to relink while the counts stand where
    // the last relinking left them.
    if (CurvesRevision(0) != m_linkedRevisions[0] || CurvesRevision(1) != m_linkedRevisions[1])
        Relink();
    auto& channelFlags = Base::GetOutputCurvesDirty();
    const int channels = std::min(Base::GetOutputCurvesInfo().GetCount(), channelFlags.GetCount());
    bool changed = false;
    for (int i = 0; i < channels; ++i) {
        Core::IDirty& flag = channelFlags.Get(i);
        if (!flag.IsDirty())
            continue;
        m_curvesDirty.Get(i).SetDirty();
        flag.ClearDirty();
        changed = true;
    }
    if (changed)
        for (int i = kChannelCurvesCount; i < kCurvesCount; ++i)
            m_curvesDirty.Get(i).SetDirty();
}

std::uint32_t CStereoVarnoluxPro::CurvesRevision(int channel) const
{
    return (channel == 0 ? GetLeftFilter() : GetRightFilter()).GetOutputCurvesRevision();
}

void CStereoVarnoluxPro::Relink()
{
    m_linkedRevisions[0] = CurvesRevision(0);
    m_linkedRevisions[1] = CurvesRevision(1);
    const auto& channels = Base::GetOutputCurvesValues();
    if (channels.GetCount() < kChannelCurvesCount)
        return;
    for (int i = 0; i < kChannelCurvesCount; ++i)
        m_curves.SetValue(i, channels.GetValue(i));
    for (int k = 0; k < kCombinedCurvesCount; ++k) {
        const int curve = k % kMonoCurves;
        // The combinations only read the curves: the pointers are non-const by their interface alone.
        auto* left = const_cast<Math::IFunction*>(m_curves.GetPointer(curve));
        auto* right = const_cast<Math::IFunction*>(m_curves.GetPointer(curve + kMonoCurves));
        Math::IBinaryFunction& combine = k < kMonoCurves ? GetAverageCombination() : GetMaxCombination();
        m_combinations[k].SetFunctions(left, right, &combine, false);
        m_curves.SetValue(kChannelCurvesCount + k, m_combinations[k]);
    }
}

} // namespace PluginsFilters
