// An ordered list of named-object factories asked in turn: metadata answers the names it does not keep
// itself (the custom-property file loaders) through one.
#pragma once

#include "datamodel/NamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Tessik::DataModel::Objects {

class CNamedObjectsFactoryAggregate : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    CNamedObjectsFactoryAggregate() = default;
    CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
    CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;

    // Appends the factory and owns it; null is ignored.
    void Append(Runtime::IClonableNamedObjectsFactory* factory);
    int GetCount() const { return static_cast<int>(m_factories.size()); }

    // The first non-null answer, in list order.
    void* CreateObject(const char* name, const char* interfaceId, int reserved) const override;
    bool ReleaseObject(void* object, const char* interfaceId) const override;
    Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    Runtime::IClonableNamedObjectsFactory* Clone() const override;

private:
    std::vector<std::unique_ptr<Runtime::IClonableNamedObjectsFactory>> m_factories;
};

} // namespace Tessik::DataModel::Objects
