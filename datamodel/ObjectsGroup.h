// Model objects of any kind gathered under aliases and seen as one model object: it announces a value
// change whenever a member's value changes, it is captured while any member is, and a gesture on the group
// is a gesture on every member. Saving it saves its members, each under its alias.
#pragma once

#include "core/Command.h"
#include "core/DynamicObjectsDictionary.h"
#include "core/EventProvider.h"
#include "datamodel/Capture.h"
#include "datamodel/Connect.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/ObjectInfo.h"
#include "serialization/DataStream.h"

namespace Tessik::DataModel::Objects {

class IConstObjectsGroup : public virtual Core::IDisconnect,
                           public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture
{
public:
    virtual const IConstObjectInfo& GetInfo() const = 0;
    virtual IObjectInfo& GetInfo() = 0;
    virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture
{
public:
    using IConstObjectsGroup::GetObjects;
    // Not owned; false, with the content unchanged, when the alias is taken.
    virtual bool AddObject(const char* alias, Runtime::IDynamicObject* object) = 0;
    virtual void RemoveObject(const char* alias) = 0;
    virtual Runtime::IDynamicObjectsDictionary& GetObjects() = 0;
};

// Members must outlive their membership: whoever destroys a member removes it first.
class CObjectsGroup : public virtual IObjectsGroup
{
public:
    CObjectsGroup();
    CObjectsGroup(const CObjectsGroup&) = delete;
    CObjectsGroup& operator=(const CObjectsGroup&) = delete;
    ~CObjectsGroup() override;

    const IConstObjectInfo& GetInfo() const override { return m_info; }
    IObjectInfo& GetInfo() override { return m_info; }
    const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return m_content; }
    Runtime::IDynamicObjectsDictionary& GetObjects() override { return m_content; }

    bool AddObject(const char* alias, Runtime::IDynamicObject* object) override;
    void RemoveObject(const char* alias) override;

    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    Core::IEventProvider& GetBeginCaptureEvent() const override { return m_beginCaptureEvent; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return m_endCaptureEvent; }
    bool IsCaptured() const override { return m_capturedCount > 0; }
    // Passed to every member that can be captured; the group's own notices come back through the members.
    void BeginCapture() override;
    void EndCapture() override;

    // Empties the group; it keeps working.
    void Disconnect() override { m_content.Clear(); }

private:
    using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

    void OnMemberAdded(const Entry& entry);
    void OnMemberRemoved(const Entry& entry);
    void OnMemberValueChanged() { m_valueChangedEvent.Notify(); }
    void OnMemberBegin();
    void OnMemberEnd();

    CObjectInfo m_info;
    Runtime::CDynamicObjectsDictionary m_content;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_beginCaptureEvent;
    mutable Core::CEventProvider m_endCaptureEvent;
    Core::TArgCommand<CObjectsGroup, const Entry&> m_memberAdded;
    Core::TArgCommand<CObjectsGroup, const Entry&> m_memberRemoved;
    Core::TCommand<CObjectsGroup> m_valueRelay;
    Core::TCommand<CObjectsGroup> m_beginRelay;
    Core::TCommand<CObjectsGroup> m_endRelay;
    int m_capturedCount = 0;
};

// Writes the members' values that the policy counts as persistent, each under its alias.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize
{
public:
    CObjectsGroupContentSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : m_group(group), m_policy(policy)
    {
    }
    bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
    const IConstObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* m_policy;
};

// Reads the members' values that the policy counts as restorable; succeeds whatever the members report.
// WasRead tells the caller whether the stream held the group's object at all.
class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
        : m_group(group), m_policy(policy)
    {
    }
    bool DeSerialize(Serialization::IReadDataStream& stream) override;
    bool WasRead() const { return m_read; }

private:
    bool m_read = false;
    IObjectsGroup& m_group;
    const IDataModelPersistencyPolicy* m_policy;
};

} // namespace Tessik::DataModel::Objects

template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IObjectsGroup>
{
    static constexpr char Id[] = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
    static constexpr char Name[] = "IObjectsGroup";
};
template <>
struct Tessik::Runtime::TTypeId<Tessik::DataModel::Objects::IConstObjectsGroup>
{
    static constexpr char Id[] = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
    static constexpr char Name[] = "IConstObjectsGroup";
};
