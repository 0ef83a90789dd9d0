// Properties of the triangulation rather than exact triangles, since ties in the sweep order are free.
#include "actions/DelaunayTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace Tessik::AppEngine {
namespace {

// Twice the signed area of p, q, r, with x at 2p and y at 2p + 1 in the list; negative for a
// clockwise turn where y points up. (0,0), (1,0), (0,1) gives 1.
double Cross(const std::vector<double>& c, std::uint64_t p, std::uint64_t q, std::uint64_t r)
{
    return (c[2 * q] - c[2 * p]) * (c[2 * r + 1] - c[2 * p + 1]) -
           (c[2 * q + 1] - c[2 * p + 1]) * (c[2 * r] - c[2 * p]);
}

// Triangle count and, for each, negative orientation and no other point strictly inside its circumcircle.
void ExpectDelaunay(const std::vector<double>& c, const CDelaunayTriangulation& d)
{
    const auto& t = d.GetTriangles();
    ASSERT_EQ(t.size() % 3, 0U);
    ASSERT_EQ(d.GetHalfEdges().size(), t.size());
    for (size_t i = 0; i < t.size(); i += 3) {
        EXPECT_LT(Cross(c, t[i], t[i + 1], t[i + 2]), 0) << "triangle " << i / 3;
        for (std::uint64_t p = 0; p < c.size() / 2; ++p) {
            // Only the corners' own indices are skipped. A copy of a corner under another index is
            // tested too, but lies on the circle and not strictly inside it.
            if (p == t[i] || p == t[i + 1] || p == t[i + 2])
                continue;
            // The triangles turn clockwise: InCircle is true for a point inside.
            EXPECT_FALSE(Delaunay::InCircle(c[2 * t[i]], c[2 * t[i] + 1], c[2 * t[i + 1]], c[2 * t[i + 1] + 1],
                                            c[2 * t[i + 2]], c[2 * t[i + 2] + 1], c[2 * p], c[2 * p + 1]))
                << "point " << p << " in triangle " << i / 3;
        }
    }
}

// Points of the convex hull (Andrew's monotone chain), for the triangle count.
size_t HullSize(const std::vector<double>& c)
{
    std::vector<std::pair<double, double>> p;
    for (size_t i = 0; i < c.size(); i += 2)
        p.emplace_back(c[i], c[i + 1]);
    std::sort(p.begin(), p.end());
    auto cross = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Zero is popped as well, so a point in the middle of a hull edge is not counted.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back builds the upper chain. low keeps the last point of the lower chain from being
    // popped, as this one starts from it.
    for (size_t i = p.size() - 1, low = k + 1; i > 0; --i) {
        while (k >= low && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The first point was added again at the end. The square with its centre ends with k at 5, so
    // 4.
    return k - 1;
}

TEST(DelaunayTriangulationTest, SmallAndDegenerateSets)
{
    struct Case
    {
        const char* name;
        std::vector<double> coords;
        size_t triangles;
    };
    const Case cases[] = {
        {"three points", {0, 0, 1, 0, 0, 1}, 1},
        {"three points reversed", {0, 1, 1, 0, 0, 0}, 1},
        {"square and centre", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1}, 4},
        {"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, 0},
        {"two points", {0, 0, 1, 1}, 0},
        {"one point three times", {1, 1, 1, 1, 1, 1}, 0},
        {"a duplicate among others", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1, 1, 1}, 4},
        {"a near-duplicate of a hull point", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1, 2, 2 + 1e-12}, 4},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDelaunayTriangulation d(c.coords);
        // Without a triangle the list is empty and ExpectDelaunay has nothing to loop over. Six
        // points with one duplicate count as five: 2 * 5 - 2 - 4 = 4 triangles.
        EXPECT_EQ(d.GetTriangles().size(), 3 * c.triangles);
        ExpectDelaunay(c.coords, d);
    }
}

TEST(DelaunayTriangulationTest, RandomPointsGiveEmptyCircumcirclesAndTheEulerCount)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (int run = 0; run < 5; ++run) {
        std::vector<double> coords;
        for (int i = 0; i < 200; ++i)
            coords.push_back(uniform(random));
        const CDelaunayTriangulation d(coords);
        const size_t n = coords.size() / 2;
        // n points with h on the hull give 2n - 2 - h triangles if no point is left out: 100
        // points with 10 on the hull would give 188.
        EXPECT_EQ(d.GetTriangles().size() / 3, 2 * n - 2 - HullSize(coords));
        ExpectDelaunay(coords, d);
        // Every half-edge's twin runs the other way.
        const auto& t = d.GetTriangles();
        const auto& h = d.GetHalfEdges();
        for (size_t e = 0; e < h.size(); ++e)
            if (h[e] != CDelaunayTriangulation::kNone) {
                EXPECT_EQ(h[h[e]], e);
                // Half-edge e starts at t[e], so its twin has to end there, at the next corner of
                // the twin's triangle. For h[e] = 5, the last corner of triangle 1, that is 3 * 1
                // + 6 % 3 = 3.
                EXPECT_EQ(t[e], t[3 * (h[e] / 3) + (h[e] + 1) % 3]);
            }
    }
}

} // namespace
} // namespace Tessik::AppEngine
