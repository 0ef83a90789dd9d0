// The analyser's editor's main road: three 2048-bin spectra (spline lookup tables over a linear frequency
// range, shown on a log-frequency, dB scale) painted by the curve graph into an 800 x 400 graph over its
// grid, against plain cairo polylines of the same points stroked into the same image: what the sampling,
// the scale mappings and the grid cost per frame. Then the default skin's six curves (two channels'
// average, held peak and instant spectra: lines 2.5, 1 at half opacity and 1.5 wide) on its 560 x 360
// graph, against cairo stroking the same lines, and the column span stroker alone drawing them, afresh and
// from the coverage it kept. Items are frames.
#include "graphics/CairoDrawSurface.h"
#include "math/LUTFunction.h"
#include "widgets/viewers/CurveGraph.h"
#include "widgets/viewers/CurveGraphSpans.h"
#include "widgets/viewers/Grid.h"

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessik;
using namespace Tessik::DataModel;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr int kBins = 2048;
constexpr int kCurves = 3;

struct CLine
{
    double width;
    double opacity;
};
constexpr CLine kPlainLines[kCurves] = {{1, 1}, {1, 1}, {1, 1}};
constexpr CLine kSkinLines[] = {{2.5, 1}, {2.5, 1}, {1, 0.5}, {1, 0.5}, {1.5, 1}, {1.5, 1}};

using CSpectrum = Math::TLUTFunction<Math::CDoubleSplineTable>;

// A spectrum-like curve in dB: a falling slope with peaks, each curve a little apart.
CSpectrum* MakeSpectrum(int index)
{
    std::vector<double> bins(kBins);
    for (int i = 0; i < kBins; ++i)
        bins[i] = -30 - 25 * std::log10(1.0 + i) + 12 * std::sin(i * 0.05 + index) - 6 * index + (i % 97 == 0 ? 20 : 0);
    auto* spectrum = new CSpectrum(0, nullptr, 0, 22050);
    spectrum->GetTable().SetValues(bins.data(), kBins);
    return spectrum;
}

struct CSpectrumGraph
{
    template <std::size_t N>
    explicit CSpectrumGraph(const CLine (&curveLines)[N], int graphWidth = kWidth, int graphHeight = kHeight)
        : width(graphWidth), height(graphHeight)
    {
        for (std::size_t k = 0; k < N; ++k) {
            const int i = static_cast<int>(k);
            curves.push_back(std::make_unique<Objects::CCaptureCurve>(MakeSpectrum(i), true));
            curves.back()->GetWritableInfo().SetXInfo(Objects::CParamInfo(2, 20, 22000, 1000));
            curves.back()->GetWritableInfo().SetYInfo(Objects::CParamInfo(2, -120, 0, -120));
            bindings.push_back(std::make_unique<Controls::CCurveViewer>(curves.back().get()));
            bindings.back()->GetXAxisConfig().SetLogScale(true);
            drawers.push_back(std::make_unique<GUIWidgets::CCurveGraphics>(*bindings.back()));
            drawers.back()->SetSize(Core::C2DSize(width, height));
            drawers.back()->SetAntiAlias(true);
            drawers.back()->SetColor(Core::CColor(60 + 30 * i, 200, 120));
            drawers.back()->SetLineWidth(curveLines[k].width);
            drawers.back()->SetOpacity(curveLines[k].opacity);
            lines.push_back(curveLines[k]);
        }
        // The grid over scales of its own on the same parameters: 11 positions across, 13 (10 dB) up.
        xScale.SetParamInfo(&curves[0]->GetInfo().GetXInfo());
        xScale.SetLogScale(true);
        xScale.SetPositionsCount(11);
        yScale.SetParamInfo(&curves[0]->GetInfo().GetYInfo());
        yScale.SetPositionsCount(13);
        grid.SetXSubdivCount(4);
        grid.SetColor(Core::CColor(70, 70, 80));
        grid.SetSubdivColor(Core::CColor(40, 40, 48));
        grid.SetOriginColor(Core::CColor(120, 120, 130));
        grid.SetSize(Core::C2DSize(width, height));
    }

    int width;
    int height;
    std::vector<CLine> lines;

    std::vector<std::unique_ptr<Objects::CCaptureCurve>> curves;
    std::vector<std::unique_ptr<Controls::CCurveViewer>> bindings;
    std::vector<std::unique_ptr<GUIWidgets::CCurveGraphics>> drawers;
    Controls::CParamViewerConfig xScale;
    Controls::CParamViewerConfig yScale;
    GUIWidgets::CGridGraphics grid{xScale, yScale};
};

// The curves over the grid, or alone; the spectra stand still, so that every frame works the lines'
// coverage out as a changing spectrum would.
void DrawGraph(benchmark::State& state, CSpectrumGraph& graph, bool withGrid)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, graph.width, graph.height);
    cairo_t* context = cairo_create(image);
    Graphics::CairoDrawSurface surface(context);
    cairo_destroy(context);
    for (auto _ : state) {
        GUIWidgets::CColumnSpanStroker::ForgetCoverage();
        surface.GetSource().SetRGB(0, 0, 0);
        surface.Paint();
        if (withGrid) {
            surface.SaveState();
            graph.grid.Draw(surface);
            surface.RestoreState();
        }
        for (const auto& drawer : graph.drawers) {
            surface.SaveState();
            drawer->Draw(surface);
            surface.RestoreState();
        }
        surface.Flush();
    }
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations());
}

// The curves' heights in pixels, sampled once: one a pixel column.
std::vector<std::vector<double>> SampleHeights(CSpectrumGraph& graph)
{
    const int width = graph.width, height = graph.height;
    std::vector<std::vector<double>> heights(graph.lines.size(), std::vector<double>(width));
    for (std::size_t i = 0; i < graph.lines.size(); ++i)
        for (int x = 0; x < width; ++x)
            heights[i][x] = graph.bindings[i]->GetYPositionAt(x / (width - 1.0), false) * (height - 1);
    return heights;
}

// The same points, sampled once before the loop, as plain polylines stroked by cairo.
void StrokeWithCairo(benchmark::State& state, CSpectrumGraph& graph)
{
    const int width = graph.width, height = graph.height;
    const std::vector<std::vector<double>> heights = SampleHeights(graph);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(image);
    for (auto _ : state) {
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        cairo_set_antialias(context, CAIRO_ANTIALIAS_BEST);
        for (std::size_t i = 0; i < graph.lines.size(); ++i) {
            cairo_set_line_width(context, graph.lines[i].width);
            cairo_set_source_rgba(context, (60 + 30 * i) / 255.0, 200 / 255.0, 120 / 255.0, graph.lines[i].opacity);
            cairo_new_path(context);
            for (int x = 0; x < width; ++x)
                cairo_line_to(context, x + 0.5, height - heights[i][x] - 0.5);
            cairo_stroke(context);
        }
        cairo_surface_flush(image);
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations());
}

void BM_SpectrumGraph(benchmark::State& state)
{
    CSpectrumGraph graph(kPlainLines);
    DrawGraph(state, graph, true);
}
BENCHMARK(BM_SpectrumGraph)->Unit(benchmark::kMillisecond);

void BM_SpectrumGraph_Reference(benchmark::State& state)
{
    CSpectrumGraph graph(kPlainLines);
    StrokeWithCairo(state, graph);
}
BENCHMARK(BM_SpectrumGraph_Reference)->Unit(benchmark::kMillisecond);

void BM_SkinCurves(benchmark::State& state)
{
    CSpectrumGraph graph(kSkinLines, 560, 360);
    DrawGraph(state, graph, false);
}
BENCHMARK(BM_SkinCurves)->Unit(benchmark::kMillisecond);

void BM_SkinCurves_Reference(benchmark::State& state)
{
    CSpectrumGraph graph(kSkinLines, 560, 360);
    StrokeWithCairo(state, graph);
}
BENCHMARK(BM_SkinCurves_Reference)->Unit(benchmark::kMillisecond);

// The same points stroked by the column spans alone: the part of a frame that is the lines' pixels. Each
// frame works every line's coverage out afresh, or (kept) blends the coverage of the frame before.
void SkinCurveSpans(benchmark::State& state, bool kept)
{
    CSpectrumGraph graph(kSkinLines, 560, 360);
    const int width = graph.width, height = graph.height;
    const std::vector<std::vector<double>> heights = SampleHeights(graph);
    std::vector<std::vector<GUIWidgets::CPlotPoint>> points(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        for (int x = 0; x < width; ++x)
            points[i].push_back({x + 0.5, height - heights[i][x] - 0.5});
    GUIWidgets::CColumnSpanStroker stroker;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(image);
    Graphics::CairoDrawSurface surface(context);
    bool drawn = true;
    for (auto _ : state) {
        if (!kept)
            GUIWidgets::CColumnSpanStroker::ForgetCoverage();
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        for (std::size_t i = 0; i < graph.lines.size(); ++i) {
            cairo_set_line_width(context, graph.lines[i].width);
            cairo_set_source_rgba(context, (60 + 30 * i) / 255.0, 200 / 255.0, 120 / 255.0, graph.lines[i].opacity);
            drawn = stroker.Stroke(surface, points[i]) && drawn;
        }
        cairo_surface_flush(image);
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    if (!drawn)
        state.SkipWithError("the spans left a line to cairo");
    state.SetItemsProcessed(state.iterations());
}

void BM_SkinCurveSpans(benchmark::State& state)
{
    SkinCurveSpans(state, false);
}
BENCHMARK(BM_SkinCurveSpans)->Unit(benchmark::kMicrosecond);

void BM_SkinCurveSpans_Kept(benchmark::State& state)
{
    SkinCurveSpans(state, true);
}
BENCHMARK(BM_SkinCurveSpans_Kept)->Unit(benchmark::kMicrosecond);

} // namespace
