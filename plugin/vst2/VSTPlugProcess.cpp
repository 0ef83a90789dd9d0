// The audio side of the VST 2 plug-in object: the block, MIDI both ways, output parameters, preparation,
// the input/output configuration and the pins shown to the host.
#include "dsp/IOConfiguration.h"
#include "dsp/IOConfigurationQueries.h"
#include "plugin/vst2/VSTPlug.h"
#include "plugin/vst2/VSTTransportInfo.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace TessikExt::VSTPlugin {

using namespace Tessik;

namespace {

constexpr double kSilenceThreshold = 1e-10;
// The largest float within the threshold, as bits: a float's magnitude within it compares as an integer
// no greater than these, and a NaN's as one greater.
constexpr std::uint32_t kSilentBits = [] {
    const float threshold = static_cast<float>(kSilenceThreshold);
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(threshold);
    return static_cast<double>(threshold) <= kSilenceThreshold ? bits : bits - 1;
}();
constexpr std::uint32_t kMagnitudeBits = 0x7fffffffu;

// Whether every sample is within the silence threshold (a NaN is not). A stretch is tested whole, without
// a branch for each sample, so that the test runs as vectors: a silent block reads every sample of every
// channel, and a loop that looked at one sample at a time cost a silent block more than the rest of its path.
bool IsSilent(const float* samples, int n)
{
    constexpr int kStretch = 32;
    int i = 0;
    for (; i + kStretch <= n; i += kStretch) {
        std::uint32_t bits[kStretch];
        std::memcpy(bits, samples + i, sizeof(bits));
        std::uint32_t loud = 0;
        for (std::uint32_t b : bits)
            loud |= (b & kMagnitudeBits) > kSilentBits;
        if (loud != 0)
            return false;
    }
    for (; i < n; ++i)
        if ((std::bit_cast<std::uint32_t>(samples[i]) & kMagnitudeBits) > kSilentBits)
            return false;
    return true;
}

int InputCount(const DSP::IIOConfiguration* configuration)
{
    return configuration != nullptr ? configuration->GetInputs().GetCount() : 0;
}

int OutputCount(const DSP::IIOConfiguration* configuration)
{
    return configuration != nullptr ? configuration->GetOutputs().GetCount() : 0;
}

// A preparation, suspension or change of the processing conditions, which a host may make on a thread of its
// own while its audio thread calls, and on two such threads at once: the block reads what they write only
// under the processing lock, which it merely tries (it passes the filter by meanwhile); they take turns.
class CProcessingHold
{
public:
    explicit CProcessingHold(Plugin::CAudioPluginInternals& internals) : m_internals(internals)
    {
        (void)m_internals.BeginBlock(true);
    }
    CProcessingHold(const CProcessingHold&) = delete;
    CProcessingHold& operator=(const CProcessingHold&) = delete;
    ~CProcessingHold() { m_internals.EndBlock(0); }

private:
    Plugin::CAudioPluginInternals& m_internals;
};

// A preparation writes the audio settings that a state load on another thread reads: it holds the state lock
// too, taken first, as a state load that prepares again takes the processing lock after it. The audio thread
// takes neither.
class CPreparationHold
{
public:
    explicit CPreparationHold(Plugin::CAudioPluginInternals& internals)
        : m_state(internals.GetState().GetLock()), m_processing(internals)
    {
    }

private:
    const std::lock_guard<std::recursive_mutex> m_state;
    const CProcessingHold m_processing;
};

} // namespace

// ---- MIDI to the host ----

bool CVSTPlug::AddMidiOut(const MIDI::IConstMIDIEvent& event, int maxBytes)
{
    if (m_midiOut.numEvents >= kMaxMidiEvents)
        return false;
    VST2::VstMidiEvent& out = m_midiOutEvents[static_cast<std::size_t>(m_midiOut.numEvents)];
    std::memset(&out, 0, sizeof(out));
    out.type = VST2::kVstMidiType;
    out.byteSize = sizeof(VST2::VstMidiEvent);
    out.deltaFrames = static_cast<VST2::VstInt32>(event.GetTime());
    const int size = std::clamp(event.GetSize(), 0, maxBytes);
    for (int i = 0; i < size; ++i)
        out.midiData[i] = static_cast<char>(event.GetData()[i]);
    m_midiOut.events[m_midiOut.numEvents++] = reinterpret_cast<VST2::VstEvent*>(&out);
    return true;
}

void CVSTPlug::FlushMidiOut()
{
    if (m_midiOut.numEvents > 0) {
        sendVstEventsToHost(m_midiOut.Get());
        m_midiOut.numEvents = 0;
    }
}

bool CVSTPlug::CVSTMIDITarget::SendEvent(const MIDI::IConstMIDIEvent& event)
{
    return m_plug.AddMidiOut(event, 4);
}

bool CVSTPlug::CVSTMIDITarget::SendEvents(const MIDI::IConstMIDIEvents& events)
{
    for (int i = 0; i < events.GetCount(); ++i)
        if (!SendEvent(events.Get(i)))
            return false;
    return true;
}

VST2::VstInt32 CVSTPlug::processEvents(VST2::VstEvents* events)
{
    if (events == nullptr)
        return 1;
    DropMIDIFromBeforeResume();
    bool handled = false;
    Plugin::CMIDICCMessageRecord last;
    for (int i = 0; i < events->numEvents; ++i) {
        const VST2::VstEvent* event = events->events[i];
        if (event == nullptr || event->type != VST2::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VST2::VstMidiEvent*>(event);
        unsigned char* data = m_midiInScratch.GetMutableData();
        for (int b = 0; b < 4; ++b)
            data[b] = static_cast<unsigned char>(midi->midiData[b]);
        m_midiInScratch.SetTime(static_cast<double>(midi->deltaFrames));
        m_midiInScratch.SetSize(3);
        if (m_midiInCount < kMaxMidiEvents)
            m_midiInEvents[static_cast<std::size_t>(m_midiInCount++)] = m_midiInScratch;
        Plugin::CMIDICCMessageRecord message;
        if (m_internals.GetMIDIMapping().HandleMIDIEvent(m_midiInScratch, message)) {
            handled = true;
            last = message;
        }
    }
    if (handled)
        m_internals.GetMIDIMapping().GetController().GetLastMessage().SetMessage(last, true);
    return 1;
}

// ---- the block ----

void CVSTPlug::DropMIDIFromBeforeResume()
{
    const std::uint32_t resumes = m_resumeCount.load(std::memory_order_acquire);
    if (resumes != m_midiResumesSeen) {
        m_midiResumesSeen = resumes;
        m_midiInCount = 0;
    }
}

void CVSTPlug::processReplacing(float** inputs, float** outputs, VST2::VstInt32 sampleFrames)
{
    const int n = std::max(0, static_cast<int>(sampleFrames));
    DropMIDIFromBeforeResume();
    // A block starts cold after the host's sleep: the lines of the objects it walks first are asked for
    // together, so that their misses overlap rather than follow one another.
    m_internals.GetHandOver().PrefetchBlockState();
    __builtin_prefetch(&m_internals.GetBypassManager());
    __builtin_prefetch(&m_internals.GetMIDIMapping());
    __builtin_prefetch(m_inputStreams.data());
    // A host that processes before it resumed the plug-in gets its input back: nothing is prepared yet.
    if (!m_internals.IsInitialised()) {
        PassThrough(inputs, outputs, n);
        return;
    }
    // A preparation, a suspension or an idle tick holds the processing lock: this block passes by the
    // filter rather than wait. Its MIDI waits for the next block the filter sees, at that block's start.
    if (!m_internals.BeginBlock()) {
        PassThrough(inputs, outputs, n);
        for (int i = 0; i < m_midiInCount; ++i)
            m_midiInEvents[static_cast<std::size_t>(i)].SetTime(0.0);
        return;
    }
    try {
        ProcessBlock(inputs, outputs, n);
    } catch (...) {
        m_internals.EndBlock(0);
        m_midiInCount = 0;
        throw;
    }
    m_internals.EndBlock(n);
    m_midiInCount = 0;
}

void CVSTPlug::ProcessBlock(float** inputs, float** outputs, int n)
{
    const bool offline = getCurrentProcessLevel() == VST2::kVstProcessLevelOffline;
    m_internals.CountDownMIDIGestures(n);
    DSP::CFilterBypassManager& bypass = m_internals.GetBypassManager();
    bypass.SetBypass(m_hostBypass.load(std::memory_order_relaxed));

    DSP::IFilter& filter = *m_internals.GetFilter();
    const int cIn = std::min(m_internals.GetPreparedInputCount(), static_cast<int>(m_inputStreams.size()));
    const int cOut = std::min(m_internals.GetPreparedOutputCount(), static_cast<int>(m_outputStreams.size()));

    bool silent = true;
    const int realInputs = inputs != nullptr ? std::min(m_numInputs, cIn) : 0;
    for (int j = 0; j < realInputs; ++j) {
        DSP::CAudioStream& record = m_inputStreams[static_cast<std::size_t>(j)];
        float* samples = inputs[j];
        if (samples == nullptr) {
            record.SetBuffer(&m_scratch[0]);
            record.SetStride(0);
            m_scratch[0] = 0.0f;
        } else {
            record.SetBuffer(samples);
            record.SetStride(1);
            silent = silent && IsSilent(samples, n);
        }
        record.SetOffset(0);
        record.SetSize(n);
        record.SetSilent(false);
    }
    for (int j = realInputs; j < cIn; ++j) {
        // Channels the host does not give read as one constant zero.
        DSP::CAudioStream& record = m_inputStreams[static_cast<std::size_t>(j)];
        m_zero = 0.0f;
        record.SetBuffer(&m_zero);
        record.SetStride(0);
        record.SetOffset(0);
        record.SetSize(n);
        record.SetSilent(true);
    }
    for (int k = 0; k < cOut; ++k) {
        DSP::CAudioStream& record = m_outputStreams[static_cast<std::size_t>(k)];
        if (outputs != nullptr && k < m_numOutputs && outputs[k] != nullptr) {
            record.SetBuffer(outputs[k]);
            record.SetStride(1);
        } else {
            // The filter writes channels the host did not give into one discarded sample.
            record.SetBuffer(&m_scratch[0]);
            record.SetStride(0);
        }
        record.SetOffset(0);
        record.SetSize(n);
        record.SetSilent(false);
    }
    DSP::CAudioStreamsView inputView;
    inputView.Bind(&m_inputStreams, cIn);
    DSP::CAudioStreamsView outputView;
    outputView.Bind(&m_outputStreams, cOut);

    DSP::CFilterPropertiesVariations* pending = m_internals.HandOverInputValues(n);

    CVSTTransportInfo transport(this);
    CVSTMIDITarget midiTarget(*this);
    m_midiOut.numEvents = 0;
    DSP::CFilterProcessData block;
    block.inputs = &inputView;
    block.outputs = &outputView;
    block.sampleCount = n;
    block.valueChanges = pending;
    block.midiInput = &m_midiInView;
    block.midiOutput = &midiTarget;
    block.transport = m_hostSendsTimeInfo ? &transport : nullptr;
    // What an open editor shows of the transport.
    if (m_hostSendsTimeInfo && m_internals.IsGUIConnected())
        m_engineControl.Update(transport);
    block.coreFlag = m_internals.IsGUIConnected() ? 1 : 0;
    block.offline = offline;

    if (silent && cIn > 0)
        bypass.ProcessSilentInput(block);
    else
        bypass.Process(block);

    m_internals.AfterProcess(n);
    if (pending != nullptr)
        m_internals.GetHandOver().Commit();
    m_internals.UpdateDSPStateInAudioThread();
    FlushMidiOut();
    UpdateHostOutputs();

    if (cOut == 0)
        PassThrough(inputs, outputs, n);
    else if (outputs != nullptr)
        for (int k = cOut; k < m_numOutputs; ++k)
            if (outputs[k] != nullptr)
                std::fill(outputs[k], outputs[k] + n, 0.0f);
    m_tailSize = filter.GetTailSize();
    // Still under the processing lock, which the idle path holds when it reports a latency itself.
    const int latency = GetExtraLatency() + bypass.GetLatency();
    if (latency != cEffect.initialDelay) {
        setInitialDelay(latency);
        RaiseIOChanged();
    }
}

void CVSTPlug::PassThrough(float** inputs, float** outputs, int sampleFrames)
{
    if (m_numInputs == 0 || inputs == nullptr || outputs == nullptr)
        return;
    for (int i = 0; i < m_numOutputs; ++i) {
        const float* source = inputs[std::min(i, m_numInputs - 1)];
        if (outputs[i] != nullptr && source != nullptr && outputs[i] != source)
            std::memmove(outputs[i], source, static_cast<std::size_t>(sampleFrames) * sizeof(float));
    }
}

void CVSTPlug::UpdateHostOutputs()
{
    Plugin::CMIDIMapping& mapping = m_internals.GetMIDIMapping();
    MIDI::CMIDIEvent event;
    if (m_internals.GetMIDIMapping().GetController().IsMidiOutForInputParamsEnabled()) {
        m_midiOut.numEvents = 0;
        for (int k = 0; k < m_inputCount; ++k)
            for (int message = 0; mapping.GetInputMIDIMessage(k, event, message); ++message)
                if (event.GetSize() > 0)
                    AddMidiOut(event, 3);
        FlushMidiOut();
    }

    DSP::IOutputDataSync& sync = m_internals.GetActiveOutputDataSync();
    if (sync.IsDue()) {
        sync.ResetCounter();
        DSP::IFilter& filter = *m_internals.GetFilter();
        if (!HasOutputsToHandOver(filter)) {
            if (m_outputsPublishPending)
                m_outputsPublishPending = !m_internals.PublishOutputs(false);
            return;
        }
        filter.UpdateOutputValues();
        const Containers::IConstValueVector<double>& values = filter.GetOutputParamsValues();
        const Plugin::CMIDIController& midi = m_internals.GetMIDIMapping().GetController();
        const auto& settings = midi.GetOutputCCRecords();
        const int withSettings = settings.GetCount();
        // The switches are read again only after a record changed (the generation moved since) or the records
        // were replaced by a set of another size.
        const std::uint32_t generation = Plugin::CMIDIMessageSetting::GetChangeGeneration();
        if (generation != m_outputSwitchesGeneration || withSettings != m_outputSwitchesRecords) {
            for (std::size_t i = 0; i < m_outputSwitches.size(); ++i) {
                std::uint8_t switches = 0;
                if (static_cast<int>(i) < withSettings) {
                    const Plugin::CMIDICCSetting& setting = settings.GetElement(static_cast<int>(i));
                    switches = (setting.IsAutomationEnabled() ? kAutomationSwitch : 0) |
                               (setting.IsMIDIEnabled() ? kMIDISwitch : 0);
                }
                m_outputSwitches[i] = switches;
            }
            m_outputSwitchesGeneration = generation;
            m_outputSwitchesRecords = withSettings;
            m_outputsSendMIDI = std::any_of(m_outputSwitches.begin(), m_outputSwitches.end(),
                                            [](std::uint8_t switches) { return (switches & kMIDISwitch) != 0; });
        }
        m_midiOut.numEvents = 0;
        const int n = std::min({m_outputCount, values.GetCount(), static_cast<int>(m_handedOutputs.size()),
                                static_cast<int>(m_outputSwitches.size())});
        // Read before the adapters: a change by another thread meanwhile raises the count past what this
        // pass accounts for, and the next pass looks at every adapter again.
        const std::uint32_t changes = m_outputParams->GetChangeCount().load(std::memory_order_acquire);
        const bool known = m_handedOutputsKnown && changes == m_handedOutputsChanges;
        std::uint32_t own = 0;
        for (int i = 0; i < n; ++i) {
            const double value = values.GetValue(i);
            double& handed = m_handedOutputs[static_cast<std::size_t>(i)];
            const std::uint8_t switches = m_outputSwitches[static_cast<std::size_t>(i)];
            if ((switches & kAutomationSwitch) != 0) {
                CVSTParamAdapter& adapter = m_outputParams->GetElement(i);
                if (!adapter.IsCaptured())
                    adapter.BeginCapture();
                // The adapter counts a change exactly when the value differs from its own.
                if ((known ? handed : adapter.GetValue()) != value)
                    ++own;
                adapter.SetValue(value);
            } else if ((known ? handed : m_outputParams->GetElement(i).GetValue()) != value) {
                // An unchanged output was handed on already: the host hears of it once. Our setParameter
                // would only hand an output's value back as an echo: the publication skips that trip and
                // the conversion it needs.
                m_outputParams->GetElement(i).SetPublishedValue(value);
                ++own;
            }
            handed = value;
            // An output whose control change is off sends nothing: no conversion is needed to know that.
            if ((switches & kMIDISwitch) != 0 && mapping.GetOutputMIDIMessage(i, event) && event.GetSize() > 0)
                AddMidiOut(event, 3);
        }
        m_handedOutputsChanges = changes + own;
        m_handedOutputsKnown = n == m_outputCount;
        m_outputsHandOverAll = false;
        FlushMidiOut();
        if (!m_internals.PublishOutputs(false))
            m_outputsPublishPending = true;
    }
    if (m_outputsPublishPending)
        m_outputsPublishPending = !m_internals.PublishOutputs(false);
}

bool CVSTPlug::HasOutputsToHandOver(const DSP::IFilter& filter)
{
    // The filter is asked first: mostly it has something new, or nothing and the rest is as the last pass
    // left it.
    if (m_outputsHandOverAll || filter.HasOutputsPending() || !m_handedOutputsKnown || m_outputsSendMIDI)
        return true;
    const auto& settings = m_internals.GetMIDIMapping().GetController().GetOutputCCRecords();
    return m_outputParams->GetChangeCount().load(std::memory_order_acquire) != m_handedOutputsChanges ||
           Plugin::CMIDIMessageSetting::GetChangeGeneration() != m_outputSwitchesGeneration ||
           settings.GetCount() != m_outputSwitchesRecords;
}

// ---- preparation ----

int CVSTPlug::FindBestIOConfiguration() const
{
    const DSP::IProcessInfo* info = m_internals.GetFilter()->GetDefaultIOConfiguration();
    if (info == nullptr)
        return -1;
    const Containers::IConstVector<DSP::IIOConfiguration>& list = info->GetIOConfigurations();
    int best = -1;
    int bestIn = 0;
    int bestOut = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        int in = 0;
        int out = 0;
        DSP::GetHostChannelCounts(&list.Get(i), in, out);
        if (in < m_numInputs || out < m_numOutputs)
            continue;
        const int surplusIn = in - m_numInputs;
        const int surplusOut = out - m_numOutputs;
        if (best < 0 || (surplusIn < bestIn && surplusOut <= bestOut) ||
            (surplusIn <= bestIn && surplusOut < bestOut)) {
            best = i;
            bestIn = surplusIn;
            bestOut = surplusOut;
        }
    }
    return best;
}

const DSP::IIOConfiguration* CVSTPlug::GetActiveIOConfiguration() const
{
    const DSP::IFilter* filter = m_internals.GetFilter();
    if (!m_internals.IsInitialised()) {
        const int index = FindBestIOConfiguration();
        const DSP::IProcessInfo* info = filter->GetDefaultIOConfiguration();
        if (info != nullptr && index >= 0 && index < info->GetIOConfigurations().GetCount())
            return &info->GetIOConfigurations().Get(index);
    }
    return filter->GetCurrentIOConfiguration();
}

void CVSTPlug::Prepare()
{
    const CPreparationHold hold(m_internals);
    Plugin::CProcessSetup setup;
    setup.maxBlockSize = blockSize;
    setup.valueChangeSlots = 1;
    setup.ioConfigurationIndex = FindBestIOConfiguration();
    setup.inputChannels = m_numInputs;
    setup.outputChannels = m_numOutputs;
    setup.offline = getCurrentProcessLevel() == VST2::kVstProcessLevelOffline;
    m_internals.Init(getSampleRate(), setup);
    m_outputsHandOverAll = true;

    // Records for the configuration the filter took; sized here, never in the block.
    const DSP::IIOConfiguration* current = m_internals.GetFilter()->GetCurrentIOConfiguration();
    m_inputStreams.resize(static_cast<std::size_t>(InputCount(current)));
    m_outputStreams.resize(static_cast<std::size_t>(std::max(OutputCount(current), m_numOutputs)));
}

void CVSTPlug::resume()
{
    Resume(true);
}

void CVSTPlug::Resume(bool afterSleep)
{
    const CPreparationHold hold(m_internals);
    // What a host sent while the plug-in slept is stale by now: the audio thread drops it before it takes the
    // first events or block after this resume, so that the filter's first block starts clean. A change made
    // while resumed is no sleep: the events already sent are for the block that follows it.
    if (afterSleep)
        m_resumeCount.fetch_add(1, std::memory_order_release);
    Prepare();
    setInitialDelay(m_internals.GetFilter()->GetLatency() + GetExtraLatency());
    UpdateHostOutputs();
    AudioEffectX::resume();
    m_engineControl.SetEngineRunning(true);
    m_resumed = true;
}

void CVSTPlug::setSampleRate(float rate)
{
    // The whole change under one hold: a block between its suspend and its resume would see half of it.
    const CPreparationHold hold(m_internals);
    if (!m_resumed || rate == getSampleRate())
        return AudioEffectX::setSampleRate(rate);
    suspend();
    AudioEffectX::setSampleRate(rate);
    Resume(false);
}

void CVSTPlug::setBlockSize(VST2::VstInt32 size)
{
    const CPreparationHold hold(m_internals);
    if (!m_resumed || size == getBlockSize())
        return AudioEffectX::setBlockSize(size);
    suspend();
    AudioEffectX::setBlockSize(size);
    Resume(false);
}

void CVSTPlug::suspend()
{
    // The block begins gestures of the output parameters under the same lock.
    const CProcessingHold hold(m_internals);
    for (int i = 0; i < m_outputCount; ++i) {
        CVSTParamAdapter& adapter = m_outputParams->GetElement(i);
        if (adapter.IsCaptured())
            adapter.EndCapture();
    }
    m_internals.SuspendFilter();
    m_engineControl.SetEngineRunning(false);
    m_resumed = false;
}

bool CVSTPlug::setSpeakerArrangement(VST2::VstSpeakerArrangement* input, VST2::VstSpeakerArrangement* output)
{
    // A host that gives no arrangement changes nothing.
    if (input == nullptr || output == nullptr)
        return false;
    m_inputArrangement = input->type;
    m_outputArrangement = output->type;
    m_numInputs = std::clamp(input->numChannels, 0, cEffect.numInputs);
    m_numOutputs = std::clamp(output->numChannels, 0, cEffect.numOutputs);
    bool result = true;
    if (m_numInputs < input->numChannels) {
        m_inputArrangement = -1;
        result = false;
    }
    if (m_numOutputs < output->numChannels) {
        m_outputArrangement = -1;
        result = false;
    }
    Prepare();
    return result;
}

bool CVSTPlug::GetPinProperties(int index, VST2::VstPinProperties* properties, bool input)
{
    if (properties == nullptr || index < 0)
        return false;
    // Hosts built on headers that end the record after shortLabel hand that much room: the tail is theirs.
    std::memset(properties, 0, offsetof(VST2::VstPinProperties, future));
    auto label = [&](const char* name) {
        const std::size_t n = std::min(std::strlen(name != nullptr ? name : ""), sizeof(properties->label) - 1);
        std::memcpy(properties->label, name, n);
        properties->label[n] = 0;
    };
    const DSP::IIOConfiguration* cfg = GetActiveIOConfiguration();
    const int count = input ? InputCount(cfg) : OutputCount(cfg);
    if (cfg == nullptr || index >= count) {
        const DSP::IProcessInfo* defaults = m_internals.GetFilter()->GetDefaultIOConfiguration();
        const int defaultCount = input ? InputCount(defaults) : OutputCount(defaults);
        if (defaults == nullptr || index >= defaultCount)
            return false;
        properties->flags = 0;
        label(input ? defaults->GetInputs().Get(index).GetName() : defaults->GetOutputs().Get(index).GetName());
        return true;
    }
    properties->flags = VST2::kVstPinIsActive;
    if (count == 2) {
        properties->arrangementType = VST2::kSpeakerArrStereo;
        if (index == 0)
            properties->flags |= VST2::kVstPinIsStereo;
    } else {
        properties->arrangementType = VST2::kSpeakerArrUserDefined;
    }
    label(input ? cfg->GetInputs().Get(index).GetName() : cfg->GetOutputs().Get(index).GetName());
    const Containers::IConstVector<DSP::IBusInfo>& buses = input ? cfg->GetInputBuses() : cfg->GetOutputBuses();
    for (int b = 0; b < buses.GetCount(); ++b) {
        const int first = buses.Get(b).GetFirstChannel();
        const int channels = buses.Get(b).GetChannelCount();
        if (first > index)
            break;
        if (index == first && channels == 2)
            properties->flags |= VST2::kVstPinIsStereo;
        if (index >= first && index < first + channels)
            properties->arrangementType = channels == 1   ? VST2::kSpeakerArrMono
                                          : channels == 2 ? VST2::kSpeakerArrStereo
                                                          : VST2::kSpeakerArrUserDefined;
    }
    const int arrangement = input ? m_inputArrangement : m_outputArrangement;
    const int hostChannels = input ? m_numInputs : m_numOutputs;
    if (arrangement != -1) {
        properties->flags |= VST2::kVstPinUseSpeaker;
        properties->arrangementType = arrangement;
    } else if (hostChannels > 1 && properties->arrangementType == VST2::kSpeakerArrUserDefined) {
        properties->flags |= VST2::kVstPinIsStereo;
    }
    return true;
}

bool CVSTPlug::getInputProperties(VST2::VstInt32 index, VST2::VstPinProperties* properties)
{
    return GetPinProperties(index, properties, true);
}

bool CVSTPlug::getOutputProperties(VST2::VstInt32 index, VST2::VstPinProperties* properties)
{
    return GetPinProperties(index, properties, false);
}

// ---- host notifications ----

void CVSTPlug::PostOrCall(Core::ICommand& command, bool (VST2::AudioEffectX::*direct)())
{
    System::IThreadInvoker* invoker = m_internals.GetTimerWork().GetMainThreadInvoker();
    if (invoker == nullptr || !invoker->InvokeAsync(&command, false))
        (this->*direct)();
}

void CVSTPlug::RaiseIOChanged()
{
    if (m_ioChangedPending.exchange(1) == 0)
        m_timerTrigger.Raise();
}

void CVSTPlug::OnTimer()
{
    m_engineControl.AnnounceChanges();
    if (m_hostNotifications)
        m_hostNotifications->Flush();
    std::int32_t expected = 1;
    if (m_ioChangedPending.compare_exchange_strong(expected, 0))
        PostOrCall(m_ioChangedCommand, &VST2::AudioEffectX::ioChanged);
    if (m_internals.GetDisplayNames().ConsumeChanged())
        PostOrCall(m_updateDisplayCommand, &VST2::AudioEffectX::updateDisplay);
}

void CVSTPlug::OnOutputsUpdated()
{
    m_tailSize = m_internals.GetFilter()->GetTailSize();
    const int latency = m_internals.GetBypassManager().GetLatency() + GetExtraLatency();
    if (latency != cEffect.initialDelay) {
        setInitialDelay(latency);
        RaiseIOChanged();
    }
    const Containers::IConstValueVector<double>& values = m_internals.GetFilter()->GetOutputParamsValues();
    const int n = std::min(m_outputCount, values.GetCount());
    for (int i = 0; i < n; ++i)
        m_outputParams->GetElement(i).SetPlainValue(values.GetValue(i));
}

} // namespace TessikExt::VSTPlugin
