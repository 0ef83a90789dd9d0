// A Delaunay triangulation of 2-D points by a sweep over a growing convex hull: points join in order of
// distance from a seed circle, each is linked to the hull edges it sees, and edge flips keep every new
// triangle locally Delaunay. Degenerate input gives no triangles; near-duplicates are left out.
#pragma once

#include <cstdint>
#include <vector>

namespace Tessik::AppEngine {

class CDelaunayTriangulation
{
public:
    static constexpr std::uint64_t kNone = UINT64_MAX;

    // (x, y) pairs.
    explicit CDelaunayTriangulation(const std::vector<double>& coords);

    // Three point indices per triangle, each triangle in the order of negative orientation.
    const std::vector<std::uint64_t>& GetTriangles() const { return m_triangles; }
    // The opposite half-edge of each entry of the triangles, kNone on the hull.
    const std::vector<std::uint64_t>& GetHalfEdges() const { return m_halfedges; }

private:
    double X(std::uint64_t i) const { return m_coords[2 * i]; }
    double Y(std::uint64_t i) const { return m_coords[2 * i + 1]; }
    std::uint64_t HashKey(double x, double y) const;
    void Link(std::uint64_t a, std::uint64_t b);
    std::uint64_t AddTriangle(std::uint64_t i0, std::uint64_t i1, std::uint64_t i2, std::uint64_t a, std::uint64_t b,
                              std::uint64_t c);
    std::uint64_t Legalize(std::uint64_t a);

    std::vector<double> m_coords;
    std::vector<std::uint64_t> m_triangles;
    std::vector<std::uint64_t> m_halfedges;
    std::vector<std::uint64_t> m_hullPrev;
    std::vector<std::uint64_t> m_hullNext;
    std::vector<std::uint64_t> m_hullTri;
    std::uint64_t m_hullStart = kNone;
    std::vector<std::uint64_t> m_hash;
    double m_centreX = 0;
    double m_centreY = 0;
    std::uint64_t m_hashSize = 0;
    std::vector<std::uint64_t> m_edgeStack;
};

// The exact predicates of the triangulation, for its tests.
namespace Delaunay {
// True for a positive orientation that is not nearly degenerate.
bool Orient(double px, double py, double qx, double qy, double rx, double ry);
bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py);
// The largest finite double for a degenerate triangle.
double CircumradiusSquared(double ax, double ay, double bx, double by, double cx, double cy);
} // namespace Delaunay

} // namespace Tessik::AppEngine
