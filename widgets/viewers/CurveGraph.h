// The curve graph: a model curve sampled along its X axis and drawn against its Y axis as a polyline, bars
// or a filled area, horizontally or vertically. It is the widget the analyser's spectra are drawn on, so a
// paint evaluates the curve only along the part of the X axis that the clip shows.
#pragma once

#include "gui/LightWidget.h"
#include "widgets/viewers/CurveGraphSpans.h"
#include "widgets/viewers/CurveViewer.h"
#include "widgets/viewers/PlotDrawers.h"

namespace Tessik::DataModel::GUIWidgets {

class CCurveGraphics : public CLineGraphicsBase
{
public:
    enum EGraphStyle
    {
        kCurve = 0,
        kBarGraph = 1,
        kFilled = 2
    };

    // The binding must outlive the drawer.
    explicit CCurveGraphics(Controls::ICurveViewer& binding);
    ~CCurveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) const override;

    // Samples per pixel along a continuous X axis; redraws on a change.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;

private:
    // The samples along the X axis: their count and the distance in pixels from one to the next.
    struct CSampling
    {
        int count = 0;
        double step = 0;
        int length = 0;
        int breadth = 0;
        bool operator==(const CSampling&) const = default;
    };

    bool GetSampling(CSampling& sampling) const;
    // The curve's height in pixels at a distance along the X axis.
    double HeightAt(double distance, const CSampling& sampling) const;
    double OriginHeight(const CSampling& sampling) const;
    void DrawCurve(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end, bool filled);
    void DrawBarGraph(Graphics::IDrawSurface& surface, const CSampling& sampling, double start, double end);
    // The X value of every sample, or null when the binding's mapping cannot be kept (each run of samples
    // then works its values out again); the X values of the edges of the samples' columns beside them.
    const double* SampleValues(const Controls::CCurveViewer& binding, const CSampling& sampling);
    const double* SampleEdges() const { return m_sampleEdges.data(); }
    // The distance along the axis of every sample, kept for the sampling.
    const std::vector<double>& SampleDistances(const CSampling& sampling);
    // The curve's height at every sample, and where the line closes when the samples fall short of the
    // last pixel.
    void SampleHeights(const CSampling& sampling, std::vector<double>& heights);
    // The heights of count samples from one at the given distance along the axis, whose X values (and
    // those of their columns' count + 1 edges) are given or worked out here, and the height of the curve's
    // end. Each height is the highest the curve reaches over its column, so that a peak narrower than a
    // column keeps its level.
    void SampleRun(const Controls::CCurveViewer* binding, const double* values, const double* edges, int count,
                   double distance, const CSampling& sampling, double* heights);
    double EndHeight(const CSampling& sampling) const;
    // A changed curve is sampled whole at once, and only the stretch of the line whose drawing changes
    // is repainted; a paint before the next change draws those very samples.
    void OnCurveChanged();
    double MiterReach() const;
    void InvalidateChanges(const CSampling& sampling);

    Controls::ICurveViewer& m_binding;
    // The binding as the viewer that can answer a run of samples at once, when it is one.
    const Controls::CCurveViewer* const m_viewer;
    float m_sampleRate = 1.0f;
    // Reused from paint to paint.
    std::vector<CPlotPoint> m_points;
    std::vector<double> m_runHeights;
    std::vector<double> m_runValues;
    std::vector<double> m_runEdges;
    CColumnSpanStroker m_spans;
    // The X axis turns positions into values with a power on a logarithmic axis: the values at the sample
    // positions are kept, keyed on the sampling and on all that the mapping reads.
    std::vector<double> m_sampleValues;
    std::vector<double> m_sampleEdges;
    Controls::CPositionMappingKey m_sampleKey;
    int m_sampleCount = 0;
    double m_sampleStep = 0;
    int m_sampleLength = 0;
    std::vector<double> m_distances;
    CSampling m_distancesSampling;
    // The heights of the last change, with the sampling they were taken at, and those before them.
    std::vector<double> m_heights;
    std::vector<double> m_lastHeights;
    CSampling m_heightsSampling;
    // The sampling whose samples were last found to stop short of the last pixel, or not.
    CSampling m_endSampling;
    bool m_endShort = false;
    // For the points of the last and the earlier heights: whether the ink around them enters the area, and
    // whether the line around them shows in it. Worked out as the last heights are compared, they serve
    // again for the same heights as the earlier ones at the next change, when the line and the sampling
    // stayed the same (m_inkLineWidth and m_inkSampling).
    std::vector<signed char> m_inkEnters[2];
    std::vector<signed char> m_lineShows[2];
    bool m_inkKnown = false;
    double m_inkLineWidth = 0;
    CSampling m_inkSampling;
    bool m_haveHeights = false;
    bool m_paintedSinceChange = false;
    Core::TCommand<CCurveGraphics> m_redraw{this, &CCurveGraphics::OnCurveChanged};
};

class CGUICurveViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveViewer(const Objects::TIConstCaptureCurve* curve = nullptr);
    ~CGUICurveViewer() override;

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CCurveGraphics& GetCurveGraphics() { return m_drawer; }

private:
    Controls::CCurveViewer m_binding;
    CCurveGraphics m_drawer;
};

} // namespace Tessik::DataModel::GUIWidgets
