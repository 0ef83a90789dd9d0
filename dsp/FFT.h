// Real forward FFT of a power-of-two frame, computed in place: a radix-4 complex FFT of n/2 points
// followed by a real post-processing pass. The holder keeps the work areas and rebuilds them lazily.
#pragma once

#include "core/Containers.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Tessik::Audio::DSP::Algorithm {

// Forward real transform of n values (a power of two) in place, with the positive exponent:
//   a[0] = X[0], a[1] = X[n/2], a[2k] + i*a[2k+1] = X[k] = sum x[j] e^(+2*pi*i*j*k/n) for 0 < k < n/2.
// ip holds floor(sqrt(n)) + 2 ints (ip[0] = twiddle size, ip[1] = post-processing size, then the
// bit-reversal index table); w holds 3n/2 doubles (the twiddle table, then the post-processing table). Both
// are rebuilt when they were built for a smaller size; set ip[0] = 0 to force a rebuild.
// Any n that is not a power of two leaves the data untouched.
template <class T>
void RealForwardFFT(int n, T* a, int* ip, T* w);

// Storage for frames to transform: aligned to a cache line, so that the wide stages, which take pairs of
// points at even indices, never split a load across two lines.
template <class T>
struct TFrameAllocator
{
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    TFrameAllocator() = default;
    template <class U>
    TFrameAllocator(const TFrameAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, kAlignment); }
    template <class U>
    bool operator==(const TFrameAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using TFrameBuffer = std::vector<T, TFrameAllocator<T>>;

namespace Detail {
// Chooses between the AVX2 stages (when the processor has them) and the SSE2 ones, so that tests cover
// both; returns the previous choice. Not for use while transforms run.
bool UseWideStages(bool on);
} // namespace Detail

// The count is the transform size. Transforms of one size share their tables, built once and only read
// afterwards: many analysers of a size then keep one copy in the caches rather than one each.
template <class T>
class TFFT : public virtual Containers::ICount, public virtual Containers::IConstCount
{
public:
    TFFT() = default;

    // Changes the transform size and takes the tables of the new size (built here when no transform holds
    // them); may lock and allocate.
    void SetCount(int n) override;
    int GetCount() const override { return m_n; }

    // Transforms n = GetCount() values in place (see RealForwardFFT); reads the tables only.
    void Forward(T* data)
    {
        if (m_tables)
            RealForwardFFT(m_n, data, const_cast<int*>(m_tables->workArea.data()),
                           const_cast<T*>(m_tables->table.data()));
    }

    const int* GetWorkArea() const { return m_tables ? m_tables->workArea.data() : nullptr; }
    const T* GetTable() const { return m_tables ? m_tables->table.data() : nullptr; }

private:
    struct CTables
    {
        std::vector<T> table;
        std::vector<int> workArea;
    };
    static std::shared_ptr<const CTables> SharedTables(int n);

    int m_n = 0;
    std::shared_ptr<const CTables> m_tables;
};

extern template class TFFT<double>;

} // namespace Tessik::Audio::DSP::Algorithm
