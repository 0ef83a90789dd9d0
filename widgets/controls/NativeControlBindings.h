// The binding the native parameter edit box holds: a parameter's value as an editable text. It can be
// connected later, and a box bound to nothing writes nothing.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureParam.h"
#include "widgets/ParamTextViewer.h"

namespace Tessik::DataModel::Controls {

// The text of a bound value, its change event and its gesture, shared by the parameter and string texts.
class CNativeTextBindingBase : public virtual TICaptureValue<const char*>
{
public:
    CNativeTextBindingBase() = default;
    CNativeTextBindingBase(const CNativeTextBindingBase&) = delete;
    CNativeTextBindingBase& operator=(const CNativeTextBindingBase&) = delete;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_capturing; }
    void BeginCapture() override;
    void EndCapture() override;

protected:
    // The model object's own capture, or null.
    virtual Core::ICapture* GetTargetCapture() const = 0;

    mutable Core::CEventProvider m_valueChangedEvent;

private:
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    bool m_capturing = false;
};

// A parameter's value as its text with unit, formatted by the parameter text viewer. Writing parses,
// clamps and formats again.
class CNativeParamTextBinding : public CNativeTextBindingBase, public virtual Core::IDisconnect
{
public:
    explicit CNativeParamTextBinding(Objects::TICaptureParam* param = nullptr);
    ~CNativeParamTextBinding() override;

    void Connect(Objects::TICaptureParam* param);
    void Disconnect() override { Connect(nullptr); }
    // The text's "content" and value format.
    Controls::CParamTextViewer& GetFormatter() { return m_viewer; }
    Objects::TICaptureParam* GetParam() const { return m_param; }
    const char* GetValue() const override { return m_text.GetCString(); }
    void SetValue(const char* text) override;
    // Whether the parameter would take the typed text: false for one its converter cannot read. True
    // without a parameter or a converter, which decide nothing here.
    bool CanRead(const char* text) const;

protected:
    Core::ICapture* GetTargetCapture() const override { return m_param; }

private:
    // Answers whether the text changed; notifies when it did.
    bool Reformat();
    void OnTextChanged() { Reformat(); }

    Objects::TICaptureParam* m_param = nullptr;
    Controls::CParamTextViewer m_viewer{nullptr};
    // The text shown: the viewer's, or the typed one until the parameter's replaces it.
    Core::CCharString m_text;
    Core::TCommand<CNativeParamTextBinding> m_textCommand{this, &CNativeParamTextBinding::OnTextChanged};
};

} // namespace Tessik::DataModel::Controls
