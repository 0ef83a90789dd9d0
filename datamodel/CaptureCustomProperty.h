// The custom-property model object: any serialisable value, each new value object passed through the
// initialiser of the application before the property keeps it.
#pragma once

#include "datamodel/CaptureObject.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/CustomPropertyInit.h"

#include <memory>

namespace Tessik::DataModel::Objects {

using TICaptureCustomProperty = TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using TIConstCaptureCustomProperty = TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>;

class CCaptureCustomProperty : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo>
{
public:
    // The factory is not owned and may be null.
    explicit CCaptureCustomProperty(ICustomPropertyInitFactory* factory = nullptr) : m_factory(factory) {}

protected:
    void SetValueInternal(const IDynamicPropertyValue& value) override;

private:
    ICustomPropertyInitFactory* m_factory;
    // Created at the first write through a factory that gives one; kept for the property's life.
    std::unique_ptr<ICustomPropertyInit> m_init;
};

} // namespace Tessik::DataModel::Objects
