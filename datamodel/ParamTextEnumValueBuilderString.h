// A string of item names separated by ';' that turns a parameter into an enumeration: each new text gives
// the parameter's description an enumerated converter over the items (the first at the rounded minimum)
// and a maximum of the minimum plus the number of separators.
#pragma once

#include "core/Command.h"
#include "datamodel/CaptureObjectWrapper.h"
#include "datamodel/CaptureString.h"
#include "datamodel/EnumToText.h"

#include <memory>

namespace Tessik::DataModel::Objects {

class CParamTextEnumValueBuilderString : public CCaptureString,
                                         public virtual TICaptureObjectWrapper<const char*, IConstStringInfo>
{
public:
    // The fallback, owned, is the converter the description uses while the list is empty.
    CParamTextEnumValueBuilderString(IParamInfo* description, IParamValueToText* fallback = nullptr);
    ~CParamTextEnumValueBuilderString() override;

    void SetCaseSensitive(bool caseSensitive) { m_converter.SetCaseSensitive(caseSensitive); }
    void SetOutOfBoundsText(const char* text);
    // The description keeps a converter of its own, a clone of the one it used, as it may outlive the string.
    void Disconnect() override;

private:
    void Rebuild();
    void OnInfoChanged();

    CEnumToText m_converter{"", 0};
    std::unique_ptr<IParamValueToText> m_fallback;
    IParamInfo* m_description;
    Core::TCommand<CParamTextEnumValueBuilderString> m_infoListener{this,
                                                                    &CParamTextEnumValueBuilderString::OnInfoChanged};
    Core::TCommand<CParamTextEnumValueBuilderString> m_textListener{this, &CParamTextEnumValueBuilderString::Rebuild};
};

} // namespace Tessik::DataModel::Objects
