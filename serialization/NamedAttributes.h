// Dictionaries of owned name and value texts: the context attributes of a stream ("ApplicativeContext"), the
// attributes a saved model state keeps, and a skin element's attributes as its handler sees them.
#pragma once

#include "core/HashMap.h"
#include "core/Iterator.h"

namespace Tessik::Containers {

class IConstNamedAttributes
{
public:
    // Null for a null or absent name and for a pair stored with a null value.
    virtual const char* GetValue(const char* name) const = 0;
    // New iterators, deleted by the caller; both walk the pairs in the same order.
    virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
    virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // A null or empty name is ignored; both texts are copied.
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
};

class CNamedAttributes : public virtual INamedAttributes
{
public:
    CNamedAttributes();
    CNamedAttributes(const CNamedAttributes& other);
    explicit CNamedAttributes(const IConstNamedAttributes& other);
    CNamedAttributes& operator=(const CNamedAttributes& other);
    CNamedAttributes& operator=(const IConstNamedAttributes* other);
    ~CNamedAttributes() override;

    virtual int GetCount() const;

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* CreateNamesIterator() const override;
    IConstValueIterator<const char*>* CreateValuesIterator() const override;
    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;

    // Copies every pair of the source, walking its names and values together.
    void CopyFrom(const IConstNamedAttributes& source);

private:
    THashMap<char*> m_pairs;
};

} // namespace Tessik::Containers
