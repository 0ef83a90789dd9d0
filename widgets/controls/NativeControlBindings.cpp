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

bool CNativeParamTextBinding::CanRead(const char* text) const
{
    if (!m_param)
        return true;
    const Objects::IConstParamInfo& info = m_param->GetInfo();
    if (info.GetValueToText() == nullptr)
        return true;
    double value = 0;
    return Objects::ParseTypedValue(info, text, value);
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

} // namespace Tessik::DataModel::Controls
