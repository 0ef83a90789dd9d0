// A two-channel filter made of two complete single-channel filters: channel 0 goes to the left one and
// channel 1 to the right one, both get the same input values, and the outputs are the mono filter's
// listed twice, with " (L)" and then " (R)" appended to their names.
#pragma once

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "dsp/AudioStream.h"
#include "dsp/Filter.h"
#include "dsp/IOConfiguration.h"
#include "dsp/OutputDataSync.h"
#include "dsp/ParamsValues.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace Tessik::Audio::DSP {

// A list of descriptions built once from a mono list: entries first .. last (last -1: the final one)
// appear twice, with " (L)" and then " (R)" appended; the others once, in place. Entries are copies
// that do not follow later changes of the mono list. Held by pointer: curve and surface descriptions
// listen to their own axes and must not move.
template <typename E, typename I>
class TMonoToStereoInfo : public CoreUtilities::TCollection<E, I, Containers::IConstVector<I>>
{
public:
    TMonoToStereoInfo() = default;
    // The range is stored before Build reads it. Indices refer to the mono list, not to the longer
    // list built from it.
    explicit TMonoToStereoInfo(const Containers::IConstVector<I>& mono, int firstDuplicated = 0,
                               int lastDuplicated = -1)
        : m_firstDuplicated(firstDuplicated), m_lastDuplicated(lastDuplicated)
    {
        Build(mono);
    }

    int GetFirstDuplicated() const { return m_firstDuplicated; }
    int GetLastDuplicated() const { return m_lastDuplicated; }

    // Replaces every entry by the doubled copies of the mono list.
    void Build(const Containers::IConstVector<I>& mono)
    {
        // The mono list must be a different object, because this one is emptied before the mono
        // list is read.
        this->Resize(0);
        const int n = mono.GetCount();
        // A start beyond the end becomes n, which leaves nothing to double and copies every entry
        // once.
        const int first = std::clamp(m_firstDuplicated, 0, n);
        // The lower bound first - 1 stands for an empty range and makes doubled 0. It cannot
        // exceed n - 1, because first is at most n, so the bounds are valid for std::clamp even
        // for an empty list: n = 0 gives first 0 and last -1.
        const int last = std::clamp(m_lastDuplicated == -1 ? n - 1 : m_lastDuplicated, first - 1, n - 1);
        const int doubled = last - first + 1;
        // With n = 4 and the range 1 .. 2, doubled is 2 and the list gets 6 entries: 0, 1 (L), 2
        // (L), 1 (R), 2 (R), 3.
        this->Resize(n + doubled);
        int index = 0;
        for (int j = 0; j < first; ++j)
            this->SetAt(index++, mono.Get(j));
        // The suffix is the outer loop, so the whole left group precedes the right group. With the
        // full range this is the order of the value muxes, left filter's values and then right
        // filter's, and one index fits both a description and its value.
        for (const char* suffix : {" (L)", " (R)"})
            for (int j = first; j <= last; ++j) {
                this->SetAt(index, mono.Get(j));
                // The name comes from the mono entry and not from a copy already renamed, so the
                // second round turns "Gain" into "Gain (R)" and not into "Gain (L) (R)".
                Core::CCharString name(mono.Get(j).GetName());
                name.Append(suffix);
                this->GetElement(index++).SetName(name.GetCString());
            }
        // Runs last because index now stands behind both groups. With the default range last is n
        // - 1 and nothing is left to copy.
        for (int j = last + 1; j < n; ++j)
            this->SetAt(index++, mono.Get(j));
    }

private:
    // The default range, 0 to the final entry, doubles the whole list.
    int m_firstDuplicated = 0;
    int m_lastDuplicated = -1;
};

// Owns both filters and forwards calls to the left one first. Input and output descriptions are
// taken from the left filter alone, while output values and dirty flags are read from both, so the
// two instances must list the same outputs in the same order. F needs a default constructor.
template <typename F>
class TStereoFromMonoFilter : public virtual IFilter
{
public:
    TStereoFromMonoFilter() : m_left(std::make_unique<F>()), m_right(std::make_unique<F>())
    {
        // Needs both filters to exist, because the views store addresses of vectors that belong to
        // them.
        BuildViews();
        // The counts come from one mono filter and are doubled: 1 input and 1 output give 2 and 2.
        // A filter without inputs, or without a default configuration, gives 0, and StreamOf then
        // hands out no stream for that side.
        const int inputs = ChannelsOf(m_left->GetDefaultIOConfiguration(), true);
        const int outputs = ChannelsOf(m_left->GetDefaultIOConfiguration(), false);
        m_inputChannels = 2 * inputs;
        m_outputChannels = 2 * outputs;
        m_configuration = CProcessInfo(m_inputChannels, m_outputChannels);
        if (const IProcessInfo* mono = m_left->GetDefaultIOConfiguration())
            DescribeChannels(*mono);
    }

    // Only the filters, the channel counts and the configuration are taken from the source. The
    // views are built anew and m_sync uses its member initialiser, so both refer to the copy's own
    // filters; copied pointers would dangle once the source is destroyed.
    TStereoFromMonoFilter(const TStereoFromMonoFilter& other)
        : m_left(CopyOf(*other.m_left)), m_right(CopyOf(*other.m_right)), m_inputChannels(other.m_inputChannels),
          m_outputChannels(other.m_outputChannels), m_configuration(other.m_configuration)
    {
        BuildViews();
    }
    // The muxes and m_sync hold pointers into this object's own filters, which a memberwise
    // assignment would redirect to the other object's.
    TStereoFromMonoFilter& operator=(const TStereoFromMonoFilter&) = delete;

    // The caller owns the new filter.
    IFilter* Clone() const override { return new TStereoFromMonoFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_left->GetProductInfo(); }

    // The channel counts the caller asks for are split between the two filters.
    void Init(double sampleRate, const CFilterInitSetup& setup) override
    {
        CFilterInitSetup half = setup;
        // Only positive counts are halved, so 2 becomes 1 for each filter; zero and negative
        // values are passed on as they are.
        if (half.inputChannels > 0)
            half.inputChannels /= 2;
        if (half.outputChannels > 0)
            half.outputChannels /= 2;
        m_left->Init(sampleRate, half);
        m_right->Init(sampleRate, half);
    }
    void Suspend() override
    {
        m_left->Suspend();
        m_right->Suspend();
    }

    // Both channels share one set of input descriptions.
    const IConstParamsInfo& GetInputParamsInfo() const override { return m_left->GetInputParamsInfo(); }
    const IConstStringsInfo& GetInputStringsInfo() const override { return m_left->GetInputStringsInfo(); }
    const IConstCurvesInfo& GetInputCurvesInfo() const override { return m_left->GetInputCurvesInfo(); }
    const IConstSurfacesInfo& GetInputSurfacesInfo() const override { return m_left->GetInputSurfacesInfo(); }
    const IConstCustomPropertiesInfo& GetInputCustomPropertiesInfo() const override
    {
        return m_left->GetInputCustomPropertiesInfo();
    }
    void ApplyInputValues(const IConstFilterProperties& values) override
    {
        m_left->ApplyInputValues(values);
        m_right->ApplyInputValues(values);
    }

    const IProcessInfo* GetDefaultIOConfiguration() const override { return &m_configuration; }
    // The same object as the default configuration: it is filled during construction and not
    // changed by Init.
    const IIOConfiguration* GetCurrentIOConfiguration() const override { return &m_configuration; }
    // An unlimited tail (-1) wins; otherwise the longer one.
    std::int32_t GetTailSize() const override
    {
        // The right filter is not asked when the left tail is already unlimited.
        const std::int32_t left = m_left->GetTailSize();
        if (left == -1)
            return -1;
        const std::int32_t right = m_right->GetTailSize();
        // The extra test on the right is needed because -1 would lose a plain comparison: 100 and
        // -1 must give -1, while 300 and 200 give 300.
        return left >= right && right != -1 ? left : right;
    }
    std::int32_t GetLatency() const override { return std::max(m_left->GetLatency(), m_right->GetLatency()); }

    bool NeedsProcessing(const CFilterProcessData& block) override
    {
        // One filter with work to do is enough. The right one is not asked once the left one says
        // yes, yet Process still runs both, so an inner filter cannot rely on having been asked
        // first.
        return m_left->NeedsProcessing(block) || m_right->NeedsProcessing(block);
    }
    // The left filter finishes its block before the right one starts.
    bool Process(const CFilterProcessData& block) override
    {
        bool processed = false;
        for (int c = 0; c < 2; ++c) {
            // These adapters live for one pass of the loop, so an inner filter must not keep the
            // stream vectors it receives beyond its Process call.
            CAudioStreamToStreams inputs(StreamOf(block.inputs, c, m_inputChannels));
            CAudioStreamToStreams outputs(StreamOf(block.outputs, c, m_outputChannels));
            // A copy of the block, so that replacing the stream vectors leaves the caller's block
            // untouched and all other fields reach both filters unchanged.
            CFilterProcessData channel = block;
            // A missing vector stays null instead of turning into an empty one.
            channel.inputs = block.inputs != nullptr ? &inputs : nullptr;
            channel.outputs = block.outputs != nullptr ? &outputs : nullptr;
            // The call stands left of || on purpose of order: with processed first, a left filter
            // that returned true would short-circuit the right filter's call and leave its channel
            // unprocessed.
            processed = FilterOf(c).Process(channel) || processed;
        }
        return processed;
    }
    // Silent input needs no splitting: only the outputs are per channel.
    bool ProcessSilentInput(const CFilterProcessData& block) override
    {
        bool processed = false;
        for (int c = 0; c < 2; ++c) {
            CAudioStreamToStreams outputs(StreamOf(block.outputs, c, m_outputChannels));
            CFilterProcessData channel = block;
            // Only the outputs are replaced; channel.inputs remains whatever the caller's block
            // holds.
            channel.outputs = block.outputs != nullptr ? &outputs : nullptr;
            // As in Process, the call comes before processed so that the right filter runs in any
            // case.
            processed = FilterOf(c).ProcessSilentInput(channel) || processed;
        }
        return processed;
    }
    void CompleteInit() override
    {
        m_left->CompleteInit();
        m_right->CompleteInit();
    }
    void ResetState() override
    {
        m_left->ResetState();
        m_right->ResetState();
    }

    // Both must handle bypass themselves, otherwise one channel would be left without it.
    bool HandlesBypass() const override { return m_left->HandlesBypass() && m_right->HandlesBypass(); }
    void SetBypassed(bool bypassed) override
    {
        m_left->SetBypassed(bypassed);
        m_right->SetBypassed(bypassed);
    }
    // One filter that mixes in its dry input is enough for the whole wrapper to report it.
    bool MixesDryInput() const override { return m_left->MixesDryInput() || m_right->MixesDryInput(); }
    bool PassesMIDIWhenBypassed() const override
    {
        return m_left->PassesMIDIWhenBypassed() && m_right->PassesMIDIWhenBypassed();
    }
    Serialization::ISerializable* GetDSPStateObject() override { return nullptr; }
    int ProcessesOutputsInAudioThread() const override { return 0; }
    void UpdateOutputsInAudioThread() override {}
    void Reset() override {}

    // Asked again on each call, so the answer can change as the inner filters gain or lose their
    // synchronisations.
    IOutputDataSync* GetOutputDataSync() override { return m_sync.HasInnerSync() ? &m_sync : nullptr; }
    void UpdateOutputValues() override
    {
        m_left->UpdateOutputValues();
        m_right->UpdateOutputValues();
    }
    // The filters may hand out new value vectors once they published.
    void UpdateOutputCurves() override
    {
        m_left->UpdateOutputCurves();
        m_right->UpdateOutputCurves();
        // Has to follow both updates: the muxes keep addresses, and taking them earlier could
        // leave them pointing at vectors the filters have just replaced.
        PointValueMuxes();
    }
    bool HasOutputsPending() const override { return m_left->HasOutputsPending() || m_right->HasOutputsPending(); }

    const IConstParamsInfo& GetOutputParamsInfo() const override { return m_outputParamsInfo; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override { return m_outputParams; }
    const IConstParamsInfo& GetSecondaryParamsInfo() const override { return m_secondaryParamsInfo; }
    const Containers::IConstValueVector<double>& GetSecondaryParamsValues() const override { return m_secondaryParams; }
    const IConstStringsInfo& GetOutputStringsInfo() const override { return m_outputStringsInfo; }
    const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override { return m_strings; }
    Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override { return m_stringsDirty; }
    const IConstCurvesInfo& GetOutputCurvesInfo() const override { return m_outputCurvesInfo; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curves;
    }
    Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override { return m_curvesDirty; }
    const IConstSurfacesInfo& GetOutputSurfacesInfo() const override { return m_outputSurfacesInfo; }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override
    {
        return m_surfaces;
    }
    Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override { return m_surfacesDirty; }
    const IConstCustomPropertiesInfo& GetOutputCustomPropertiesInfo() const override
    {
        return m_outputCustomPropertiesInfo;
    }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const override
    {
        return m_customProperties;
    }
    Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override { return m_customPropertiesDirty; }

    void* GetExtraInfo() override { return nullptr; }
    std::int32_t GetExtraIndex() const override { return -1; }

    F& GetLeftFilter() { return *m_left; }
    F& GetRightFilter() { return *m_right; }
    const F& GetLeftFilter() const { return *m_left; }
    const F& GetRightFilter() const { return *m_right; }

private:
    template <typename E, typename I>
    using TInfos = TMonoToStereoInfo<E, I>;
    template <typename T>
    using TValuesMux = Containers::TConstValueVectorMux<T>;
    using CDirtyMux = Containers::TVectorMux<Core::IDirty>;

    // A filter without a public copy constructor is copied through its Clone.
    static std::unique_ptr<F> CopyOf(const F& filter)
    {
        // The branch not chosen is discarded at compile time, so an F without a usable copy
        // constructor still compiles.
        if constexpr (std::is_copy_constructible_v<F>) {
            return std::make_unique<F>(filter);
        } else {
            std::unique_ptr<IFilter> clone(filter.Clone());
            // Checks that the clone really is an F. Unlike static_cast, dynamic_cast also works
            // when F inherits IFilter virtually.
            if (F* copy = dynamic_cast<F*>(clone.get())) {
                // Gives up the first ownership before the second begins; two owners would delete
                // the filter twice.
                clone.release();
                return std::unique_ptr<F>(copy);
            }
            // Reached when Clone gave null or another type. Such a clone is deleted by its
            // unique_ptr, and the copy starts as a default-constructed filter without the source's
            // state.
            return std::make_unique<F>();
        }
    }

    static int ChannelsOf(const IProcessInfo* configuration, bool inputs)
    {
        if (configuration == nullptr)
            return 0;
        return inputs ? configuration->GetInputs().GetCount() : configuration->GetOutputs().GetCount();
    }

    // Stream c as a one-stream vector; empty when this side has no channels or the caller gave fewer.
    // The inner filter only reads its inputs: the const_cast only fits the vector's element type.
    template <typename V>
    static IAudioStream* StreamOf(V* streams, int c, int channels)
    {
        // With two channels expected and only one stream given, c = 0 finds its stream and c = 1
        // gets null, so the right filter sees an empty vector instead of a read past the end.
        if (streams == nullptr || channels == 0 || c >= streams->GetCount())
            return nullptr;
        return const_cast<IAudioStream*>(&streams->Get(c));
    }

    IFilter& FilterOf(int c) { return c == 0 ? static_cast<IFilter&>(*m_left) : static_cast<IFilter&>(*m_right); }

    // Called once by each constructor. Descriptions are copies of the left filter's lists at this
    // moment, whereas the muxes refer to the live vectors of both filters.
    void BuildViews()
    {
        m_outputParamsInfo.Build(m_left->GetOutputParamsInfo());
        m_secondaryParamsInfo.Build(m_left->GetSecondaryParamsInfo());
        m_outputStringsInfo.Build(m_left->GetOutputStringsInfo());
        m_outputCurvesInfo.Build(m_left->GetOutputCurvesInfo());
        m_outputSurfacesInfo.Build(m_left->GetOutputSurfacesInfo());
        m_outputCustomPropertiesInfo.Build(m_left->GetOutputCustomPropertiesInfo());
        PointValueMuxes();
        // Set here and nowhere else, so each filter must keep its text and dirty-flag vectors at
        // the same address for as long as it lives.
        m_strings.SetSources(&m_left->GetOutputStringsValues(), &m_right->GetOutputStringsValues());
        m_stringsDirty.SetSources(&m_left->GetOutputStringsDirty(), &m_right->GetOutputStringsDirty());
        m_curvesDirty.SetSources(&m_left->GetOutputCurvesDirty(), &m_right->GetOutputCurvesDirty());
        m_surfacesDirty.SetSources(&m_left->GetOutputSurfacesDirty(), &m_right->GetOutputSurfacesDirty());
        m_customPropertiesDirty.SetSources(&m_left->GetOutputCustomPropertiesDirty(),
                                           &m_right->GetOutputCustomPropertiesDirty());
    }

    // Texts and the dirty flags keep the vectors they got at construction.
    void PointValueMuxes()
    {
        // Only addresses are stored, so values changed inside the same vector show through without
        // another call.
        m_outputParams.SetSources(&m_left->GetOutputParamsValues(), &m_right->GetOutputParamsValues());
        m_secondaryParams.SetSources(&m_left->GetSecondaryParamsValues(), &m_right->GetSecondaryParamsValues());
        m_curves.SetSources(&m_left->GetOutputCurvesValues(), &m_right->GetOutputCurvesValues());
        m_surfaces.SetSources(&m_left->GetOutputSurfacesValues(), &m_right->GetOutputSurfacesValues());
        m_customProperties.SetSources(&m_left->GetOutputCustomPropertiesValues(),
                                      &m_right->GetOutputCustomPropertiesValues());
    }

    // Every channel is described as the mono filter's first channel.
    void DescribeChannels(const IProcessInfo& mono)
    {
        // Entry 0 exists only in a non-empty list. For a mono filter with one input, the two
        // stereo inputs both become copies of it.
        if (mono.GetInputs().GetCount() > 0)
            for (int i = 0; i < m_configuration.GetInputsCollection().GetCount(); ++i)
                m_configuration.GetInputsCollection().GetElement(i).CopyFrom(mono.GetInputs().Get(0));
        if (mono.GetOutputs().GetCount() > 0)
            for (int i = 0; i < m_configuration.GetOutputsCollection().GetCount(); ++i)
                m_configuration.GetOutputsCollection().GetElement(i).CopyFrom(mono.GetOutputs().Get(0));
    }

    // The filters are declared first, so they exist before m_sync reads their pointers and are
    // destroyed after all views that refer to them.
    std::unique_ptr<F> m_left;
    std::unique_ptr<F> m_right;
    // Beside the filters' pointers, which every block reads with them, away from the descriptions.
    std::int32_t m_inputChannels = 0;
    // While processing, the channel counts are only compared with 0; the number of streams really
    // present is taken from the caller's vectors.
    std::int32_t m_outputChannels = 0;
    // The description lists keep the default range, so each is doubled completely and stays in
    // step with its mux.
    TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> m_outputParamsInfo;
    TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> m_secondaryParamsInfo;
    TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> m_outputStringsInfo;
    TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> m_outputCurvesInfo;
    TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> m_outputSurfacesInfo;
    TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
        m_outputCustomPropertiesInfo;
    // With 3 outputs per filter, index 4 is beyond the left filter's count and reads the right
    // filter's value 4 - 3 = 1.
    CConstParamsValuesMux m_outputParams;
    CConstParamsValuesMux m_secondaryParams;
    TValuesMux<const char*> m_strings;
    TValuesMux<const Math::IFunction&> m_curves;
    TValuesMux<const Math::IBinaryFunction&> m_surfaces;
    TValuesMux<const DataModel::Objects::IDynamicPropertyValue&> m_customProperties;
    CDirtyMux m_stringsDirty;
    CDirtyMux m_curvesDirty;
    CDirtyMux m_surfacesDirty;
    CDirtyMux m_customPropertiesDirty;
    CProcessInfo m_configuration;
    // Neither constructor lists this member, so the initialiser applies in both and a clone
    // watches its own filters. It must stay below m_left and m_right, since members are
    // initialised in the order of declaration.
    COutputDataSyncMux m_sync{m_left.get(), m_right.get()};
};

} // namespace Tessik::Audio::DSP
