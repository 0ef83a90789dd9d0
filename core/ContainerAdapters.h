// Views onto other views: a window (offset and count) and the concatenation of two views.
// They own nothing and must not outlive their sources.
#pragma once

#include "core/Containers.h"

#include <utility>

namespace Tessik::Containers {

// Default converter, which passes the source's own element through. A replacement must also return
// a reference that stays valid after the call, because the adapter's Get hands it straight on.
template <typename I>
struct TIdentityConverter
{
    static const I& Convert(const I& element) { return element; }
};

// Works by value, so a replacement may compute its result on the spot, which the reference form
// above can't do.
template <typename T>
struct TValueIdentityConverter
{
    static T Convert(T value) { return value; }
};

namespace Detail {

// The window shared by both adapters. A count of -1 follows the source: everything from offset on.
template <typename Source>
class TWindow
{
public:
    // Leaves a window of count 0, so setting only a source still shows nothing; SetCount must
    // follow, with -1 to take in the whole rest.
    TWindow() = default;
    TWindow(const Source* source, int offset, int count) : m_offset(offset), m_count(count), m_source(source) {}

    void SetSource(const Source* source) { m_source = source; }
    const Source* GetSource() const { return m_source; }
    void SetOffset(int offset) { m_offset = offset; }
    int GetOffset() const { return m_offset; }
    void SetCount(int count) { m_count = count; }

protected:
    int WindowCount() const
    {
        // A fixed count is returned unclamped, even without a source. Whoever sets it keeps offset
        // plus count within the source: offset 8 and count 4 need at least 12 elements.
        if (m_count != -1)
            return m_count;
        // Computed on each call, so the window follows a source that grows or shrinks: 10 elements
        // and offset 4 give 6, while offset 12 gives -2, reported as 0.
        const int available = m_source == nullptr ? 0 : m_source->GetCount() - m_offset;
        return available > 0 ? available : 0;
    }

    int m_offset = 0;
    int m_count = 0;
    const Source* m_source = nullptr;
};

} // namespace Detail

template <typename I, typename Source = IConstVector<I>, typename Converter = TIdentityConverter<I>>
class TConstVectorAdapter : public virtual IConstVector<I>, public Detail::TWindow<Source>
{
public:
    using Detail::TWindow<Source>::TWindow;

    int GetCount() const override { return this->WindowCount(); }
    // The index counts from the window's start: with offset 4, index 2 reads the source's element
    // 6. A source must be set.
    const I& Get(int index) const override { return Converter::Convert(this->m_source->Get(this->m_offset + index)); }
};

template <typename T, typename Source = IConstValueVector<T>, typename Converter = TValueIdentityConverter<T>>
class TConstValueVectorAdapter : public virtual IConstValueVector<T>, public Detail::TWindow<Source>
{
public:
    using Detail::TWindow<Source>::TWindow;

    int GetCount() const override { return this->WindowCount(); }
    T GetValue(int index) const override
    {
        return Converter::Convert(this->m_source->GetValue(this->m_offset + index));
    }
};

// first's elements, then second's.
template <typename I, typename V = IConstVector<I>>
class TConstVectorMux : public virtual IConstVector<I>
{
public:
    // Either part may be null and then counts as empty.
    TConstVectorMux(const V* first = nullptr, const V* second = nullptr) : m_first(first), m_second(second) {}

    // Exchanges the pointers only, so no element moves, yet indices change meaning: with parts of
    // 3 and 2, index 0 now reads the former second part and index 2 the former first.
    virtual void Swap() { std::swap(m_first, m_second); }

    int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
    const I& Get(int index) const override
    {
        const int firstCount = CountOf(m_first);
        // With 3 elements in the first part, index 2 stays there and index 3 becomes index 0 of
        // the second. A null part counts 0, so a valid index never reaches it.
        return index < firstCount ? m_first->Get(index) : m_second->Get(index - firstCount);
    }

private:
    static int CountOf(const V* view) { return view == nullptr ? 0 : view->GetCount(); }

    const V* m_first;
    const V* m_second;
};

// first's values, then second's; the parts can be set again (a wrapper re-points it at vectors its inner
// filters replaced).
template <typename T, typename V = IConstValueVector<T>>
class TConstValueVectorMux : public virtual IConstValueVector<T>
{
public:
    TConstValueVectorMux(const V* first = nullptr, const V* second = nullptr) : m_first(first), m_second(second) {}

    // Nothing is cached from the old parts, so the next count or read already uses the new ones.
    void SetSources(const V* first, const V* second)
    {
        m_first = first;
        m_second = second;
    }
    virtual void Swap() { std::swap(m_first, m_second); }

    int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
    T GetValue(int index) const override
    {
        // Asked for again on every read, because the boundary moves when the first part is
        // resized.
        const int firstCount = CountOf(m_first);
        return index < firstCount ? m_first->GetValue(index) : m_second->GetValue(index - firstCount);
    }

private:
    static int CountOf(const V* view) { return view == nullptr ? 0 : view->GetCount(); }

    const V* m_first;
    const V* m_second;
};

// first's elements, then second's, readable and writable.
template <typename I, typename V = IVector<I>>
class TVectorMux : public virtual IVector<I>
{
public:
    TVectorMux(V* first = nullptr, V* second = nullptr) : m_first(first), m_second(second) {}

    void SetSources(V* first, V* second)
    {
        m_first = first;
        m_second = second;
    }
    virtual void Swap() { std::swap(m_first, m_second); }

    int GetCount() const override { return CountOf(m_first) + CountOf(m_second); }
    const I& Get(int index) const override
    {
        const int firstCount = CountOf(m_first);
        // Inside a const method the pointers are const but what they point to is not, so a direct
        // call would choose the writable Get. Part adds the const that selects the reading
        // overload.
        return index < firstCount ? Part(m_first).Get(index) : Part(m_second).Get(index - firstCount);
    }
    I& Get(int index) override
    {
        const int firstCount = CountOf(m_first);
        return index < firstCount ? m_first->Get(index) : m_second->Get(index - firstCount);
    }

private:
    static int CountOf(const V* view) { return view == nullptr ? 0 : view->GetCount(); }
    static const V& Part(const V* view) { return *view; }

    V* m_first;
    V* m_second;
};

} // namespace Tessik::Containers
