// The plain array of values: capacity, live count and a block from an optional allocator. Either every
// slot up to the capacity stays constructed (growing the count then reuses ready objects, which keeps
// the audio thread free of construction) or only the live elements are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Tessik::Core {

// Where an array's block comes from. The array owns its allocator.
class IArrayAllocator
{
public:
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Free(void* block, size_t bytes) = 0;
    virtual IArrayAllocator* Clone() const = 0;
    virtual ~IArrayAllocator() = default;
};

template <typename T>
class Array
{
public:
    Array() = default;

    // n live elements copied from values, or value-initialised (null pointers) when values is null.
    Array(int n, const T* values, const IArrayAllocator* allocator = nullptr)
        : m_allocator(allocator == nullptr ? nullptr : allocator->Clone())
    {
        n = std::max(n, 0);
        m_data = AllocateBlock(n);
        for (int i = 0; i < n; ++i) {
            if (values == nullptr)
                new (m_data + i) T();
            else
                new (m_data + i) T(values[i]);
        }
        m_capacity = m_count = n;
    }

    Array(const Array& other, const IArrayAllocator* allocator)
        : m_onlyLiveConstructed(other.m_onlyLiveConstructed),
          m_allocator(allocator == nullptr ? nullptr : allocator->Clone())
    {
        m_data = AllocateBlock(other.m_count);
        for (int i = 0; i < other.m_count; ++i)
            new (m_data + i) T(other.m_data[i]);
        m_capacity = m_count = other.m_count;
    }

    Array(const Array& other) : Array(other, other.m_allocator.get()) {}

    // Takes the other's construction mode and live elements; keeps this array's allocator.
    Array& operator=(const Array& other)
    {
        if (this != &other) {
            SetOnlyLiveConstructed(other.m_onlyLiveConstructed);
            Assign(other, other.m_count);
        }
        return *this;
    }

    ~Array()
    {
        DestroyRange(0, ConstructedCount());
        FreeBlock(m_data, m_capacity);
    }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsOnlyLiveConstructed() const { return m_onlyLiveConstructed; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    // No index check: callers stay below the count.
    T& Get(int index) { return m_data[index]; }
    const T& Get(int index) const { return m_data[index]; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }

    void SetCount(int n)
    {
        if (n < 0 || n == m_count)
            return;
        if (n > m_capacity) {
            const int kept = Reallocate(n);
            for (int i = kept; i < n; ++i)
                new (m_data + i) T();
            m_capacity = n;
        } else if (m_onlyLiveConstructed) {
            DestroyRange(n, m_count);
            for (int i = m_count; i < n; ++i)
                new (m_data + i) T();
        }
        m_count = n;
    }

    // As SetCount; new elements are copies of fill.
    void SetCount(int n, const T& fill)
    {
        if (n < 0 || n == m_count)
            return;
        if (n > m_capacity) {
            // fill may live in this array: copy it before the block moves.
            const T value(fill);
            const int kept = Reallocate(n);
            for (int i = m_count; i < std::min(kept, n); ++i)
                m_data[i] = value;
            for (int i = kept; i < n; ++i)
                new (m_data + i) T(value);
            m_capacity = n;
        } else if (m_onlyLiveConstructed) {
            DestroyRange(n, m_count);
            for (int i = m_count; i < n; ++i)
                new (m_data + i) T(fill);
        } else {
            for (int i = m_count; i < n; ++i)
                m_data[i] = fill;
        }
        m_count = n;
    }

    // Makes the count n with elements copied from other's first n (other holds at least n).
    void Assign(const Array& other, int n)
    {
        if (n < 0)
            return;
        if (&other == this) {
            SetCount(std::min(n, m_count));
            return;
        }
        if (n != m_count && n > m_capacity) {
            const int kept = Reallocate(n);
            for (int i = 0; i < std::min(kept, n); ++i)
                m_data[i] = other.m_data[i];
            for (int i = kept; i < n; ++i)
                new (m_data + i) T(other.m_data[i]);
            m_capacity = n;
        } else if (n != m_count && m_onlyLiveConstructed) {
            DestroyRange(n, m_count);
            const int common = std::min(m_count, n);
            for (int i = 0; i < common; ++i)
                m_data[i] = other.m_data[i];
            for (int i = m_count; i < n; ++i)
                new (m_data + i) T(other.m_data[i]);
        } else {
            for (int i = 0; i < n; ++i)
                m_data[i] = other.m_data[i];
        }
        m_count = n;
    }

    void SetOnlyLiveConstructed(bool onlyLive)
    {
        if (onlyLive == m_onlyLiveConstructed)
            return;
        if (onlyLive)
            DestroyRange(m_count, m_capacity);
        else
            for (int i = m_count; i < m_capacity; ++i)
                new (m_data + i) T();
        m_onlyLiveConstructed = onlyLive;
    }

protected:
    // Moves the constructed elements into a block of newCapacity slots (copying what fits), and
    // returns how many were constructed before. The caller then sets the capacity and constructs
    // whatever else the new block needs, so this stays out of the public interface.
    int Reallocate(int newCapacity)
    {
        const int kept = ConstructedCount();
        if (newCapacity == m_capacity)
            return kept;
        T* block = AllocateBlock(newCapacity);
        const int moved = std::min(newCapacity, kept);
        for (int i = 0; i < moved; ++i)
            new (block + i) T(m_data[i]);
        DestroyRange(0, kept);
        FreeBlock(m_data, m_capacity);
        m_data = block;
        return kept;
    }

private:
    int ConstructedCount() const { return m_onlyLiveConstructed ? m_count : m_capacity; }

    void DestroyRange(int from, int to)
    {
        for (int i = from; i < to; ++i)
            m_data[i].~T();
    }

    T* AllocateBlock(int slots)
    {
        if (slots < 1)
            return nullptr;
        const size_t bytes = sizeof(T) * static_cast<size_t>(slots);
        void* block = m_allocator != nullptr ? m_allocator->Allocate(bytes) : ::operator new(bytes);
        return static_cast<T*>(block);
    }

    void FreeBlock(T* block, int slots)
    {
        if (block == nullptr)
            return;
        const size_t bytes = sizeof(T) * static_cast<size_t>(slots);
        if (m_allocator != nullptr)
            m_allocator->Free(block, bytes);
        else
            ::operator delete(block);
    }

    int m_capacity = 0;
    int m_count = 0;
    bool m_onlyLiveConstructed = true;
    T* m_data = nullptr;
    std::unique_ptr<IArrayAllocator> m_allocator;
};

} // namespace Tessik::Core
