#include "dsp/VarnoluxPro.h"

#include "datamodel/EnumToText.h"
#include "datamodel/ParamValueToText.h"
#include "dsp/FilterProductInfo.h"
#include "dsp/FilterPropertiesVariations.h"
#include "dsp/IOConfiguration.h"
#include "math/Constants.h"
#include "math/FunctionMTRefCountProxy.h"
#include "math/LogPositionMapper.h"
#include "platform/kernel/PerformanceCounter.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace PluginsFilters {

using namespace Tessik;
using Audio::DSP::CBaseCoreDSPFilter;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

const double CVarnoluxPro::kPitchCeiling = std::floor(69.5 + 12 * std::log2(50.0));

namespace {

enum EParamType
{
    kBoolean = 0,
    kInteger = 1,
    kContinuous = 2,
    kTwoValued = 3
};

// The factor of the pitch amount and offset: the single-precision constant widened.
constexpr double kPercent = static_cast<double>(0.01f);
constexpr double kMinFrequency = 10;
constexpr double kMaxFrequency = 22000;
// What the queue holds at least: the hop of a frame at 48 kHz and the default speed, up to the largest size.
constexpr int kPendingSamples = 8192;

CParamInfo Param(int type, const char* name, const char* unit, double min, double max, double defaultValue,
                 const char* format, const char* comment = nullptr)
{
    return CParamInfo(type, min, max, defaultValue, name, unit, comment,
                      new CParamValueToText(format, false, "{value}"));
}

CParamInfo Switch(const char* name)
{
    return CParamInfo(kBoolean, 0, 1, 0, name, nullptr, nullptr, new CEnumToText("Off;On", 0));
}

CParamInfo Frequency(const char* name)
{
    return CParamInfo(kContinuous, kMinFrequency, kMaxFrequency, kMinFrequency, name, "Hz", nullptr,
                      new CParamValueToText("%.0f", false, "{value}"),
                      new CLogPositionMapper(kContinuous, kMinFrequency, kMaxFrequency));
}

// Descriptions shared by every analyser, built on first use.
struct CDescriptions
{
    CBaseCoreDSPFilter::CParamsInfo inputs;
    CBaseCoreDSPFilter::CParamsInfo outputs;
    CBaseCoreDSPFilter::CCurvesInfo curves;
    Audio::DSP::CFilterProductInfo product{
        "Ostrel Audio", "Varnolux Pro", "2.0", "Copyright Ostrel Audio", "Spectrum Analyzer", 13, ""};
    Audio::DSP::CProcessInfo io{1, 0};

    CDescriptions()
    {
        const CParamInfo in[] = {
            Param(kInteger, "Precision", nullptr, 1, 11, 7, "%.0f", "Precision of the audio to frequencies transform."),
            Param(kContinuous, "Speed", "%", 0, 200, 100, "%.0f"),
            Param(kContinuous, "Attack", "ms", 0, 5000, 0, "%.1f"),
            Param(kContinuous, "Release", "ms", 0, 5000, 300, "%.1f"),
            Param(kContinuous, "Peak Reset", "dB/s", 0, 60, 0, "%.1f"),
            Param(kContinuous, "Abs Threshold", "dB", -120, 0, -120, "%+.1f"),
            Param(kContinuous, "Rel Threshold", "%", 0, 100, 0, "%.0f"),
            Param(kContinuous, "Slope", "dB/Oct", -10, 10, 0, "%+.1f"),
            Param(kContinuous, "Offset", "dB", -40, 40, 0, "%+.1f"),
            Param(kTwoValued, "Reset Peak", nullptr, 0, 1, 0, "%.0f"),
            Param(kTwoValued, "Reset Average", nullptr, 0, 1, 0, "%.0f"),
            Switch("Center Pitch Reverse"),
            Param(kContinuous, "Center Pitch Amount ", "%", 0, 400, 100, "%.0f"),
            Param(kContinuous, "Center Pitch Offset", "%", -200, 200, 0, "%+.0f"),
            Switch("Min Pitch Reverse"),
            Param(kContinuous, "Min Pitch Amount ", "%", 0, 400, 100, "%.0f"),
            Param(kContinuous, "Min Pitch Offset", "%", -200, 200, 0, "%+.0f"),
            Switch("Max Pitch Reverse"),
            Param(kContinuous, "Max Pitch Amount ", "%", 0, 400, 100, "%.0f"),
            Param(kContinuous, "Max Pitch Offset", "%", -200, 200, 0, "%+.0f"),
        };
        Fill(inputs, in);

        const double ceiling = CVarnoluxPro::kPitchCeiling;
        const CParamInfo out[] = {
            Frequency("Center Freq"),
            Frequency("Min Freq"),
            Frequency("Max Freq"),
            Param(kContinuous, "Center Pitch", nullptr, 0, ceiling, 0, "%.0f"),
            Param(kContinuous, "Min Pitch", nullptr, 0, ceiling, 0, "%.0f"),
            Param(kContinuous, "Max Pitch", nullptr, 0, ceiling, 0, "%.0f"),
            Param(kContinuous, "Trans. Center Pitch", nullptr, 0, ceiling, 0, "%.0f"),
            Param(kContinuous, "Trans. Min Pitch", nullptr, 0, ceiling, 0, "%.0f"),
            Param(kContinuous, "Trans. Max Pitch", nullptr, 0, ceiling, 0, "%.0f"),
        };
        Fill(outputs, out);

        const CParamInfo x = Frequency("Frequency");
        const CParamInfo y(kContinuous, -120, 0, -120, "Gain", "dB");
        const char* names[] = {"Instant Spectrum", "Max Spectrum", "Average Spectrum"};
        curves.Resize(3);
        for (int i = 0; i < 3; ++i)
            curves.SetAt(i, CCurveInfo(names[i], nullptr, x, y));
    }

    template <size_t N>
    static void Fill(CBaseCoreDSPFilter::CParamsInfo& target, const CParamInfo (&source)[N])
    {
        target.Resize(static_cast<int>(N));
        for (size_t i = 0; i < N; ++i)
            target.GetElement(static_cast<int>(i)) = source[i];
    }
};

const CDescriptions& Descriptions()
{
    // Never destroyed: threads of an instance still open when the host exits read them until the end.
    static const CDescriptions& descriptions = *new CDescriptions;
    return descriptions;
}

} // namespace

namespace {
class CPublishedSpectrum;

// Where a run of frequencies falls in tables of one layout (count, bounds, scale): for each frequency the
// storage index of its segment and the fraction into it, exactly as a single reading works them out. A
// viewer reads each frame's curves at the frequencies of the frame before, so that these stay the same and
// only the cubics are left to work out.
struct CTablePlaces
{
    using Table = Math::CDoubleSplineTable;

    // Whether these are the places of the frequencies in a table of that layout: bit for bit, so that a NaN
    // or a signed zero never passes for another.
    bool Hold(const Table& table, const double* x, int count) const
    {
        const double layout[3] = {table.GetMin(), table.GetMax(), table.GetScale()};
        return count == static_cast<int>(segments.size()) && table.GetCount() == tableCount &&
               std::memcmp(layout, bounds, sizeof(layout)) == 0 &&
               std::memcmp(x, frequencies.data(), sizeof(double) * static_cast<std::size_t>(count)) == 0;
    }

    // May throw std::bad_alloc, and then holds nothing.
    void Fill(const Table& table, const double* x, int count)
    {
        segments.clear();
        const std::size_t size = static_cast<std::size_t>(count);
        frequencies.assign(x, x + size);
        fractions.resize(size);
        segments.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            segments[i] = Table::Interpolator::Locate(table.Position(x[i]), fractions[i]);
        tableCount = table.GetCount();
        bounds[0] = table.GetMin();
        bounds[1] = table.GetMax();
        bounds[2] = table.GetScale();
    }

    int tableCount = 0;
    double bounds[3] = {0, 0, 0};
    std::vector<double> frequencies;
    std::vector<int> segments;
    std::vector<double> fractions;
    // When it was last read, to replace the longest unread when all are taken.
    unsigned long long lastRead = 0;
};
} // namespace

// Spectrum tables that the worker refills rather than allocates: each frame's curves would otherwise cost
// three allocations of the whole table, zeroed and copied, and the page faults of memory the allocator
// hands back in between. A published curve holds one table and gives it back when its last copy goes.
// The proxies the analyser published wait here too, those a reader still shares until it lets go, so that a
// frame's publication allocates nothing and touches the memory of the frames before it. A new layout fills
// the store at once, before its first frame.
class CVarnoluxPro::CSpectrumStore
{
public:
    // At most this many tables wait: those of two publications, as many as can be replaced and unused.
    static constexpr std::size_t kMaxFree = 2 * kCurvesCount;
    // What a frame's curves pass through: made, pending, published, replaced and waiting for their release.
    static constexpr std::size_t kPrepared = 3 * kCurvesCount;
    // Room beyond that for those a reader still holds a copy of.
    static constexpr std::size_t kMaxIdle = 4 * kCurvesCount;

    CSpectrumStore()
    {
        m_free.reserve(kMaxFree);
        m_idle.reserve(kMaxIdle);
    }

    // Worker: a published proxy that nobody shares, over a table of the curve's size for the caller to fill;
    // null when none waits. Those of another size go.
    std::unique_ptr<CPublishedSpectrum> TakeIdle(const CSpectrumCurve& from);
    // The releasing thread (the worker, or one preparing the analyser): keeps a proxy for a later frame, once
    // no reader shares it. False when the store is full or closed: the caller keeps it, to free outside the
    // lock (its table comes back here).
    bool KeepIdle(std::unique_ptr<CPublishedSpectrum>& proxy);
    // Worker, when the layout of the spectra changed: proxies over tables of the curve's size for the frames
    // to come, those of other sizes deleted.
    void Prepare(const std::shared_ptr<CSpectrumStore>& self, const CSpectrumCurve& like);
    // The analyser's last act: the kept proxies hold the store, which goes with the last published curve.
    void CloseIdle();

    // Readers (the editor's thread): calls read(places) with the places of the frequencies in the table,
    // worked out again only when neither the frequencies nor the table's layout match a kept run. False,
    // without a call, when another reader holds the places or they could not be kept: the caller then reads
    // the table straight. Neither the audio thread nor the worker takes this lock.
    template <typename TRead>
    bool ReadPlaces(const Math::CDoubleSplineTable& table, const double* x, int count, TRead&& read)
    {
        std::unique_lock<std::mutex> guard(m_placesLock, std::try_to_lock);
        if (!guard.owns_lock())
            return false;
        CTablePlaces* found = nullptr;
        for (CTablePlaces& places : m_places)
            if (places.Hold(table, x, count)) {
                found = &places;
                break;
            }
        if (!found) {
            found = &m_places[0];
            for (CTablePlaces& places : m_places)
                if (places.lastRead < found->lastRead)
                    found = &places;
            try {
                found->Fill(table, x, count);
            } catch (const std::bad_alloc&) {
                found->segments.clear();
                found->lastRead = 0;
                return false;
            }
        }
        found->lastRead = ++m_reads;
        read(static_cast<const CTablePlaces&>(*found));
        return true;
    }

    // Worker: a table of the curve's size for the caller to fill, a free one when one of that size waits.
    CSpectrumCurve* Take(const CSpectrumCurve& from)
    {
        std::unique_ptr<CSpectrumCurve> curve;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_free.empty()) {
                curve = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (curve && curve->GetTable().GetCount() == from.GetTable().GetCount())
            return curve.release();
        curve.reset();
        return new CSpectrumCurve(from);
    }

    // Any thread that drops the last copy of a published curve.
    void Give(CSpectrumCurve* curve)
    {
        std::unique_ptr<CSpectrumCurve> owned(curve); // freed on return unless it waits here
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_free.size() < kMaxFree) {
                m_free.push_back(std::move(owned));
                return;
            }
        }
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CSpectrumCurve>> m_free;
    std::vector<std::unique_ptr<CPublishedSpectrum>> m_idle;
    bool m_closed = false;
    // A few runs, for the viewers that read the curves at frequencies of their own.
    std::mutex m_placesLock;
    CTablePlaces m_places[4];
    unsigned long long m_reads = 0;
};

namespace {

// What the shared proxy of a published curve owns: a stored table, which behaves, copies and serialises
// as the curve itself.
class CStoredSpectrum final : public virtual Math::IFunction
{
public:
    CStoredSpectrum(std::shared_ptr<CVarnoluxPro::CSpectrumStore> store, CSpectrumCurve* curve)
        : m_store(std::move(store)), m_curve(curve)
    {
    }
    CStoredSpectrum(const CStoredSpectrum&) = delete;
    CStoredSpectrum& operator=(const CStoredSpectrum&) = delete;
    ~CStoredSpectrum() override { m_store->Give(m_curve); }

    double operator()(double x) const override { return (*m_curve)(x); }
    // The table is read straight: the stored curve is always a plain spectrum, never a kind derived from it.
    // Frequencies read close together (the low end of a logarithmic axis) fall in one segment of the table,
    // whose cubic is then worked out once; each answer is the one the curve gives for its frequency alone.
    // A run as long as a viewer's takes the frequencies' places in the table from the store.
    void Evaluate(const double* x, double* y, int count) const override
    {
        const Math::CDoubleSplineTable& table = m_curve->GetTable();
        if (table.GetCount() <= 0) {
            m_curve->CSpectrumCurve::Evaluate(x, y, count);
            return;
        }
        const double* storage = table.GetValues();
        if (count >= kKeptRun && m_store->ReadPlaces(table, x, count, [&](const CTablePlaces& places) {
                Read(storage, places.segments.data(), places.fractions.data(), y, count);
            }))
            return;
        int segment = -1;
        Interpolator::CTerms cubic{};
        for (int i = 0; i < count; ++i) {
            double t;
            const int s = Interpolator::Locate(table.Position(x[i]), t);
            if (s != segment) {
                cubic = Cubic(storage, s);
                segment = s;
            }
            y[i] = Interpolator::At(cubic, t);
        }
    }
    void EvaluatePeaks(const double* x, const double* edges, double* y, int count) const override
    {
        CStoredSpectrum::Evaluate(x, y, count);
        Math::KeepTablePeaks(m_curve->GetTable(), edges, y, count);
    }
    IFunction* Clone() const override { return m_curve->Clone(); }
    const char* GetTypeId() const override { return m_curve->GetTypeId(); }
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return m_curve->Serialize(stream); }
    bool DeSerialize(Serialization::IReadDataStream& stream) override { return m_curve->DeSerialize(stream); }

private:
    using Interpolator = Math::CDoubleSplineTable::Interpolator;
    // Shorter runs (a single reading, the end of a viewer's) would only push a viewer's run out of the store.
    static constexpr int kKeptRun = 16;

    static Interpolator::CTerms Cubic(const double* storage, int s)
    {
        const double* y = storage + s;
        return Interpolator::Terms(Interpolator::Segment(y[-1], y[0], y[1], y[2]));
    }

    // The next segment starts with the slope the last one ended with.
    static void Read(const double* storage, const int* segments, const double* fractions, double* y, int count)
    {
        int segment = -1;
        double slope = 0;
        Interpolator::CTerms cubic{};
        for (int i = 0; i < count; ++i) {
            const int s = segments[i];
            if (s != segment) {
                const double* v = storage + s;
                const double start = s == segment + 1 ? slope : Interpolator::Slope(v[-1], v[0], v[1]);
                slope = Interpolator::Slope(v[0], v[1], v[2]);
                cubic = Interpolator::Terms(Interpolator::FromSlopes(start, slope, v[0], v[1]));
                segment = s;
            }
            y[i] = Interpolator::At(cubic, fractions[i]);
        }
    }

    const std::shared_ptr<CVarnoluxPro::CSpectrumStore> m_store;
    CSpectrumCurve* const m_curve;
};

// The proxy the analyser publishes: copies share its stored table, which it refills for a later frame once
// no copy is left.
class CPublishedSpectrum final : public Math::CFunctionMTRefCountProxy
{
public:
    CPublishedSpectrum(const std::shared_ptr<CVarnoluxPro::CSpectrumStore>& store, CSpectrumCurve* table)
        : Math::CFunctionMTRefCountProxy(new CStoredSpectrum(store, table)), m_store(*store), m_table(*table)
    {
    }

    // The stored function keeps the store alive as long as this proxy.
    CVarnoluxPro::CSpectrumStore& GetStore() const { return m_store; }
    // Only while no copy shares the table, for the analyser to write the next curve into. False for a
    // curve of another size.
    bool Reuse(const CSpectrumCurve& like) const { return m_table.GetTable().GetCount() == like.GetTable().GetCount(); }
    CSpectrumCurve& GetTable() const { return m_table; }

private:
    CVarnoluxPro::CSpectrumStore& m_store;
    CSpectrumCurve& m_table;
};

// Whether a fresh table holds exactly the bits of the one last handed over (null: none yet). An empty table
// never counts as the same. With pointsKept the caller knows the points to be those of the last one, and only
// the layout is compared.
bool SameTable(const CSpectrumCurve& fresh, const CSpectrumCurve* last, bool pointsKept)
{
    if (!last)
        return false;
    const Math::CDoubleSplineTable& a = fresh.GetTable();
    const Math::CDoubleSplineTable& b = last->GetTable();
    const int count = a.GetCount();
    if (count <= 0 || count != b.GetCount())
        return false;
    const double range[2][3] = {{a.GetMin(), a.GetMax(), a.GetScale()}, {b.GetMin(), b.GetMax(), b.GetScale()}};
    const std::size_t size = sizeof(double) * static_cast<std::size_t>(count + Math::CDoubleSplineTable::kPads);
    return std::memcmp(range[0], range[1], sizeof(range[0])) == 0 &&
           (pointsKept || std::memcmp(a.GetValues(), b.GetValues(), size) == 0);
}

const Math::IFunction& EmptySpectrum()
{
    static const Math::CConstantFunction empty(CVarnoluxAnalysis::kFloor);
    return empty;
}

} // namespace

std::unique_ptr<CPublishedSpectrum> CVarnoluxPro::CSpectrumStore::TakeIdle(const CSpectrumCurve& from)
{
    std::unique_ptr<CPublishedSpectrum> found;
    // Freed outside the lock: its table comes back to this store.
    std::unique_ptr<CPublishedSpectrum> other;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The newest first: those a reader shares were kept last and are let go last.
        for (std::size_t i = m_idle.size(); i-- > 0;) {
            if (m_idle[i]->IsShared())
                continue;
            if (m_idle[i]->Reuse(from))
                found = std::move(m_idle[i]);
            else
                other = std::move(m_idle[i]);
            m_idle.erase(m_idle.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return found;
}

bool CVarnoluxPro::CSpectrumStore::KeepIdle(std::unique_ptr<CPublishedSpectrum>& proxy)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || m_idle.size() >= kMaxIdle)
        return false;
    m_idle.push_back(std::move(proxy));
    return true;
}

void CVarnoluxPro::CSpectrumStore::Prepare(const std::shared_ptr<CSpectrumStore>& self, const CSpectrumCurve& like)
{
    // Freed outside the lock, before the new ones are made.
    std::vector<std::unique_ptr<CPublishedSpectrum>> others;
    std::size_t fitting = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::unique_ptr<CPublishedSpectrum>& proxy : m_idle) {
            if (proxy->Reuse(like))
                m_idle[fitting++] = std::move(proxy);
            else
                others.push_back(std::move(proxy));
        }
        m_idle.resize(fitting);
    }
    others.clear();
    for (; fitting < kPrepared; ++fitting) {
        auto proxy = std::make_unique<CPublishedSpectrum>(self, Take(like));
        if (!KeepIdle(proxy))
            return;
    }
}

void CVarnoluxPro::CSpectrumStore::CloseIdle()
{
    // Freed outside the lock: their tables come back to this store.
    std::vector<std::unique_ptr<CPublishedSpectrum>> idle;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
        idle.swap(m_idle);
    }
}

CVarnoluxPro::CVarnoluxPro()
{
    const CDescriptions& descriptions = Descriptions();
    SetInputParamsInfo(descriptions.inputs);
    SetOutputParamsInfo(descriptions.outputs);
    SetOutputCurvesInfo(descriptions.curves);
    Construct();
}

CVarnoluxPro::CVarnoluxPro(const CVarnoluxPro& other) : CBaseCoreDSPFilter(other)
{
    Construct();
    for (int i = 0; i < kCurvesCount; ++i)
        if (other.m_curvesDirty.GetElement(i).IsDirty())
            m_curvesDirty.GetElement(i).SetDirty();
    m_analysis.CopyResetStates(other.m_analysis);
    m_resetPeakSeen = other.m_resetPeakSeen;
    m_resetAverageSeen = other.m_resetAverageSeen;
    for (int i = 6; i < kOutputsCount; ++i)
        m_outputs.SetValue(i, other.m_outputs.GetValue(i));
}

void CVarnoluxPro::Construct()
{
    m_store = std::make_shared<CSpectrumStore>();
    m_emptyCurve.reset(EmptySpectrum().Clone());
    for (int i = 0; i < kCurvesCount; ++i)
        m_curves.SetPointer(i, m_emptyCurve.get());
    for (int i = 0; i < 3; ++i)
        m_outputs.SetValue(i, kMinFrequency);
}

CVarnoluxPro::~CVarnoluxPro()
{
    m_queue.DeleteWorkerTask();
    m_queue.RunDeferredReleases();
    m_store->CloseIdle();
}

Audio::DSP::IFilter* CVarnoluxPro::Clone() const
{
    return new CVarnoluxPro(*this);
}

const Audio::DSP::IConstFilterProductInfo& CVarnoluxPro::GetProductInfo() const
{
    return Descriptions().product;
}

const Audio::DSP::IProcessInfo* CVarnoluxPro::GetDefaultIOConfiguration() const
{
    return &Descriptions().io;
}

void CVarnoluxPro::ApplyInputValues(const IConstFilterProperties& values)
{
    if (GetSampleRate() == 0 || !Audio::DSP::IsAnyDirty(values))
        return;
    UpdatePitchTransforms(values);
    FollowResets(values);
    // The worker takes them with the next block, which wakes it.
    m_queue.MergeValues(values);
}

void CVarnoluxPro::Init(const CFilterInitSetup& setup, bool changed)
{
    (void)changed;
    m_queue.DeleteWorkerTask();
    m_queue.RunDeferredReleases();
    // Only the first channel is analysed: the queue holds no other, which halves the audio thread's copy.
    // The worker is woken only when a frame is due or room runs short, so the queue holds the blocks of
    // a frame's hop at the usual sizes. It holds everything of a render that arrives before its blocks are
    // judged one (after live playback too), and the blocks around the judgment, so that a render loses nothing
    // meanwhile.
    const long long pending = std::max<long long>(
        kPendingSamples, Audio::DSP::CBlockPace::HeldSamples(GetSampleRate()) + 3LL * std::max(setup.maxBlockSize, 0));
    // Configure falls back to a small queue when the product overflows.
    const int factor =
        setup.maxBlockSize > 0
            ? static_cast<int>(std::min<long long>(
                  INT_MAX, std::max<long long>(2, (pending + setup.maxBlockSize - 1) / setup.maxBlockSize)))
            : 2;
    m_queue.Configure(GetInputChannelCount() > 1 ? GetInputChannelCount() : 1, setup.maxBlockSize, factor);
    m_queue.SetValueDescriptions(*this);
    m_queue.ReserveReleases(64);
    // Point count, frequency axis, coefficients, peak decay and tail all follow the sample rate: a new
    // rate must apply the current values again, not keep settings computed for the old one.
    if (GetSampleRate() != m_workerSampleRate) {
        m_workerSampleRate = GetSampleRate();
        m_queue.FlagAllPendingParams();
    }
    m_queue.CreateWorkerTask(&m_command, m_pool);
    m_pace.Configure(GetSampleRate());
    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs = GetOutputParamsInfo();
    for (int k = 0; k < 3; ++k) {
        m_pitchTransforms[k].SetMin(outputs.Get(6 + k).GetMin());
        m_pitchTransforms[k].SetMax(outputs.Get(6 + k).GetMax());
    }
}

bool CVarnoluxPro::OnProcess(const CFilterProcessData& block)
{
    const bool offline = FollowPace(block.sampleCount, block.offline);
    // Offline the block waits for the analysis of everything queued so far: no worker run is in progress
    // meanwhile, so nothing is kept aside and the results follow from the blocks alone.
    std::unique_lock<std::mutex> offlineRun(m_runLock, std::defer_lock);
    if (offline) {
        offlineRun.lock();
        m_queue.HandOverKeptNow();
    }
    bool queued = false;
    if (block.valueChanges) {
        for (const IConstFilterProperties* values :
             {block.valueChanges->GetStartValues(), block.valueChanges->GetEndValues()}) {
            if (!values)
                continue;
            queued = m_queue.MergeValues(*values) || queued;
            UpdatePitchTransforms(*values);
            FollowResets(*values);
        }
    }
    // Samples written in place are in the queue already.
    const bool inPlace = m_inPlaceCommitted && block.sampleCount > 0;
    m_inPlaceCommitted = false;
    if (offline) {
        const bool any = inPlace || m_queue.QueueBlock(block) || queued;
        Analyse();
        return any;
    }
    queued = inPlace || m_queue.QueueBlock(block) || queued;
    if (queued)
        SignalWorker(true, IsWorkDue(block.sampleCount));
    return queued;
}

namespace {

// The clock of the blocks' pace: the system's unless a test replaced it.
std::atomic<const System::IPerformanceCounter*> g_paceClock{nullptr};

std::int64_t PaceNow()
{
    const System::IPerformanceCounter* clock = g_paceClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock->GetCount() : Platform::QueryPerformanceCounter();
}

} // namespace

void CVarnoluxPro::SetPaceClock(const System::IPerformanceCounter* clock)
{
    g_paceClock.store(clock, std::memory_order_release);
}

bool CVarnoluxPro::FollowPace(int sampleCount, bool hostOffline)
{
    m_hostOffline = hostOffline;
    const std::int64_t now = PaceNow();
    const bool render = m_pace.Arrive(now, sampleCount, m_queue.GetUntakenSamples() > 0);
    // A block written in place holds the queue's lock until it ends, and the worker may wait for that lock
    // in its run: a render judged at such a block takes the offline path from the next block on, which is
    // never written in place, and the queue holds this one meanwhile.
    const bool offline = hostOffline || (render && !m_inPlace);
    m_offline.store(offline, std::memory_order_relaxed);
    // A render judged at a block written in place: what the worker found waits for the next block, which
    // takes the offline path, or for as long as the next block of a render would take to come.
    std::int64_t held = kNotHeld;
    if (!hostOffline && m_pace.IsUndecided())
        held = m_pace.GetUndecidedUntil();
    else if (render && !offline)
        held = now + static_cast<std::int64_t>(Audio::DSP::CBlockPace::kEnterRender * sampleCount /
                                               std::max(GetSampleRate(), 1.0) * 1e9);
    m_heldUntil.store(held, std::memory_order_relaxed);
    return offline;
}

bool CVarnoluxPro::IsPublicationHeld() const
{
    const std::int64_t until = m_heldUntil.load(std::memory_order_relaxed);
    return until != kNotHeld && PaceNow() <= until;
}

bool CVarnoluxPro::IsWorkDue(int blockSize) const
{
    const std::uint64_t place = m_framePlace.load(std::memory_order_acquire);
    if (static_cast<std::uint32_t>(place >> 32) != m_queue.GetQueuedChanges())
        return true;
    const std::uint32_t frameEnd = static_cast<std::uint32_t>(place);
    if (static_cast<std::int32_t>(m_queue.GetQueuedSamples() - frameEnd) >= 0)
        return true;
    return static_cast<long long>(m_queue.GetUntakenSamples()) + blockSize > m_queue.GetBufferCapacity();
}

void CVarnoluxPro::PublishFramePlace()
{
    const std::uint32_t until = static_cast<std::uint32_t>(m_analysis.GetAnalyzer().GetSamplesUntilFrame());
    const std::uint32_t frameEnd = m_queue.GetTakenSamples() + until;
    m_framePlace.store((static_cast<std::uint64_t>(m_queue.GetTakenChanges()) << 32) | frameEnd,
                       std::memory_order_release);
}

float* CVarnoluxPro::BeginBlockInPlace(int sampleCount)
{
    if (m_inPlace || !m_queue.BeginBlockInPlace(sampleCount))
        return nullptr;
    m_inPlace = true;
    return m_queue.GetInPlaceTarget(0);
}

void CVarnoluxPro::CommitBlockInPlace()
{
    if (!m_inPlace || m_inPlaceCommitted)
        return;
    m_queue.CommitBlockInPlace();
    m_inPlaceCommitted = true;
}

void CVarnoluxPro::EndBlockInPlace()
{
    if (!m_inPlace)
        return;
    m_inPlace = false;
    m_inPlaceCommitted = false;
    m_queue.EndBlockInPlace();
}

bool CVarnoluxPro::SkipSamples(std::int32_t n)
{
    // Silence alone waits for the next run; samples the worker has not taken are taken first when it can.
    const bool samplesPending = m_queue.GetUntakenSamples() > 0;
    if (n < 1)
        return false;
    // Offline the samples pending are only there when the blocks were judged a render just now: they are
    // analysed before the silence would turn them silent, as the offline path's blocks were.
    if (FollowPace(n, m_hostOffline) && samplesPending) {
        const std::lock_guard<std::mutex> offlineRun(m_runLock);
        m_queue.HandOverKeptNow();
        Analyse();
    }
    if (!m_queue.QueueSilence(n))
        return false;
    SignalWorker(true, samplesPending);
    return true;
}

bool CVarnoluxPro::OnReset()
{
    if (m_queue.RequestReset())
        SignalWorker(true, true);
    return true;
}

void CVarnoluxPro::RequestRestart()
{
    m_restartRequested.store(true, std::memory_order_release);
    // Any thread: nothing queued, so nothing that the processing thread tracks.
    if (!m_offline.load(std::memory_order_relaxed))
        m_queue.SignalWorker();
}

void CVarnoluxPro::SignalWorker(bool queued, bool wake)
{
    // Offline the next block analyses what is pending itself.
    if (m_offline.load(std::memory_order_relaxed))
        return;
    // What no frame waits for is taken with the next run: atomic operations only, no system call.
    if (!wake) {
        m_queue.MarkWorkerPending();
        return;
    }
    // A run is short unless a frame is due, and the worker takes what is queued in order: it may wait for a
    // pool thread that is awake (the other instances' blocks come one after the other, and one thread takes
    // them all). Not once the worker has taken nothing since the last queued work was signalled: a block
    // that waits longer may be turned to silence by a skip, or dropped by a block that does not fit.
    bool mayWait = true;
    if (queued) {
        const std::uint32_t takes = m_workerTakes.load(std::memory_order_relaxed);
        mayWait = !m_takesSignalled || takes != m_takesAtSignal;
        m_takesAtSignal = takes;
        m_takesSignalled = true;
    }
    if (m_holdWake) {
        m_wakeHeld = true;
        m_heldMayWait = m_heldMayWait && mayWait;
    } else {
        // The woken thread looks at once, without waiting for the blocks of other instances: it is woken only
        // for a frame, slower than the host is at the next instance's block, and finds theirs pending anyway;
        // a wait would cost its thread a timer sleep, one more context switch for every frame.
        m_queue.SignalWorker(mayWait);
    }
}

void CVarnoluxPro::WakeHeld(CVarnoluxPro& first, CVarnoluxPro& second)
{
    System::CWorkerThreadsPool* pool = first.m_queue.GetWorkerPool();
    if (first.m_wakeHeld && second.m_wakeHeld && pool != nullptr && pool == second.m_queue.GetWorkerPool()) {
        System::IPoolWorkerTask* tasks[] = {first.m_queue.GetWorkerTask(), second.m_queue.GetWorkerTask()};
        pool->TriggerTogether(tasks, 2, first.m_heldMayWait && second.m_heldMayWait);
    } else {
        for (CVarnoluxPro* filter : {&first, &second})
            if (filter->m_wakeHeld)
                filter->m_queue.SignalWorker(filter->m_heldMayWait);
    }
    for (CVarnoluxPro* filter : {&first, &second}) {
        filter->m_wakeHeld = false;
        filter->m_heldMayWait = true;
    }
}

void CVarnoluxPro::FollowResets(const IConstFilterProperties& values)
{
    const Containers::IConstValueVector<double>& params = values.GetParamsValues();
    const struct
    {
        int index;
        bool& seen;
        std::atomic<bool>& requested;
    } resets[] = {{kResetPeak, m_resetPeakSeen, m_resetPeakRequested},
                  {kResetAverage, m_resetAverageSeen, m_resetAverageRequested}};
    for (const auto& reset : resets) {
        if (reset.index >= params.GetCount())
            continue;
        const bool on = params.GetValue(reset.index) > 0.5;
        if (on == reset.seen)
            continue;
        reset.seen = on;
        reset.requested.store(true, std::memory_order_release);
    }
}

void CVarnoluxPro::UpdatePitchTransforms(const IConstFilterProperties& values)
{
    const Containers::IConstValueVector<double>& params = values.GetParamsValues();
    for (int k = 0; k < 3; ++k) {
        const int b = kCenterPitchReverse + 3 * k;
        if (b + 2 >= params.GetCount())
            return;
        m_pitchTransforms[k].SetReverse(params.GetValue(b) > 0.5);
        m_pitchTransforms[k].SetAmount(params.GetValue(b + 1) * kPercent);
        m_pitchTransforms[k].SetOffset(params.GetValue(b + 2) * kPercent);
    }
}

void CVarnoluxPro::ApplySettings(const Containers::IConstValueVector<double>& values)
{
    m_tailSize.store(m_analysis.ApplySettings(values, m_workerSampleRate), std::memory_order_relaxed);
}

void CVarnoluxPro::RunAnalysis()
{
    const std::lock_guard<std::mutex> guard(m_runLock);
    Analyse();
}

void CVarnoluxPro::Analyse()
{
    CSpectrumAnalyzer& analyzer = m_analysis.GetAnalyzer();
    m_queue.TakePending();
    m_workerTakes.fetch_add(1, std::memory_order_relaxed);
    bool worked = false;
    if (m_queue.IsWorkerReset()) {
        analyzer.Reset();
        worked = true;
    }
    if (m_restartRequested.exchange(false, std::memory_order_acq_rel)) {
        analyzer.Restart();
        worked = true;
    }
    if (m_queue.HasWorkerValuesChanged() && m_workerSampleRate > 0) {
        ApplySettings(m_queue.GetWorkerValues().GetParamsValues());
        worked = true;
        const int points = analyzer.GetPointCount();
        if (points != m_preparedPoints && points > 0) {
            m_store->Prepare(m_store, analyzer.GetInstantSpectrum());
            m_preparedPoints = points;
        }
    }
    // Every change a block saw resets once, also when the values taken here no longer show it.
    if (m_resetPeakRequested.exchange(false, std::memory_order_acq_rel)) {
        analyzer.ResetPeak();
        worked = true;
    }
    if (m_resetAverageRequested.exchange(false, std::memory_order_acq_rel)) {
        analyzer.ResetAverage();
        worked = true;
    }
    // After a reset or new settings, the next frame's curves are handed over whatever they hold.
    if (worked)
        m_handOverAll = true;
    const Audio::DSP::CAsyncFilterQueue::CBlock& block = m_queue.GetWorkerBlock();
    const int n = block.sampleCount;
    if (n > 0) {
        if (block.silenceBefore > 0)
            analyzer.ProcessSilence(block.silenceBefore);
        if (block.silent) {
            analyzer.ProcessSilence(n);
        } else if (!block.channels.empty()) {
            analyzer.ProcessSamples(block.channels[0].GetConstData(), block.channels[0].GetStride(), n);
        }
    } else if (!worked) {
        PublishFramePlace();
        m_queue.RunDeferredReleases();
        return;
    }

    // An update writes the curves straight into the tables that will be published, as it makes them.
    if (analyzer.IsSpectrumChanged()) {
        // Built outside both locks: the other threads only ever wait for the swap.
        CSpectrumCurve* tables[kCurvesCount] = {};
        Math::IFunction* fresh[kCurvesCount] = {
            PublishedTable(analyzer.GetInstantSpectrum(), tables[0]),
            PublishedTable(analyzer.GetMaximumSpectrum(), tables[1]),
            PublishedTable(analyzer.GetAverageSpectrum(), tables[2]),
        };
        analyzer.UpdateSpectra(tables[0], tables[1], tables[2]);
        analyzer.UpdateFrequencies();
        // A curve equal to the one last handed over (pending or published, alive either way) is not handed
        // over again: its fresh table goes back to the store, and readers keep the curve they have. The peak
        // hold often stays for long stretches: when the update kept its points, they are those handed over
        // last (whatever else sets the spectra hands all over), and its table is not read again. A table
        // without points (no settings applied yet) was never measured: readers keep the floor, drawn nowhere.
        bool handed = false;
        for (int i = 0; i < kCurvesCount; ++i) {
            const bool pointsKept = i == 1 && analyzer.IsPeakHeld();
            if (tables[i]->GetTable().GetCount() <= 0 ||
                (!m_handOverAll && SameTable(*tables[i], m_handedOver[i], pointsKept))) {
                ReleaseCurve(fresh[i]);
                fresh[i] = nullptr;
            } else {
                m_handedOver[i] = tables[i];
                handed = true;
            }
        }
        m_handOverAll = false;
        Core::CLockGuard guard(m_queue.GetOutputLock());
        m_results[0] = analyzer.GetCentreFrequency();
        m_results[1] = analyzer.GetMinFrequency();
        m_results[2] = analyzer.GetMaxFrequency();
        for (int i = 0; i < kCurvesCount; ++i) {
            if (!fresh[i])
                continue;
            if (m_unpublished[i])
                m_queue.DeferRelease(m_unpublished[i].release(), &CVarnoluxPro::ReleaseCurve);
            m_unpublished[i].reset(fresh[i]);
        }
        if (handed)
            m_curvesReady.store(true, std::memory_order_relaxed);
        m_valuesReady.store(true, std::memory_order_relaxed);
    }
    PublishFramePlace();
    m_queue.RunDeferredReleases();
}

void CVarnoluxPro::UpdateOutputValues()
{
    if (!m_valuesReady.load(std::memory_order_relaxed) || IsPublicationHeld())
        return;
    bool ready = false;
    {
        // While the worker holds the lock, the results stay ready for the next publication; offline the
        // publication waits for it.
        Audio::DSP::CTryLockGuard guard(m_queue.GetOutputLock(), m_offline.load(std::memory_order_relaxed));
        if (guard.IsLocked() && m_valuesReady.load(std::memory_order_relaxed)) {
            for (int k = 0; k < 3; ++k)
                m_outputs.SetValue(k, m_results[k]);
            m_valuesReady.store(false, std::memory_order_relaxed);
            ready = true;
        }
    }
    if (!ready)
        return;
    ++m_valuesRevision;
    for (int k = 0; k < 3; ++k) {
        const double pitch = FrequencyToPitch(m_outputs.GetValue(k));
        m_outputs.SetValue(3 + k, pitch);
        m_outputs.SetValue(6 + k, m_pitchTransforms[k](pitch));
    }
}

void CVarnoluxPro::UpdateOutputCurves()
{
    if (!m_curvesReady.load(std::memory_order_relaxed) || IsPublicationHeld())
        return;
    // Only the curves handed over since the last publication are replaced and flagged.
    bool replaced[kCurvesCount] = {};
    bool published = false;
    bool deferred = false;
    {
        Audio::DSP::CTryLockGuard guard(m_queue.GetOutputLock(), m_offline.load(std::memory_order_relaxed));
        if (guard.IsLocked() && m_curvesReady.load(std::memory_order_relaxed)) {
            for (int i = 0; i < kCurvesCount; ++i) {
                if (!m_unpublished[i])
                    continue;
                if (m_published[i]) {
                    m_queue.DeferRelease(m_published[i].release(), &CVarnoluxPro::ReleaseCurve);
                    deferred = true;
                }
                m_published[i] = std::move(m_unpublished[i]);
                m_curves.SetPointer(i, m_published[i].get());
                replaced[i] = true;
            }
            m_curvesReady.store(false, std::memory_order_relaxed);
            published = true;
        }
    }
    if (!published)
        return;
    ++m_curvesRevision;
    for (int i = 0; i < kCurvesCount; ++i)
        if (replaced[i])
            m_curvesDirty.GetElement(i).SetDirty();
    // The worker frees the replaced curves in its next run; offline the next block's own run does.
    if (deferred)
        SignalWorker(false, false);
}

double CVarnoluxPro::FrequencyToPitch(double frequency)
{
    constexpr double kInverse440 = 1.0 / 440.0;
    constexpr double kInverseLn2 = 1.4426950408889634;
    const double pitch = 69 + 12 * std::log(frequency * kInverse440) * kInverseLn2;
    if (!(pitch >= 0))
        return 0;
    return pitch > kPitchCeiling ? kPitchCeiling : pitch;
}

Math::IFunction* CVarnoluxPro::PublishedTable(const CSpectrumCurve& like, CSpectrumCurve*& table)
{
    std::unique_ptr<CPublishedSpectrum> proxy = m_store->TakeIdle(like);
    if (!proxy)
        proxy = std::make_unique<CPublishedSpectrum>(m_store, m_store->Take(like));
    table = &proxy->GetTable();
    return proxy.release();
}

void CVarnoluxPro::ReleaseCurve(void* curve)
{
    // Every curve released here was published, so the whole object is a published proxy: found through
    // the offset to the most derived object, without the search of a cast across the virtual base.
    std::unique_ptr<CPublishedSpectrum> published(
        static_cast<CPublishedSpectrum*>(dynamic_cast<void*>(static_cast<Math::IFunction*>(curve))));
    // Nobody reaches a released proxy but through its copies: once they are gone, it can serve a later frame.
    // Freed here when the store does not keep it.
    published->GetStore().KeepIdle(published);
}

} // namespace PluginsFilters
