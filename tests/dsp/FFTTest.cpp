// The real FFT against a naive DFT in long double, its packing, its tables and when it rebuilds them.
#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

using Tessik::Audio::DSP::Algorithm::RealForwardFFT;
using Tessik::Audio::DSP::Algorithm::TFFT;

namespace {

// The expected result in the transform's packing, summed in long double over an exact angle table.
std::vector<long double> NaiveDFT(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> cosTable(n), sinTable(n);
    for (int r = 0; r < n; ++r) {
        cosTable[r] = std::cos(2 * pi * r / n);
        sinTable[r] = std::sin(2 * pi * r / n);
    }
    std::vector<long double> a(n);
    for (int k = 0; k <= n / 2; ++k) {
        long double re = 0, im = 0;
        int r = 0; // j * k mod n
        for (int j = 0; j < n; ++j) {
            re += x[j] * cosTable[r];
            im += x[j] * sinTable[r];
            r += k;
            if (r >= n)
                r -= n;
        }
        if (k == 0)
            a[0] = re;
        else if (k == n / 2)
            a[1] = re;
        else {
            a[2 * k] = re;
            a[2 * k + 1] = im;
        }
    }
    return a;
}

std::vector<double> RandomFrame(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(rng);
    return x;
}

// Largest deviation relative to the largest magnitude of the expected result.
double RelativeError(const std::vector<double>& got, const std::vector<long double>& want)
{
    long double maxMag = 0, maxErr = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        maxMag = std::max(maxMag, std::fabs(want[i]));
        maxErr = std::max(maxErr, std::fabs(static_cast<long double>(got[i]) - want[i]));
    }
    return static_cast<double>(maxErr / maxMag);
}

} // namespace

class FFTStagesTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { m_previous = Tessik::Audio::DSP::Algorithm::Detail::UseWideStages(GetParam()); }
    void TearDown() override { Tessik::Audio::DSP::Algorithm::Detail::UseWideStages(m_previous); }
    bool m_previous = false;
};

INSTANTIATE_TEST_SUITE_P(Widths, FFTStagesTest, testing::Values(false, true),
    [](const auto& info) { return info.param ? "Wide" : "Narrow"; });

TEST_P(FFTStagesTest, MatchesNaiveDFTForEverySize)
{
    for (int n = 2; n <= 32768; n *= 2) {
        SCOPED_TRACE(n);
        TFFT<double> fft;
        fft.SetCount(n);
        const std::vector<double> x = RandomFrame(n, static_cast<unsigned>(n));
        std::vector<double> a = x;
        fft.Forward(a.data());
        // Both stage widths check the same frames: the slow reference is computed once per size.
        static std::map<int, std::vector<long double>> expected;
        if (expected.count(n) == 0)
            expected[n] = NaiveDFT(x);
        EXPECT_LT(RelativeError(a, expected[n]), 1e-12);
    }
}

TEST(FFTTest, KnownSignals)
{
    constexpr int n = 64;
    TFFT<double> fft;
    fft.SetCount(8);
    std::vector<double> impulse = { 1, 0, 0, 0, 0, 0, 0, 0 };
    fft.Forward(impulse.data());
    EXPECT_EQ(impulse[0], 1.0);
    EXPECT_EQ(impulse[1], 1.0);
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(impulse[2 * k], 1.0, 1e-15);
        EXPECT_NEAR(impulse[2 * k + 1], 0.0, 1e-15);
    }

    fft.SetCount(n);
    std::vector<double> ones(n, 1.0);
    fft.Forward(ones.data());
    EXPECT_NEAR(ones[0], n, 1e-12);
    for (int i = 1; i < n; ++i)
        EXPECT_NEAR(ones[i], 0.0, 1e-12) << i;

    // The imaginary parts carry the sign of the positive exponent.
    const double pi = std::acos(-1.0);
    for (int k0 : { 1, 5, n / 2 - 1 }) {
        std::vector<double> c(n), s(n);
        for (int j = 0; j < n; ++j) {
            c[j] = std::cos(2 * pi * j * k0 / n);
            s[j] = std::sin(2 * pi * j * k0 / n);
        }
        fft.Forward(c.data());
        fft.Forward(s.data());
        for (int k = 1; k < n / 2; ++k) {
            EXPECT_NEAR(c[2 * k], k == k0 ? n / 2.0 : 0.0, 1e-12) << k0 << " " << k;
            EXPECT_NEAR(c[2 * k + 1], 0.0, 1e-12) << k0 << " " << k;
            EXPECT_NEAR(s[2 * k], 0.0, 1e-12) << k0 << " " << k;
            EXPECT_NEAR(s[2 * k + 1], k == k0 ? n / 2.0 : 0.0, 1e-12) << k0 << " " << k;
        }
    }
}

TEST(FFTTest, TableLayout)
{
    constexpr int n = 2048;
    TFFT<double> fft;
    fft.SetCount(n);
    EXPECT_EQ(fft.GetCount(), n);
    std::vector<double> a = RandomFrame(n, 7);
    fft.Forward(a.data());
    const int* ip = fft.GetWorkArea();
    const double* w = fft.GetTable();
    const int nw = n / 4, nc = n / 4;
    EXPECT_EQ(ip[0], nw);
    EXPECT_EQ(ip[1], nc);
    // Twiddle part: angles are multiples of pi / (2 nw).
    const double delta = std::atan(1.0) / (nw / 2);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], std::cos(std::atan(1.0)));
    EXPECT_DOUBLE_EQ(w[2], 0.5 / std::cos(2 * delta));
    EXPECT_DOUBLE_EQ(w[8], std::cos(8 * delta));
    EXPECT_DOUBLE_EQ(w[9], std::sin(8 * delta));
    EXPECT_DOUBLE_EQ(w[11], -std::sin(24 * delta));
    // First nested sub-table, for the stages of half the size.
    EXPECT_EQ(w[nw / 2], 1.0);
    EXPECT_DOUBLE_EQ(w[nw / 2 + 4], w[8]);
    // Post-processing part.
    const double* c = w + nw;
    const double dc = std::atan(1.0) / (nc / 2);
    EXPECT_DOUBLE_EQ(c[0], std::cos(std::atan(1.0)));
    EXPECT_DOUBLE_EQ(c[3], 0.5 * std::cos(3 * dc));
    EXPECT_DOUBLE_EQ(c[nc - 3], 0.5 * std::sin(3 * dc));
    // Bit-reversal index table of the finest level (m = 8): 8m * reverse(k).
    const int expected[8] = { 0, 256, 128, 384, 64, 320, 192, 448 };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ip[8 + k], expected[k]);
}

TEST(FFTTest, RebuildsTablesOnlyAfterASizeChange)
{
    TFFT<double> fft;
    std::vector<double> a(4096, 0.0);
    fft.SetCount(2048);
    fft.Forward(a.data());
    ASSERT_EQ(fft.GetWorkArea()[0], 512);

    // The same size again keeps the tables: a marker in a slot that no stage reads survives.
    fft.SetCount(2048);
    const_cast<double*>(fft.GetTable())[0] = 42.0;
    fft.Forward(a.data());
    EXPECT_EQ(fft.GetTable()[0], 42.0);

    fft.SetCount(4096);
    EXPECT_EQ(fft.GetWorkArea()[0], 0);
    fft.Forward(a.data());
    EXPECT_EQ(fft.GetTable()[0], 1.0);
    EXPECT_EQ(fft.GetWorkArea()[0], 1024);
    EXPECT_EQ(fft.GetWorkArea()[1], 1024);

    fft.SetCount(2048);
    EXPECT_EQ(fft.GetWorkArea()[0], 0);
    const std::vector<double> x = RandomFrame(2048, 3);
    std::vector<double> b = x;
    fft.Forward(b.data());
    EXPECT_EQ(fft.GetWorkArea()[0], 512);
    EXPECT_EQ(fft.GetWorkArea()[1], 512);
    EXPECT_LT(RelativeError(b, NaiveDFT(x)), 1e-12);
}

TEST(FFTTest, SmallerSizeRunsOnLargerTables)
{
    // Tables built for 4096 serve a 512-point transform through their nested sub-tables.
    std::vector<int> ip(66, 0);
    std::vector<double> w(4096, 0.0);
    std::vector<double> big(4096, 0.0);
    RealForwardFFT(4096, big.data(), ip.data(), w.data());
    const std::vector<double> x = RandomFrame(512, 11);
    std::vector<double> a = x;
    RealForwardFFT(512, a.data(), ip.data(), w.data());
    EXPECT_EQ(ip[0], 1024);
    EXPECT_LT(RelativeError(a, NaiveDFT(x)), 1e-12);
}

TEST(FFTTest, SizeThatIsNotAPowerOfTwoLeavesDataAlone)
{
    TFFT<double> fft;
    fft.SetCount(48);
    std::vector<double> a(48, 1.0);
    fft.Forward(a.data());
    for (double v : a)
        EXPECT_EQ(v, 1.0);
}
