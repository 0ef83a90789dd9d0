// A parameter as a text value with a change event: the parameter formatted through a text template,
// redone when the value, the description or the template changes, and notified only when the text changed.
#pragma once

#include "core/Command.h"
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

private:
    void OnChanged() { Update(); }

    Core::TValue<const char*, Core::CEventProvider, Objects::StringEquals> m_text;
    const Objects::TIConstCaptureParam* m_param = nullptr;
    Core::TCommand<CBaseParamTextViewer> m_valueCommand{this, &CBaseParamTextViewer::OnChanged};
    Core::TCommand<CBaseParamTextViewer> m_infoCommand{this, &CBaseParamTextViewer::OnChanged};
    Core::TCommand<CBaseParamTextViewer> m_formatCommand{this, &CBaseParamTextViewer::OnChanged};
};

// The text binding that widgets showing a parameter's text hold.
class CParamTextViewer : public CBaseParamTextViewer
{
public:
    using CBaseParamTextViewer::CBaseParamTextViewer;
};

} // namespace Tessik::DataModel::Controls
