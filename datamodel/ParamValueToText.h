// Conversion between parameter values and their texts: the interface every description holds, and the
// general converter that places a printf number into a text template.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"

#include <functional>

namespace Tessik::DataModel::Objects {

class IParamValueToText
{
public:
    // A new text (the caller frees it with delete[]), also stored in text.
    virtual char* ValueToText(double value, char*& text) const = 0;
    virtual bool TextToValue(const char* text, double* value) const = 0;
    virtual IParamValueToText* Clone() const = 0;
    virtual ~IParamValueToText() = default;
};

// The number format reaches printf and may come from skins and scripts: only literal text with exactly one
// floating conversion (flags, width and precision bounded) is accepted; any other format is refused and the
// previous one kept.
class CParamValueToText : public virtual IParamValueToText
{
public:
    CParamValueToText(const char* numberFormat, bool siPrefix, const char* textTemplate);
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;

    char* ValueToText(double value, char*& text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override { return new CParamValueToText(*this); }

    const char* GetFormat() const { return m_numberFormat.GetCString(); }
    // A format that is not safe to print with changes nothing.
    void SetFormat(const char* format);
    const char* GetValueFormat() const { return m_valueFormat.GetCString(); }
    // The flags part of a format (".2" gives "%.2f"); a text that does not start like one gives "%.1f".
    void SetValueFormat(const char* valueFormat);
    static bool IsValidValueFormat(const char* valueFormat);
    // True for a printf format of literal text and one bounded floating conversion.
    static bool IsValidFormat(const char* format);

    const char* GetTemplate() const { return m_template.GetCString(); }
    bool GetPrefixMode() const { return m_siPrefix; }
    void SetPrefixMode(bool siPrefix);
    bool GetDropTrailingZeros() const { return m_dropTrailingZeros; }
    void SetDropTrailingZeros(bool drop);
    bool GetAddSpaceAfterValue() const { return m_addSpaceAfterValue; }
    void SetAddSpaceAfterValue(bool add);
    int GetSignificantDigits() const { return m_significantDigits; }
    void SetSignificantDigits(int digits);

    Core::IEventProvider& GetChangedEvent() { return m_changedEvent; }

private:
    void FormatNumber(double value, Core::CCharString& out) const;

    Core::CCharString m_template;
    Core::CCharString m_numberFormat;
    Core::CCharString m_valueFormat;
    bool m_siPrefix;
    Core::CEventProvider m_changedEvent;
    int m_significantDigits = -1;
    bool m_dropTrailingZeros = false;
    bool m_addSpaceAfterValue = false;
};

// Copies a text template, replacing its "{...}" tokens: "{{" gives "{", a token that replace refuses (returns
// false) is copied unchanged, and a '{' without a '}' after it is copied with the rest of the template.
void ExpandTextTemplate(const Core::CCharString& tpl,
                        const std::function<bool(const char* token, int length, Core::CCharString& out)>& replace,
                        Core::CCharString& result);

} // namespace Tessik::DataModel::Objects
