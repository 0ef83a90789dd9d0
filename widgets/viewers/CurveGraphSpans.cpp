#include "widgets/viewers/CurveGraphSpans.h"

#include "graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <new>

namespace Tessik::DataModel::GUIWidgets {

namespace {

struct CPixelRect
{
    int x0, y0, x1, y1;

    bool operator==(const CPixelRect&) const = default;
};

// Settings in cairo's numbers, as the surface answers them.
constexpr int kAntialiasDefault = 0;
constexpr int kAntialiasGray = 2;
constexpr int kAntialiasGood = 5;
constexpr int kAntialiasBest = 6;
constexpr int kLineCapButt = 0;
constexpr int kLineJoinMiter = 0;
constexpr int kLineJoinRound = 1;

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
}

bool WholePixel(double v, int& out)
{
    const double r = std::round(v);
    if (std::fabs(v - r) > 1e-6 || std::fabs(r) > 1e9)
        return false;
    out = static_cast<int>(r);
    return true;
}

// The clip in target pixels, cut to the target's bounds; false when it is not a union of whole pixels.
bool ClipPixels(const Graphics::CStrokeTarget& surface, std::vector<CPixelRect>& rects)
{
    bool ok = surface.clipIsRectangles;
    const double scaleX = surface.scaleX, scaleY = surface.scaleY;
    const double offsetX = surface.offsetX, offsetY = surface.offsetY;
    for (std::size_t i = 0; ok && i < surface.clip.size(); ++i) {
        const Graphics::CDoubleRectangle& r = surface.clip[i];
        CPixelRect p{};
        ok = WholePixel(r.x * scaleX + offsetX, p.x0) && WholePixel(r.y * scaleY + offsetY, p.y0) &&
             WholePixel((r.x + r.width) * scaleX + offsetX, p.x1) &&
             WholePixel((r.y + r.height) * scaleY + offsetY, p.y1);
        p.x0 = std::max(p.x0, 0);
        p.y0 = std::max(p.y0, 0);
        p.x1 = std::min(p.x1, surface.width);
        p.y1 = std::min(p.y1, surface.height);
        if (ok && p.x0 < p.x1 && p.y0 < p.y1)
            rects.push_back(p);
    }
    return ok;
}

// floor(v), v held to [lo, hi] (whole numbers within an int; NaN counts as lo): a few instructions where
// plain SSE2 spells std::floor out at length.
inline int FloorHeld(double v, double lo, double hi)
{
    const double held = v >= lo ? std::min(v, hi) : lo;
    const int i = static_cast<int>(held);
    return i - (static_cast<double>(i) > held ? 1 : 0);
}

// ceil(v) likewise.
inline int CeilHeld(double v, double lo, double hi)
{
    const double held = v >= lo ? std::min(v, hi) : lo;
    const int i = static_cast<int>(held);
    return i + (static_cast<double>(i) < held ? 1 : 0);
}

inline double HalfSquare(double u)
{
    const double v = std::max(u, 0.0);
    return 0.5 * v * v;
}

// The source (premultiplied bytes) at each coverage step and what the pixel keeps under it, each channel in
// a 16-bit lane of one vector: blending a pixel is then a few vector steps, with the same rounding as a
// channel at a time (x * y + 128 and its sum with its high byte stay below 65536, and packing the lanes back
// to bytes holds each sum at 255).
struct CBlendTable
{
    struct alignas(16) CEntry
    {
        std::uint16_t source[4];
        std::uint16_t keep[4];
    };
    CEntry entries[256];

    // x * y / 255 in every 16-bit lane, rounded, for bytes x and y.
    static __m128i Product255(__m128i x, __m128i y)
    {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    }

    void Fill(std::uint32_t sa, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb)
    {
        // In the pixel's byte order (blue, green, red, alpha), then the alpha again for what is kept.
        const auto lane = [](std::uint32_t v) { return static_cast<short>(v); };
        const __m128i channels =
            _mm_setr_epi16(lane(sb), lane(sg), lane(sr), lane(sa), lane(sa), lane(sa), lane(sa), lane(sa));
        const __m128i keepLanes = _mm_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1);
        const __m128i keepFrom = _mm_setr_epi16(0, 0, 0, 0, 256, 256, 256, 256);
        for (int cover = 0; cover < 256; ++cover) {
            // x * cover / 255 rounded in every lane; what is kept is 255 less the alpha's.
            __m128i t = Product255(channels, _mm_set1_epi16(static_cast<short>(cover)));
            t = _mm_add_epi16(_mm_xor_si128(t, keepLanes), keepFrom);
            _mm_store_si128(reinterpret_cast<__m128i*>(&entries[cover]), t);
        }
    }

    static std::uint32_t Cover(double coverage)
    {
        return static_cast<std::uint32_t>(std::clamp(coverage, 0.0, 1.0) * 255 + 0.5);
    }

    // Cover of the magnitudes of both lanes, into the low two 32-bit lanes.
    static __m128i Covers(__m128d coverage)
    {
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), coverage);
        const __m128d held = _mm_min_pd(magnitude, _mm_set1_pd(1.0));
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(held, _mm_set1_pd(255.0)), _mm_set1_pd(0.5)));
    }

    // The source over the pixel at the cover (0 to 255). No cover keeps the pixel as it is and a whole
    // one of an opaque source replaces it, to the bit, without a branch that the edges' pixels would
    // mispredict.
    void Blend(std::uint32_t& pixel, std::uint32_t cover) const
    {
        const __m128i entry = _mm_load_si128(reinterpret_cast<const __m128i*>(&entries[cover]));
        const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
        const __m128i t = _mm_add_epi16(Product255(dst, _mm_unpackhi_epi64(entry, entry)), entry);
        pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(t, t)));
    }

    // Two pixels (one above the other) at their covers, in one vector.
    void Blend2(std::uint32_t& upper, std::uint32_t& lower, std::uint32_t coverUpper, std::uint32_t coverLower) const
    {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(&entries[coverUpper]));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(&entries[coverLower]));
        const __m128i pair =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(upper)), _mm_cvtsi32_si128(static_cast<int>(lower)));
        const __m128i dst = _mm_unpacklo_epi8(pair, _mm_setzero_si128());
        const __m128i sum = _mm_add_epi16(Product255(dst, _mm_unpackhi_epi64(a, b)), _mm_unpacklo_epi64(a, b));
        const __m128i t = _mm_packus_epi16(sum, _mm_setzero_si128());
        upper = static_cast<std::uint32_t>(_mm_cvtsi128_si32(t));
        lower = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(t, 4)));
    }
};

// The covers (0 to 255) of a column's rows from the changes of its cells, four rows at a time, clearing
// the cells: the covers of count rows and up to three more are written, as four at a time read them.
inline void CoversOf(float* cells, int count, std::uint8_t* covers)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    __m128 carry = _mm_setzero_ps();
    for (int i = 0; i < count; i += 4) {
        __m128 v = _mm_loadu_ps(cells + i);
        _mm_storeu_ps(cells + i, _mm_setzero_ps());
        // The sums from the column's top: within the four rows, then from the rows above.
        v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)));
        v = _mm_add_ps(v, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8)));
        v = _mm_add_ps(v, carry);
        carry = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        // The magnitude held at 1 (a NaN as 1 too), to bytes.
        const __m128 held = _mm_min_ps(_mm_and_ps(v, magnitude), one);
        const __m128i words = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(held, scale), half));
        const __m128i packed = _mm_packs_epi32(words, words);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
        std::memcpy(covers + i, &bytes, sizeof bytes);
    }
}

// The source over a run of a column's pixels, from the top's pixel down, each at its cover: two rows at a
// time, then the last one left. The rows' places are offsets from the top, so that none is formed past
// the image.
inline void BlendColumn(const CBlendTable& source, unsigned char* top, std::ptrdiff_t stride, const std::uint8_t* cover,
                        int count)
{
    const auto pixel = [top](std::ptrdiff_t at) -> std::uint32_t& {
        return *reinterpret_cast<std::uint32_t*>(top + at);
    };
    int i = 0;
    std::ptrdiff_t at = 0;
    for (; i + 1 < count; i += 2, at += 2 * stride)
        source.Blend2(pixel(at), pixel(at + stride), cover[i], cover[i + 1]);
    if (i < count)
        source.Blend(pixel(at), cover[i]);
}

} // namespace

// The image surface drawn into: user to target pixels (x' = a x + b, y' = c y + d), the clip's pixel
// rectangles, and the source in premultiplied bytes.
struct CColumnSpanStroker::CTarget
{
    double a, b, c, d;
    unsigned char* data;
    int stride;
    int width;
    int height;
    std::vector<CPixelRect> rects;
    int clipLeft;
    int clipRight;
    const CBlendTable* source;

    std::uint32_t& Pixel(int x, int y) const
    {
        return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
    }
};

// A stroke's coverage with all that it was worked out from: the points, the transform to the target's pixels,
// the line, the target's size and the clip's rectangles. The colour and the pixels underneath do not count.
struct CColumnSpanStroker::CKept
{
    struct CKey
    {
        double a, b, c, d;
        double width;
        // Joins and their miters shape only the outline of a wide line.
        int join;
        double miterLimit;
        int targetWidth;
        int targetHeight;
        std::vector<CPixelRect> rects;
        std::vector<CPlotPoint> points;

        // The rectangles and points are the other key's.
        bool Matches(const CKey& other, const std::vector<CPixelRect>& otherRects,
                     const std::vector<CPlotPoint>& otherPoints) const
        {
            return a == other.a && b == other.b && c == other.c && d == other.d && width == other.width &&
                   join == other.join && miterLimit == other.miterLimit && targetWidth == other.targetWidth &&
                   targetHeight == other.targetHeight && rects == otherRects && points.size() == otherPoints.size() &&
                   std::memcmp(points.data(), otherPoints.data(), points.size() * sizeof(CPlotPoint)) == 0;
        }
    };
    CKey key;
    CCoverage coverage;
    bool valid = false;
    std::uint64_t used = 0;

    // Shared by every stroker of the process, for as many strokes as the default skin makes a frame (two
    // channels of three curves) and a few more. The UI threads of several editors may stroke at once: one
    // that finds them busy works its coverage out alone.
    static constexpr std::size_t kCount = 8;
    static std::mutex s_mutex;
    static CKept s_all[kCount];
    static std::uint64_t s_uses;
    // The outline's cells, for the stroke that holds the kept coverage: all strokers on the UI threads
    // share them (they are large, and clear between strokes).
    static COutlineCells s_cells;
};

struct CColumnSpanStroker::CSource
{
    CBlendTable table;
    // The source's premultiplied bytes (alpha, red, green, blue from the high byte down).
    std::uint32_t bytes;
};

CColumnSpanStroker::CColumnSpanStroker() = default;
CColumnSpanStroker::~CColumnSpanStroker() = default;

std::mutex CColumnSpanStroker::CKept::s_mutex;
CColumnSpanStroker::CKept CColumnSpanStroker::CKept::s_all[CColumnSpanStroker::CKept::kCount];
std::uint64_t CColumnSpanStroker::CKept::s_uses = 0;

bool CColumnSpanStroker::Stroke(Graphics::IDrawSurface& surface, const std::vector<CPlotPoint>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x >= points[i - 1].x) || !std::isfinite(points[i].y))
            return false;
    if (points.size() < 2 || !std::isfinite(points.front().x) || !std::isfinite(points.back().x) ||
        !std::isfinite(points.front().y))
        return false;
    struct CPoints : Graphics::IPixelStroker
    {
        CPoints(CColumnSpanStroker& by, const std::vector<CPlotPoint>& line) : stroker(by), points(line) {}
        bool StrokePixels(const Graphics::CStrokeTarget& target) override { return stroker.StrokeInto(target, points); }

        CColumnSpanStroker& stroker;
        const std::vector<CPlotPoint>& points;
    } stroke(*this, points);
    return surface.StrokeIntoPixels(stroke);
}

bool CColumnSpanStroker::StrokeInto(const Graphics::CStrokeTarget& surface, const std::vector<CPlotPoint>& points)
{
    const int antialias = surface.antialias;
    if (antialias != kAntialiasDefault && antialias != kAntialiasGray && antialias != kAntialiasGood &&
        antialias != kAntialiasBest)
        return false;
    if (surface.blendMode != Graphics::kDrawOpOver || surface.dashCount != 0 || !surface.sourceIsColor)
        return false;
    const double red = surface.red, green = surface.green, blue = surface.blue, alpha = surface.alpha;

    // The same scale on both axes, X growing to the right.
    if (surface.xy != 0 || surface.yx != 0)
        return false;
    CTarget target{};
    target.a = surface.xx * surface.scaleX;
    target.b = surface.x0 * surface.scaleX + surface.offsetX;
    target.c = surface.yy * surface.scaleY;
    target.d = surface.y0 * surface.scaleY + surface.offsetY;
    if (!(target.a > 0) || !Near(std::fabs(target.c), target.a))
        return false;
    const double width = surface.lineWidth * target.a;
    if (!(width > 0) || width > kMaxOutlineWidth)
        return false;
    const bool wide = width > kMaxLineWidth;
    const int join = surface.lineJoin;
    if (wide && (surface.lineCap != kLineCapButt || join == kLineJoinRound))
        return false;

    target.width = surface.width;
    target.height = surface.height;
    try {
        if (!ClipPixels(surface, target.rects))
            return false;
        if (target.rects.empty())
            return true;
        target.clipLeft = target.width;
        target.clipRight = 0;
        for (const CPixelRect& r : target.rects) {
            target.clipLeft = std::min(target.clipLeft, r.x0);
            target.clipRight = std::max(target.clipRight, r.x1);
        }
        const auto byte = [](double v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        };
        const std::uint32_t sa = byte(alpha), sr = byte(red * alpha), sg = byte(green * alpha), sb = byte(blue * alpha);
        const std::uint32_t bytes = sa << 24 | sr << 16 | sg << 8 | sb;
        if (m_source == nullptr || m_source->bytes != bytes) {
            if (m_source == nullptr)
                m_source = std::make_unique<CSource>();
            m_source->table.Fill(sa, sr, sg, sb);
            m_source->bytes = bytes;
        }
        target.source = &m_source->table;
        target.data = surface.pixels;
        target.stride = surface.stride;

        const bool miter = join == kLineJoinMiter;
        const double miterLimit = surface.miterLimit;
        CKept::CKey key{
            target.a,     target.b,      target.c, target.d, width, wide ? join : -1, wide && miter ? miterLimit : 0.0,
            target.width, target.height, {},       {}};
        std::unique_lock<std::mutex> lock(CKept::s_mutex, std::try_to_lock);
        CCoverage* coverage = &m_coverage;
        CKept* kept = nullptr;
        if (lock.owns_lock()) {
            // The same stroke again, else the one used longest ago makes way.
            kept = &CKept::s_all[0];
            for (CKept& k : CKept::s_all) {
                if (k.valid && k.key.Matches(key, target.rects, points)) {
                    k.used = ++CKept::s_uses;
                    Blend(target, k.coverage);
                    return true;
                }
                if ((k.valid ? k.used : 0) < (kept->valid ? kept->used : 0))
                    kept = &k;
            }
            // Kept only once whole: a failure to copy the key leaves it out.
            kept->valid = false;
            kept->key = std::move(key);
            kept->key.rects = target.rects;
            kept->key.points = points;
            coverage = &kept->coverage;
        }
        coverage->Clear();
        // Both blend only once nothing is left to allocate: a stroke that fails draws nothing.
        if (wide) {
            COutlineCells* cells = &CKept::s_cells;
            if (!lock.owns_lock()) {
                if (m_outline == nullptr)
                    m_outline = std::make_unique<COutlineCells>();
                cells = m_outline.get();
            }
            StrokeOutline(target, width, points, miter, miterLimit, *cells, *coverage);
        } else {
            StrokeThin(target, width, points, *coverage);
            Blend(target, *coverage);
        }
        if (kept != nullptr) {
            kept->valid = true;
            kept->used = ++CKept::s_uses;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CColumnSpanStroker::ForgetCoverage()
{
    const std::lock_guard<std::mutex> lock(CKept::s_mutex);
    for (CKept& k : CKept::s_all)
        k.valid = false;
}

void CColumnSpanStroker::CCoverage::Reserve(std::size_t runCount, std::size_t coverCount)
{
    runs.reserve(runCount);
    if (covers.size() < coverCount + kSpareCovers)
        covers.resize(coverCount + kSpareCovers);
}

inline std::uint8_t* CColumnSpanStroker::CCoverage::Add(int x, int y, int count)
{
    const std::size_t offset = used;
    used += static_cast<std::size_t>(count);
    // Grown in steps, and never cut: the covers are written before they are read. The spare bytes past
    // the last take the outline's writes of four covers at a time.
    if (covers.size() < used + kSpareCovers)
        covers.resize(std::max(used + kSpareCovers, 2 * covers.size()));
    runs.push_back({x, y, count, static_cast<std::uint32_t>(offset)});
    return covers.data() + offset;
}

inline const CColumnSpanStroker::CRun* CColumnSpanStroker::CCoverage::TrimLast(int top, int bottom)
{
    CRun& run = runs.back();
    const std::uint8_t* cover = covers.data() + run.offset;
    int from = std::max(top - run.y, 0), to = std::min(bottom - run.y, run.count);
    while (to > from && cover[to - 1] == 0)
        --to;
    while (from < to && cover[from] == 0)
        ++from;
    if (from >= to) {
        used -= static_cast<std::size_t>(run.count);
        runs.pop_back();
        return nullptr;
    }
    used -= static_cast<std::size_t>(run.count - to);
    run.y += from;
    run.offset += static_cast<std::uint32_t>(from);
    run.count = to - from;
    return &run;
}

void CColumnSpanStroker::Blend(const CTarget& target, const CCoverage& coverage)
{
    const CBlendTable& source = *target.source;
    const std::ptrdiff_t stride = target.stride;
    for (const CRun& run : coverage.runs)
        BlendColumn(source,
                    target.data + static_cast<std::ptrdiff_t>(run.y) * stride + static_cast<std::ptrdiff_t>(run.x) * 4,
                    stride, coverage.covers.data() + run.offset, run.count);
}

void CColumnSpanStroker::StrokeThin(const CTarget& target, double width, const std::vector<CPlotPoint>& points,
                                    CCoverage& out)
{
    const double a = target.a, b = target.b, c = target.c, d = target.d;
    // The columns that the line and the clip share.
    const double left = a * points.front().x + b;
    const double right = a * points.back().x + b;
    const int first = std::max(target.clipLeft, static_cast<int>(std::clamp(std::floor(left), -1.0, 1e9)));
    const int last = std::min(target.clipRight, static_cast<int>(std::clamp(std::ceil(right), -1.0, 1e9)));
    if (first >= last)
        return;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    m_columns.assign(static_cast<std::size_t>(last - first), CColumn{kInf, -kInf, 0, 0});

    // Each column gathers the stretch of the line over it: its lowest and highest point, the ink that a
    // stroke of the width lays there (width times length) and how far along X it reaches.
    double x0 = left;
    double y0 = c * points.front().y + d;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double x1 = a * points[i].x + b;
        const double y1 = c * points[i].y + d;
        if (x1 >= first && x0 <= last) {
            const double dx = x1 - x0;
            if (dx <= 0) {
                const int k = FloorHeld(x0, first - 1, last) - first;
                if (k >= 0 && k < last - first) {
                    CColumn& column = m_columns[static_cast<std::size_t>(k)];
                    column.low = std::min({column.low, y0, y1});
                    column.high = std::max({column.high, y0, y1});
                    column.ink += width * std::fabs(y1 - y0);
                }
            } else {
                const double slope = (y1 - y0) / dx;
                // The length of the line over each unit of X: past 1e75 the root is the slope itself to
                // the last bit, and its square would near overflow.
                const double steep = std::fabs(slope);
                const double perAcross = width * (steep < 1e75 ? std::sqrt(1 + steep * steep) : steep);
                const int from = FloorHeld(x0, first, last);
                const int to = CeilHeld(x1, first, last);
                for (int k = from; k < to; ++k) {
                    const double xa = std::max(x0, static_cast<double>(k));
                    const double xb = std::min(x1, k + 1.0);
                    if (xb <= xa)
                        continue;
                    const double ya = y0 + slope * (xa - x0);
                    const double yb = y0 + slope * (xb - x0);
                    CColumn& column = m_columns[static_cast<std::size_t>(k - first)];
                    column.low = std::min({column.low, ya, yb});
                    column.high = std::max({column.high, ya, yb});
                    column.ink += perAcross * (xb - xa);
                    column.along += xb - xa;
                }
            }
        }
        x0 = x1;
        y0 = y1;
    }

    for (int k = first; k < last; ++k) {
        const CColumn& column = m_columns[static_cast<std::size_t>(k - first)];
        if (!(column.ink > 0))
            continue;
        // The column's ink spread as a flat line would lay it: the centre runs evenly from low to high,
        // with a band as thick as the line is across the X axis at that slope (up to that of 45 degrees,
        // so that a steep stretch does not bleed past its ends).
        double low = column.low;
        double span = column.high - low;
        if (span < 1e-4) {
            low -= 0.5e-4;
            span = 1e-4;
        }
        const double high = low + span;
        const double band = column.along > 0 ? std::clamp(column.ink / column.along, width, width * M_SQRT2) : width;
        const double scale = column.ink / (span * band);
        const double half = band / 2;
        const auto below = [&](double t) {
            return HalfSquare(t - low + half) - HalfSquare(t - high + half) - HalfSquare(t - low - half) +
                   HalfSquare(t - high - half);
        };
        const int top = FloorHeld(low - half, -1, target.height + 1);
        const int bottom = CeilHeld(high + half, -1, target.height + 1);
        // The rows wholly inside the band all along the column take the same ink, the band's share of it.
        const int evenFrom = CeilHeld(low + half, top, bottom);
        const int evenTo = FloorHeld(high - half, top, bottom);
        const auto evenCover = static_cast<std::uint8_t>(CBlendTable::Cover(scale * band));
        for (const CPixelRect& r : target.rects) {
            if (k < r.x0 || k >= r.x1)
                continue;
            const int y0i = std::max(r.y0, top);
            const int y1i = std::min(r.y1, bottom);
            if (y0i >= y1i)
                continue;
            std::uint8_t* cover = out.Add(k, y0i, y1i - y0i);
            double under = below(y0i);
            for (int y = y0i; y < y1i;) {
                if (y >= evenFrom && y < evenTo) {
                    const int to = std::min(evenTo, y1i);
                    std::fill(cover + (y - y0i), cover + (to - y0i), evenCover);
                    y = to;
                    under = below(y);
                    continue;
                }
                const double next = below(y + 1.0);
                cover[y - y0i] = static_cast<std::uint8_t>(CBlendTable::Cover(scale * (next - under)));
                under = next;
                ++y;
            }
        }
    }
}

// The outline's cells: for each column in [first, last) a dense run of the rows that the outline's edges
// reach in it (out of the clip's rows and a margin above and below them), each the change of the column's
// covered area from the row above, and the least and greatest row that an edge changed. The columns' runs
// lie one after another, so that a stroke works in a store about as large as the pixels it covers, which
// stays in the caches, where one dense run of the clip's rows for every column would be spread over a
// large store that the next paint finds cold. Between strokes every cell is zero and every column's rows
// empty: the blend of a column clears what the edges added.
struct CColumnSpanStroker::COutlineCells
{
    struct CBounds
    {
        int top = std::numeric_limits<int>::max();
        int bottom = -1;
    };
    // Where a column's run of cells lies: first its rows [low, high], then the place in the store that its
    // row 0 would have (below zero when the run starts further down; only the run's rows are ever used).
    struct CBlock
    {
        int low;
        int high;
        std::ptrdiff_t origin;
    };
    // Grown only.
    std::vector<float> store;
    std::vector<CBounds> boundsStore;
    std::vector<CBlock> blockStore;
    // A column's covers, for the rectangles of a clip of several.
    std::vector<std::uint8_t> columnCovers;
    // The closed outline: one side forward, the other back.
    std::vector<CPlotPoint> outline;

    // A curve's line often runs along an edge of the clip (the graph's floor, say): the rows of its outline
    // a little past the clip take the plain way, their areas are summed down the column and left unblended.
    static constexpr int kMargin = 16;

    // The stroke's columns and rows (from the margin above the clip to the margin below it).
    float* cells = nullptr;
    CBounds* bounds = nullptr;
    CBlock* blocks = nullptr;
    int first = 0;
    int last = 0;
    int rows = 0;
    double rowsX = 0;
    double lastRowX = 0;

    // Room for the columns [first, last) over the clip's rows and the margins, each column's cells from
    // the rows that the outline reaches in it.
    void Prepare(int firstColumn, int lastColumn, int clipRows);
    // The cell of column c in the row.
    float* Cell(std::size_t c, int row) const { return cells + (blocks[c].origin + row); }
    // Adds each edge of the closed outline to the cells of the columns it crosses.
    void AddOutline();
    // A stretch of an edge over column c, its heights lo to hi, that reaches past the rows.
    [[gnu::noinline]] void AddStretchPastRows(std::size_t c, double lo, double hi, double width);
    // Every cell and column back to none, after a failure half way.
    void Clear();
};

// The area between a stretch of an edge over a column (its heights lo to hi, from the first row of the
// margin above the clip) and the bottom of the column, row by row, as changes from each row to the next:
// summed down the column, the changes of all the outline's edges give each pixel's covered area. The width
// is how much of the column's width the stretch spans, negative where the edge runs to the left.
void CColumnSpanStroker::COutlineCells::AddOutline()
{
    float* const columnCells = cells;
    CBounds* const columnRows = bounds;
    const CBlock* const columnBlocks = blocks;
    const int firstColumn = first, lastColumn = last;
    const double lastRow = lastRowX;
    // A stretch within one row changes two cells, by the part of the stretch's width below the edge and
    // the rest. The stretches of one side of the line in a column (the end of one edge and the start of
    // the next) most often share their row: such stretches are summed and change the cells once.
    std::size_t heldColumn = 0;
    int heldRow = -1;
    double heldBelow = 0, heldWidth = 0;
    const auto release = [&] {
        if (heldRow < 0)
            return;
        CBounds& range = columnRows[heldColumn];
        range.top = std::min(range.top, heldRow);
        range.bottom = std::max(range.bottom, heldRow + 1);
        float* cell = columnCells + (columnBlocks[heldColumn].origin + heldRow);
        cell[0] += static_cast<float>(heldBelow);
        cell[1] += static_cast<float>(heldWidth - heldBelow);
    };
    const auto stretch = [&](int k, double y0, double y1, double width) {
        const double lo = std::min(y0, y1), hi = std::max(y0, y1);
        const auto c = static_cast<std::size_t>(k);
        // Most stretches lie between the rows, where the rows are the truncated heights and the areas come
        // straight from the ends' places in their rows.
        if (!(lo >= 0 && hi < lastRow)) {
            AddStretchPastRows(c, lo, hi, width);
            return;
        }
        const int r0 = static_cast<int>(lo), rh = static_cast<int>(hi);
        if (r0 == rh) {
            // In one row: the mean of how much of the row lies below the edge.
            const double below = width * (r0 + 1 - 0.5 * (lo + hi));
            if (c == heldColumn && r0 == heldRow) {
                heldBelow += below;
                heldWidth += width;
                return;
            }
            release();
            heldColumn = c;
            heldRow = r0;
            heldBelow = below;
            heldWidth = width;
            return;
        }
        CBounds& range = columnRows[c];
        range.top = std::min(range.top, r0);
        range.bottom = std::max(range.bottom, rh + 1);
        float* cell = columnCells + (columnBlocks[c].origin + r0);
        // Over more rows the area below the edge grows by the same step in each row the stretch crosses
        // whole, and by parts of it in the rows of its ends.
        const double step = width / (hi - lo);
        const double head = r0 + 1 - lo, tail = hi - rh;
        const double firstArea = 0.5 * step * head * head;
        const double lastArea = width - 0.5 * step * tail * tail;
        const int crossed = rh - r0;
        cell[0] += static_cast<float>(firstArea);
        if (crossed == 1) {
            cell[1] += static_cast<float>(lastArea - firstArea);
        } else {
            cell[1] += static_cast<float>(step * (head + 0.5) - firstArea);
            const auto even = static_cast<float>(step);
            for (int r = 2; r < crossed; ++r)
                cell[r] += even;
            cell[crossed] += static_cast<float>(lastArea - step * (head + crossed - 1.5));
        }
        cell[crossed + 1] += static_cast<float>(width - lastArea);
    };

    // Each point's column from the first, held to [-1, columns], is worked out once for the two edges it
    // ends.
    const double leftX = firstColumn - 1, rightX = lastColumn, firstX = firstColumn;
    const auto columns = static_cast<unsigned>(lastColumn - firstColumn);
    CPlotPoint a = outline.back();
    int ka = FloorHeld(a.x, leftX, rightX) - firstColumn;
    for (const CPlotPoint& b : outline) {
        const int kb = FloorHeld(b.x, leftX, rightX) - firstColumn;
        const int lower = std::min(ka, kb);
        if (ka == kb) {
            // Within one column (an edge along it bounds no area of it), or wholly to a side of the columns.
            if (static_cast<unsigned>(ka) < columns && a.x != b.x)
                stretch(ka, a.y, b.y, b.x - a.x);
        } else if ((kb == ka + 1 || ka == kb + 1) && static_cast<unsigned>(lower) < columns - 1) {
            // Over the side between two columns, as most edges of a curve sampled about once a pixel are:
            // cut where it crosses that side, either way.
            const double side = firstX + (lower + 1);
            const double y = a.y + (b.y - a.y) * ((side - a.x) / (b.x - a.x));
            stretch(ka, a.y, y, side - a.x);
            stretch(kb, y, b.y, b.x - side);
        } else {
            const bool forward = a.x < b.x;
            const CPlotPoint& p = forward ? a : b;
            const CPlotPoint& q = forward ? b : a;
            const double sign = forward ? 1.0 : -1.0;
            const double slope = (q.y - p.y) / (q.x - p.x);
            const int from = std::max(lower, 0), to = std::min(std::max(ka, kb), static_cast<int>(columns) - 1);
            // Where a column's stretch ends the next one starts, at the same height.
            double xa = std::max(p.x, firstX + from);
            double ya = p.y + slope * (xa - p.x);
            // The column's right side, counted in doubles (whole numbers, so exactly).
            double right = firstX + from + 1.0;
            for (int k = from; k <= to; ++k, right += 1.0) {
                const double xb = std::min(q.x, right);
                const double yb = p.y + slope * (xb - p.x);
                if (xb > xa)
                    stretch(k, ya, yb, sign * (xb - xa));
                xa = xb;
                ya = yb;
            }
        }
        a = b;
        ka = kb;
    }
    release();
}

void CColumnSpanStroker::COutlineCells::AddStretchPastRows(std::size_t c, double lo, double hi, double width)
{
    const std::ptrdiff_t origin = blocks[c].origin;
    const auto cell = [&](int r) -> float& { return cells[origin + r]; };
    CBounds& range = bounds[c];
    // A stretch below the rows changes no cell, but the column's sum runs on to the last row.
    const int rowMax = rows;
    if (!(lo < rowsX)) {
        range.top = std::min(range.top, rowMax - 1);
        range.bottom = rowMax - 1;
        return;
    }
    // Else the area above the rows folds into the first, the area below them is dropped.
    const int r0 = FloorHeld(lo, -1, rowMax + 1), r1 = FloorHeld(hi, -2, rowMax) + 1;
    range.top = std::min(range.top, std::max(r0, 0));
    range.bottom = std::max(range.bottom, r1 < rowMax ? std::max(r1, 0) : rowMax - 1);
    // The mean over the stretch of how much of row r lies below the edge.
    const double span = hi - lo;
    const bool flat = span < 1e-9;
    const double perSpan = flat ? 0.0 : 1 / span;
    const auto below = [&](int r) {
        if (flat)
            return std::clamp(r + 1 - lo, 0.0, 1.0);
        const auto area = [](double u) { return HalfSquare(u) - HalfSquare(u - 1); };
        return (area(r + 1 - lo) - area(r + 1 - hi)) * perSpan;
    };
    double before = 0;
    const int from = std::max(r0, 0), end = std::min(r1, rowMax);
    // Rows that the stretch crosses whole, after the first such row, each add the same area; the first row
    // drawn takes the area above it too.
    const int evenFrom = std::clamp(std::max(CeilHeld(lo, -1, rowMax + 1), from) + 1, from, end);
    const int evenTo = std::clamp(FloorHeld(hi, -1, rowMax + 1), evenFrom, end);
    for (int r = from; r < evenFrom; ++r) {
        const double area = width * below(r);
        cell(r) += static_cast<float>(area - before);
        before = area;
    }
    if (evenFrom < evenTo) {
        const auto even = static_cast<float>(width * perSpan);
        for (int r = evenFrom; r < evenTo; ++r)
            cell(r) += even;
        before = width * below(evenTo - 1);
    }
    for (int r = evenTo; r < end; ++r) {
        const double area = width * below(r);
        cell(r) += static_cast<float>(area - before);
        before = area;
    }
    if (r1 < rowMax)
        cell(std::max(r1, 0)) += static_cast<float>(width - before);
}

CColumnSpanStroker::COutlineCells CColumnSpanStroker::CKept::s_cells;

void CColumnSpanStroker::COutlineCells::Prepare(int firstColumn, int lastColumn, int clipRows)
{
    const int rowCount = clipRows + 2 * kMargin;
    first = firstColumn;
    last = lastColumn;
    rows = rowCount;
    rowsX = rowCount;
    lastRowX = rowCount - 1;
    const std::size_t columns = static_cast<std::size_t>(lastColumn - firstColumn);
    if (boundsStore.size() < columns)
        boundsStore.resize(columns);
    if (blockStore.size() < columns)
        blockStore.resize(columns);
    // A column's covers, and the three more that are written four at a time.
    if (columnCovers.size() < static_cast<std::size_t>(rowCount) + 4)
        columnCovers.resize(static_cast<std::size_t>(rowCount) + 4);
    bounds = boundsStore.data();
    blocks = blockStore.data();

    // The rows that each column's cells may take: those of an edge's ends' heights, with a row more on
    // either side, in each column the edge crosses. The heights of the edge's stretches, the rows of their
    // ends and the row below the lower end (the rest of the stretch's width) lie between those, held to
    // the rows as the cells take them. An edge with an end past 2^40, where the rounding of the heights
    // along it may stray by more than a row, may take any of them.
    for (std::size_t c = 0; c < columns; ++c)
        blocks[c] = CBlock{rowCount, -1, 0};
    const int lastRow = rowCount - 1;
    constexpr double kExact = 0x1p40;
    const auto rowOf = [lastRow](double y) { return std::fabs(y) <= kExact ? FloorHeld(y, -1, lastRow + 1) : -2; };
    const double leftX = firstColumn - 1, rightX = lastColumn;
    CPlotPoint a = outline.back();
    int ka = FloorHeld(a.x, leftX, rightX) - firstColumn, ra = rowOf(a.y);
    for (const CPlotPoint& b : outline) {
        const int kb = FloorHeld(b.x, leftX, rightX) - firstColumn, rb = rowOf(b.y);
        const int from = std::max(std::min(ka, kb), 0), to = std::min(std::max(ka, kb), static_cast<int>(columns) - 1);
        const bool exact = ra != -2 && rb != -2;
        const int top = exact ? std::max(std::min(ra, rb) - 1, 0) : 0;
        const int bottom = exact ? std::min(std::max(ra, rb) + 2, lastRow) : lastRow;
        for (int k = from; k <= to; ++k) {
            CBlock& block = blocks[static_cast<std::size_t>(k)];
            block.low = std::min(block.low, top);
            block.high = std::max(block.high, bottom);
        }
        a = b;
        ka = kb;
        ra = rb;
    }
    // The runs one after another, each with three cells more, always zero, that a read of four rows from
    // the column's last may reach.
    std::size_t size = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        CBlock& block = blocks[c];
        block.origin = static_cast<std::ptrdiff_t>(size) - block.low;
        if (block.low <= block.high)
            size += static_cast<std::size_t>(block.high - block.low + 1) + 3;
    }
    // Zero when grown, as the blend leaves them.
    if (store.size() < size)
        store.resize(size, 0.0f);
    cells = store.data();
}

void CColumnSpanStroker::COutlineCells::Clear()
{
    for (std::size_t c = 0; c < static_cast<std::size_t>(last - first); ++c) {
        if (bounds[c].top <= bounds[c].bottom)
            std::fill(Cell(c, bounds[c].top), Cell(c, bounds[c].bottom) + 1, 0.0f);
        bounds[c] = CBounds{};
    }
}

namespace {

constexpr std::size_t kLookBack = 16;

// One side of the outline as it is laid, in room made beforehand for as many points as it can take.
struct CSide
{
    CPlotPoint* points;
    std::size_t count;

    std::size_t size() const { return count; }
    const CPlotPoint& back() const { return points[count - 1]; }
    const CPlotPoint& operator[](std::size_t i) const { return points[i]; }
    void push_back(const CPlotPoint& p) { points[count++] = p; }
    // Only ever cuts the side short.
    void resize(std::size_t n) { count = n; }
};

// Where a segment's side, from start along (ux, uy) for the length, meets the edge from e0 to e1: the
// distance along the side, or -1.
double Meet(const CPlotPoint& e0, const CPlotPoint& e1, const CPlotPoint& start, double ux, double uy, double length)
{
    const double ex = e1.x - e0.x, ey = e1.y - e0.y;
    const double denominator = ex * uy - ey * ux;
    if (std::fabs(denominator) < 1e-12)
        return -1.0;
    const double wx = start.x - e0.x, wy = start.y - e0.y;
    const double s = (wx * uy - wy * ux) / denominator;
    const double t = (wx * ey - wy * ex) / denominator;
    constexpr double kSlack = 1e-9;
    return s >= -kSlack && s <= 1 + kSlack && t >= -kSlack && t <= length + kSlack ? std::max(t, 0.0) : -1.0;
}

// A segment's side that meets the side laid so far, in one of its edges up to the point at newest and a
// few before it: the side is cut where they first meet, newest first, and goes on from there.
bool CutBack(CSide& side, std::size_t newest, const CPlotPoint& start, double ux, double uy, double length)
{
    for (std::size_t j = std::min(newest, side.size() - 1); j >= 1 && j + kLookBack >= side.size(); --j) {
        const double t = Meet(side[j - 1], side[j], start, ux, uy, length);
        if (t >= 0) {
            side.resize(j);
            side.push_back({start.x + t * ux, start.y + t * uy});
            return true;
        }
    }
    return false;
}

// On the inner side of a bend the next segment's side meets the last one's (from the side's last point
// to end) or a side before it; false when they do not meet within a few points back.
bool TrimInnerSide(CSide& side, const CPlotPoint& end, const CPlotPoint& start, double ux, double uy, double length)
{
    const double t = Meet(side.back(), end, start, ux, uy, length);
    if (t >= 0) {
        side.push_back({start.x + t * ux, start.y + t * uy});
        return true;
    }
    return CutBack(side, side.size() - 1, start, ux, uy, length);
}

// The outline's two sides as cairo's stroker lays them with butt caps, a segment at a time: each side of
// the line offset by half the width, on the outer side of each bend the join (the miter's point while it
// stays within the limit, else the bevel), on the inner side the point where the next side meets the side
// so far, cut there, so that no area is enclosed twice (else a turn through the bend's own point).
struct COutlineSides
{
    CSide left;
    CSide right;
    double half;
    bool miter;
    double miterLimit;
    bool haveLast = false;
    double lastUx = 0, lastUy = 0;
    // Where a side's last turn through a bend's point starts (0: none).
    std::size_t leftLoop = 0, rightLoop = 0;

    // The segment from p0 along (ux, uy) for the length.
    void Add(const CPlotPoint& p0, double ux, double uy, double length)
    {
        if (!haveLast) {
            const double nx = -uy * half, ny = ux * half;
            left.push_back({p0.x + nx, p0.y + ny});
            right.push_back({p0.x - nx, p0.y - ny});
        } else {
            Bend(p0, ux, uy, length);
        }
        haveLast = true;
        lastUx = ux;
        lastUy = uy;
    }

    // Both sides' ends, square to the last segment at its end p1.
    void Finish(const CPlotPoint& p1)
    {
        left.push_back({p1.x - lastUy * half, p1.y + lastUx * half});
        right.push_back({p1.x + lastUy * half, p1.y - lastUx * half});
    }

    // The join at p0 of the last segment and the next, along (ux, uy) for the length.
    void Bend(const CPlotPoint& p0, double ux, double uy, double length)
    {
        const double nx = -uy * half, ny = ux * half;
        const double cross = lastUx * uy - lastUy * ux;
        const double dot = lastUx * ux + lastUy * uy;
        // Nearly straight on, the sides run on.
        if (!(std::fabs(cross) > 1e-9 || dot < 0))
            return;
        // The outer side is away from the turn.
        const double side = cross > 0 ? -1.0 : 1.0;
        CSide& outer = side > 0 ? left : right;
        CSide& inner = side > 0 ? right : left;
        const double lastNx = -lastUy * half * side, lastNy = lastUx * half * side;
        const double sideNx = nx * side, sideNy = ny * side;
        std::size_t& outerLoop = side > 0 ? leftLoop : rightLoop;
        std::size_t& innerLoop = side > 0 ? rightLoop : leftLoop;
        CPlotPoint outerStart{p0.x + sideNx, p0.y + sideNy};
        if (miter && 2 <= miterLimit * miterLimit * (1 + dot)) {
            const double k = 1 / (1 + dot);
            outerStart = {p0.x + (lastNx + sideNx) * k, p0.y + (lastNy + sideNy) * k};
        } else {
            outer.push_back({p0.x + lastNx, p0.y + lastNy});
        }
        outer.push_back(outerStart);
        // A turn through a bend's point left a loop on that side: cut it where this side meets
        // the side before the loop.
        if (outerLoop != 0 && CutBack(outer, outerLoop, outerStart, ux, uy, length))
            outerLoop = 0;
        const CPlotPoint end{p0.x - lastNx, p0.y - lastNy};
        const CPlotPoint start{p0.x - sideNx, p0.y - sideNy};
        // The inner sides meet as far from the bend along each segment as the miter's point
        // is on the outer side: half the width times the tangent of half the turn. Where that
        // lies well inside the new segment and the last edge of the inner side (which runs along
        // the last segment up to end), that is where they meet; else the edges are searched.
        const double reach = half * (1 - dot) / std::fabs(cross);
        constexpr double kClear = 1e-6;
        const bool meetsNear = innerLoop == 0 && reach < length - kClear &&
                               reach < (end.x - inner.back().x) * lastUx + (end.y - inner.back().y) * lastUy - kClear;
        if (meetsNear) {
            inner.push_back({start.x + reach * ux, start.y + reach * uy});
        } else if (innerLoop != 0 && CutBack(inner, innerLoop, start, ux, uy, length)) {
            innerLoop = 0;
        } else if (!TrimInnerSide(inner, end, start, ux, uy, length)) {
            // The sides pass each other. Where both segments reach half a width past the bend,
            // all between the sides there is inside both, and the side crosses over that far
            // back, so that their overlap stays clear of the outline's edge pixels; else it
            // turns through the bend's own point.
            const CPlotPoint& from = inner.back();
            const bool room = std::hypot(end.x - from.x, end.y - from.y) > half && length > half;
            const CPlotPoint before = room ? CPlotPoint{end.x - half * lastUx, end.y - half * lastUy} : end;
            const CPlotPoint after = room ? CPlotPoint{start.x + half * ux, start.y + half * uy} : start;
            inner.push_back(before);
            innerLoop = inner.size() - 1;
            if (!room)
                inner.push_back(p0);
            inner.push_back(after);
        }
    }
};

} // namespace

void CColumnSpanStroker::StrokeOutline(const CTarget& target, double width, const std::vector<CPlotPoint>& points,
                                       bool miter, double miterLimit, COutlineCells& cells, CCoverage& out)
{
    // A side takes a point at each end and at most three at each bend. Grown only.
    if (m_left.size() < 3 * points.size() || m_right.size() < 3 * points.size()) {
        m_left.resize(3 * points.size());
        m_right.resize(3 * points.size());
    }
    COutlineSides sides{{m_left.data(), 0}, {m_right.data(), 0}, width / 2, miter, miterLimit};
    CPlotPoint p0{target.a * points.front().x + target.b, target.c * points.front().y + target.d};
    for (std::size_t i = 1; i < points.size(); ++i) {
        const CPlotPoint p1{target.a * points[i].x + target.b, target.c * points[i].y + target.d};
        // The points are finite and far from overflow: the plain root serves.
        const double length = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
        // A segment without length draws nothing and does not turn the line.
        if (!(length > 1e-9))
            continue;
        sides.Add(p0, (p1.x - p0.x) / length, (p1.y - p0.y) / length, length);
        p0 = p1;
    }
    if (!sides.haveLast)
        return;
    sides.Finish(p0);
    const CSide& left = sides.left;
    const CSide& right = sides.right;

    // The columns that the outline and the clip share, and the clip's rows; the outline's heights from the
    // first row of the cells' margin above the clip.
    int rowMin = target.height, rowMax = 0;
    for (const CPixelRect& r : target.rects) {
        rowMin = std::min(rowMin, r.y0);
        rowMax = std::max(rowMax, r.y1);
    }
    const double rowShift = rowMin - COutlineCells::kMargin;
    cells.outline.resize(left.size() + right.size());
    double leftmost = std::numeric_limits<double>::infinity(), rightmost = -leftmost;
    CPlotPoint* vertex = cells.outline.data();
    const auto add = [&](const CPlotPoint& p) {
        leftmost = std::min(leftmost, p.x);
        rightmost = std::max(rightmost, p.x);
        *vertex++ = {p.x, p.y - rowShift};
    };
    for (std::size_t i = 0; i < left.size(); ++i)
        add(left[i]);
    for (std::size_t i = right.size(); i > 0; --i)
        add(right[i - 1]);
    const int first = std::max(target.clipLeft, static_cast<int>(std::clamp(std::floor(leftmost), -1.0, 1e9)));
    const int last = std::min(target.clipRight, static_cast<int>(std::clamp(std::ceil(rightmost), -1.0, 1e9)));
    if (first >= last)
        return;
    cells.Prepare(first, last, rowMax - rowMin);
    cells.AddOutline();

    BlendOutlineCells(target, cells, first, last, rowMin, rowMax, out);
}

void CColumnSpanStroker::BlendOutlineCells(const CTarget& target, COutlineCells& cells, int first, int last, int rowMin,
                                           int rowMax, CCoverage& out)
{
    // At most a run for each column and rectangle, and a cover for each of a column's rows.
    const std::size_t columns = static_cast<std::size_t>(last - first);
    std::size_t coverCount = 0;
    for (std::size_t c = 0; c < columns; ++c)
        coverCount += static_cast<std::size_t>(std::max(cells.bounds[c].bottom - cells.bounds[c].top + 1, 0));
    try {
        out.Reserve(columns * target.rects.size(), coverCount);
    } catch (...) {
        cells.Clear();
        throw;
    }

    // Each column's covers from its cells, blended in each of the clip's rectangles.
    const CBlendTable& source = *target.source;
    const std::ptrdiff_t stride = target.stride;
    const bool single = target.rects.size() == 1;
    const int shift = rowMin - COutlineCells::kMargin;
    for (std::size_t c = 0; c < columns; ++c) {
        COutlineCells::CBounds& bounds = cells.bounds[c];
        const int top = bounds.top, bottom = bounds.bottom;
        bounds = COutlineCells::CBounds{};
        if (top > bottom)
            continue;
        const int k = first + static_cast<int>(c);
        const int count = bottom - top + 1;
        float* cell = cells.Cell(c, top);
        unsigned char* column = target.data + static_cast<std::ptrdiff_t>(k) * 4;
        if (single) {
            // The rectangle holds all the clip's columns and rows.
            CoversOf(cell, count, out.Add(k, shift + top, count));
            if (const CRun* run = out.TrimLast(rowMin, rowMax))
                BlendColumn(source, column + run->y * stride, stride, out.covers.data() + run->offset, run->count);
            continue;
        }
        CoversOf(cell, count, cells.columnCovers.data());
        for (const CPixelRect& r : target.rects) {
            if (k < r.x0 || k >= r.x1)
                continue;
            const int from = std::max(shift + top, r.y0), to = std::min(shift + bottom, r.y1 - 1);
            if (from > to)
                continue;
            std::memcpy(out.Add(k, from, to - from + 1), cells.columnCovers.data() + (from - shift - top),
                        static_cast<std::size_t>(to - from + 1));
            if (const CRun* run = out.TrimLast(r.y0, r.y1))
                BlendColumn(source, column + run->y * stride, stride, out.covers.data() + run->offset, run->count);
        }
    }
}

} // namespace Tessik::DataModel::GUIWidgets
