/*
 * Carries the filter's output values to readers on other threads in two ways. Secondary parameters
 * are copied on every publication, without the lock and without looking at flags. The strings,
 * curves, surfaces and custom properties go through factories that share one lock with Publish:
 * flagged values are adopted while it is held, and their listeners are notified after it is
 * released. The dirty flags carry the state between calls, so a publication that finds the lock
 * busy loses nothing.
 */
#include "plugin/OutputPublisher.h"

#include <algorithm>
#include <type_traits>

namespace Tessik::Audio::Plugin {

// Each lambda lets a factory fetch its current value from the filter by index. Strings are passed
// as the value itself and the other kinds by address, the same split AdoptChanged makes.
COutputPublisher::COutputPublisher(DSP::IFilter& filter)
    : m_filter(filter), m_secondaryParams(filter.GetSecondaryParamsInfo().GetCount()),
      m_strings(
          filter.GetOutputStringsInfo(), [f = &filter](int i) { return f->GetOutputStringsValues().GetValue(i); },
          &m_lock),
      m_curves(
          filter.GetOutputCurvesInfo(), [f = &filter](int i) { return &f->GetOutputCurvesValues().GetValue(i); },
          &m_lock),
      m_surfaces(
          filter.GetOutputSurfacesInfo(), [f = &filter](int i) { return &f->GetOutputSurfacesValues().GetValue(i); },
          &m_lock),
      m_customProperties(
          filter.GetOutputCustomPropertiesInfo(),
          [f = &filter](int i) { return &f->GetOutputCustomPropertiesValues().GetValue(i); }, &m_lock)
{
    // One publication adds at most one entry per output, so the sum is the upper bound: 2 strings,
    // 1 curve and 3 custom properties need room for 6.
    m_changed.reserve(static_cast<std::size_t>(m_strings.GetCount() + m_curves.GetCount() + m_surfaces.GetCount() +
                                               m_customProperties.GetCount()));
    // Until the first Publish, the secondary parameters read as their declared defaults.
    const DSP::IConstParamsInfo& secondary = filter.GetSecondaryParamsInfo();
    for (int i = 0; i < secondary.GetCount() && i < m_secondaryParams.GetCount(); ++i) {
        m_secondaryParams.GetElement(i).GetWritableInfo().CopyFrom(secondary.Get(i));
        m_secondaryParams.GetElement(i).SetValue(secondary.Get(i).GetDefault());
    }
}

// Secondary parameters don't count here, since they need neither the lock nor a notification.
bool COutputPublisher::HasItems() const
{
    return m_strings.GetCount() + m_curves.GetCount() + m_surfaces.GetCount() + m_customProperties.GetCount() > 0;
}

namespace {

// Gives each output factory whose filter value is flagged its new value; returns the factories to notify.
template <class Factories, class Values>
void AdoptChanged(int kind, Factories& factories, const Values& values, Containers::IVector<Core::IDirty>& flags,
                  std::vector<std::pair<int, int>>& changed)
{
    // The shorter of the two lists sets the range, so a factory without a flag is skipped: 4
    // factories with 3 flags visit indices 0 to 2.
    const int n = std::min(factories.GetCount(), flags.GetCount());
    for (int i = 0; i < n; ++i) {
        if (!flags.Get(i).IsDirty())
            continue;
        // The flag is lowered before the value is taken, so one raised again afterwards stays up
        // for the next publication.
        flags.Get(i).ClearDirty();
        auto& factory = factories.GetFactory(i);
        // Values that are already pointers go in as they are; others are passed by address.
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(values.GetValue(0))>>)
            factory.AdoptOutputValue(values.GetValue(i));
        else
            factory.AdoptOutputValue(&values.GetValue(i));
        changed.emplace_back(kind, i);
    }
}

} // namespace

bool COutputPublisher::Publish(bool force)
{
    // This runs before the lock is tried, so secondary parameters are fresh even when the result
    // is false.
    const Containers::IConstValueVector<double>& secondary = m_filter.GetSecondaryParamsValues();
    const int n = std::min(secondary.GetCount(), m_secondaryParams.GetCount());
    for (int i = 0; i < n; ++i)
        m_secondaryParams.GetElement(i).SetValue(secondary.GetValue(i));
    // With nothing to adopt there is nothing to retry, so true also clears a pending publication.
    if (!HasItems())
        return true;
    // Giving up here leaves the flags untouched, which is what lets RetryPending pick up the same
    // changes.
    if (force)
        m_lock.Lock();
    else if (!m_lock.TryLock())
        return false;
    // Must precede the reading of the flags, so that whatever it changes goes out in this
    // publication.
    m_filter.UpdateOutputCurves();
    // Room for every output was reserved at construction, so this never allocates.
    std::vector<std::pair<int, int>>& changed = m_changed;
    changed.clear();
    // A kind without factories has nothing to adopt: its values and flags are not even asked for.
    if (m_strings.GetCount() > 0)
        AdoptChanged(DSP::kStringsKind, m_strings, m_filter.GetOutputStringsValues(), m_filter.GetOutputStringsDirty(),
                     changed);
    if (m_curves.GetCount() > 0)
        AdoptChanged(DSP::kCurvesKind, m_curves, m_filter.GetOutputCurvesValues(), m_filter.GetOutputCurvesDirty(),
                     changed);
    if (m_surfaces.GetCount() > 0)
        AdoptChanged(DSP::kSurfacesKind, m_surfaces, m_filter.GetOutputSurfacesValues(),
                     m_filter.GetOutputSurfacesDirty(), changed);
    if (m_customProperties.GetCount() > 0)
        AdoptChanged(DSP::kCustomPropertiesKind, m_customProperties, m_filter.GetOutputCustomPropertiesValues(),
                     m_filter.GetOutputCustomPropertiesDirty(), changed);
    m_lock.Unlock();
    // The list is a member and is walked after the lock is free, so publications must not overlap
    // or be started from a listener. An entry of kCurvesKind and 2 notifies curve factory 2; a
    // further kind would need its own branch before the final else.
    for (const auto& [kind, index] : changed) {
        if (kind == DSP::kStringsKind)
            m_strings.GetFactory(index).NotifyValueChanged();
        else if (kind == DSP::kCurvesKind)
            m_curves.GetFactory(index).NotifyValueChanged();
        else if (kind == DSP::kSurfacesKind)
            m_surfaces.GetFactory(index).NotifyValueChanged();
        else
            m_customProperties.GetFactory(index).NotifyValueChanged();
    }
    return true;
}

} // namespace Tessik::Audio::Plugin
