// The bindings of a widget to a model string: the viewer, which follows the string's text, and the
// control, which also writes it and frames the user's editing as one gesture.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Connect.h"
#include "datamodel/StringInfo.h"

namespace Tessik::DataModel::Controls {

// The capture state is this binding's own (the string's captures are not followed); only the control
// changes it.
class CBaseStringViewer : public virtual Objects::TIConstCaptureString
{
public:
    explicit CBaseStringViewer(const Objects::TIConstCaptureString* string);
    ~CBaseStringViewer() override;
    CBaseStringViewer(const CBaseStringViewer&) = delete;
    CBaseStringViewer& operator=(const CBaseStringViewer&) = delete;

    // Fires the value-changed event only when the new string's text differs (null counts as empty);
    // unbinding fires nothing.
    void SetString(const Objects::TIConstCaptureString* string);
    const Objects::TIConstCaptureString* GetString() const { return m_string; }

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChanged; }
    // Null when unbound.
    const char* GetValue() const override { return m_string != nullptr ? m_string->GetValue() : nullptr; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_captured; }
    // An empty description when unbound.
    const Objects::IConstStringInfo& GetInfo() const override;
    char* GetValueAsText() const override { return m_string != nullptr ? m_string->GetValueAsText() : nullptr; }

protected:
    bool m_captured = false;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;

private:
    void Forward() { m_valueChanged.Notify(); }

    mutable Core::CEventProvider m_valueChanged;
    const Objects::TIConstCaptureString* m_string = nullptr;
    Core::TCommand<CBaseStringViewer> m_forward{this, &CBaseStringViewer::Forward};
    Objects::CStringInfo m_defaultInfo;
};

// The read-only binding that text widgets hold.
class CStringViewer : public CBaseStringViewer,
                      public virtual Core::TIConnect<const Objects::TIConstCaptureString>,
                      public virtual Core::IDisconnect
{
public:
    explicit CStringViewer(const Objects::TIConstCaptureString* string = nullptr) : CBaseStringViewer(string) {}

    void Connect(const Objects::TIConstCaptureString* string) override { SetString(string); }
    void Disconnect() override { SetString(nullptr); }
};

// Writes and gestures without a string touch only this binding's own state and events.
class CStringControl : public CBaseStringViewer,
                       public virtual Objects::TICaptureString,
                       public virtual Core::TIConnect<Objects::TICaptureString>,
                       public virtual Core::IDisconnect
{
public:
    explicit CStringControl(Objects::TICaptureString* string = nullptr);
    ~CStringControl() override;

    Objects::TICaptureString* GetControlledString() const { return m_string; }
    void SetValue(const char* text) override;
    // False without a string.
    bool SetValueAsText(const char* text) override;
    // Not nested: a begin while capturing and an end while not are ignored. The own begin fires before
    // the string's, the own end after it.
    void BeginCapture() override;
    void EndCapture() override;

    void Connect(Objects::TICaptureString* string) override;
    void Disconnect() override { Connect(nullptr); }

private:
    Objects::TICaptureString* m_string = nullptr;
};

} // namespace Tessik::DataModel::Controls
