/*
 * Runs a filter behind a bypass switch that crossfades between its output and the input, delayed
 * to match the filter's latency. Init sizes the buffers and must precede the first block. Process
 * and ProcessSilentInput enter Run, which follows latency changes, diverts MIDI and cuts long
 * blocks; RunPrepared then calls a filter that handles bypass itself, or RunSlice, which gets the
 * dry signal from ComputeDry and blends it in MixInto. They share m_position, 0 for dry and 1 for
 * wet, the signed m_step per sample, and m_steady, which is 0 while a fade runs.
 */
#include "plugin/FilterBypassManager.h"

#include "dsp/IOConfigurationQueries.h"

#include "dsp/IOConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessik::Audio::DSP {

namespace {

float FlushDenormal(float v)
{
    // An IEEE 754 float with a zero exponent field is zero or denormal, so 1e-40 becomes 0 and
    // 1e-30 passes unchanged. Denormals can slow arithmetic down badly.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7F800000u) == 0 ? 0.0f : v;
}

float Advance(float p, float step)
{
    // The clamp lands a fade on exactly 0 or 1: 0.999 plus 0.002 gives 1. RunSlice and MixInto
    // find the end by exact comparison and would miss it otherwise.
    p += step;
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}

// Channel i of a stream set, or null when it has none.
const IAudioStream* Channel(const IConstAudioStreams* streams, int i)
{
    return streams != nullptr && i < streams->GetCount() ? &streams->Get(i) : nullptr;
}

int BusChannels(const Containers::IConstVector<IBusInfo>& buses, int fallback)
{
    return buses.GetCount() > 0 ? buses.Get(0).GetChannelCount() : fallback;
}

} // namespace

void CFilterBypassManager::ChannelCounts(int& inputs, int& outputs) const
{
    GetHostChannelCounts(m_filter != nullptr ? m_filter->GetCurrentIOConfiguration() : nullptr, inputs, outputs);
}

void CFilterBypassManager::Init(IFilter* filter, double sampleRate, int maxBlockSize)
{
    // Init starts over: it allocates, empties the delay lines and drops a running fade, while
    // m_active and the crossfade time survive. Rate and latency must be set before
    // SetCrossfadeTime, which derives the step from both.
    m_filter = filter;
    m_handlesBypass = m_filter != nullptr && m_filter->HandlesBypass();
    if (m_filter != nullptr)
        m_filter->SetBypassed(!m_active);
    m_sampleRate = sampleRate;
    m_latency = m_filter != nullptr ? std::max(m_filter->GetLatency(), 0) : 0;
    m_preparedLatency = m_latency;
    m_preparationRequested.store(false);

    ChannelCounts(m_inputCount, m_outputCount);
    const int n = std::max(m_inputCount, m_outputCount);
    m_capacity = maxBlockSize >= 1 ? maxBlockSize : kDefaultBlockSize;

    m_wetData.assign(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(m_capacity)));
    m_wetStreams.assign(static_cast<std::size_t>(n), CAudioStream());
    for (int i = 0; i < n; ++i)
        m_wetStreams[static_cast<std::size_t>(i)] =
            CAudioStream(m_wetData[static_cast<std::size_t>(i)].data(), m_capacity);
    m_wet.Bind(&m_wetStreams, n);

    // A line holds the delayed history plus one full block: a capacity of 512 and a latency of 64
    // need 576 samples.
    const std::size_t lineSize = static_cast<std::size_t>(m_capacity + m_latency);
    m_lineData.assign(static_cast<std::size_t>(m_inputCount), std::vector<float>(lineSize));
    m_lineStreams.assign(static_cast<std::size_t>(m_inputCount), CAudioStream());
    for (int i = 0; i < m_inputCount; ++i)
        m_lineStreams[static_cast<std::size_t>(i)] =
            CAudioStream(m_lineData[static_cast<std::size_t>(i)].data(), static_cast<int>(lineSize));
    m_lines.Bind(&m_lineStreams, m_inputCount);

    // With nothing filled in yet, the zeroed line counts as history, so a delayed dry signal
    // starts with silence as long as the latency.
    m_lineFill = 0;
    m_lineLatency = m_latency;
    m_dryMap.assign(static_cast<std::size_t>(n), 0);
    // Slices of a long block: every stream the host may hand over gets a record.
    m_sliceInputStreams.assign(static_cast<std::size_t>(std::max(n, 64)), CAudioStream());
    m_sliceOutputStreams.assign(static_cast<std::size_t>(std::max(n, 64)), CAudioStream());

    SetCrossfadeTime(m_crossfadeTime);
    m_steady = 1;
    m_started = false;
    m_tailActive = false;
    m_position = m_active ? 1.0f : 0.0f;
}

void CFilterBypassManager::SetCrossfadeTime(double ms)
{
    m_crossfadeTime = ms;
    // The step is the change per sample: at 48000 Hz, 10 ms gives about 1/480, a fade of 480
    // samples. A latency of 1024 lowers it to 1/1024, so the fade lasts at least as long as the
    // delay.
    if (m_sampleRate > 0.0 && ms > 0.0) {
        // 1 / (float)0.001, in double, rounded to float once.
        m_step = static_cast<float>(999.999952502551 / (m_sampleRate * ms));
        if (m_latency > 0)
            m_step = std::min(m_step, static_cast<float>(1.0 / m_latency));
    } else {
        // A step of 0 makes SetBypass switch at once; a running fade ends here, as it could no
        // longer move.
        m_steady = 1;
        m_step = 0.0f;
    }
    if (!m_active)
        m_step = -m_step;
}

void CFilterBypassManager::SetBypass(bool bypassed)
{
    // Called every block: an unchanged state touches nothing. The filter heard the state at Init and hears
    // every change here.
    if (m_active == !bypassed)
        return;
    if (m_filter != nullptr)
        m_filter->SetBypassed(bypassed);
    // Flipping the sign turns a running fade around: one that has risen to 0.3 falls back from 0.3
    // without a jump.
    m_step = -m_step;
    m_active = !bypassed;
    // Without a rate, while a crossfade runs (it reverses where it is), or before the first block (the new
    // state holds from the next block on), no new crossfade starts.
    if (m_step == 0.0f || m_steady == 0 || !m_started) {
        if (!m_started && m_steady != 0)
            m_position = m_active ? 1.0f : 0.0f;
        return;
    }
    m_position = m_active ? 0.0f : 1.0f;
    m_step = m_active ? std::fabs(m_step) : -std::fabs(m_step);
    m_steady = 0;
}

void CFilterBypassManager::Process(const CFilterProcessData& block)
{
    m_started = m_started || block.sampleCount != 0;
    if (m_filter == nullptr)
        return;
    // Input may leave a tail, so the flag stays true until the filter's ProcessSilentInput
    // answers.
    m_tailActive = true;
    Run(block, false);
}

bool CFilterBypassManager::ProcessSilentInput(const CFilterProcessData& block)
{
    if (m_filter == nullptr)
        return m_tailActive;
    Run(block, true);
    return m_tailActive;
}

void CFilterBypassManager::Run(const CFilterProcessData& block, bool silent)
{
    CFilterProcessData context = block;
    if (!m_handlesBypass) {
        const int latency = std::max(m_filter->GetLatency(), 0);
        if (latency != m_latency) {
            // With 512 prepared, a drop to 256 takes effect at once and the step is derived anew.
            // A rise to 1024 leaves m_latency alone and raises the command once, as the flag stays
            // set until Init clears it.
            if (latency <= m_preparedLatency) {
                m_latency = latency;
                SetCrossfadeTime(m_crossfadeTime);
            } else {
                // The delay lines hold only the prepared latency: keep it until the owner prepares again.
                if (!m_preparationRequested.exchange(true))
                    if (Core::ICommand* command = m_preparationRaised.load())
                        command->Execute();
            }
        }
        // While bypassed, the input events go straight to the output, and the filter gets an empty
        // list and a dummy output so that its own events do not mix in. This precedes the slicing,
        // so a long block sends its events once.
        if (context.midiOutput != nullptr && !m_active && m_filter->PassesMIDIWhenBypassed()) {
            if (context.midiInput != nullptr)
                context.midiOutput->SendEvents(*context.midiInput);
            context.midiInput = &m_noEvents;
            context.midiOutput = &m_dummyMidi;
        }
    }

    const int n = std::max(context.sampleCount, 0);
    if (n <= m_capacity) {
        RunPrepared(context, silent);
        return;
    }
    // Longer than announced: slices of the prepared size, whatever the state, as the filter and the
    // buffers were sized for no more. The block's MIDI and value changes go with the first slice.
    for (int offset = 0; offset < n; offset += m_capacity) {
        // With a capacity of 512, a block of 1200 samples runs as 512, 512 and 176.
        const int length = std::min(m_capacity, n - offset);
        CFilterProcessData slice = context;
        slice.sampleCount = length;
        if (offset > 0) {
            slice.midiInput = &m_noEvents;
            slice.valueChanges = nullptr;
        }
        // The records point into the host's memory; no samples are copied. With a stride of 2,
        // offset 512 starts 1024 floats in, and a stream of 600 samples has 88 left for that
        // slice.
        auto cut = [&](const IConstAudioStreams* source, std::vector<CAudioStream>& records, CStreamsView& view) {
            const int count = source != nullptr ? std::min(source->GetCount(), static_cast<int>(records.size())) : 0;
            for (int i = 0; i < count; ++i) {
                const IAudioStream& s = source->Get(i);
                CAudioStream& r = records[static_cast<std::size_t>(i)];
                r = CAudioStream(const_cast<float*>(s.GetConstData()) +
                                     static_cast<std::ptrdiff_t>(offset) * s.GetStride(),
                                 std::min(length, std::max(s.GetSize() - offset, 0)), 0, s.GetStride());
                r.SetSilent(s.IsSilent());
            }
            view.Bind(&records, count);
        };
        cut(context.inputs, m_sliceInputStreams, m_sliceInputs);
        cut(context.outputs, m_sliceOutputStreams, m_sliceOutputs);
        slice.inputs = context.inputs != nullptr ? &m_sliceInputs : nullptr;
        slice.outputs = context.outputs != nullptr ? &m_sliceOutputs : nullptr;
        RunPrepared(slice, silent);
    }
}

void CFilterBypassManager::RunPrepared(const CFilterProcessData& block, bool silent)
{
    if (!m_handlesBypass) {
        RunSlice(block, silent);
        return;
    }
    if (silent)
        m_tailActive = m_filter->ProcessSilentInput(block);
    else
        m_filter->Process(block);
}

// The result refers to member buffers or to the inputs themselves, so it holds until the next call
// at most. With a latency this must run for each slice, even if the result goes unused, or the
// lines would miss samples.
const IConstAudioStreams& CFilterBypassManager::ComputeDry(const IConstAudioStreams* inputs, int n)
{
    const IConstAudioStreams* dry = inputs != nullptr ? inputs : &m_noStreams;
    if (m_latency > 0) {
        for (int i = 0; i < m_inputCount; ++i) {
            float* line = m_lineData[static_cast<std::size_t>(i)].data();
            // The last latency samples of what the line holds move to the front, the block follows them.
            const int held = m_lineFill + m_lineLatency;
            // After a block of 512 at latency 64 the line holds 576 samples, and the last 64 start
            // at 512. If the latency grows from 64 to 100 after a block of 32, 96 are held and
            // from is -4: they move up by 4 and zeros fill the front.
            const int from = held - m_latency;
            if (from >= 0) {
                std::memmove(line, line + from, static_cast<std::size_t>(m_latency) * sizeof(float));
            } else {
                std::memmove(line - from, line, static_cast<std::size_t>(held) * sizeof(float));
                std::fill(line, line - from, 0.0f);
            }
            const IAudioStream* in = Channel(inputs, i);
            float* tail = line + m_latency;
            if (in == nullptr || in->IsSilent()) {
                std::fill(tail, tail + n, 0.0f);
            } else {
                const float* src = in->GetConstData();
                const int stride = in->GetStride();
                const int m = std::min(n, in->GetSize());
                for (int s = 0; s < m; ++s)
                    tail[s] = src[static_cast<std::ptrdiff_t>(s) * stride];
                std::fill(tail + m, tail + n, 0.0f);
            }
            // The stream begins at the front of the line, latency samples behind the new input. It
            // is not marked silent, as the history may still sound when the input has stopped.
            CAudioStream& stream = m_lineStreams[static_cast<std::size_t>(i)];
            stream.SetSize(n);
            stream.SetSilent(false);
        }
        // These change after the loop, because each channel works out its held count from the old
        // values.
        m_lineFill = n;
        m_lineLatency = m_latency;
        dry = &m_lines;
    }

    const IIOConfiguration* config = m_filter->GetCurrentIOConfiguration();
    const bool inputBuses = config != nullptr && config->GetInputBuses().GetCount() > 0;
    const bool outputBuses = config != nullptr && config->GetOutputBuses().GetCount() > 0;
    const int ci = inputBuses ? BusChannels(config->GetInputBuses(), m_inputCount) : m_inputCount;
    const int co = outputBuses ? BusChannels(config->GetOutputBuses(), m_outputCount) : m_outputCount;
    int m = dry->GetCount();
    if (inputBuses)
        m = std::min(m, ci);
    if (outputBuses)
        m = std::min(m, co);
    const int mapSize = static_cast<int>(m_dryMap.size());
    // A single input channel feeds all outputs: for mono to stereo the map is 0, 0.
    if (ci == 1 && co > 1 && dry->GetCount() > 0) {
        const int count = std::min(co, mapSize);
        std::fill(m_dryMap.begin(), m_dryMap.begin() + count, 0);
        m_dryMapped.Bind(dry, m_dryMap.data(), count);
        return m_dryMapped;
    }
    if (m == dry->GetCount())
        return *dry;
    // The dry signal is cut to what the first input and output buses have in common: of four input
    // channels with a first bus of 2, channels 0 and 1 remain.
    const int count = std::min(m, mapSize);
    for (int i = 0; i < count; ++i)
        m_dryMap[static_cast<std::size_t>(i)] = i;
    m_dryMapped.Bind(dry, m_dryMap.data(), count);
    return m_dryMapped;
}

void CFilterBypassManager::SizeWet(int count, int n, bool clear)
{
    count = std::min(count, static_cast<int>(m_wetStreams.size()));
    for (int i = 0; i < count; ++i) {
        CAudioStream& s = m_wetStreams[static_cast<std::size_t>(i)];
        s.SetSize(n);
        if (clear) {
            std::fill(m_wetData[static_cast<std::size_t>(i)].begin(),
                      m_wetData[static_cast<std::size_t>(i)].begin() + n, 0.0f);
            s.SetSilent(false);
        }
    }
    m_wet.Bind(&m_wetStreams, count);
}

void CFilterBypassManager::RunSlice(const CFilterProcessData& block, bool silent)
{
    const int n = std::max(block.sampleCount, 0);
    m_silentInputs.SetCount(m_inputCount);
    m_silentInputs.SetSize(n);
    // The common block, active and past any crossfade, uses no dry signal: without a delay line to feed
    // it is not built.
    if (m_steady != 0 && m_active && m_latency == 0) {
        if (silent)
            m_tailActive = m_filter->ProcessSilentInput(block);
        else
            m_filter->Process(block);
        return;
    }
    const IConstAudioStreams& dry = ComputeDry(silent ? &m_silentInputs : block.inputs, n);
    const bool keepOutput = m_filter->MixesDryInput();
    IAudioStreams* outputs = block.outputs;

    if (m_steady != 0) {
        if (m_active) {
            if (silent)
                m_tailActive = m_filter->ProcessSilentInput(block);
            else
                m_filter->Process(block);
            return;
        }
        // Fully bypassed, the filter still runs on silence into m_wet, so that its tail can run
        // down. That output is dropped unless MixesDryInput is true; then it is added to the dry
        // signal.
        SizeWet(m_outputCount, n, false);
        CFilterProcessData wetBlock = block;
        wetBlock.inputs = silent ? block.inputs : &m_noStreams;
        wetBlock.outputs = &m_wet;
        m_tailActive = m_filter->ProcessSilentInput(wetBlock);
        if (outputs != nullptr) {
            CAudioStreams::Copy(dry, *outputs, n);
            if (keepOutput)
                for (int i = 0; i < std::min(outputs->GetCount(), m_wet.GetCount()); ++i)
                    CAudioStream::AddTo(m_wet.Get(i), outputs->Get(i), n);
        }
        return;
    }

    CFilterProcessData wetBlock = block;
    // The filter writes to m_wet, not to the outputs, which may share memory with the inputs that
    // the dry signal still refers to.
    wetBlock.outputs = &m_wet;
    if (silent) {
        SizeWet(m_outputCount, n, false);
        m_tailActive = m_filter->ProcessSilentInput(wetBlock);
    } else {
        // m_wet is the filter's input and output at once, hence the larger channel count. Clearing
        // leaves zeros in channels that the input does not fill.
        SizeWet(std::max(m_outputCount, m_inputCount), n, true);
        // The filter hears its input faded with the crossfade; a local position keeps the real one for the mix.
        float p = m_position;
        const IConstAudioStreams* in = block.inputs != nullptr ? block.inputs : &m_noStreams;
        CAudioStreams::Crossfade(m_silentInputs, *in, m_wet, n, p, m_step);
        wetBlock.inputs = &m_wet;
        m_filter->Process(wetBlock);
    }
    // MixInto returns false once the position has reached an end. Without outputs the position
    // must advance here, or the fade would not finish.
    if (outputs != nullptr && !MixInto(*outputs, dry, n, keepOutput))
        m_steady = 1;
    else if (outputs == nullptr) {
        for (int s = 0; s < n; ++s)
            m_position = Advance(m_position, m_step);
        if (m_position == 0.0f || m_position == 1.0f)
            m_steady = 1;
    }
}

bool CFilterBypassManager::MixInto(IAudioStreams& outputs, const IConstAudioStreams& dry, int n, bool keepOutput)
{
    // Here the wet signal is added at full level and the crossfade acts on the dry signal alone,
    // so a tail is not cut by the fade.
    if (keepOutput) {
        const bool fading = CAudioStreams::Crossfade(dry, m_silentInputs, outputs, n, m_position, m_step);
        for (int i = 0; i < std::min(outputs.GetCount(), m_wet.GetCount()); ++i)
            CAudioStream::AddTo(m_wet.Get(i), outputs.Get(i), n);
        return fading;
    }
    // Each channel restarts from the same position and walks through all n samples, even if its
    // stream is shorter, so the channels end at the same p and m_position moves once.
    const float start = m_position;
    float p = start;
    for (int i = 0; i < outputs.GetCount(); ++i) {
        IAudioStream& out = outputs.Get(i);
        float* o = out.GetData();
        const int os = out.GetStride();
        const IAudioStream* d = Channel(&dry, i);
        const IAudioStream* w = Channel(&m_wet, i);
        const float* dp = d != nullptr && !d->IsSilent() ? d->GetConstData() : nullptr;
        const float* wp = w != nullptr && !w->IsSilent() ? w->GetConstData() : nullptr;
        const int ds = d != nullptr ? d->GetStride() : 0;
        const int ws = w != nullptr ? w->GetStride() : 0;
        const int m = std::min(n, out.GetSize());
        p = start;
        for (int s = 0; s < m; ++s) {
            const float x = dp != nullptr ? dp[static_cast<std::ptrdiff_t>(s) * ds] : 0.0f;
            const float y = wp != nullptr ? wp[static_cast<std::ptrdiff_t>(s) * ws] : 0.0f;
            // With input present, the filter heard it already scaled by p, so after this second p
            // a plain pass-through arrives at p squared. At p = 0.5 that is 0.25, and the dry gain
            // of 0.75 brings the sum to 1.
            o[static_cast<std::ptrdiff_t>(s) * os] = FlushDenormal((1.0f - p * p) * x + p * y);
            p = Advance(p, m_step);
        }
        for (int s = m; s < n; ++s)
            p = Advance(p, m_step);
        out.SetSilent(false);
    }
    if (outputs.GetCount() > 0)
        m_position = p;
    else
        for (int s = 0; s < n; ++s)
            m_position = Advance(m_position, m_step);
    return m_position != 0.0f && m_position != 1.0f;
}

} // namespace Tessik::Audio::DSP
