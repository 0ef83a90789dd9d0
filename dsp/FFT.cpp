// Split-radix complex FFT (decimation in frequency, bit-reversed order, then one permutation) and the
// real post-processing pass. The twiddles come from one table holding nested sub-tables, one per stage
// size, so that any size up to the one the table was built for runs without rebuilding it.
#include "dsp/FFT.h"

#include <immintrin.h>

#include <cmath>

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

// Twiddle table for complex stages of up to 2 * nw points. The sub-table of a stage of N points sits at
// w[nw - N/2]: w[0] = 1, w[1] = cos(pi/4), then either cos/sin of 2*pi/N (N = 16) or the two midpoint
// scales 0.5/cos(2d) and 0.5/cos(6d) followed by (cos, sin, cos 3x, -sin 3x) for every even k < N/8.
template <class T>
void BuildTwiddleTable(int nw, int* ip, T* w)
{
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2)
        return;
    int nwh = nw >> 1;
    const T delta = std::atan(T(1)) / nwh;
    w[0] = 1;
    w[1] = std::cos(delta * nwh);
    if (nwh == 4) {
        w[2] = std::cos(delta * 2);
        w[3] = std::sin(delta * 2);
    } else if (nwh > 4) {
        BuildBitReversalTable(nw, ip);
        w[2] = T(0.5) / std::cos(delta * 2);
        w[3] = T(0.5) / std::cos(delta * 6);
        for (int j = 4; j < nwh; j += 4) {
            w[j] = std::cos(delta * j);
            w[j + 1] = std::sin(delta * j);
            w[j + 2] = std::cos(3 * delta * j);
            w[j + 3] = -std::sin(3 * delta * j);
        }
    }
    int nw0 = 0;
    while (nwh > 2) {
        const int nw1 = nw0 + nwh;
        nwh >>= 1;
        w[nw1] = 1;
        w[nw1 + 1] = w[1];
        if (nwh == 4) {
            w[nw1 + 2] = w[nw0 + 4];
            w[nw1 + 3] = w[nw0 + 5];
        } else if (nwh > 4) {
            w[nw1 + 2] = T(0.5) / w[nw0 + 4];
            w[nw1 + 3] = T(0.5) / w[nw0 + 6];
            for (int j = 4; j < nwh; j += 4) {
                w[nw1 + j] = w[nw0 + 2 * j];
                w[nw1 + j + 1] = w[nw0 + 2 * j + 1];
                w[nw1 + j + 2] = w[nw0 + 2 * j + 2];
                w[nw1 + j + 3] = w[nw0 + 2 * j + 3];
            }
        }
        nw0 = nw1;
    }
}

// Post-processing table c (at w + nw): c[j] = 0.5 cos(j*d), c[nc - j] = 0.5 sin(j*d), d = pi / (2 nc).
template <class T>
void BuildPostTable(int nc, int* ip, T* c)
{
    ip[1] = nc;
    if (nc <= 1)
        return;
    const int nch = nc >> 1;
    const T delta = std::atan(T(1)) / nch;
    c[0] = std::cos(delta * nch);
    c[nch] = T(0.5) * c[0];
    for (int j = 1; j < nch; ++j) {
        c[j] = T(0.5) * std::cos(delta * j);
        c[nc - j] = T(0.5) * std::sin(delta * j);
    }
}

// The complex stages keep one complex value per SSE2 register (part of every x86-64 processor).
using V = __m128d;

inline V Load(const double* p) { return _mm_loadu_pd(p); }
inline void Store(double* p, V v) { _mm_storeu_pd(p, v); }
inline V Swap(V x) { return _mm_shuffle_pd(x, x, 1); }
inline V NegateLow(V x) { return _mm_xor_pd(x, _mm_set_pd(0.0, -0.0)); }
inline V NegateHigh(V x) { return _mm_xor_pd(x, _mm_set_pd(-0.0, 0.0)); }
inline V TimesI(V x) { return NegateLow(Swap(x)); } // i * (r, i) = (-i, r)

// A twiddle factor prepared for multiplication: (wr, wr) and (-wi, wi).
struct Twiddle {
    V re, im;
};
inline Twiddle MakeTwiddle(V w) { return { _mm_unpacklo_pd(w, w), NegateLow(_mm_unpackhi_pd(w, w)) }; }
inline Twiddle MakeTwiddle(double wr, double wi) { return { _mm_set1_pd(wr), _mm_set_pd(wi, -wi) }; }
inline V Multiply(V x, const Twiddle& w) { return _mm_add_pd(_mm_mul_pd(x, w.re), _mm_mul_pd(Swap(x), w.im)); }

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

// c8, s8: cos and sin of pi/8.
inline void Kernel16(double* a, double c45, double c8, double s8)
{
    Butterfly0(a, 4);
    Butterfly(a, 1, 4, MakeTwiddle(c8, s8), MakeTwiddle(s8, c8));
    Butterfly(a, 2, 4, MakeTwiddle(c45, c45), MakeTwiddle(-c45, c45));
    Butterfly(a, 3, 4, MakeTwiddle(s8, c8), MakeTwiddle(-c8, -s8));
    Kernel8(a, c45);
    Kernel4(a + 16);
    Kernel4(a + 24);
}

// The twiddles of a stage of np >= 32 points from its sub-table wt, walked two k at a time. Odd k take
// the midpoint of their even neighbours, scaled back to the unit circle; k above q/2 use the
// symmetries w^(q-k) = i * conj(w^k) and w^(3(q-k)) = -i * conj(w^(3k)).
class CStageTwiddles
{
public:
    explicit CStageTwiddles(const double* wt) :
        m_wt(wt), m_scale1(_mm_set1_pd(wt[2])), m_scale3(_mm_set1_pd(wt[3])), m_w45(_mm_set1_pd(wt[1]))
    {
    }

    // w^(q/2) and w^(3q/2).
    V Middle() const { return m_w45; }
    V MiddleCube() const { return NegateLow(m_w45); }

    // The twiddles of k (even, below q/2) and k - 1.
    void Step(int k, V& odd, V& oddCube, V& even, V& evenCube)
    {
        even = Load(m_wt + 2 * k);
        evenCube = NegateHigh(Load(m_wt + 2 * k + 2));
        Midpoints(even, evenCube, odd, oddCube);
        m_even = even;
        m_evenCube = evenCube;
    }
    // The twiddles of q/2 - 1, between the last even k and q/2.
    void Last(V& odd, V& oddCube) const { Midpoints(Middle(), MiddleCube(), odd, oddCube); }

    static V Mirror(V w) { return Swap(w); }
    static V MirrorCube(V w3) { return _mm_xor_pd(Swap(w3), _mm_set1_pd(-0.0)); }

private:
    void Midpoints(V next, V nextCube, V& odd, V& oddCube) const
    {
        odd = _mm_mul_pd(_mm_add_pd(m_even, next), m_scale1);
        oddCube = _mm_mul_pd(_mm_add_pd(m_evenCube, nextCube), m_scale3);
    }

    const double* m_wt;
    V m_scale1, m_scale3, m_w45;
    V m_even = _mm_set_pd(0.0, 1.0), m_evenCube = _mm_set_pd(0.0, 1.0);
};

// One split-radix stage over a block of np complex points (np >= 32).
void Stage(double* a, int np, const double* wt)
{
    const int q = np >> 2;
    const int qh = q >> 1;
    CStageTwiddles tw(wt);
    V o, o3, n, n3;
    Butterfly0(a, q);
    for (int k = 2; k < qh; k += 2) {
        tw.Step(k, o, o3, n, n3);
        Butterfly(a, k - 1, q, MakeTwiddle(o), MakeTwiddle(o3));
        Butterfly(a, q - k + 1, q, MakeTwiddle(tw.Mirror(o)), MakeTwiddle(tw.MirrorCube(o3)));
        Butterfly(a, k, q, MakeTwiddle(n), MakeTwiddle(n3));
        Butterfly(a, q - k, q, MakeTwiddle(tw.Mirror(n)), MakeTwiddle(tw.MirrorCube(n3)));
    }
    tw.Last(o, o3);
    Butterfly(a, qh - 1, q, MakeTwiddle(o), MakeTwiddle(o3));
    Butterfly(a, qh + 1, q, MakeTwiddle(tw.Mirror(o)), MakeTwiddle(tw.MirrorCube(o3)));
    Butterfly(a, qh, q, MakeTwiddle(tw.Middle()), MakeTwiddle(tw.MiddleCube()));
}

// The same stage with two complex values per AVX register, for processors that have AVX2 and FMA.
// Odd k and the following even k are neighbours in memory, and so are their mirrors.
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

__attribute__((target("avx2,fma"))) void StageAVX2(double* a, int np, const double* wt)
{
    const int q = np >> 2;
    const int qh = q >> 1;
    CStageTwiddles tw(wt);
    V o, o3, n, n3;
    Butterfly0(a, q);
    for (int k = 2; k < qh; k += 2) {
        tw.Step(k, o, o3, n, n3);
        Butterfly2(a, k - 1, q, _mm256_set_m128d(n, o), _mm256_set_m128d(n3, o3));
        Butterfly2(a, q - k, q, _mm256_set_m128d(tw.Mirror(o), tw.Mirror(n)),
            _mm256_set_m128d(tw.MirrorCube(o3), tw.MirrorCube(n3)));
    }
    tw.Last(o, o3);
    Butterfly2(a, qh - 1, q, _mm256_set_m128d(tw.Middle(), o), _mm256_set_m128d(tw.MiddleCube(), o3));
    Butterfly(a, qh + 1, q, MakeTwiddle(tw.Mirror(o)), MakeTwiddle(tw.MirrorCube(o3)));
}

// (r0, i0) in the low half, (r1, i1) in the high half.
__attribute__((target("avx2,fma"))) inline V2 Pair(double r0, double i0, double r1, double i1)
{
    return _mm256_set_pd(i1, r1, i0, r0);
}

__attribute__((target("avx2,fma"))) void Kernel16AVX2(double* a, double c45, double c8, double s8)
{
    Butterfly2(a, 0, 4, Pair(1, 0, c8, s8), Pair(1, 0, s8, c8));
    Butterfly2(a, 2, 4, Pair(c45, c45, s8, c8), Pair(-c45, c45, -c8, -s8));
    Butterfly2(a, 0, 2, Pair(1, 0, c45, c45), Pair(1, 0, -c45, c45));
    Kernel4(a);
    Kernel2(a + 8);
    Kernel2(a + 12);
    Kernel4(a + 16);
    Kernel4(a + 24);
}

// The real post-processing two bin pairs at a time: j, j + 2 against k - 2, k.
__attribute__((target("avx2,fma"))) int RealPostProcessAVX2(int n, double* a, int nc, const double* c, int ks)
{
    const int m = n >> 1;
    const V2 conjugate = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    int kk = 0;
    int j = 2;
    for (; j + 2 < m; j += 4) {
        const int k = n - j;
        const int kk1 = kk + ks, kk2 = kk + 2 * ks;
        kk = kk2;
        const V2 x = _mm256_loadu_pd(a + j);
        const V2 yStored = _mm256_loadu_pd(a + k - 2);
        const V2 y = _mm256_permute2f128_pd(yStored, yStored, 1);
        const V2 w = Pair(0.5 - c[nc - kk1], c[kk1], 0.5 - c[nc - kk2], c[kk2]);
        const V2 d = _mm256_sub_pd(x, _mm256_xor_pd(y, conjugate));
        const V2 ds = _mm256_mul_pd(_mm256_permute_pd(d, 0x5), _mm256_permute_pd(w, 0xF));
        const V2 product = _mm256_fmaddsub_pd(d, _mm256_movedup_pd(w), ds);
        _mm256_storeu_pd(a + j, _mm256_sub_pd(x, product));
        const V2 yNew = _mm256_add_pd(y, _mm256_xor_pd(product, conjugate));
        _mm256_storeu_pd(a + k - 2, _mm256_permute2f128_pd(yNew, yNew, 1));
    }
    return j;
}

const bool kHasAVX2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
bool g_wideStages = kHasAVX2;

// Depth first, so that blocks of a few hundred points are finished while they are in cache.
void SplitRadix(double* a, int np, const double* w, int nw)
{
    if (np > 16) {
        if (g_wideStages)
            StageAVX2(a, np, w + nw - np / 2);
        else
            Stage(a, np, w + nw - np / 2);
        SplitRadix(a, np / 2, w, nw);
        SplitRadix(a + np, np / 4, w, nw);
        SplitRadix(a + np + np / 2, np / 4, w, nw);
    } else if (np == 16) {
        const double* w16 = w + nw - 8;
        if (g_wideStages)
            Kernel16AVX2(a, w16[1], w16[2], w16[3]);
        else
            Kernel16(a, w16[1], w16[2], w16[3]);
    } else if (np == 8) {
        Kernel8(a, 0.70710678118654752440);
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

constexpr int kReverse8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
constexpr int kReverse16[16] = { 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15 };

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

template <class T>
void ComplexForward(int n, T* a, const int* ip, int nw, const T* w)
{
    const int np = n >> 1;
    SplitRadix(a, np, w, nw);
    if (np > 16)
        BitReverse(a, np, ip);
    else
        BitReverseSmall(a, np);
}

// For each pair of bins j/2 and (n - j)/2: with D = a_j - conj(a_k) and W = (0.5 - c[nc - kk], c[kk]),
// y = W * D; a_j -= y and a_k += conj(y).
template <class T>
void RealPostProcess(int n, T* a, int nc, const T* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int j = 2;
    if (g_wideStages)
        j = RealPostProcessAVX2(n, a, nc, c, ks);
    int kk = (j / 2 - 1) * ks;
    for (; j < m; j += 2) {
        const int k = n - j;
        kk += ks;
        const V x = Load(a + j), y = Load(a + k);
        const V d = _mm_sub_pd(x, NegateHigh(y));
        const V product = Multiply(d, MakeTwiddle(0.5 - c[nc - kk], c[kk]));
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
    }
    int nc = ip[1];
    if (n > 4 * nc) {
        nc = n >> 2;
        BuildPostTable(nc, ip, w + nw);
    }
    if (n > 4) {
        ComplexForward(n, a, ip, nw, w);
        RealPostProcess(n, a, nc, w + nw);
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
    if (n == m_n || n < 0)
        return;
    m_n = n;
    m_workArea.resize(static_cast<size_t>(std::sqrt(static_cast<float>(n))) + 2);
    m_table.resize(static_cast<size_t>(n));
    m_workArea[0] = 0;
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
