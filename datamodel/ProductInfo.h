// An observable description of a software product (maker, name, short name, version, legal notice and
// description), as the about box and the filter's product description show it.
#pragma once

#include "core/CharString.h"
#include "datamodel/ObjectInfo.h"

namespace Tessik::DataModel::Objects {
class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    virtual const char* GetMaker() const = 0;
    // The name when no short name is set.
    virtual const char* GetShortName() const = 0;
    // Null when unknown.
    virtual const char* GetVersion() const = 0;
    virtual const char* GetLegalNotice() const = 0;
};

class CProductInfo : public CObjectInfo, public virtual IConstProductInfo
{
public:
    // The name and description make the description part; the short name starts empty.
    CProductInfo(const char* maker, const char* name, const char* version, const char* legalNotice,
                 const char* description);
    explicit CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other) : CProductInfo(static_cast<const IConstProductInfo&>(other)) {}
    CProductInfo& operator=(const CProductInfo& other)
    {
        Assign(other);
        return *this;
    }
    ~CProductInfo() override;

    const char* GetMaker() const override { return m_maker.GetCString(); }
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version.get(); }
    const char* GetLegalNotice() const override { return m_legalNotice.get(); }

    // Both notify, changed or not.
    void SetVersion(const char* version);
    void SetLegalNotice(const char* legalNotice);

    // Takes over another description, notifying as it goes and once more at the end.
    using CObjectInfo::Assign;
    void Assign(const IConstProductInfo& other);

private:
    Core::CCharString m_maker;
    Core::CCharString m_shortName;
    std::unique_ptr<char[]> m_version;
    std::unique_ptr<char[]> m_legalNotice;
};
} // namespace Tessik::DataModel::Objects
