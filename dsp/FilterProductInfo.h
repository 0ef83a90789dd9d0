// The product description every filter answers (and the plug-in as a whole): maker, name, short name,
// version, legal notice, description and a category number, with an event for changes of its own fields.
#pragma once

#include "core/CharString.h"
#include "core/EventProvider.h"
#include "datamodel/ProductInfo.h"

namespace Tessik::Audio::DSP {

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
    virtual int GetCategory() const = 0;
};

// Name and description live in the object description. Texts are never null.
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
    // Null texts are empty.
    CFilterProductInfo(const char* maker = nullptr, const char* productName = nullptr, const char* version = nullptr,
                       const char* legalNotice = nullptr, const char* description = nullptr, int category = 0,
                       const char* shortName = nullptr);
    explicit CFilterProductInfo(const IConstFilterProductInfo& other);
    CFilterProductInfo(const CFilterProductInfo& other)
        : CFilterProductInfo(static_cast<const IConstFilterProductInfo&>(other))
    {
    }
    CFilterProductInfo& operator=(const CFilterProductInfo& other)
    {
        CopyFrom(other);
        return *this;
    }

    const char* GetMaker() const override { return m_maker.GetCString(); }
    // The product name when no short name is set.
    const char* GetShortName() const override;
    const char* GetVersion() const override { return m_version.GetCString(); }
    const char* GetLegalNotice() const override { return m_legalNotice.GetCString(); }
    int GetCategory() const override { return m_category; }

    // Each notifies the product changed event only when the value changes.
    void SetMaker(const char* maker);
    void SetVersion(const char* version);
    void SetLegalNotice(const char* legalNotice);
    void SetCategory(int category);

    // Takes over the name, comment and metadata quietly, then the own fields, notifying each change and
    // once more at the end.
    using CObjectInfo::CopyFrom;
    void CopyFrom(const IConstFilterProductInfo& other);

    Core::IEventProvider& GetProductChangedEvent() const { return m_productChanged; }

private:
    bool AssignText(Core::CCharString& field, const char* text);

    Core::CCharString m_maker;
    Core::CCharString m_shortName;
    Core::CCharString m_version;
    Core::CCharString m_legalNotice;
    int m_category;
    mutable Core::CEventProvider m_productChanged;
};

} // namespace Tessik::Audio::DSP
