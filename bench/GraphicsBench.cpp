// A spectrum-like polyline of 2048 points stroked into an 800 x 400 image surface through the drawing
// surface, against the same drawing with plain cairo calls: the wrapper's cost per call. Text measured on the
// process's shared measuring surface (under its lock) against a caller's own surface.
#include "graphics/Bitmap.h"
#include "graphics/CairoDrawSurface.h"
#include "graphics/Font.h"
#include "graphics/TextMeasure.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Tessik::Graphics;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr int kPoints = 2048;

std::vector<double> Curve()
{
    std::vector<double> y(kPoints);
    // The values stay within 400 * (0.5 - 0.35 - 0.05) = 40 and 400 * 0.9 = 360, so the curve's
    // points never leave the image. The 0.9 radian term repeats about every 7 points and gives the
    // line its fine jitter.
    for (int i = 0; i < kPoints; ++i)
        y[i] = kHeight * (0.5 + 0.35 * std::sin(i * 0.013) * std::cos(i * 0.0021) + 0.05 * std::sin(i * 0.9));
    return y;
}

void BM_Polyline(benchmark::State& state)
{
    const std::vector<double> y = Curve();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* context = cairo_create(image);
    CairoDrawSurface surface(context);
    // Gives up this function's reference only. The loop still draws through the wrapper, which
    // therefore needs a reference of its own.
    cairo_destroy(context);
    for (auto _ : state) {
        surface.GetSource().SetRGB(0, 0, 0);
        surface.Paint();
        surface.GetSource().SetRGB(0.2, 0.8, 0.3);
        surface.GetSettings().SetLineWidth(1.5);
        IDrawPath& path = surface.GetPath();
        // Without this the points of earlier passes would stay in the path, and each pass would
        // stroke more than the last.
        path.Clear();
        path.MoveTo(0, y[0]);
        // The points spread over x = 0 to 799: a step is 799 / 2047, about 0.39 pixel, so two or
        // three points fall in each pixel column.
        for (int i = 1; i < kPoints; ++i)
            path.LineTo(i * (kWidth - 1.0) / (kPoints - 1), y[i]);
        surface.StrokePath();
        surface.Flush();
    }
    // The wrapper is destroyed only after this. A cairo context holds a reference to its target,
    // so the image lasts as long as the context does.
    cairo_surface_destroy(image);
    // One item is a whole polyline, not a point.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Polyline);

void BM_Polyline_Reference(benchmark::State& state)
{
    const std::vector<double> y = Curve();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* context = cairo_create(image);
    for (auto _ : state) {
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_paint(context);
        cairo_set_source_rgb(context, 0.2, 0.8, 0.3);
        cairo_set_line_width(context, 1.5);
        cairo_new_path(context);
        cairo_move_to(context, 0, y[0]);
        for (int i = 1; i < kPoints; ++i)
            cairo_line_to(context, i * (kWidth - 1.0) / (kPoints - 1), y[i]);
        // The preserving stroke leaves the path in the context, which is why each pass has to
        // begin with cairo_new_path.
        cairo_stroke_preserve(context);
        cairo_surface_flush(image);
    }
    cairo_destroy(context);
    cairo_surface_destroy(image);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Polyline_Reference);

CFont& MeasuringFont()
{
    // Built on the first call and then shared by both text benchmarks, which fetch it before their
    // loops so that its construction is not timed.
    static CFont font = [] {
        CFontDescription description;
        description.SetFaceName("DejaVu Sans");
        description.SetSize(13, kFontCharacterHeight);
        return CFont(description);
    }();
    return font;
}

void BM_MeasureText(benchmark::State& state)
{
    CFont& font = MeasuringFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureText("Frequency Range", &font, nullptr, 1.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureText);

void BM_MeasureText_Reference(benchmark::State& state)
{
    CFont& font = MeasuringFont();
    CDIBBitmap bitmap(Tessik::Core::C2DSize(2, 2));
    // Made once, outside the timing. It is declared after the bitmap and so is destroyed before
    // it.
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureText("Frequency Range", &font, surface.get(), 1.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasureText_Reference);

} // namespace
