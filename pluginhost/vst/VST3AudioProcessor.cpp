/*
 * Runs a VST3 plug-in as an audio processor of the host. Construction takes references and probes
 * which bus arrangements the plug-in accepts; Init picks one, sizes the buffers and activates it;
 * Process then translates parameters, MIDI and transport, and calls the plug-in on the host's
 * buffers or on internal ones. A timer delivers parameter changes while no audio runs. The
 * processing lock keeps the timer, the audio calls and the release of the plug-in apart, and the
 * flag stored in that lock tells the timer whether the host is processing. Recorded configurations
 * and arrangement sets share their indices.
 */
#include "pluginhost/vst/VST3AudioProcessor.h"

#include "dsp/AudioStream.h"
#include "dsp/MIDIEvent.h"
#include "dsp/TransportInfo.h"
#include "platform/kernel/PerformanceCounter.h"
#include "pluginhost/vst/VST3Text.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Tessik::Audio::VST3Host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Turns a 7-bit MIDI value into the range 0 to 1: 127 gives 1 and 64 about 0.504.
constexpr double kMidiScale = 1.0 / 127.0;
constexpr int kMaxChannelsPerBus = 64;

// An arrangement has one bit set per speaker, so the bit count is the channel count: 0x3F gives 6.
int ChannelsOf(SpeakerArrangement arrangement)
{
    return std::popcount(static_cast<std::uint64_t>(arrangement));
}

std::int64_t SystemTimeNanoseconds()
{
    // The division is done in double because multiplying a large counter in 64-bit integers could
    // overflow. With a frequency of 10,000,000 and a count of 25,000,000 this gives 2500
    // milliseconds, then 2,500,000,000 nanoseconds. A frequency of zero or less gives 0.
    std::int64_t frequency = 0;
    Platform::QueryPerformanceFrequency(&frequency);
    const std::int64_t count = Platform::QueryPerformanceCounter();
    if (frequency <= 0)
        return 0;
    return static_cast<std::int64_t>(static_cast<double>(count) * 1000.0 / static_cast<double>(frequency) * 1e6);
}

// Reads sample i of a host stream whatever its stride.
void CopyIn(const DSP::IAudioStream& stream, float* target, int samples)
{
    const float* source = stream.GetConstData();
    const int stride = stream.GetStride();
    // The stream may be shorter than the block. With 64 samples asked for and 48 present, 48 are
    // copied and the last 16 are zeroed, so the plug-in gets no stale data.
    const int available = std::min(samples, stream.GetSize());
    if (source == nullptr) {
        std::fill(target, target + samples, 0.0f);
        return;
    }
    for (int i = 0; i < available; ++i)
        target[i] = source[static_cast<std::ptrdiff_t>(i) * stride];
    // The lower limit of 0 keeps the fill from starting before the target when the stream reports
    // a negative size.
    std::fill(target + std::max(available, 0), target + samples, 0.0f);
}

void CopyOut(const float* source, DSP::IAudioStream& stream, int samples)
{
    float* target = stream.GetData();
    const int stride = stream.GetStride();
    // With a stride of 0 all samples would land on one slot, so such a stream is left untouched,
    // as is one without data.
    if (target == nullptr || stride == 0)
        return;
    const int count = std::min(samples, stream.GetSize());
    for (int i = 0; i < count; ++i)
        target[static_cast<std::ptrdiff_t>(i) * stride] = source[i];
}

// The plug-in can work directly on a host buffer only if its samples are adjacent and cover the
// whole block; otherwise Process goes through an internal buffer.
bool InPlace(const DSP::IAudioStream& stream, int samples)
{
    return stream.GetStride() == 1 && stream.GetSize() >= samples;
}

// Rounds to the nearest step: 0.5 gives 64 and 1.0 gives 127. NaN and infinities become 0 before
// the clamp, since converting them to an integer type is undefined.
unsigned char MidiByte(double normalised)
{
    const double scaled = std::floor(normalised * 127.0 + 0.5);
    return static_cast<unsigned char>(std::clamp(std::isfinite(scaled) ? scaled : 0.0, 0.0, 127.0));
}

// Limits an integer to the 7 bits of a MIDI data byte: 200 becomes 127 and -3 becomes 0.
unsigned char DataByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 127));
}

} // namespace

// The result has exactly as many bits set as there are channels, so ChannelsOf gives the count
// back. Negative counts and counts from 32 up give 0, the empty arrangement.
SpeakerArrangement ArrangementForChannels(int channels)
{
    switch (channels) {
    case 0:
        return 0;
    case 1:
        return 0x80000;
    case 2:
        return 0x3;
    case 3:
        return 0x7;
    case 4:
        return 0x107;
    case 5:
        return 0x37;
    case 6:
        return 0x3F;
    case 7:
        return 0x13F;
    case 8:
        return 0xFF;
    case 9:
        return 0x2D037;
    case 10:
        return 0x2D03F;
    case 11:
        return 0x2D83F;
    case 12:
        return 0x2F83F;
    case 13:
        return 0x2FE37;
    case 14:
        return 0x2FE3F;
    case 24:
        return 0x7307FFFF;
    default:
        break;
    }
    // Counts without an entry of their own take the lowest bits: 16 gives 0xFFFF.
    if (channels > 14 && channels < 32)
        return (SpeakerArrangement(1) << channels) - 1;
    return 0;
}

CVST3AudioProcessor::CVST3AudioProcessor(Vst::IAudioProcessor* processor, IComponent* component,
                                         IEditController* controller, System::ITimerProvider* timers)
    : m_parameters(controller), m_configurations(0, 0), m_processor(processor), m_controller(controller),
      m_component(component), m_inputChanges(m_parameters.GetElementCount()),
      m_outputChanges(m_parameters.GetElementCount())
{
    // The processor, component and controller are borrowed from the caller, so each gets a
    // reference of its own. queryInterface already returns the MIDI mapping with one, and
    // ReleasePlugin gives back all four.
    if (m_processor != nullptr)
        m_processor->addRef();
    if (m_component != nullptr)
        m_component->addRef();
    if (m_controller != nullptr) {
        m_controller->addRef();
        if (m_controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&m_midiMapping)) != kResultOk)
            m_midiMapping = nullptr;
    }
    ProbeConfigurations();
    // The first parameter flagged as bypass is used. If none is found the index keeps its initial
    // value, and Process does the bypassing itself while that index is negative.
    if (m_controller != nullptr) {
        const int count = m_parameters.GetElementCount();
        for (int i = 0; i < count; ++i) {
            ParameterInfo info{};
            if (m_controller->getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kIsBypass) != 0) {
                m_bypassParameterIndex = i;
                break;
            }
        }
    }
    // The present values count as already sent, so the first collection reports only parameters
    // that changed after construction.
    m_sentValues.resize(static_cast<std::size_t>(m_parameters.GetElementCount()));
    for (int i = 0; i < m_parameters.GetElementCount(); ++i)
        m_sentValues[static_cast<std::size_t>(i)] = m_parameters.GetNormalized(i);
    if (m_bypassParameterIndex >= 0) {
        // Takes over the plug-in's initial bypass state before the listener is registered.
        OnBypassParameterChanged();
        m_parameters.GetElement(m_bypassParameterIndex).GetValueChangedEvent().AddListener(m_bypassWatcher);
        m_bypassWatcherRegistered = true;
    }
    // The timer starts last because OnTimer uses the parameters and the list of sent values.
    // Without a provider from the caller, one is acquired from m_loop.
    m_timers = timers != nullptr ? timers : m_loop.Acquire();
    m_timerRunning = m_timers != nullptr && m_timers->StartTimer(kTimerPeriodMs, &m_timerCommand);
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
    // The timer must be stopped before its loop is released, since m_timers may have come from
    // there.
    ReleasePlugin();
    m_loop.Release();
}

// Can run more than once: the flags are lowered and the pointers set to null, so the destructor
// may call it after an explicit release. The timer and the bypass listener go first, because both
// lead to code that uses the controller. The pointers are released under the lock, so no running
// Process loses its plug-in midway.
void CVST3AudioProcessor::ReleasePlugin()
{
    if (m_timerRunning) {
        // Waits for a run in progress.
        m_timers->StopTimer(&m_timerCommand, false);
        m_timerRunning = false;
    }
    if (m_bypassWatcherRegistered) {
        m_parameters.GetElement(m_bypassParameterIndex).GetValueChangedEvent().RemoveListener(&m_bypassWatcher);
        m_bypassWatcherRegistered = false;
    }
    m_parameters.ReleaseController();
    const Core::CLockGuard guard(&m_processingLock);
    for (FUnknown** held : {reinterpret_cast<FUnknown**>(&m_processor), reinterpret_cast<FUnknown**>(&m_component),
                            reinterpret_cast<FUnknown**>(&m_midiMapping), reinterpret_cast<FUnknown**>(&m_controller)})
        if (*held != nullptr) {
            (*held)->release();
            *held = nullptr;
        }
}

void CVST3AudioProcessor::Deactivate()
{
    const Core::CLockGuard guard(&m_processingLock);
    // Processing is switched off before the component is deactivated, the reverse of the order in
    // Init. The component is deactivated only after an Init has run.
    if (m_processor != nullptr && m_processingOn) {
        m_processingOn = false;
        m_processor->setProcessing(false);
    }
    if (m_component != nullptr && m_initialised.load())
        m_component->setActive(false);
}

const DSP::IIOConfiguration* CVST3AudioProcessor::GetCurrentIOConfiguration() const
{
    const auto& list = m_configurations.GetIOConfigurations();
    // Without a valid chosen index, the configuration list object itself serves as the answer,
    // since it is a configuration too.
    if (m_currentConfiguration >= 0 && m_currentConfiguration < list.GetCount())
        return &list.Get(m_currentConfiguration);
    return &m_configurations;
}

int CVST3AudioProcessor::GetTailSize()
{
    // The unsigned tail is converted to a signed number, so a plug-in's 0xFFFFFFFF, which VST3
    // uses for an infinite tail, arrives as -1.
    return m_processor != nullptr ? static_cast<int>(m_processor->getTailSamples()) : 0;
}

int CVST3AudioProcessor::GetLatency()
{
    if (m_processor == nullptr)
        return 0;
    const uint32 latency = m_processor->getLatencySamples();
    // An absurd latency would size the bypass line beyond memory.
    return latency > (1u << 22) ? 0 : static_cast<int>(latency);
}

// Needs a component; ProbeConfigurations checks for one first. The limit bounds the loops and
// arrays sized from these counts.
int CVST3AudioProcessor::BusCount(MediaType type, BusDirection direction) const
{
    return std::clamp<int32>(m_component->getBusCount(type, direction), 0, kMaxBuses);
}

// Describes one bus in the given list and moves firstChannel past it. Two stereo buses start at
// channels 0 and 2 and leave firstChannel at 4. A bus that can't be queried gets an empty name and
// no channels, and does not shift the ones after it.
void CVST3AudioProcessor::ReadBus(BusDirection direction, int bus, int& firstChannel, DSP::CBusInfos& list, int at)
{
    BusInfo info{};
    int channels = 0;
    Core::CCharString name;
    if (m_component->getBusInfo(kAudio, direction, bus, info) == kResultOk) {
        channels = std::clamp<int32>(info.channelCount, 0, kMaxChannelsPerBus);
        name = FromString128(info.name);
    }
    DSP::CBusInfo& entry = list.GetElement(at);
    entry.SetName(name.GetCString());
    entry.SetFirstChannel(firstChannel);
    entry.SetChannelCount(channels);
    firstChannel += channels;
}

void CVST3AudioProcessor::ProbeConfigurations()
{
    if (m_component == nullptr || m_processor == nullptr)
        return;
    m_audioInputBuses = BusCount(kAudio, kInput);
    m_audioOutputBuses = BusCount(kAudio, kOutput);
    m_eventInputBuses = BusCount(kEvent, kInput);
    m_eventOutputBuses = BusCount(kEvent, kOutput);
    // These arrays get one entry per bus here and are filled in by Init, once the channel counts
    // are settled.
    m_processInputs.assign(static_cast<std::size_t>(m_audioInputBuses), AudioBusBuffers{});
    m_processOutputs.assign(static_cast<std::size_t>(m_audioOutputBuses), AudioBusBuffers{});
    m_flushInputs = m_processInputs;
    m_flushOutputs = m_processOutputs;

    // Configuration 0: what the plug-in starts with.
    CArrangementSet defaults;
    // Holds the last bus that is active by default, for inputs and outputs; -1 means none, which
    // makes the bus list empty.
    int lastActive[2] = {-1, -1};
    for (int direction = 0; direction < 2; ++direction) {
        const int count = direction == 0 ? m_audioInputBuses : m_audioOutputBuses;
        const BusDirection dir = direction == 0 ? kInput : kOutput;
        for (int b = 0; b < count; ++b) {
            CBusSetting setting;
            BusInfo info{};
            if (m_component->getBusInfo(kAudio, dir, b, info) == kResultOk) {
                SpeakerArrangement arrangement = 0;
                // If the plug-in doesn't name its arrangement, one is derived from the channel
                // count it reports.
                if (m_processor->getBusArrangement(dir, b, arrangement) != kResultOk)
                    arrangement = ArrangementForChannels(std::clamp<int32>(info.channelCount, 0, kMaxChannelsPerBus));
                setting.arrangement = arrangement;
                setting.active = (info.flags & BusInfo::kDefaultActive) != 0;
                if (setting.active)
                    lastActive[direction] = b;
            }
            // A setting is added even when the bus can't be queried. Init finds output b at index
            // m_audioInputBuses + b, so a gap would shift those behind it.
            defaults.push_back(setting);
        }
    }
    {
        DSP::CIOConfiguration& first = m_configurations;
        // The list runs through the last active bus, so an inactive bus before it is included.
        // With three output buses of which only the first is active, one is listed.
        first.GetInputBusesCollection().Resize(lastActive[0] + 1);
        first.GetOutputBusesCollection().Resize(lastActive[1] + 1);
        int channel = 0;
        for (int b = 0; b <= lastActive[0]; ++b)
            ReadBus(kInput, b, channel, first.GetInputBusesCollection(), b);
        const int inputs = channel;
        channel = 0;
        for (int b = 0; b <= lastActive[1]; ++b)
            ReadBus(kOutput, b, channel, first.GetOutputBusesCollection(), b);
        DSP::CIOConfiguration copy(inputs, channel, "Main");
        copy.GetInputBusesCollection().Resize(lastActive[0] + 1);
        copy.GetOutputBusesCollection().Resize(lastActive[1] + 1);
        for (int b = 0; b <= lastActive[0]; ++b)
            copy.GetInputBusesCollection().GetElement(b).CopyFrom(first.GetInputBuses().Get(b));
        for (int b = 0; b <= lastActive[1]; ++b)
            copy.GetOutputBusesCollection().GetElement(b).CopyFrom(first.GetOutputBuses().Get(b));
        auto& list = m_configurations.GetIOConfigurationsCollection();
        list.Resize(1);
        list.GetElement(0) = copy;
        // Added together with entry 0 of the configuration list; from here on both lists grow in
        // pairs.
        m_arrangementSets.push_back(defaults);
    }

    const int ins = m_audioInputBuses;
    const int outs = m_audioOutputBuses;
    // Counts the independent choices: the first bus and the further buses of each direction. Each
    // choice has 8 channel counts, so one input and one output bus give 64 combinations, and
    // several of both give 4096.
    const int k = (ins > 0) + (ins > 1) + (outs > 0) + (outs > 1);
    const int combinations = 1 << (3 * k);
    std::vector<SpeakerArrangement> inputs(static_cast<std::size_t>(ins));
    std::vector<SpeakerArrangement> outputs(static_cast<std::size_t>(outs));
    for (int c = 0; c < combinations; ++c) {
        int digits = c;
        // Reads the combination number as base-8 digits, each giving 1 to 8 channels. With one
        // input and one output bus, c = 9 has the digits 1 and 1, so stereo is tried on both; c =
        // 1 tries stereo in and mono out. Directions without buses use up no digit.
        auto nextCount = [&digits]() {
            const int count = digits % 8 + 1;
            digits /= 8;
            return count;
        };
        const SpeakerArrangement firstIn = ins > 0 ? ArrangementForChannels(nextCount()) : 0;
        const SpeakerArrangement furtherIn = ins > 1 ? ArrangementForChannels(nextCount()) : 0;
        const SpeakerArrangement firstOut = outs > 0 ? ArrangementForChannels(nextCount()) : 0;
        const SpeakerArrangement furtherOut = outs > 1 ? ArrangementForChannels(nextCount()) : 0;
        // Each combination is tried with the first l input and m output buses in use and the rest
        // given the empty arrangement. A direction that has buses uses at least one.
        for (int l = ins > 0 ? 1 : 0; l <= ins; ++l)
            for (int m = outs > 0 ? 1 : 0; m <= outs; ++m) {
                for (int b = 0; b < ins; ++b)
                    inputs[static_cast<std::size_t>(b)] = b < l ? (b == 0 ? firstIn : furtherIn) : 0;
                for (int b = 0; b < outs; ++b)
                    outputs[static_cast<std::size_t>(b)] = b < m ? (b == 0 ? firstOut : furtherOut) : 0;
                // An accepted arrangement stays set in the plug-in, so RecordConfigurations can
                // ask for the resulting buses. Init later sets the chosen arrangement again.
                if (m_processor->setBusArrangements(inputs.data(), ins, outputs.data(), outs) == kResultOk)
                    RecordConfigurations(inputs, outputs, l, m);
            }
    }
    m_configurations.SizeChannelsFromConfigurations();
    m_configurations.SelectBusesFromConfigurations();
}

// Compares channel totals and the position and size of each bus. Names are ignored, so layouts
// that differ only in name count as equal.
bool CVST3AudioProcessor::HasConfiguration(const DSP::CIOConfiguration& configuration) const
{
    const auto& list = m_configurations.GetIOConfigurations();
    for (int i = 0; i < list.GetCount(); ++i) {
        const DSP::IIOConfiguration& other = list.Get(i);
        if (other.GetInputs().GetCount() != configuration.GetInputs().GetCount() ||
            other.GetOutputs().GetCount() != configuration.GetOutputs().GetCount())
            continue;
        auto sameBuses = [](const Containers::IConstVector<DSP::IBusInfo>& a,
                            const Containers::IConstVector<DSP::IBusInfo>& b) {
            if (a.GetCount() != b.GetCount())
                return false;
            for (int n = 0; n < a.GetCount(); ++n)
                if (a.Get(n).GetFirstChannel() != b.Get(n).GetFirstChannel() ||
                    a.Get(n).GetChannelCount() != b.Get(n).GetChannelCount())
                    return false;
            return true;
        };
        if (sameBuses(other.GetInputBuses(), configuration.GetInputBuses()) &&
            sameBuses(other.GetOutputBuses(), configuration.GetOutputBuses()))
            return true;
    }
    return false;
}

void CVST3AudioProcessor::RecordConfigurations(const std::vector<SpeakerArrangement>& inputs,
                                               const std::vector<SpeakerArrangement>& outputs, int l, int m)
{
    // One accepted arrangement also yields the layouts with fewer buses active. For l = 2 and m =
    // 1 these are one input with one output, and two inputs with one output.
    for (int i = l > 0 ? 1 : 0; i <= l; ++i)
        for (int j = m > 0 ? 1 : 0; j <= m; ++j) {
            DSP::CBusInfos inBuses;
            DSP::CBusInfos outBuses;
            inBuses.Resize(i);
            outBuses.Resize(j);
            int inTotal = 0;
            // The buses are read back from the plug-in, so the channel counts it reports are
            // recorded rather than those requested.
            for (int b = 0; b < i; ++b)
                ReadBus(kInput, b, inTotal, inBuses, b);
            int outTotal = 0;
            for (int b = 0; b < j; ++b)
                ReadBus(kOutput, b, outTotal, outBuses, b);
            DSP::CIOConfiguration configuration(inTotal, outTotal);
            configuration.GetInputBusesCollection().Resize(i);
            configuration.GetOutputBusesCollection().Resize(j);
            for (int b = 0; b < i; ++b)
                configuration.GetInputBusesCollection().GetElement(b).CopyFrom(inBuses.GetElement(b));
            for (int b = 0; b < j; ++b)
                configuration.GetOutputBusesCollection().GetElement(b).CopyFrom(outBuses.GetElement(b));
            // Many combinations lead to the same layout. Skipping here, before either list grows,
            // keeps their indices equal.
            if (HasConfiguration(configuration))
                continue;
            auto& list = m_configurations.GetIOConfigurationsCollection();
            list.Resize(list.GetCount() + 1, false);
            list.GetElement(list.GetCount() - 1) = configuration;
            CArrangementSet set;
            // A bus is active below i but keeps its arrangement below l. With i = 1 and l = 2, the
            // second input is inactive yet still set to the arrangement the plug-in accepted.
            for (int b = 0; b < static_cast<int>(inputs.size()); ++b)
                set.push_back(CBusSetting{b < i, b < l ? inputs[static_cast<std::size_t>(b)] : 0});
            for (int b = 0; b < static_cast<int>(outputs.size()); ++b)
                set.push_back(CBusSetting{b < j, b < m ? outputs[static_cast<std::size_t>(b)] : 0});
            m_arrangementSets.push_back(std::move(set));
        }
}

// Buses count before channels: three buses with 4 channels beat two with 16. On a tie the earlier
// entry stays, because the comparisons are strict. An empty list gives -1.
int CVST3AudioProcessor::FindBestConfiguration() const
{
    // The configuration that uses most of the plug-in's buses, then most channels.
    const auto& list = m_configurations.GetIOConfigurations();
    int best = -1;
    int bestBuses = -1;
    int bestChannels = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        const DSP::IIOConfiguration& c = list.Get(i);
        const int buses = std::min(c.GetInputBuses().GetCount(), m_audioInputBuses) +
                          std::min(c.GetOutputBuses().GetCount(), m_audioOutputBuses);
        const int channels = c.GetInputs().GetCount() + c.GetOutputs().GetCount();
        if (buses > bestBuses || (buses == bestBuses && channels > bestChannels)) {
            best = i;
            bestBuses = buses;
            bestChannels = channels;
        }
    }
    return best;
}

// Prepares the plug-in for a sample rate, block size and layout. It can be called again, because
// processing and activity are switched off first.
void CVST3AudioProcessor::Init(double sampleRate, const DSP::CFilterInitSetup& setup)
{
    // Set on entry and again at the end, so a timer tick during a long Init doesn't start counting
    // the host as idle.
    m_processRan.store(true);
    const Core::CLockGuard guard(&m_processingLock);
    // Tells OnTimer that the host is processing. While this is set, the timer leaves parameter
    // changes to Process.
    m_processingLock.Set(true);
    m_processMode = setup.offline ? kOffline : kRealtime;
    if (m_component != nullptr && m_processor != nullptr) {
        if (m_processingOn) {
            m_processingOn = false;
            m_processor->setProcessing(false);
        }
        // VST3 plug-ins take a new processing set-up and new bus arrangements only while inactive,
        // so this precedes both.
        m_component->setActive(false);
        m_sampleRate = sampleRate;
        m_maxBlockSize = std::max(setup.maxBlockSize, 0);
        // With no block size from the host, kDefaultBlock is announced, and Process then splits
        // its blocks to that length.
        const int block = m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlock;
        ProcessSetup processSetup{m_processMode, kSample32, block, sampleRate};
        m_processor->setupProcessing(processSetup);

        const int count = m_configurations.GetIOConfigurations().GetCount();
        // A valid index from the host is taken as it is; any other value selects the configuration
        // with the most buses and channels.
        int chosen = setup.ioConfigurationIndex;
        if (chosen >= 0 && chosen < count) {
            m_currentConfiguration = chosen;
        } else {
            chosen = FindBestConfiguration();
            if (chosen < 0 || chosen >= count)
                chosen = 0;
        }
        // A copy, so reading the arrangements back below doesn't alter the recorded set.
        CArrangementSet set = m_arrangementSets[static_cast<std::size_t>(chosen)];
        std::vector<SpeakerArrangement> inputs(static_cast<std::size_t>(m_audioInputBuses));
        std::vector<SpeakerArrangement> outputs(static_cast<std::size_t>(m_audioOutputBuses));
        for (int b = 0; b < m_audioInputBuses; ++b)
            inputs[static_cast<std::size_t>(b)] = set[static_cast<std::size_t>(b)].arrangement;
        for (int b = 0; b < m_audioOutputBuses; ++b)
            outputs[static_cast<std::size_t>(b)] = set[static_cast<std::size_t>(m_audioInputBuses + b)].arrangement;
        m_processor->setBusArrangements(inputs.data(), m_audioInputBuses, outputs.data(), m_audioOutputBuses);
        for (int b = 0; b < m_audioInputBuses + m_audioOutputBuses; ++b) {
            const bool input = b < m_audioInputBuses;
            SpeakerArrangement arrangement = 0;
            // The plug-in may refuse or adjust the request, and its result was not checked. The
            // arrangement it reports decides how many channel pointers each bus needs.
            if (m_processor->getBusArrangement(input ? kInput : kOutput, input ? b : b - m_audioInputBuses,
                                               arrangement) == kResultOk)
                set[static_cast<std::size_t>(b)].arrangement = arrangement;
        }

        // Holds two pointer arrays per bus, for processing and for flushing, at 2 * slot and 2 *
        // slot + 1. With one input and one output bus, the output uses entries 2 and 3. The outer
        // vector gets its full size before addresses are taken from the inner ones, which must not
        // be resized afterwards.
        m_channelArrays.assign(static_cast<std::size_t>(2 * (m_audioInputBuses + m_audioOutputBuses)), {});
        int totals[2] = {0, 0};
        for (int direction = 0; direction < 2; ++direction) {
            const int buses = direction == 0 ? m_audioInputBuses : m_audioOutputBuses;
            const int requested = direction == 0 ? setup.inputChannels : setup.outputChannels;
            auto& process = direction == 0 ? m_processInputs : m_processOutputs;
            auto& flush = direction == 0 ? m_flushInputs : m_flushOutputs;
            int running = 0;
            for (int b = 0; b < buses; ++b) {
                const CBusSetting& setting = set[static_cast<std::size_t>(direction == 0 ? b : m_audioInputBuses + b)];
                // Buses are switched off once the host's channels are used up. With 2 requested
                // and two stereo buses, the first starts at 0 and may be active, while the second
                // starts at 2 and is not. A negative request sets no limit.
                const bool active = requested >= 0 && running >= requested ? false : setting.active;
                m_component->activateBus(kAudio, direction == 0 ? kInput : kOutput, b, active);
                const int channels = ChannelsOf(setting.arrangement);
                const std::size_t slot = static_cast<std::size_t>(direction == 0 ? b : m_audioInputBuses + b);
                auto& processArray = m_channelArrays[2 * slot];
                auto& flushArray = m_channelArrays[2 * slot + 1];
                processArray.assign(static_cast<std::size_t>(channels), nullptr);
                // The flush pointers stay null, because a call with zero samples touches no audio.
                flushArray.assign(static_cast<std::size_t>(channels), nullptr);
                process[static_cast<std::size_t>(b)] = AudioBusBuffers{};
                process[static_cast<std::size_t>(b)].numChannels = channels;
                process[static_cast<std::size_t>(b)].channelBuffers32 = processArray.data();
                flush[static_cast<std::size_t>(b)] = AudioBusBuffers{};
                flush[static_cast<std::size_t>(b)].numChannels = channels;
                flush[static_cast<std::size_t>(b)].channelBuffers32 = flushArray.data();
                // Inactive buses count too, since they keep their channels and pointers in the
                // process data.
                running += channels;
            }
            totals[direction] = running;
        }
        m_inputChannels = totals[0];
        m_outputChannels = totals[1];
        // Input i and output i share one buffer, so the larger of the two totals is enough.
        m_internalStreams.assign(static_cast<std::size_t>(std::max(m_inputChannels, m_outputChannels)),
                                 std::vector<float>(static_cast<std::size_t>(block), 0.0f));
        m_bypassLine.Init(0, std::min(m_inputChannels, m_outputChannels));
        m_component->setActive(true);
        m_processingOn = true;
        m_processor->setProcessing(true);
        // The latency is asked for only after activation, when the plug-in knows its sample rate
        // and layout.
        m_bypassLine.SetLatency(GetLatency());
    }
    m_initialised.store(true);
    m_processRan.store(true);
}

// Does nothing if processing is already on, so the plug-in isn't told twice; StopProcessing
// mirrors this.
void CVST3AudioProcessor::StartProcessing()
{
    const Core::CLockGuard guard(&m_processingLock);
    if (m_processingOn || m_processor == nullptr)
        return;
    m_processingOn = true;
    m_processor->setProcessing(true);
}

void CVST3AudioProcessor::StopProcessing()
{
    const Core::CLockGuard guard(&m_processingLock);
    if (!m_processingOn || m_processor == nullptr)
        return;
    m_processingOn = false;
    m_processor->setProcessing(false);
}

void CVST3AudioProcessor::SetParameter(int index, double value)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < m_parameters.GetCount())
        m_parameters.GetInput(index).SetParameterDirect(value);
}

void CVST3AudioProcessor::SetBypass(bool bypassed)
{
    // Writing the parameter can call OnBypassParameterChanged through the listener. The guard
    // makes it ignore this echo, so the state isn't read back while it is being set.
    m_bypassWriteGuard.store(true);
    const bool changed = m_bypassed.exchange(bypassed) != bypassed;
    if (m_bypassParameterIndex >= 0 && m_controller != nullptr) {
        CVST3HostParamAdapter& parameter = m_parameters.GetElement(m_bypassParameterIndex);
        parameter.SetValue(bypassed ? parameter.GetInfo().GetMax() : parameter.GetInfo().GetMin());
    }
    m_bypassWriteGuard.store(false);
    // Notifies only on a real change, and after the guard is lowered, so a listener that changes
    // the parameter isn't ignored.
    if (changed)
        m_bypassChanged.Notify();
}

void CVST3AudioProcessor::OnBypassParameterChanged()
{
    if (m_bypassWriteGuard.load() || m_bypassParameterIndex < 0 || m_controller == nullptr)
        return;
    // Above 0.5 means bypassed; exactly 0.5 does not.
    const bool bypassed = m_controller->getParamNormalized(m_parameters.GetParamId(m_bypassParameterIndex)) > 0.5;
    if (m_bypassed.exchange(bypassed) != bypassed)
        m_bypassChanged.Notify();
}

// Gathers the parameters whose values differ from those last sent, each as a point at offset 0.
// Process and OnTimer share the buffers and the sent values, so both call it with the lock held. A
// change sent by one is therefore not repeated by the other.
bool CVST3AudioProcessor::CollectParameterChanges()
{
    m_inputChanges.Clear();
    bool any = false;
    const int count = m_parameters.GetElementCount();
    for (int i = 0; i < count; ++i) {
        const double value = m_parameters.GetNormalized(i);
        double& sent = m_sentValues[static_cast<std::size_t>(i)];
        // NaN differs from itself, so without the second test such a parameter would be sent again
        // on each call.
        if (value == sent || (std::isnan(value) && std::isnan(sent)))
            continue;
        sent = value;
        // AddPoint stands before "|| any" so that it runs for each changed value, not just the
        // first.
        any = m_inputChanges.AddPoint(m_parameters.GetParamId(i), 0, value) || any;
    }
    return any;
}

// Starts from an empty context. Without a transport only the sample rate and the system time are
// filled in, and the state bits claim nothing else.
void CVST3AudioProcessor::FillContext(ProcessContext& context, DSP::ITransportInfo* transport) const
{
    context = ProcessContext{};
    context.sampleRate = m_sampleRate;
    if (transport != nullptr) {
        context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                        ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
        context.projectTimeSamples = transport->GetSamplePosition();
        context.tempo = transport->GetTempo();
        context.timeSigNumerator = transport->GetTimeSigNumerator();
        context.timeSigDenominator = transport->GetTimeSigDenominator();
        context.projectTimeMusic = transport->GetPPQPosition();
        context.barPositionMusic = transport->GetBarStartPosition();
        if (transport->IsPlaying())
            context.state |= ProcessContext::kPlaying;
        if (transport->IsRecording())
            context.state |= ProcessContext::kRecording;
        if (transport->IsCycleActive()) {
            // The cycle positions are marked valid only when a cycle is active, which is also the
            // only time they are filled in.
            context.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
            context.cycleStartMusic = transport->GetCycleStart();
            context.cycleEndMusic = transport->GetCycleEnd();
        }
    }
    context.systemTime = SystemTimeNanoseconds();
    context.state |= ProcessContext::kSystemTimeValid;
}

// Moves the context on by one piece, so each plug-in call of a split block sees its own time. The
// musical position moves only while playing or recording.
void CVST3AudioProcessor::AdvanceContext(ProcessContext& context, int samples) const
{
    if ((context.state & (ProcessContext::kPlaying | ProcessContext::kRecording)) != 0) {
        context.projectTimeSamples += samples;
        if (m_sampleRate > 1) {
            double quarters = samples / m_sampleRate * context.tempo / 60.0;
            if (context.timeSigDenominator != 0)
                quarters *= 4.0 / context.timeSigDenominator;
            context.projectTimeMusic += quarters;
        }
        // The bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3.
        const double bar = context.timeSigDenominator != 0 ? context.timeSigNumerator * 4.0 / context.timeSigDenominator
                                                           : static_cast<double>(context.timeSigNumerator);
        // A non-finite position would make the bar start NaN or infinite, so the bar start then
        // stays where it is.
        if (bar > 0 && std::isfinite(context.barPositionMusic) && std::isfinite(context.projectTimeMusic)) {
            // Whole bars at once: a far jump costs one division, not a loop per bar.
            const double ahead = context.projectTimeMusic - context.barPositionMusic;
            if (ahead >= bar)
                context.barPositionMusic += std::floor(ahead / bar) * bar;
        }
    }
    // The system time also runs while the transport is stopped: 480 samples at 48000 add
    // 10,000,000 nanoseconds.
    if (m_sampleRate > 1)
        context.systemTime += static_cast<std::int64_t>(samples / m_sampleRate * 1e9);
}

// VST3 takes MIDI controllers as parameter changes. Each event bus is asked which parameter the
// controller is assigned to; without an assignment or a mapping interface the value is dropped.
void CVST3AudioProcessor::AddControllerPoints(int channel, CtrlNumber controller, int offset, double value)
{
    if (m_midiMapping == nullptr)
        return;
    const int buses = std::max(m_eventInputBuses, 0);
    for (int b = 0; b < buses; ++b) {
        ParamID id = 0;
        if (m_midiMapping->getMidiControllerAssignment(b, static_cast<int16>(channel), controller, id) == kResultOk)
            m_inputChanges.AddPoint(id, offset, value);
    }
}

void CVST3AudioProcessor::AddProgramChange(int channel, int program, int offset)
{
    if (m_controller == nullptr)
        return;
    IUnitInfo* units = nullptr;
    if (m_controller->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) != kResultOk || units == nullptr)
        return;
    UnitID unit = 0;
    // Finds the unit that plays this channel on the first event bus; only program parameters of
    // that unit are set.
    if (units->getUnitByBus(kEvent, kInput, 0, channel, unit) == kResultOk) {
        const int count = m_parameters.GetElementCount();
        for (int i = 0; i < count; ++i) {
            const ParameterInfo& info = m_parameters.GetElement(i).GetRecord();
            // Parameters with the id 0xFFFFFFFF, those of other units and those not flagged as
            // program changes are passed over.
            if (m_parameters.GetParamId(i) == 0xFFFFFFFFu || info.unitId != unit ||
                (info.flags & ParameterInfo::kIsProgramChange) == 0)
                continue;
            // The program is scaled by the step count: program 32 of 127 steps gives about 0.252.
            // Requiring a positive step count avoids dividing by zero, and a program beyond it is
            // dropped.
            if (info.stepCount > 0 && program <= info.stepCount)
                m_inputChanges.AddPoint(info.id, offset, static_cast<double>(program) / info.stepCount);
        }
    }
    // Balances the reference that queryInterface returned.
    units->release();
}

// Sorts the MIDI events of one piece into note events and parameter points. Process clears both
// collections after each plug-in call, so they hold this piece's events plus, in the first piece,
// the collected parameter changes.
void CVST3AudioProcessor::TranslateMidiIn(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int start,
                                          int length)
{
    const int count = std::min(events.GetCount(), kEventCapacity);
    for (int i = 0; i < count; ++i) {
        const MIDI::IConstMIDIEvent& midi = events.Get(i);
        const double time = midi.GetTime();
        // The range includes start but not its end, so an event on the border belongs to one piece
        // only. Written as a negated test, it also rejects a NaN time.
        if (!(time >= start && time < start + length) || midi.GetSize() < 1)
            continue;
        // Offsets count from the start of the piece: time 700.5 in a piece starting at 512 gives
        // 188.
        const int offset = static_cast<int>(time) - start;
        const unsigned char* bytes = midi.GetData();
        const int status = bytes[0] & 0xF0;
        const int channel = bytes[0] & 0x0F;
        // Data bytes a short message lacks are read as 0.
        const int first = midi.GetSize() > 1 ? bytes[1] & 0x7F : 0;
        const int second = midi.GetSize() > 2 ? bytes[2] & 0x7F : 0;
        Event e{};
        e.busIndex = 0;
        e.sampleOffset = offset;
        switch (status) {
        case 0x90:
            // In MIDI a note-on with velocity 0 means note-off, so it is sent as one.
            if (second > 0) {
                e.type = Event::kNoteOnEvent;
                e.noteOn = NoteOnEvent{static_cast<int16>(channel),
                                       static_cast<int16>(first),
                                       0.0f,
                                       static_cast<float>(second * kMidiScale),
                                       0,
                                       -1};
            } else {
                e.type = Event::kNoteOffEvent;
                e.noteOff = NoteOffEvent{static_cast<int16>(channel), static_cast<int16>(first), 0.0f, -1, 0.0f};
            }
            m_inputEvents.addEvent(e);
            break;
        case 0x80:
            e.type = Event::kNoteOffEvent;
            e.noteOff = NoteOffEvent{static_cast<int16>(channel), static_cast<int16>(first),
                                     static_cast<float>(second * kMidiScale), -1, 0.0f};
            m_inputEvents.addEvent(e);
            break;
        case 0xA0:
            e.type = Event::kPolyPressureEvent;
            e.polyPressure = PolyPressureEvent{static_cast<int16>(channel), static_cast<int16>(first),
                                               static_cast<float>(second * kMidiScale), -1};
            m_inputEvents.addEvent(e);
            break;
        case 0xB0:
            AddControllerPoints(channel, static_cast<CtrlNumber>(first), offset, second * kMidiScale);
            break;
        case 0xE0: {
            // Joins two 7-bit halves into -8192 to 8191 around the centre. The factor and offset
            // below map this to 0 to 1: -8192 gives 0, 8191 gives 1 and the centre 0 gives about
            // 0.50003.
            const int bend = ((second << 7) | first) - 8192;
            AddControllerPoints(channel, kPitchBend, offset, bend * 6.103888176768602e-05 + 0.5000305194408838);
            break;
        }
        case 0xD0:
            AddControllerPoints(channel, kAfterTouch, offset, first * kMidiScale);
            break;
        case 0xC0:
            AddProgramChange(channel, first, offset);
            break;
        default:
            break;
        }
    }
}

// Turns the plug-in's output events into MIDI messages. Events that can't be read or have no MIDI
// form here are skipped.
void CVST3AudioProcessor::TranslateMidiOut(MIDI::IMIDITarget& target)
{
    const int count = m_outputEvents.getEventCount();
    for (int i = 0; i < count; ++i) {
        Event e{};
        if (m_outputEvents.getEvent(i, e) != kResultOk)
            continue;
        MIDI::CMIDIEvent midi;
        unsigned char* bytes = midi.GetMutableData();
        int channel = 0;
        bool send = true;
        // Shared by the three note-like events, whose amount is a float from 0 to 1. Legacy
        // controller values are already integers and go through DataByte instead.
        auto note = [&](unsigned char status, int eventChannel, int pitch, float amount) {
            channel = eventChannel;
            bytes[0] = status;
            bytes[1] = DataByte(pitch);
            bytes[2] = MidiByte(amount);
        };
        switch (e.type) {
        case Event::kNoteOnEvent:
            note(0x90, e.noteOn.channel, e.noteOn.pitch, e.noteOn.velocity);
            break;
        case Event::kNoteOffEvent:
            note(0x80, e.noteOff.channel, e.noteOff.pitch, e.noteOff.velocity);
            break;
        case Event::kPolyPressureEvent:
            note(0xA0, e.polyPressure.channel, e.polyPressure.pitch, e.polyPressure.pressure);
            break;
        case Event::kLegacyMIDICCOutEvent: {
            const LegacyMIDICCOutEvent& cc = e.midiCCOut;
            channel = cc.channel;
            const int control = cc.controlNumber;
            // Numbers 0 to 127 are ordinary controllers. VST3 gives the other message kinds
            // numbers above that range, and each gets its own status byte.
            if (control >= 0 && control <= 127) {
                bytes[0] = 0xB0;
                bytes[1] = static_cast<unsigned char>(control);
                bytes[2] = DataByte(cc.value);
            } else if (control == kAfterTouch) {
                bytes[0] = 0xD0;
                bytes[1] = DataByte(cc.value);
            } else if (control == kPitchBend) {
                bytes[0] = 0xE0;
                bytes[1] = DataByte(cc.value);
                bytes[2] = DataByte(cc.value2);
            } else if (control == kCtrlProgramChange) {
                bytes[0] = 0xC0;
                bytes[1] = DataByte(cc.value);
            } else if (control == kCtrlPolyPressure) {
                bytes[0] = 0xA0;
                bytes[1] = DataByte(cc.value);
                bytes[2] = DataByte(cc.value2);
            } else {
                send = false;
            }
            break;
        }
        default:
            send = false;
            break;
        }
        if (!send)
            continue;
        // The channel goes into the low four bits of the status byte. One outside 0 to 15 becomes
        // 0, so it can't alter the message type.
        bytes[0] = static_cast<unsigned char>(bytes[0] | (channel >= 0 && channel <= 15 ? channel : 0));
        midi.SetSize(3);
        midi.SetTime(e.sampleOffset);
        target.SendEvent(midi);
    }
}

// Grows the buffers when a block is longer than they are, and doesn't shrink them. Resizing may
// move their memory, so Process calls this before taking pointers.
void CVST3AudioProcessor::EnsureInternalStreams(int samples)
{
    for (auto& stream : m_internalStreams)
        if (static_cast<int>(stream.size()) < samples)
            stream.resize(static_cast<std::size_t>(samples));
}

// Hands over parameter changes without audio. The caller holds the lock, has checked the
// processor, and has filled the input changes; it also has to see that these are cleared. What the
// plug-in writes back is discarded.
void CVST3AudioProcessor::ZeroSampleCall(ProcessContext* context)
{
    ProcessData data;
    data.processMode = m_processMode;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 0;
    data.numInputs = m_audioInputBuses;
    data.numOutputs = m_audioOutputBuses;
    data.inputs = m_flushInputs.empty() ? nullptr : m_flushInputs.data();
    data.outputs = m_flushOutputs.empty() ? nullptr : m_flushOutputs.data();
    data.inputParameterChanges = &m_inputChanges;
    // Plug-ins may write changes even in a flush; some refuse to run without somewhere to write them.
    data.outputParameterChanges = &m_outputChanges;
    data.inputEvents = &m_inputEvents;
    data.processContext = context;
    m_processor->process(data);
    m_outputChanges.Clear();
}

void CVST3AudioProcessor::Process(const DSP::CFilterProcessData& block)
{
    // Set here and at the end: if a timer tick clears it during a long block, the second store
    // still shows the next tick that audio ran.
    m_processRan.store(true);
    const Core::CLockGuard guard(&m_processingLock);
    m_processingLock.Set(true);
    m_processMode = block.offline ? kOffline : kRealtime;
    if (m_processor == nullptr || !m_initialised.load() || block.sampleCount <= 0) {
        m_processRan.store(true);
        return;
    }
    const int samples = block.sampleCount;
    // Must precede the MIDI translation, because it clears the input changes, to which controller
    // points are then added.
    CollectParameterChanges();
    m_inputEvents.Clear();
    ProcessContext context;
    FillContext(context, block.transport);
    const int inputCount = block.inputs != nullptr ? block.inputs->GetCount() : 0;
    const int outputCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;

    // Without a bypass parameter of the plug-in's own, the host bypasses it: the input goes
    // through the line set to the plug-in's latency and MIDI is passed on. A plug-in that has the
    // parameter is called normally and does its own bypassing.
    if (m_bypassed.load() && m_bypassParameterIndex < 0) {
        m_bypassLine.SetLatency(GetLatency());
        if (block.outputs != nullptr)
            m_bypassLine.ProcessBypass(block.inputs, *block.outputs, samples);
        if (block.midiOutput != nullptr && block.midiInput != nullptr && block.midiInput->GetCount() > 0)
            block.midiOutput->SendEvents(*block.midiInput);
        // Parameter edits still reach a bypassed plug-in, so it is up to date when bypass ends.
        if (m_inputChanges.getParameterCount() > 0)
            ZeroSampleCall(&context);
        m_processRan.store(true);
        return;
    }
    // The line is fed during normal processing too, so it has earlier input to draw on when bypass
    // begins.
    if (m_bypassParameterIndex < 0 && block.inputs != nullptr) {
        m_bypassLine.SetLatency(GetLatency());
        m_bypassLine.Feed(*block.inputs, samples);
    }

    EnsureInternalStreams(samples);
    // Channel pointers over all buses, in bus order.
    int channel = 0;
    for (auto& bus : m_processInputs)
        for (int c = 0; c < bus.numChannels; ++c, ++channel) {
            float* internal = m_internalStreams[static_cast<std::size_t>(channel)].data();
            float* chosen = internal;
            // Picks a source for each plug-in channel: the host's buffer if it can be used
            // directly, otherwise a copy. A single host channel is copied to the plug-in's further
            // channels, so mono feeds both sides of a stereo input. Other channels without a
            // source get silence.
            if (channel < inputCount) {
                const DSP::IAudioStream& stream = block.inputs->Get(channel);
                if (InPlace(stream, samples) && stream.GetConstData() != nullptr)
                    chosen = const_cast<float*>(stream.GetConstData());
                else
                    CopyIn(stream, internal, samples);
            } else if (inputCount == 1) {
                CopyIn(block.inputs->Get(0), internal, samples);
            } else {
                std::fill(internal, internal + samples, 0.0f);
            }
            bus.channelBuffers32[c] = chosen;
        }
    channel = 0;
    for (auto& bus : m_processOutputs)
        for (int c = 0; c < bus.numChannels; ++c, ++channel) {
            float* chosen = m_internalStreams[static_cast<std::size_t>(channel)].data();
            // A plug-in channel the host has no output for, or whose stream can't be written
            // directly, goes to its internal buffer; the latter is copied out after the loop.
            if (channel < outputCount) {
                DSP::IAudioStream& stream = block.outputs->Get(channel);
                if (InPlace(stream, samples) && stream.GetData() != nullptr)
                    chosen = stream.GetData();
            }
            bus.channelBuffers32[c] = chosen;
        }

    // If Init was given no block size, the plug-in was promised at most kDefaultBlock samples per
    // call. A block two and a half times that long then runs as three pieces.
    const int limit = m_maxBlockSize > 0 ? samples : std::min(samples, kDefaultBlock);
    ProcessData data;
    data.processMode = m_processMode;
    data.symbolicSampleSize = kSample32;
    data.numInputs = m_audioInputBuses;
    data.numOutputs = m_audioOutputBuses;
    data.inputs = m_processInputs.empty() ? nullptr : m_processInputs.data();
    data.outputs = m_processOutputs.empty() ? nullptr : m_processOutputs.data();
    data.inputParameterChanges = &m_inputChanges;
    data.outputParameterChanges = &m_outputChanges;
    data.inputEvents = &m_inputEvents;
    data.outputEvents = &m_outputEvents;
    data.processContext = &context;
    for (int start = 0; start < samples; start += limit) {
        const int length = std::min(limit, samples - start);
        // Each piece gets the events that fall inside it, so nothing of a split call is lost.
        if (block.midiInput != nullptr)
            TranslateMidiIn(*block.midiInput, start, length);
        data.numSamples = length;
        m_processor->process(data);
        m_inputEvents.Clear();
        // Cleared after each call, so the collected parameter changes go out with the first piece
        // only.
        m_inputChanges.Clear();
        if (block.midiOutput != nullptr)
            TranslateMidiOut(*block.midiOutput);
        m_outputEvents.Clear();
        m_outputChanges.Clear();
        // Moves each channel pointer to the next piece. After the loop they point past the block,
        // which is why the copying below starts from the stored buffers instead.
        for (auto* buses : {&m_processInputs, &m_processOutputs})
            for (auto& bus : *buses)
                for (int c = 0; c < bus.numChannels; ++c)
                    bus.channelBuffers32[c] += length;
        AdvanceContext(context, length);
    }

    // Copies for strided outputs, and the host's extra outputs.
    for (int i = 0; i < outputCount; ++i) {
        DSP::IAudioStream& stream = block.outputs->Get(i);
        if (i < m_outputChannels) {
            // Outputs the plug-in wrote directly are already in place; only the others need
            // copying.
            if (!InPlace(stream, samples) || stream.GetData() == nullptr)
                CopyOut(m_internalStreams[static_cast<std::size_t>(i)].data(), stream, samples);
        } else if (m_outputChannels == 1 && outputCount > 0) {
            // A mono plug-in's channel is repeated on the host's further outputs. It is read from
            // output 0 if it was written there directly, otherwise from the internal buffer.
            const float* source = block.outputs->Get(0).GetConstData();
            if (source != nullptr && InPlace(block.outputs->Get(0), samples))
                CopyOut(source, stream, samples);
            else
                CopyOut(m_internalStreams[0].data(), stream, samples);
        } else {
            stream.SetSilent(true);
        }
    }
    m_processRan.store(true);
}

// Has two tasks: noticing that the host stopped calling Process, and sending parameter changes
// while it is stopped. It uses TryLock, so a busy audio call makes it skip a turn rather than
// wait.
void CVST3AudioProcessor::OnTimer()
{
    if (!m_initialised.load())
        return;
    // Reading and clearing the flag in one step means a block that runs in between isn't missed.
    if (m_processRan.exchange(false)) {
        m_idleTicks = 0;
    } else if (m_processingLock.Get()) {
        ++m_idleTicks;
        // After kIdleFlushMs without a processing call, the host counts as stopped and the flag is
        // lowered. The next Process or Init raises it again.
        if (m_idleTicks * kTimerPeriodMs >= kIdleFlushMs && m_processingLock.TryLock()) {
            m_idleTicks = 0;
            m_processingLock.Set(false);
            m_processingLock.Unlock();
        }
    } else {
        m_idleTicks = 0;
    }
    // Get is tested first, so the lock isn't taken while the host is processing; past this line it
    // is held and must be unlocked below.
    if (m_processingLock.Get() || !m_processingLock.TryLock())
        return;
    // Collecting also marks the values as sent, so Process doesn't repeat them when audio resumes.
    if (m_processor != nullptr && CollectParameterChanges()) {
        ProcessContext context{};
        context.sampleRate = m_sampleRate;
        context.systemTime = SystemTimeNanoseconds();
        context.state = ProcessContext::kSystemTimeValid;
        m_inputEvents.Clear();
        ZeroSampleCall(&context);
        m_inputChanges.Clear();
    }
    m_processingLock.Unlock();
}

} // namespace Tessik::Audio::VST3Host
