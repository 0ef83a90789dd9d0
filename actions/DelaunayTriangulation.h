// A Delaunay triangulation of 2-D points by a sweep over a growing convex hull: points join in order of
// distance from a seed circle, each is linked to the hull edges it sees, and edge flips keep every new
// triangle locally Delaunay. Degenerate input gives no triangles; near-duplicates are left out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
    // Three points, in negative orientation.
    using Seed = std::array<std::uint64_t, 3>;
    // The point nearest the centre, the point nearest it, and the point making the smallest circle with both.
    std::optional<Seed> SeedTriangle(double cx, double cy) const;
    void SetCentre(const Seed& seed);
    // The points by distance from the seed circle's centre.
    std::vector<std::uint64_t> OrderFromCentre() const;
    void StartHull(const Seed& seed);
    // d2 is the squared diagonal of the point set's bounds.
    bool TooClose(std::uint64_t s, double x, double y, double d2) const;
    // A hull point before the hull point hashed nearest (x, y), kNone when none is left.
    std::uint64_t HullPointNear(double x, double y) const;
    // The first hull edge from start that (x, y) sees, kNone when it sees none or lies too close to the hull.
    std::uint64_t VisibleEdge(std::uint64_t start, double x, double y, double d2) const;
    // Joins point i to the hull edges it sees and flips the new triangles legal.
    void AddPoint(std::uint64_t i, double d2);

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
