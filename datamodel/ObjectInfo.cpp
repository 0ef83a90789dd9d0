/*
 * Holds a description as its own copies of the name, the comment and the metadata, so the source
 * of a copy may go away afterwards. The public writers change the fields first and notify last, so
 * a listener that reads back sees the finished state. The quiet helpers do the copying without the
 * notice, which lets a compound copy end in a single one.
 */
#include "datamodel/ObjectInfo.h"

#include "core/CStringUtils.h"

namespace Tessik::DataModel {
namespace {
const Runtime::IClonableNamedObjectsFactory* CloneOf(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    return metadata != nullptr ? metadata->Clone() : nullptr;
}
} // namespace

CObjectInfo::CObjectInfo(const char* name, const char* comment, const Runtime::IClonableNamedObjectsFactory* metadata)
    : m_name(Core::StrDuplicateOwned(name)), m_comment(Core::StrDuplicateOwned(comment)),
      m_metadata(CloneOf(metadata), true)
{
}

CObjectInfo::CObjectInfo(const IConstObjectInfo& other)
    : m_name(Core::StrDuplicateOwned(other.GetName())), m_comment(Core::StrDuplicateOwned(other.GetComment())),
      m_metadata(CloneOf(other.GetMetadata()), true)
{
}

// The event is left out of the list, so the copy starts with no listeners of its own.
CObjectInfo::CObjectInfo(const CObjectInfo& other)
    : IConstObjectInfo(), IObjectInfo(), m_name(Core::StrDuplicateOwned(other.m_name.get())),
      m_comment(Core::StrDuplicateOwned(other.m_comment.get())), m_metadata(CloneOf(other.GetMetadata()), true)
{
}

CObjectInfo::~CObjectInfo() = default;

const char* CObjectInfo::GetName() const
{
    return m_name != nullptr ? m_name.get() : "";
}

const char* CObjectInfo::GetComment() const
{
    return m_comment != nullptr ? m_comment.get() : "";
}

void CObjectInfo::Assign(const IConstObjectInfo& other)
{
    // The metadata already held stays as it is; CopyFrom replaces it too.
    CopyNameAndCommentQuietly(other);
    NotifyInfoChanged();
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
    // The listeners of this object stay registered and are told of the new content.
    CopyFrom(other);
    return *this;
}

bool CObjectInfo::Equals(const IConstObjectInfo& other) const
{
    return Core::StrEquals(GetName(), other.GetName()) && Core::StrEquals(GetComment(), other.GetComment());
}

void CObjectInfo::SetName(const char* name)
{
    Core::StrAssign(m_name, name);
    NotifyInfoChanged();
}

void CObjectInfo::SetComment(const char* comment)
{
    Core::StrAssign(m_comment, comment);
    NotifyInfoChanged();
}

void CObjectInfo::SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata)
{
    // The clone is made before Set replaces the held object, so the pointer from GetMetadata may
    // be passed back in.
    m_metadata.Set(CloneOf(metadata), true);
    NotifyInfoChanged();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
    CopyAllQuietly(other);
    NotifyInfoChanged();
}

void CObjectInfo::AdoptMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, bool owned)
{
    // No clone is made here: with owned false, the caller must keep the metadata alive for as long
    // as it is held.
    m_metadata.Set(metadata, owned);
    NotifyInfoChanged();
}

void CObjectInfo::CopyAllQuietly(const IConstObjectInfo& other)
{
    CopyNameAndCommentQuietly(other);
    CopyMetadataQuietly(other);
}

void CObjectInfo::CopyMetadataQuietly(const IConstObjectInfo& other)
{
    // Copying from itself would only replace the metadata with its own clone.
    if (&other != this)
        m_metadata.Set(CloneOf(other.GetMetadata()), true);
}

void CObjectInfo::CopyNameAndCommentQuietly(const IConstObjectInfo& other)
{
    Core::StrAssign(m_name, other.GetName());
    Core::StrAssign(m_comment, other.GetComment());
}
} // namespace Tessik::DataModel
