// The curve graph's fast line: a polyline whose X only grows is, in every pixel column, a vertical span
// around the stretch of the curve that the column holds. Such spans are blended straight into the pixels of
// an image surface, which costs a fraction of stroking the same line with cairo.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessik::Graphics {
class IDrawSurface;
struct CStrokeTarget;
} // namespace Tessik::Graphics

namespace Tessik::DataModel::GUIWidgets {

struct CPlotPoint
{
    double x;
    double y;
};

class CColumnSpanStroker
{
public:
    // Thinner than this (in device pixels) the spans hold the look of a stroke; wider lines spread
    // sideways into the neighbouring columns, so their outline (the two sides of the line with cairo's
    // joins between the segments) is filled instead, each pixel by the area it covers.
    static constexpr double kMaxLineWidth = 1.25;
    // Wider lines are left to cairo: each piece of their outline would cover many columns.
    static constexpr double kMaxOutlineWidth = 16;

    CColumnSpanStroker();
    ~CColumnSpanStroker();
    CColumnSpanStroker(const CColumnSpanStroker&) = delete;
    CColumnSpanStroker& operator=(const CColumnSpanStroker&) = delete;

    // Strokes the points with the surface's source, line width and clip, as its StrokePath would. Answers
    // false, drawing nothing, when the surface asks for what the spans cannot draw (a target other than an
    // ARGB32 or RGB24 image, a rotation or a mirrored X, a dash, a blend other than over, a source other
    // than a colour, a clip off the pixel grid, no antialiasing or the fast one, round caps or joins on a
    // wide line, a very wide line, an X that goes back): the caller then strokes the path itself.
    // A stroke of the very points, line and clip that an earlier one drew (with any colour, into any image
    // of the same size) blends the coverage that one worked out, kept for a few of the latest strokes of
    // all strokers: a curve that did not change, or the same curve in another channel, costs its blend.
    bool Stroke(Graphics::IDrawSurface& surface, const std::vector<CPlotPoint>& points);

    // Forgets the coverage kept from earlier strokes, so that the next ones work theirs out.
    static void ForgetCoverage();

private:
    bool StrokeInto(const Graphics::CStrokeTarget& surface, const std::vector<CPlotPoint>& points);

    struct CColumn
    {
        double low;
        double high;
        double ink;
        double along;
    };
    struct CTarget;
    // What a stroke lays on the pixels: runs down a column, each of its pixels' covers (0 to 255) in turn.
    struct CRun
    {
        int x;
        int y;
        int count;
        std::uint32_t offset;
    };
    struct CCoverage
    {
        static constexpr std::size_t kSpareCovers = 3;

        std::vector<CRun> runs;
        std::vector<std::uint8_t> covers;
        std::size_t used = 0;

        void Clear()
        {
            runs.clear();
            used = 0;
        }
        // Room for so many runs and covers in all.
        void Reserve(std::size_t runCount, std::size_t coverCount);
        // The covers of a new run, to be filled in.
        std::uint8_t* Add(int x, int y, int count);
        // Cuts the latest run to the rows [top, bottom) and leaves the rows without cover at its ends out,
        // and the run when none is left: the run, or null.
        const CRun* TrimLast(int top, int bottom);
    };
    struct CKept;
    static void Blend(const CTarget& target, const CCoverage& coverage);
    // The cells of a wide line's outline; the kept coverage's lock holds a set that all strokers share.
    struct COutlineCells;
    // A thin line's coverage, to be blended; a wide line's outline, blended as its coverage is worked out.
    void StrokeThin(const CTarget& target, double width, const std::vector<CPlotPoint>& points, CCoverage& out);
    void StrokeOutline(const CTarget& target, double width, const std::vector<CPlotPoint>& points, bool miter,
                       double miterLimit, COutlineCells& cells, CCoverage& out);
    // The outline's cells in the columns [first, last) and the clip's rows [rowMin, rowMax) to covers, blended.
    static void BlendOutlineCells(const CTarget& target, COutlineCells& cells, int first, int last, int rowMin,
                                  int rowMax, CCoverage& out);

    // A stroke's coverage when the kept ones are busy on another thread.
    CCoverage m_coverage;
    // The blend table of the latest source: a curve keeps its colour from stroke to stroke, so the table is
    // filled again only when the colour changes.
    struct CSource;
    std::unique_ptr<CSource> m_source;

    std::vector<CColumn> m_columns;
    // The outline's two sides, and the cells of its columns when the shared ones are busy.
    std::vector<CPlotPoint> m_left;
    std::vector<CPlotPoint> m_right;
    std::unique_ptr<COutlineCells> m_outline;
};

} // namespace Tessik::DataModel::GUIWidgets
