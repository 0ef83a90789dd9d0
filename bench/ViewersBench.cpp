// The analyser's editor's main road: three 2048-bin spectra (spline lookup tables over a linear frequency
// range, shown on a log-frequency, dB scale) painted by the curve graph into an 800 x 400 graph over its
// grid, against plain cairo polylines of the same points stroked into the same image: what the sampling,
// the scale mappings and the grid cost per frame. Items are frames.
#include "graphics/CairoDrawSurface.h"
#include "math/LUTFunction.h"
#include "widgets/viewers/CurveGraph.h"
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

using CSpectrum = Math::TLUTFunction<Math::CDoubleSplineTable>;

// A spectrum-like curve in dB: a falling slope with peaks, each curve a little apart.
CSpectrum* MakeSpectrum(int index)
{
    std::vector<double> bins(kBins);
    for (int i = 0; i < kBins; ++i)
        bins[i] = -30 - 25 * std::log10(1.0 + i) + 12 * std::sin(i * 0.05 + index) - 6 * index +
                  (i % 97 == 0 ? 20 : 0);
    auto* spectrum = new CSpectrum(0, nullptr, 0, 22050);
    spectrum->GetTable().SetValues(bins.data(), kBins);
    return spectrum;
}

struct CSpectrumGraph
{
    CSpectrumGraph()
    {
        for (int i = 0; i < kCurves; ++i) {
            curves.push_back(std::make_unique<Objects::CCaptureCurve>(MakeSpectrum(i), true));
            curves.back()->GetWritableInfo().SetXInfo(Objects::CParamInfo(2, 20, 22000, 1000));
            curves.back()->GetWritableInfo().SetYInfo(Objects::CParamInfo(2, -120, 0, -120));
            bindings.push_back(std::make_unique<Controls::CCurveViewer>(curves.back().get()));
            bindings.back()->GetXAxisConfig().SetLogScale(true);
            drawers.push_back(std::make_unique<GUIWidgets::CCurveGraphics>(*bindings.back()));
            drawers.back()->SetSize(Core::C2DSize(kWidth, kHeight));
            drawers.back()->SetAntiAlias(true);
            drawers.back()->SetColor(Core::CColor(60 + 70 * i, 200, 120));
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
        grid.SetSize(Core::C2DSize(kWidth, kHeight));
    }

    std::vector<std::unique_ptr<Objects::CCaptureCurve>> curves;
    std::vector<std::unique_ptr<Controls::CCurveViewer>> bindings;
    std::vector<std::unique_ptr<GUIWidgets::CCurveGraphics>> drawers;
    Controls::CParamViewerConfig xScale;
    Controls::CParamViewerConfig yScale;
    GUIWidgets::CGridGraphics grid{xScale, yScale};
};

void BM_SpectrumGraph(benchmark::State& state)
{
    CSpectrumGraph graph;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* context = cairo_create(image);
    Graphics::CairoDrawSurface surface(context);
    cairo_destroy(context);
    for (auto _ : state) {
        surface.GetSource().SetRGB(0, 0, 0);
        surface.Paint();
        surface.SaveState();
        graph.grid.Draw(surface);
        surface.RestoreState();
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
BENCHMARK(BM_SpectrumGraph)->Unit(benchmark::kMillisecond);

// The same points, sampled once before the loop, as three plain polylines without a grid.
void BM_SpectrumGraph_Reference(benchmark::State& state)
{
    CSpectrumGraph graph;
    std::vector<std::vector<double>> heights(kCurves, std::vector<double>(kWidth));
    for (int i = 0; i < kCurves; ++i)
        for (int x = 0; x < kWidth; ++x)
            heights[i][x] = graph.bindings[i]->GetYPositionAt(x / (kWidth - 1.0), false) * (kHeight - 1);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* context = cairo_create(image);
    for (auto _ : state) {
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        cairo_set_line_width(context, 1);
        cairo_set_antialias(context, CAIRO_ANTIALIAS_BEST);
        for (int i = 0; i < kCurves; ++i) {
            cairo_set_source_rgb(context, (60 + 70 * i) / 255.0, 200 / 255.0, 120 / 255.0);
            cairo_new_path(context);
            for (int x = 0; x < kWidth; ++x)
                cairo_line_to(context, x + 0.5, kHeight - heights[i][x] - 0.5);
            cairo_stroke(context);
        }
        cairo_surface_flush(image);
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumGraph_Reference)->Unit(benchmark::kMillisecond);

} // namespace
