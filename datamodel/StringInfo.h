// The description of a string model object: an object description with a default text.
#pragma once

#include "datamodel/ObjectInfo.h"

namespace Tessik::DataModel::Objects {

class IConstStringInfo : public virtual IConstObjectInfo
{
public:
    // Never null.
    virtual const char* GetDefault() const = 0;
};

class IStringInfo : public virtual IConstStringInfo, public virtual IObjectInfo
{
public:
    using IObjectInfo::CopyFrom;
    virtual void SetDefault(const char* text) = 0;
    // Overloads the inherited CopyFrom, which the using declaration keeps visible; a string
    // description picks this one as the closer match.
    virtual void CopyFrom(const IConstStringInfo& other) = 0;
};

class CStringInfo : public CObjectInfo, public virtual IStringInfo
{
public:
    CStringInfo(const char* name = nullptr, const char* comment = nullptr, const char* defaultText = nullptr,
                const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    explicit CStringInfo(const IConstStringInfo& other);
    CStringInfo(const CStringInfo& other);
    ~CStringInfo() override;

    CStringInfo& operator=(const CStringInfo& other);
    // Not virtual itself, but it reaches the virtual CopyFrom, so it replaces the default text too
    // and notifies.
    void Assign(const IConstStringInfo& other) { CopyFrom(other); }
    using CObjectInfo::Assign;

    const char* GetDefault() const override;
    void SetDefault(const char* text) override;
    // Chosen when the argument's static type is only IConstObjectInfo: even if the object is a
    // CStringInfo, its default text is not read here.
    void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }
    void CopyFrom(const IConstStringInfo& other) override;

private:
    // May be null; GetDefault then answers with an empty text, as its interface promises.
    std::unique_ptr<char[]> m_default;
};

} // namespace Tessik::DataModel::Objects
