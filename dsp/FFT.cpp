// Split-radix complex FFT (decimation in frequency, bit-reversed order, then one permutation) and the
// real post-processing pass. The twiddles come from one table holding nested sub-tables, one per stage
// size, so that any size up to the one the table was built for runs without rebuilding it.
#include "dsp/FFT.h"

#include <cmath>

namespace Tessik::Audio::DSP::Algorithm {
namespace {

// Bit-reversal index table: at level m, ip[m .. 2m) holds 8m * reverse(k) for k < m (array offsets).
void BuildBitReversalTable(int nw, int* ip) {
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
void BuildTwiddleTable(int nw, int* ip, T* w) {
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
void BuildPostTable(int nc, int* ip, T* c) {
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

// One radix-4 split-radix butterfly at k of a block with quarter length q (in complex points).
template <class T>
inline void Butterfly(T* a, int k, int q, T wr, T wi, T w3r, T w3i) {
  T* p0 = a + 2 * k;
  T* p1 = p0 + 2 * q;
  T* p2 = p1 + 2 * q;
  T* p3 = p2 + 2 * q;
  const T t0r = p0[0] - p2[0], t0i = p0[1] - p2[1];
  const T t1r = p1[0] - p3[0], t1i = p1[1] - p3[1];
  p0[0] += p2[0];
  p0[1] += p2[1];
  p1[0] += p3[0];
  p1[1] += p3[1];
  const T ur = t0r - t1i, ui = t0i + t1r;  // t0 + i t1
  const T vr = t0r + t1i, vi = t0i - t1r;  // t0 - i t1
  p2[0] = ur * wr - ui * wi;
  p2[1] = ur * wi + ui * wr;
  p3[0] = vr * w3r - vi * w3i;
  p3[1] = vr * w3i + vi * w3r;
}

template <class T>
inline void Butterfly0(T* a, int q) {
  T* p1 = a + 2 * q;
  T* p2 = p1 + 2 * q;
  T* p3 = p2 + 2 * q;
  const T t0r = a[0] - p2[0], t0i = a[1] - p2[1];
  const T t1r = p1[0] - p3[0], t1i = p1[1] - p3[1];
  a[0] += p2[0];
  a[1] += p2[1];
  p1[0] += p3[0];
  p1[1] += p3[1];
  p2[0] = t0r - t1i;
  p2[1] = t0i + t1r;
  p3[0] = t0r + t1i;
  p3[1] = t0i - t1r;
}

template <class T>
inline void Kernel2(T* a) {
  const T r = a[0] - a[2], i = a[1] - a[3];
  a[0] += a[2];
  a[1] += a[3];
  a[2] = r;
  a[3] = i;
}

template <class T>
inline void Kernel4(T* a) {
  Butterfly0(a, 1);
  Kernel2(a);
}

template <class T>
inline void Kernel8(T* a, T c45) {
  Butterfly0(a, 2);
  Butterfly(a, 1, 2, c45, c45, -c45, c45);
  Kernel4(a);
  Kernel2(a + 8);
  Kernel2(a + 12);
}

// c8, s8: cos and sin of pi/8.
template <class T>
inline void Kernel16(T* a, T c45, T c8, T s8) {
  Butterfly0(a, 4);
  Butterfly(a, 1, 4, c8, s8, s8, c8);
  Butterfly(a, 2, 4, c45, c45, -c45, c45);
  Butterfly(a, 3, 4, s8, c8, -c8, -s8);
  Kernel8(a, c45);
  Kernel4(a + 16);
  Kernel4(a + 24);
}

// One split-radix stage over a block of np complex points (np >= 32), twiddles from its sub-table wt.
// Odd k take the midpoint of their even neighbours, scaled back to the unit circle; k above q/2 use
// the symmetry w^(q-k) = i * conj(w^k).
template <class T>
void Stage(T* a, int np, const T* wt) {
  const int q = np >> 2;
  const int qh = q >> 1;
  const T c45 = wt[1], sc1 = wt[2], sc3 = wt[3];
  Butterfly0(a, q);
  T er = 1, ei = 0, e3r = 1, e3i = 0;
  for (int k = 2; k < qh; k += 2) {
    const T nr = wt[2 * k], ni = wt[2 * k + 1], n3r = wt[2 * k + 2], n3i = -wt[2 * k + 3];
    const T orr = (er + nr) * sc1, oi = (ei + ni) * sc1;
    const T o3r = (e3r + n3r) * sc3, o3i = (e3i + n3i) * sc3;
    Butterfly(a, k - 1, q, orr, oi, o3r, o3i);
    Butterfly(a, q - k + 1, q, oi, orr, -o3i, -o3r);
    Butterfly(a, k, q, nr, ni, n3r, n3i);
    Butterfly(a, q - k, q, ni, nr, -n3i, -n3r);
    er = nr;
    ei = ni;
    e3r = n3r;
    e3i = n3i;
  }
  const T orr = (er + c45) * sc1, oi = (ei + c45) * sc1;
  const T o3r = (e3r - c45) * sc3, o3i = (e3i + c45) * sc3;
  Butterfly(a, qh - 1, q, orr, oi, o3r, o3i);
  Butterfly(a, qh + 1, q, oi, orr, -o3i, -o3r);
  Butterfly(a, qh, q, c45, c45, -c45, c45);
}

// Depth first, so that blocks of a few hundred points are finished while they are in cache.
template <class T>
void SplitRadix(T* a, int np, const T* w, int nw) {
  if (np > 16) {
    Stage(a, np, w + nw - np / 2);
    SplitRadix(a, np / 2, w, nw);
    SplitRadix(a + np, np / 4, w, nw);
    SplitRadix(a + np + np / 2, np / 4, w, nw);
  } else if (np == 16) {
    const T* w16 = w + nw - 8;
    Kernel16(a, w16[1], w16[2], w16[3]);
  } else if (np == 8) {
    Kernel8(a, T(0.70710678118654752440));
  } else if (np == 4) {
    Kernel4(a);
  } else if (np == 2) {
    Kernel2(a);
  }
}

template <class T>
inline void SwapComplex(T* a, int i, int j) {
  const T r = a[i], im = a[i + 1];
  a[i] = a[j];
  a[i + 1] = a[j + 1];
  a[j] = r;
  a[j + 1] = im;
}

constexpr int kReverse8[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kReverse16[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

// Small sizes: a direct permutation of np <= 16 points.
template <class T>
void BitReverseSmall(T* a, int np) {
  const int* rev = kReverse16;
  int shift = 16 / np;  // reverse(k) over log2(np) bits = reverse16(k) / (16 / np)
  for (int k = 0; k < np; ++k) {
    const int r = rev[k] / shift;
    if (k < r)
      SwapComplex(a, 2 * k, 2 * r);
  }
}

// np = m * s * m points, s = 8 or 16: index (x, y, z) with x, z < m and y < s maps to
// (rev(z), rev(y), rev(x)); rev over m comes from the table at ip[m .. 2m).
template <class T>
void BitReverse(T* a, int np, const int* ip) {
  int m = 2;
  for (int l = np >> 1; l > 32; l >>= 2)
    m <<= 1;
  const int* table = ip + m;
  const int s = np / (m * m);
  const int* revS = s == 8 ? kReverse8 : kReverse16;
  const int rowStride = 2 * s * m;  // array offset of x
  for (int x = 0; x < m; ++x) {
    const int rx = table[x] / (4 * m);  // 2 * rev(x)
    for (int z = 0; z < m; ++z) {
      const int j0 = x * rowStride + 2 * z;
      const int r0 = table[z] * s / 4 + rx;  // rev(z) * rowStride + 2 rev(x)
      for (int y = 0; y < s; ++y) {
        const int j = j0 + 2 * m * y;
        const int r = r0 + 2 * m * revS[y];
        if (j < r)
          SwapComplex(a, j, r);
      }
    }
  }
}

template <class T>
void ComplexForward(int n, T* a, const int* ip, int nw, const T* w) {
  const int np = n >> 1;
  SplitRadix(a, np, w, nw);
  if (np > 16)
    BitReverse(a, np, ip);
  else
    BitReverseSmall(a, np);
}

template <class T>
void RealPostProcess(int n, T* a, int nc, const T* c) {
  const int m = n >> 1;
  const int ks = 2 * nc / m;
  int kk = 0;
  for (int j = 2; j < m; j += 2) {
    const int k = n - j;
    kk += ks;
    const T wkr = T(0.5) - c[nc - kk];
    const T wki = c[kk];
    const T xr = a[j] - a[k];
    const T xi = a[j + 1] + a[k + 1];
    const T yr = wkr * xr - wki * xi;
    const T yi = wkr * xi + wki * xr;
    a[j] -= yr;
    a[j + 1] -= yi;
    a[k] += yr;
    a[k + 1] -= yi;
  }
}

}  // namespace

template <class T>
void RealForwardFFT(int n, T* a, int* ip, T* w) {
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
void TFFT<T>::SetCount(int n) {
  if (n == m_n || n < 0)
    return;
  m_n = n;
  m_workArea.resize(static_cast<size_t>(std::sqrt(static_cast<float>(n))) + 2);
  m_table.resize(static_cast<size_t>(n));
  m_workArea[0] = 0;
}

template void RealForwardFFT<double>(int, double*, int*, double*);
template class TFFT<double>;

}  // namespace Tessik::Audio::DSP::Algorithm
