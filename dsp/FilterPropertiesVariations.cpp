/*
 * Turns the difference between two value sets into per-sample steps for one block and shows
 * windows of the result to an inner filter. New values are written and flagged in the end set,
 * ComputeVariations derives the steps from those flags, and Commit brings the start set up to date
 * and swaps the two. Commit clears the flags and empties the step lists, so the steps must be
 * computed and used before it. The adapter copies no values: it holds pointers into its source and
 * has to be bound again once the source has swapped its sets.
 */
#include "dsp/FilterPropertiesVariations.h"

#include "dsp/Filter.h"

#include <cmath>
#include <utility>

namespace Tessik::Audio::DSP {

namespace {

bool IsKnownKind(int kind)
{
    return kind >= 0 && kind < kValueKindsCount;
}

// A limit from skin metadata in either sign; 0 and non-finite limits mean no limit.
bool LimitOf(const Containers::IConstValueVector<double>* limits, int index, double& limit)
{
    // A limit list may be shorter than the parameter list; parameters past its end are unlimited.
    if (limits == nullptr || index >= limits->GetCount())
        return false;
    // The result is a magnitude, so -0.5 and 0.5 both give 0.5. NaN passes the test against 0 and
    // is rejected by isfinite.
    limit = std::fabs(limits->GetValue(index));
    return limit != 0 && std::isfinite(limit);
}

int InputCount(const IFilter& filter, int kind)
{
    switch (kind) {
    case kParamsKind:
        return filter.GetInputParamsInfo().GetCount();
    case kStringsKind:
        return filter.GetInputStringsInfo().GetCount();
    case kCurvesKind:
        return filter.GetInputCurvesInfo().GetCount();
    case kSurfacesKind:
        return filter.GetInputSurfacesInfo().GetCount();
    // PrepareSteps passes only the five known kinds, so what is left here is the custom
    // properties.
    default:
        return filter.GetInputCustomPropertiesInfo().GetCount();
    }
}

} // namespace

// The pointers refer to members of this same object, which is why it cannot be copied.
CFilterPropertiesVariations::CFilterPropertiesVariations() : m_start(&m_a), m_end(&m_b)
{
}

const IConstSteps& CFilterPropertiesVariations::GetVariations(int kind) const
{
    // An unknown kind gets a list that stays empty, which reads as no change.
    return IsKnownKind(kind) ? m_steps[kind] : m_noSteps;
}

void CFilterPropertiesVariations::Prepare(const IFilter& filter, int steps)
{
    m_a.ResizeToFilter(filter);
    m_b.ResizeToFilter(filter);
    PrepareSteps(filter, steps);
}

void CFilterPropertiesVariations::PrepareSteps(const IFilter& filter, int steps)
{
    for (int kind = 0; kind < kValueKindsCount; ++kind) {
        CSteps& list = m_steps[kind];
        // Setting the count is what creates the room; a request for 0 steps still gives one, since
        // SingleStep needs it.
        list.SetCount(steps > 1 ? steps : 1);
        const int count = InputCount(filter, kind);
        // Runs over the room, not the count: an earlier call may have left more steps than are
        // asked for now, and those must fit the new filter too.
        for (int i = 0; i < list.GetRoom(); ++i)
            list.At(i).Resize(count);
        list.SetCount(0);
    }
}

CDynamicParamsValues& CFilterPropertiesVariations::SingleStep(int kind, int count)
{
    CSteps& list = m_steps[kind];
    // The step still holds the numbers of an earlier block, so the callers write every entry,
    // zeros included.
    list.SetCount(1);
    CDynamicParamsValues& step = list.At(0);
    // Prepared to this count; resizing only happens when the caller skipped Prepare.
    if (step.GetCount() != count)
        step.Resize(count);
    return step;
}

void CFilterPropertiesVariations::ComputeVariations(int n, const Containers::IConstValueVector<double>* largestIncrease,
                                                    const Containers::IConstValueVector<double>* largestDecrease)
{
    // A block of no samples gets rate 0 instead of a division by zero, so all its steps are 0.
    const double rate = n != 0 ? 1.0 / n : 0.0;
    ComputeParamSteps(n, rate, largestIncrease, largestDecrease);
    for (int kind = kStringsKind; kind < kValueKindsCount; ++kind)
        ComputeItemSteps(kind, rate);
}

void CFilterPropertiesVariations::ComputeParamSteps(int n, double rate,
                                                    const Containers::IConstValueVector<double>* largestIncrease,
                                                    const Containers::IConstValueVector<double>* largestDecrease)
{
    const IConstDirtyFlags& flags = m_end->GetDirty(kParamsKind);
    const Containers::IConstValueVector<double>& start = m_start->GetParamsValues();
    Containers::IValueVector<double>& end = m_end->GetParamsValues();
    CDynamicParamsValues& step = SingleStep(kParamsKind, flags.GetCount());
    bool any = false;
    for (int i = 0; i < flags.GetCount(); ++i) {
        // Unflagged entries, and those the start set does not have, get an explicit 0 to overwrite
        // what the last block left.
        if (!flags.Get(i).IsDirty() || i >= start.GetCount()) {
            step.SetValue(i, 0);
            continue;
        }
        // The flag counts, not the size of the change: a parameter flagged with an equal value
        // keeps the step list alive with a slope of 0.
        any = true;
        const double from = start.GetValue(i);
        double slope = (end.GetValue(i) - from) * rate;
        double limit = 0;
        bool limited = false;
        // For example, 0 to 1 over 4 samples is a slope of 0.25; a limit of 0.1 lowers it to 0.1,
        // and the end value becomes 0.4.
        if (slope > 0 && LimitOf(largestIncrease, i, limit) && limit < slope) {
            slope = limit;
            limited = true;
        } else if (slope < 0 && LimitOf(largestDecrease, i, limit) && limit < -slope) {
            // The limit has no sign, so a falling slope takes it negated: -0.25 under a limit of
            // 0.1 becomes -0.1.
            slope = -limit;
            limited = true;
        }
        step.SetValue(i, slope);
        // The rest of the change is carried into later blocks: the model still differs from the end
        // value, so the next block flags the parameter again.
        if (limited)
            end.SetValue(i, from + n * slope);
    }
    // An empty list tells the filter that no parameter changes, so it need not look through a step
    // of zeros.
    if (!any)
        m_steps[kParamsKind].SetCount(0);
}

void CFilterPropertiesVariations::ComputeItemSteps(int kind, double rate)
{
    const IConstDirtyFlags& flags = m_end->GetDirty(kind);
    CDynamicParamsValues& step = SingleStep(kind, flags.GetCount());
    bool any = false;
    for (int i = 0; i < flags.GetCount(); ++i) {
        const bool dirty = flags.Get(i).IsDirty();
        // An item cannot be ramped, so the entry carries the cross-fade rate: 0.25 in a block of 4
        // samples, adding up to 1 at its end.
        step.SetValue(i, dirty ? rate : 0.0);
        any |= dirty;
    }
    if (!any)
        m_steps[kind].SetCount(0);
}

void CFilterPropertiesVariations::Commit(bool clearBoth)
{
    // The start set takes every changed entry and, after the swap, serves as the next end set: both
    // sets then hold the committed values.
    m_start->AssignChanged(*m_end);
    std::swap(m_start, m_end);
    // Without clearBoth the new start set, which was the end set until now, keeps the flags of the
    // block just committed.
    if (clearBoth)
        m_start->ClearDirty();
    // AssignChanged flagged the entries it copied into this set; left standing, they would count
    // as changes in the next block.
    m_end->ClearDirty();
    for (CSteps& list : m_steps)
        list.SetCount(0);
}

void CFilterPropertiesVariations::ReleaseItems()
{
    // After a Commit both sets can share an item, so it is let go only when both have dropped it.
    m_a.ReleaseItems();
    m_b.ReleaseItems();
}

CFilterPropertiesVariationsAdapter::CFilterPropertiesVariationsAdapter()
{
    Reserve(2);
}

void CFilterPropertiesVariationsAdapter::Reserve(int steps)
{
    for (CStepWindows& list : m_steps)
        list.Reserve(steps);
}

void CFilterPropertiesVariationsAdapter::Bind(const IConstFilterPropertiesVariations* source)
{
    // Set before the loop, because BindSteps reads the steps through m_source.
    m_source = source;
    m_startWindow.Bind(source != nullptr ? source->GetStartValues() : nullptr);
    m_endWindow.Bind(source != nullptr ? source->GetEndValues() : nullptr);
    for (int kind = 0; kind < kValueKindsCount; ++kind)
        BindSteps(kind, 0, -1);
}

int CFilterPropertiesVariationsAdapter::BindSteps(int kind, int offset, int count)
{
    CStepWindows& list = m_steps[kind];
    const IConstSteps* steps = m_source != nullptr ? &m_source->GetVariations(kind) : nullptr;
    const int stepCount = steps != nullptr ? steps->GetCount() : 0;
    // Allocates only when the source has more steps than were reserved.
    list.SetCount(stepCount);
    for (int j = 0; j < stepCount; ++j) {
        auto& window = list.At(j);
        window.SetSource(&steps->Get(j));
        window.SetOffset(offset);
        window.SetCount(count);
    }
    return stepCount;
}

void CFilterPropertiesVariationsAdapter::SetWindow(int kind, int offset, int count)
{
    // The kind indexes m_steps directly below, so an unknown one has to stop here.
    if (!IsKnownKind(kind))
        return;
    m_startWindow.SetWindow(kind, offset, count);
    m_endWindow.SetWindow(kind, offset, count);
    // Binding again from the source brings back steps that an earlier, narrower window had
    // dropped.
    int kept = BindSteps(kind, offset, count);
    if (offset != 0 || count != -1) {
        CStepWindows& list = m_steps[kind];
        // From the last step back: trailing steps with no change inside the window are dropped.
        while (kept > 0) {
            const auto& window = list.At(kept - 1);
            bool changes = false;
            for (int i = 0; i < window.GetCount() && !changes; ++i)
                changes = window.GetValue(i) != 0;
            if (changes)
                break;
            --kept;
        }
        list.SetCount(kept);
    }
}

const IConstFilterProperties* CFilterPropertiesVariationsAdapter::GetStartValues() const
{
    // A missing source set is passed on as null, not as an empty window.
    return m_startWindow.GetSource() != nullptr ? &m_startWindow : nullptr;
}

const IConstFilterProperties* CFilterPropertiesVariationsAdapter::GetEndValues() const
{
    return m_endWindow.GetSource() != nullptr ? &m_endWindow : nullptr;
}

const IConstSteps& CFilterPropertiesVariationsAdapter::GetVariations(int kind) const
{
    return IsKnownKind(kind) ? m_steps[kind] : m_noSteps;
}

} // namespace Tessik::Audio::DSP
