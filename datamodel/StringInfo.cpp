/*
 * Adds one owned default text to an object description. A null pointer inside is read as an empty
 * text, and setting or copying ends with a notice to listeners.
 */
#include "datamodel/StringInfo.h"

#include "core/CStringUtils.h"

namespace Tessik::DataModel::Objects {

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultText,
                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), m_default(Core::StrDuplicateOwned(defaultText))
{
}

CStringInfo::CStringInfo(const IConstStringInfo& other)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(other)), m_default(Core::StrDuplicateOwned(other.GetDefault()))
{
}

// Hands over the raw pointer, so a null default is not first turned into "" as it is through
// GetDefault in the constructor above.
CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstStringInfo(), IStringInfo(), CObjectInfo(other),
      m_default(Core::StrDuplicateOwned(other.m_default.get()))
{
}

CStringInfo::~CStringInfo() = default;

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(static_cast<const IConstStringInfo&>(other));
    return *this;
}

const char* CStringInfo::GetDefault() const
{
    return m_default != nullptr ? m_default.get() : "";
}

void CStringInfo::SetDefault(const char* text)
{
    Core::StrAssign(m_default, text);
    NotifyInfoChanged();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other)
{
    CopyAllQuietly(other);
    Core::StrAssign(m_default, other.GetDefault());
    // Sent once both parts are in place, so a listener that reads the default gets the new text.
    NotifyInfoChanged();
}

} // namespace Tessik::DataModel::Objects
