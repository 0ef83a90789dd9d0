#include "widgets/controls/NativeControlBindings.h"

#include "datamodel/LinearPositionMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessik::DataModel::Controls {

namespace {

constexpr int kBoolean = 0;
constexpr int kInteger = 1;
constexpr int kTwoState = 3;

} // namespace

// ---- CNativeParamBinding ----

CNativeParamBinding::CNativeParamBinding(Objects::TICaptureParam* param)
{
    Connect(param);
}

CNativeParamBinding::~CNativeParamBinding()
{
    Connect(nullptr);
}

void CNativeParamBinding::Connect(Objects::TICaptureParam* param)
{
    if (param == m_param)
        return;
    if (m_param) {
        // A gesture never outlives its parameter.
        EndCapture();
        m_param->GetValueChangedEvent().RemoveListener(&m_valueCommand);
        m_param->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoCommand);
    }
    m_param = param;
    if (m_param) {
        m_param->GetValueChangedEvent().AddListener(m_valueCommand);
        m_param->GetInfo().GetInfoChangedEvent().AddListener(m_infoCommand);
    }
    OnInfoChanged();
}

int CNativeParamBinding::GetVisiblePositionsCount() const
{
    if (!m_param)
        return -1;
    const Objects::IConstParamInfo& info = m_param->GetInfo();
    switch (info.GetType()) {
    case kBoolean:
    case kTwoState:
        return 2;
    case kInteger: {
        const double count = std::trunc(info.GetMax() - info.GetMin() + 1);
        return std::isfinite(count) && count >= 1 && count < 1e9 ? static_cast<int>(count) : -1;
    }
    default:
        return -1;
    }
}

double CNativeParamBinding::SnapPosition(double position) const
{
    const int count = GetVisiblePositionsCount();
    if (count < 1)
        return position;
    if (count == 1)
        return 0.0;
    return std::trunc((count - 1) * position + 0.5) / (count - 1);
}

double CNativeParamBinding::ValueToPosition(double value) const
{
    if (!m_param)
        return 0.0;
    const Objects::IConstParamInfo& info = m_param->GetInfo();
    double position;
    if (const Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        position = mapper->ValueToPosition(value);
    else
        position = Objects::CLinearPositionMapper(info.GetType(), info.GetMin(), info.GetMax()).ValueToPosition(value);
    return SnapPosition(std::clamp(position, 0.0, 1.0));
}

double CNativeParamBinding::PositionToValue(double position) const
{
    if (!m_param)
        return 0.0;
    const Objects::IConstParamInfo& info = m_param->GetInfo();
    position = SnapPosition(std::clamp(position, 0.0, 1.0));
    if (const Objects::IParamPositionMapper* mapper = info.GetPositionMapper())
        return mapper->PositionToValue(position);
    return Objects::CLinearPositionMapper(info.GetType(), info.GetMin(), info.GetMax()).PositionToValue(position);
}

void CNativeParamBinding::SetPosition(double position)
{
    // Clamping keeps a not-a-number position as it is: it must never reach the model.
    if (!m_param || !std::isfinite(position))
        return;
    const double value = PositionToValue(position);
    if (std::isfinite(value))
        m_param->SetValue(value);
}

void CNativeParamBinding::UpdatePosition()
{
    const double position = m_param ? ValueToPosition(m_param->GetValue()) : 0.0;
    if (std::isnan(position) || position == m_position)
        return;
    m_position = position;
    m_positionChangedEvent.Notify();
}

void CNativeParamBinding::OnInfoChanged()
{
    UpdatePosition();
    m_changedEvent.Notify();
}

void CNativeParamBinding::BeginCapture()
{
    if (Core::BeginCaptureState(m_capturing, m_beginCaptureEvent) && m_param)
        m_param->BeginCapture();
}

void CNativeParamBinding::EndCapture()
{
    if (Core::EndCaptureState(m_capturing, m_endCaptureEvent) && m_param)
        m_param->EndCapture();
}

// ---- CNativeTextBindingBase ----

void CNativeTextBindingBase::BeginCapture()
{
    if (Core::BeginCaptureState(m_capturing, m_beginCaptureEvent))
        if (Core::ICapture* target = GetTargetCapture())
            target->BeginCapture();
}

void CNativeTextBindingBase::EndCapture()
{
    if (Core::EndCaptureState(m_capturing, m_endCaptureEvent))
        if (Core::ICapture* target = GetTargetCapture())
            target->EndCapture();
}

// ---- CNativeParamTextBinding ----

CNativeParamTextBinding::CNativeParamTextBinding(Objects::TICaptureParam* param)
{
    Connect(param);
}

CNativeParamTextBinding::~CNativeParamTextBinding()
{
    Connect(nullptr);
}

void CNativeParamTextBinding::Connect(Objects::TICaptureParam* param)
{
    if (param == m_param)
        return;
    if (m_param) {
        EndCapture();
        m_param->GetValueChangedEvent().RemoveListener(&m_valueCommand);
    }
    m_param = param;
    if (m_param)
        m_param->GetValueChangedEvent().AddListener(m_valueCommand);
    Reformat();
}

bool CNativeParamTextBinding::Reformat()
{
    Core::CCharString text;
    if (m_param) {
        char* formatted = m_param->GetValueAsText();
        text = Core::CCharString(formatted);
        delete[] formatted;
    }
    if (std::strcmp(text.GetCString(), m_text.GetCString()) == 0)
        return false;
    m_text = text;
    m_valueChangedEvent.Notify();
    return true;
}

void CNativeParamTextBinding::SetValue(const char* text)
{
    if (!m_param)
        return;
    // The typed text first, so that the box can tell that the parameter's text replaced it.
    const Core::CCharString typed(text);
    const bool differs = std::strcmp(typed.GetCString(), m_text.GetCString()) != 0;
    if (differs) {
        m_text = typed;
        m_valueChangedEvent.Notify();
    }
    m_param->SetValueAsText(typed.GetCString());
    // An unparsable text leaves the value alone: its text comes back all the same.
    Reformat();
}

// ---- CNativeStringBinding ----

CNativeStringBinding::CNativeStringBinding(Objects::TICaptureString* string)
{
    Connect(string);
}

CNativeStringBinding::~CNativeStringBinding()
{
    Connect(nullptr);
}

void CNativeStringBinding::Connect(Objects::TICaptureString* string)
{
    if (string == m_string)
        return;
    if (m_string) {
        EndCapture();
        m_string->GetValueChangedEvent().RemoveListener(&m_valueCommand);
    }
    m_string = string;
    if (m_string)
        m_string->GetValueChangedEvent().AddListener(m_valueCommand);
    m_valueChangedEvent.Notify();
}

const char* CNativeStringBinding::GetValue() const
{
    const char* text = m_string ? m_string->GetValue() : nullptr;
    return text ? text : "";
}

void CNativeStringBinding::SetValue(const char* text)
{
    if (m_string)
        m_string->SetValue(text ? text : "");
}

// ---- CNativeActionBinding ----

CNativeActionBinding::CNativeActionBinding(Objects::IConstAction* action)
{
    Connect(action);
}

CNativeActionBinding::~CNativeActionBinding()
{
    Connect(nullptr);
}

void CNativeActionBinding::Connect(Objects::IConstAction* action)
{
    if (action == m_action)
        return;
    const bool wasEnabled = IsEnabled();
    if (m_action) {
        m_action->GetEnableChangedEvent().RemoveListener(&m_enableCommand);
        m_action->GetInfo().GetInfoChangedEvent().RemoveListener(&m_descriptionCommand);
    }
    m_action = action;
    if (m_action) {
        m_action->GetEnableChangedEvent().AddListener(m_enableCommand);
        m_action->GetInfo().GetInfoChangedEvent().AddListener(m_descriptionCommand);
    }
    if (IsEnabled() != wasEnabled)
        m_enableChangedEvent.Notify();
    m_descriptionChangedEvent.Notify();
}

void CNativeActionBinding::Execute()
{
    if (m_action)
        m_action->Execute();
}

} // namespace Tessik::DataModel::Controls
