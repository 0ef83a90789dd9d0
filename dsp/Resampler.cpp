// The latency is measured rather than computed: it depends on the converter type and on the
// libsamplerate version, so zeroes are fed until the first output appears.
#include "dsp/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessik::Audio::DSP {

namespace {

constexpr int kLatencyInputFrames = 256;
constexpr int kLatencyOutputFrames = 1024;
// Far beyond any converter's delay: a converter that never answers is an error, not a hang.
constexpr int kLatencyMaxCalls = 1 << 16;

// libsamplerate lets NaN through its own range test.
bool IsUsableRatio(double ratio)
{
    return std::isfinite(ratio) && src_is_valid_ratio(ratio) != 0;
}

bool IsContiguous(const IAudioStream& stream, std::int64_t frames)
{
    return stream.GetStride() == 1 && stream.GetSize() >= frames;
}

// The delay of one converter in output samples, or -1.0.
double MeasureLatency(SRC_STATE* converter, double ratio, const float* zeroes, float* output, int inputFrames,
                      int outputFrames)
{
    if (converter == nullptr)
        return -1.0;
    long consumed = 0;
    for (int call = 0; call < kLatencyMaxCalls; ++call) {
        SRC_DATA data{};
        data.data_in = zeroes;
        data.data_out = output;
        data.input_frames = inputFrames;
        data.output_frames = outputFrames;
        data.src_ratio = ratio;
        data.end_of_input = 0;
        if (src_process(converter, &data) != 0)
            return -1.0;
        consumed += data.input_frames_used;
        if (data.output_frames_gen > 0)
            return static_cast<double>(consumed) * ratio - static_cast<double>(data.output_frames_gen);
        if (data.input_frames_used == 0)
            return -1.0;
    }
    return -1.0;
}

} // namespace

CResampler::CResampler(std::int32_t channelCount, std::int32_t quality) : m_quality(quality)
{
    m_converters.SetCount(std::max(channelCount, 0));
    const int type = GetConverterType(quality);
    for (int i = 0; i < m_converters.GetCount(); ++i) {
        int error = 0;
        SRC_STATE* converter = src_new(type, 1, &error);
        m_converters[i] = error == 0 ? converter : nullptr;
        if (error != 0 && converter != nullptr)
            src_delete(converter);
    }
}

CResampler::~CResampler()
{
    for (int i = 0; i < m_converters.GetCount(); ++i)
        if (m_converters[i] != nullptr)
            src_delete(m_converters[i]);
}

int CResampler::GetConverterType(std::int32_t quality)
{
    switch (quality) {
    case 0:
        return SRC_SINC_FASTEST;
    case 2:
        return SRC_SINC_BEST_QUALITY;
    default:
        return SRC_SINC_MEDIUM_QUALITY;
    }
}

std::int32_t CResampler::GetOutputCapacity(std::int32_t n, double ratio)
{
    if (n < 0 || !IsUsableRatio(ratio))
        return -1;
    const double capacity = std::ceil(static_cast<double>(n) * ratio);
    if (!(capacity <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return -1;
    return static_cast<std::int32_t>(capacity);
}

void CResampler::GetLatencyCallFrames(double ratio, std::int32_t& inputFrames, std::int32_t& outputFrames)
{
    // Clamped so that any ratio, even one libsamplerate refuses, gives counts in range.
    const double widest = std::clamp(std::max(ratio, 1.0 / ratio), 1.0, static_cast<double>(kLatencyInputFrames));
    inputFrames = std::min(kLatencyInputFrames, static_cast<int>(widest + 0.5));
    const double offered = std::clamp(inputFrames * ratio + 0.5, 0.0, static_cast<double>(kLatencyOutputFrames));
    outputFrames = std::min(kLatencyOutputFrames, static_cast<int>(offered));
}

double CResampler::GetLatency(double ratio)
{
    if (m_converters.GetCount() == 0)
        return 0.0;
    // Every converter would fail the call.
    if (!IsUsableRatio(ratio))
        return -1.0;
    float zeroes[kLatencyInputFrames] = {};
    float output[kLatencyOutputFrames];
    int inputFrames = 0, outputFrames = 0;
    GetLatencyCallFrames(ratio, inputFrames, outputFrames);
    double latency = 0.0;
    for (int i = 0; i < m_converters.GetCount(); ++i)
        latency = MeasureLatency(m_converters[i], ratio, zeroes, output, inputFrames, outputFrames);
    return latency;
}

std::int32_t CResampler::Process(const Containers::IConstVector<IAudioStream>& inputs,
                                 Containers::IVector<IAudioStream>& outputs, std::int32_t n, double ratio)
{
    const int channels = std::min({m_converters.GetCount(), inputs.GetCount(), outputs.GetCount()});
    const std::int32_t capacity = GetOutputCapacity(n, ratio);
    if (capacity < 0)
        return 0;
    std::int32_t produced = 0;
    for (int i = 0; i < channels; ++i) {
        const IAudioStream& input = inputs.Get(i);
        IAudioStream& output = outputs.Get(i);
        // libsamplerate reads and writes whole runs of floats: a strided or short stream would be
        // overrun (stride 0 stands for a single float).
        if (m_converters[i] == nullptr || !IsContiguous(input, n) || !IsContiguous(output, capacity))
            continue;
        SRC_DATA data{};
        data.data_in = input.GetConstData();
        data.data_out = output.GetData();
        data.input_frames = n;
        data.output_frames = capacity;
        data.src_ratio = ratio;
        data.end_of_input = 0;
        if (data.data_in == nullptr || data.data_out == nullptr)
            continue;
        if (src_process(m_converters[i], &data) == 0)
            produced = static_cast<std::int32_t>(data.output_frames_gen);
    }
    return produced;
}

} // namespace Tessik::Audio::DSP
