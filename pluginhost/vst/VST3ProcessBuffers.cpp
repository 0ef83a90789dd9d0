/*
 * Implements the event list and parameter change interfaces through which a VST 3 host and plug-in
 * exchange data. Storage is bounded: an addition beyond it is refused, not met by growing.
 * AddPoint shows the path of a parameter change: addParameterData finds or claims the parameter's
 * queue, and that queue's addPoint places the value by sample offset.
 */
#include "pluginhost/vst/VST3ProcessBuffers.h"

#include <algorithm>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

template <class I>
tresult QueryOwn(FUnknown* self, const TUID queried, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(queried, I::iid) || FUnknownPrivate::iidEqual(queried, FUnknown::iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

tresult PLUGIN_API CVST3EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    e = m_events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API CVST3EventList::addEvent(Event& e)
{
    // Refusing at capacity keeps push_back from allocating. The storage must be reserved
    // beforehand, as a list with no capacity accepts nothing.
    if (m_events.size() >= m_events.capacity())
        return kResultFalse;
    m_events.push_back(e);
    return kResultOk;
}

tresult PLUGIN_API CVST3EventList::queryInterface(const TUID queried, void** obj)
{
    return QueryOwn<IEventList>(static_cast<IEventList*>(this), queried, obj);
}

tresult PLUGIN_API CVST3ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    sampleOffset = m_points[static_cast<std::size_t>(index)].offset;
    value = m_points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API CVST3ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points stay ordered by offset; a point at an offset already held replaces it.
    auto at = std::find_if(m_points.begin(), m_points.end(), [&](const Point& p) { return p.offset >= sampleOffset; });
    // Tested before the capacity, so a full queue still takes a new value at an offset it holds.
    if (at != m_points.end() && at->offset == sampleOffset) {
        at->value = value;
        index = static_cast<int32>(at - m_points.begin());
        return kResultOk;
    }
    if (m_points.size() >= kCapacity)
        return kResultFalse;
    // Taken before the insert, which may invalidate the iterator. With points at 0 and 64, a point
    // at 32 finds 64, gets index 1 and moves 64 to index 2.
    index = static_cast<int32>(at - m_points.begin());
    m_points.insert(at, Point{sampleOffset, value});
    return kResultOk;
}

tresult PLUGIN_API CVST3ParamValueQueue::queryInterface(const TUID queried, void** obj)
{
    return QueryOwn<IParamValueQueue>(static_cast<IParamValueQueue*>(this), queried, obj);
}

// At least one queue is made, even for a count of zero or less.
CVST3ParameterChanges::CVST3ParameterChanges(int queues) : m_queues(static_cast<std::size_t>(std::max(queues, 1)))
{
}

IParamValueQueue* PLUGIN_API CVST3ParameterChanges::getParameterData(int32 index)
{
    // Queues from m_used on exist but are not in use, so they are not handed out.
    return index >= 0 && index < m_used ? &m_queues[static_cast<std::size_t>(index)] : nullptr;
}

IParamValueQueue* PLUGIN_API CVST3ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // Looking for the parameter first keeps it to a single queue.
    for (int32 i = 0; i < m_used; ++i)
        if (m_queues[static_cast<std::size_t>(i)].getParameterId() == id) {
            index = i;
            return &m_queues[static_cast<std::size_t>(i)];
        }
    if (m_used >= static_cast<int32>(m_queues.size()))
        return nullptr;
    index = m_used;
    CVST3ParamValueQueue& queue = m_queues[static_cast<std::size_t>(m_used++)];
    // Gives the claimed queue its parameter, which the search above compares at later calls.
    queue.Reset(id);
    return &queue;
}

bool CVST3ParameterChanges::AddPoint(ParamID id, int32 offset, double value)
{
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    int32 pointIndex = 0;
    // False when either the queues or the points of this queue have run out.
    return queue != nullptr && queue->addPoint(offset, value, pointIndex) == kResultOk;
}

tresult PLUGIN_API CVST3ParameterChanges::queryInterface(const TUID queried, void** obj)
{
    return QueryOwn<IParameterChanges>(static_cast<IParameterChanges*>(this), queried, obj);
}

} // namespace Tessik::Audio::VST3Host
