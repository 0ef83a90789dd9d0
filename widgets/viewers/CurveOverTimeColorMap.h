// The curve-over-time colour map: the recent history of a model curve as a scrolling image, one column of
// pixels a snapshot (the curve's X axis along the column, its value as a colour). Snapshots are taken on a
// timer, at the speed that makes the image span a fixed duration, into a ring of columns drawn unrolled so
// that the newest stands at the leading edge.
#pragma once

#include "core/Color.h"
#include "core/Command.h"
#include "core/PreciseCPUWatch.h"
#include "core/TimerProvider.h"
#include "datamodel/2DGraphics.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/PlotDrawers.h"

#include <memory>
#include <utility>
#include <vector>

namespace Tessik::DataModel::GUIWidgets {

class CGUICurveOverTimeColorMapDrawer : public CColorMapGraphicsBase
{
public:
    // The binding (and the clock, when given) must outlive the drawer; without a clock the system's.
    explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& binding,
                                             const System::IPerformanceCounter* clock = nullptr);
    ~CGUICurveOverTimeColorMapDrawer() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }

    // 0: time along x, newest column at the right; 1: time along y, newest row at the bottom. Resets.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // The time the whole ring spans, in milliseconds. Resets.
    void SetDuration(int milliseconds);
    int GetDuration() const { return m_duration; }
    // Resuming resets: the picture starts empty and the clock from zero.
    void SetPaused(bool paused);
    bool IsPaused() const { return !m_running; }
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

    // Clears the history and restarts the clock.
    void Reset();
    // The timer's step: writes the columns that the elapsed time calls for.
    void Tick();

    // The ring index of the newest column, -1 before the first; the ring's length and depth; the image.
    int GetRingPosition() const { return m_position; }
    const Core::C2DSize& GetRingSize() const { return m_ringSize; }
    const Graphics::CDIBBitmap* GetBitmap() const { return m_bitmap.get(); }

private:
    void UpdateGeometry();
    void WriteColumns();
    int TimeExtent(const Core::C2DSize& size) const { return m_orientation == 1 ? size.height : size.width; }
    int CurveExtent(const Core::C2DSize& size) const { return m_orientation == 1 ? size.width : size.height; }

    Controls::ICurveViewer& m_binding;
    int m_orientation = 0;
    int m_duration = 5000;
    bool m_running = true;
    System::CPreciseCPUWatch m_stopwatch;
    double m_accounted = 0;
    int m_position = -1;
    std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
    Core::C2DSize m_ringSize;
    int m_newest = 0;
    // Per curve sample: the values of the newest column and of the one before it.
    std::vector<std::pair<double, double>> m_history;
};

class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
    // Ticks come from the timer provider (none without one); the clock is the system's unless given.
    CGUICurveOverTimeColorMap(System::ITimerProvider* timers, const Objects::TIConstCaptureCurve* curve = nullptr,
                              const System::IPerformanceCounter* clock = nullptr);
    ~CGUICurveOverTimeColorMap() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CGUICurveOverTimeColorMapDrawer& GetDrawer() { return m_drawer; }

private:
    void SetRefreshPeriod(int milliseconds);

    Controls::CCurveViewer m_binding;
    CGUICurveOverTimeColorMapDrawer m_drawer;
    System::ITimerProvider* m_timers;
    Core::ICommand* m_tick = nullptr;
    int m_period = 0;
};

} // namespace Tessik::DataModel::GUIWidgets
