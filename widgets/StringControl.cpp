/*
 * Keeps a widget's link to a model string in two layers: the base holds a const pointer and relays
 * the string's change event, while the control holds a second, writable pointer to the same
 * string. Connect updates both, so a control has to be rebound through it; SetString alone would
 * leave reads and writes on different strings.
 */
#include "widgets/StringControl.h"

#include "core/CStringUtils.h"

namespace Tessik::DataModel::Controls {

namespace {

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

CBaseStringViewer::CBaseStringViewer(const Objects::TIConstCaptureString* string)
{
    SetString(string);
}

CBaseStringViewer::~CBaseStringViewer()
{
    SetString(nullptr);
}

void CBaseStringViewer::SetString(const Objects::TIConstCaptureString* string)
{
    // The old text is copied: the old string may change or go away once its listener is removed.
    Core::CCharString previous;
    if (m_string != nullptr) {
        m_string->GetValueChangedEvent().RemoveListener(&m_forward);
        previous.Append(OrEmpty(m_string->GetValue()));
    }
    m_string = string;
    if (m_string == nullptr)
        return;
    m_string->GetValueChangedEvent().AddListener(m_forward);
    // Rebinding the same string stays silent, since its text equals the copy; going from "gain" to
    // "pan" notifies once.
    if (!Core::StrEquals(OrEmpty(m_string->GetValue()), previous.GetCString()))
        m_valueChanged.Notify();
}

const Objects::IConstStringInfo& CBaseStringViewer::GetInfo() const
{
    return m_string != nullptr ? m_string->GetInfo() : m_defaultInfo;
}

CStringControl::CStringControl(Objects::TICaptureString* string) : CBaseStringViewer(string), m_string(string)
{
}

CStringControl::~CStringControl()
{
    // The base destructor only removes the listener, so a running capture is ended on the string
    // here.
    Connect(nullptr);
}

void CStringControl::SetValue(const char* text)
{
    if (m_string != nullptr)
        m_string->SetValue(text);
}

bool CStringControl::SetValueAsText(const char* text)
{
    return m_string != nullptr && m_string->SetValueAsText(text);
}

void CStringControl::BeginCapture()
{
    if (m_captured)
        return;
    m_captured = true;
    m_beginCapture.Notify();
    if (m_string != nullptr)
        m_string->BeginCapture();
}

void CStringControl::EndCapture()
{
    if (!m_captured)
        return;
    // Cleared before calling out, so a listener that calls EndCapture again is ignored.
    m_captured = false;
    if (m_string != nullptr)
        m_string->EndCapture();
    m_endCapture.Notify();
}

void CStringControl::Connect(Objects::TICaptureString* string)
{
    // A gesture in progress moves to the new string, so the old one is not left captured.
    Objects::TICaptureString* previous = m_string;
    if (m_captured && previous != nullptr && previous != string)
        previous->EndCapture();
    // Set first, because SetString may notify, and a listener that writes back must reach the new
    // string.
    m_string = string;
    SetString(string);
    if (m_captured && string != nullptr && string != previous)
        string->BeginCapture();
}

} // namespace Tessik::DataModel::Controls
