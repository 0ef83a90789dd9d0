// A power-of-two ring of samples: the delay lines of latency compensation write one sample and read one a
// fixed distance back, with the index wrapped by a mask.
#pragma once

#include "core/Containers.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Tessik::Core {

template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
    TCircularBuffer() = default;
    TCircularBuffer(const TCircularBuffer&) = delete;
    TCircularBuffer& operator=(const TCircularBuffer&) = delete;
    TCircularBuffer(TCircularBuffer&& other) noexcept { Swap(other); }
    TCircularBuffer& operator=(TCircularBuffer&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~TCircularBuffer() override = default;

    // Powers of two of at least 2 are kept; anything else takes 2 to the number of its binary digits
    // (0 gives 1, 1 gives 2, 3 gives 4, 6 gives 8). A new size discards the contents.
    static int RoundSize(int n)
    {
        if (n >= 2 && (n & (n - 1)) == 0)
            return n;
        int digits = 0;
        for (unsigned v = static_cast<unsigned>(std::max(n, 0)); v != 0; v >>= 1)
            ++digits;
        return 1 << digits;
    }
    // Answers whether the size changed; the new storage is zeroed.
    bool SetSize(int n)
    {
        const int size = RoundSize(n);
        if (size == m_size && m_data != nullptr)
            return false;
        m_data = std::make_unique<T[]>(static_cast<std::size_t>(size));
        m_size = size;
        m_mask = size - 1;
        m_index = 0;
        return true;
    }
    int GetCount() const override { return m_size; }
    void SetCount(int count) override { SetSize(count); }

    void Zero()
    {
        std::fill(m_data.get(), m_data.get() + m_size, T());
        m_index = 0;
    }
    // The sample written delay - 1 writes before the last one: read before Write, it is the input delay
    // samples ago.
    T ReadDelayed(int delay) const { return m_data[(m_index - delay + 1) & m_mask]; }
    void Write(T value)
    {
        m_index = (m_index + 1) & m_mask;
        m_data[m_index] = value;
    }

private:
    void Swap(TCircularBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_mask, other.m_mask);
        std::swap(m_index, other.m_index);
        std::swap(m_size, other.m_size);
    }

    std::unique_ptr<T[]> m_data;
    int m_mask = -1;
    int m_index = 0;
    int m_size = 0;
};

} // namespace Tessik::Core
