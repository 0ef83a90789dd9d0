// The pace at which a host hands blocks over, against the audio they carry: a host that renders faster than
// real time does not always say so. Judged over at least a second of audio, so that a host that fills a
// larger buffer with a burst of blocks and then waits is not taken for a render.
#pragma once

#include <cmath>
#include <cstdint>

namespace Tessik::Audio::DSP {

class CBlockPace
{
public:
    // The audio the pace is judged over, in seconds.
    static constexpr double kJudgedSeconds = 1.0;
    // A render hands a second of audio over in at most this much of a second; once judged one, it stays one
    // until a second of audio takes longer than kLeaveRender.
    static constexpr double kEnterRender = 0.5;
    static constexpr double kLeaveRender = 0.75;

    // Starts again at the sample rate: nothing is judged before a second of audio has arrived.
    void Configure(double sampleRate);
    // The samples a judgment spans at least. Before the first one, fewer than these and the two blocks
    // around them arrive.
    static int JudgedSamples(double sampleRate);

    // Processing thread, as a block of sampleCount samples arrives at now (nanoseconds of a monotonic clock).
    // workHeld: the worker had not taken all the earlier blocks. Returns whether blocks come as a render.
    bool Arrive(std::int64_t now, int sampleCount, bool workHeld);
    bool IsRender() const { return m_render; }

private:
    struct CMark
    {
        std::int64_t time = 0;
        std::uint64_t samples = 0;
    };
    // A mark every eighth of the judged audio: the oldest of them lies at least a second of audio back.
    static constexpr int kMarks = 10;
    static constexpr int kMarksPerJudgment = 8;
    // A rate the analyser cannot be given still judges over a second of some audio.
    static double JudgedRate(double sampleRate);

    // Samples that arrived before the current block, and those a judgment spans at least.
    std::uint64_t m_arrived = 0;
    std::uint64_t m_judged = 0;
    std::uint64_t m_markEvery = 1;
    double m_sampleRate = 0;
    int m_next = 0;
    int m_count = 0;
    bool m_render = false;
    CMark m_marks[kMarks];
};

inline double CBlockPace::JudgedRate(double sampleRate)
{
    return sampleRate > 0 && std::isfinite(sampleRate) && sampleRate < 1e7 ? sampleRate : 48000.0;
}

inline void CBlockPace::Configure(double sampleRate)
{
    m_sampleRate = JudgedRate(sampleRate);
    m_judged = static_cast<std::uint64_t>(JudgedSamples(m_sampleRate));
    m_markEvery = m_judged / kMarksPerJudgment > 0 ? m_judged / kMarksPerJudgment : 1;
    m_next = 0;
    m_count = 0;
    m_arrived = 0;
    m_render = false;
}

inline int CBlockPace::JudgedSamples(double sampleRate)
{
    return static_cast<int>(std::ceil(JudgedRate(sampleRate) * kJudgedSeconds));
}

inline bool CBlockPace::Arrive(std::int64_t now, int sampleCount, bool workHeld)
{
    if (sampleCount < 1)
        return m_render;
    const CMark& newest = m_marks[(m_next + kMarks - 1) % kMarks];
    if (m_count == 0 || m_arrived - newest.samples >= m_markEvery) {
        m_marks[m_next] = {now, m_arrived};
        m_next = (m_next + 1) % kMarks;
        m_count = m_count < kMarks ? m_count + 1 : kMarks;
    }
    // The newest mark at least a second of audio back: how long that audio took to arrive.
    const CMark* from = nullptr;
    for (int i = 1; i <= m_count; ++i) {
        const CMark& mark = m_marks[(m_next + kMarks - i) % kMarks];
        if (m_arrived - mark.samples >= m_judged) {
            from = &mark;
            break;
        }
    }
    if (from != nullptr) {
        const double audio = static_cast<double>(m_arrived - from->samples) / m_sampleRate;
        const double wall = static_cast<double>(now - from->time) * 1e-9;
        m_render = m_render ? wall <= kLeaveRender * audio : workHeld && wall < kEnterRender * audio;
    }
    m_arrived += static_cast<std::uint64_t>(sampleCount);
    return m_render;
}

} // namespace Tessik::Audio::DSP
