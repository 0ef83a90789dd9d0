/*
 * Gathers host parameter values and changed capture items into one pending set and passes it on by
 * two routes. HandOver only tries the lock and returns the variations for the coming block;
 * HandOverIdle waits for the lock and applies the set to the filter directly. Both collect through
 * CollectPendingValues, which skips the host parameters while their change count stands still.
 * Trigger latches, notified when a parameter changes, feed short presses into that same
 * collection. Restart derives the slopes and drops the progress flags, so everything is handed
 * over anew.
 */
#include "plugin/InputHandOver.h"

#include "datamodel/MetadataItems.h"

#include <algorithm>
#include <cmath>

namespace Tessik::Audio::Plugin {

namespace {

// The parameter type of a trigger.
constexpr int kTwoValued = 3;

// Item hand-over of one kind, with the hand-over lock held: each changed factory's current item goes into
// the pending set.
template <class T, class IInfo, class CInfo>
bool HandOverItems(TMTRefCountCaptureObjectFactories<T, IInfo, CInfo>& factories,
                   Containers::IValueVector<Core::IRefCountItem<T>*>& values, Containers::IVector<Core::IDirty>& flags)
{
    bool changed = false;
    // Only the range common to both is visited: with three factories and two values the third
    // factory is not asked.
    const int n = std::min(factories.GetCount(), values.GetCount());
    for (int i = 0; i < n; ++i) {
        auto& factory = factories.GetFactory(i);
        Core::RefCountItemPtr<T> slot;
        if (!factory.HandOver(slot))
            continue;
        values.SetValue(i, factory.GetCurrentItem());
        if (i < flags.GetCount())
            flags.Get(i).SetDirty();
        changed = true;
    }
    return changed;
}

void FlagAll(Containers::IVector<Core::IDirty>& flags)
{
    for (int i = 0; i < flags.GetCount(); ++i)
        flags.Get(i).SetDirty();
}

} // namespace

// Each factory group receives the address of m_lock, so the lock stays declared ahead of them: it
// is constructed before and destroyed after them. The slope arrays are indexed like the filter's
// input parameters.
CInputHandOver::CInputHandOver(DSP::IFilter& filter)
    : m_filter(filter), m_strings(filter.GetInputStringsInfo(), &m_lock),
      m_curves(filter.GetInputCurvesInfo(), &m_lock), m_surfaces(filter.GetInputSurfacesInfo(), &m_lock),
      m_customProperties(filter.GetInputCustomPropertiesInfo(), &m_lock)
{
    const int filterInputs = filter.GetInputParamsInfo().GetCount();
    m_maxSlopes.Resize(filterInputs);
    m_minSlopes.Resize(filterInputs);
    m_variations.Prepare(filter, 2);
}

void CInputHandOver::CTriggerLatch::Notify()
{
    const double value = m_input.GetValue();
    if (value == m_handedOver.load() || !std::isnan(m_latched.load()))
        return;
    // The exchange compares bit patterns, so a stored kNone matches here although NaN == NaN is
    // false. If another notification latched first, the exchange fails and the earlier value
    // stays.
    double none = kNone;
    // Only the first change is kept: its release, before any block took it, must not replace it.
    m_latched.compare_exchange_strong(none, value);
}

void CInputHandOver::ConnectHostInputs(IHostParams* inputs)
{
    // Listeners are removed before the latches are destroyed; a later notification would otherwise
    // reach a freed object.
    for (const auto& trigger : m_triggers)
        trigger->GetInput().GetValueChangedEvent().RemoveListener(trigger.get());
    {
        Core::CLockGuard guard(m_lock);
        m_triggers.clear();
        m_hostInputs = inputs;
        m_hostInputsCurrent = false;
        // "Bypass" is host input 0 and no input of the filter.
        for (int k = 1; inputs != nullptr && k < inputs->GetCount(); ++k)
            if (inputs->Get(k).GetInfo().GetType() == kTwoValued)
                m_triggers.push_back(std::make_unique<CTriggerLatch>(inputs->Get(k), k - 1));
    }
    for (const auto& trigger : m_triggers)
        trigger->GetInput().GetValueChangedEvent().AddListener(trigger.get());
}

void CInputHandOver::SetHostInputsChangeCount(const std::atomic<std::uint32_t>* count)
{
    Core::CLockGuard guard(m_lock);
    m_hostInputsChanges = count;
    m_hostInputsCurrent = false;
}

bool CInputHandOver::CollectPendingValues()
{
    DSP::CFilterProperties& pending = m_variations.GetEndSet();
    bool changed = false;
    // Read before the values: a change after this reading raises the count again.
    const std::uint32_t changes =
        m_hostInputsChanges != nullptr ? m_hostInputsChanges->load(std::memory_order_acquire) : 0;
    // Without a change count m_hostInputsCurrent never becomes true, so the inputs are read on
    // every collection.
    if (m_hostInputs != nullptr && (!m_hostInputsCurrent || changes != m_hostInputsSeen)) {
        Containers::IValueVector<double>& values = pending.GetParamsValues();
        Containers::IVector<Core::IDirty>& flags = pending.GetDirty(DSP::kParamsKind);
        // The bypass parameter is left out of the count. An empty host list gives n = -1, and then
        // neither the values nor the triggers are touched.
        const int n = std::min(values.GetCount(), m_hostInputs->GetCount() - 1);
        // A NaN never equals what was handed over: it is read again on every block, as it always was.
        bool comparable = true;
        for (int i = 0; i < n; ++i) {
            const double v = m_hostInputs->Get(i + 1).GetValue();
            if (v != values.GetValue(i)) {
                values.SetValue(i, v);
                flags.Get(i).SetDirty();
                changed = true;
                comparable = comparable && !std::isnan(v);
            }
        }
        m_hostInputsSeen = changes;
        m_hostInputsCurrent = m_hostInputsChanges != nullptr && comparable;
        for (const auto& trigger : m_triggers) {
            const int i = trigger->GetIndex();
            if (i >= n)
                continue;
            // Example: 0 was handed over, then the input goes to 1 and back to 0 between blocks.
            // The loop above reads 0, the latch yields 1, and 1 goes into the pending set. The
            // next collection reads 0 again and hands over the release.
            const double latched = trigger->Take();
            if (!std::isnan(latched) && latched != values.GetValue(i)) {
                values.SetValue(i, latched);
                flags.Get(i).SetDirty();
                changed = true;
                // The next block reads the value as it stands again.
                m_hostInputsCurrent = false;
            }
            trigger->SetHandedOver(values.GetValue(i));
        }
    }
    // Kinds without factories hand nothing over: their pending values and flags are left untouched.
    if (m_strings.GetCount() > 0)
        changed |= HandOverItems(m_strings, pending.GetStringsValues(), pending.GetDirty(DSP::kStringsKind));
    if (m_curves.GetCount() > 0)
        changed |= HandOverItems(m_curves, pending.GetCurvesValues(), pending.GetDirty(DSP::kCurvesKind));
    if (m_surfaces.GetCount() > 0)
        changed |= HandOverItems(m_surfaces, pending.GetSurfacesValues(), pending.GetDirty(DSP::kSurfacesKind));
    if (m_customProperties.GetCount() > 0)
        changed |= HandOverItems(m_customProperties, pending.GetCustomPropertiesValues(),
                                 pending.GetDirty(DSP::kCustomPropertiesKind));
    // Until an idle hand-over has completed, all flags are raised and the result is true even if
    // no value differs.
    if (!m_fullHandOver) {
        for (int kind = 0; kind < DSP::kValueKindsCount; ++kind)
            FlagAll(pending.GetDirty(kind));
        return true;
    }
    return changed;
}

DSP::CFilterPropertiesVariations* CInputHandOver::HandOver(int blockLength)
{
    DSP::CFilterPropertiesVariations* result = nullptr;
    if (m_lock.TryLock()) {
        // When the lock is busy nothing is consumed: latches and the seen count stay as they are,
        // so a later block picks the changes up.
        if (CollectPendingValues()) {
            // Slopes need a preceding block to start from; the first one after a restart commits
            // its values without computing variations.
            if (m_previousBlockSeen) {
                m_variations.GetStartSet().ClearDirty();
                m_variations.ComputeVariations(blockLength, &m_maxSlopes, &m_minSlopes);
            } else {
                m_variations.Commit(false);
            }
            result = &m_variations;
        }
        ResetFilterIfRequested();
        m_lock.Unlock();
    }
    // Counts even when the lock was busy, but a block of length zero does not.
    m_previousBlockSeen = m_previousBlockSeen || blockLength > 0;
    return result;
}

void CInputHandOver::ResetFilterIfRequested()
{
    if (m_resetPending) {
        m_filter.Reset();
        m_resetPending = false;
    }
}

void CInputHandOver::HandOverIdle()
{
    {
        Core::CLockGuard guard(m_lock);
        const bool collected = CollectPendingValues();
        // The reset comes before the values are applied, so they land on the state the reset
        // leaves.
        ResetFilterIfRequested();
        if (collected) {
            m_fullHandOver = true;
            m_filter.ApplyInputValues(m_variations.GetEndSet());
        }
    }
    m_variations.Commit(true);
}

void CInputHandOver::Restart(double sampleRate)
{
    if (sampleRate > 0.0) {
        const DSP::IConstParamsInfo& inputs = m_filter.GetInputParamsInfo();
        for (int i = 0; i < inputs.GetCount() && i < m_maxSlopes.GetCount(); ++i) {
            double maxSlope = 0.0;
            double minSlope = 0.0;
            const Runtime::IClonableNamedObjectsFactory* metadata = inputs.Get(i).GetMetadata();
            if (metadata != nullptr && DataModel::ReadMetadataNumber(metadata, "max_slope", maxSlope)) {
                // Converts a slope per second to one per sample: 48 at 48000 Hz becomes 0.001. It
                // serves both directions unless "min_slope" is given.
                maxSlope /= sampleRate;
                minSlope = maxSlope;
            } else {
                maxSlope = 0.0;
            }
            double lowest = 0.0;
            // The falling slope is stored with its sign flipped: -24 at 48000 Hz becomes 0.0005.
            if (metadata != nullptr && DataModel::ReadMetadataNumber(metadata, "min_slope", lowest))
                minSlope = -lowest / sampleRate;
            m_maxSlopes.SetValue(i, maxSlope);
            m_minSlopes.SetValue(i, minSlope);
        }
    }
    // Must precede HandOverIdle: with this flag down the collection reports a change, so the
    // filter receives the complete set.
    m_fullHandOver = false;
    m_previousBlockSeen = false;
    // The pending values were prepared afresh: every input is read again.
    m_hostInputsCurrent = false;
    HandOverIdle();
}

} // namespace Tessik::Audio::Plugin
