// Keeps a string model object equal to a formatted text of a parameter. Besides the source's value
// changes, template, number settings and the source's description rewrite the string at once, enabled
// or not (unless modify-only).
#pragma once

#include "datamodel/CaptureObjectLink.h"
#include "datamodel/ParamDataToText.h"

namespace Tessik::DataModel::Objects {

class CCaptureParamToStringLink : public TBaseCaptureObjectLink<TIConstCaptureParam, TICaptureString>
{
public:
    // Writes the string right away when both are given, although the link starts disabled.
    CCaptureParamToStringLink(TIConstCaptureParam* source = nullptr, TICaptureString* target = nullptr);
    ~CCaptureParamToStringLink() override;

    // Number format "%.1f", no SI prefixes, template "{as_string}" until the owner configures it.
    CParamDataToText& GetText() { return m_text; }

protected:
    void Update() override;
    void DisconnectFromSource() override;
    void ConnectToSource() override;

private:
    void UpdateUnlessModifyOnly();

    CParamDataToText m_text{"%.1f", false, "{as_string}"};
    Core::TCommand<CCaptureParamToStringLink> m_textChanged{this, &CCaptureParamToStringLink::UpdateUnlessModifyOnly};
    Core::TCommand<CCaptureParamToStringLink> m_sourceInfoChanged{this,
                                                                  &CCaptureParamToStringLink::UpdateUnlessModifyOnly};
};

} // namespace Tessik::DataModel::Objects
