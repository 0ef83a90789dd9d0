// The pace at which a host hands blocks over, against the audio they carry: a host that renders faster than
// real time does not always say so. Judged over two seconds of audio in a row, so that neither a host that
// fills a larger buffer with a burst of blocks and then waits nor a live host that stalls and then catches up
// is taken for a render.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Tessik::Audio::DSP {

class CBlockPace
{
public:
    // The audio each of the two judged stretches is made of, in seconds.
    static constexpr double kJudgedSeconds = 1.0;
    // A render hands each of two seconds of audio in a row over in under this much of a second; once judged
    // one, it stays one until a second of audio takes longer than kLeaveRender.
    static constexpr double kEnterRender = 0.5;
    static constexpr double kLeaveRender = 0.75;

    // Starts again at the sample rate: nothing is judged before two seconds of audio have arrived.
    void Configure(double sampleRate);
    // The samples a judgment spans at least.
    static int JudgedSamples(double sampleRate);
    // The samples of a render that may arrive before its blocks are judged one: fewer than these and the two
    // blocks around them (two judged seconds and the step between two marks).
    static int HeldSamples(double sampleRate);

    // Processing thread, as a block of sampleCount samples arrives at now (nanoseconds of a monotonic clock).
    // workHeld: the worker had not taken all the earlier blocks. Returns whether blocks come as a render: the
    // last judged second and the one before it each came in under kEnterRender of a second, while the worker
    // held earlier work; a live host that catches up after a stall hands the blocks it missed over at once,
    // and they are two such seconds only after a stall of over a second and a half. While every block since
    // the start came as a render's, the judgment is by the pace alone: the read-outs wait for it.
    bool Arrive(std::int64_t now, int sampleCount, bool workHeld);
    bool IsRender() const { return m_render; }
    // Every block since the start came as a render's, and no judgment was made yet.
    bool IsUndecided() const { return m_undecided; }
    // While undecided, the time until which the next block may arrive and the blocks still come as a render's
    // (later, they cannot be a render's start); the lowest time otherwise.
    std::int64_t GetUndecidedUntil() const { return m_undecidedUntil; }

private:
    struct CMark
    {
        std::int64_t time = 0;
        std::uint64_t samples = 0;
    };
    // A mark every eighth of the judged audio: the oldest of them lies at least two judgments back.
    static constexpr int kMarks = 20;
    static constexpr int kMarksPerJudgment = 8;
    // A rate the analyser cannot be given still judges over a second of some audio.
    static double JudgedRate(double sampleRate);
    // The newest mark at least a judgment's audio before samples, or null, looked for among the marks older
    // than the age given (1: the newest); age is then that mark's.
    const CMark* MarkBefore(std::uint64_t samples, int& age) const;
    // The time the audio from the mark to the given place took to arrive, as a fraction of its duration.
    double Pace(const CMark& from, std::int64_t time, std::uint64_t samples) const;

    // Samples that arrived before the current block, and those a judgment spans at least.
    std::uint64_t m_arrived = 0;
    std::uint64_t m_judged = 0;
    std::uint64_t m_markEvery = 1;
    double m_sampleRate = 0;
    int m_next = 0;
    int m_count = 0;
    bool m_render = false;
    bool m_undecided = true;
    std::int64_t m_undecidedUntil = std::numeric_limits<std::int64_t>::min();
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
    m_undecided = true;
    m_undecidedUntil = std::numeric_limits<std::int64_t>::min();
}

inline int CBlockPace::JudgedSamples(double sampleRate)
{
    return static_cast<int>(std::ceil(JudgedRate(sampleRate) * kJudgedSeconds));
}

inline int CBlockPace::HeldSamples(double sampleRate)
{
    const int judged = JudgedSamples(sampleRate);
    return 2 * judged + judged / kMarksPerJudgment + 1;
}

inline const CBlockPace::CMark* CBlockPace::MarkBefore(std::uint64_t samples, int& age) const
{
    // From the newest mark back, without a division a mark: this runs for every block.
    int at = m_next - age;
    if (at < 0)
        at += kMarks;
    for (++age; age <= m_count; ++age) {
        at = at == 0 ? kMarks - 1 : at - 1;
        const CMark& mark = m_marks[at];
        if (mark.samples <= samples && samples - mark.samples >= m_judged)
            return &mark;
    }
    return nullptr;
}

inline double CBlockPace::Pace(const CMark& from, std::int64_t time, std::uint64_t samples) const
{
    const double audio = static_cast<double>(samples - from.samples) / m_sampleRate;
    return static_cast<double>(time - from.time) * 1e-9 / audio;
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
    const CMark& start = m_marks[(m_next + kMarks - m_count) % kMarks];
    // The last judged second, and (to enter a render) the one before it, among the marks older than the last's.
    int age = 0;
    const CMark* last = MarkBefore(m_arrived, age);
    if (m_render) {
        m_render = last == nullptr || Pace(*last, now, m_arrived) <= kLeaveRender;
    } else if (const CMark* before = last != nullptr ? MarkBefore(last->samples, age) : nullptr) {
        const bool fast =
            Pace(*last, now, m_arrived) < kEnterRender && Pace(*before, last->time, last->samples) < kEnterRender;
        m_render = fast && (m_undecided || workHeld);
        m_undecided = false;
    }
    // A block later than half its audio since the start: these blocks cannot be a render's start.
    // The oldest mark is the start until the marks wrap, which they do only after the first judgment.
    if (m_undecided && m_arrived > 0 && Pace(start, now, m_arrived) > kEnterRender)
        m_undecided = false;
    m_arrived += static_cast<std::uint64_t>(sampleCount);
    m_undecidedUntil =
        m_undecided
            ? start.time + static_cast<std::int64_t>(kEnterRender * static_cast<double>(m_arrived) / m_sampleRate * 1e9)
            : std::numeric_limits<std::int64_t>::min();
    return m_render;
}

} // namespace Tessik::Audio::DSP
