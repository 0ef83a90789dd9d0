#include "datamodel/CaptureCustomProperty.h"

namespace Tessik::DataModel::Objects {

void CCaptureCustomProperty::SetValueInternal(const IDynamicPropertyValue& value)
{
    if (m_factory != nullptr && !m_init) {
        m_init.reset(m_factory->CreateCustomPropertyInit());
        if (m_init)
            m_init->Connect(&GetInfo());
    }
    if (!m_init) {
        GetValueHolder().SetValue(value);
        return;
    }
    // The initialiser sees the very object the property keeps, before any value listener does.
    IDynamicPropertyValue* clone = value.Clone();
    m_init->Execute(clone);
    GetValueHolder().AdoptValue(clone, true);
}

} // namespace Tessik::DataModel::Objects
