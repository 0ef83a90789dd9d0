// A parameter as a text value with a change event: the parameter formatted through a text template,
// redone when the value, the description or the template changes, and notified only when the text changed;
// and the control that also writes a typed text back through the parameter's own parser.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Connect.h"
#include "datamodel/ParamDataToText.h"
#include "datamodel/Value.h"

namespace Tessik::DataModel::Controls {

class IParamTextViewer
{
public:
    virtual const Objects::TIConstCaptureParam* GetParam() const = 0;
    virtual ~IParamTextViewer() = default;
};

class CBaseParamTextViewer : public Objects::CParamDataToText,
                             public virtual Core::TIConstValue<const char*>,
                             public virtual IParamTextViewer,
                             public virtual Core::IDisconnect
{
public:
    // The number format is "%.0f" when this parameter is boolean, integer or two-state, else "%.1f".
    explicit CBaseParamTextViewer(const Objects::TIConstCaptureParam* param);
    ~CBaseParamTextViewer() override;

    virtual void SetParam(const Objects::TIConstCaptureParam* param);
    const Objects::TIConstCaptureParam* GetParam() const override { return m_param; }
    // Formats the parameter again; without one the last text stays.
    bool Update();

    const char* GetValue() const override { return m_text.GetValue(); }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_text.GetValueChangedEvent(); }
    // The last text stays.
    void Disconnect() override { SetParam(nullptr); }

protected:
    // Shows this text until the parameter is formatted again.
    void SetText(const char* text)
    {
        m_formatted = false;
        m_text.SetValue(text);
    }

private:
    void OnChanged() { Update(); }
    void OnValueChanged();

    Core::TValue<const char*, Core::CEventProvider, Objects::StringEquals> m_text;
    const Objects::TIConstCaptureParam* m_param = nullptr;
    // The value the text was last formatted from; a read-out hears of every publication, changed or not.
    double m_formattedValue = 0;
    bool m_formatted = false;
    Core::TCommand<CBaseParamTextViewer> m_valueCommand{this, &CBaseParamTextViewer::OnValueChanged};
    Core::TCommand<CBaseParamTextViewer> m_infoCommand{this, &CBaseParamTextViewer::OnChanged};
    Core::TCommand<CBaseParamTextViewer> m_formatCommand{this, &CBaseParamTextViewer::OnChanged};
};

// The text binding that widgets showing a parameter's text hold; skins connect it once the model is linked.
class CParamTextViewer : public CBaseParamTextViewer, public virtual Core::TIConnect<const Objects::TIConstCaptureParam>
{
public:
    using CBaseParamTextViewer::CBaseParamTextViewer;
    // Null behaves as Disconnect.
    void Connect(const Objects::TIConstCaptureParam* param) override { SetParam(param); }
};

class IParamTextControl : public virtual IParamTextViewer, public virtual TICaptureValue<const char*>
{
public:
    virtual Objects::TICaptureParam* GetControlledParam() const = 0;
};

// Writes and gestures without a parameter touch only this control's own text and events.
class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<Objects::TICaptureParam>
{
public:
    explicit CParamTextControl(Objects::TICaptureParam* param = nullptr);
    ~CParamTextControl() override;

    Objects::TICaptureParam* GetControlledParam() const override { return m_param; }
    // Parsed, clamped and set by the parameter; then the parameter's own text of the value it now has is
    // shown, also when the text did not parse.
    void SetValue(const char* text) override;
    // Not nested. The own begin fires before the parameter's, the own end after it.
    void BeginCapture() override;
    void EndCapture() override;
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCapture; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCapture; }
    bool IsCaptured() const override { return m_capturing; }

    void Connect(Objects::TICaptureParam* param) override;
    void Disconnect() override { Connect(nullptr); }

private:
    Objects::TICaptureParam* m_param = nullptr;
    bool m_capturing = false;
    mutable Core::CEventProvider m_beginCapture;
    mutable Core::CEventProvider m_endCapture;
};

} // namespace Tessik::DataModel::Controls
