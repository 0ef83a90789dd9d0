/*
 * Keeps two parameters in step: a change of either is mapped through a curve and written to the
 * other, and a capture gesture on one is mirrored on the other. First leads when the connection is
 * enabled or its mapping changes. A write makes the other side's listener call Transfer again, so
 * a depth counter decides whether that echo may run. Parameters are swapped only with the
 * listeners off.
 */
#include "datamodel/CaptureParamConnection.h"

#include "math/ScaleFunctions.h"
#include "math/StatelessFunctions.h"

namespace Tessik::DataModel::Objects {

CCaptureParamConnection::CCaptureParamConnection(TICaptureParam* second, TICaptureParam* first)
    : m_first(first), m_second(second), m_forward(&Math::GetIdentityFunction()), m_inverse(&Math::GetIdentityFunction())
{
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    // Reaches into both parameters while enabled, so they must still exist unless Disconnect came
    // before.
    Enable(false);
}

void CCaptureParamConnection::Register(TICaptureParam& param, Core::INotify& value, Core::INotify& begin,
                                       Core::INotify& end)
{
    param.GetValueChangedEvent().AddListener(value);
    param.GetBeginCaptureEvent().AddListener(begin);
    param.GetEndCaptureEvent().AddListener(end);
}

void CCaptureParamConnection::Unregister(TICaptureParam& param, Core::INotify& value, Core::INotify& begin,
                                         Core::INotify& end)
{
    param.GetValueChangedEvent().RemoveListener(&value);
    param.GetBeginCaptureEvent().RemoveListener(&begin);
    param.GetEndCaptureEvent().RemoveListener(&end);
}

void CCaptureParamConnection::Enable(bool enable)
{
    const bool old = m_enabled;
    if (m_first != nullptr && m_second != nullptr) {
        if (enable && !old) {
            // A gesture already running sent its begin event before anyone listened here, so it is
            // carried over by hand.
            if (m_first->IsCaptured())
                OnFirstBeginCapture();
            Register(*m_first, m_firstValue, m_firstBegin, m_firstEnd);
            // Skipped while first is captured, since second may then be captured only through the
            // call above.
            if (!m_first->IsCaptured() && m_second->IsCaptured())
                OnSecondBeginCapture();
            Register(*m_second, m_secondValue, m_secondBegin, m_secondEnd);
            m_enabled = true;
            // Starting points for relative mode: the transfer below then shifts second by 0,
            // whereas in absolute mode second takes first's mapped value.
            m_lastFirstValue = m_first->GetValue();
            m_lastSecondValue = m_second->GetValue();
            OnFirstValueChanged();
        } else if (!enable && old) {
            // Listeners go first, so that ending the mirrored gestures below does not echo back.
            Unregister(*m_second, m_secondValue, m_secondBegin, m_secondEnd);
            Unregister(*m_first, m_firstValue, m_firstBegin, m_firstEnd);
            if (m_secondCaptured)
                OnFirstEndCapture();
            if (m_firstCaptured)
                OnSecondEndCapture();
        }
    }
    // With a parameter missing only the flag changes; Replace switches off and on again, which
    // registers the listeners once both are there.
    m_enabled = enable;
    if (enable != old)
        m_enableChangedEvent.Notify();
}

void CCaptureParamConnection::Pause(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Restarting reads the last values afresh, so in relative mode moves made during the pause are
    // not caught up.
    if (!paused && m_enabled) {
        Enable(false);
        Enable(true);
    }
}

void CCaptureParamConnection::Replace(TICaptureParam*& slot, TICaptureParam* param)
{
    const bool enabled = m_enabled;
    // Must run while the slot still holds the old parameter, whose listeners it removes.
    Enable(false);
    slot = param;
    Enable(enabled);
}

void CCaptureParamConnection::SetFirstParam(TICaptureParam* param)
{
    Replace(m_first, param);
}

void CCaptureParamConnection::SetSecondParam(TICaptureParam* param)
{
    Replace(m_second, param);
}

void CCaptureParamConnection::Disconnect()
{
    Replace(m_first, nullptr);
    Replace(m_second, nullptr);
}

void CCaptureParamConnection::TransferIfEnabled()
{
    if (m_enabled)
        Transfer(true, m_lastFirstValue);
}

void CCaptureParamConnection::SetResponseCurve(int kind)
{
    Math::GetScaleFunctions(kind, m_forward, m_inverse);
    TransferIfEnabled();
}

void CCaptureParamConnection::SetRelative(bool relative)
{
    if (relative == m_relative)
        return;
    m_relative = relative;
    // Switching to relative leaves second where it is, keeping its present offset.
    if (!relative)
        TransferIfEnabled();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    TransferIfEnabled();
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    TransferIfEnabled();
    m_reverseChangedEvent.Notify();
}

double CCaptureParamConnection::Map(bool forward, double x) const
{
    if (forward)
        return MapValue(*m_forward, m_first->GetInfo(), m_second->GetInfo(), x, m_normalized, m_reverse);
    // The way back undoes the way there: the reversal first, then the inverse curve, so that a value
    // carried there and back returns unchanged and the echo stops.
    const IConstParamInfo& from = m_second->GetInfo();
    const IConstParamInfo& to = m_first->GetInfo();
    if (m_normalized) {
        double p = from.GetPositionMapper()->ValueToPosition(x);
        if (m_reverse)
            p = 1.0 - p;
        return to.GetPositionMapper()->PositionToValue((*m_inverse)(p));
    }
    // Mirrors within second's range: from 2 to 10, 3 becomes 10 - 3 + 2 = 9.
    if (m_reverse)
        x = from.GetMax() - x + from.GetMin();
    return (*m_inverse)(x);
}

void CCaptureParamConnection::Transfer(bool forward, double lastFromValue)
{
    if (m_paused)
        return;
    ++m_transferDepth;
    // An echo at depth 2 or more runs only in absolute mode with the constraint on, and only up to
    // the depth limit.
    const bool nested = m_constraint && !m_relative && m_transferDepth <= kMaxTransferDepth;
    if ((nested || m_transferDepth < 2) && m_first != nullptr && m_second != nullptr) {
        TICaptureParam& from = forward ? *m_first : *m_second;
        TICaptureParam& to = forward ? *m_second : *m_first;
        const IConstParamInfo& info = to.GetInfo();
        if (m_relative) {
            // Only the mapped step counts: with identity curves, first going from 4 to 7 takes
            // second from 9 to 12, limited to a maximum of 10. Going back to 4 then gives 7, not
            // 9.
            const double c = Map(forward, lastFromValue);
            const double d = Map(forward, from.GetValue());
            if (m_normalized) {
                const IParamPositionMapper& mapper = *info.GetPositionMapper();
                const double w =
                    mapper.ValueToPosition(to.GetValue()) + mapper.ValueToPosition(d) - mapper.ValueToPosition(c);
                to.SetValue(mapper.PositionToValue(LimitToRange(w, 0.0, 1.0)));
            } else
                to.SetValue(LimitToRange(to.GetValue() + d - c, info.GetMin(), info.GetMax()));
        } else {
            const double v = Map(forward, from.GetValue());
            to.SetValue(v);
            // The target did not take v, so its actual value is sent back: with identity curves
            // and a maximum of 5 on second, 8 on first returns to 5. The 0 is unused in absolute
            // mode.
            if (to.GetValue() != v && m_constraint && m_transferDepth < 2)
                Transfer(!forward, 0);
        }
        m_lastFirstValue = m_first->GetValue();
        m_lastSecondValue = m_second->GetValue();
    }
    --m_transferDepth;
}

// The flag names the side held on the other's behalf, so that Enable(false) knows which gesture to
// end.
void CCaptureParamConnection::OnFirstBeginCapture()
{
    m_secondCaptured = true;
    if (m_second != nullptr)
        m_second->BeginCapture();
}

void CCaptureParamConnection::OnFirstValueChanged()
{
    Transfer(true, m_lastFirstValue);
}

void CCaptureParamConnection::OnFirstEndCapture()
{
    m_secondCaptured = false;
    if (m_second != nullptr)
        m_second->EndCapture();
}

void CCaptureParamConnection::OnSecondBeginCapture()
{
    m_firstCaptured = true;
    if (m_first != nullptr)
        m_first->BeginCapture();
}

// Also runs when a forward transfer writes second; the depth check in Transfer then decides.
void CCaptureParamConnection::OnSecondValueChanged()
{
    Transfer(false, m_lastSecondValue);
}

void CCaptureParamConnection::OnSecondEndCapture()
{
    m_firstCaptured = false;
    if (m_first != nullptr)
        m_first->EndCapture();
}

} // namespace Tessik::DataModel::Objects
