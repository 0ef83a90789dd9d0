// The curve graph's column spans against cairo's own stroke of the same drawer: the same picture within
// antialiasing noise, the clip and the target's offset kept, and every state the spans cannot draw left
// to cairo.
#include "PlotFixture.h"

#include "widgets/viewers/CurveGraph.h"
#include "widgets/viewers/CurveGraphSpans.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessik;
using DataModel::GUIWidgets::CColumnSpanStroker;
using DataModel::GUIWidgets::CCurveGraphics;
using DataModel::GUIWidgets::CGUICurveViewer;
using DataModel::GUIWidgets::CPlotPoint;

namespace {

constexpr int kSpanWidth = 160;
constexpr int kSpanHeight = 80;

struct SpanGraph
{
    explicit SpanGraph(std::function<double(double)> f) : model(std::move(f)), widget(&model.curve)
    {
        Graphics().SetSize(Core::C2DSize(kSpanWidth, kSpanHeight));
        Graphics().SetAntiAlias(true);
        Graphics().SetColor(Core::CColor(60, 200, 120));
    }
    CCurveGraphics& Graphics() { return widget.GetCurveGraphics(); }

    // Through cairo's stroke: a recording surface is no image, so the drawer strokes its path, and the
    // recording is then painted into the image.
    void DrawThroughCairo(Tests::CImageSurface& image)
    {
        const cairo_rectangle_t extents{0, 0, kSpanWidth, kSpanHeight};
        cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        {
            cairo_t* context = cairo_create(recording);
            Graphics::CairoDrawSurface surface(context);
            cairo_destroy(context);
            Graphics().Draw(surface);
        }
        cairo_set_source_surface(image.Context(), recording, 0, 0);
        cairo_paint(image.Context());
        cairo_surface_destroy(recording);
    }

    PlotTest::CCurveModel model;
    CGUICurveViewer widget;
};

struct Difference
{
    unsigned largest = 0; // of one pixel's alpha
    double mean = 0;      // of the alpha over the pixels that either side inks
    double inkRatio = 0;  // the spans' ink over cairo's
};

Difference Compare(const Tests::CImageSurface& spans, const Tests::CImageSurface& cairo)
{
    Difference d;
    double sum = 0, inkSpans = 0, inkCairo = 0;
    int inked = 0;
    for (int y = 0; y < kSpanHeight; ++y)
        for (int x = 0; x < kSpanWidth; ++x) {
            const int a = static_cast<int>(spans.Alpha(x, y));
            const int b = static_cast<int>(cairo.Alpha(x, y));
            if (a == 0 && b == 0)
                continue;
            ++inked;
            d.largest = std::max(d.largest, static_cast<unsigned>(std::abs(a - b)));
            sum += std::abs(a - b);
            inkSpans += a;
            inkCairo += b;
        }
    d.mean = inked > 0 ? sum / inked : 0;
    d.inkRatio = inkCairo > 0 ? inkSpans / inkCairo : 0;
    return d;
}

} // namespace

TEST(CurveGraphSpansTest, SpansLookLikeCairosStroke)
{
    const struct
    {
        const char* name;
        std::function<double(double)> f;
        float rate;
        double opacity;
        // Steep stretches put a row's ink in one column where cairo shares it between two, and sharp tips
        // fill their column: there one pixel may differ by most of a step, and the mean with it.
        unsigned largest;
        double mean;
    } cases[] = {
        {"flat", [](double) { return 0.3371; }, 1.0f, 1.0, 8, 5},
        {"diagonal", [](double x) { return x; }, 1.0f, 1.0, 40, 20},
        {"sine", [](double x) { return 0.5 + 0.4 * std::sin(x * 17); }, 1.0f, 1.0, 90, 40},
        {"peaks", [](double x) { return 0.2 + 0.6 * std::pow(std::fabs(std::sin(x * 40)), 12); }, 1.0f, 1.0, 210, 60},
        {"noise", [](double x) { return 0.5 + 0.3 * std::sin(x * 900) * std::sin(x * 37); }, 1.0f, 1.0, 210, 60},
        {"sparse", [](double x) { return 0.5 + 0.4 * std::sin(x * 9); }, 0.25f, 1.0, 60, 40},
        {"dense", [](double x) { return 0.5 + 0.4 * std::sin(x * 60); }, 4.0f, 1.0, 210, 60},
        {"half opaque", [](double x) { return 0.5 + 0.4 * std::sin(x * 17); }, 1.0f, 0.5, 50, 20},
    };
    for (const auto& c : cases) {
        SpanGraph graph(c.f);
        graph.Graphics().SetSampleRate(c.rate);
        graph.Graphics().SetOpacity(c.opacity);
        Tests::CImageSurface spans(kSpanWidth, kSpanHeight);
        Tests::CImageSurface cairo(kSpanWidth, kSpanHeight);
        graph.Graphics().Draw(*spans.surface);
        graph.DrawThroughCairo(cairo);
        PlotTest::SavePng(spans, std::string("spans-") + c.name);
        PlotTest::SavePng(cairo, std::string("cairo-") + c.name);

        const Difference d = Compare(spans, cairo);
        EXPECT_LE(d.largest, c.largest) << c.name;
        EXPECT_LT(d.mean, c.mean) << c.name;
        EXPECT_NEAR(d.inkRatio, 1.0, 0.12) << c.name;
        // Premultiplied: no channel above the alpha, and the colour's own hue.
        for (int y = 0; y < kSpanHeight; ++y)
            for (int x = 0; x < kSpanWidth; ++x) {
                const unsigned a = spans.Alpha(x, y);
                ASSERT_LE(spans.Green(x, y), a) << c.name << " " << x << "," << y;
                ASSERT_LE(spans.Red(x, y), spans.Green(x, y)) << c.name << " " << x << "," << y;
                if (c.opacity < 1) {
                    ASSERT_LE(a, 129u) << c.name;
                }
            }
    }
}

namespace {

// The curve drawn by the spans and by cairo at the width (and the sample rate, when one is given), compared.
Difference SpansAgainstCairo(const std::function<double(double)>& f, double width, float rate = 0)
{
    SpanGraph graph(f);
    if (rate > 0)
        graph.Graphics().SetSampleRate(rate);
    graph.Graphics().SetLineWidth(width);
    Tests::CImageSurface spans(kSpanWidth, kSpanHeight);
    Tests::CImageSurface cairo(kSpanWidth, kSpanHeight);
    graph.Graphics().Draw(*spans.surface);
    graph.DrawThroughCairo(cairo);
    return Compare(spans, cairo);
}

} // namespace

// Wide lines follow their outline: nearly cairo's own pixels, tips and bends included.
TEST(CurveGraphSpansTest, WideLinesMatchCairosStroke)
{
    const struct
    {
        const char* name;
        std::function<double(double)> f;
    } curves[] = {
        {"flat", [](double) { return 0.3371; }},
        {"diagonal", [](double x) { return x; }},
        {"sine", [](double x) { return 0.5 + 0.4 * std::sin(x * 17); }},
        {"peaks", [](double x) { return 0.2 + 0.6 * std::pow(std::fabs(std::sin(x * 40)), 12); }},
        {"noise", [](double x) { return 0.5 + 0.3 * std::sin(x * 900) * std::sin(x * 37); }},
    };
    for (const double width : {1.5, 2.5, 6.0})
        for (const auto& c : curves) {
            const std::string name = std::string(c.name) + " " + std::to_string(width);
            const Difference d = SpansAgainstCairo(c.f, width);
            // Where a line much wider than the curve's wiggles folds over itself at an edge of its outline,
            // one pixel may count the fold twice.
            EXPECT_LE(d.largest, width > 4 ? 72u : 64u) << name;
            EXPECT_LT(d.mean, 1.5) << name;
            EXPECT_NEAR(d.inkRatio, 1.0, 0.01) << name;
        }
}

// Few points make long edges, each over many columns, and steps make edges along a column; their stretches
// and the miters' tips still land in their columns' cells.
TEST(CurveGraphSpansTest, WideLinesOverFewPointsMatchCairosStroke)
{
    const struct
    {
        const char* name;
        std::function<double(double)> f;
        float rate;
    } curves[] = {
        {"sparse sine", [](double x) { return 0.5 + 0.4 * std::sin(x * 17); }, 0.1f},
        {"sparse zigzag", [](double x) { return std::fmod(x * 7, 1.0) < 0.5 ? 0.15 : 0.85; }, 0.05f},
        {"steps", [](double x) { return std::floor(x * 6) / 6 + 0.05; }, 1.0f},
    };
    for (const double width : {2.5, 6.0, 12.0})
        for (const auto& c : curves) {
            const std::string name = std::string(c.name) + " " + std::to_string(width);
            const Difference d = SpansAgainstCairo(c.f, width, c.rate);
            // Long edges along the pixel grid share their pixels with cairo's sampling less evenly than the
            // curves above: a step or two along them.
            EXPECT_LE(d.largest, 72u) << name;
            EXPECT_LT(d.mean, 2.5) << name;
            EXPECT_NEAR(d.inkRatio, 1.0, 0.01) << name;
        }
}

TEST(CurveGraphSpansTest, TheClipAndTheTargetsOffsetHold)
{
    const auto f = [](double x) { return 0.5 + 0.45 * std::sin(x * 23); };
    // Thin lines and wide ones' outlines alike; the clip's rectangles need not share their rows.
    for (const double width : {1.0, 2.5}) {
        SCOPED_TRACE(width);
        SpanGraph graph(f);
        graph.Graphics().SetLineWidth(width);
        Tests::CImageSurface whole(kSpanWidth, kSpanHeight);
        graph.Graphics().Draw(*whole.surface);
        ASSERT_GT(whole.CountInk(), kSpanWidth);

        // Two rectangles of a partial repaint: inside them the pixels of the whole, outside nothing.
        {
            Tests::CImageSurface part(kSpanWidth, kSpanHeight);
            cairo_rectangle(part.Context(), 30, 10, 20, 50);
            cairo_rectangle(part.Context(), 100, 0, 7, 80);
            cairo_clip(part.Context());
            graph.Graphics().Draw(*part.surface);
            for (int y = 0; y < kSpanHeight; ++y)
                for (int x = 0; x < kSpanWidth; ++x) {
                    const bool inside = (x >= 30 && x < 50 && y >= 10 && y < 60) || (x >= 100 && x < 107);
                    ASSERT_EQ(part.Pixel(x, y), inside ? whole.Pixel(x, y) : 0u) << x << "," << y;
                }
        }
        // The widget placed at (13, 7) in its parent, and drawn inside a group of a partial repaint, whose
        // surface starts at the clip.
        {
            Tests::CImageSurface host(kSpanWidth + 20, kSpanHeight + 20);
            cairo_rectangle(host.Context(), 40, 20, 60, 40);
            cairo_clip(host.Context());
            cairo_translate(host.Context(), 13, 7);
            cairo_push_group(host.Context());
            graph.Graphics().Draw(*host.surface);
            cairo_pop_group_to_source(host.Context());
            cairo_paint(host.Context());
            for (int y = 0; y < kSpanHeight + 20; ++y)
                for (int x = 0; x < kSpanWidth + 20; ++x) {
                    const bool inside = x >= 40 && x < 100 && y >= 20 && y < 60;
                    ASSERT_EQ(host.Pixel(x, y), inside ? whole.Pixel(x - 13, y - 7) : 0u) << x << "," << y;
                }
        }
    }
}

// A steep line crosses a thin band of a partial repaint with its outline's edges reaching far above and
// below it in the same columns: the band holds the pixels of the whole, whatever the clip leaves out.
TEST(CurveGraphSpansTest, AThinBandAcrossASteepLineHoldsThePixelsOfTheWhole)
{
    const auto zigzag = [](double x) { return std::fmod(x * 7, 1.0) < 0.5 ? 0.15 : 0.85; };
    for (const double width : {1.0, 2.5, 6.0}) {
        SCOPED_TRACE(width);
        SpanGraph graph(zigzag);
        graph.Graphics().SetLineWidth(width);
        Tests::CImageSurface whole(kSpanWidth, kSpanHeight);
        graph.Graphics().Draw(*whole.surface);
        for (const int top : {10, 38, 65}) {
            SCOPED_TRACE(top);
            Tests::CImageSurface band(kSpanWidth, kSpanHeight);
            cairo_rectangle(band.Context(), 0, top, kSpanWidth, 3);
            cairo_clip(band.Context());
            graph.Graphics().Draw(*band.surface);
            int inked = 0;
            for (int y = 0; y < kSpanHeight; ++y)
                for (int x = 0; x < kSpanWidth; ++x) {
                    const bool inside = y >= top && y < top + 3;
                    ASSERT_EQ(band.Pixel(x, y), inside ? whole.Pixel(x, y) : 0u) << x << "," << y;
                    inked += band.Pixel(x, y) != 0 ? 1 : 0;
                }
            EXPECT_GT(inked, 10);
        }
    }
}

// A stroke like an earlier one, in its colour over other pixels, draws to the bit what it draws with
// nothing kept; one that differs from it in its points, clip, target or line is no repeat.
TEST(CurveGraphSpansTest, ARepeatedStrokeDrawsWhatAFreshOneDraws)
{
    struct CLine
    {
        std::vector<CPlotPoint> points;
        double width;
        cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
        int targetWidth = 64;
        double offset = 0;
        bool clipped = false;
    };
    // One point a column, as the graph samples, jagged enough to bend the wide outline.
    std::vector<CPlotPoint> curve;
    for (int x = 0; x < 60; ++x)
        curve.push_back({x + 0.5, 20 + 12 * std::sin(x * 0.7) + 5 * std::sin(x * 2.3)});
    const auto stroke = [](const CLine& line, Tests::CImageSurface& image, double shade) {
        cairo_t* context = image.Context();
        cairo_set_source_rgba(context, shade, 0.3, 1 - shade, 0.6);
        cairo_paint(context);
        cairo_surface_set_device_offset(image.image, line.offset, 0);
        if (line.clipped) {
            cairo_rectangle(context, 10, 4, 30, 30);
            cairo_rectangle(context, 45, 0, 9, 48);
            cairo_clip(context);
        }
        cairo_set_line_width(context, line.width);
        cairo_set_line_join(context, line.join);
        cairo_set_source_rgba(context, 1 - shade, shade, 0.5, 0.8);
        return CColumnSpanStroker().Stroke(*image.surface, line.points);
    };
    const struct
    {
        const char* name;
        std::function<void(CLine&)> change;
    } cases[] = {
        {"the same line", [](CLine&) {}},
        {"a point moved", [](CLine& l) { l.points[30].y += 0.3; }},
        {"a point fewer", [](CLine& l) { l.points.pop_back(); }},
        {"clipped", [](CLine& l) { l.clipped = true; }},
        {"the target moved", [](CLine& l) { l.offset = 3; }},
        {"a wider target", [](CLine& l) { l.targetWidth = 70; }},
        {"a wider line", [](CLine& l) { l.width += 0.25; }},
        {"bevelled", [](CLine& l) { l.join = CAIRO_LINE_JOIN_BEVEL; }},
    };
    for (const double width : {1.0, 2.5})
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + " " + std::to_string(width);
            const CLine first{curve, width};
            CLine second = first;
            c.change(second);
            CColumnSpanStroker::ForgetCoverage();
            Tests::CImageSurface before(first.targetWidth, 48);
            ASSERT_TRUE(stroke(first, before, 0.2)) << name;
            Tests::CImageSurface repeated(second.targetWidth, 48);
            ASSERT_TRUE(stroke(second, repeated, 0.7)) << name;
            CColumnSpanStroker::ForgetCoverage();
            Tests::CImageSurface fresh(second.targetWidth, 48);
            ASSERT_TRUE(stroke(second, fresh, 0.7)) << name;
            int differing = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < second.targetWidth; ++x)
                    differing += repeated.Pixel(x, y) != fresh.Pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0) << name;
        }
}

// A spike far past the rows, at heights whose last bit is worth more than a row, reaches every row of the
// columns it crosses: they are inked all the way from the line to the image's edge, and the columns away
// from it keep the very pixels that a spike to a nearer height leaves them.
TEST(CurveGraphSpansTest, ASpikeFarPastTheRowsInksItsColumnsAndNoOthers)
{
    const auto stroke = [](double spike) {
        std::vector<CPlotPoint> curve;
        for (int x = 0; x < 60; ++x)
            curve.push_back({x + 0.5, x == 30 ? spike : 24 + 8 * std::sin(x * 0.4)});
        auto image = std::make_unique<Tests::CImageSurface>(64, 48);
        cairo_set_line_width(image->Context(), 2.5);
        cairo_set_source_rgba(image->Context(), 0.9, 0.6, 0.2, 1);
        CColumnSpanStroker::ForgetCoverage();
        EXPECT_TRUE(CColumnSpanStroker().Stroke(*image->surface, curve)) << spike;
        return image;
    };
    for (const double spike : {-1e13, 1e13, -3e15}) {
        const auto far = stroke(spike);
        const auto near = stroke(spike > 0 ? 1e5 : -1e5);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (x < 26 || x > 34) {
                    ASSERT_EQ(far->Pixel(x, y), near->Pixel(x, y)) << spike << " at " << x << "," << y;
                }
            }
            // The line's own rows lie between 12 and 36.
            if (spike > 0 ? y > 36 : y < 12) {
                ASSERT_EQ(far->Alpha(30, y), 255u) << spike << " at " << y;
            }
        }
    }
}

TEST(CurveGraphSpansTest, WhatTheSpansCannotDrawIsLeftToCairo)
{
    const std::vector<CPlotPoint> line = {{0.5, 3.5}, {5.5, 6.5}, {9.5, 2.5}};
    const struct
    {
        const char* name;
        std::function<void(cairo_t*)> set;
        std::vector<CPlotPoint> points;
    } cases[] = {
        {"no antialiasing", [](cairo_t* c) { cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE); }, line},
        {"fast antialiasing", [](cairo_t* c) { cairo_set_antialias(c, CAIRO_ANTIALIAS_FAST); }, line},
        {"round joins",
         [](cairo_t* c) {
             cairo_set_line_width(c, 2);
             cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
         },
         line},
        {"square caps",
         [](cairo_t* c) {
             cairo_set_line_width(c, 2);
             cairo_set_line_cap(c, CAIRO_LINE_CAP_SQUARE);
         },
         line},
        {"very wide line", [](cairo_t* c) { cairo_set_line_width(c, 17); }, line},
        {"scaled past the widest", [](cairo_t* c) { cairo_scale(c, 20, 20); }, line},
        {"rotated", [](cairo_t* c) { cairo_rotate(c, 0.3); }, line},
        {"mirrored", [](cairo_t* c) { cairo_scale(c, -1, 1); }, line},
        {"unequal axes", [](cairo_t* c) { cairo_scale(c, 1, 0.5); }, line},
        {"dashed",
         [](cairo_t* c) {
             const double dash = 2;
             cairo_set_dash(c, &dash, 1, 0);
         },
         line},
        {"blend", [](cairo_t* c) { cairo_set_operator(c, CAIRO_OPERATOR_ADD); }, line},
        {"gradient",
         [](cairo_t* c) {
             cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 10, 0);
             cairo_set_source(c, p);
             cairo_pattern_destroy(p);
         },
         line},
        {"clip off the pixels",
         [](cairo_t* c) {
             cairo_rectangle(c, 0.5, 0, 5, 10);
             cairo_clip(c);
         },
         line},
        {"clip along a diagonal",
         [](cairo_t* c) {
             cairo_move_to(c, 0, 0);
             cairo_line_to(c, 10, 10);
             cairo_line_to(c, 0, 10);
             cairo_close_path(c);
             cairo_clip(c);
         },
         line},
        {"backwards", [](cairo_t*) {}, {{5.5, 3.5}, {2.5, 6.5}}},
        {"one point", [](cairo_t*) {}, {{5.5, 3.5}}},
    };
    for (const auto& c : cases) {
        Tests::CImageSurface image(10, 10);
        cairo_set_antialias(image.Context(), CAIRO_ANTIALIAS_BEST);
        cairo_set_source_rgb(image.Context(), 1, 1, 1);
        cairo_set_line_width(image.Context(), 1);
        c.set(image.Context());
        CColumnSpanStroker stroker;
        EXPECT_FALSE(stroker.Stroke(*image.surface, c.points)) << c.name;
        EXPECT_EQ(image.CountInk(), 0) << c.name;
    }
    // Nor a target other than an image with colours and alpha.
    cairo_surface_t* alphaOnly = cairo_image_surface_create(CAIRO_FORMAT_A8, 10, 10);
    cairo_t* context = cairo_create(alphaOnly);
    CColumnSpanStroker stroker;
    {
        Graphics::CairoDrawSurface surface(context);
        EXPECT_FALSE(stroker.Stroke(surface, line));
    }
    cairo_destroy(context);
    cairo_surface_destroy(alphaOnly);

    // The plain case it takes, for contrast.
    Tests::CImageSurface image(10, 10);
    cairo_set_source_rgb(image.Context(), 1, 1, 1);
    cairo_set_line_width(image.Context(), 1);
    EXPECT_TRUE(stroker.Stroke(*image.surface, line));
    EXPECT_GT(image.CountInk(), 10);
    // And a wide one with cairo's own caps and joins, mitred or bevelled.
    for (const cairo_line_join_t join : {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL}) {
        Tests::CImageSurface wide(10, 10);
        cairo_set_source_rgb(wide.Context(), 1, 1, 1);
        cairo_set_line_width(wide.Context(), 2.5);
        cairo_set_line_join(wide.Context(), join);
        EXPECT_TRUE(stroker.Stroke(*wide.surface, line));
        EXPECT_GT(wide.CountInk(), image.CountInk());
    }
}
