/*
 * Maps whole numbers to the texts of a ';'-separated list and back, the item at index i standing
 * for the first value plus i. With items "Off;On" and first value 5, the number 6 gives "On", and
 * the text "on" gives 6 while case is ignored.
 */
#include "datamodel/EnumToText.h"

#include "core/CStringUtils.h"

#include <cmath>

namespace Tessik::DataModel::Objects {

CEnumToText::CEnumToText(const char* items, std::int32_t firstValue) : m_firstValue(firstValue)
{
    SetItems(items, firstValue);
}

void CEnumToText::SetItems(const char* items, std::int32_t firstValue)
{
    // The tokenizer is walked twice, first to count and then to fill, so that the list is sized
    // once before tokens are stored by index.
    const Core::CCharString source(items);
    Core::CCharStringTokenizer tokens(source, ';');
    int count = 0;
    for (tokens.First(); !tokens.IsDone(); tokens.Next())
        ++count;
    m_items.Resize(count, true);
    int i = 0;
    for (tokens.First(); !tokens.IsDone(); tokens.Next())
        m_items[i++] = tokens.GetToken();
    m_firstValue = firstValue;
}

char* CEnumToText::ValueToText(double value, char*& text) const
{
    const Core::CCharString* chosen = &m_outOfBoundsText;
    // Rounded and offset in double: a NaN, an infinity or a huge value never reaches an integer cast.
    const double rounded = std::trunc(value + (value >= 0 ? 0.5 : -0.5));
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. A NaN fails both comparisons
    // below and so gets the out-of-bounds text.
    const double index = rounded - double(m_firstValue);
    if (index >= 0 && index < double(m_items.GetCount()))
        chosen = &m_items[int(index)];
    text = chosen->Duplicate();
    return text;
}

bool CEnumToText::TextToValue(const char* text, double* value) const
{
    double result = 0;
    if (m_items.GetCount() > 0) {
        Core::CCharString wanted(text);
        if (!m_caseSensitive)
            Core::StrToUpper(wanted.GetAt(0));
        for (int i = 0; i < m_items.GetCount(); ++i) {
            bool equal;
            if (m_caseSensitive) {
                equal = m_items[i] == wanted;
            } else {
                // A copy is upper-cased, which leaves the stored item as ValueToText shows it.
                Core::CCharString item(m_items[i]);
                Core::StrToUpper(item.GetAt(0));
                equal = item == wanted;
            }
            result = double(m_firstValue) + i;
            // Of equal items the first one wins. A null value pointer turns the call into a mere
            // test.
            if (equal) {
                if (value != nullptr)
                    *value = result;
                return true;
            }
        }
    }
    if (!Core::ParseValue(text, result, 1))
        return false;
    if (value != nullptr)
        *value = result;
    return true;
}

} // namespace Tessik::DataModel::Objects
