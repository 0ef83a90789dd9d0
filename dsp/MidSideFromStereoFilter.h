// A two-channel filter fed mid and side (or left and right) through a 2 x 2 matrix: its first two
// inputs are encoded before the inner filter sees them and its first two outputs decoded after it ran.
// Because the same outputs carry either pair, "(L)" and "(R)" in the inner descriptions become neutral
// channel numbers. TMSLRFromStereoFilter adds the "Stereo Mode" parameter that drives the matrix.
#pragma once

#include "core/CharString.h"
#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/EnumToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/SurfaceInfo.h"
#include "dsp/AudioStream.h"
#include "dsp/DynamicAudioStream.h"
#include "dsp/Filter.h"
#include "dsp/FilterProperties.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/IOConfiguration.h"
#include "dsp/WideVectors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace Tessik::Audio::DSP {

// Copies of a source list in which the first "(L)" of a name, or else its first "(R)", is replaced.
// Built once; it does not follow later changes of the source.
template <typename E, typename I>
class TStereoToMidSideInfo : public CoreUtilities::TCollection<E, I, Containers::IConstVector<I>>
{
public:
    TStereoToMidSideInfo(const Containers::IConstVector<I>& source, const char* leftReplacement,
                         const char* rightReplacement)
        : m_leftReplacement(leftReplacement), m_rightReplacement(rightReplacement)
    {
        this->Resize(source.GetCount());
        for (int i = 0; i < source.GetCount(); ++i) {
            this->SetAt(i, source.Get(i));
            const char* name = source.Get(i).GetName();
            const char* at = std::strstr(name, "(L)");
            const char* replacement = m_leftReplacement.GetCString();
            if (at == nullptr) {
                at = std::strstr(name, "(R)");
                replacement = m_rightReplacement.GetCString();
            }
            if (at == nullptr)
                continue;
            std::string relabelled(name, static_cast<std::size_t>(at - name));
            relabelled += replacement;
            relabelled += at + 3;
            this->GetElement(i).SetName(relabelled.c_str());
        }
    }

    const char* GetLeftReplacement() const { return m_leftReplacement.GetCString(); }
    const char* GetRightReplacement() const { return m_rightReplacement.GetCString(); }

private:
    Core::CCharString m_leftReplacement;
    Core::CCharString m_rightReplacement;
};

template <typename S>
class TMidSideFromStereoFilterBase : public virtual IFilter
{
public:
    // The matrix holds its coefficient and increments of order 1 and 2: a block's value changes carry
    // at most one parameter step here, and further steps are ignored.
    static constexpr int kMaxRampOrder = 2;

    TMidSideFromStereoFilterBase(const char* leftReplacement, const char* rightReplacement, bool modeParameterLast)
        : m_inner(), m_lists(m_inner, leftReplacement, rightReplacement), m_ownParams(1),
          m_inputParams(&m_ownParams, &m_lists.inputParams), m_modeParameterLast(modeParameterLast)
    {
        Construct();
    }

    TMidSideFromStereoFilterBase(const TMidSideFromStereoFilterBase& other)
        : m_inner(other.m_inner), m_lists(m_inner, other.m_lists.inputParams.GetLeftReplacement(),
                                          other.m_lists.inputParams.GetRightReplacement()),
          m_ownParams(1), m_inputParams(&m_ownParams, &m_lists.inputParams),
          m_modeParameterLast(other.m_modeParameterLast)
    {
        Construct();
        std::copy(other.m_matrix, other.m_matrix + 3, m_matrix);
    }
    TMidSideFromStereoFilterBase& operator=(const TMidSideFromStereoFilterBase&) = delete;

    // order 0 sets the coefficient from the values, order k its increment of order k.
    virtual void UpdateMatrixState(const Containers::IConstValueVector<double>& values, int order) = 0;

    const IConstFilterProductInfo& GetProductInfo() const override { return m_inner.GetProductInfo(); }

    void Init(double sampleRate, const CFilterInitSetup& setup) override
    {
        m_inner.Init(sampleRate, setup);
        CountCurrentChannels();
        if (setup.resetToDefaults) {
            CFilterProperties defaults;
            defaults.LoadDefaults(*this);
            UpdateMatrixState(defaults.GetParamsValues(), 0);
        }
        if (setup.maxBlockSize > 0)
            SizeWorkStreams(setup.maxBlockSize);
    }
    void Suspend() override
    {
        SizeWorkStreams(0);
        m_inner.Suspend();
    }

    const IConstParamsInfo& GetInputParamsInfo() const override { return m_inputParams; }
    const IConstStringsInfo& GetInputStringsInfo() const override { return m_lists.inputStrings; }
    const IConstCurvesInfo& GetInputCurvesInfo() const override { return m_lists.inputCurves; }
    const IConstSurfacesInfo& GetInputSurfacesInfo() const override { return m_lists.inputSurfaces; }
    const IConstCustomPropertiesInfo& GetInputCustomPropertiesInfo() const override
    {
        return m_lists.inputCustomProperties;
    }
    // The inner filter sees its own parameters only, without the mode parameter.
    void ApplyInputValues(const IConstFilterProperties& values) override
    {
        CFilterPropertiesAdapter inner(&values);
        inner.SetWindow(kParamsKind, InnerParamsOffset(), m_inner.GetInputParamsInfo().GetCount());
        m_inner.ApplyInputValues(inner);
        UpdateMatrixState(values.GetParamsValues(), 0);
    }

    const IProcessInfo* GetDefaultIOConfiguration() const override { return m_inner.GetDefaultIOConfiguration(); }
    const IIOConfiguration* GetCurrentIOConfiguration() const override { return m_inner.GetCurrentIOConfiguration(); }
    std::int32_t GetTailSize() const override { return m_inner.GetTailSize(); }
    std::int32_t GetLatency() const override { return m_inner.GetLatency(); }
    bool NeedsProcessing(const CFilterProcessData& block) override { return m_inner.NeedsProcessing(block); }

    // The caller's inputs are never written: the inner filter reads encoded copies.
    bool Process(const CFilterProcessData& block) override
    {
        PrefetchInner();
        const int inputCount = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        const int outputCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;
        if (inputCount < m_currentInputs || outputCount < m_currentOutputs)
            return false;

        const int n = std::max(block.sampleCount, 0);
        CFilterProcessData inner = block;
        inner.inputs = &m_work;
        // However the block ends, an in-place hand-over begun for it ends with it.
        struct CEndInPlace
        {
            TMidSideFromStereoFilterBase& filter;
            ~CEndInPlace() { filter.EndInnerInPlace(); }
        } endInPlace{*this};
        const bool encodes = HasInnerChannels(true) && block.inputs != nullptr;
        // An inner filter that takes its two channels in place gets the encoding written straight into its
        // own buffers, and sees them as its inputs; the work streams are then left as they are. Not offline: an
        // offline block may wait inside the inner filter for a run of its worker, which takes the lock that an
        // in-place block holds until its end, and the two would wait for each other.
        float* targets[2] = {nullptr, nullptr};
        const bool inPlace =
            encodes && !block.offline && inputCount >= 2 && m_work.GetCount() == 2 && BeginInnerInPlace(n, targets);
        if (!inPlace)
            SizeWorkStreams(n);
        if (encodes) {
            int copied = 0;
            if (inputCount >= 2 && m_work.GetCount() >= 2) {
                if (inPlace) {
                    Encode(*block.inputs, n, block.valueChanges, targets[0], targets[1]);
                    CommitInnerInPlace();
                    for (int c = 0; c < 2; ++c)
                        m_inPlaceViews[c] = CAudioStream(targets[c], n, 0, 1);
                    inner.inputs = &m_inPlaceStreams;
                } else {
                    Encode(*block.inputs, n, block.valueChanges, m_work.Get(0).GetData(), m_work.Get(1).GetData());
                }
                copied = 2;
            }
            for (int c = copied; c < std::min(inputCount, m_work.GetCount()); ++c)
                CAudioStream::CopyTo(block.inputs->Get(c), m_work.Get(c), n);
        }

        inner.valueChanges = InnerChanges(block.valueChanges);
        const bool result = m_inner.Process(inner);

        if (HasInnerChannels(false) && outputCount >= 2)
            Decode(*block.outputs, n, block.valueChanges);
        return result;
    }
    // Silent input needs no encoding; the outputs are still decoded.
    bool ProcessSilentInput(const CFilterProcessData& block) override
    {
        const int outputCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;
        if (outputCount < m_currentOutputs)
            return false;
        CFilterProcessData inner = block;
        inner.valueChanges = InnerChanges(block.valueChanges);
        const bool result = m_inner.ProcessSilentInput(inner);
        if (HasInnerChannels(false) && outputCount >= 2)
            Decode(*block.outputs, std::max(block.sampleCount, 0), block.valueChanges);
        else if (block.valueChanges != nullptr && block.valueChanges->GetEndValues() != nullptr)
            // Nothing decoded: the matrix still takes the block's values, which no later block hands over again.
            UpdateMatrixState(block.valueChanges->GetEndValues()->GetParamsValues(), 0);
        return result;
    }
    void CompleteInit() override { m_inner.CompleteInit(); }
    void ResetState() override { m_inner.ResetState(); }

    bool HandlesBypass() const override { return m_inner.HandlesBypass(); }
    void SetBypassed(bool bypassed) override { m_inner.SetBypassed(bypassed); }
    bool MixesDryInput() const override { return m_inner.MixesDryInput(); }
    bool PassesMIDIWhenBypassed() const override { return m_inner.PassesMIDIWhenBypassed(); }
    Serialization::ISerializable* GetDSPStateObject() override { return m_inner.GetDSPStateObject(); }
    int ProcessesOutputsInAudioThread() const override { return m_inner.ProcessesOutputsInAudioThread(); }
    void UpdateOutputsInAudioThread() override { m_inner.UpdateOutputsInAudioThread(); }
    void Reset() override { m_inner.Reset(); }
    IOutputDataSync* GetOutputDataSync() override { return m_inner.GetOutputDataSync(); }
    void UpdateOutputValues() override { m_inner.UpdateOutputValues(); }
    void UpdateOutputCurves() override { m_inner.UpdateOutputCurves(); }
    bool HasOutputsPending() const override { return m_inner.HasOutputsPending(); }

    // Descriptions are relabelled; the values are the inner filter's.
    const IConstParamsInfo& GetOutputParamsInfo() const override { return m_lists.outputParams; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override
    {
        return m_inner.GetOutputParamsValues();
    }
    const IConstParamsInfo& GetSecondaryParamsInfo() const override { return m_lists.secondaryParams; }
    const Containers::IConstValueVector<double>& GetSecondaryParamsValues() const override
    {
        return m_inner.GetSecondaryParamsValues();
    }
    const IConstStringsInfo& GetOutputStringsInfo() const override { return m_lists.outputStrings; }
    const Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_inner.GetOutputStringsValues();
    }
    Containers::IVector<Core::IDirty>& GetOutputStringsDirty() override { return m_inner.GetOutputStringsDirty(); }
    const IConstCurvesInfo& GetOutputCurvesInfo() const override { return m_lists.outputCurves; }
    const Containers::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_inner.GetOutputCurvesValues();
    }
    Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override { return m_inner.GetOutputCurvesDirty(); }
    const IConstSurfacesInfo& GetOutputSurfacesInfo() const override { return m_lists.outputSurfaces; }
    const Containers::IConstValueVector<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override
    {
        return m_inner.GetOutputSurfacesValues();
    }
    Containers::IVector<Core::IDirty>& GetOutputSurfacesDirty() override { return m_inner.GetOutputSurfacesDirty(); }
    const IConstCustomPropertiesInfo& GetOutputCustomPropertiesInfo() const override
    {
        return m_lists.outputCustomProperties;
    }
    const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const override
    {
        return m_inner.GetOutputCustomPropertiesValues();
    }
    Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirty() override
    {
        return m_inner.GetOutputCustomPropertiesDirty();
    }

    void* GetExtraInfo() override { return m_inner.GetExtraInfo(); }
    std::int32_t GetExtraIndex() const override { return m_inner.GetExtraIndex(); }

    S& GetInnerFilter() { return m_inner; }
    const S& GetInnerFilter() const { return m_inner; }
    std::int32_t GetModeParameterIndex() const { return m_modeParameterIndex; }
    const Containers::IConstVector<IAudioStream>& GetWorkStreams() const { return m_work; }
    double GetMatrixState(int element) const { return m_matrix[element]; }

protected:
    DataModel::Objects::CParamInfo& GetOwnParameter() { return m_ownParams.GetElement(0); }
    double* GetMatrix() { return m_matrix; }

private:
    template <typename E, typename I>
    using TInfos = TStereoToMidSideInfo<E, I>;
    using CParamsInfos = TInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
    using CStringsInfos = TInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
    using CCurvesInfos = TInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
    using CSurfacesInfos = TInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
    using CCustomPropertiesInfos =
        TInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>;

    // The eleven relabelled lists, in the order of the filter interface.
    struct CLists
    {
        CLists(const S& inner, const char* left, const char* right)
            : inputParams(inner.GetInputParamsInfo(), left, right),
              inputStrings(inner.GetInputStringsInfo(), left, right),
              inputCurves(inner.GetInputCurvesInfo(), left, right),
              inputSurfaces(inner.GetInputSurfacesInfo(), left, right),
              inputCustomProperties(inner.GetInputCustomPropertiesInfo(), left, right),
              outputParams(inner.GetOutputParamsInfo(), left, right),
              secondaryParams(inner.GetSecondaryParamsInfo(), left, right),
              outputStrings(inner.GetOutputStringsInfo(), left, right),
              outputCurves(inner.GetOutputCurvesInfo(), left, right),
              outputSurfaces(inner.GetOutputSurfacesInfo(), left, right),
              outputCustomProperties(inner.GetOutputCustomPropertiesInfo(), left, right)
        {
        }

        CParamsInfos inputParams;
        CStringsInfos inputStrings;
        CCurvesInfos inputCurves;
        CSurfacesInfos inputSurfaces;
        CCustomPropertiesInfos inputCustomProperties;
        CParamsInfos outputParams;
        CParamsInfos secondaryParams;
        CStringsInfos outputStrings;
        CCurvesInfos outputCurves;
        CSurfacesInfos outputSurfaces;
        CCustomPropertiesInfos outputCustomProperties;
    };

    using CWorkStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;

    void Construct()
    {
        m_modeParameterIndex = 0;
        if (m_modeParameterLast) {
            m_inputParams.Swap();
            m_modeParameterIndex = m_inputParams.GetCount() - 1;
        }
        const IProcessInfo* configuration = m_inner.GetDefaultIOConfiguration();
        m_work.Resize(configuration != nullptr ? configuration->GetInputs().GetCount() : 0);
        m_innerHasInputs = configuration != nullptr && configuration->GetInputs().GetCount() > 0;
        m_innerHasOutputs = configuration != nullptr && configuration->GetOutputs().GetCount() > 0;
        CountCurrentChannels();
        // The mode parameter's default, L-R.
        m_matrix[0] = -1.0;
        m_matrix[1] = m_matrix[2] = 0.0;
        // Room for the steps the window may carry, so that binding a block allocates nothing.
        m_changesView.Reserve(kMaxRampOrder);
    }

    int InnerParamsOffset() const { return m_modeParameterLast ? 0 : 1; }

    bool HasInnerChannels(bool inputs) const { return inputs ? m_innerHasInputs : m_innerHasOutputs; }
    // The inner filter's configurations change only when it is built or prepared: every block reads what
    // they said then, not the configurations behind a chain of calls.
    void CountCurrentChannels()
    {
        const IIOConfiguration* current = m_inner.GetCurrentIOConfiguration();
        m_currentInputs = current != nullptr ? current->GetInputs().GetCount() : 0;
        m_currentOutputs = current != nullptr ? current->GetOutputs().GetCount() : 0;
    }

    void SizeWorkStreams(int samples)
    {
        for (int c = 0; c < m_work.GetCount(); ++c)
            m_work.GetElement(c).SetCount(samples);
    }

    const IConstFilterPropertiesVariations* InnerChanges(const IConstFilterPropertiesVariations* changes)
    {
        if (changes == nullptr)
            return nullptr;
        m_changesView.Bind(changes);
        m_changesView.SetWindow(kParamsKind, InnerParamsOffset(), m_inner.GetInputParamsInfo().GetCount());
        m_changesView.SetWindow(kStringsKind, 0, m_inner.GetInputStringsInfo().GetCount());
        m_changesView.SetWindow(kCurvesKind, 0, m_inner.GetInputCurvesInfo().GetCount());
        m_changesView.SetWindow(kSurfacesKind, 0, m_inner.GetInputSurfacesInfo().GetCount());
        m_changesView.SetWindow(kCustomPropertiesKind, 0, m_inner.GetInputCustomPropertiesInfo().GetCount());
        return &m_changesView;
    }

    // Sets the matrix to the block's start and returns the ramp order (bounded by the matrix state).
    int StartRamp(const IConstFilterPropertiesVariations* changes)
    {
        if (changes == nullptr)
            return 0;
        if (const IConstFilterProperties* start = changes->GetStartValues())
            UpdateMatrixState(start->GetParamsValues(), 0);
        const IConstSteps& steps = changes->GetVariations(kParamsKind);
        const int order = std::min(steps.GetCount(), kMaxRampOrder);
        for (int i = 0; i < order; ++i)
            UpdateMatrixState(steps.Get(i), i + 1);
        return order;
    }

    // Zero and denormal coefficients (all exponent bits clear) become 0.
    float Coefficient() const
    {
        float l = static_cast<float>(m_matrix[0]);
        std::uint32_t bits;
        std::memcpy(&bits, &l, sizeof bits);
        return (bits & 0x7F800000u) == 0 ? 0.0f : l;
    }

    void AdvanceRamp(int order)
    {
        for (int k = order - 1; k >= 0; --k)
            m_matrix[k] += m_matrix[k + 1];
    }

    // Samples a stream holds for a block of n: a stream of stride 0 repeats its one sample.
    static int Readable(const IAudioStream& stream, int n)
    {
        return stream.GetStride() == 0 ? n : std::min(n, std::max(stream.GetSize(), 0));
    }

    // Compiled for the baseline vector unit and for the wide one; without fused multiply-adds both give the
    // same results to the bit.
    __attribute__((always_inline)) static void EncodePlain(const float* l, const float* r, float* w0, float* w1,
                                                           int count, float plus, float minus)
    {
        for (int i = 0; i < count; ++i) {
            const float L = l[i];
            const float R = r[i];
            w0[i] = (plus * R + minus * L) * 0.5f;
            w1[i] = (minus * R - plus * L) * 0.5f;
        }
    }
    __attribute__((target("avx2"))) static void EncodePlainWide(const float* l, const float* r, float* w0, float* w1,
                                                                int count, float plus, float minus)
    {
        EncodePlain(l, r, w0, w1, count, plus, minus);
    }

    // Asks for the lines of the inner filter's block state, when it can say which.
    void PrefetchInner() const
    {
        if constexpr (requires(const S& inner) { inner.PrefetchBlockState(); })
            m_inner.PrefetchBlockState();
    }
    // The inner filter's in-place hand-over of its two input channels, when it has one.
    bool BeginInnerInPlace(int n, float* (&targets)[2])
    {
        if constexpr (requires(S & inner, int count, float*(&to)[2]) { inner.BeginInputsInPlace(count, to); })
            return m_inner.BeginInputsInPlace(n, targets);
        return false;
    }
    void CommitInnerInPlace()
    {
        if constexpr (requires(S & inner) { inner.CommitInputsInPlace(); })
            m_inner.CommitInputsInPlace();
    }
    void EndInnerInPlace()
    {
        if constexpr (requires(S & inner) { inner.EndInputsInPlace(); })
            m_inner.EndInputsInPlace();
    }

    void Encode(const Containers::IConstVector<IAudioStream>& inputs, int n,
                const IConstFilterPropertiesVariations* changes, float* w0, float* w1)
    {
        const IAudioStream& left = inputs.Get(0);
        const IAudioStream& right = inputs.Get(1);
        const float* l = left.GetConstData();
        const float* r = right.GetConstData();
        const int ls = left.GetStride(), rs = right.GetStride();
        const int ln = l != nullptr ? Readable(left, n) : 0, rn = r != nullptr ? Readable(right, n) : 0;
        const int order = StartRamp(changes);
        int i = 0;
        if (order == 0 && ls == 1 && rs == 1) {
            // No ramp: one coefficient for the block, and a loop over plain arrays that vectorises, with
            // the same arithmetic as the general one.
            const float c = Coefficient();
            const int both = std::min(std::min(ln, rn), n);
            if (m_wideVectors)
                EncodePlainWide(l, r, w0, w1, both, 1.0f + c, 1.0f - c);
            else
                EncodePlain(l, r, w0, w1, both, 1.0f + c, 1.0f - c);
            i = std::max(both, 0);
        }
        for (; i < n; ++i) {
            const float c = Coefficient();
            const float L = i < ln ? l[i * ls] : 0.0f;
            const float R = i < rn ? r[i * rs] : 0.0f;
            w0[i] = ((1.0f + c) * R + (1.0f - c) * L) * 0.5f;
            w1[i] = ((1.0f - c) * R - (1.0f + c) * L) * 0.5f;
            AdvanceRamp(order);
        }
    }

    // In place: the exact inverse of the encoding for every coefficient.
    void Decode(Containers::IVector<IAudioStream>& outputs, int n, const IConstFilterPropertiesVariations* changes)
    {
        IAudioStream& first = outputs.Get(0);
        IAudioStream& second = outputs.Get(1);
        float* a = first.GetData();
        float* b = second.GetData();
        const int order = StartRamp(changes);
        if (a != nullptr && b != nullptr) {
            const int as = first.GetStride(), bs = second.GetStride();
            const int count = std::min(Readable(first, n), Readable(second, n));
            int i = 0;
            if (order == 0 && as == 1 && bs == 1) {
                // No ramp: the coefficient and its scale are the block's, and the loop over plain arrays
                // vectorises with the same arithmetic as the general one.
                const float c = Coefficient();
                const float m = 1.0f / (c * c + 1.0f);
                const float plus = 1.0f + c;
                const float minus = 1.0f - c;
                for (; i < count; ++i) {
                    const float x = a[i], y = b[i];
                    a[i] = (minus * x - plus * y) * m;
                    b[i] = (plus * x + minus * y) * m;
                }
            }
            for (; i < count; ++i) {
                const float c = Coefficient();
                const float m = 1.0f / (c * c + 1.0f);
                const float x = a[i * as], y = b[i * bs];
                a[i * as] = ((1.0f - c) * x - (1.0f + c) * y) * m;
                b[i * bs] = ((1.0f + c) * x + (1.0f - c) * y) * m;
                AdvanceRamp(order);
            }
        }
        if (changes != nullptr)
            if (const IConstFilterProperties* end = changes->GetEndValues())
                UpdateMatrixState(end->GetParamsValues(), 0);
    }

    std::int32_t m_modeParameterIndex = 0;
    S m_inner;
    // What a block reads follows the inner filter, ahead of the descriptions, which a block never reads.
    double m_matrix[kMaxRampOrder + 1] = {-1.0, 0.0, 0.0};
    bool m_innerHasInputs = false;
    bool m_innerHasOutputs = false;
    int m_currentInputs = 0;
    int m_currentOutputs = 0;
    // Asked once here: the process-wide answer lies on a page that nothing else of a block reads.
    bool m_wideVectors = HasWideVectors();
    CWorkStreams m_work;
    // The inner filter's own buffers of a block encoded in place, as its inputs.
    CAudioStream m_inPlaceViews[2];
    CAudioStreams m_inPlaceStreams{2, m_inPlaceViews, false};
    CLists m_lists;
    // Before the mux that points at it: taking its interface needs the object built.
    CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                               Containers::IConstVector<DataModel::Objects::IConstParamInfo>>
        m_ownParams;
    Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> m_inputParams;
    CFilterPropertiesVariationsAdapter m_changesView;
    bool m_modeParameterLast;
};

// "Stereo Mode" 0 (L-R) gives the coefficient -1: the inner filter gets left and right unchanged;
// 1 (M-S) gives 0: it gets (L + R) / 2 and (R - L) / 2.
template <typename S>
class TMSLRFromStereoFilter : public TMidSideFromStereoFilterBase<S>
{
    using Base = TMidSideFromStereoFilterBase<S>;

public:
    explicit TMSLRFromStereoFilter(bool modeParameterLast = false) : Base("(1)", "(2)", modeParameterLast)
    {
        DescribeMode();
    }
    TMSLRFromStereoFilter(const TMSLRFromStereoFilter& other) : Base(other) { DescribeMode(); }

    IFilter* Clone() const override { return new TMSLRFromStereoFilter(*this); }

    void UpdateMatrixState(const Containers::IConstValueVector<double>& values, int order) override
    {
        const int index = this->GetModeParameterIndex();
        if (order < 0 || order > Base::kMaxRampOrder || index >= values.GetCount())
            return;
        const double v = values.GetValue(index);
        this->GetMatrix()[order] = order == 0 ? v - 1.0 : v;
    }

private:
    void DescribeMode()
    {
        this->GetOwnParameter() = DataModel::Objects::CParamInfo(
            0, 0, 1, 0, "Stereo Mode", "", "Left-Right or Mid-Side", new DataModel::Objects::CEnumToText("L-R;M-S", 0));
    }
};

} // namespace Tessik::Audio::DSP
