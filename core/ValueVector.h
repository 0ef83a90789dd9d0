// A value view stored as a dynamic vector of holder elements E (texts in CCharString, shared items in
// reference-counting holders).
#pragma once

#include "core/CharString.h"
#include "core/Containers.h"
#include "core/DynamicVector.h"
#include "core/RefCountItem.h"

namespace Tessik::Containers {

// How a value T is read from and written into an element E. The default suits elements that
// convert to T and assign from it; holders with other operations specialise it.
template <typename T, typename E>
struct TValueVectorElement
{
    static T Get(const E& element) { return element; }
    static void Set(E& element, T value) { element = value; }
};

template <>
struct TValueVectorElement<const char*, Core::CCharString>
{
    static const char* Get(const Core::CCharString& element) { return element.GetCString(); }
    static void Set(Core::CCharString& element, const char* value) { element = value; }
};

// Shared items: the new item is referenced before the old one is released.
template <typename X>
struct TValueVectorElement<Core::IRefCountItem<X>*, Core::RefCountItemPtr<X>>
{
    static Core::IRefCountItem<X>* Get(const Core::RefCountItemPtr<X>& element) { return element.Get(); }
    static void Set(Core::RefCountItemPtr<X>& element, Core::IRefCountItem<X>* value) { element.Set(value); }
};

template <typename T, typename E>
class ValueVector : public virtual ICount, public virtual IValueVector<T>
{
public:
    ValueVector() = default;
    explicit ValueVector(int count) { SetCount(count); }

    // New positions hold default values, never values left from an earlier, longer count.
    void SetCount(int count) override
    {
        const int oldCount = m_values.GetCount();
        for (int i = count; i < oldCount; ++i)
            m_values[i] = E();
        const E* oldData = m_values.GetData();
        m_values.Resize(count, true);
        if (m_values.GetData() == oldData)
            for (int i = oldCount; i < count; ++i)
                m_values[i] = E();
    }
    int GetCount() const override { return m_values.GetCount(); }
    T GetValue(int index) const override { return TValueVectorElement<T, E>::Get(m_values[index]); }
    void SetValue(int index, T value) override { TValueVectorElement<T, E>::Set(m_values[index], value); }

private:
    Core::TDynamicVector<E, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier<E>> m_values;
};

// Object pointers seen as references; owns nothing. Entries start null and must be set before they are read.
template <typename I>
class TPointersValueVector : public virtual ICount, public virtual IValueVector<const I&>
{
public:
    explicit TPointersValueVector(int count = 0) { SetCount(count); }

    void SetCount(int count) override
    {
        const int oldCount = m_pointers.GetCount();
        m_pointers.Resize(count, true);
        for (int i = oldCount; i < count; ++i)
            m_pointers[i] = nullptr;
    }
    int GetCount() const override { return m_pointers.GetCount(); }
    const I& GetValue(int index) const override { return *m_pointers[index]; }
    void SetValue(int index, const I& value) override { m_pointers[index] = &value; }

    const I* GetPointer(int index) const { return m_pointers[index]; }
    void SetPointer(int index, const I* pointer) { m_pointers[index] = pointer; }

private:
    Core::TDynamicVector<const I*, Core::CStepGrowthStrategy, Core::TMemoryCopier<const I*>> m_pointers;
};

} // namespace Tessik::Containers
