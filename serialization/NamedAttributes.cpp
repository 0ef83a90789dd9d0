/*
 * Keeps a dictionary of name and value texts in a hash map of raw char pointers, each text being
 * the dictionary's own duplicate. Both copying constructors start from the default one, which
 * prepares the map, and then fill it through CopyFrom and SetValue. Because the map does not
 * manage the texts, removal and clearing deal with the value first and then let a helper drop the
 * entry with its key.
 */
#include "serialization/NamedAttributes.h"

#include <memory>

namespace Tessik::Containers {

namespace {

using Table = THashMap<char*>;

// One walk class serves names and values alike, so two iterators over the same unchanged table
// stay in step, which the pairwise loops rely on.
class CPairsIterator : public THashMapWalk<IConstValueIterator<const char*>, Table>
{
public:
    CPairsIterator(const Table& table, bool names) : THashMapWalk(table), m_names(names) {}

    const char* GetValue() const override { return m_names ? m_current->first : m_current->second; }

private:
    bool m_names;
};

} // namespace

CNamedAttributes::CNamedAttributes()
{
    PrepareHashMap(m_pairs, 16);
}

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other) : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& other) : CNamedAttributes()
{
    CopyFrom(other);
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    // Clearing first would empty the source if it were this same object.
    if (&other != this) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes* other)
{
    // A null source leaves the dictionary empty.
    if (other != this) {
        Clear();
        if (other != nullptr)
            CopyFrom(*other);
    }
    return *this;
}

CNamedAttributes::~CNamedAttributes()
{
    Clear();
}

int CNamedAttributes::GetCount() const
{
    return static_cast<int>(m_pairs.size());
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_pairs.find(name);
    // The pointer is the stored text itself, so changing or removing that pair can end its life.
    return it == m_pairs.end() ? nullptr : it->second;
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    return new CPairsIterator(m_pairs, true);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new CPairsIterator(m_pairs, false);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (name == nullptr || *name == 0)
        return;
    auto it = m_pairs.find(name);
    if (it != m_pairs.end()) {
        // The existing key stays in the map; only the value text is replaced.
        Core::StrAssign(it->second, value);
        return;
    }
    m_pairs.emplace(Core::StrDuplicate(name), Core::StrDuplicate(value));
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (name == nullptr)
        return;
    auto it = m_pairs.find(name);
    if (it == m_pairs.end())
        return;
    // Must come before the erase, which invalidates the iterator leading to the value.
    Core::StrAssign(it->second, nullptr);
    CoreUtilities::EraseWithKey(m_pairs, it);
}

void CNamedAttributes::Clear()
{
    for (auto& pair : m_pairs)
        Core::StrAssign(pair.second, nullptr);
    CoreUtilities::DeleteKeysAndClear(m_pairs);
}

void CNamedAttributes::CopyFrom(const IConstNamedAttributes& source)
{
    std::unique_ptr<IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    std::unique_ptr<IConstValueIterator<const char*>> values(source.CreateValuesIterator());
    if (!names || !values)
        return;
    names->GoToFirst();
    values->GoToFirst();
    // Pairs already present stay unless the source has the same name, so the assignment operators
    // clear beforehand.
    for (; !names->IsEnd() && !values->IsEnd(); names->GoToNext(), values->GoToNext())
        SetValue(names->GetValue(), values->GetValue());
}

} // namespace Tessik::Containers
