// An ordered list of curves with one owned flag: the base of curve chains and curve operations.
#pragma once

#include <string>
#include <vector>

#include "core/Containers.h"
#include "math/Functions.h"
#include "math/TypedObjects.h"

namespace Tessik::Math {

// One flag covers the whole list: with m_owned at 1 the aggregate deletes its curves, otherwise
// they belong to somebody else. Entries may be null in both cases. Copying and loading both end
// with an owning list, whatever it was before.
template <class F>
class TNFunctionsAggregate : public virtual F, public virtual Containers::ICount
{
public:
    // More entries than any formula or skin makes; a larger stored count is refused unread.
    static constexpr int kMaxStoredCount = 1 << 16;

    TNFunctionsAggregate(int count, bool owned) : m_entries(count > 0 ? count : 0, nullptr), m_owned(owned ? 1 : 0) {}

    // The copy clones each curve and so owns its list even when the source only borrows; null
    // entries stay null at their index.
    TNFunctionsAggregate(const TNFunctionsAggregate& other) : m_entries(other.m_entries.size(), nullptr), m_owned(1)
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_entries[i] = other.m_entries[i] ? other.m_entries[i]->Clone() : nullptr;
    }

    // Memberwise assignment would share the pointers, and two owning lists would then delete the
    // same curves.
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;

    ~TNFunctionsAggregate() override
    {
        if (m_owned == 1)
            for (F* entry : m_entries)
                delete entry;
    }

    F* Clone() const override { return CreateCopy(); }

    int GetCount() const override { return static_cast<int>(m_entries.size()); }

    void SetCount(int count) override
    {
        const size_t newCount = count > 0 ? static_cast<size_t>(count) : 0;
        if (newCount == m_entries.size())
            return;
        // resize drops only the pointers, so owned curves past the new end must be deleted first.
        // Growing adds null entries.
        DeleteFrom(newCount);
        m_entries.resize(newCount, nullptr);
    }

    // An index outside the list is ignored: the function is then neither stored nor deleted.
    void SetFunction(int index, F* function)
    {
        if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
            return;
        // Setting the curve already in place must not delete it, or the next line would store a
        // dangling pointer.
        if (m_owned == 1 && m_entries[index] != function)
            delete m_entries[index];
        m_entries[index] = function;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const CEntriesWriter writer(m_entries);
        return stream.WriteObject("functions", writer);
    }

    // Reads into a separate candidate list and changes m_entries only afterwards, so that a failed
    // read can be told apart from the curves already held.
    bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        const bool incremental = stream.IsIncremental();
        // An incremental read starts from the present entries. Borrowed ones are replaced by
        // clones first, so that it works on curves this list owns; this must come before owned is
        // computed below.
        if (m_owned != 1 && incremental) {
            for (F*& entry : m_entries)
                if (entry)
                    entry = entry->Clone();
            m_owned = 1;
        }
        const bool owned = m_owned == 1;
        // A list that still borrows offers only nulls, which keeps other people's curves out of
        // the reader's hands.
        CEntriesReader reader(owned ? m_entries : std::vector<F*>(m_entries.size(), nullptr));
        if (stream.ReadObject("functions", reader)) {
            std::vector<F*>& read = reader.candidates;
            // Deletes owned curves that the stored count cut off. With four owned entries and a
            // stored count of 2, the candidates lost the last two pointers, but m_entries still
            // has them.
            DeleteFrom(read.size());
            m_entries.resize(read.size(), nullptr);
            for (size_t i = 0; i < read.size(); ++i) {
                if (read[i]) {
                    // The reader may hand back the same pointer; only a replaced curve is deleted.
                    if (owned && m_entries[i] != read[i])
                        delete m_entries[i];
                    m_entries[i] = read[i];
                } else if (!owned) {
                    // Never come to own an entry that somebody else keeps.
                    m_entries[i] = nullptr;
                }
            }
            m_owned = 1;
            return true;
        }
        const std::vector<F*>& read = reader.candidates;
        // After a failure only curves created by the read are deleted; a candidate equal to the
        // entry at its index still belongs to the list.
        for (size_t i = 0; i < read.size(); ++i)
            if (read[i] && (i >= m_entries.size() || read[i] != m_entries[i]))
                delete read[i];
        // A failed full read leaves an empty, owning list and gives false; a failed incremental
        // one keeps the entries and gives true.
        if (!incremental) {
            DeleteFrom(0);
            m_entries.clear();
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
    static std::string ItemName(size_t index) { return "item" + std::to_string(index); }

    // Leaves null slots behind and the size unchanged; a borrowed list is not touched.
    void DeleteFrom(size_t first)
    {
        if (m_owned == 1)
            for (size_t i = first; i < m_entries.size(); ++i) {
                delete m_entries[i];
                m_entries[i] = nullptr;
            }
    }

    class CEntriesWriter : public virtual Serialization::ISerialize
    {
    public:
        explicit CEntriesWriter(const std::vector<F*>& entries) : m_entries(entries) {}

        bool Serialize(Serialization::IWriteDataStream& stream) const override
        {
            bool ok = stream.WriteInt("itemCount", static_cast<int>(m_entries.size()));
            for (size_t i = 0; i < m_entries.size(); ++i) {
                const Detail::CTypedObjectWriter writer(m_entries[i]);
                // The write stands before "&& ok" so that one failed item does not skip the rest.
                ok = stream.WriteObject(ItemName(i).c_str(), writer) && ok;
            }
            return ok;
        }

    private:
        const std::vector<F*>& m_entries;
    };

    // Reads the stored entries into candidates; the aggregate decides what to keep.
    class CEntriesReader : public virtual Serialization::IDeSerialize
    {
    public:
        explicit CEntriesReader(std::vector<F*> current) : candidates(std::move(current)) {}

        bool DeSerialize(Serialization::IReadDataStream& stream) override
        {
            int count = 0;
            if (!stream.ReadInt("itemCount", &count)) {
                if (stream.IsIncremental())
                    ReadEach(stream);
                return false;
            }
            // Checked before the resize, so a damaged count cannot force a huge allocation: 65536
            // passes, 65537 is refused.
            if (count < 0 || count > kMaxStoredCount)
                return false;
            // Pointers cut off here are not lost: the aggregate still holds them and decides about
            // deleting them.
            candidates.resize(static_cast<size_t>(count), nullptr);
            return ReadEach(stream) || stream.IsIncremental();
        }

        std::vector<F*> candidates;

    private:
        bool ReadEach(Serialization::IReadDataStream& stream)
        {
            bool all = true;
            for (size_t i = 0; i < candidates.size(); ++i) {
                Math::Detail::TTypedObjectReader<F> reader(&candidates[i]);
                // As in the writer, the read comes first, so each item is tried even after a
                // failure.
                all = stream.ReadObject(ItemName(i).c_str(), reader) && all;
            }
            return all;
        }
    };
};

} // namespace Tessik::Math
