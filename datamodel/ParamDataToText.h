// A parameter shown as text with more around it than its value: a template with placeholders such as
// "{name}", "{value}", "{unit}", "{min}" and "{display_name}", with a number format of its own.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/ParamValueToText.h"

namespace Tessik::DataModel::Objects {

class CParamDataToText
{
public:
    CParamDataToText(const char* numberFormat, bool siPrefix, const char* textTemplate);
    CParamDataToText(const CParamDataToText&) = delete;
    CParamDataToText& operator=(const CParamDataToText&) = delete;
    virtual ~CParamDataToText();

    // A new text in text, freed by the caller with delete[].
    virtual void ParamToText(const TIConstCaptureParam& param, char*& text) const;

    // Notifies only when the template changes; null counts as empty.
    void SetFormat(const char* textTemplate);
    const char* GetFormat() const { return m_template.GetCString(); }
    // Its number settings give the number texts; each change notifies the change event.
    CParamValueToText& GetNumberConverter() { return m_numberConverter; }
    Core::IEventProvider& GetChangedEvent() { return m_changedEvent; }

private:
    void AppendNumber(double value, Core::CCharString& out) const;
    void OnNumberConverterChanged() { m_changedEvent.Notify(); }

    CParamValueToText m_numberConverter;
    Core::TCommand<CParamDataToText> m_converterCommand{this, &CParamDataToText::OnNumberConverterChanged};
    Core::CCharString m_template;
    Core::CEventProvider m_changedEvent;
};

} // namespace Tessik::DataModel::Objects
