// The event list and parameter-change sets handed to a hosted VST 3 processor. All storage is allocated up
// front: adding past the capacity is refused, so the audio thread never allocates. Plug-ins write into the
// output sets, so every index they pass is checked.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace Tessik::Audio::VST3Host {

// Owned by their holder: the reference count is not used.
#define TESSIK_VST3_UNCOUNTED                                                                                          \
    Steinberg::uint32 PLUGIN_API addRef() override                                                                     \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API release() override                                                                    \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }

class CVST3EventList : public Steinberg::Vst::IEventList
{
public:
    explicit CVST3EventList(int capacity) { m_events.reserve(static_cast<std::size_t>(capacity)); }

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(m_events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override;
    TESSIK_VST3_UNCOUNTED

    void Clear() { m_events.clear(); }

private:
    std::vector<Steinberg::Vst::Event> m_events;
};

class CVST3ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int kCapacity = 64;

    CVST3ParamValueQueue() { m_points.reserve(kCapacity); }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return m_id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(m_points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override;
    TESSIK_VST3_UNCOUNTED

    void Reset(Steinberg::Vst::ParamID id)
    {
        m_id = id;
        m_points.clear();
    }

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID m_id = 0;
    std::vector<Point> m_points;
};

class CVST3ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // One queue per parameter (at least one, so that MIDI mapping has room on a plug-in without any).
    explicit CVST3ParameterChanges(int queues);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return m_used; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override;
    TESSIK_VST3_UNCOUNTED

    void Clear() { m_used = 0; }
    // Adds a point to the queue of id; false when there is no room.
    bool AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

private:
    std::vector<CVST3ParamValueQueue> m_queues;
    Steinberg::int32 m_used = 0;
};

} // namespace Tessik::Audio::VST3Host
