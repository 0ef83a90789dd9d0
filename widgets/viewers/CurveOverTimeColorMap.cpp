/*
 * Keeps a scrolling colour history of a curve in a bitmap used as a ring along time: each step
 * samples the curve, turns its heights into colours and overwrites the oldest column. A timer
 * calls Tick, which refreshes the geometry, writes the columns that have come due and invalidates,
 * and Draw later unrolls the ring onto the surface in two parts. Both paths run UpdateGeometry
 * first, since the ring's size, the write position and the curve history have to agree with the
 * current widget size. Reset puts the clock, picture, history and position back to the start
 * together.
 */
#include "widgets/viewers/CurveOverTimeColorMap.h"

#include "graphics/DrawFunctions.h"
#include "widgets/viewers/ColorMapPixels.h"
#include "widgets/viewers/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace Tessik::DataModel::GUIWidgets {

// Registers for zoom changes on the binding, so the binding has to outlive the drawer, whose
// destructor takes the listener off again.
CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& binding,
                                                                 const System::IPerformanceCounter* clock)
    : m_binding(binding), m_stopwatch(clock)
{
    m_binding.GetZoomChangedEvent().AddListener(m_notify);
    Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
    m_binding.GetZoomChangedEvent().RemoveListener(&m_notify);
}

// A bitmap column means something else after the axes swap, so the recording is dropped rather
// than turned.
void CGUICurveOverTimeColorMapDrawer::SetOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    Reset();
    Invalidate();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int milliseconds)
{
    if (milliseconds == m_duration)
        return;
    m_duration = milliseconds;
    Reset();
    Invalidate();
}

// The test reads oddly because the two flags are opposites: paused differing from m_running means
// the state is already the wanted one. Pausing leaves the picture standing, while resuming starts
// a new recording, so the paused time is never counted as columns due.
void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
    if (paused != m_running)
        return;
    m_running = !paused;
    if (!paused)
        Reset();
}

double CGUICurveOverTimeColorMapDrawer::GetXExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetXAxisConfig(), GetSize(size).width);
}

double CGUICurveOverTimeColorMapDrawer::GetYExtraPixels() const
{
    Core::C2DSize size;
    return ExtraPixels(m_binding.GetYAxisConfig(), GetSize(size).height);
}

void CGUICurveOverTimeColorMapDrawer::Reset()
{
    m_stopwatch.Start();
    if (m_bitmap)
        m_bitmap->Clear();
    for (auto& entry : m_history)
        entry = {0.0, 0.0};
    m_newest = 0;
    m_accounted = 0;
    // A negative position marks a ring with nothing written, which Draw skips and WriteColumns
    // turns into 0.
    m_position = -1;
}

// Fits the bitmap, the ring and the history to the widget's size and the X axis. The ring may be
// shallower than the bitmap, as it holds only the visible positions, so readers must take their
// extents from m_ringSize.
void CGUICurveOverTimeColorMapDrawer::UpdateGeometry()
{
    Core::C2DSize size;
    GetSize(size);
    const auto samples = [this](int extent) {
        const int limit = std::min(kMaxBitmapSide, kMaxBitmapSamplesPerPixel * std::max(extent, 0));
        return CapCount(std::trunc(static_cast<float>(extent) * m_sampleRate), 0, limit);
    };
    const int time = samples(TimeExtent(size));
    int ringDepth = samples(CurveExtent(size));
    int bitmapDepth = ringDepth;
    // Discrete positions: the ring covers those visible at the zoom, the bitmap all of them.
    const Controls::IParamViewerConfig& x = m_binding.GetXAxisConfig();
    if (x.GetVisiblePositionsCount() != -1) {
        bitmapDepth = CapCount(std::trunc(x.GetEffectivePositionsCount() + 0.5), 0, kMaxBitmapSide);
        ringDepth = std::min(CapCount(std::trunc(x.GetVisiblePositionsCount() + 0.5), 0, kMaxBitmapSide), bitmapDepth);
    }
    const auto oriented = [this](int timeExtent, int depth) {
        return m_orientation == 1 ? Core::C2DSize(depth, timeExtent) : Core::C2DSize(timeExtent, depth);
    };
    const Core::C2DSize wantedBitmap = oriented(time, bitmapDepth);
    const Core::C2DSize held = m_bitmap ? m_bitmap->GetSize() : Core::C2DSize();
    if (held != wantedBitmap) {
        std::unique_ptr<Graphics::CDIBBitmap> bitmap = MakeBitmap(wantedBitmap);
        if (bitmap) {
            bitmap->Clear();
            // The recorded picture is kept, rescaled.
            if (m_bitmap) {
                std::unique_ptr<Graphics::IDrawSurface> pen(bitmap->CreateDrawSurface());
                if (pen)
                    Graphics::DrawBitmapScaled(*pen, *m_bitmap, Core::C2DRectangle(Core::C2DPoint(), held),
                                               Core::C2DRectangle(Core::C2DPoint(), wantedBitmap), Graphics::kExtendPad,
                                               1.0, true);
            }
        }
        const int oldTime = TimeExtent(held);
        // Keeps the write position at the same share of the ring: position 100 of 300 becomes 50
        // of 150. The product is taken in 64 bits so that it cannot overflow an int.
        if (oldTime > 0 && m_position >= 0)
            m_position = static_cast<int>(static_cast<long long>(m_position) * TimeExtent(wantedBitmap) / oldTime);
        m_bitmap = std::move(bitmap);
        const std::vector<std::pair<double, double>> old = m_history;
        m_history.assign(m_bitmap ? CurveExtent(wantedBitmap) : 0, {0.0, 0.0});
        // With no earlier samples there is nothing to fade from, so the clock and the position
        // start afresh with the new bitmap.
        if (old.empty()) {
            Reset();
        } else {
            // Only the newest slot is read before the next column overwrites the other.
            const std::size_t count = old.size();
            for (std::size_t k = 0; k < m_history.size(); ++k) {
                // Linear resampling of the newest snapshot. Going from 4 samples to 8, k = 3 gives
                // s = 1.5 and so the middle of old samples 1 and 2; k = 7 gives s = 3.5, where
                // next is clamped to 3 and the last sample is repeated.
                const double s = static_cast<double>(k) * count / m_history.size();
                const std::size_t j = std::min(static_cast<std::size_t>(s), count - 1);
                const std::size_t next = std::min(j + 1, count - 1);
                const double a = m_newest == 0 ? old[j].first : old[j].second;
                const double b = m_newest == 0 ? old[next].first : old[next].second;
                (m_newest == 0 ? m_history[k].first : m_history[k].second) = a + (b - a) * (s - j);
            }
        }
    }
    m_ringSize = oriented(time, ringDepth);
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
    if (!m_running)
        return;
    UpdateGeometry();
    if (m_ringSize.width <= 1 || m_ringSize.height <= 1 || m_duration <= 0)
        return;
    WriteColumns();
    Invalidate();
}

// Samples the curve once and fills every column due since the last write: the last one with the
// snapshot itself, those before it with blends from the previous snapshot.
void CGUICurveOverTimeColorMapDrawer::WriteColumns()
{
    CPixelWords pixels(m_bitmap.get());
    if (pixels.IsEmpty())
        return;
    // The loops below index pixels and history directly, so the extents are held to what both
    // really contain.
    const int length = std::min(TimeExtent(m_ringSize), m_orientation == 1 ? pixels.GetHeight() : pixels.GetWidth());
    const int depth = std::min({CurveExtent(m_ringSize), m_orientation == 1 ? pixels.GetWidth() : pixels.GetHeight(),
                                static_cast<int>(m_history.size())});
    if (length <= 1 || depth <= 1)
        return;
    if (m_position < 0 || m_position >= length)
        m_position = 0;
    const double elapsed = m_stopwatch.GetElapsedMilliseconds();
    // Columns due: rounded per tick, the remainder carried in the accounted time.
    const double due = std::trunc((elapsed - m_accounted) / m_duration * length + 0.5);
    if (due > length) {
        // A gap longer than the whole ring (the timers stopped while the window was closed): every column is
        // stale, and catching up column by column would only freeze the thread.
        Reset();
        return;
    }
    const int columns = due > 0 ? static_cast<int>(due) : 0;
    const int end = m_position + columns;
    m_accounted += static_cast<double>(m_duration) * columns / length;
    // Leaves before the slots are swapped, so that the snapshot to fade from survives a tick with
    // no column due; the division by end - m_position below also relies on this.
    if (end % length == m_position)
        return;
    // The two halves of each history pair take turns: the former newest becomes the older one and
    // the other is overwritten.
    m_newest ^= 1;
    const auto newest = [this](int k) -> double& { return m_newest == 0 ? m_history[k].first : m_history[k].second; };
    const auto older = [this](int k) { return m_newest == 0 ? m_history[k].second : m_history[k].first; };
    const auto put = [&](int index, int k, double value) {
        Core::CColor color;
        // Time runs down the rows in orientation 1 and across the columns otherwise, where the
        // curve's start lies at the bottom and so k is mirrored.
        m_colors.GetColorAt(value, color);
        (m_orientation == 1 ? pixels.At(k, index) : pixels.At(index, depth - 1 - k)) = PremultipliedPixel(color, 255);
    };
    const double dx = 1.0 / (depth - 1);
    double x = 0;
    for (int k = 0; k < depth; ++k, x += dx) {
        newest(k) = m_binding.GetYPositionAt(x, true);
        put(end % length, k, newest(k));
    }
    // Columns the timer skipped fade from the previous snapshot to this one.
    const double du = 1.0 / (end - m_position);
    // From position 4 to end 7, columns 5 and 6 get one third and two thirds of the change, and
    // column 7 already holds the full snapshot.
    double u = du;
    for (int j = m_position + 1; j < end; ++j, u += du)
        for (int k = 0; k < depth; ++k)
            put(j % length, k, older(k) + (newest(k) - older(k)) * u);
    m_position = end % length;
}

// Shows the ring in time order: columns 0 to m_position end at the right edge (the bottom in
// orientation 1), and the older ones after m_position fill the space before them.
void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    UpdateGeometry();
    const int length = TimeExtent(m_ringSize);
    const int depth = CurveExtent(m_ringSize);
    if (m_position < 0 || !m_bitmap || length < 1 || depth < 1)
        return;
    const int pos = std::min(m_position, length - 1);
    Core::C2DSize size;
    GetSize(size);
    const auto part = [&](const Core::C2DRectangle& source, const Core::C2DRectangle& destination) {
        Graphics::DrawBitmapScaled(surface, *m_bitmap, source, destination, Graphics::kExtendPad, m_opacity, true);
    };
    const int older = length - pos - 1;
    if (m_orientation == 1) {
        const int a = TruncToInt(static_cast<double>(size.height) / length * (pos + 1) + 0.5);
        part(Core::C2DRectangle(0, 0, depth, pos + 1), Core::C2DRectangle(0, size.height - a, size.width, a));
        if (older > 0)
            part(Core::C2DRectangle(0, pos + 1, depth, older), Core::C2DRectangle(0, 0, size.width, size.height - a));
    } else {
        // For a width of 400, 200 columns and pos 49, a is 100: the first 50 columns take the
        // rightmost 100 pixels and the other 150 the 300 to their left. Both parts share this
        // rounded edge, so they neither overlap nor leave a gap.
        const int a = TruncToInt(static_cast<double>(size.width) / length * (pos + 1) + 0.5);
        part(Core::C2DRectangle(0, 0, pos + 1, depth), Core::C2DRectangle(size.width - a, 0, a, size.height));
        if (older > 0)
            part(Core::C2DRectangle(pos + 1, 0, older, depth), Core::C2DRectangle(0, 0, size.width - a, size.height));
    }
}

// The drawer's constructor already uses m_binding, so m_binding has to be declared ahead of
// m_drawer.
CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider* timers,
                                                     const Objects::TIConstCaptureCurve* curve,
                                                     const System::IPerformanceCounter* clock)
    : m_binding(curve), m_drawer(m_binding, clock), m_timers(timers)
{
    SetMouseSensitive(false);
    ConnectGraphics();
    SetRefreshPeriod(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
    // The timer is stopped first because its command points at m_drawer. A set m_tick implies that
    // m_timers is not null, as only a successful StartTimer sets it.
    if (m_tick != nullptr)
        m_timers->StopTimer(m_tick, true);
    DisconnectGraphics();
}

void CGUICurveOverTimeColorMap::SetRefreshPeriod(int milliseconds)
{
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    if (m_tick != nullptr)
        m_timers->StopTimer(m_tick, true);
    m_tick = nullptr;
    if (m_timers == nullptr)
        return;
    auto tick = std::make_unique<Core::TCommand<CGUICurveOverTimeColorMapDrawer>>(
        &m_drawer, &CGUICurveOverTimeColorMapDrawer::Tick);
    // The command leaves the unique_ptr only once the timer has started; if the start is refused,
    // it is destroyed here and m_tick stays null.
    if (m_timers->StartTimer(milliseconds, tick.get()))
        m_tick = tick.release();
}

} // namespace Tessik::DataModel::GUIWidgets
