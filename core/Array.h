// A plain counted array with an optional allocator for its slot block: the split form of a path and
// the worker pools' task lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Tessik::Core {

class ISlotBlockAllocator
{
public:
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    virtual ~ISlotBlockAllocator() = default;
};

// With countOnly only the first count slots hold constructed elements; otherwise every allocated
// slot does. The allocator, when given, is owned: the block is freed through it, then it is deleted.
template <typename T>
class TArray
{
public:
    explicit TArray(int capacity = 0, bool countOnly = true, ISlotBlockAllocator* allocator = nullptr)
        : m_countOnly(countOnly), m_allocator(allocator)
    {
        SetCapacity(capacity);
    }
    ~TArray() { Release(); }
    TArray(const TArray&) = delete;
    TArray& operator=(const TArray&) = delete;

    int GetCapacity() const { return m_capacity; }
    int GetCount() const { return m_count; }
    bool IsCountOnly() const { return m_countOnly; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }

    // Grows to the capacity (never shrinks), moving the constructed elements over.
    bool SetCapacity(int capacity)
    {
        if (capacity <= m_capacity)
            return true;
        T* block = static_cast<T*>(AllocateBlock(sizeof(T) * static_cast<std::size_t>(capacity)));
        if (!block)
            return false;
        const int constructed = Constructed();
        for (int i = 0; i < constructed; ++i)
            new (block + i) T(std::move(m_data[i]));
        if (!m_countOnly)
            for (int i = constructed; i < capacity; ++i)
                new (block + i) T();
        Release();
        m_data = block;
        m_capacity = capacity;
        return true;
    }

    // A larger count fills the new slots with copies of fill; a smaller one destroys the slots beyond
    // it in a count-only array.
    bool SetCount(int count, const T& fill = T())
    {
        count = std::max(count, 0);
        if (count > m_capacity && !SetCapacity(count))
            return false;
        if (m_countOnly) {
            for (int i = m_count; i < count; ++i)
                new (m_data + i) T(fill);
            for (int i = count; i < m_count; ++i)
                m_data[i].~T();
        } else {
            for (int i = m_count; i < count; ++i)
                m_data[i] = fill;
        }
        m_count = count;
        return true;
    }

    // Appends, growing to the larger of the needed count and twice the capacity.
    bool Add(const T& value)
    {
        if (m_count == m_capacity && !SetCapacity(std::max(m_count + 1, 2 * m_capacity)))
            return false;
        return SetCount(m_count + 1, value);
    }

private:
    int Constructed() const { return m_countOnly ? m_count : m_capacity; }
    void* AllocateBlock(std::size_t bytes)
    {
        if (m_allocator)
            return m_allocator->Allocate(bytes);
        return ::operator new(bytes, std::nothrow);
    }
    void Release()
    {
        if (!m_data)
            return;
        const int constructed = Constructed();
        for (int i = 0; i < constructed; ++i)
            m_data[i].~T();
        if (m_allocator)
            m_allocator->Free(m_data);
        else
            ::operator delete(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }

    int m_capacity = 0;
    int m_count = 0;
    bool m_countOnly;
    T* m_data = nullptr;
    std::unique_ptr<ISlotBlockAllocator> m_allocator;
};

} // namespace Tessik::Core
