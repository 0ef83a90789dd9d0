// The real FFT against a naive DFT in long double (up to 4096 points), larger sizes by a round trip and
// Parseval's identity, its packing, sizes that change between transforms, and tables taken while the process exits.
#include "dsp/FFT.h"

#include "core/Command.h"
#include "core/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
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

// The frame back from its packed transform, through the transform itself: for X_k = sum x_j e^(+2 pi i jk/n),
// applying the same sum to X gives n x_(-j). X splits into its even real part R and its odd imaginary part I,
// both real sequences, whose transforms give n x_j = F(R)_j + Im F(I)_j and n x_(n-j) = F(R)_j - Im F(I)_j.
std::vector<double> RoundTrip(TFFT<double>& fft, const std::vector<double>& a)
{
    const int n = static_cast<int>(a.size());
    std::vector<double> r(n, 0.0), im(n, 0.0);
    r[0] = a[0];
    r[n / 2] = a[1];
    for (int k = 1; k < n / 2; ++k) {
        r[k] = r[n - k] = a[2 * k];
        im[k] = a[2 * k + 1];
        im[n - k] = -a[2 * k + 1];
    }
    fft.Forward(r.data());
    fft.Forward(im.data());
    std::vector<double> x(n);
    x[0] = r[0] / n;
    x[n / 2] = r[1] / n;
    for (int j = 1; j < n / 2; ++j) {
        x[j] = (r[2 * j] + im[2 * j + 1]) / n;
        x[n - j] = (r[2 * j] - im[2 * j + 1]) / n;
    }
    return x;
}

// Sum of |X_k|^2 over the whole spectrum, divided by n: equals the frame's energy.
long double SpectrumEnergy(const std::vector<double>& a)
{
    const int n = static_cast<int>(a.size());
    long double sum = static_cast<long double>(a[0]) * a[0] + static_cast<long double>(a[1]) * a[1];
    for (int k = 1; k < n / 2; ++k)
        sum += 2.0L *
               (static_cast<long double>(a[2 * k]) * a[2 * k] + static_cast<long double>(a[2 * k + 1]) * a[2 * k + 1]);
    return sum / n;
}

// The naive reference, computed once per size and frame seed.
const std::vector<long double>& Expected(int n, unsigned seed)
{
    static std::map<std::pair<int, unsigned>, std::vector<long double>> cache;
    auto& entry = cache[{n, seed}];
    if (entry.empty())
        entry = NaiveDFT(RandomFrame(n, seed));
    return entry;
}

constexpr int kLargestNaiveSize = 4096;

} // namespace

class FFTStagesTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { m_previous = Tessik::Audio::DSP::Algorithm::Detail::UseWideStages(GetParam()); }
    void TearDown() override { Tessik::Audio::DSP::Algorithm::Detail::UseWideStages(m_previous); }
    bool m_previous = false;
};

INSTANTIATE_TEST_SUITE_P(Widths, FFTStagesTest, testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Wide" : "Narrow"; });

TEST_P(FFTStagesTest, MatchesNaiveDFTUpTo4096)
{
    for (int n = 2; n <= kLargestNaiveSize; n *= 2) {
        SCOPED_TRACE(n);
        TFFT<double> fft;
        fft.SetCount(n);
        std::vector<double> a = RandomFrame(n, static_cast<unsigned>(n));
        fft.Forward(a.data());
        EXPECT_LT(RelativeError(a, Expected(n, static_cast<unsigned>(n))), 1e-12);
    }
}

// Beyond the naive reference's reach: the transform is invertible through itself and keeps the energy.
TEST_P(FFTStagesTest, LargerSizesRoundTripAndKeepTheEnergy)
{
    for (int n = 4; n <= 32768; n *= 2) {
        SCOPED_TRACE(n);
        TFFT<double> fft;
        fft.SetCount(n);
        const std::vector<double> x = RandomFrame(n, static_cast<unsigned>(n) + 1);
        std::vector<double> a = x;
        fft.Forward(a.data());
        long double energy = 0;
        for (double v : x)
            energy += static_cast<long double>(v) * v;
        EXPECT_LT(std::fabs(static_cast<double>(SpectrumEnergy(a) / energy) - 1.0), 1e-12);
        const std::vector<double> back = RoundTrip(fft, a);
        double maxErr = 0;
        for (int j = 0; j < n; ++j)
            maxErr = std::max(maxErr, std::fabs(back[j] - x[j]));
        EXPECT_LT(maxErr, 1e-12);
    }
}

TEST(FFTTest, KnownSignals)
{
    constexpr int n = 64;
    TFFT<double> fft;
    fft.SetCount(8);
    std::vector<double> impulse = {1, 0, 0, 0, 0, 0, 0, 0};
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
    for (int k0 : {1, 5, n / 2 - 1}) {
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

TEST(FFTTest, EverySizeChangeGivesTheRightTransform)
{
    // Growing, shrinking and repeating a size: each transform matches the reference of its own size.
    TFFT<double> fft;
    for (int n : {2048, 2048, 4096, 2048, 64, 64, 4096, 8}) {
        SCOPED_TRACE(n);
        fft.SetCount(n);
        EXPECT_EQ(fft.GetCount(), n);
        for (unsigned seed : {3u, 4u}) {
            std::vector<double> a = RandomFrame(n, seed);
            fft.Forward(a.data());
            EXPECT_LT(RelativeError(a, Expected(n, seed)), 1e-12) << seed;
        }
    }
}

TEST(FFTTest, SmallerSizeRunsOnLargerTables)
{
    // Tables built for 4096 serve a 512-point transform through their nested sub-tables.
    std::vector<int> ip(66, 0);
    std::vector<double> w(6144, 0.0);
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

TEST(FFTTest, TransformsOfOneSizeShareTheirTables)
{
    // Built once for a size and only read afterwards: two holders of a size read the same tables and both
    // transform right, while another size has its own.
    TFFT<double> first, second, other;
    first.SetCount(1024);
    second.SetCount(1024);
    other.SetCount(2048);
    EXPECT_EQ(first.GetTable(), second.GetTable());
    EXPECT_EQ(first.GetWorkArea(), second.GetWorkArea());
    EXPECT_NE(first.GetTable(), other.GetTable());
    for (TFFT<double>* fft : {&first, &second, &other}) {
        const int n = fft->GetCount();
        std::vector<double> a = RandomFrame(n, 7);
        fft->Forward(a.data());
        EXPECT_LT(RelativeError(a, Expected(n, 7)), 1e-12) << n;
    }
}

// A host may exit() with an analyser running: the shared pool's thread still takes tables of new sizes while
// the exit handlers run, until the pool's own handler joins it. Run as a child, so that the sanitizer's
// report of a freed table map fails the case and not the runner.
TEST(FFTTest, APoolThreadTakesTablesWhileTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct CTakeTables : Tessik::Core::ICommand
            {
                std::promise<void> started;
                void Execute() override
                {
                    for (int i = 0; i < 4000; ++i) {
                        TFFT<double> fft; // the last holder of its size: the next one builds anew
                        fft.SetCount(64 << (i % 4));
                        if (i == 0)
                            started.set_value();
                    }
                }
            };
            auto* take = new CTakeTables;
            // Never deleted, as the host exits; reachable, so the leak check does not count it.
            static Tessik::System::IPoolWorkerTask* task = nullptr;
            task = Tessik::System::CWorkerThreadsPool::GetSharedPool().CreateTask(take, true);
            task->Trigger();
            if (take->started.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
