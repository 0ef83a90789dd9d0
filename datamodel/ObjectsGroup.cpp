/*
 * Keeps the group in step with its members through relays. The dictionary's added and removed
 * events attach the group's relays to a member's value and capture events and take them off again,
 * so changes made directly through GetObjects are followed as well. Captures are counted, and the
 * group announces only the first begin and the last end. A member lacking one of the interfaces
 * simply takes no part in that aspect.
 */
#include "datamodel/ObjectsGroup.h"

#include "datamodel/CaptureObjectIds.h"
#include "datamodel/ObjectsValues.h"

#include <memory>

namespace Tessik::DataModel::Objects {

CObjectsGroup::CObjectsGroup()
    : m_memberAdded(this, &CObjectsGroup::OnMemberAdded), m_memberRemoved(this, &CObjectsGroup::OnMemberRemoved),
      m_valueRelay(this, &CObjectsGroup::OnMemberValueChanged), m_beginRelay(this, &CObjectsGroup::OnMemberBegin),
      m_endRelay(this, &CObjectsGroup::OnMemberEnd)
{
    m_content.GetObjectAddedEvent().AddListener(m_memberAdded);
    m_content.GetObjectRemovedEvent().AddListener(m_memberRemoved);
}

CObjectsGroup::~CObjectsGroup()
{
    // Cleared while m_memberRemoved is still registered, so that the removals take the relays off
    // the members; otherwise members that outlive the group could call relays that no longer
    // exist.
    m_content.Clear();
    m_content.GetObjectAddedEvent().RemoveListener(&m_memberAdded);
    m_content.GetObjectRemovedEvent().RemoveListener(&m_memberRemoved);
}

bool CObjectsGroup::AddObject(const char* alias, Runtime::IDynamicObject* object)
{
    return m_content.AddObject(alias, object, false);
}

void CObjectsGroup::RemoveObject(const char* alias)
{
    m_content.RemoveObject(alias);
}

void CObjectsGroup::BeginCapture()
{
    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(m_content.CreateObjectsIterator());
    // The count is not touched here: it moves when the members' own begin events reach
    // m_beginRelay.
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* capture = Runtime::GetInterfaceOf<Core::ICapture>(it->GetCurrent()))
            capture->BeginCapture();
}

void CObjectsGroup::EndCapture()
{
    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(m_content.CreateObjectsIterator());
    for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
        if (auto* capture = Runtime::GetInterfaceOf<Core::ICapture>(it->GetCurrent()))
            capture->EndCapture();
}

void CObjectsGroup::OnMemberAdded(const Entry& entry)
{
    if (entry.object == nullptr)
        return;
    if (auto* values = Runtime::GetInterfaceOf<Core::IValueChangedEventProvider>(*entry.object))
        values->GetValueChangedEvent().AddListener(m_valueRelay);
    if (auto* capture = Runtime::GetInterfaceOf<Core::IConstCapture>(*entry.object)) {
        capture->GetBeginCaptureEvent().AddListener(m_beginRelay);
        capture->GetEndCaptureEvent().AddListener(m_endRelay);
        // The begin event of a member already captured has passed, so it is counted now; otherwise
        // its end would have no matching begin.
        if (capture->IsCaptured())
            OnMemberBegin();
    }
}

void CObjectsGroup::OnMemberRemoved(const Entry& entry)
{
    if (entry.object == nullptr)
        return;
    // One entry each, so a member added under two aliases keeps the other alias's relays.
    if (auto* values = Runtime::GetInterfaceOf<Core::IValueChangedEventProvider>(*entry.object)) {
        Core::INotify* relay = &m_valueRelay;
        values->GetValueChangedEvent().RemoveListener(relay, false);
    }
    if (auto* capture = Runtime::GetInterfaceOf<Core::IConstCapture>(*entry.object)) {
        Core::INotify* begin = &m_beginRelay;
        Core::INotify* end = &m_endRelay;
        capture->GetBeginCaptureEvent().RemoveListener(begin, false);
        capture->GetEndCaptureEvent().RemoveListener(end, false);
        // With the relay gone, the member's end would never arrive and the group would stay
        // captured, so it is counted here.
        if (capture->IsCaptured())
            OnMemberEnd();
    }
}

void CObjectsGroup::OnMemberBegin()
{
    // With two members captured the count goes 1, 2 and only the first step notifies; on release
    // it goes 1, 0 and only the last does.
    if (++m_capturedCount == 1)
        m_beginCaptureEvent.Notify();
}

void CObjectsGroup::OnMemberEnd()
{
    // The first test keeps an end without a begin from taking the count below 0.
    if (m_capturedCount > 0 && --m_capturedCount == 0)
        m_endCaptureEvent.Notify();
}

bool CObjectsGroupContentSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    return Serialization::WriteObjectsValues(stream, m_group.GetObjects(), m_policy);
}

bool CObjectsGroupContentDeSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Never reset, so a second read with the same instance could not be told from the first.
    m_read = true;
    Serialization::ReadObjectsValues(stream, m_group.GetObjects(), m_policy);
    return true;
}

} // namespace Tessik::DataModel::Objects
