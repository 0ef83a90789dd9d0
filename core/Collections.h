// Collections that own their elements and show them through the views of Containers.h:
// TDynamicCollection by value in a dynamic vector, TCollection by owned pointer.
#pragma once

#include "core/Containers.h"
#include "core/DynamicVector.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Tessik::CoreUtilities {

namespace Detail {

// Implements Get for a view V (IConstVector of I, or IVector of I) from Derived::ElementAt.
template <typename Derived, typename I, typename V, bool Writable = std::is_base_of_v<Containers::IVector<I>, V>>
class TVectorView;

template <typename Derived, typename I, typename V>
class TVectorView<Derived, I, V, false> : public virtual V
{
public:
    const I& Get(int index) const override { return *static_cast<const Derived*>(this)->ElementAt(index); }
};

template <typename Derived, typename I, typename V>
class TVectorView<Derived, I, V, true> : public virtual V
{
public:
    const I& Get(int index) const override { return *static_cast<const Derived*>(this)->ElementAt(index); }
    I& Get(int index) override { return *static_cast<Derived*>(this)->ElementAt(index); }
};

} // namespace Detail

// Elements E stored by value, seen as I through the view V.
template <typename E, typename I, typename V = Containers::IVector<I>,
          typename Storage = Core::TDynamicVector<E, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<E>>>
class TDynamicCollection : public Detail::TVectorView<TDynamicCollection<E, I, V, Storage>, I, V>
{
    friend class Detail::TVectorView<TDynamicCollection, I, V>;

public:
    TDynamicCollection() = default;
    explicit TDynamicCollection(int count) : m_vector(count) {}

    int GetCount() const override { return m_vector.GetCount(); }

    // Elements that come into use are fresh default elements, never ones left from an earlier,
    // longer count (the vector keeps those alive while it does not reallocate); dropped ones are
    // reset at once so that what they hold is released.
    void Resize(int count, bool shrink = true)
    {
        const int oldCount = m_vector.GetCount();
        const E* oldData = m_vector.GetData();
        for (int i = count; i < oldCount; ++i)
            m_vector[i] = E();
        m_vector.Resize(count, shrink);
        if (m_vector.GetData() == oldData)
            for (int i = oldCount; i < count; ++i)
                m_vector[i] = E();
    }

    E& GetElement(int index) { return m_vector[index]; }
    const E& GetElement(int index) const { return m_vector[index]; }
    Storage& GetVector() { return m_vector; }
    const Storage& GetVector() const { return m_vector; }

private:
    I* ElementAt(int index) const { return const_cast<E*>(&m_vector[index]); }

    Storage m_vector;
};

// Elements E held by owned pointer, seen as I through the view V. Elements are never shared with
// a caller: SetAt stores a copy.
template <typename E, typename I, typename V = Containers::IVector<I>>
class TCollection : public Detail::TVectorView<TCollection<E, I, V>, I, V>
{
    friend class Detail::TVectorView<TCollection, I, V>;

public:
    TCollection() = default;
    explicit TCollection(int count) { Resize(count); }
    TCollection(const TCollection& other) { CopyFrom(other); }
    TCollection& operator=(const TCollection& other)
    {
        if (this != &other) {
            Resize(0);
            CopyFrom(other);
        }
        return *this;
    }
    ~TCollection() override = default;

    int GetCount() const override { return static_cast<int>(m_elements.size()); }

    // Deletes what index held and stores a new E copied from element.
    void SetAt(int index, const I& element) { m_elements[static_cast<std::size_t>(index)] = MakeCopy(element); }

    // New positions get default elements; dropped ones are deleted.
    void Resize(int count)
    {
        const std::size_t oldCount = m_elements.size();
        m_elements.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
        for (std::size_t i = oldCount; i < m_elements.size(); ++i)
            m_elements[i] = std::make_unique<E>();
    }

    E& GetElement(int index) { return *m_elements[static_cast<std::size_t>(index)]; }
    const E& GetElement(int index) const { return *m_elements[static_cast<std::size_t>(index)]; }

private:
    static std::unique_ptr<E> MakeCopy(const I& element)
    {
        if constexpr (std::is_constructible_v<E, const I&>)
            return std::make_unique<E>(element);
        else
            return std::make_unique<E>(dynamic_cast<const E&>(element));
    }

    void CopyFrom(const TCollection& other)
    {
        m_elements.reserve(other.m_elements.size());
        for (const std::unique_ptr<E>& element : other.m_elements)
            m_elements.push_back(std::make_unique<E>(*element));
    }

    I* ElementAt(int index) const { return m_elements[static_cast<std::size_t>(index)].get(); }

    std::vector<std::unique_ptr<E>> m_elements;
};

} // namespace Tessik::CoreUtilities
