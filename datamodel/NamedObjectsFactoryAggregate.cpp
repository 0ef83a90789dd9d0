/*
 * Lets several factories answer as one: creation and release walk the list in order and stop at
 * the first factory that succeeds, while the names are gathered from the whole list. Copies are
 * deep, since each factory is cloned.
 */
#include "datamodel/NamedObjectsFactoryAggregate.h"

#include "core/ValueIteratorStdMux.h"

namespace Tessik::DataModel::Objects {

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
{
    m_factories.reserve(other.m_factories.size());
    // Going through Append drops a null clone, so the list never holds null and the loops below
    // need no check.
    for (const auto& factory : other.m_factories)
        Append(factory->Clone());
}

void CNamedObjectsFactoryAggregate::Append(Runtime::IClonableNamedObjectsFactory* factory)
{
    if (factory != nullptr)
        m_factories.emplace_back(factory);
}

void* CNamedObjectsFactoryAggregate::CreateObject(const char* name, const char* interfaceId, int reserved) const
{
    if (name == nullptr || interfaceId == nullptr)
        return nullptr;
    for (const auto& factory : m_factories)
        if (void* object = factory->CreateObject(name, interfaceId, reserved))
            return object;
    return nullptr;
}

bool CNamedObjectsFactoryAggregate::ReleaseObject(void* object, const char* interfaceId) const
{
    if (interfaceId == nullptr)
        return false;
    // Nothing records which factory made the object, so it is offered to each in turn until one
    // accepts it.
    for (const auto& factory : m_factories)
        if (factory->ReleaseObject(object, interfaceId))
            return true;
    return false;
}

Containers::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::CreateNamesIterator() const
{
    // An empty list still gives an iterator, not null.
    auto* mux = new Containers::TConstValueIteratorStdMux<const char*>();
    for (const auto& factory : m_factories)
        mux->Add(factory->CreateNamesIterator());
    return mux;
}

Runtime::IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
    return new CNamedObjectsFactoryAggregate(*this);
}

} // namespace Tessik::DataModel::Objects
