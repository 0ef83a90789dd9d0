/*
 * Stores a product's maker, short name and two optional texts on top of the object description,
 * and tells listeners of changes through NotifyInfoChanged. An empty short name is resolved when
 * it is read, not when it is stored.
 */
#include "datamodel/ProductInfo.h"

#include "core/CStringUtils.h"

namespace Tessik::DataModel::Objects {
CProductInfo::CProductInfo(const char* maker, const char* name, const char* version, const char* legalNotice,
                           const char* description)
    : CObjectInfo(name, description, nullptr), m_maker(maker), m_version(Core::StrDuplicateOwned(version)),
      m_legalNotice(Core::StrDuplicateOwned(legalNotice))
{
}

// The short name comes through the getter, so a source without one hands over its name: "Amp" with
// no short name gives a copy whose short name stays "Amp" after a rename.
CProductInfo::CProductInfo(const IConstProductInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_maker(other.GetMaker()),
      m_shortName(other.GetShortName()), m_version(Core::StrDuplicateOwned(other.GetVersion())),
      m_legalNotice(Core::StrDuplicateOwned(other.GetLegalNotice()))
{
}

CProductInfo::~CProductInfo() = default;

const char* CProductInfo::GetShortName() const
{
    return m_shortName.IsEmpty() ? GetName() : m_shortName.GetCString();
}

void CProductInfo::SetVersion(const char* version)
{
    Core::StrAssign(m_version, version);
    NotifyInfoChanged();
}

void CProductInfo::SetLegalNotice(const char* legalNotice)
{
    Core::StrAssign(m_legalNotice, legalNotice);
    NotifyInfoChanged();
}

void CProductInfo::Assign(const IConstProductInfo& other)
{
    CopyAllQuietly(other);
    SetComment(other.GetComment());
    SetLegalNotice(other.GetLegalNotice());
    SetName(other.GetName());
    if (m_shortName != other.GetShortName()) {
        m_shortName = Core::CCharString(other.GetShortName());
        NotifyInfoChanged();
    }
    SetVersion(other.GetVersion());
    if (m_maker != other.GetMaker()) {
        m_maker = Core::CCharString(other.GetMaker());
        NotifyInfoChanged();
    }
    // Earlier notices can reach listeners while the version or maker is still the old one; this
    // one follows the last field.
    NotifyInfoChanged();
}
} // namespace Tessik::DataModel::Objects
