// Radix-4 complex FFT (decimation in frequency, bit-reversed order, then one permutation) and the real
// post-processing pass. The twiddles come from one table holding a sub-table per stage size, so that any
// size up to the one the table was built for runs without rebuilding it.
#include "dsp/FFT.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>

namespace Tessik::Audio::DSP::Algorithm {
namespace {

// Bit-reversal index table: at level m, ip[m .. 2m) holds 8m * reverse(k) for k < m (array offsets).
void BuildBitReversalTable(int nw, int* ip)
{
    ip[2] = 0;
    ip[3] = 16;
    int m = 2;
    for (int l = nw; l > 32; l >>= 2) {
        const int m2 = m << 1;
        const int q = m2 << 3;
        for (int j = m; j < m2; ++j) {
            const int p = ip[j] << 2;
            ip[m + j] = p;
            ip[m2 + j] = p + q;
        }
        m = m2;
    }
}

// Twiddle table for complex transforms of up to L = 2 nw points. The radix-4 stage of N >= 64 points, with
// quarter length q = N/4, has N values at w[2 (L - N)]: for each even k below q, the twiddles
// e^(2 pi i mj/N) of j = k and k + 1 as (cos, sin) pairs, for m = 1, then for m = 3 (those of m = 2 are
// the squares of the first). The twiddles e^(2 pi i k/32) of the radix-2 step of 32-point blocks follow at
// w[2L - 64], for k < 16. The stages of a table built for a larger size serve every
// smaller one.
template <class T>
void BuildTwiddleTable(int nw, int* ip, T* w)
{
    ip[0] = nw;
    if (nw > 8)
        BuildBitReversalTable(nw, ip);
    const int largest = 2 * nw;
    const T tau = 8 * std::atan(T(1));
    for (int np = largest; np >= 64; np >>= 1) {
        T* table = w + 2 * (largest - np);
        const int q = np >> 2;
        for (int k = 0; k < q; k += 2, table += 8) {
            for (int m = 1; m <= 3; m += 2) {
                for (int j = 0; j < 2; ++j) {
                    const T angle = tau * static_cast<T>(m * (k + j)) / static_cast<T>(np);
                    table[2 * (m - 1) + 2 * j] = std::cos(angle);
                    table[2 * (m - 1) + 2 * j + 1] = std::sin(angle);
                }
            }
        }
    }
    if (largest >= 32) {
        T* table = w + 2 * largest - 64;
        for (int k = 0; k < 16; ++k) {
            const T angle = tau * static_cast<T>(k) / 32;
            table[2 * k] = std::cos(angle);
            table[2 * k + 1] = std::sin(angle);
        }
    }
}

// Post-processing table (at w + 4 nw): for j < nc, the pair (0.5 - 0.5 sin(j d), 0.5 cos(j d)), d = pi / (2 nc).
template <class T>
void BuildPostTable(int nc, int* ip, T* c)
{
    ip[1] = nc;
    if (nc <= 1)
        return;
    const T delta = 2 * std::atan(T(1)) / static_cast<T>(nc);
    for (int j = 0; j < nc; ++j) {
        // Each half of the quarter circle from the angle nearer to 0, as the mirrored sine and cosine.
        const bool low = 2 * j <= nc;
        const T angle = delta * static_cast<T>(low ? j : nc - j);
        const T sine = low ? std::sin(angle) : std::cos(angle);
        const T cosine = low ? std::cos(angle) : std::sin(angle);
        c[2 * j] = T(0.5) - T(0.5) * sine;
        c[2 * j + 1] = T(0.5) * cosine;
    }
}

// The complex stages keep one complex value per SSE2 register (part of every x86-64 processor).
using V = __m128d;

inline V Load(const double* p)
{
    return _mm_loadu_pd(p);
}
inline void Store(double* p, V v)
{
    _mm_storeu_pd(p, v);
}
inline V Swap(V x)
{
    return _mm_shuffle_pd(x, x, 1);
}
inline V NegateLow(V x)
{
    return _mm_xor_pd(x, _mm_set_pd(0.0, -0.0));
}
inline V NegateHigh(V x)
{
    return _mm_xor_pd(x, _mm_set_pd(-0.0, 0.0));
}
inline V TimesI(V x)
{
    return NegateLow(Swap(x));
} // i * (r, i) = (-i, r)

// A twiddle factor prepared for multiplication: (wr, wr) and (-wi, wi).
struct Twiddle
{
    V re, im;
};
inline Twiddle MakeTwiddle(V w)
{
    return {_mm_unpacklo_pd(w, w), NegateLow(_mm_unpackhi_pd(w, w))};
}
inline Twiddle MakeTwiddle(double wr, double wi)
{
    return {_mm_set1_pd(wr), _mm_set_pd(wi, -wi)};
}
inline V Multiply(V x, const Twiddle& w)
{
    return _mm_add_pd(_mm_mul_pd(x, w.re), _mm_mul_pd(Swap(x), w.im));
}

// The radix-4 part of a split-radix butterfly at p0, quarter length q: stores the two sums and
// returns t0 + i t1 and t0 - i t1 for the twiddled half.
inline void Radix4Sums(double* p0, int q, V& u, V& v)
{
    double* p1 = p0 + 2 * q;
    double* p2 = p1 + 2 * q;
    double* p3 = p2 + 2 * q;
    const V x0 = Load(p0), x1 = Load(p1), x2 = Load(p2), x3 = Load(p3);
    const V t0 = _mm_sub_pd(x0, x2);
    const V t1 = TimesI(_mm_sub_pd(x1, x3));
    Store(p0, _mm_add_pd(x0, x2));
    Store(p1, _mm_add_pd(x1, x3));
    u = _mm_add_pd(t0, t1);
    v = _mm_sub_pd(t0, t1);
}

// One split-radix butterfly at k of a block with quarter length q (in complex points).
inline void Butterfly(double* a, int k, int q, const Twiddle& w1, const Twiddle& w3)
{
    double* p0 = a + 2 * k;
    V u, v;
    Radix4Sums(p0, q, u, v);
    Store(p0 + 4 * q, Multiply(u, w1));
    Store(p0 + 6 * q, Multiply(v, w3));
}

inline void Butterfly0(double* a, int q)
{
    V u, v;
    Radix4Sums(a, q, u, v);
    Store(a + 4 * q, u);
    Store(a + 6 * q, v);
}

inline void Kernel2(double* a)
{
    const V x0 = Load(a), x1 = Load(a + 2);
    Store(a, _mm_add_pd(x0, x1));
    Store(a + 2, _mm_sub_pd(x0, x1));
}

inline void Kernel4(double* a)
{
    Butterfly0(a, 1);
    Kernel2(a);
}

inline void Kernel8(double* a, double c45)
{
    Butterfly0(a, 2);
    Butterfly(a, 1, 2, MakeTwiddle(c45, c45), MakeTwiddle(-c45, c45));
    Kernel4(a);
    Kernel2(a + 8);
    Kernel2(a + 12);
}

constexpr double kC45 = 0.70710678118654752440;
// cos and sin of pi/8.
constexpr double kC8 = 0.92387953251128675613;
constexpr double kS8 = 0.38268343236508977173;

inline void Kernel16(double* a)
{
    const double c45 = kC45, c8 = kC8, s8 = kS8;
    Butterfly0(a, 4);
    Butterfly(a, 1, 4, MakeTwiddle(c8, s8), MakeTwiddle(s8, c8));
    Butterfly(a, 2, 4, MakeTwiddle(c45, c45), MakeTwiddle(-c45, c45));
    Butterfly(a, 3, 4, MakeTwiddle(s8, c8), MakeTwiddle(-c8, -s8));
    Kernel8(a, c45);
    Kernel4(a + 16);
    Kernel4(a + 24);
}

// One radix-4 stage (decimation in frequency) over a block of np points, quarter length q: the four
// quarters x0..x3 become y0 = (x0 + x2) + (x1 + x3), then (x0 + x2) - (x1 + x3), (x0 - x2) + i (x1 - x3) and
// (x0 - x2) - i (x1 - x3) turned by the twiddles of 2k, k and 3k, so that each quarter holds the input of a
// transform of q points whose outputs, in bit-reversed order, follow those of the block.
void Radix4Stage(double* a, int np, const double* table)
{
    const int q = np >> 2;
    double* p0 = a;
    double* p1 = p0 + 2 * q;
    double* p2 = p1 + 2 * q;
    double* p3 = p2 + 2 * q;
    for (int k = 0; k < 2 * q; k += 4, table += 8) {
        for (int j = 0; j < 4; j += 2) {
            const V x0 = Load(p0 + k + j), x1 = Load(p1 + k + j), x2 = Load(p2 + k + j), x3 = Load(p3 + k + j);
            const V s02 = _mm_add_pd(x0, x2), d02 = _mm_sub_pd(x0, x2);
            const V s13 = _mm_add_pd(x1, x3), d13 = TimesI(_mm_sub_pd(x1, x3));
            const V w1 = Load(table + j);
            Store(p0 + k + j, _mm_add_pd(s02, s13));
            Store(p1 + k + j, Multiply(_mm_sub_pd(s02, s13), MakeTwiddle(Multiply(w1, MakeTwiddle(w1)))));
            Store(p2 + k + j, Multiply(_mm_add_pd(d02, d13), MakeTwiddle(w1)));
            Store(p3 + k + j, Multiply(_mm_sub_pd(d02, d13), MakeTwiddle(Load(table + 4 + j))));
        }
    }
}

// The radix-2 step of a 32-point block: x0 + x1 in the first half, (x0 - x1) e^(2 pi i k/32) in the second.
void Radix2Step32(double* a, const double* table)
{
    for (int k = 0; k < 32; k += 2) {
        const V x0 = Load(a + k), x1 = Load(a + 32 + k);
        Store(a + k, _mm_add_pd(x0, x1));
        Store(a + 32 + k, Multiply(_mm_sub_pd(x0, x1), MakeTwiddle(Load(table + k))));
    }
}

// The same stages with two complex values per AVX register, for processors that have AVX2 and FMA.
using V2 = __m256d;

__attribute__((target("avx2,fma"))) inline void Butterfly2(double* a, int k, int q, V2 w1, V2 w3)
{
    double* p0 = a + 2 * k;
    double* p1 = p0 + 2 * q;
    double* p2 = p1 + 2 * q;
    double* p3 = p2 + 2 * q;
    const V2 x0 = _mm256_loadu_pd(p0), x1 = _mm256_loadu_pd(p1);
    const V2 x2 = _mm256_loadu_pd(p2), x3 = _mm256_loadu_pd(p3);
    const V2 t0 = _mm256_sub_pd(x0, x2);
    const V2 d1 = _mm256_sub_pd(x1, x3);
    const V2 t1 = _mm256_xor_pd(_mm256_permute_pd(d1, 0x5), _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); // i * d1
    _mm256_storeu_pd(p0, _mm256_add_pd(x0, x2));
    _mm256_storeu_pd(p1, _mm256_add_pd(x1, x3));
    const V2 u = _mm256_add_pd(t0, t1), v = _mm256_sub_pd(t0, t1);
    const V2 u1 = _mm256_mul_pd(_mm256_permute_pd(u, 0x5), _mm256_permute_pd(w1, 0xF));
    const V2 v3 = _mm256_mul_pd(_mm256_permute_pd(v, 0x5), _mm256_permute_pd(w3, 0xF));
    _mm256_storeu_pd(p2, _mm256_fmaddsub_pd(u, _mm256_movedup_pd(w1), u1));
    _mm256_storeu_pd(p3, _mm256_fmaddsub_pd(v, _mm256_movedup_pd(w3), v3));
}

// x * w for two complex values at once, w given by its real parts (wr, wr) and imaginary parts (wi, wi).
__attribute__((target("avx2,fma"))) inline V2 Multiply2(V2 x, V2 wr, V2 wi)
{
    return _mm256_fmaddsub_pd(x, wr, _mm256_mul_pd(_mm256_permute_pd(x, 0x5), wi));
}

// x * w for two twiddles stored as (cos, sin) pairs from p. The imaginary parts are read one value further
// on, so that both halves come straight from duplicating loads.
__attribute__((target("avx2,fma"))) inline V2 Multiply2(V2 x, const double* p)
{
    return Multiply2(x, _mm256_movedup_pd(_mm256_loadu_pd(p)), _mm256_movedup_pd(_mm256_loadu_pd(p + 1)));
}

__attribute__((target("avx2,fma"))) inline V2 Multiply2(V2 x, V2 w)
{
    return Multiply2(x, _mm256_movedup_pd(w), _mm256_permute_pd(w, 0xF));
}

// The radix-4 butterflies of points k, k + 1 of the quarters p0..p3, with their twiddles at table.
__attribute__((target("avx2,fma"))) inline void Radix4PairAVX2(double* p0, double* p1, double* p2, double* p3,
                                                               const double* table)
{
    const V2 one = _mm256_set1_pd(1.0);
    const V2 x0 = _mm256_loadu_pd(p0), x1 = _mm256_loadu_pd(p1);
    const V2 x2 = _mm256_loadu_pd(p2), x3 = _mm256_loadu_pd(p3);
    const V2 s02 = _mm256_add_pd(x0, x2), d02 = _mm256_sub_pd(x0, x2);
    const V2 s13 = _mm256_add_pd(x1, x3);
    const V2 d13 = _mm256_permute_pd(_mm256_sub_pd(x1, x3), 0x5); // (im, re) of x1 - x3
    const V2 w1r = _mm256_movedup_pd(_mm256_loadu_pd(table));
    const V2 w1i = _mm256_movedup_pd(_mm256_loadu_pd(table + 1));
    const V2 w2r = _mm256_fmsub_pd(w1r, w1r, _mm256_mul_pd(w1i, w1i));
    const V2 w2i = _mm256_mul_pd(_mm256_add_pd(w1r, w1r), w1i);
    _mm256_storeu_pd(p0, _mm256_add_pd(s02, s13));
    _mm256_storeu_pd(p1, Multiply2(_mm256_sub_pd(s02, s13), w2r, w2i));
    // d02 + i (x1 - x3) and d02 - i (x1 - x3).
    _mm256_storeu_pd(p2, Multiply2(_mm256_addsub_pd(d02, d13), w1r, w1i));
    _mm256_storeu_pd(p3, Multiply2(_mm256_fmsubadd_pd(d02, one, d13), table + 4));
}

// The radix-4 stage on pairs of points k, k + 1, two pairs a turn (the quarters of np >= 64 points hold a
// multiple of four), which spends less on the loop's own count and step.
__attribute__((target("avx2,fma"))) void Radix4StageAVX2(double* a, int np, const double* table)
{
    const int q = np >> 2;
    double* p0 = a;
    double* p1 = p0 + 2 * q;
    double* p2 = p1 + 2 * q;
    double* p3 = p2 + 2 * q;
    for (int k = 0; k < 2 * q; k += 8, table += 16) {
        Radix4PairAVX2(p0 + k, p1 + k, p2 + k, p3 + k, table);
        Radix4PairAVX2(p0 + k + 4, p1 + k + 4, p2 + k + 4, p3 + k + 4, table + 8);
    }
}

// (r0, i0) in the low half, (r1, i1) in the high half.
__attribute__((target("avx2,fma"))) inline V2 Pair(double r0, double i0, double r1, double i1)
{
    return _mm256_set_pd(i1, r1, i0, r0);
}

__attribute__((target("avx2,fma"))) inline void Kernel8AVX2(double* a)
{
    Butterfly2(a, 0, 2, Pair(1, 0, kC45, kC45), Pair(1, 0, -kC45, kC45));
    Kernel4(a);
    Kernel2(a + 8);
    Kernel2(a + 12);
}

// (v0, v0) in the low half, (v1, v1) in the high half.
__attribute__((target("avx2,fma"))) inline V2 Dup(double v0, double v1)
{
    return _mm256_set_pd(v1, v1, v0, v0);
}

// The four points of a quarter, held as (p0, p1) and (p2, p3), transformed and stored in bit-reversed order.
__attribute__((target("avx2,fma"))) inline void Quarter4AVX2(double* a, V2 lo, V2 hi)
{
    const V2 s = _mm256_add_pd(lo, hi), d = _mm256_sub_pd(lo, hi);
    const V2 t = _mm256_permute2f128_pd(s, d, 0x20);                                           // (p0 + p2, p0 - p2)
    const V2 u = _mm256_permute2f128_pd(s, d, 0x31);                                           // (p1 + p3, p1 - p3)
    const V2 v = _mm256_xor_pd(_mm256_permute_pd(u, 0x6), _mm256_set_pd(0.0, -0.0, 0.0, 0.0)); // i * the high half
    const V2 sum = _mm256_add_pd(t, v), diff = _mm256_sub_pd(t, v);
    _mm256_storeu_pd(a, _mm256_permute2f128_pd(sum, diff, 0x20));
    _mm256_storeu_pd(a + 4, _mm256_permute2f128_pd(sum, diff, 0x31));
}

// 16 points in registers: one radix-4 stage, then a 4-point transform of each quarter.
__attribute__((target("avx2,fma"))) void Kernel16AVX2(double* a)
{
    const double c45 = kC45, c8 = kC8, s8 = kS8;
    // The twiddles of k = 0, 1 and k = 2, 3, by real and imaginary parts.
    const V2 w1r[2] = {Dup(1, c8), Dup(c45, s8)}, w1i[2] = {Dup(0, s8), Dup(c45, c8)};
    const V2 w2r[2] = {Dup(1, c45), Dup(0, -c45)}, w2i[2] = {Dup(0, c45), Dup(1, c45)};
    const V2 w3r[2] = {Dup(1, s8), Dup(-c45, -c8)}, w3i[2] = {Dup(0, c8), Dup(c45, -s8)};
    const V2 one = _mm256_set1_pd(1.0);
    V2 y[8];
    for (int h = 0; h < 2; ++h) {
        const V2 x0 = _mm256_loadu_pd(a + 4 * h), x1 = _mm256_loadu_pd(a + 8 + 4 * h);
        const V2 x2 = _mm256_loadu_pd(a + 16 + 4 * h), x3 = _mm256_loadu_pd(a + 24 + 4 * h);
        const V2 s02 = _mm256_add_pd(x0, x2), d02 = _mm256_sub_pd(x0, x2);
        const V2 s13 = _mm256_add_pd(x1, x3);
        const V2 d13 = _mm256_permute_pd(_mm256_sub_pd(x1, x3), 0x5);
        y[h] = _mm256_add_pd(s02, s13);
        y[2 + h] = Multiply2(_mm256_sub_pd(s02, s13), w2r[h], w2i[h]);
        y[4 + h] = Multiply2(_mm256_addsub_pd(d02, d13), w1r[h], w1i[h]);
        y[6 + h] = Multiply2(_mm256_fmsubadd_pd(d02, one, d13), w3r[h], w3i[h]);
    }
    for (int quarter = 0; quarter < 4; ++quarter)
        Quarter4AVX2(a + 8 * quarter, y[2 * quarter], y[2 * quarter + 1]);
}

__attribute__((target("avx2,fma"))) void Radix2Step32AVX2(double* a, const double* table)
{
    for (int k = 0; k < 32; k += 4) {
        const V2 x0 = _mm256_loadu_pd(a + k), x1 = _mm256_loadu_pd(a + 32 + k);
        _mm256_storeu_pd(a + k, _mm256_add_pd(x0, x1));
        _mm256_storeu_pd(a + 32 + k, Multiply2(_mm256_sub_pd(x0, x1), table + k));
    }
}

// The real post-processing two bin pairs at a time: j, j + 2 against k - 2, k. With a table built for this
// size (ks = 1) the two twiddles are neighbours and come straight from duplicating loads.
template <bool kNeighbours>
__attribute__((target("avx2,fma"))) int RealPostProcessAVX2(int n, double* a, const double* c, int ks)
{
    const int m = n >> 1;
    const V2 conjugate = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    int kk = 0;
    int j = 2;
    // Two turns a trip: the count and step were a fifth of the loop's instructions.
#pragma GCC unroll 2
    for (; j + 2 < m; j += 4) {
        const int k = n - j;
        const int kk1 = kk + ks, kk2 = kk + 2 * ks;
        kk = kk2;
        const V2 x = _mm256_loadu_pd(a + j);
        const V2 yStored = _mm256_loadu_pd(a + k - 2);
        const V2 y = _mm256_permute2f128_pd(yStored, yStored, 1);
        const V2 d = _mm256_sub_pd(x, _mm256_xor_pd(y, conjugate));
        V2 product;
        if constexpr (kNeighbours)
            product = Multiply2(d, c + 2 * kk1);
        else
            product = Multiply2(d, _mm256_set_m128d(Load(c + 2 * kk2), Load(c + 2 * kk1)));
        _mm256_storeu_pd(a + j, _mm256_sub_pd(x, product));
        const V2 yNew = _mm256_add_pd(y, _mm256_xor_pd(product, conjugate));
        _mm256_storeu_pd(a + k - 2, _mm256_permute2f128_pd(yNew, yNew, 1));
    }
    return j;
}

const bool kHasAVX2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
bool g_wideStages = kHasAVX2;

// Radix-4 stages down to blocks of 16 or 32 points, depth first, so that blocks of a few hundred points are
// finished while they are in cache; a 32-point block takes one radix-2 step. The tables sit as
// BuildTwiddleTable places them for `largest` points.
void ComplexTransform(double* a, int np, const double* w, int largest)
{
    if (np >= 64) {
        const double* table = w + 2 * (largest - np);
        if (g_wideStages)
            Radix4StageAVX2(a, np, table);
        else
            Radix4Stage(a, np, table);
        const int q = np >> 2;
        if (q == 16 && g_wideStages) {
            // The most frequent blocks, without the dispatch.
            for (int b = 0; b < 4; ++b)
                Kernel16AVX2(a + 32 * b);
        } else {
            for (int b = 0; b < 4; ++b)
                ComplexTransform(a + 2 * b * q, q, w, largest);
        }
    } else if (np == 32) {
        const double* table = w + 2 * largest - 64;
        if (g_wideStages) {
            Radix2Step32AVX2(a, table);
            Kernel16AVX2(a);
            Kernel16AVX2(a + 32);
        } else {
            Radix2Step32(a, table);
            Kernel16(a);
            Kernel16(a + 32);
        }
    } else if (np == 16) {
        if (g_wideStages)
            Kernel16AVX2(a);
        else
            Kernel16(a);
    } else if (np == 8) {
        if (g_wideStages)
            Kernel8AVX2(a);
        else
            Kernel8(a, kC45);
    } else if (np == 4) {
        Kernel4(a);
    } else if (np == 2) {
        Kernel2(a);
    }
}

inline void SwapComplex(double* a, int i, int j)
{
    const V x = Load(a + i);
    Store(a + i, Load(a + j));
    Store(a + j, x);
}

constexpr int kReverse8[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kReverse16[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

// Small sizes: a direct permutation of np <= 16 points.
template <class T>
void BitReverseSmall(T* a, int np)
{
    const int* rev = kReverse16;
    int shift = 16 / np; // reverse(k) over log2(np) bits = reverse16(k) / (16 / np)
    for (int k = 0; k < np; ++k) {
        const int r = rev[k] / shift;
        if (k < r)
            SwapComplex(a, 2 * k, 2 * r);
    }
}

// np = m * s * m points, s = 8 or 16: index (x, y, z) with x, z < m and y < s maps to
// (rev(z), rev(y), rev(x)); rev over m comes from the table at ip[m .. 2m). Each pair is swapped once:
// from the index whose x is below rev(z), or, when x = rev(z), whose y is below rev(y).
template <class T>
void BitReverse(T* a, int np, const int* ip)
{
    int m = 2;
    for (int l = np >> 1; l > 32; l >>= 2)
        m <<= 1;
    const int* table = ip + m;
    const int s = np / (m * m);
    const int* revS = s == 8 ? kReverse8 : kReverse16;
    const int rowStride = 2 * s * m; // array offset of one step in x
    const int yStride = 2 * m;
    int shift = 3; // table[k] = 8m * rev(k)
    while ((1 << shift) < 8 * m)
        ++shift;
    for (int x = 0; x < m; ++x) {
        const int rx = 2 * (table[x] >> shift);
        for (int z = 0; z < m; ++z) {
            const int rz = table[z] >> shift;
            if (rz < x)
                continue;
            const int j0 = x * rowStride + 2 * z;
            const int r0 = rz * rowStride + rx;
            if (rz > x) {
                for (int y = 0; y < s; ++y)
                    SwapComplex(a, j0 + yStride * y, r0 + yStride * revS[y]);
            } else {
                for (int y = 0; y < s; ++y)
                    if (y < revS[y])
                        SwapComplex(a, j0 + yStride * y, r0 + yStride * revS[y]);
            }
        }
    }
}

// Bit reversal of the bytes.
constexpr auto kReverseByte = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            r |= ((i >> bit) & 1) << (7 - bit);
        table[i] = static_cast<unsigned char>(r);
    }
    return table;
}();

// Beyond about a level-1 cache of points the pairs' scattered partners cost more than the blocked order saves.
constexpr int kLargestPairedReversal = 2048;

// Swaps the pair of points (0, y, .), (1, y, .) at low with the pair (., r, 0), (., r, 1) at partner, where
// r = rev(y); the points (1, y, .) lie np values after those of (0, y, .). Both pairs are loaded before
// either is stored, so that a pair that is its own partner exchanges its two middle points.
__attribute__((target("avx2,fma"))) inline void SwapPointPairs(double* low, double* partner, int np)
{
    double* high = low + np;
    double* partnerHigh = partner + np;
    const V2 x0 = _mm256_loadu_pd(low), x1 = _mm256_loadu_pd(high);
    const V2 z0 = _mm256_loadu_pd(partner), z1 = _mm256_loadu_pd(partnerHigh);
    _mm256_storeu_pd(low, _mm256_permute2f128_pd(z0, z1, 0x20));
    _mm256_storeu_pd(high, _mm256_permute2f128_pd(z0, z1, 0x31));
    _mm256_storeu_pd(partner, _mm256_permute2f128_pd(x0, x1, 0x20));
    _mm256_storeu_pd(partnerHigh, _mm256_permute2f128_pd(x0, x1, 0x31));
}

// The same permutation two points at a time, for np <= kLargestPairedReversal: with i = (h, y, l) for the
// top bit h, the bottom bit l and the middle bits y, the point i goes to (l, rev(y), h), so the pairs
// (0, y, .) and (1, y, .) are loaded together and leave as the pairs (., rev(y), 0) and (., rev(y), 1). The
// middle bits split as y = (u, v, t), u and t of p bits and v of the one bit left over when their count is
// odd, so that rev(y) = (rev(t), v, rev(u)); visiting only rev(t) >= u takes every pair of partners once.
// Along one run of rev(t) the partners lie a constant step apart, and the reversals of p bits come from a
// small table made once per transform. kOdd is that count of leftover bits.
template <int kOdd>
__attribute__((target("avx2,fma"))) void BitReversePairsAVX2(double* a, int np, int p)
{
    const int shift = 8 - p;
    const int side = 1 << p;
    // Array offsets of the pairs (0, (0, 0, t), .) for t = rev(k), k < side; side <= 16 for the sizes taken here.
    int reversed[16];
    for (int k = 0; k < side; ++k)
        reversed[k] = 4 * (kReverseByte[k] >> shift);
    const std::ptrdiff_t partnerStep = std::ptrdiff_t{4} << (kOdd + p);
    for (int u = 0; u < side; ++u) {
        for (int v = 0; v < 1 << kOdd; ++v) {
            double* row = a + 4 * (static_cast<std::ptrdiff_t>(u << kOdd | v) << p);
            double* partner = a + 4 * (static_cast<std::ptrdiff_t>(v) << p) + reversed[u] + (u + 1) * partnerStep;
            SwapPointPairs(row + reversed[u], row + reversed[u], np);
            for (int rt = u + 1; rt < side; ++rt, partner += partnerStep)
                SwapPointPairs(row + reversed[rt], partner, np);
        }
    }
}

// The middle bits' count decides the loops' shape, which is cheaper fixed than worked out on every turn.
__attribute__((target("avx2,fma"))) void BitReverseAVX2(double* a, int np)
{
    int bits = 0;
    while ((4 << bits) < np)
        ++bits;
    if (bits & 1)
        BitReversePairsAVX2<1>(a, np, bits >> 1);
    else
        BitReversePairsAVX2<0>(a, np, bits >> 1);
}

// The sixteen points of a tile at p as four rows of two registers: t[2 h] holds the points l = 0, 1 of row h,
// t[2 h + 1] those of l = 2, 3.
__attribute__((target("avx2,fma"))) inline void LoadTile(const double* p, std::ptrdiff_t row, V2 (&t)[8])
{
    for (int h = 0; h < 4; ++h) {
        t[2 * h] = _mm256_loadu_pd(p + h * row);
        t[2 * h + 1] = _mm256_loadu_pd(p + h * row + 4);
    }
}

// The tile transposed to p: the points of l, in order of h reversed, go to the row rev(l).
__attribute__((target("avx2,fma"))) inline void StoreTransposedTile(double* p, std::ptrdiff_t row, const V2 (&t)[8])
{
    for (int half = 0; half < 2; ++half) {
        const V2 r0 = t[half], r1 = t[2 + half], r2 = t[4 + half], r3 = t[6 + half];
        double* even = p + half * row;      // l = 2 half, row rev(l) = half
        double* odd = p + (2 + half) * row; // l = 2 half + 1, row rev(l) = 2 + half
        _mm256_storeu_pd(even, _mm256_permute2f128_pd(r0, r2, 0x20));
        _mm256_storeu_pd(even + 4, _mm256_permute2f128_pd(r1, r3, 0x20));
        _mm256_storeu_pd(odd, _mm256_permute2f128_pd(r0, r2, 0x31));
        _mm256_storeu_pd(odd + 4, _mm256_permute2f128_pd(r1, r3, 0x31));
    }
}

// The largest size whose middle bits the byte table reverses in two looks.
constexpr int kLargestTiledReversal = 1 << 20;

// Beyond kLargestPairedReversal, whole cache lines at a time: with i = (h, y, l) for the top two bits h, the
// bottom two bits l and the bits between them y, the point i goes to (rev(l), rev(y), rev(h)). The sixteen
// points of one y, four rows of four neighbours, leave as the four rows of rev(y), transposed, so that every
// line is read and written once, where the pairs' scattered partners would each be fetched several times.
__attribute__((target("avx2,fma"))) void BitReverseTilesAVX2(double* a, int np)
{
    int bits = 0;
    while ((16 << bits) < np)
        ++bits;
    const std::ptrdiff_t row = np >> 1; // array offset of one step in h
    for (int y = 0; y < 1 << bits; ++y) {
        const int ry = (kReverseByte[y & 0xFF] << 8 | kReverseByte[(y >> 8) & 0xFF]) >> (16 - bits);
        if (ry < y)
            continue;
        V2 tile[8];
        LoadTile(a + 8 * y, row, tile);
        if (ry == y) {
            StoreTransposedTile(a + 8 * y, row, tile);
        } else {
            V2 partner[8];
            LoadTile(a + 8 * ry, row, partner);
            StoreTransposedTile(a + 8 * ry, row, tile);
            StoreTransposedTile(a + 8 * y, row, partner);
        }
    }
}

template <class T>
void ComplexForward(int n, T* a, const int* ip, int nw, const T* w)
{
    const int np = n >> 1;
    ComplexTransform(a, np, w, 2 * nw);
    if (np > 16 && np <= kLargestPairedReversal && g_wideStages)
        BitReverseAVX2(a, np);
    else if (np > kLargestPairedReversal && np <= kLargestTiledReversal && g_wideStages)
        BitReverseTilesAVX2(a, np);
    else if (np > 16)
        BitReverse(a, np, ip);
    else
        BitReverseSmall(a, np);
}

// For each pair of bins j/2 and (n - j)/2: with D = a_j - conj(a_k) and W the table's pair of kk = (j/2) ks,
// y = W * D; a_j -= y and a_k += conj(y).
template <class T>
void RealPostProcess(int n, T* a, int nc, const T* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int j = 2;
    if (g_wideStages)
        j = ks == 1 ? RealPostProcessAVX2<true>(n, a, c, ks) : RealPostProcessAVX2<false>(n, a, c, ks);
    int kk = (j / 2 - 1) * ks;
    for (; j < m; j += 2) {
        const int k = n - j;
        kk += ks;
        const V x = Load(a + j), y = Load(a + k);
        const V d = _mm_sub_pd(x, NegateHigh(y));
        const V product = Multiply(d, MakeTwiddle(Load(c + 2 * kk)));
        Store(a + j, _mm_sub_pd(x, product));
        Store(a + k, _mm_add_pd(y, NegateHigh(product)));
    }
}

} // namespace

template <class T>
void RealForwardFFT(int n, T* a, int* ip, T* w)
{
    if (n < 2 || (n & (n - 1)) != 0)
        return;
    int nw = ip[0];
    if (n > 4 * nw) {
        nw = n >> 2;
        BuildTwiddleTable(nw, ip, w);
        BuildPostTable(nw, ip, w + 4 * nw);
    }
    if (n > 4) {
        ComplexForward(n, a, ip, nw, w);
        RealPostProcess(n, a, ip[1], w + 4 * nw);
    } else if (n == 4) {
        ComplexForward(n, a, ip, nw, w);
    }
    const T d = a[0] - a[1];
    a[0] += a[1];
    a[1] = d;
}

template <class T>
void TFFT<T>::SetCount(int n)
{
    if ((n == m_n && m_tables) || n < 0)
        return;
    m_n = n;
    m_tables = SharedTables(n);
}

template <class T>
std::shared_ptr<const typename TFFT<T>::CTables> TFFT<T>::SharedTables(int n)
{
    struct CShared
    {
        std::mutex mutex;
        std::map<int, std::weak_ptr<const CTables>> tables;
    };
    // Never destroyed: a host may exit with an analyser still running, and the pool's threads, joined only
    // by the pool's own exit handler, keep taking tables while the exit handlers run.
    static CShared& state = *new CShared;
    const std::lock_guard<std::mutex> guard(state.mutex);
    std::weak_ptr<const CTables>& slot = state.tables[n];
    if (std::shared_ptr<const CTables> shared = slot.lock())
        return shared;
    auto built = std::make_shared<CTables>();
    built->workArea.assign(static_cast<size_t>(std::sqrt(static_cast<float>(n))) + 2, 0);
    built->table.assign(3 * static_cast<size_t>(n) / 2, T(0));
    // A first transform builds the tables; later ones of this size only read them.
    std::vector<T> frame(static_cast<size_t>(n), T(0));
    RealForwardFFT(n, frame.data(), built->workArea.data(), built->table.data());
    slot = built;
    return built;
}

bool Detail::UseWideStages(bool on)
{
    const bool was = g_wideStages;
    g_wideStages = on && kHasAVX2;
    return was;
}

template void RealForwardFFT<double>(int, double*, int*, double*);
template class TFFT<double>;

} // namespace Tessik::Audio::DSP::Algorithm
