// Initialisers that prepare every new custom-property value before a property keeps it: the application
// connects values that need its services (a hosted plug-in needs the host's audio settings) this way.
#pragma once

#include "core/Command.h"
#include "datamodel/Connect.h"
#include "datamodel/CustomPropertyInfo.h"

namespace Tessik::DataModel::Objects {

// Connect names the property served; Execute prepares one newly created value.
class ICustomPropertyInit : public virtual Core::TIConnect<const IConstCustomPropertyInfo>,
                            public virtual Core::TIArgCommand<IDynamicPropertyValue*>
{};

class ICustomPropertyInitFactory
{
public:
    // A new initialiser owned by the caller, or null.
    virtual ICustomPropertyInit* CreateCustomPropertyInit() = 0;
    virtual ~ICustomPropertyInitFactory() = default;
};

} // namespace Tessik::DataModel::Objects
