#include "datamodel/CaptureText.h"

namespace Tessik::DataModel {

void CCaptureText::SetValue(const char* text)
{
    // Assign with a null text would drop the buffer; the value is the empty text then.
    m_text.Assign(text != nullptr ? text : "", false);
    m_valueChangedEvent.Notify();
}

} // namespace Tessik::DataModel
