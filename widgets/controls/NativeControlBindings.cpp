#include "widgets/controls/NativeControlBindings.h"

#include <cstring>

namespace Tessik::DataModel::Controls {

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
    m_viewer.GetValueChangedEvent().AddListener(m_textCommand);
    Connect(param);
}

CNativeParamTextBinding::~CNativeParamTextBinding()
{
    Connect(nullptr);
    m_viewer.GetValueChangedEvent().RemoveListener(&m_textCommand);
}

void CNativeParamTextBinding::Connect(Objects::TICaptureParam* param)
{
    if (param == m_param)
        return;
    if (m_param)
        EndCapture();
    m_param = param;
    m_viewer.SetParam(m_param);
    Reformat();
}

bool CNativeParamTextBinding::Reformat()
{
    // Without a parameter the viewer keeps its last text; this binding shows none.
    const char* formatted = m_param ? m_viewer.GetValue() : "";
    if (std::strcmp(formatted, m_text.GetCString()) == 0)
        return false;
    m_text = Core::CCharString(formatted);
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
    m_viewer.Update();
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
