/*
 * Turns a ';'-separated text into an enumeration on a parameter description. A new text runs
 * Rebuild, which loads the converter, lends it to the description and sets the maximum; a change
 * of the description runs OnInfoChanged, which reloads the items only when the rounded minimum has
 * moved. Since converter and fallback are only lent, Disconnect must swap them for an owned clone
 * before this object goes.
 */
#include "datamodel/ParamTextEnumValueBuilderString.h"

#include <cmath>
#include <cstdint>

namespace Tessik::DataModel::Objects {

namespace {

// Half away from zero, kept inside the int range so that no conversion is undefined.
std::int32_t RoundMinimum(double min)
{
    // NaN would fail both range checks below and reach the integer cast, which is undefined for
    // it.
    if (std::isnan(min))
        return 0;
    // 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::trunc(min >= 0 ? min + 0.5 : min - 0.5);
    if (rounded >= 2147483647.0)
        return 2147483647;
    if (rounded <= -2147483648.0)
        return -2147483647 - 1;
    return std::int32_t(rounded);
}

int CountSeparators(const char* text)
{
    int count = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p)
        count += *p == ';';
    return count;
}

} // namespace

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* description, IParamValueToText* fallback)
    : m_fallback(fallback), m_description(description)
{
    // The first listener of the own value: the description is rebuilt before anyone else hears of the text.
    GetValueChangedEvent().AddListener(&m_textListener);
    if (m_description == nullptr)
        return;
    if (m_fallback)
        m_description->SetValueToText(m_fallback.get(), false);
    // Added after the fallback is installed, so that notification does not come back here.
    m_description->GetInfoChangedEvent().AddListener(&m_infoListener);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
    Disconnect();
    GetValueChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_textListener));
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsText(const char* text)
{
    m_converter.SetOutOfBoundsText(text);
    Rebuild();
}

void CParamTextEnumValueBuilderString::Disconnect()
{
    if (m_description == nullptr)
        return;
    IParamInfo* description = m_description;
    description->GetInfoChangedEvent().RemoveListener(static_cast<Core::INotify*>(&m_infoListener));
    // Cleared before the converter is swapped, and it makes a second call, such as the
    // destructor's, do nothing.
    m_description = nullptr;
    const IParamValueToText* used = description->GetValueToText();
    // A converter someone else has installed since then stays in place.
    if (used == &m_converter || used == m_fallback.get())
        description->SetValueToText(used->Clone(), true);
}

void CParamTextEnumValueBuilderString::Rebuild()
{
    if (m_description == nullptr)
        return;
    const std::int32_t first = RoundMinimum(m_description->GetMin());
    const char* text = GetValue();
    // Loaded before the setters below notify, so OnInfoChanged finds the first value already
    // current.
    m_converter.SetItems(text, first);
    if ((text == nullptr || *text == '\0') && m_fallback) {
        m_description->SetValueToText(m_fallback.get(), false);
        return;
    }
    m_description->SetValueToText(&m_converter, false);
    // "A;B;C" with a minimum of 1 has two separators, so the maximum is 3.
    m_description->SetMax(double(first) + CountSeparators(text));
}

void CParamTextEnumValueBuilderString::OnInfoChanged()
{
    if (m_description == nullptr)
        return;
    const std::int32_t first = RoundMinimum(m_description->GetMin());
    if (first != m_converter.GetFirstValue())
        m_converter.SetItems(GetValue(), first);
}

} // namespace Tessik::DataModel::Objects
