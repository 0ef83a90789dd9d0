// The spectrum curves as readers see them: spline evaluation without overshoot, clamping, the saved form,
// and saved tables whose counts or bounds cannot be trusted.
#include "dsp/VarnoluxAnalysis.h"

#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using PluginsFilters::CSpectrumCurve;
using Tessik::Serialization::CMemDataObject;

namespace {

// The constructor only fixes the number of points and the bounds, with no function to sample;
// SetValues then supplies the points.
CSpectrumCurve Table(const std::vector<double>& points, double min, double max)
{
    CSpectrumCurve curve(static_cast<int>(points.size()), nullptr, min, max);
    curve.GetTable().SetValues(points.data(), static_cast<int>(points.size()));
    return curve;
}

// Writes a "table" object with whatever a hostile preset could hold.
class CRawTable : public virtual Tessik::Serialization::ISerialize
{
public:
    // Count and values are passed separately, so the stored count can disagree with the size of
    // the block.
    CRawTable(double min, double max, int count, std::vector<double> values)
        : m_min(min), m_max(max), m_count(count), m_values(std::move(values))
    {
    }
    bool Serialize(Tessik::Serialization::IWriteDataStream& stream) const override
    {
        // The first failed write ends the chain and is reported to the caller.
        return stream.WriteDouble("min", m_min) && stream.WriteDouble("max", m_max) &&
               stream.WriteInt("valuesCount", m_count) &&
               stream.WriteData("values", m_values.data(), m_values.size() * sizeof(double));
    }

private:
    double m_min, m_max;
    int m_count;
    std::vector<double> m_values;
};

} // namespace

TEST(SpectrumCurve, SplinePassesThroughPointsWithoutOvershoot)
{
    // Three points over 0 to 2 lie 1 apart, so x = 1 falls exactly on the 10.
    const CSpectrumCurve peak = Table({0, 10, 0}, 0, 2);
    EXPECT_EQ(peak(1.0), 10.0);
    EXPECT_EQ(peak(0.0), 0.0);
    EXPECT_EQ(peak(2.0), 0.0);
    for (double x = 0; x <= 2; x += 0.01)
        ASSERT_LE(peak(x), 10.0) << x;
    // A value below 10 right beside the peak shows that the curve is not merely cut off flat at
    // the limit.
    EXPECT_LT(peak(0.99), 10.0);

    // The steps of 80, 1, 59, 54 and 1 are very uneven, which is where an unconstrained cubic
    // would swing past its points. The curve must never fall between them.
    const CSpectrumCurve rising = Table({-200, -120, -119, -60, -6, -5}, 0, 5);
    double last = rising(0.0);
    for (double x = 0.01; x <= 5; x += 0.01) {
        ASSERT_GE(rising(x), last) << x;
        last = rising(x);
    }
    // Outside the bounds the nearest end point is returned; NaN, which compares false with both
    // bounds, must give the first point.
    EXPECT_EQ(rising(-1.0), -200.0);
    EXPECT_EQ(rising(9.0), -5.0);
    EXPECT_EQ(rising(std::numeric_limits<double>::quiet_NaN()), -200.0);

    // Here the constructor samples the function itself, at 0, 0.25, 0.5, 0.75 and 1. These are
    // exact in binary, so plain equality holds.
    const CSpectrumCurve line(
        5, [](double x) { return x; }, 0.0, 1.0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(line(k * 0.25), k * 0.25);
}

TEST(SpectrumCurve, SavedFormRestoresEveryPoint)
{
    std::vector<double> points(1023);
    // The tiny term is below what a float can resolve near -200, so the points only match if they
    // are saved as full doubles.
    for (int i = 0; i < 1023; ++i)
        points[i] = -200 + 0.1 * i + 1e-9 * (i % 7);
    const CSpectrumCurve saved = Table(points, 0, 22039.23);
    CMemDataObject stream;
    ASSERT_TRUE(saved.Serialize(stream));
    std::size_t size = 0;
    // Reads the raw block to learn its size. 1023 points of 8 bytes make 8184, so the guard values
    // around the points are not saved. The buffer that ReadData hands out has to be freed with
    // delete[].
    struct CProbe : Tessik::Serialization::IDeSerialize
    {
        std::size_t* size;
        bool DeSerialize(Tessik::Serialization::IReadDataStream& s) override
        {
            char* data = nullptr;
            const bool ok = s.ReadData("values", data, *size);
            delete[] data;
            return ok;
        }
    } probe;
    probe.size = &size;
    ASSERT_TRUE(stream.ReadObject("table", probe));
    EXPECT_EQ(size, 8184u);

    CSpectrumCurve restored;
    ASSERT_TRUE(restored.DeSerialize(stream));
    ASSERT_EQ(restored.GetTable().GetCount(), 1023);
    EXPECT_EQ(restored.GetTable().GetMax(), 22039.23);
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(restored.GetTable().GetValues()[i + 1], points[i]) << i;
    EXPECT_EQ(restored.GetTable().GetValues()[1025], points[1022]); // guards rebuilt
}

TEST(SpectrumCurve, UntrustedSavedTablesFailAndKeepTheCurve)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double min, max;
        int count;
        int blockValues;
    };
    // A count of 2^21 is refused even though its block matches, so agreement between count and
    // block is not enough; the other rows have counts below 1, a huge count without data, or
    // bounds that are not finite.
    const Case refused[] = {
        {0, 100, 0, 0},   {0, 100, -1, 0}, {0, 100, -5, 3},   {0, 100, 1 << 30, 0}, {0, 100, 1 << 21, 1 << 21},
        {nan, 100, 3, 3}, {0, nan, 3, 3},  {-inf, 100, 3, 3}, {0, inf, 3, 3},
    };
    for (const Case& c : refused) {
        CSpectrumCurve curve = Table({-10, -20, -30}, 0, 100);
        CMemDataObject stream;
        ASSERT_TRUE(stream.WriteObject(
            "table", CRawTable(c.min, c.max, c.count, std::vector<double>(static_cast<size_t>(c.blockValues), 1.0))));
        EXPECT_FALSE(curve.DeSerialize(stream)) << c.count << " " << c.min << " " << c.max;
        ASSERT_EQ(curve.GetTable().GetCount(), 3);
        EXPECT_EQ(curve.GetTable().GetMax(), 100.0);
        // The middle of 0 to 100 is the second of three points, so -20 proves that old values and
        // old bounds are both in use.
        EXPECT_EQ(curve(50.0), -20.0);
    }

    // A block of the wrong size with a sound count and bounds is ignored, and the read still succeeds.
    CSpectrumCurve curve = Table({-10, -20}, 0, 100);
    CMemDataObject stream;
    // The count promises two values but the block holds one, so the points from before must stay.
    ASSERT_TRUE(stream.WriteObject("table", CRawTable(0, 50, 2, {1.0})));
    EXPECT_TRUE(curve.DeSerialize(stream));
    EXPECT_EQ(curve.GetTable().GetCount(), 2);
    EXPECT_EQ(curve(0.0), -10.0);

    // Tables built empty by the registry evaluate without reading outside their storage.
    const CSpectrumCurve empty;
    EXPECT_EQ(empty(5.0), 0.0);
}
