/*
 * Keeps a text in step with a parameter's value and, in the control, writes text back to the
 * parameter. Value changes arrive through OnValueChanged, which skips formatting when the value is
 * unchanged, while Update always formats if there is a parameter. The control holds its own
 * writable pointer beside the viewer's const one, and Connect sets both.
 */
#include "widgets/ParamTextViewer.h"

#include <cstring>
#include <memory>

namespace Tessik::DataModel::Controls {

CBaseParamTextViewer::CBaseParamTextViewer(const Objects::TIConstCaptureParam* param)
    : CParamDataToText("%.1f", false, "{as_string}")
{
    m_text.AssignWithoutNotify("");
    SetParam(param);
    if (param != nullptr) {
        const int type = param->GetInfo().GetType();
        if (type == 0 || type == 1 || type == 3)
            GetNumberConverter().SetFormat("%.0f");
    }
    GetChangedEvent().AddListener(m_formatCommand);
}

CBaseParamTextViewer::~CBaseParamTextViewer()
{
    GetChangedEvent().RemoveListener(&m_formatCommand);
    SetParam(nullptr);
}

void CBaseParamTextViewer::SetParam(const Objects::TIConstCaptureParam* param)
{
    // The listeners come off the old parameter before the pointer is overwritten, as it is the
    // only way back to it. Setting null leaves the last text in place.
    if (m_param != nullptr) {
        m_param->GetValueChangedEvent().RemoveListener(&m_valueCommand);
        m_param->GetInfo().GetInfoChangedEvent().RemoveListener(&m_infoCommand);
    }
    m_param = param;
    if (m_param == nullptr)
        return;
    m_param->GetValueChangedEvent().AddListener(m_valueCommand);
    m_param->GetInfo().GetInfoChangedEvent().AddListener(m_infoCommand);
    Update();
}

bool CBaseParamTextViewer::Update()
{
    if (m_param == nullptr)
        return true;
    // Remembered so that OnValueChanged can recognise a repeated value.
    m_formattedValue = m_param->GetValue();
    m_formatted = true;
    char* text = nullptr;
    ParamToText(*m_param, text);
    // The text comes back as an array this method must delete; a null result is shown as empty.
    const std::unique_ptr<char[]> owned(text);
    m_text.SetValue(text != nullptr ? text : "");
    return true;
}

// The text follows the value (a change of the description or of the format formats again on its own path):
// a notification that brings the same value keeps the text without formatting it.
void CBaseParamTextViewer::OnValueChanged()
{
    if (m_param != nullptr && m_formatted) {
        const double value = m_param->GetValue();
        // Compares bits rather than numbers: a NaN matches an identical NaN and is not formatted
        // again, while 0.0 and -0.0 differ and are.
        if (std::memcmp(&value, &m_formattedValue, sizeof value) == 0)
            return;
    }
    Update();
}

CParamTextControl::CParamTextControl(Objects::TICaptureParam* param) : CBaseParamTextViewer(param), m_param(param)
{
}

CParamTextControl::~CParamTextControl()
{
    // Also ends a capture still held on the parameter, and removes the listeners while it is
    // connected.
    Connect(nullptr);
}

void CParamTextControl::SetValue(const char* text)
{
    SetText(text);
    if (m_param != nullptr)
        m_param->SetValueAsText(text);
    // Formats from the parameter again, so the text shows the value it now holds rather than the
    // typed input. Without a parameter this does nothing.
    Update();
}

void CParamTextControl::BeginCapture()
{
    if (m_capturing)
        return;
    // Set before notifying, so a listener that calls BeginCapture again returns at once.
    m_capturing = true;
    m_beginCapture.Notify();
    if (m_param != nullptr)
        m_param->BeginCapture();
}

void CParamTextControl::EndCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    if (m_param != nullptr)
        m_param->EndCapture();
    // Comes after the parameter's own end, mirroring BeginCapture, so the control's gesture
    // encloses the parameter's.
    m_endCapture.Notify();
}

void CParamTextControl::Connect(Objects::TICaptureParam* param)
{
    // A gesture in progress moves to the new parameter, so the old one is not left captured.
    Objects::TICaptureParam* previous = m_param;
    // Connecting the same parameter again leaves its capture uninterrupted.
    if (m_capturing && previous != nullptr && previous != param)
        previous->EndCapture();
    m_param = param;
    SetParam(param);
    if (m_capturing && param != nullptr && param != previous)
        param->BeginCapture();
}

} // namespace Tessik::DataModel::Controls
