/*
 * Builds a parameter's display text by handing the template to ExpandTextTemplate, whose callback
 * appends the text for each known placeholder to a local buffer that is then duplicated for the
 * caller. "{value}" and the range placeholders use the number converter held here, while
 * "{text_value}" uses the description's converter and "{as_string}" the parameter's own text.
 * Changes of the template and of the number converter reach listeners through one change event.
 */
#include "datamodel/ParamDataToText.h"

#include "datamodel/MetadataItems.h"

#include <cstring>
#include <memory>

namespace Tessik::DataModel::Objects {

namespace {

// Takes ownership of text, which must come from new[], and frees it once appended.
void AppendOwned(char* text, Core::CCharString& out)
{
    const std::unique_ptr<char[]> owned(text);
    out.Append(owned.get());
}

// The length is compared first, so "{min}" matches only a token of exactly five characters, braces
// included.
bool TokenIs(const char* token, int length, const char* placeholder)
{
    return int(std::strlen(placeholder)) == length && std::strncmp(token, placeholder, length) == 0;
}

} // namespace

CParamDataToText::CParamDataToText(const char* numberFormat, bool siPrefix, const char* textTemplate)
    : m_numberConverter(numberFormat, siPrefix, "{value}"), m_template(textTemplate != nullptr ? textTemplate : "")
{
    m_numberConverter.GetChangedEvent().AddListener(&m_converterCommand);
}

CParamDataToText::~CParamDataToText()
{
    // Must happen here: the command is declared after the converter, so it is destroyed first and
    // the converter's event would still point to it.
    m_numberConverter.GetChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_converterCommand));
}

void CParamDataToText::SetFormat(const char* textTemplate)
{
    // Replaced before the comparison, so null on an already empty template notifies nobody.
    if (textTemplate == nullptr)
        textTemplate = "";
    if (m_template == textTemplate)
        return;
    m_template = textTemplate;
    m_changedEvent.Notify();
}

void CParamDataToText::AppendNumber(double value, Core::CCharString& out) const
{
    char* text = nullptr;
    AppendOwned(m_numberConverter.ValueToText(value, text), out);
}

void CParamDataToText::ParamToText(const TIConstCaptureParam& param, char*& text) const
{
    // The usual template is the parameter's own text alone: nothing to expand around it.
    if (m_template == "{as_string}") {
        text = param.GetValueAsText();
        if (text == nullptr)
            text = Core::CCharString().Duplicate();
        return;
    }
    const IConstParamInfo& info = param.GetInfo();
    Core::CCharString result("");
    ExpandTextTemplate(
        m_template,
        [&](const char* token, int length, Core::CCharString& out) {
            if (TokenIs(token, length, "{value}"))
                AppendNumber(param.GetValue(), out);
            else if (TokenIs(token, length, "{unit}"))
                out.Append(info.GetUnit());
            else if (TokenIs(token, length, "{min}"))
                AppendNumber(info.GetMin(), out);
            else if (TokenIs(token, length, "{max}"))
                AppendNumber(info.GetMax(), out);
            else if (TokenIs(token, length, "{default}"))
                AppendNumber(info.GetDefault(), out);
            else if (TokenIs(token, length, "{comment}"))
                out.Append(info.GetComment());
            else if (TokenIs(token, length, "{name}"))
                out.Append(info.GetName());
            else if (TokenIs(token, length, "{display_name}")) {
                // The item goes back to the metadata, which may keep it.
                Core::CCharString name;
                // The description's name stands in when there is no such metadata text. The local
                // string has to outlive the Append that reads its pointer.
                out.Append(ReadMetadataText(info.GetMetadata(), "display_name", name) ? name.GetCString()
                                                                                      : info.GetName());
            } else if (TokenIs(token, length, "{text_value}")) {
                // With an enumerated converter this gives the item's label, where "{value}" still
                // gives the number.
                char* converted = nullptr;
                AppendOwned(info.GetValueToText()->ValueToText(param.GetValue(), converted), out);
            } else if (TokenIs(token, length, "{as_string}"))
                AppendOwned(param.GetValueAsText(), out);
            else
                return false;
            return true;
        },
        result);
    text = result.Duplicate();
}

} // namespace Tessik::DataModel::Objects
