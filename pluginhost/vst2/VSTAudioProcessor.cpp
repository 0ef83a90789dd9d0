/*
 * Runs a VST 2 effect as an audio processor. Init switches the effect off, sets rate, block size
 * and speaker layout, and switches it on again; Process then passes it transport, MIDI and audio
 * for a block. The effect works directly on host streams that are contiguous and long enough, and
 * on scratch buffers otherwise, which Process copies back. MIDI from the effect goes through
 * TakeEvents to m_midiOut, whose block Process opens and closes. Effects without a bypass of their
 * own are bypassed here by a delay line that follows their latency.
 */
#include "pluginhost/vst2/VSTAudioProcessor.h"

#include "platform/kernel/PerformanceCounter.h"
#include "pluginhost/vst2/VSTModule.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tessik::Audio::VSTHost {

namespace {

// The plug-in's pin labels name the configuration's channels.
DSP::CIOConfiguration PinConfiguration(VST2::AEffect* effect)
{
    const int inputs = NonNegative(effect->numInputs);
    const int outputs = NonNegative(effect->numOutputs);
    std::vector<DSP::CInputInfo> inputInfos(static_cast<std::size_t>(inputs));
    std::vector<DSP::COutputInfo> outputInfos(static_cast<std::size_t>(outputs));
    // One loop covers both directions, inputs first: with 2 inputs and 2 outputs, i = 3 asks for
    // output 1.
    for (int i = 0; i < inputs + outputs; ++i) {
        const bool input = i < inputs;
        VST2::VstPinProperties pin{};
        const VST2::VstIntPtr answer =
            effect->dispatcher(effect, input ? VST2::effGetInputProperties : VST2::effGetOutputProperties,
                               input ? i : i - inputs, 0, &pin, 0.0f);
        // Terminated here because the plug-in may fill the whole label.
        pin.label[sizeof pin.label - 1] = 0;
        if (answer == 0)
            continue;
        if (input)
            inputInfos[static_cast<std::size_t>(i)].SetName(pin.label);
        else
            outputInfos[static_cast<std::size_t>(i - inputs)].SetName(pin.label);
    }
    return DSP::CIOConfiguration(inputs, outputs, nullptr, inputs > 0 ? inputInfos.data() : nullptr,
                                 outputs > 0 ? outputInfos.data() : nullptr);
}

// A configuration of the first inputs and outputs of another, keeping their names.
DSP::CIOConfiguration Narrowed(const DSP::CIOConfiguration& from, int inputs, int outputs)
{
    std::vector<DSP::CInputInfo> inputInfos(static_cast<std::size_t>(inputs));
    std::vector<DSP::COutputInfo> outputInfos(static_cast<std::size_t>(outputs));
    // Channels beyond those of the source configuration keep their default names.
    for (int i = 0; i < inputs && i < from.GetInputs().GetCount(); ++i)
        inputInfos[static_cast<std::size_t>(i)].SetName(from.GetInputs().Get(i).GetName());
    for (int i = 0; i < outputs && i < from.GetOutputs().GetCount(); ++i)
        outputInfos[static_cast<std::size_t>(i)].SetName(from.GetOutputs().Get(i).GetName());
    return DSP::CIOConfiguration(inputs, outputs, nullptr, inputs > 0 ? inputInfos.data() : nullptr,
                                 outputs > 0 ? outputInfos.data() : nullptr);
}

// Room for the record's own eight speakers plus one per channel beyond eight, all zeroed.
std::vector<unsigned char> SpeakerArrangement(int channels)
{
    // The record ends in an array of variable length, hence raw bytes: 10 channels need room for 2
    // extra speakers, and the loop below then marks 10. For 2 channels it still marks the 8
    // built-in ones.
    const std::size_t extra = channels > 8 ? static_cast<std::size_t>(channels - 8) : 0;
    std::vector<unsigned char> bytes(sizeof(VST2::VstSpeakerArrangement) + extra * sizeof(VST2::VstSpeakerProperties));
    auto* arrangement = reinterpret_cast<VST2::VstSpeakerArrangement*>(bytes.data());
    arrangement->type = channels == 0   ? VST2::kSpeakerArrEmpty
                        : channels == 1 ? VST2::kSpeakerArrMono
                        : channels == 2 ? VST2::kSpeakerArrStereo
                                        : VST2::kSpeakerArrUserDefined;
    arrangement->numChannels = channels;
    for (int i = 0; i < std::max(channels, 8); ++i)
        arrangement->speakers[i].type = VST2::kSpeakerUndefined;
    return bytes;
}

void CopyIn(const DSP::IAudioStream& stream, float* target, int n)
{
    const float* source = stream.GetConstData();
    const int stride = stream.GetStride();
    const int available = stream.GetSize();
    // A stride of 0 repeats the first sample for the whole block. Otherwise the size is compared
    // with the sample index, not the strided offset, and samples past the end become silence.
    for (int i = 0; i < n; ++i)
        target[i] = source != nullptr && (stride == 0 || i < available) ? source[stride * i] : 0.0f;
}

bool Direct(const DSP::IAudioStream& stream, int n)
{
    // processReplacing reads consecutive floats and knows no stride, so a stream can be handed
    // over as it is under these two conditions.
    return stream.GetStride() == 1 && stream.GetSize() >= n;
}

// The sample-rate table of the transport's frame-rate codes.
constexpr VST2::VstInt32 kSmpteRates[11] = {0, 0, 1, 2, 4, 3, 5, 10, 11, 12, 13};

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(VST2::AEffect* effect, VST2::audioMasterCallback hostCallback)
    : m_params(effect, hostCallback), m_effect(effect), m_defaultConfiguration(PinConfiguration(effect)),
      m_currentConfiguration(m_defaultConfiguration), m_events(std::make_unique<VST2::VstMidiEvent[]>(kMaxEvents))
{
    // The pointers are set once and stay valid because the event array is not reallocated; Process
    // rewrites the records behind them and the count.
    for (int i = 0; i < kMaxEvents; ++i)
        m_eventsBlock.events[i] = reinterpret_cast<VST2::VstEvent*>(&m_events[static_cast<std::size_t>(i)]);
    // Must come before UpdateTimeInfo, which carries the rate over when it clears the record. It
    // holds until Init sets the real one.
    m_timeInfo.sampleRate = 44100.0;
    UpdateTimeInfo(nullptr);
    Allocate(NonNegative(effect->numInputs), NonNegative(effect->numOutputs));
    // An answer of exactly 1 counts as yes here and for the time info, while the extension query
    // below accepts whatever is not 0.
    m_pluginBypass = effect->dispatcher(effect, VST2::effCanDo, 0, 0, const_cast<char*>("bypass"), 0.0f) == 1;
    m_wantsTime = effect->dispatcher(effect, VST2::effCanDo, 0, 0, const_cast<char*>("receiveTimeInfo"), 0.0f) == 1;
    if (effect->dispatcher(effect, VST2::effCanDo, 0, 0, const_cast<char*>("hasCockosExtensions"), 0.0f) != 0)
        for (int i = 0; i < m_params.GetCount(); ++i)
            m_params.GetAdapter(i)->SetCockosExtensions(true);
}

CVSTAudioProcessor::~CVSTAudioProcessor() = default;

void CVSTAudioProcessor::Allocate(int inputs, int outputs)
{
    // Sizes only grow, so repeated calls with the same pins and scratch length do not allocate.
    if (inputs > static_cast<int>(m_inputPointers.size()))
        m_inputPointers.resize(static_cast<std::size_t>(inputs));
    if (outputs > static_cast<int>(m_outputPointers.size()))
        m_outputPointers.resize(static_cast<std::size_t>(outputs));
    // Both scratch sets get the larger of the two counts: 2 inputs and 6 outputs give 6 streams in
    // each. Init also uses this number as the channel count of the bypass line.
    const std::size_t channels = static_cast<std::size_t>(std::max(inputs, outputs));
    for (auto* streams : {&m_scratch, &m_outScratch}) {
        if (channels > streams->size())
            streams->resize(channels);
        for (auto& stream : *streams)
            if (static_cast<int>(stream.size()) < m_scratchLength)
                stream.resize(static_cast<std::size_t>(m_scratchLength));
    }
}

float* CVSTAudioProcessor::Scratch(std::vector<std::vector<float>>& streams, int index, int length)
{
    auto& stream = streams[static_cast<std::size_t>(index)];
    // Covers a block longer than m_scratchLength. Growing may move the samples, so a pointer from
    // an earlier call for the same stream must not be kept.
    if (static_cast<int>(stream.size()) < length)
        stream.resize(static_cast<std::size_t>(length));
    return stream.data();
}

int CVSTAudioProcessor::GetTailSize()
{
    const VST2::VstIntPtr tail = m_effect->dispatcher(m_effect, VST2::effGetTailSize, 0, 0, nullptr, 0.0f);
    // The effect's 0 and negative answers become -1, and its 1 becomes 0. Other values pass
    // through, limited to what an int holds: 0x80000000 comes back as 0x7FFFFFFF.
    if (tail == 0 || tail < 0)
        return -1;
    if (tail == 1)
        return 0;
    return tail > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(tail);
}

void CVSTAudioProcessor::Init(double sampleRate, const DSP::CFilterInitSetup& setup)
{
    // Rate, block size and layout are changed while the effect is switched off; StartProcessing
    // below switches it on again.
    StopProcessing();
    m_processLevel = setup.offline ? VST2::kVstProcessLevelOffline : 0;
    m_sampleRate = sampleRate;
    m_timeInfo.sampleRate = sampleRate;
    m_effect->dispatcher(m_effect, VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    // Zero records that the host gave no maximum, which makes Process split long blocks.
    m_maxBlockSize = setup.maxBlockSize > 0 ? setup.maxBlockSize : 0;
    const int blockSize = m_maxBlockSize > 0 ? m_maxBlockSize : kDefaultBlockSize;
    m_effect->dispatcher(m_effect, VST2::effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    // Takes effect in the Allocate call further down, which lengthens the scratch streams.
    m_scratchLength = std::max(m_scratchLength, blockSize);

    const int pluginInputs = NonNegative(m_effect->numInputs);
    const int pluginOutputs = NonNegative(m_effect->numOutputs);
    // A negative request means the effect's own count, and a larger one is cut to it: for an
    // effect with 2 inputs, both -1 and 8 give 2.
    const int inputs = setup.inputChannels >= 0 ? std::min(setup.inputChannels, pluginInputs) : pluginInputs;
    const int outputs = setup.outputChannels >= 0 ? std::min(setup.outputChannels, pluginOutputs) : pluginOutputs;
    std::vector<unsigned char> in = SpeakerArrangement(inputs);
    std::vector<unsigned char> out = SpeakerArrangement(outputs);
    // The input record travels in the value argument and the output record in the pointer
    // argument. If the effect refuses the layout, the configuration read in the constructor
    // applies.
    if (m_effect->dispatcher(m_effect, VST2::effSetSpeakerArrangement, 0, reinterpret_cast<VST2::VstIntPtr>(in.data()),
                             out.data(), 0.0f) != 0)
        m_currentConfiguration = Narrowed(m_defaultConfiguration, inputs, outputs);
    else
        m_currentConfiguration = m_defaultConfiguration;
    StartProcessing();

    // The pin counts are read again because the effect may have changed them while taking the new
    // settings.
    Allocate(NonNegative(m_effect->numInputs), NonNegative(m_effect->numOutputs));
    // Comes after Allocate, since the size of m_scratch sets the channel count. A negative latency
    // counts as 0.
    m_bypassLine.Init(GetLatency() > 0 ? GetLatency() : 0, static_cast<int>(m_scratch.size()));
    m_bypassLineReady = true;
}

void CVSTAudioProcessor::StartProcessing()
{
    // Repeated calls are ignored, so effMainsChanged is sent only when the state changes.
    if (m_started)
        return;
    m_started = true;
    m_effect->dispatcher(m_effect, VST2::effMainsChanged, 0, 1, nullptr, 0.0f);
}

void CVSTAudioProcessor::StopProcessing()
{
    if (!m_started)
        return;
    m_started = false;
    m_effect->dispatcher(m_effect, VST2::effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool bypassed)
{
    // The effect is told on every call, but listeners hear of it only when exchange returns a
    // different previous value.
    if (m_pluginBypass)
        m_effect->dispatcher(m_effect, VST2::effSetBypass, 0, bypassed ? 1 : 0, nullptr, 0.0f);
    if (m_bypassed.exchange(bypassed, std::memory_order_relaxed) != bypassed)
        m_bypassChanged.Notify();
}

Core::IEventProvider* CVSTAudioProcessor::GetBypassChangedEvent()
{
    if (m_pluginBypass)
        return nullptr;
    Core::IEventProvider& event = m_bypassChanged;
    return &event;
}

void CVSTAudioProcessor::SetParameter(int index, double value)
{
    if (CVSTHostParamAdapter* parameter = m_params.GetAdapter(index))
        parameter->SetParameterDirect(value);
}

VST2::VstTimeInfo* CVSTAudioProcessor::GetTimeInfo()
{
    // Also catches an effect that asks for the time without having announced it. Refreshing starts
    // with the next Process; until then the record holds what the last update left.
    m_wantsTime.store(true, std::memory_order_relaxed);
    return &m_timeInfo;
}

void CVSTAudioProcessor::UpdateTimeInfo(const DSP::ITransportInfo* transport)
{
    // Saved before the record is cleared, to detect a change: playing before and stopped now gives
    // 0 against the playing flag and sets kVstTransportChanged.
    const VST2::VstInt32 previousPlay = m_timeInfo.flags & (VST2::kVstTransportPlaying | VST2::kVstTransportRecording);
    const double sampleRate = m_timeInfo.sampleRate;
    m_timeInfo = VST2::VstTimeInfo{};
    m_timeInfo.sampleRate = sampleRate;
    if (transport != nullptr) {
        m_timeInfo.samplePos = static_cast<double>(transport->GetSamplePosition());
        m_timeInfo.tempo = transport->GetTempo();
        m_timeInfo.timeSigNumerator = transport->GetTimeSigNumerator();
        m_timeInfo.timeSigDenominator = transport->GetTimeSigDenominator();
        m_timeInfo.ppqPos = transport->GetPPQPosition();
        m_timeInfo.barStartPos = transport->GetBarStartPosition();
        VST2::VstInt32 play = 0;
        if (transport->IsPlaying())
            play |= VST2::kVstTransportPlaying;
        if (transport->IsRecording())
            play |= VST2::kVstTransportRecording;
        m_timeInfo.flags |= play;
        if (play != previousPlay)
            m_timeInfo.flags |= VST2::kVstTransportChanged;
        if (transport->IsCycleActive()) {
            m_timeInfo.cycleStartPos = transport->GetCycleStart();
            m_timeInfo.cycleEndPos = transport->GetCycleEnd();
            m_timeInfo.flags |= VST2::kVstTransportCycleActive | VST2::kVstCyclePosValid;
        }
        // VST 2 counts this offset in 1/80 of a frame, so 2.5 becomes 200.
        m_timeInfo.smpteOffset = static_cast<VST2::VstInt32>(transport->GetSMPTEOffset() * 80.0);
        VST2::VstInt32 rate = transport->GetSMPTEFrameRate();
        // An unknown code falls back to 0, which leaves kVstSmpteValid unset.
        if (rate < 0 || rate > 10)
            rate = 0;
        m_timeInfo.smpteFrameRate = kSmpteRates[rate];
        if (rate != 0)
            m_timeInfo.flags |= VST2::kVstSmpteValid;
    }
    std::int64_t frequency = 0;
    if (Platform::QueryPerformanceFrequency(&frequency) != 0 && frequency > 0) {
        const std::int64_t count = Platform::QueryPerformanceCounter();
        // Whole seconds and the remainder are scaled separately, as count times 1e9 would soon
        // overflow 64 bits. With frequency 10,000,000 and count 25,000,000 the parts are 2e9 and
        // 5e8, together 2.5e9.
        m_timeInfo.nanoSeconds = static_cast<double>(count / frequency) * 1e9 +
                                 static_cast<double>(count % frequency) * 1e9 / static_cast<double>(frequency);
    }
    m_timeInfo.flags |= VST2::kVstNanosValid;
    if (m_timeInfo.tempo != 0.0) {
        m_timeInfo.flags |= VST2::kVstTempoValid;
    } else {
        // Without a transport or a tempo the effect still finds a usable number, but
        // kVstTempoValid stays unset.
        m_timeInfo.tempo = 100.0;
    }
    if (m_timeInfo.timeSigNumerator != 0 && m_timeInfo.timeSigDenominator != 0) {
        m_timeInfo.flags |= VST2::kVstPpqPosValid | VST2::kVstBarsValid | VST2::kVstTimeSigValid;
    } else {
        m_timeInfo.flags |= VST2::kVstPpqPosValid | VST2::kVstBarsValid;
        // Likewise 4/4 is a filler, given without kVstTimeSigValid; it also avoids a zero
        // denominator.
        m_timeInfo.timeSigNumerator = 4;
        m_timeInfo.timeSigDenominator = 4;
    }
}

bool CVSTAudioProcessor::TakeEvents(const VST2::VstEvents* events)
{
    if (events == nullptr || events->numEvents <= 0)
        return false;
    bool all = true;
    for (VST2::VstInt32 i = 0; i < events->numEvents; ++i) {
        const VST2::VstEvent* event = events->events[i];
        // Other event types are skipped and do not make the result false.
        if (event == nullptr || event->type != VST2::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VST2::VstMidiEvent*>(event);
        MIDI::CMIDIEvent out;
        for (int b = 0; b < 4; ++b)
            out.GetMutableData()[b] = static_cast<unsigned char>(midi->midiData[b]);
        out.SetSize(3);
        out.SetTime(midi->deltaFrames);
        // Send stands before the &&, so later events still go out after one has failed.
        all = m_midiOut.Send(out) && all;
    }
    return all;
}

void CVSTAudioProcessor::Process(const DSP::CFilterProcessData& block)
{
    m_processLevel.store(block.offline ? VST2::kVstProcessLevelOffline : 0, std::memory_order_relaxed);
    const int n = block.sampleCount > 0 ? block.sampleCount : 0;
    const int pluginInputs = NonNegative(m_effect->numInputs);
    const int pluginOutputs = NonNegative(m_effect->numOutputs);
    // Grows only when the plug-in changed its pins or a block is longer than any before.
    Allocate(pluginInputs, pluginOutputs);
    // Done before the effect runs, so that it sees the transport of this block.
    if (m_wantsTime.load(std::memory_order_relaxed))
        UpdateTimeInfo(block.transport);

    // Both ways out of Process, the bypass return and the normal end, must close this with
    // EndBlock.
    m_midiOut.BeginBlock(block.midiOutput);

    if (!m_pluginBypass && m_bypassLineReady) {
        // Set for each block because the effect may change its latency while running.
        m_bypassLine.SetLatency(GetLatency() > 0 ? GetLatency() : 0);
        // While bypassed the effect is not called: the delay line supplies the audio, and incoming
        // MIDI is passed straight to the output.
        if (IsBypassed()) {
            if (block.outputs != nullptr)
                m_bypassLine.ProcessBypass(block.inputs, *block.outputs, n);
            if (block.midiOutput != nullptr && block.midiInput != nullptr)
                block.midiOutput->SendEvents(*block.midiInput);
            m_midiOut.EndBlock();
            return;
        }
        // Feeding goes on while the effect is active, so the line already holds recent input when
        // bypass is switched on.
        if (block.inputs != nullptr)
            m_bypassLine.Feed(*block.inputs, n);
    }

    const int inputCount = block.inputs != nullptr ? block.inputs->GetCount() : 0;
    for (int i = 0; i < pluginInputs; ++i) {
        float* pointer = nullptr;
        if (i < inputCount) {
            const DSP::IAudioStream& stream = block.inputs->Get(i);
            const float* data = Direct(stream, n) ? stream.GetConstData() : nullptr;
            if (data != nullptr) {
                // The cast is there because processReplacing takes non-const pointers; the host's
                // samples are passed without a copy.
                pointer = const_cast<float*>(data);
            } else {
                pointer = Scratch(m_scratch, i, n);
                CopyIn(stream, pointer, n);
            }
        } else if (inputCount == 1) {
            // A single input stream is copied to the remaining pins, so a mono source fills both
            // sides of a stereo effect. With no streams, or several but too few, the pins left
            // over get silence.
            pointer = Scratch(m_scratch, i, n);
            CopyIn(block.inputs->Get(0), pointer, n);
        } else {
            pointer = Scratch(m_scratch, i, n);
            std::fill(pointer, pointer + n, 0.0f);
        }
        m_inputPointers[static_cast<std::size_t>(i)] = pointer;
    }
    const int outputCount = block.outputs != nullptr ? block.outputs->GetCount() : 0;
    for (int i = 0; i < pluginOutputs; ++i) {
        float* pointer = nullptr;
        if (i < outputCount && Direct(block.outputs->Get(i), n))
            pointer = block.outputs->Get(i).GetData();
        // A stream that is missing, unsuitable or without data is replaced by scratch, as the
        // effect needs a valid buffer for every output pin.
        m_outputPointers[static_cast<std::size_t>(i)] = pointer != nullptr ? pointer : Scratch(m_outScratch, i, n);
    }

    // Without a maximum from the host the plug-in was told 1024: longer blocks go in pieces, each with
    // the MIDI events that fall inside it.
    const bool split = m_maxBlockSize == 0 && n > kDefaultBlockSize;
    // A block of 2500 samples runs as 1024, 1024 and 452.
    const int piece = split ? kDefaultBlockSize : n;
    // Events beyond kMaxEvents are dropped, which keeps the fixed event array from overflowing.
    const int eventCount = block.midiInput != nullptr ? std::min(block.midiInput->GetCount(), kMaxEvents) : 0;
    // The second condition lets an empty block through once, so its MIDI events still reach the
    // effect. The break below then ends the loop, since a piece of 0 would not advance start.
    for (int start = 0; start < n || (start == 0 && n == 0); start += piece) {
        const int length = std::min(piece, n - start);
        const bool first = start == 0;
        const bool last = start + length >= n;
        int count = 0;
        for (int e = 0; e < eventCount; ++e) {
            const MIDI::IConstMIDIEvent& event = block.midiInput->Get(e);
            const double time = event.GetTime();
            // The first piece also takes events timed before the block and the last those at or
            // after its end, so none is lost or sent twice. In a block of 2500, time 1500 falls in
            // the second piece with deltaFrames 476.
            if ((!first && time < start) || (!last && time >= start + length))
                continue;
            VST2::VstMidiEvent& out = m_events[static_cast<std::size_t>(count++)];
            out = VST2::VstMidiEvent{};
            out.type = VST2::kVstMidiType;
            out.byteSize = sizeof(VST2::VstMidiEvent);
            const double offset = time - start;
            out.deltaFrames = offset > 0 ? static_cast<VST2::VstInt32>(offset) : 0;
            // midiData has four bytes, so longer events are cut and negative sizes count as 0.
            const int size = std::min(std::max(event.GetSize(), 0), 4);
            for (int b = 0; b < size; ++b)
                out.midiData[b] = static_cast<char>(event.GetData()[b]);
        }
        m_eventsBlock.numEvents = count;
        // Sent before the audio call, so the effect has the events when it renders the piece they
        // belong to.
        if (count > 0)
            m_effect->dispatcher(m_effect, VST2::effProcessEvents, 0, 0, m_eventsBlock.Get(), 0.0f);
        if (m_effect->processReplacing != nullptr && length > 0)
            m_effect->processReplacing(m_effect, m_inputPointers.data(), m_outputPointers.data(), length);
        if (length <= 0)
            break;
        // Moving the pointers is harmless to the next block, which sets those of the current pins
        // afresh. Entries left null belong to pins not in use.
        if (!last) {
            for (auto& pointer : m_inputPointers)
                pointer = pointer != nullptr ? pointer + length : nullptr;
            for (auto& pointer : m_outputPointers)
                pointer = pointer != nullptr ? pointer + length : nullptr;
        }
    }

    // Limited by the host's streams, the effect's pins and the agreed configuration; host streams
    // past the smallest are left untouched.
    const int copied = std::min({outputCount, pluginOutputs, m_currentConfiguration.GetOutputs().GetCount()});
    for (int i = 0; i < copied; ++i) {
        DSP::IAudioStream& stream = block.outputs->Get(i);
        // Must match the choice made when the output pointers were set: these streams were written
        // in place, and their scratch holds no result.
        if (Direct(stream, n) && stream.GetData() != nullptr)
            continue;
        // Read from the start of the scratch stream, not from m_outputPointers, which has moved on
        // if the block was split.
        const float* source = m_outScratch[static_cast<std::size_t>(i)].data();
        float* target = stream.GetData();
        const int stride = stream.GetStride();
        // Writes with the stream's own stride and stops at its size; the rest of the block is
        // dropped for a short stream.
        for (int s = 0; target != nullptr && s < n && (stride == 0 || s < stream.GetSize()); ++s)
            target[stride * s] = source[s];
    }

    // Closed after the last piece, so MIDI the effect sends during any of them belongs to this
    // block.
    m_midiOut.EndBlock();
}

} // namespace Tessik::Audio::VSTHost
