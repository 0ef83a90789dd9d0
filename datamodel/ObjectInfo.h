// The description every model object carries: a name, a comment, optional metadata and an event that fires
// after every change, so that listeners (widgets, parameters re-applying a range) follow synchronously.
#pragma once

#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "core/TypeInfo.h"
#include "datamodel/NamedObjectsFactory.h"

#include <memory>

namespace Tessik::DataModel {
class IConstObjectInfo
{
public:
    // Never null.
    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    virtual const Runtime::IClonableNamedObjectsFactory* GetMetadata() const = 0;
    virtual Core::IEventProvider& GetInfoChangedEvent() const = 0;
    virtual ~IConstObjectInfo() = default;
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
    // Keeps a clone; null removes the metadata.
    virtual void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
    virtual void CopyFrom(const IConstObjectInfo& other) = 0;
};

// Every writer notifies once after its change, whether or not anything differed.
class CObjectInfo : public virtual IObjectInfo
{
public:
    CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
                const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    explicit CObjectInfo(const IConstObjectInfo& other);
    CObjectInfo(const CObjectInfo& other);
    ~CObjectInfo() override;

    // Name and comment only, one notification.
    virtual void Assign(const IConstObjectInfo& other);
    // Not virtual: the descriptions built on it assign their own kind.
    CObjectInfo& operator=(const CObjectInfo& other);
    // Names and comments compared; metadata is not.
    virtual bool Equals(const IConstObjectInfo& other) const;

    const char* GetName() const override;
    const char* GetComment() const override;
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return m_metadata.GetObject(); }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChanged; }

    void SetName(const char* name) override;
    void SetComment(const char* comment) override;
    void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) override;
    void CopyFrom(const IConstObjectInfo& other) override;

    // Takes the pointer itself, with the given ownership.
    void AdoptMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, bool owned);

protected:
    // Quiet copies for derived descriptions, which notify once at the end of their own copies.
    void CopyAllQuietly(const IConstObjectInfo& other);
    void CopyMetadataQuietly(const IConstObjectInfo& other);
    void CopyNameAndCommentQuietly(const IConstObjectInfo& other);
    void NotifyInfoChanged() { m_infoChanged.Notify(); }

private:
    mutable Core::CEventProvider m_infoChanged;
    std::unique_ptr<char[]> m_name;
    std::unique_ptr<char[]> m_comment;
    Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> m_metadata;
};
} // namespace Tessik::DataModel

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::IConstObjectInfo>
{
    static constexpr char Id[] = "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}";
    static constexpr char Name[] = "IConstObjectInfo";
};
