// Two parameters that follow each other both ways through one mapping; a gesture on either side is a
// gesture on the other. With the constraint on, a value one side cannot take is written back, so that
// both settle on values each accepts. Loops end by a per-connection transfer depth.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ValueMapping.h"

namespace Tessik::DataModel::Objects {

class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
    // Nested transfers per outermost change: enough for a clamped value to settle, few enough that a
    // mapping that does not converge cannot recurse without end.
    static constexpr int kMaxTransferDepth = 4;

    // The second parameter comes first.
    CCaptureParamConnection(TICaptureParam* second = nullptr, TICaptureParam* first = nullptr);
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;
    ~CCaptureParamConnection() override;

    void SetFirstParam(TICaptureParam* param);
    void SetSecondParam(TICaptureParam* param);

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnableChangedEvent() override { return m_enableChangedEvent; }
    void Enable(bool enable) override;
    void Pause(bool paused) override;
    // Both parameters are dropped; the enabled flag stays.
    void Disconnect() override;

    // The forward curve carries the first into the second, its inverse the second back into the first.
    void SetResponseCurve(int kind);
    void SetRelative(bool relative);
    bool IsRelative() const { return m_relative; }
    void SetNormalized(bool normalized);
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() override { return m_reverseChangedEvent; }
    void SetConstraint(bool constraint) { m_constraint = constraint; }

protected:
    virtual void OnFirstBeginCapture();
    virtual void OnFirstValueChanged();
    virtual void OnFirstEndCapture();
    virtual void OnSecondBeginCapture();
    virtual void OnSecondValueChanged();
    virtual void OnSecondEndCapture();

private:
    void Register(TICaptureParam& param, Core::INotify& value, Core::INotify& begin, Core::INotify& end);
    void Unregister(TICaptureParam& param, Core::INotify& value, Core::INotify& begin, Core::INotify& end);
    void Replace(TICaptureParam*& slot, TICaptureParam* param);
    double Map(bool forward, double x) const;
    void Transfer(bool forward, double lastFromValue);
    void TransferIfEnabled();

    TICaptureParam* m_first = nullptr;
    TICaptureParam* m_second = nullptr;
    Core::TCommand<CCaptureParamConnection> m_firstValue{this, &CCaptureParamConnection::OnFirstValueChanged};
    Core::TCommand<CCaptureParamConnection> m_firstBegin{this, &CCaptureParamConnection::OnFirstBeginCapture};
    Core::TCommand<CCaptureParamConnection> m_firstEnd{this, &CCaptureParamConnection::OnFirstEndCapture};
    Core::TCommand<CCaptureParamConnection> m_secondValue{this, &CCaptureParamConnection::OnSecondValueChanged};
    Core::TCommand<CCaptureParamConnection> m_secondBegin{this, &CCaptureParamConnection::OnSecondBeginCapture};
    Core::TCommand<CCaptureParamConnection> m_secondEnd{this, &CCaptureParamConnection::OnSecondEndCapture};
    bool m_enabled = false;
    const Math::IFunction* m_forward;
    const Math::IFunction* m_inverse;
    bool m_reverse = false;
    Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    bool m_constraint = false;
    int m_transferDepth = 0;
    bool m_relative = false;
    double m_lastFirstValue = 0;
    double m_lastSecondValue = 0;
    Core::CEventProvider m_enableChangedEvent;
    bool m_paused = false;
    bool m_secondCaptured = false;
    bool m_firstCaptured = false;
};

} // namespace Tessik::DataModel::Objects
