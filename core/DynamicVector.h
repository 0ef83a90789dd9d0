// Heap arrays with a count and a capacity, the storage under every collection and the string.
// TNCDynamicVector drops its elements when it reallocates (buffers refilled after each resize);
// TDynamicVector keeps them through its copier.
#pragma once

#include "core/GrowthStrategy.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace Tessik::Core {

// Byte copy, for trivially copyable elements.
template <typename E>
struct TMemoryCopier
{
    static_assert(std::is_trivially_copyable_v<E>, "TMemoryCopier needs trivially copyable elements");
    static void Copy(E* target, const E* source, int count)
    {
        if (count > 0)
            std::memcpy(static_cast<void*>(target), source, sizeof(E) * std::size_t(count));
    }
};

// Element-wise assignment, index 0 upward.
template <typename E>
struct TEqualOperatorCopier
{
    static void Copy(E* target, const E* source, int count)
    {
        for (int i = 0; i < count; ++i)
            target[i] = source[i];
    }
};

template <typename E, typename S = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
    TNCDynamicVector() = default;
    explicit TNCDynamicVector(int count)
    {
        if (count > 0) {
            m_data = std::make_unique<E[]>(std::size_t(count));
            m_count = m_capacity = count;
        }
    }
    TNCDynamicVector(const TNCDynamicVector&) = delete;
    TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

    virtual ~TNCDynamicVector() { ReleaseArray(); }

    // Sets the count; reallocates as the strategy says, without keeping the elements.
    virtual void Resize(int newCount, bool shrink)
    {
        const int capacity = ApplyCount(newCount, shrink);
        if (capacity >= 0)
            Reallocate(capacity, 0);
    }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    E* GetData() { return m_data.get(); }
    const E* GetData() const { return m_data.get(); }
    E& operator[](int index) { return m_data[index]; }
    const E& operator[](int index) const { return m_data[index]; }

protected:
    // Sets the count and returns the capacity to reallocate to, or -1 when the array stays.
    int ApplyCount(int newCount, bool shrink)
    {
        newCount = std::max(newCount, 0);
        m_count = newCount;
        const int capacity = m_strategy.GetCapacity(m_capacity, newCount);
        if (capacity == m_capacity || (capacity < m_capacity && !shrink))
            return -1;
        return capacity;
    }

    // Replaces the array by one of the given capacity; copy, when given, carries the first keep elements.
    void Reallocate(int capacity, int keep, void (*copy)(E*, const E*, int) = nullptr)
    {
        std::unique_ptr<E[]> data = capacity > 0 ? std::make_unique<E[]>(std::size_t(capacity)) : nullptr;
        if (copy != nullptr)
            copy(data.get(), m_data.get(), std::min(keep, capacity));
        m_data = std::move(data);
        m_capacity = capacity;
    }

    void ReleaseArray()
    {
        m_data.reset();
        m_count = m_capacity = 0;
    }

    void SwapStorage(TNCDynamicVector& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }

    std::unique_ptr<E[]> m_data;
    int m_count = 0;
    int m_capacity = 0;
    S m_strategy;
};

template <typename E, typename S = CStepGrowthStrategy, typename C = TEqualOperatorCopier<E>>
class TDynamicVector : public TNCDynamicVector<E, S>
{
    using Base = TNCDynamicVector<E, S>;

public:
    TDynamicVector() = default;
    explicit TDynamicVector(int count) : Base(count) {}

    TDynamicVector(const TDynamicVector& other) : Base() { CopyFrom(other); }
    TDynamicVector(TDynamicVector&& other) noexcept : Base() { this->SwapStorage(other); }

    TDynamicVector& operator=(const TDynamicVector& other)
    {
        if (this != &other) {
            // The capacity follows the strategy, as for any resize; the old elements are overwritten.
            Base::Resize(other.m_count, true);
            C::Copy(this->m_data.get(), other.m_data.get(), other.m_count);
        }
        return *this;
    }
    TDynamicVector& operator=(TDynamicVector&& other) noexcept
    {
        if (this != &other) {
            Base::ReleaseArray();
            this->SwapStorage(other);
        }
        return *this;
    }

    // Sets the count; a reallocation keeps the first elements that still fit.
    void Resize(int newCount, bool shrink) override
    {
        const int kept = this->m_count;
        const int capacity = this->ApplyCount(newCount, shrink);
        if (capacity >= 0)
            KeepingReallocate(capacity, kept);
    }

protected:
    void KeepingReallocate(int capacity, int keep) { this->Reallocate(capacity, keep, &C::Copy); }

private:
    void CopyFrom(const TDynamicVector& other)
    {
        if (other.m_count > 0) {
            this->m_data = std::make_unique<E[]>(std::size_t(other.m_count));
            this->m_count = this->m_capacity = other.m_count;
            C::Copy(this->m_data.get(), other.m_data.get(), other.m_count);
        }
    }
};

} // namespace Tessik::Core
