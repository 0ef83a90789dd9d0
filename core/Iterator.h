// Iterators handed out by dictionaries and attribute sets. A new iterator stands at its end until GoToFirst;
// the caller owns and deletes it.
#pragma once

#include <memory>

namespace Tessik::Containers {

// Walks values that are returned by value, so an implementation may compute them; GetValue needs a
// position that is not the end.
template <class T>
class IConstValueIterator
{
public:
    virtual bool IsEnd() const = 0;
    virtual void GoToEnd() = 0;
    virtual void GoToFirst() = 0;
    virtual void GoToNext() = 0;
    virtual T GetValue() const = 0;
    virtual ~IConstValueIterator() = default;
};

template <class T>
class IConstIterator
{
public:
    virtual bool IsEnd() const = 0;
    virtual void GoToEnd() = 0;
    virtual void GoToFirst() = 0;
    virtual void GoToNext() = 0;
    virtual const T& GetCurrent() const = 0;
    virtual ~IConstIterator() = default;
};

// Virtual inheritance lets a class that also gets IConstIterator by another path share one base.
// The using line keeps the const GetCurrent visible, which the overload below would hide.
template <class T>
class IIterator : public virtual IConstIterator<T>
{
public:
    using IConstIterator<T>::GetCurrent;
    virtual T& GetCurrent() = 0;
};

// Yields every value of the first iterator, then every value of the second; owns both.
template <class T>
class TConstValueIteratorMux : public virtual IConstValueIterator<T>
{
public:
    // Takes ownership of both, either of which may be null, and moves neither: call GoToFirst
    // before reading.
    TConstValueIteratorMux(IConstValueIterator<T>* first, IConstValueIterator<T>* second)
        : m_first(first), m_second(second), m_current(first)
    {
    }
    TConstValueIteratorMux(const TConstValueIteratorMux&) = delete;
    TConstValueIteratorMux& operator=(const TConstValueIteratorMux&) = delete;
    ~TConstValueIteratorMux() override = default;

    bool IsEnd() const override { return m_current == nullptr || m_current->IsEnd(); }

    void GoToEnd() override
    {
        if (m_first != nullptr)
            m_first->GoToEnd();
        if (m_second != nullptr)
            m_second->GoToEnd();
        // Standing on the second matters: from the end of the first, GoToNext would rewind the
        // second and start yielding again.
        m_current = m_second != nullptr ? m_second.get() : m_first.get();
    }

    void GoToFirst() override
    {
        m_current = m_first.get();
        if (m_first != nullptr)
            m_first->GoToFirst();
        // An empty first iterator is passed over at once, so IsEnd does not report an end while
        // the second still has values.
        if (m_first == nullptr || m_first->IsEnd())
            SwitchToSecond();
    }

    void GoToNext() override
    {
        if (m_current == nullptr)
            return;
        m_current->GoToNext();
        if (m_current == m_first.get() && m_first->IsEnd())
            SwitchToSecond();
    }

    // There is no null check here, so test IsEnd before the call.
    T GetValue() const override { return m_current->GetValue(); }

private:
    // Without a second iterator the current one stays on the exhausted first, or null, and IsEnd
    // is true either way.
    void SwitchToSecond()
    {
        if (m_second == nullptr)
            return;
        m_second->GoToFirst();
        m_current = m_second.get();
    }

    std::unique_ptr<IConstValueIterator<T>> m_first;
    std::unique_ptr<IConstValueIterator<T>> m_second;
    // Points into one of the two owned iterators, or is null; it owns nothing.
    IConstValueIterator<T>* m_current;
};

} // namespace Tessik::Containers
