// A stand-alone text value with its own capture state; every write notifies, even of the same text.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "datamodel/Capture.h"

namespace Tessik::DataModel {

class CCaptureText : public virtual TICaptureValue<const char*>
{
public:
    // Fills the text directly instead of through SetValue, so construction notifies nobody.
    explicit CCaptureText(const char* text = nullptr) : m_text(text) {}
    CCaptureText(const CCaptureText&) = delete;
    CCaptureText& operator=(const CCaptureText&) = delete;

    // Never null.
    const char* GetValue() const override { return m_text.GetCString(); }
    // Stores the text before notifying, so a listener that calls GetValue reads the new one. Don't
    // keep a pointer from an earlier GetValue across this call, as the buffer may be replaced.
    void SetValue(const char* text) override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }

    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override { Core::BeginCaptureState(m_capturing, m_beginCaptureEvent); }
    void EndCapture() override { Core::EndCaptureState(m_capturing, m_endCaptureEvent); }

private:
    Core::CCharString m_text;
    // The events are mutable because const getters return them as non-const references, which lets
    // listeners attach through a const object.
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    // SetValue neither checks nor changes this flag, so writes outside a capture are accepted too.
    bool m_capturing = false;
};

} // namespace Tessik::DataModel
