#include "widgets/ParamControl.h"

#include <cmath>

namespace Tessik::DataModel::Controls {

CBaseParamViewer::CBaseParamViewer(Objects::TIConstCaptureParam* param) : CParamViewerConfig(nullptr)
{
    GetChangedEvent().AddListener(m_configCommand);
    SetParam(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
    Subscribe(false);
    GetChangedEvent().RemoveListener(&m_configCommand);
}

void CBaseParamViewer::Subscribe(bool add)
{
    if (m_param == nullptr)
        return;
    if (add) {
        m_param->GetValueChangedEvent().AddListener(m_valueCommand);
        m_param->GetBeginCaptureEvent().AddListener(m_beginCommand);
        m_param->GetEndCaptureEvent().AddListener(m_endCommand);
    } else {
        m_param->GetValueChangedEvent().RemoveListener(&m_valueCommand);
        m_param->GetBeginCaptureEvent().RemoveListener(&m_beginCommand);
        m_param->GetEndCaptureEvent().RemoveListener(&m_endCommand);
    }
}

void CBaseParamViewer::SetParam(Objects::TIConstCaptureParam* param)
{
    Subscribe(false);
    m_param = param;
    Subscribe(true);
    if (m_param == nullptr) {
        CParamViewerConfig::Disconnect();
        return;
    }
    SetParamInfo(&m_param->GetInfo());
    UpdatePosition();
}

void CBaseParamViewer::UpdatePosition()
{
    if (m_param == nullptr)
        return;
    const double position = ValueToPosition(m_param->GetValue(), true);
    // A value that is not a number never differs.
    if (std::isnan(position) || position == m_position)
        return;
    m_position = position;
    m_positionChanged.Notify();
}

bool CBaseParamViewer::IsValueOutOfRange() const
{
    if (m_param == nullptr)
        return false;
    const double value = m_param->GetValue();
    // Written as a range test so that a value that is not a number is outside.
    return !(value >= m_param->GetInfo().GetMin() && value <= m_param->GetInfo().GetMax());
}

bool CBaseParamViewer::IsValueVisible() const
{
    if (m_param == nullptr)
        return false;
    const double position = ValueToPosition(m_param->GetValue(), false);
    return position >= 0.0 && position <= 1.0;
}

CParamControl::CParamControl(Objects::TICaptureParam* param) : CBaseParamViewer(param), m_controlled(param)
{
}

CParamControl::~CParamControl()
{
    Disconnect();
}

void CParamControl::Connect(Objects::TICaptureParam* param)
{
    // A gesture in progress moves to the new parameter, so the old one is not left captured.
    Objects::TICaptureParam* previous = GetParam();
    if (m_capturing && previous != nullptr && previous != param)
        previous->EndCapture();
    m_controlled = param;
    SetParam(param);
    if (m_capturing && param != nullptr && param != previous)
        param->BeginCapture();
}

void CParamControl::Disconnect()
{
    Connect(nullptr);
}

void CParamControl::SetPosition(double position)
{
    if (!IsEnabled() || GetParam() == nullptr || !std::isfinite(position))
        return;
    position = position < 0.0 ? 0.0 : position > 1.0 ? 1.0 : position;
    GetParam()->SetValue(PositionToValue(position));
}

void CParamControl::SetToDefault()
{
    if (!IsEnabled() || GetParam() == nullptr)
        return;
    GetParam()->SetValue(GetParam()->GetInfo().GetDefault());
}

void CParamControl::SetFineMode(bool fine)
{
    if (fine == m_fine)
        return;
    const int count = GetPositionsCount();
    if (count == -1) {
        m_fine = fine;
        return;
    }
    if (fine) {
        const int refined = (count - 1) * m_fineFactor + 1;
        SetPositionsCount(refined);
        if (GetPositionsCount() != refined) {
            SetPositionsCount(count);
            return;
        }
    } else {
        // The coarse grid comes back without a configuration event, so the cached position is brought
        // to it here rather than left on the fine grid until the next value change.
        SetPositionsCountClamped((count - 1) / m_fineFactor + 1);
        UpdatePosition();
    }
    m_fine = fine;
}

void CParamControl::SetFineFactor(int factor)
{
    if (factor < 1)
        factor = 1;
    if (factor == m_fineFactor)
        return;
    const bool fine = m_fine;
    SetFineMode(false);
    m_fineFactor = factor;
    SetFineMode(fine);
}

void CParamControl::BeginCapture()
{
    if (m_capturing)
        return;
    m_capturing = true;
    // The binding's own begin comes first and its own end last, so listeners see the gesture enclose
    // the parameter's.
    m_beginCapture.Notify();
    if (GetParam() != nullptr)
        GetParam()->BeginCapture();
}

void CParamControl::EndCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    if (GetParam() != nullptr)
        GetParam()->EndCapture();
    m_endCapture.Notify();
}

} // namespace Tessik::DataModel::Controls
