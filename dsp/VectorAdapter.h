// The writable window onto a source (an Array or another view): elements offset .. offset + count - 1
// seen through an element interface. The read-only window is Containers::TConstVectorAdapter, which
// takes an Array as its source as well.
#pragma once

#include "core/Containers.h"

namespace Tessik::Containers {

template <typename I, typename Source = IVector<I>>
class TVectorAdapter : public virtual IVector<I>
{
public:
    TVectorAdapter() = default;
    // count -1 follows the source: everything from offset on.
    TVectorAdapter(Source* source, int offset, int count) : m_offset(offset), m_count(count), m_source(source) {}

    void SetSource(Source* source) { m_source = source; }
    Source* GetSource() const { return m_source; }
    void SetOffset(int offset) { m_offset = offset; }
    int GetOffset() const { return m_offset; }
    void SetCount(int count) { m_count = count; }

    int GetCount() const override
    {
        if (m_count != -1)
            return m_count;
        const int available = m_source == nullptr ? 0 : m_source->GetCount() - m_offset;
        return available > 0 ? available : 0;
    }
    const I& Get(int index) const override { return m_source->Get(m_offset + index); }
    I& Get(int index) override { return m_source->Get(m_offset + index); }

private:
    int m_offset = 0;
    int m_count = 0;
    Source* m_source = nullptr;
};

} // namespace Tessik::Containers
