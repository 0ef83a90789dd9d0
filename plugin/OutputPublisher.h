// The publication of the filter's outputs to other threads: the secondary parameters and the capture
// objects of its string, curve, surface and custom-property outputs, which take the flagged values under
// the output lock and announce them once it is free again.
#pragma once

#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/proxies/MTCaptureObjects.h"
#include "dsp/Filter.h"
#include "plugin/MTCaptureObjectFactory.h"

#include <utility>
#include <vector>

namespace Tessik::Audio::Plugin {

class COutputPublisher
{
public:
    using CSecondaryParams =
        CoreUtilities::TDynamicCollection<DataModel::Objects::CMTCaptureParam, DataModel::Objects::TICaptureParam,
                                          Containers::IVector<DataModel::Objects::TICaptureParam>,
                                          Core::TNCDynamicVector<DataModel::Objects::CMTCaptureParam>>;

    // The filter must outlive every publication.
    explicit COutputPublisher(DSP::IFilter& filter);
    COutputPublisher(const COutputPublisher&) = delete;
    COutputPublisher& operator=(const COutputPublisher&) = delete;

    // False when the output lock was busy (never when force waits for it).
    bool Publish(bool force);
    // A publication that may find the lock busy: the next RetryPending tries again.
    void PublishOrRetryLater() { m_pending = !Publish(false); }
    void RetryPending()
    {
        if (m_pending)
            m_pending = !Publish(false);
    }
    // Held while the filter prepares or suspends, so that no publication reads it meanwhile.
    System::CCriticalSection& GetLock() { return m_lock; }

    CSecondaryParams& GetSecondaryParams() { return m_secondaryParams; }
    CStringOutputFactories& GetStrings() { return m_strings; }
    CCurveOutputFactories& GetCurves() { return m_curves; }
    CSurfaceOutputFactories& GetSurfaces() { return m_surfaces; }
    CCustomPropertyOutputFactories& GetCustomProperties() { return m_customProperties; }

private:
    bool HasItems() const;

    DSP::IFilter& m_filter;
    System::CCriticalSection m_lock;
    bool m_pending = false;
    CSecondaryParams m_secondaryParams;
    CStringOutputFactories m_strings;
    CCurveOutputFactories m_curves;
    CSurfaceOutputFactories m_surfaces;
    CCustomPropertyOutputFactories m_customProperties;
    // The output events to raise after a publication; room reserved at construction.
    std::vector<std::pair<int, int>> m_changed;
};

} // namespace Tessik::Audio::Plugin
