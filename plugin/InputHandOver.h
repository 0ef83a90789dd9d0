// The hand-over of input values to the filter: the host's input parameters and the capture objects of the
// filter's string, curve, surface and custom-property inputs go into the pending set under the hand-over
// lock, which the audio thread only tries, and become the variations of the next block.
#pragma once

#include "core/ContainerAdapters.h"
#include "core/CriticalSection.h"
#include "datamodel/CaptureParam.h"
#include "dsp/Filter.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/ParamsValues.h"
#include "plugin/MTCaptureObjectFactory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::Audio::Plugin {

using IHostParams = Containers::IVector<DataModel::Objects::TICaptureParam>;

class CInputHandOver
{
public:
    // The filter must outlive every hand-over.
    explicit CInputHandOver(DSP::IFilter& filter);
    CInputHandOver(const CInputHandOver&) = delete;
    CInputHandOver& operator=(const CInputHandOver&) = delete;

    // The host adapter's parameters, "Bypass" first; null while none are connected. Connecting follows their
    // value changes: null is connected before they go.
    void ConnectHostInputs(IHostParams* inputs);
    IHostParams* GetHostInputs() const { return m_hostInputs; }
    // A count that the host adapter raises on every change of an input parameter's value: while it stands
    // still the hand-over reads none of them.
    void SetHostInputsChangeCount(const std::atomic<std::uint32_t>* count);

    // The audio thread's hand-over: null when the lock was busy or nothing changed.
    DSP::CFilterPropertiesVariations* HandOver(int blockLength);
    // Outside the audio thread: the filter takes the pending values at once.
    void HandOverIdle();
    void Commit() { m_variations.Commit(true); }

    // Before a preparation of the filter: room for slots value changes in a block.
    void PrepareVariations(int slots) { m_variations.Prepare(m_filter, slots); }
    // After it: the slopes for sampleRate, then every input handed over again.
    void Restart(double sampleRate);
    // The filter state was read on another thread: the next hand-over resets the filter onto it.
    void RequestFilterReset() { m_resetPending = true; }
    bool IsFilterResetPending() const { return m_resetPending; }
    void ReleaseItems() { m_variations.ReleaseItems(); }

    // Guards the pending values; the input capture objects take it too.
    System::CCriticalSection& GetLock() { return m_lock; }
    // Audio thread, ahead of a block: the lines HandOver reads, asked for together.
    void PrefetchBlockState() const
    {
        __builtin_prefetch(&m_lock);
        __builtin_prefetch(&m_strings);
        __builtin_prefetch(&m_surfaces);
        __builtin_prefetch(&m_hostInputs);
        __builtin_prefetch(&m_variations);
    }
    CStringInputFactories& GetStrings() { return m_strings; }
    const CStringInputFactories& GetStrings() const { return m_strings; }
    CCurveInputFactories& GetCurves() { return m_curves; }
    const CCurveInputFactories& GetCurves() const { return m_curves; }
    CSurfaceInputFactories& GetSurfaces() { return m_surfaces; }
    const CSurfaceInputFactories& GetSurfaces() const { return m_surfaces; }
    CCustomPropertyInputFactories& GetCustomProperties() { return m_customProperties; }
    const CCustomPropertyInputFactories& GetCustomProperties() const { return m_customProperties; }

private:
    // Collects the changed input values into the end set; the caller holds the lock. True when anything
    // changed (or every value, before the first complete hand-over).
    bool CollectPendingValues();
    void ResetFilterIfRequested();

    // A two-valued input is a trigger (a momentary switch): a press and its release between two blocks
    // would leave the block the value it had. The first change away from what was last handed over is
    // latched until a block takes it; the block after that reads the value as it stands.
    class CTriggerLatch : public virtual Core::INotify
    {
    public:
        CTriggerLatch(const DataModel::Objects::TICaptureParam& input, int index) : m_input(input), m_index(index) {}
        void Notify() override;
        // The value a block should take instead of the pending one, or NaN; forgets the latch.
        double Take() { return m_latched.exchange(kNone); }
        void SetHandedOver(double value) { m_handedOver.store(value); }
        const DataModel::Objects::TICaptureParam& GetInput() const { return m_input; }
        int GetIndex() const { return m_index; }

    private:
        static constexpr double kNone = __builtin_nan("");
        const DataModel::Objects::TICaptureParam& m_input;
        const int m_index;
        std::atomic<double> m_latched{kNone};
        std::atomic<double> m_handedOver{kNone};
    };

    DSP::IFilter& m_filter;
    System::CCriticalSection m_lock;
    CStringInputFactories m_strings;
    CCurveInputFactories m_curves;
    CSurfaceInputFactories m_surfaces;
    CCustomPropertyInputFactories m_customProperties;
    IHostParams* m_hostInputs = nullptr;
    // One per two-valued host input, made when the inputs are connected (never on the audio thread).
    std::vector<std::unique_ptr<CTriggerLatch>> m_triggers;
    const std::atomic<std::uint32_t>* m_hostInputsChanges = nullptr;
    // The count at the last reading of the host inputs, while the pending values hold what was read then.
    std::uint32_t m_hostInputsSeen = 0;
    bool m_hostInputsCurrent = false;
    bool m_previousBlockSeen = false;
    bool m_fullHandOver = false;
    // Set by a state read on another thread, consumed by the next hand-over.
    std::atomic<bool> m_resetPending{false};
    DSP::CFilterPropertiesVariations m_variations;
    DSP::CDynamicParamsValues m_maxSlopes;
    DSP::CDynamicParamsValues m_minSlopes;
};

} // namespace Tessik::Audio::Plugin
