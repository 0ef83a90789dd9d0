// Walks any number of value iterators one after the other, skipping empty ones; owns them all. The names of
// an ordered list of factories are listed through it.
#pragma once

#include "core/Iterator.h"

#include <memory>
#include <vector>

namespace Tessik::Containers {

template <class T>
class TConstValueIteratorStdMux : public virtual IConstValueIterator<T>
{
public:
    TConstValueIteratorStdMux() = default;
    TConstValueIteratorStdMux(const TConstValueIteratorStdMux&) = delete;
    TConstValueIteratorStdMux& operator=(const TConstValueIteratorStdMux&) = delete;

    // Takes ownership; a null iterator is dropped.
    void Add(IConstValueIterator<T>* iterator)
    {
        if (iterator != nullptr)
            m_iterators.emplace_back(iterator);
        m_position = m_iterators.size();
    }
    std::size_t GetIteratorsCount() const { return m_iterators.size(); }

    bool IsEnd() const override { return m_position >= m_iterators.size() || m_iterators[m_position]->IsEnd(); }

    void GoToEnd() override
    {
        for (auto& iterator : m_iterators)
            iterator->GoToEnd();
        m_position = m_iterators.size();
    }

    void GoToFirst() override
    {
        m_position = 0;
        if (!m_iterators.empty())
            m_iterators[0]->GoToFirst();
        SkipEmpty();
    }

    void GoToNext() override
    {
        if (m_position >= m_iterators.size())
            return;
        m_iterators[m_position]->GoToNext();
        SkipEmpty();
    }

    T GetValue() const override { return m_iterators[m_position]->GetValue(); }

private:
    // Moves on while the current iterator is exhausted, starting each next one.
    void SkipEmpty()
    {
        while (m_position < m_iterators.size() && m_iterators[m_position]->IsEnd()) {
            ++m_position;
            if (m_position < m_iterators.size())
                m_iterators[m_position]->GoToFirst();
        }
    }

    std::vector<std::unique_ptr<IConstValueIterator<T>>> m_iterators;
    std::size_t m_position = 0;
};

} // namespace Tessik::Containers
