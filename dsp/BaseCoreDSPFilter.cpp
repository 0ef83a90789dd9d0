/*
 * Runs the block life cycle shared by the filters: initialisation settles format and channel
 * counts, then each block goes through full processing or the silent-input path. The silent path
 * processes while the tail, pending activity or incoming MIDI calls for it, and otherwise only
 * applies values and clears the outputs. Both paths share the silent-sample counter and the flag
 * telling that audio was processed since the last initialisation. Derived filters work through
 * virtual hooks that do nothing by default, and filters without output values answer from shared
 * empty holders.
 */
#include "dsp/BaseCoreDSPFilter.h"

#include "core/ValueVector.h"
#include "dsp/AudioStream.h"
#include "dsp/FilterProperties.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/IOConfiguration.h"
#include "dsp/ParamsValues.h"

#include <algorithm>
#include <limits>

namespace Tessik::Audio::DSP {

namespace {

using CEmptyDirty = CoreUtilities::TCollection<Core::CDirty, Core::IDirty>;

// Process-wide empty holders: created on first use (thread-safe), shared by every filter without outputs of
// that kind, never destroyed: an instance still open when the host exits reads them while the exit handlers run.
template <typename T, int Tag = 0>
T& Empty()
{
    // Tag keeps holders of one type apart: the four dirty collections and the two parameter
    // vectors are separate objects.
    static T& holder = *new T;
    return holder;
}

template <typename Collection, typename Infos>
void CopyInfos(Collection& target, const Infos& source)
{
    target.Resize(source.GetCount());
    for (int i = 0; i < source.GetCount(); ++i)
        target.GetElement(i).CopyFrom(source.Get(i));
}

} // namespace

void CBaseCoreDSPFilter::Init(double sampleRate, const CFilterInitSetup& setup)
{
    // Taken before the members are overwritten. They start at 0, so a first call with a positive
    // rate counts as a change.
    const double previousRate = m_sampleRate;
    const std::int32_t previousIndex = m_selectedIOConfiguration;
    const std::int32_t previousInputs = m_inputChannels;
    const std::int32_t previousOutputs = m_outputChannels;
    const std::int32_t previousBlockSize = m_maxBlockSize;

    m_selectedIOConfiguration = setup.ioConfigurationIndex;
    m_inputChannels = setup.inputChannels;
    m_outputChannels = setup.outputChannels;

    // The selected index must already be stored, because this lookup reads it.
    const IIOConfiguration* configuration = GetCurrentIOConfiguration();
    const std::int32_t inputs = configuration != nullptr ? configuration->GetInputs().GetCount() : 0;
    const std::int32_t outputs = configuration != nullptr ? configuration->GetOutputs().GetCount() : 0;
    // A negative count asks for everything the configuration offers, and larger requests are cut
    // down. With 2 inputs, -1 and 6 both give 2, while 1 stays 1; without a configuration both
    // counts end at 0.
    if (m_inputChannels < 0)
        m_inputChannels = inputs;
    if (m_outputChannels < 0)
        m_outputChannels = outputs;
    m_inputChannels = std::min(m_inputChannels, inputs);
    m_outputChannels = std::min(m_outputChannels, outputs);

    m_sampleRate = sampleRate;
    m_maxBlockSize = setup.maxBlockSize;

    // Compares the counts after clamping: asking for 6 and later 8 channels of a 2-channel
    // configuration is no change.
    const bool changed = m_sampleRate != previousRate || m_selectedIOConfiguration != previousIndex ||
                         m_inputChannels != previousInputs || m_outputChannels != previousOutputs ||
                         m_maxBlockSize != previousBlockSize;
    // Comes before the defaults, so the derived filter has set up its processing when
    // OnInputParamsChanged reaches it.
    InitForward(setup, changed);

    if (setup.resetToDefaults) {
        CFilterProperties defaults;
        defaults.LoadDefaults(*this);
        ApplyInputValues(defaults);
    }

    m_silentSamples = 0;
    m_inputSilent = false;
    m_audioProcessed = false;
    OnReset();
}

void CBaseCoreDSPFilter::ApplyInputValues(const IConstFilterProperties& values)
{
    if (IsKindDirty(values, kParamsKind))
        OnInputParamsChanged(values.GetParamsValues());
}

// The result belongs to the filter's configuration data, not the caller. It is null only when
// there is no default configuration.
const IIOConfiguration* CBaseCoreDSPFilter::GetCurrentIOConfiguration() const
{
    const IProcessInfo* info = GetDefaultIOConfiguration();
    if (info == nullptr)
        return nullptr;
    const auto& alternatives = info->GetIOConfigurations();
    const std::int32_t index = GetSelectedIOConfigurationIndex();
    if (index >= 0 && index < alternatives.GetCount())
        return &alternatives.Get(index);
    return info;
}

bool CBaseCoreDSPFilter::NeedsProcessing(const CFilterProcessData& block)
{
    const std::int32_t tail = GetTailSize();
    // A negative tail never runs out. With a tail of 1000 and silent blocks of 512, the counter
    // reads 0, 512, then 1024, so two blocks are processed and the third is not. A tail of 0 ends
    // at once.
    if ((tail < 0 || m_silentSamples < tail) && m_audioProcessed)
        return true;
    if (HasPendingActivity())
        return true;
    return block.midiInput != nullptr && AcceptsMIDIInput() && block.midiInput->GetCount() > 0;
}

bool CBaseCoreDSPFilter::Process(const CFilterProcessData& block)
{
    m_silentSamples = 0;
    m_inputSilent = false;
    // Stays set until the next Init; an empty block does not set it.
    m_audioProcessed = m_audioProcessed || block.sampleCount > 0;
    if (block.inputs != nullptr && block.outputs != nullptr)
        ProcessBuffers(*block.inputs, *block.outputs, block.sampleCount, block.valueChanges);
    // Runs even when a block has no buffers, and its result becomes that of Process.
    return OnProcess(block);
}

bool CBaseCoreDSPFilter::ProcessSilentInput(const CFilterProcessData& block)
{
    m_inputSilent = true;
    // Without outputs the block is not counted as silence either.
    if (block.outputs == nullptr)
        return false;

    bool processed = false;
    if (NeedsProcessing(block)) {
        // On the stack: the block path allocates nothing.
        const IIOConfiguration* configuration = GetCurrentIOConfiguration();
        CEmptyStreams silence(configuration != nullptr ? configuration->GetInputs().GetCount() : 0, block.sampleCount);
        ProcessBuffers(silence, *block.outputs, block.sampleCount, block.valueChanges);
        // The caller's block is const, so a copy carries the silent streams. They live only to the
        // end of this branch, so OnProcess must not keep the pointer.
        CFilterProcessData silentBlock = block;
        silentBlock.inputs = &silence;
        OnProcess(silentBlock);
        processed = true;
    } else {
        const IConstFilterPropertiesVariations* changes = block.valueChanges;
        // Start values go in before the skip and end values after it, so a skipped block still
        // leaves the filter with its latest parameters.
        if (changes != nullptr && changes->GetStartValues() != nullptr)
            ApplyInputValues(*changes->GetStartValues());
        SkipSamples(block.sampleCount);
        CAudioStreams::SilenceFirst(*block.outputs, block.sampleCount);
        if (changes != nullptr && changes->GetEndValues() != nullptr)
            ApplyInputValues(*changes->GetEndValues());
    }

    // Counted after the decision above, which therefore sees only the silence before this block.
    // Near the 64-bit limit the counter stops growing instead of overflowing.
    if (block.sampleCount > 0 && m_silentSamples <= std::numeric_limits<std::int64_t>::max() - block.sampleCount)
        m_silentSamples += block.sampleCount;
    return processed;
}

void CBaseCoreDSPFilter::UpdateOutputValues()
{
    OnUpdateOutputValues();
    OnOutputValuesUpdated();
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
    return Empty<CParamsValues, 0>();
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetSecondaryParamsValues() const
{
    return Empty<CParamsValues, 1>();
}

const Containers::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
    return Empty<Containers::ValueVector<const char*, Core::CCharString>>();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputStringsDirty()
{
    return Empty<CEmptyDirty, 0>();
}

const Containers::IConstValueVector<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurvesValues() const
{
    return Empty<Containers::TPointersValueVector<Math::IFunction>>();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCurvesDirty()
{
    return Empty<CEmptyDirty, 1>();
}

const Containers::IConstValueVector<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfacesValues() const
{
    return Empty<Containers::TPointersValueVector<Math::IBinaryFunction>>();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputSurfacesDirty()
{
    return Empty<CEmptyDirty, 2>();
}

const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputCustomPropertiesValues() const
{
    return Empty<Containers::TPointersValueVector<DataModel::Objects::IDynamicPropertyValue>>();
}

Containers::IVector<Core::IDirty>& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirty()
{
    return Empty<CEmptyDirty, 3>();
}

void CBaseCoreDSPFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>&)
{
}

bool CBaseCoreDSPFilter::SkipSamples(std::int32_t)
{
    return false;
}

void CBaseCoreDSPFilter::OnUpdateOutputValues()
{
}

void CBaseCoreDSPFilter::OnOutputValuesUpdated()
{
}

void CBaseCoreDSPFilter::Init(const CFilterInitSetup&, bool)
{
}

// A separate virtual step, so an intermediate class can add work around the derived filter's Init.
void CBaseCoreDSPFilter::InitForward(const CFilterInitSetup& setup, bool changed)
{
    Init(setup, changed);
}

// Both Init and ResetState ignore the result.
bool CBaseCoreDSPFilter::OnReset()
{
    return false;
}

bool CBaseCoreDSPFilter::OnProcess(const CFilterProcessData&)
{
    return false;
}

void CBaseCoreDSPFilter::ProcessBuffers(const Containers::IConstVector<IAudioStream>&,
                                        Containers::IVector<IAudioStream>&, std::int32_t,
                                        const IConstFilterPropertiesVariations*)
{
}

// Replaces the whole list: Resize fits it to the source before the elements are copied one by one.
void CBaseCoreDSPFilter::SetInputParamsInfo(const IConstParamsInfo& infos)
{
    CopyInfos(m_inputParams, infos);
}

void CBaseCoreDSPFilter::SetOutputParamsInfo(const IConstParamsInfo& infos)
{
    CopyInfos(m_outputParams, infos);
}

void CBaseCoreDSPFilter::SetOutputCurvesInfo(const IConstCurvesInfo& infos)
{
    CopyInfos(m_outputCurves, infos);
}

} // namespace Tessik::Audio::DSP
