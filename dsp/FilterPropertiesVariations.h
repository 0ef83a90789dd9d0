// The value changes of one block: the input values at its start and end and, per kind, the change per
// sample, so that a filter can ramp a parameter instead of jumping. CFilterPropertiesVariations is the
// plug-in core's hand-over object; the adapter shows a wrapped filter a window of it.
#pragma once

#include "core/Collections.h"
#include "core/ContainerAdapters.h"
#include "dsp/FilterProperties.h"

namespace Tessik::Audio::DSP {

using IConstSteps = Containers::IConstVector<Containers::IConstValueVector<double>>;

namespace Detail {

// A list of steps with a live count inside prepared room: emptying it and filling it again within the
// room allocates nothing and keeps each step's own storage.
template <typename E>
class TStepList : public virtual IConstSteps
{
public:
    int GetCount() const override { return m_count; }
    const Containers::IConstValueVector<double>& Get(int index) const override { return m_steps[index]; }

    int GetRoom() const { return m_steps.GetCount(); }
    void Reserve(int steps)
    {
        if (steps > m_steps.GetCount())
            m_steps.Resize(steps, false);
    }
    // Grows the room only past what was reserved.
    void SetCount(int count)
    {
        Reserve(count);
        m_count = count < 0 ? 0 : count;
    }
    E& At(int index) { return m_steps[index]; }

private:
    Core::TDynamicVector<E> m_steps;
    int m_count = 0;
};

} // namespace Detail

class IConstFilterPropertiesVariations
{
public:
    // Null when absent.
    virtual const IConstFilterProperties* GetStartValues() const = 0;
    // Its dirty flags show what changed in this block.
    virtual const IConstFilterProperties* GetEndValues() const = 0;
    // The steps of a kind (EValueKind): empty when nothing of that kind changes in the block. Parameters:
    // change per sample; other kinds: 1 / samples for the changed entries (a cross-fade rate), else 0.
    virtual const IConstSteps& GetVariations(int kind) const = 0;
    virtual ~IConstFilterPropertiesVariations() = default;
};

// All storage is sized by Prepare; ComputeVariations and Commit only move values within it, so they
// may run on the audio thread. The two sets trade roles at every Commit: take the start and end sets
// again for each block.
class CFilterPropertiesVariations : public virtual IConstFilterPropertiesVariations
{
public:
    CFilterPropertiesVariations();
    CFilterPropertiesVariations(const CFilterPropertiesVariations&) = delete;
    CFilterPropertiesVariations& operator=(const CFilterPropertiesVariations&) = delete;

    const IConstFilterProperties* GetStartValues() const override { return m_start; }
    const IConstFilterProperties* GetEndValues() const override { return m_end; }
    const IConstSteps& GetVariations(int kind) const override;

    CFilterProperties& GetStartSet() { return *m_start; }
    // Where new values are written.
    CFilterProperties& GetEndSet() { return *m_end; }

    // Both sets sized to the filter's inputs, room for steps steps per kind; the step lists empty.
    void Prepare(const IFilter& filter, int steps);
    // Both sets hold the filter's defaults; the start set keeps every flag, the end set none.
    void PrepareWithDefaults(const IFilter& filter, int steps);
    // The steps of a block of n samples. A parameter faster than its limit (change per sample; 0, NaN
    // or infinite: none) moves by the limit, and its end value is rewritten to where that reaches.
    void ComputeVariations(int n, const Containers::IConstValueVector<double>* largestIncrease,
                           const Containers::IConstValueVector<double>* largestDecrease);
    // The end values become the start values of the next block.
    void Commit(bool clearBoth);
    void ReleaseItems();

private:
    using CSteps = Detail::TStepList<CDynamicParamsValues>;

    // Room for steps steps (at least one) per kind, each sized to the kind's inputs; the lists empty.
    void PrepareSteps(const IFilter& filter, int steps);
    // The kind's list holds one step of count entries.
    CDynamicParamsValues& SingleStep(int kind, int count);
    void ComputeParamSteps(int n, double rate, const Containers::IConstValueVector<double>* largestIncrease,
                           const Containers::IConstValueVector<double>* largestDecrease);
    void ComputeItemSteps(int kind, double rate);

    CFilterProperties m_a;
    CFilterProperties m_b;
    CFilterProperties* m_start;
    CFilterProperties* m_end;
    CSteps m_steps[kValueKindsCount];
    CSteps m_noSteps;
};

// Start and end windows and per-kind step windows over a source's steps. Owns nothing.
class CFilterPropertiesVariationsAdapter : public virtual IConstFilterPropertiesVariations
{
public:
    // Room for two steps per kind, what the plug-in core prepares; Reserve gives more before processing.
    CFilterPropertiesVariationsAdapter();
    CFilterPropertiesVariationsAdapter(const CFilterPropertiesVariationsAdapter&) = delete;
    CFilterPropertiesVariationsAdapter& operator=(const CFilterPropertiesVariationsAdapter&) = delete;

    // Whole windows over the source; prepared room for the source's steps is kept across binds.
    void Bind(const IConstFilterPropertiesVariations* source);
    // A window over one kind. Outside the whole range, trailing steps that are zero inside the window are
    // dropped, so a wrapped filter sees no step for a kind none of whose entries in its window changed.
    void SetWindow(int kind, int offset, int count);
    void Reserve(int steps);

    const IConstFilterProperties* GetStartValues() const override;
    const IConstFilterProperties* GetEndValues() const override;
    const IConstSteps& GetVariations(int kind) const override;

private:
    using CStepWindows = Detail::TStepList<Containers::TConstValueVectorAdapter<double>>;

    // Points the kind's step windows at the source's steps with the window; returns how many there are.
    int BindSteps(int kind, int offset, int count);

    const IConstFilterPropertiesVariations* m_source = nullptr;
    CFilterPropertiesAdapter m_startWindow;
    CFilterPropertiesAdapter m_endWindow;
    CStepWindows m_steps[kValueKindsCount];
    CStepWindows m_noSteps;
};

} // namespace Tessik::Audio::DSP
