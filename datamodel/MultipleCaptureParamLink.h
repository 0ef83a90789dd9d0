// The multiple link over parameters: the sources are combined by a mux function (maximum, mean, an
// ordering test...), mapped through a transfer curve, optionally in normalized positions and reversed,
// and written only when the change falls inside the trigger range.
#pragma once

#include "core/Iterator.h"
#include "core/Ownership.h"
#include "datamodel/MultipleCaptureObjectLink.h"

namespace Tessik::DataModel::Objects {

using CMuxValues = Containers::IConstIterator<Core::TIConstValue<double>>;
using MuxFunction = double (*)(CMuxValues& values);

// Each reads every value once, first to last. The ordering tests stop at the first pair that fails; a
// single value passes them all.
double MuxMax(CMuxValues& values);
double MuxMin(CMuxValues& values);
double MuxMean(CMuxValues& values);
double MuxNegatedMax(CMuxValues& values);
double MuxNegatedMin(CMuxValues& values);
double MuxNegatedMean(CMuxValues& values);
double MuxLess(CMuxValues& values);
double MuxLessOrEqual(CMuxValues& values);
double MuxGreater(CMuxValues& values);
double MuxGreaterOrEqual(CMuxValues& values);
double MuxEqual(CMuxValues& values);

class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<TIConstCaptureParam, TICaptureParam>,
                                  public virtual IReverse
{
public:
    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    void SetMuxFunction(MuxFunction function);
    void SetNormalized(bool normalized);
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChangedEvent; }
    void SetResponseCurve(int kind);
    // Updates whenever not modify-only, enabled or not.
    void SetFunction(const Math::IFunction* function, bool owned);
    void SetTriggerMin(double min) { m_triggerMin = min; }
    void UseTriggerMin(bool use) { m_useTriggerMin = use; }
    void SetTriggerMax(double max) { m_triggerMax = max; }
    void UseTriggerMax(bool use) { m_useTriggerMax = use; }

protected:
    void Update(TIConstCaptureParam* changed) override;

private:
    bool IsInsideTrigger(const TIConstCaptureParam* object) const;
    double Combine() const;

    Core::TOwnership<const Math::IFunction> m_curve;
    bool m_reverse = false;
    MuxFunction m_mux = &MuxMax;
    Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    double m_triggerMin = 0;
    double m_triggerMax = 0;
    bool m_useTriggerMin = false;
    bool m_useTriggerMax = false;
};

} // namespace Tessik::DataModel::Objects
