// An ordered list of curves with one owned flag: the base of curve chains and curve operations.
#pragma once

#include <memory>
#include <vector>

#include "core/Containers.h"
#include "core/DynamicVector.h"
#include "math/Functions.h"
#include "serialization/ContainerSerializers.h"
#include "serialization/TypeSerializer.h"

namespace Tessik::Math {

template <class F>
class TNFunctionsAggregate : public virtual F, public virtual Containers::ICount
{
public:
    TNFunctionsAggregate(int count, bool owned)
        : m_entries(count > 0 ? count : 0, nullptr), m_owned(owned ? 1 : 0), m_owners(m_entries.size())
    {
    }

    TNFunctionsAggregate(const TNFunctionsAggregate& other)
        : m_entries(other.m_entries.size(), nullptr), m_owned(1), m_owners(m_entries.size())
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (other.m_entries[i])
                Own(i, other.m_entries[i]->Clone());
    }

    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;

    F* Clone() const override { return CreateCopy(); }

    int GetCount() const override { return static_cast<int>(m_entries.size()); }

    void SetCount(int count) override
    {
        const size_t newCount = count > 0 ? static_cast<size_t>(count) : 0;
        if (newCount == m_entries.size())
            return;
        Resize(newCount);
    }

    void SetFunction(int index, F* function)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
            return;
        if (m_owned != 1)
            m_entries[index] = function;
        else if (m_entries[index] != function)
            Own(static_cast<size_t>(index), function);
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Core::TDynamicVector<Serialization::CTypeSerializer> writers(GetCount());
        for (int i = 0; i < GetCount(); ++i)
            writers[i].SetObject(m_entries[i]);
        const Serialization::TVectorSerializer<decltype(writers)> list(writers, "item");
        return stream.WriteObject("functions", list);
    }

    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        // Borrowed entries belong to somebody else: an update works on private clones.
        if (m_owned != 1 && incremental) {
            for (size_t i = 0; i < m_entries.size(); ++i)
                if (m_entries[i])
                    Own(i, m_entries[i]->Clone());
            m_owned = 1;
        }
        const bool owned = m_owned == 1;
        Readers readers(GetCount());
        for (int i = 0; i < GetCount(); ++i)
            *readers[i].GetTarget() = owned ? m_entries[i] : nullptr;
        CListReader list(readers);
        const bool ok = stream.ReadObject("functions", list);
        // What the readers created is ours at once; an entry read in place stays where it is.
        const size_t count = static_cast<size_t>(readers.GetCount());
        std::vector<std::unique_ptr<F>> created(count);
        for (size_t i = 0; i < count; ++i) {
            F* read = readers[static_cast<int>(i)].GetObject();
            if (read && (i >= m_entries.size() || read != m_entries[i]))
                created[i].reset(read);
        }
        if (ok) {
            Resize(count);
            for (size_t i = 0; i < count; ++i) {
                if (created[i])
                    Own(i, created[i].release());
                else if (!owned)
                    // Never come to own an entry that somebody else keeps.
                    m_entries[i] = nullptr;
            }
            m_owned = 1;
            return true;
        }
        created.clear();
        if (!incremental) {
            Resize(0);
            m_owned = 1;
        }
        return incremental;
    }

protected:
    // A new copy of the concrete aggregate.
    virtual TNFunctionsAggregate* CreateCopy() const = 0;

    std::vector<F*> m_entries;
    int m_owned;

private:
    // Stores an entry that the aggregate owns, freeing the one it replaces.
    void Own(size_t index, F* function)
    {
        m_owners[index].reset(function);
        m_entries[index] = function;
    }

    // Entries beyond the new count go (freed when owned); new entries are null.
    void Resize(size_t count)
    {
        m_owners.resize(count);
        m_entries.resize(count, nullptr);
    }

    // Beside the entries: while m_owned is 1 each holds its entry, otherwise all are empty.
    std::vector<std::unique_ptr<F>> m_owners;

    using Readers = Core::TDynamicVector<Serialization::TRuntimeDeSerializer<F>>;

    // The stored list, whose count must not be negative; the list reader grows only by the entries that
    // are actually there, so a large count allocates nothing.
    class CListReader : public virtual Serialization::IDeSerialize
    {
    public:
        explicit CListReader(Readers& readers) : m_readers(readers) {}

        bool DeSerialize(Serialization::IReadDataStream& stream) override
        {
            int count = 0;
            if (stream.ReadInt("itemCount", &count) && count < 0)
                return false;
            Serialization::TDynamicVectorDeSerializer<Readers> reader(m_readers, "item");
            return reader.DeSerialize(stream);
        }

    private:
        Readers& m_readers;
    };
};

} // namespace Tessik::Math
