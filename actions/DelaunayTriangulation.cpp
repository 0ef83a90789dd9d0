// The sweep-hull triangulation, with its tolerances relative to the size of the point set.
#include "actions/DelaunayTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace Tessik::AppEngine {

namespace {

// Builds the triangulation in one pass in the constructor; the getters then just expose the
// result. A seed triangle gives a centre, the points are sorted by distance from it, and each is
// joined to the hull edges it faces, after which Legalize flips edges. Half-edge e starts at point
// triangles[e] and belongs to triangle e / 3, and the half-edge array holds its twin. The hull is
// a ring in the prev and next arrays, with m_hullTri giving the half-edge that leaves each hull
// point. A hash by angle around the centre supplies a starting place for the search on the hull.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kOrientGuard = 1e14;
constexpr double kProximity = 1e-20;
constexpr double kFar = std::numeric_limits<double>::max();
constexpr std::uint64_t kNone = CDelaunayTriangulation::kNone;

double Dist2(double ax, double ay, double bx, double by)
{
    const double dx = ax - bx;
    const double dy = ay - by;
    return dx * dx + dy * dy;
}

} // namespace

namespace Delaunay {

// g is twice the signed area. For (0,0), (1,0), (0,1) it is 1 and the squared sides add up to 2,
// so the result is true; swapping the last two points gives -1 and false. A sliver whose sides are
// huge relative to its area counts as not positive, so rounding noise does not decide its sign.
// False therefore means negative or nearly flat.
bool Orient(double px, double py, double qx, double qy, double rx, double ry)
{
    const double g = (qx - px) * (ry - py) - (qy - py) * (rx - px);
    if (g == 0 || std::fabs((Dist2(rx, ry, px, py) + Dist2(qx, qy, px, py)) / g) > kOrientGuard)
        return false;
    return g > 0;
}

// Expects a, b, c in negative orientation; the sign reverses for the other order. With (1,0),
// (-1,0), (0,1) and p at the origin the sum is -2, so p is inside. A point exactly on the circle
// gives 0 and false, so four points on one circle cause no flip, which would otherwise repeat back
// and forth.
bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    const double dx = ax - px, dy = ay - py;
    const double ex = bx - px, ey = by - py;
    const double fx = cx - px, fy = cy - py;
    const double ap = dx * dx + dy * dy;
    const double bp = ex * ex + ey * ey;
    const double cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx) < 0;
}

// Works relative to a, so x and y are the offset of the centre from a. For (0,0), (2,0), (0,2), d
// is 4, the offset is (1,1) and the result is 2. Coinciding or collinear points would divide by
// zero and return the largest double instead.
double CircumradiusSquared(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double dx = bx - ax, dy = by - ay;
    const double ex = cx - ax, ey = cy - ay;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    if (bl == 0 || cl == 0 || d == 0)
        return kFar;
    const double x = (ey * bl - dy * cl) * 0.5 / d;
    const double y = (dx * cl - ex * bl) * 0.5 / d;
    return x * x + y * y;
}

} // namespace Delaunay

// Maps the direction from the centre to a bucket without trigonometry. The value rises steadily
// around the circle but is not a true angle, which is enough for neighbours to land in nearby
// buckets.
std::uint64_t CDelaunayTriangulation::HashKey(double x, double y) const
{
    const double dx = x - m_centreX;
    const double dy = y - m_centreY;
    // A point on the centre has no angle.
    if (std::fabs(dx) + std::fabs(dy) == 0)
        return 0;
    const double p = dx / (std::fabs(dx) + std::fabs(dy));
    // Directions (-1,0), (0,-1), (1,0), (0,1) give 0, 0.25, 0.5 and 0.75; with four buckets these
    // are 0 to 3. Just above (-1,0) the value can round to 1, and the modulo below brings that
    // back to bucket 0.
    const double angle = (dy > 0 ? 3 - p : 1 + p) / 4;
    return static_cast<std::uint64_t>(std::floor(angle * static_cast<double>(m_hashSize))) % m_hashSize;
}

// Makes two half-edges twins, or marks a as a hull edge when b is kNone. An index equal to the
// size appends, so new half-edges have to be linked in ascending order, as AddTriangle does.
void CDelaunayTriangulation::Link(std::uint64_t a, std::uint64_t b)
{
    auto set = [this](std::uint64_t at, std::uint64_t value) {
        if (at == m_halfedges.size())
            m_halfedges.push_back(value);
        else if (at < m_halfedges.size())
            m_halfedges[at] = value;
    };
    set(a, b);
    if (b != kNone)
        set(b, a);
}

// a, b and c are the twins of the edges i0-i1, i1-i2 and i2-i0. Returns the first half-edge, a
// multiple of 3, so t + 1 and t + 2 are the other two.
std::uint64_t CDelaunayTriangulation::AddTriangle(std::uint64_t i0, std::uint64_t i1, std::uint64_t i2, std::uint64_t a,
                                                  std::uint64_t b, std::uint64_t c)
{
    const std::uint64_t t = m_triangles.size();
    m_triangles.push_back(i0);
    m_triangles.push_back(i1);
    m_triangles.push_back(i2);
    Link(t, a);
    Link(t + 1, b);
    Link(t + 2, c);
    return t;
}

// Restores the Delaunay condition across edge a, then across the edges exposed by each flip, using
// a stack instead of recursion. Returns the half-edge before the last one examined. Called for the
// edge opposite a newly added point, that is the edge leaving the new point towards the hull,
// which AddPoint stores in m_hullTri.
std::uint64_t CDelaunayTriangulation::Legalize(std::uint64_t a)
{
    m_edgeStack.clear();
    while (true) {
        const std::uint64_t b = m_halfedges[a];
        // The three half-edges of a triangle are consecutive: for a = 5 the triangle starts at 3,
        // the next edge al is 3 and the previous edge ar is 4.
        const std::uint64_t a0 = 3 * (a / 3);
        const std::uint64_t ar = a0 + (a + 2) % 3;
        if (b == kNone) {
            if (m_edgeStack.empty())
                return ar;
            a = m_edgeStack.back();
            m_edgeStack.pop_back();
            continue;
        }
        const std::uint64_t b0 = 3 * (b / 3);
        const std::uint64_t al = a0 + (a + 1) % 3;
        const std::uint64_t bl = b0 + (b + 2) % 3;
        const std::uint64_t p0 = m_triangles[ar];
        const std::uint64_t pr = m_triangles[a];
        const std::uint64_t pl = m_triangles[al];
        const std::uint64_t p1 = m_triangles[bl];
        if (!Delaunay::InCircle(X(p0), Y(p0), X(pr), Y(pr), X(pl), Y(pl), X(p1), Y(p1))) {
            if (m_edgeStack.empty())
                return ar;
            a = m_edgeStack.back();
            m_edgeStack.pop_back();
            continue;
        }
        // The flip replaces the shared edge pr-pl by p0-p1 by overwriting one corner in each
        // triangle, so no triangle is added or removed.
        m_triangles[a] = p1;
        m_triangles[b] = p0;
        const std::uint64_t hbl = m_halfedges[bl];
        // bl was a hull edge and its place is taken over by a, so the hull point that refers to bl
        // has to be redirected, or a later point would be linked to an inner edge.
        if (hbl == kNone) {
            std::uint64_t e = m_hullStart;
            do {
                if (m_hullTri[e] == bl) {
                    m_hullTri[e] = a;
                    break;
                }
                e = m_hullPrev[e];
            } while (e != m_hullStart);
        }
        Link(a, hbl);
        Link(b, m_halfedges[ar]);
        Link(ar, bl);
        // Both outer edges of the far triangle now face p0 and need a check: this one waits on the
        // stack, while a is examined in the next round.
        m_edgeStack.push_back(b0 + (b + 1) % 3);
    }
}

std::optional<CDelaunayTriangulation::Seed> CDelaunayTriangulation::SeedTriangle(double cx, double cy) const
{
    const std::uint64_t n = m_coords.size() / 2;
    std::uint64_t i0 = kNone, i1 = kNone, i2 = kNone;
    double best = kFar;
    for (std::uint64_t i = 0; i < n; ++i)
        if (const double d = Dist2(cx, cy, X(i), Y(i)); i0 == kNone || d < best) {
            i0 = i;
            best = d;
        }
    best = kFar;
    // Requiring d > 0 skips copies of the first point, which could not form a triangle with it. If
    // the points all coincide, no second one is found.
    for (std::uint64_t i = 0; i < n; ++i)
        if (const double d = Dist2(X(i0), Y(i0), X(i), Y(i)); i != i0 && d > 0 && (i1 == kNone || d < best)) {
            i1 = i;
            best = d;
        }
    if (i1 == kNone)
        return std::nullopt;
    best = kFar;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i == i0 || i == i1)
            continue;
        // Degenerate triples return kFar and fail the strict comparison, so collinear input leaves
        // i2 unset and yields no seed.
        if (const double r = Delaunay::CircumradiusSquared(X(i0), Y(i0), X(i1), Y(i1), X(i), Y(i)); r < best) {
            i2 = i;
            best = r;
        }
    }
    if (i2 == kNone)
        return std::nullopt;
    // Swapping gives the negative orientation that InCircle and the hull direction rely on.
    if (Delaunay::Orient(X(i0), Y(i0), X(i1), Y(i1), X(i2), Y(i2)))
        std::swap(i1, i2);
    return Seed{i0, i1, i2};
}

// Divides by d without a test: SeedTriangle accepts a third point just when its circumradius is
// below kFar, which rules out d being zero.
void CDelaunayTriangulation::SetCentre(const Seed& seed)
{
    const auto [i0, i1, i2] = seed;
    const double dx = X(i1) - X(i0), dy = Y(i1) - Y(i0);
    const double ex = X(i2) - X(i0), ey = Y(i2) - Y(i0);
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    m_centreX = X(i0) + (ey * bl - dy * cl) * 0.5 / d;
    m_centreY = Y(i0) + (dx * cl - ex * bl) * 0.5 / d;
}

// Adding points from the inside out means that a new point lies outside the hull built so far,
// apart from ties and rounding, so it can be joined from outside.
std::vector<std::uint64_t> CDelaunayTriangulation::OrderFromCentre() const
{
    const std::uint64_t n = m_coords.size() / 2;
    std::vector<double> distances(n);
    for (std::uint64_t i = 0; i < n; ++i)
        distances[i] = Dist2(X(i), Y(i), m_centreX, m_centreY);
    std::vector<std::uint64_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::uint64_t a, std::uint64_t b) { return distances[a] < distances[b]; });
    return order;
}

void CDelaunayTriangulation::StartHull(const Seed& seed)
{
    const std::uint64_t n = m_coords.size() / 2;
    const auto [i0, i1, i2] = seed;
    // About the square root of n buckets: 100 points get 10. Bucket collisions overwrite, since
    // the hash is a hint for the search and not a full list of the hull.
    m_hashSize = static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    m_hash.assign(m_hashSize, kNone);
    m_hullPrev.assign(n, 0);
    m_hullNext.assign(n, 0);
    m_hullTri.assign(n, 0);
    m_hullStart = i0;
    m_hullNext[i0] = m_hullPrev[i2] = i1;
    m_hullNext[i1] = m_hullPrev[i0] = i2;
    m_hullNext[i2] = m_hullPrev[i1] = i0;
    m_hullTri[i0] = 0;
    m_hullTri[i1] = 1;
    m_hullTri[i2] = 2;
    m_hash[HashKey(X(i0), Y(i0))] = i0;
    m_hash[HashKey(X(i1), Y(i1))] = i1;
    m_hash[HashKey(X(i2), Y(i2))] = i2;

    // The most triangles n points can have: 1 for n = 3, 3 for n = 4. The constructor has ruled
    // out n below 3, where this unsigned expression would wrap.
    const std::uint64_t capacity = 2 * n - 5;
    m_triangles.reserve(3 * capacity);
    m_halfedges.reserve(3 * capacity);
    AddTriangle(i0, i1, i2, kNone, kNone, kNone);
}

// Compares squared lengths, so the ratio 1e-20 means a distance under 1e-10 of the bounds'
// diagonal. d2 is not zero here, as a seed needs distinct points.
bool CDelaunayTriangulation::TooClose(std::uint64_t s, double x, double y, double d2) const
{
    return Dist2(X(s), Y(s), x, y) / d2 < kProximity;
}

std::uint64_t CDelaunayTriangulation::HullPointNear(double x, double y) const
{
    const std::uint64_t key = HashKey(x, y);
    for (std::uint64_t j = 0; j < m_hashSize; ++j) {
        const std::uint64_t s = m_hash[(key + j) % m_hashSize];
        // A point taken off the hull has itself as its next point. Such stale entries stay in the
        // hash and are passed over here.
        if (s != kNone && m_hullNext[s] != s)
            return m_hullPrev[s];
    }
    return kNone;
}

// Walks the hull once, starting at start. Both ends of each edge are tested for closeness before
// its orientation, so a near-duplicate is dropped before it can form a sliver.
std::uint64_t CDelaunayTriangulation::VisibleEdge(std::uint64_t start, double x, double y, double d2) const
{
    std::uint64_t e = start;
    std::uint64_t q = m_hullNext[e];
    while (true) {
        if (TooClose(q, x, y, d2))
            return kNone;
        if (Delaunay::Orient(x, y, X(e), Y(e), X(q), Y(q)))
            return e;
        if (q == start)
            return kNone;
        e = q;
        if (TooClose(e, x, y, d2))
            return kNone;
        q = m_hullNext[e];
    }
}

void CDelaunayTriangulation::AddPoint(std::uint64_t i, double d2)
{
    const double x = X(i), y = Y(i);
    const std::uint64_t start = HullPointNear(x, y);
    if (start == kNone || TooClose(start, x, y, d2))
        return;
    std::uint64_t e = VisibleEdge(start, x, y, d2);
    if (e == kNone)
        return;

    // The new triangle lies on the hull edge from e to its next point; the old edge's half-edge
    // becomes the twin of t + 2, the edge that is then checked for flips.
    std::uint64_t t = AddTriangle(e, i, m_hullNext[e], kNone, kNone, m_hullTri[e]);
    m_hullTri[i] = Legalize(t + 2);
    m_hullTri[e] = t;

    std::uint64_t next = m_hullNext[e];
    std::uint64_t q;
    // Goes on forwards while the following edges are visible too. Each new triangle shares the
    // edge between i and next with the one before, and next, now enclosed, is marked as removed.
    for (q = m_hullNext[next]; Delaunay::Orient(x, y, X(next), Y(next), X(q), Y(q)); q = m_hullNext[next]) {
        t = AddTriangle(next, i, q, m_hullTri[i], kNone, m_hullTri[next]);
        m_hullTri[i] = Legalize(t + 2);
        m_hullNext[next] = next;
        next = q;
    }
    // The backward walk is needed just when the search succeeded at its first edge; otherwise the
    // edges before e were already found not visible.
    if (e == start) {
        for (q = m_hullPrev[e]; Delaunay::Orient(x, y, X(q), Y(q), X(e), Y(e)); q = m_hullPrev[e]) {
            t = AddTriangle(q, i, e, kNone, m_hullTri[e], m_hullTri[q]);
            Legalize(t + 2);
            m_hullTri[q] = t;
            m_hullNext[e] = e;
            e = q;
        }
    }
    // Closes the ring as e, i, next. e is certain to be on the hull, so it becomes the start for
    // the walk in Legalize, and both points are hashed again as fresh hints.
    m_hullPrev[i] = e;
    m_hullStart = e;
    m_hullPrev[next] = i;
    m_hullNext[e] = i;
    m_hullNext[i] = next;
    m_hash[HashKey(x, y)] = i;
    m_hash[HashKey(X(e), Y(e))] = e;
}

CDelaunayTriangulation::CDelaunayTriangulation(const std::vector<double>& coords) : m_coords(coords)
{
    const std::uint64_t n = m_coords.size() / 2;
    if (n < 3)
        return;
    double minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar;
    for (std::uint64_t i = 0; i < n; ++i) {
        minX = std::min(minX, X(i));
        minY = std::min(minY, Y(i));
        maxX = std::max(maxX, X(i));
        maxY = std::max(maxY, Y(i));
    }
    const double d2 = Dist2(minX, minY, maxX, maxY);
    const std::optional<Seed> seed = SeedTriangle((minX + maxX) / 2, (minY + maxY) / 2);
    if (!seed)
        return;
    SetCentre(*seed);
    const std::vector<std::uint64_t> order = OrderFromCentre();
    StartHull(*seed);

    const auto [i0, i1, i2] = *seed;
    double xp = 0, yp = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t i = order[k];
        const double x = X(i), y = Y(i);
        // Compares with the last point kept, which catches exact copies when sorting places them
        // side by side; others are left to TooClose in AddPoint.
        if (k > 0 && std::fabs(x - xp) <= kEps && std::fabs(y - yp) <= kEps)
            continue;
        xp = x;
        yp = y;
        auto nearSeed = [&](std::uint64_t s) { return std::fabs(x - X(s)) <= kEps && std::fabs(y - Y(s)) <= kEps; };
        // The seed points are already in the first triangle, so they and their copies must not be
        // added again.
        if (nearSeed(i0) || nearSeed(i1) || nearSeed(i2))
            continue;
        AddPoint(i, d2);
    }
}

} // namespace Tessik::AppEngine
