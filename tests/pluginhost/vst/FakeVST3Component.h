// An in-process VST 3 audio component for the processor tests: configurable buses, accepted arrangements,
// and a record of every process call (sizes, parameter points, events, the calling thread).
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Tessik::Tests {

// Acts as the audio half of a plug-in, with one object serving as both component and processor.
// The constructor takes the bus and channel counts, and public fields set other answers such as
// latency and accepted arrangements. Each process call copies what it was given into one of these
// records, sends the prepared output events and doubles the input audio. Copies are needed because
// the host's queues and event lists are good just for the duration of the call. The record is then
// stored under a lock and waiters are woken, so a test can wait for a call made on another thread.
struct CProcessRecord
{
    int samples = 0;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> points;
    std::vector<Steinberg::Vst::Event> events;
    std::thread::id thread;
};

// Both bases derive from FUnknown; the single addRef and release override both, so refs counts
// references taken through either interface.
class CFakeComponent : public Steinberg::Vst::IComponent, public Steinberg::Vst::IAudioProcessor
{
public:
    CFakeComponent(int inputs, int outputs, int channels = 2) : ins(inputs), outs(outputs), defaultChannels(channels) {}

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        // The two bases lie at different addresses inside the object, so the cast decides which
        // pointer is written. Storing plain this would leave the caller with the wrong function
        // table for at least one of them.
        if (iidEqual(queried, Steinberg::Vst::IAudioProcessor::iid))
            *obj = static_cast<Steinberg::Vst::IAudioProcessor*>(this);
        else if (iidEqual(queried, Steinberg::Vst::IComponent::iid))
            *obj = static_cast<Steinberg::Vst::IComponent*>(this);
        else {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
    Steinberg::uint32 PLUGIN_API release() override { return --refs; }
    Steinberg::tresult PLUGIN_API initialize(FUnknown*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API terminate() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override { return Steinberg::kResultOk; }
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override
    {
        // Event buses do not depend on ins and outs, so a component without audio inputs still
        // offers a MIDI input.
        if (type == Steinberg::Vst::kEvent)
            return dir == Steinberg::Vst::kInput ? 1 : 1;
        return dir == Steinberg::Vst::kInput ? ins : outs;
    }
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override
    {
        const int count = dir == Steinberg::Vst::kInput ? ins : outs;
        // The index is checked against the audio bus counts; the media type is not looked at.
        if (index < 0 || index >= count)
            return Steinberg::kInvalidArgument;
        bus = Steinberg::Vst::BusInfo{};
        // -7 is a count no bus can have, for testing what the host makes of it.
        bus.channelCount = absurdChannels ? -7 : defaultChannels;
        // Bus 0 alone is marked as active by default; the others wait for activateBus.
        bus.flags = index == 0 ? Steinberg::Vst::BusInfo::kDefaultActive : 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::TBool state) override
    {
        // Both directions share one list in call order, with outputs moved up by 100: input 1 is
        // stored as 1 and output 1 as 101. The two stay distinct while there are at most 100
        // inputs.
        activations.push_back({dir == Steinberg::Vst::kInput ? index : 100 + index, state != 0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override
    {
        active = state != 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement*, Steinberg::int32,
                                                     Steinberg::Vst::SpeakerArrangement*, Steinberg::int32) override
    {
        // Counted whether or not the arrangement is accepted, so the total shows how many the host
        // tried.
        ++arrangementCalls;
        return acceptAll ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection, Steinberg::int32,
                                                    Steinberg::Vst::SpeakerArrangement& arr) override
    {
        // Each set bit is one speaker: one bit for a single channel, two for any other channel
        // count.
        arr = defaultChannels == 1 ? 0x80000 : 0x3;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return latency; }
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup&) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override
    {
        processing = state != 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override
    {
        CProcessRecord record;
        record.samples = data.numSamples;
        record.thread = std::this_thread::get_id();
        // A null pointer means the host passed no changes. Points are collected queue by queue, so
        // those of one parameter stay together.
        if (data.inputParameterChanges != nullptr)
            for (Steinberg::int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q) {
                Steinberg::Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
                for (Steinberg::int32 p = 0; p < queue->getPointCount(); ++p) {
                    // getPoint fills in the offset as well, but the record keeps the id and value
                    // alone, so tests cannot see where in the block a point lies.
                    Steinberg::int32 offset = 0;
                    double value = 0;
                    queue->getPoint(p, offset, value);
                    record.points.push_back({queue->getParameterId(), value});
                }
            }
        if (data.inputEvents != nullptr)
            for (Steinberg::int32 e = 0; e < data.inputEvents->getEventCount(); ++e) {
                Steinberg::Vst::Event event{};
                data.inputEvents->getEvent(e, event);
                record.events.push_back(event);
            }
        // outputEvents is not cleared, so the same events go out again on each call that has an
        // output list.
        if (data.outputEvents != nullptr)
            for (Steinberg::Vst::Event& event : outputEvents)
                data.outputEvents->addEvent(event);
        // Gain of 2 on the first channel pair.
        for (Steinberg::int32 b = 0; b < data.numOutputs && b < data.numInputs && data.numSamples > 0; ++b)
            for (Steinberg::int32 c = 0; c < data.outputs[b].numChannels && c < data.inputs[b].numChannels; ++c)
                for (Steinberg::int32 i = 0; i < data.numSamples; ++i)
                    data.outputs[b].channelBuffers32[c][i] = 2.0f * data.inputs[b].channelBuffers32[c][i];
        {
            // The record is complete by now, so the lock is held just for the push.
            std::lock_guard<std::mutex> guard(lock);
            records.push_back(record);
        }
        // Notified after the lock is released, so a woken thread does not run straight into it. A
        // waiter still has to check records under the lock, as wake-ups can be spurious.
        changed.notify_all();
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return Steinberg::Vst::kInfiniteTail; }

    int ins;
    int outs;
    int defaultChannels;
    bool acceptAll = true;
    bool absurdChannels = false;
    bool active = false;
    bool processing = false;
    // In samples. Set it before the processor asks for it; nothing here announces a later change.
    Steinberg::uint32 latency = 0;
    int arrangementCalls = 0;
    std::vector<std::pair<int, bool>> activations;
    std::vector<Steinberg::Vst::Event> outputEvents;
    // Guards records alone. process reads outputEvents without it, so fill that list before
    // another thread starts processing.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<CProcessRecord> records;
    Steinberg::uint32 refs = 1;
};

} // namespace Tessik::Tests
