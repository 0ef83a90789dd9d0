// The plug-in's package description: maker, product family and variant ("Stereo" or "Mono"), from which the
// data folders and default settings are found.
#pragma once

#include "core/CharString.h"

namespace Tessik::Audio::Plugin {

class IPackageInfo
{
public:
    // Texts owned by the description, never null.
    virtual const char* GetMaker() const = 0;
    virtual const char* GetFamily() const = 0;
    virtual const char* GetVariant() const = 0;
    virtual ~IPackageInfo() = default;
};

class CPackageInfo : public virtual IPackageInfo
{
public:
    // Null texts are empty.
    CPackageInfo(const char* maker = nullptr, const char* family = nullptr, const char* variant = nullptr)
        : m_maker(maker), m_family(family), m_variant(variant)
    {
    }
    explicit CPackageInfo(const IPackageInfo& other) { CopyFrom(other); }
    CPackageInfo(const CPackageInfo& other) : CPackageInfo(static_cast<const IPackageInfo&>(other)) {}
    CPackageInfo& operator=(const CPackageInfo& other)
    {
        CopyFrom(other);
        return *this;
    }

    const char* GetMaker() const override { return m_maker.GetCString(); }
    const char* GetFamily() const override { return m_family.GetCString(); }
    const char* GetVariant() const override { return m_variant.GetCString(); }

    void CopyFrom(const IPackageInfo& other)
    {
        if (&other == this)
            return;
        m_maker = other.GetMaker();
        m_family = other.GetFamily();
        m_variant = other.GetVariant();
    }

private:
    Core::CCharString m_maker;
    Core::CCharString m_family;
    Core::CCharString m_variant;
};

} // namespace Tessik::Audio::Plugin
