// The value-to-text converter of enumerated parameters: one text per integer value, from a ';'-separated list.
#pragma once

#include "core/CharString.h"
#include "core/DynamicVector.h"
#include "datamodel/ParamValueToText.h"

#include <cstdint>

namespace Tessik::DataModel::Objects {

class CEnumToText : public virtual IParamValueToText
{
public:
    CEnumToText(const char* items, std::int32_t firstValue);
    CEnumToText(const CEnumToText& other) = default;
    CEnumToText& operator=(const CEnumToText&) = delete;

    // Every ';' separates two items; empty pieces are items too.
    void SetItems(const char* items, std::int32_t firstValue);
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    void SetOutOfBoundsText(const char* text) { m_outOfBoundsText = text; }
    std::int32_t GetFirstValue() const { return m_firstValue; }
    int GetItemsCount() const { return m_items.GetCount(); }

    char* ValueToText(double value, char*& text) const override;
    // Items first, then a plain integer.
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override { return new CEnumToText(*this); }

private:
    Core::TDynamicVector<Core::CCharString> m_items;
    std::int32_t m_firstValue;
    bool m_caseSensitive = false;
    Core::CCharString m_outOfBoundsText{"Out Of Bounds"};
};

} // namespace Tessik::DataModel::Objects
