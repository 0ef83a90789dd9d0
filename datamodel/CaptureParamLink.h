// The parameter link: the target follows the source through a transfer curve, in raw values or normalized
// positions, optionally reversed, or as relative moves that offset the target by the source's changes.
#pragma once

#include "core/Ownership.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ValueMapping.h"

namespace Tessik::DataModel::Objects {

class CCaptureParamLink : public TCaptureObjectLink<TIConstCaptureParam, TICaptureParam>, public virtual IReverse
{
public:
    CCaptureParamLink(TIConstCaptureParam* source = nullptr, TICaptureParam* target = nullptr);
    ~CCaptureParamLink() override;

    // Each setter writes the target at once, enabled or not, unless modify-only.
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChangedEvent; }
    // Updates only when relative mode is switched off.
    void SetRelative(bool relative);
    bool IsRelative() const { return m_relative; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    // The forward curve of the kind, shared.
    void SetResponseCurve(int kind);
    void SetFunction(const Math::IFunction* function, bool owned);

protected:
    void Update() override;
    void OnEnabled() override;
    void DisconnectFromObject() override;
    void ConnectToObject() override;

private:
    void UpdateUnlessModifyOnly();
    void OnTargetInfoChanged();
    double Map(double x) const;

    Core::TOwnership<const Math::IFunction> m_curve;
    bool m_reverse = false;
    Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    bool m_relative = false;
    double m_lastSourceValue = 0;
    Core::TCommand<CCaptureParamLink> m_targetInfoCommand{this, &CCaptureParamLink::OnTargetInfoChanged};
};

} // namespace Tessik::DataModel::Objects
