// The description every model object carries: name, comment, optional metadata and a change event.
#pragma once

#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "datamodel/NamedObjectsFactory.h"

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

// Every writer notifies the change event once, whether or not the value differed.
class CObjectInfo : public virtual IObjectInfo
{
public:
    CObjectInfo(const char* name = nullptr, const char* comment = nullptr,
                const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    explicit CObjectInfo(const IConstObjectInfo& other);
    CObjectInfo(const CObjectInfo& other);
    ~CObjectInfo() override;

    // Name and comment, not the metadata; one notification.
    virtual void Assign(const IConstObjectInfo& other);
    virtual CObjectInfo& operator=(const CObjectInfo& other);
    // Names and comments, a missing text counting as empty; metadata is not compared.
    virtual bool Equals(const IConstObjectInfo& other) const;

    const char* GetName() const override;
    const char* GetComment() const override;
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return m_metadata.GetObject(); }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }

    void SetName(const char* name) override;
    void SetComment(const char* comment) override;
    void SetMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) override;
    void CopyFrom(const IConstObjectInfo& other) override;

    // Keeps the pointer itself, with the given ownership.
    void AdoptMetadata(const Runtime::IClonableNamedObjectsFactory* metadata, bool owned);

protected:
    // Quiet copies for derived descriptions, which notify once at the end of their own copy.
    void CopyInfoQuietly(const IConstObjectInfo& other);
    void CopyMetadataQuietly(const IConstObjectInfo& other);
    void CopyNameAndCommentQuietly(const IConstObjectInfo& other);
    void NotifyInfoChanged() { m_infoChangedEvent.Notify(); }

private:
    mutable Core::CEventProvider m_infoChangedEvent;
    char* m_name = nullptr;
    char* m_comment = nullptr;
    Core::TOwnership<const Runtime::IClonableNamedObjectsFactory> m_metadata;
};

} // namespace Tessik::DataModel
