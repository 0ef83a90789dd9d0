// The model bindings the native controls hold beside the parameter binding: a parameter or a model string
// as an editable text value, and an action with its enabled state and name. Each binding can be connected
// later, and a control bound to nothing writes nothing.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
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
class CNativeParamTextBinding : public CNativeTextBindingBase
{
public:
    explicit CNativeParamTextBinding(Objects::TICaptureParam* param = nullptr);
    ~CNativeParamTextBinding() override;

    void Connect(Objects::TICaptureParam* param);
    Objects::TICaptureParam* GetParam() const { return m_param; }
    const char* GetValue() const override { return m_text.GetCString(); }
    void SetValue(const char* text) override;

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

// A model string as a text value.
class CNativeStringBinding : public CNativeTextBindingBase
{
public:
    explicit CNativeStringBinding(Objects::TICaptureString* string = nullptr);
    ~CNativeStringBinding() override;

    void Connect(Objects::TICaptureString* string);
    const char* GetValue() const override;
    // Nothing without a string.
    void SetValue(const char* text) override;

protected:
    Core::ICapture* GetTargetCapture() const override { return m_string; }

private:
    void OnStringChanged() { m_valueChangedEvent.Notify(); }

    Objects::TICaptureString* m_string = nullptr;
    Core::TCommand<CNativeStringBinding> m_valueCommand{this, &CNativeStringBinding::OnStringChanged};
};

// An action: enabled while one is connected and enabled; its own capture, not passed to the action.
class CNativeActionBinding : public Core::CCapture
{
public:
    explicit CNativeActionBinding(Objects::IConstAction* action = nullptr);
    ~CNativeActionBinding() override;
    CNativeActionBinding(const CNativeActionBinding&) = delete;
    CNativeActionBinding& operator=(const CNativeActionBinding&) = delete;

    void Connect(Objects::IConstAction* action);
    Objects::IConstAction* GetAction() const { return m_action; }
    bool IsEnabled() const { return m_action && m_action->IsEnabled(); }
    void Execute();
    Core::IEventProvider& GetEnableChangedEvent() { return m_enableChangedEvent; }
    // The description was renamed or another action connected.
    Core::IEventProvider& GetDescriptionChangedEvent() { return m_descriptionChangedEvent; }

private:
    void OnEnableChanged() { m_enableChangedEvent.Notify(); }
    void OnDescriptionChanged() { m_descriptionChangedEvent.Notify(); }

    Objects::IConstAction* m_action = nullptr;
    Core::TCommand<CNativeActionBinding> m_enableCommand{this, &CNativeActionBinding::OnEnableChanged};
    Core::TCommand<CNativeActionBinding> m_descriptionCommand{this, &CNativeActionBinding::OnDescriptionChanged};
    Core::CEventProvider m_enableChangedEvent;
    Core::CEventProvider m_descriptionChangedEvent;
};

} // namespace Tessik::DataModel::Controls
