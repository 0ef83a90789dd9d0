/*
 * Runs a hosted plug-in at a higher or lower sample rate than its host by resampling around each
 * process call. Init starts the plug-in at the scaled rate, then builds the resamplers, buffers
 * and latencies that the later calls share. Process passes a block on whole or in pieces; each
 * piece is upsampled, run through the plug-in with rescaled MIDI and transport, and downsampled
 * into the host's outputs. Streams the resamplers cannot use in place go through one shared
 * staging set. Before Init there are no resamplers, and blocks reach the plug-in unchanged.
 */
#include "pluginhost/AudioPluginWrapper.h"

#include "dsp/IOConfiguration.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace Tessik::Audio::PluginHost {

namespace {

// Halves round away from zero. The value must fit an int, since the cast is undefined outside its
// range.
int RoundToInt(double value)
{
    return static_cast<int>(std::round(value));
}

int CeilToInt(double value)
{
    return static_cast<int>(std::ceil(value));
}

} // namespace

std::int64_t CLocalTransportInfoWrapper::GetSamplePosition() const
{
    // The latency counts host samples, so it is subtracted before scaling: host position 1000,
    // latency 10 and ratio 2 give 1980.
    return static_cast<std::int64_t>(
        std::round((static_cast<double>(m_host.GetSamplePosition()) - m_inputLatency) * m_ratio));
}

double CLocalTransportInfoWrapper::GetTimeInSeconds() const
{
    // Seconds are the same at both rates, so the ratio plays no part; latency and sample rate are
    // both the host's.
    return m_host.GetTimeInSeconds() - m_inputLatency / m_sampleRate;
}

double CLocalTransportInfoWrapper::GetPPQPosition() const
{
    double quarters = m_inputLatency / m_sampleRate * m_host.GetTempo() / 60.0;
    const std::int32_t denominator = m_host.GetTimeSigDenominator();
    // Avoids dividing by a zero denominator. In 4/4 the factor is 1: 480 samples late at 48000 Hz
    // and tempo 120 is 0.02 quarters.
    if (denominator > 0)
        quarters *= 4.0 / denominator;
    return m_host.GetPPQPosition() - quarters;
}

bool CAudioPluginWrapper::IsUsableRatio(double ratio)
{
    // The finite and positive tests come first so that 1.0 / ratio never divides by zero. Both
    // directions are checked because the downsampler runs at the inverse ratio.
    return std::isfinite(ratio) && ratio > 0.0 && DSP::CResampler::GetOutputCapacity(1, ratio) > 0 &&
           DSP::CResampler::GetOutputCapacity(1, 1.0 / ratio) > 0;
}

CAudioPluginWrapper* CAudioPluginWrapper::Create(Plugin::IAudioPlugin* plugin, double ratio, int quality)
{
    if (plugin == nullptr || !IsUsableRatio(ratio))
        return nullptr;
    // If the wrapper's storage cannot be allocated, the constructor never runs, so the plug-in
    // still belongs to the caller.
    return new (std::nothrow) CAudioPluginWrapper(plugin, ratio, quality);
}

// The processor wrapper keeps a reference into the plug-in, so m_plugin must stay declared before
// m_processor: members are destroyed in reverse order, and the plug-in then outlives the
// reference. The plug-in must have an audio processor, as the pointer is dereferenced here.
CAudioPluginWrapper::CAudioPluginWrapper(Plugin::IAudioPlugin* plugin, double ratio, int quality)
    : m_plugin(plugin), m_processor(*plugin->GetAudioProcessor(), ratio, quality)
{
}

CAudioPluginWrapper::~CAudioPluginWrapper() = default;

void CAudioPluginWrapper::CAudioProcessorWrapper::CStreams::Resize(int count, int capacity)
{
    m_streams.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (DSP::CDynamicAudioStream& stream : m_streams)
        stream.SetCount(capacity);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::CStreams::SetSizes(int size)
{
    // Capped at the capacity Resize set up, so a change of length on the audio thread does not ask
    // for more room.
    for (DSP::CDynamicAudioStream& stream : m_streams)
        stream.SetCount(std::min(size, stream.GetCapacity()));
}

CAudioPluginWrapper::CAudioProcessorWrapper::CAudioProcessorWrapper(Plugin::IAudioProcessor& wrapped, double ratio,
                                                                    int quality)
    : m_wrapped(wrapped), m_ratio(ratio), m_quality(quality)
{
}

CAudioPluginWrapper::CAudioProcessorWrapper::~CAudioProcessorWrapper() = default;

const DSP::IIOConfiguration* CAudioPluginWrapper::CAudioProcessorWrapper::GetDefaultIOConfiguration() const
{
    return m_wrapped.GetDefaultIOConfiguration();
}

const DSP::IIOConfiguration* CAudioPluginWrapper::CAudioProcessorWrapper::GetCurrentIOConfiguration() const
{
    return m_wrapped.GetCurrentIOConfiguration();
}

int CAudioPluginWrapper::CAudioProcessorWrapper::GetTailSize()
{
    const int tail = m_wrapped.GetTailSize();
    // A negative tail is a special value, not a length, and passes unscaled; 96000 samples at
    // ratio 2 become 48000.
    return tail < 0 ? tail : RoundToInt(tail / m_ratio);
}

int CAudioPluginWrapper::CAudioProcessorWrapper::GetLatency()
{
    // Summed before rounding so the fractions round only once: 100 / 2 + 10.4 + 10.4 = 70.8 gives
    // 71. Both resampler latencies are 0 until Init has run.
    return RoundToInt(m_wrapped.GetLatency() / m_ratio + m_inputLatency + m_outputLatency);
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Init(double sampleRate, const DSP::CFilterInitSetup& setup)
{
    m_sampleRate = sampleRate;
    DSP::CFilterInitSetup inner = setup;
    // A negative size is handed on as it is. Others round up: 441 at ratio 1.5 is announced as
    // 662.
    if (inner.maxBlockSize >= 0)
        inner.maxBlockSize = CeilToInt(inner.maxBlockSize * m_ratio);
    m_wrapped.Init(sampleRate * m_ratio, inner);

    m_upsampler.reset();
    m_downsampler.reset();
    int inputs = 0;
    int outputs = 0;
    // Read only after the wrapped Init, so the channel counts are those the plug-in has settled
    // on. Without a configuration both counts stay 0.
    if (const DSP::IIOConfiguration* current = m_wrapped.GetCurrentIOConfiguration()) {
        inputs = current->GetInputs().GetCount();
        outputs = current->GetOutputs().GetCount();
    }
    m_upsampler = std::make_unique<DSP::CResampler>(inputs, m_quality);
    m_downsampler = std::make_unique<DSP::CResampler>(outputs, m_quality);
    // The upsampler's latency is in high-rate samples and is divided back to host samples, 32 at
    // ratio 2 giving 16. The downsampler already puts out host samples, so its latency needs no
    // scaling.
    m_inputLatency = std::max(m_upsampler->GetLatency(m_ratio), 0.0) / m_ratio;
    m_outputLatency = std::max(m_downsampler->GetLatency(1.0 / m_ratio), 0.0);

    // Sized here so that Process allocates nothing for blocks up to the announced maximum.
    m_maxBlockSize = setup.maxBlockSize > 0 ? setup.maxBlockSize : 512;
    const int highRate = DSP::CResampler::GetOutputCapacity(m_maxBlockSize, m_ratio);
    const int backDown = DSP::CResampler::GetOutputCapacity(highRate, 1.0 / m_ratio);
    m_upsampledInputs.Resize(inputs, highRate);
    m_highRateOutputs.Resize(outputs, highRate);
    // Inputs and outputs can share this set because the upsampler has consumed the staged inputs
    // before the outputs are mapped. Resampling back may yield more than the block, hence the
    // larger of the two lengths.
    m_staging.Resize(std::max(inputs, outputs), std::max(m_maxBlockSize, backDown));
    m_inputMapper.Resize(inputs);
    m_outputMapper.Resize(outputs);
    m_pieceInputs.assign(static_cast<std::size_t>(inputs), DSP::CAudioStream());
    m_pieceOutputs.assign(static_cast<std::size_t>(outputs), DSP::CAudioStream());
    // At least 2048 events, or four per sample: a maximum of 1024 gives 4096. Fresh buffers also
    // drop events still held from before this Init.
    const int events = std::max(2048, 4 * m_maxBlockSize);
    m_midiIn = std::make_unique<MIDI::CBufferMIDITarget>(events);
    m_midiOut = std::make_unique<MIDI::CBufferMIDITarget>(events);
}

// Gives every mapper channel a stream, even where the host has none, and returns true when at
// least one is staged, which tells the caller that outputs need copying back. The staging set must
// have at least as many streams as the mapper; Init sees to that.
bool CAudioPluginWrapper::CAudioProcessorWrapper::MapStreams(const DSP::IConstAudioStreams& host, CStreamMapper& mapper,
                                                             int needed, bool copyIn, int n)
{
    bool staged = false;
    for (int i = 0; i < mapper.GetCount(); ++i) {
        auto* stream = i < host.GetCount() ? &const_cast<DSP::IAudioStream&>(host.Get(i)) : nullptr;
        if (stream != nullptr && stream->GetStride() == 1 && stream->GetConstData() != nullptr &&
            stream->GetSize() >= needed) {
            mapper.Set(i, stream);
            continue;
        }
        DSP::CDynamicAudioStream& staging = m_staging.At(i);
        staging.SetCount(std::min(std::max(needed, n), staging.GetCapacity()));
        if (copyIn) {
            // A plug-in input without a host channel hears silence.
            staging.SetSilent(true);
            if (stream != nullptr)
                DSP::CAudioStream::CopyTo(*stream, staging, std::min(n, stream->GetSize()));
        }
        mapper.Set(i, &staging);
        staged = true;
    }
    return staged;
}

// Copies no samples: it points the preallocated stream objects at the host's data. The result is
// valid until the next call with the same vector and view. A null host stays null, which makes
// ProcessPiece skip that direction.
DSP::IAudioStreams* CAudioPluginWrapper::CAudioProcessorWrapper::PieceOf(const DSP::IConstAudioStreams* host,
                                                                         std::vector<DSP::CAudioStream>& streams,
                                                                         DSP::CAudioStreamsView& view, bool writable,
                                                                         int offset, int n)
{
    if (host == nullptr)
        return nullptr;
    const int count = std::min(host->GetCount(), static_cast<int>(streams.size()));
    for (int i = 0; i < count; ++i) {
        auto& stream = const_cast<DSP::IAudioStream&>(host->Get(i));
        // Writing through the piece makes the host's stream sound.
        float* data = writable ? stream.GetData() : const_cast<float*>(stream.GetConstData());
        DSP::CAudioStream& piece = streams[static_cast<std::size_t>(i)];
        piece.SetBuffer(data);
        piece.SetStride(stream.GetStride());
        // The offset counts buffer elements, so sample 512 at stride 2 starts at element 1024.
        piece.SetOffset(offset * stream.GetStride());
        // A short host stream yields a short or empty piece: 700 samples at offset 512 leave 188.
        piece.SetSize(std::clamp(stream.GetSize() - offset, 0, n));
    }
    view.Bind(&streams, count);
    return &view;
}

void CAudioPluginWrapper::CAudioProcessorWrapper::Process(const DSP::CFilterProcessData& block)
{
    if (!m_upsampler || !m_downsampler) {
        m_wrapped.Process(block);
        return;
    }
    if (block.sampleCount <= m_maxBlockSize) {
        ProcessPiece(block, block.inputs, block.outputs, 0, std::max(block.sampleCount, 0));
        return;
    }
    // A block longer than announced goes through in pieces of the announced length: processing it whole would
    // allocate on the audio thread, cutting it would leave its end unwritten.
    for (int offset = 0; offset < block.sampleCount; offset += m_maxBlockSize) {
        const int n = std::min(m_maxBlockSize, block.sampleCount - offset);
        ProcessPiece(block, PieceOf(block.inputs, m_pieceInputs, m_pieceInputsView, false, offset, n),
                     PieceOf(block.outputs, m_pieceOutputs, m_pieceOutputsView, true, offset, n), offset, n);
    }
}

void CAudioPluginWrapper::CAudioProcessorWrapper::ProcessPiece(const DSP::CFilterProcessData& block,
                                                               const DSP::IConstAudioStreams* inputs,
                                                               DSP::IAudioStreams* outputs, int offset, int n)
{
    DSP::CFilterProcessData inner = block;
    // Declared outside the if so that it lives until the plug-in's Process returns, without a heap
    // allocation.
    std::optional<CLocalTransportInfoWrapper> transport;
    // The piece starts offset samples after the block: its transport is offset samples less late.
    if (block.transport != nullptr)
        inner.transport = &transport.emplace(*block.transport, m_ratio, m_inputLatency - offset, m_sampleRate);

    int innerLength = DSP::CResampler::GetOutputCapacity(n, m_ratio);
    m_upsampledInputs.SetSizes(innerLength);
    m_highRateOutputs.SetSizes(innerLength);

    if (inputs != nullptr && m_inputMapper.GetCount() > 0) {
        MapStreams(*inputs, m_inputMapper, n, true, n);
        // The capacity was only the room offered; the count really produced now becomes the length
        // of the streams and of the plug-in's block.
        innerLength = m_upsampler->Process(m_inputMapper, m_upsampledInputs, n, m_ratio);
        m_upsampledInputs.SetSizes(innerLength);
        m_highRateOutputs.SetSizes(innerLength);
    }

    if (block.midiInput != nullptr) {
        // The last piece takes the events past the block's end too, as a whole block would.
        const bool last = offset + n >= block.sampleCount;
        for (int i = 0; i < block.midiInput->GetCount(); ++i) {
            MIDI::CMIDIEvent event(block.midiInput->Get(i));
            const double time = event.GetTime() - offset;
            // Each event lands in exactly one piece. With pieces of 512, time 511 goes to the
            // first and 512 becomes time 0 of the second; negative times go to the first.
            if ((offset > 0 && time < 0.0) || (!last && time >= n))
                continue;
            // Delayed like the audio, then scaled: time 100 with latency 16 at ratio 2 becomes
            // 232.
            event.SetTime((time + m_inputLatency) * m_ratio);
            m_midiIn->SendEvent(event);
        }
    }
    m_midiIn->SetReadLimit(innerLength);
    // Events held back from an earlier block are delivered even when this block brings none.
    inner.midiInput = block.midiInput != nullptr || m_midiIn->GetCount() > 0 ? &m_midiIn->GetEvents() : nullptr;
    inner.midiOutput = block.midiOutput != nullptr ? m_midiOut.get() : nullptr;
    inner.inputs = &m_upsampledInputs;
    inner.outputs = &m_highRateOutputs;
    inner.sampleCount = innerLength;
    m_wrapped.Process(inner);

    // The output latency is added to event times below, so only events before this point fall
    // inside the piece. For 1024 samples, ratio 2 and latency 16 the limit is 992, which maps to
    // 992 / 2 + 16 = 512.
    const double delivered = innerLength - m_ratio * m_outputLatency;
    if (block.midiOutput != nullptr) {
        m_midiOut->SetReadLimit(delivered);
        const MIDI::IConstMIDIEvents& events = m_midiOut->GetEvents();
        for (int i = 0; i < events.GetCount(); ++i) {
            MIDI::CMIDIEvent event(events.Get(i));
            event.SetTime(event.GetTime() / m_ratio + m_outputLatency + offset);
            block.midiOutput->SendEvent(event);
        }
    }
    m_midiOut->Advance(std::max(delivered, 0.0));
    // Must follow the plug-in's Process, which reads from this buffer.
    m_midiIn->Advance(innerLength);

    if (outputs != nullptr && m_outputMapper.GetCount() > 0) {
        // The downsampler may write up to this many samples, perhaps more than n, so a host stream
        // is used in place only if it has that room.
        const int needed = DSP::CResampler::GetOutputCapacity(innerLength, 1.0 / m_ratio);
        const bool staged = MapStreams(*outputs, m_outputMapper, needed, false, n);
        m_downsampler->Process(m_highRateOutputs, m_outputMapper, innerLength, 1.0 / m_ratio);
        // Only staged channels that have a host stream are copied, and at most n samples; the
        // others were written in place or have nowhere to go.
        if (staged)
            for (int i = 0; i < std::min(m_outputMapper.GetCount(), outputs->GetCount()); ++i)
                if (&m_outputMapper.Get(i) == &m_staging.At(i))
                    DSP::CAudioStream::CopyTo(m_staging.At(i), outputs->Get(i), std::min(n, outputs->Get(i).GetSize()));
    }
}

} // namespace Tessik::Audio::PluginHost
