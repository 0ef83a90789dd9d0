/*
 * Keeps objects in a hash table under private copies of their identifiers, each in a holder that
 * records whether the object is owned. Additions are announced after the entry is stored and
 * removals before it is erased, so listeners can look the object up in both cases. Since listeners
 * may change the table, the removal paths search again after notifying instead of trusting their
 * old iterator.
 */
#include "core/DynamicObjectsDictionary.h"

#include <string>

namespace Tessik::Runtime {

namespace {

using Table = CDynamicObjectsDictionary::Table;

template <class Base>
using CTableWalk = Containers::THashMapWalk<Base, Table>;

class CObjectsIterator : public CTableWalk<Containers::IIterator<IDynamicObject>>
{
public:
    using CTableWalk<Containers::IIterator<IDynamicObject>>::THashMapWalk;
    // Valid only while the walk stands on an entry; m_current is not checked.
    const IDynamicObject& GetCurrent() const override { return *m_current->second->GetObject(); }
    IDynamicObject& GetCurrent() override { return *m_current->second->GetObject(); }
};

class CConstObjectsIterator : public CTableWalk<Containers::IConstIterator<IDynamicObject>>
{
public:
    using CTableWalk<Containers::IConstIterator<IDynamicObject>>::THashMapWalk;
    const IDynamicObject& GetCurrent() const override { return *m_current->second->GetObject(); }
};

class CIdsIterator : public CTableWalk<Containers::IConstValueIterator<const char*>>
{
public:
    using CTableWalk<Containers::IConstValueIterator<const char*>>::THashMapWalk;
    // This is the table's own key, so the text lasts only as long as the entry.
    const char* GetValue() const override { return m_current->first; }
};

} // namespace

CDynamicObjectsDictionary::CDynamicObjectsDictionary()
{
    Containers::PrepareHashMap(m_entries, 16);
}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    // Goes through Clear so that listeners hear of each remaining entry; the event members are
    // still alive during the destructor's body.
    Clear();
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second->GetObject();
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateObjectsIterator()
{
    return new CObjectsIterator(m_entries);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateConstObjectsIterator() const
{
    return new CConstObjectsIterator(m_entries);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateIdsIterator() const
{
    return new CIdsIterator(m_entries);
}

bool CDynamicObjectsDictionary::AddObject(const char* id, IDynamicObject* object, bool owned)
{
    auto holder = std::make_unique<Core::TOwnership<IDynamicObject>>(object, owned);
    if (id == nullptr || *id == 0 || m_entries.find(id) != m_entries.end())
        return false;
    const char* key = Core::StrDuplicate(id);
    m_entries.emplace(key, std::move(holder));
    // Carries the stored key, not the caller's text. The result is true even if a listener removes
    // the entry again at once.
    m_added.Notify(Entry{key, object});
    return true;
}

void CDynamicObjectsDictionary::RemoveObject(const char* id)
{
    bool owned = false;
    IDynamicObject* object = DetachObject(id, owned);
    // Deletes an owned object only after its entry is gone; one that is not owned is left alone.
    const std::unique_ptr<IDynamicObject> doomed(owned ? object : nullptr);
}

// Sets owned only on success, so callers should initialise it.
IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* id, bool& owned)
{
    if (id == nullptr)
        return nullptr;
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return nullptr;
    IDynamicObject* object = it->second->GetObject();
    // The caller's text may be the stored key, which a listener could free.
    const std::string saved(id);
    // Listeners still find the entry while they run.
    m_removed.Notify(Entry{id, object});
    // A listener may have removed the entry itself; look it up again.
    it = m_entries.find(saved.c_str());
    // The pointer comparison catches a listener that removed the entry and added another object
    // under the same identifier; that newer entry stays.
    if (it == m_entries.end() || it->second->GetObject() != object)
        return nullptr;
    // Moved out first, so erasing the entry can't delete the object; Release then keeps the
    // holder's own end from doing so.
    const std::unique_ptr<Core::TOwnership<IDynamicObject>> holder = std::move(it->second);
    CoreUtilities::EraseWithKey(m_entries, it);
    owned = holder->IsOwned();
    holder->Release();
    return object;
}

// Runs until the table is empty, so entries that listeners add meanwhile are removed and announced
// too.
void CDynamicObjectsDictionary::Clear()
{
    // One entry at a time, so that listeners that change the dictionary never see a half-cleared table.
    while (!m_entries.empty()) {
        auto it = m_entries.begin();
        // A copy, because a listener that removes the entry frees the stored key.
        const std::string key(it->first);
        const Core::TOwnership<IDynamicObject>* holder = it->second.get();
        m_removed.Notify(Entry{it->first, holder->GetObject()});
        it = m_entries.find(key.c_str());
        if (it == m_entries.end() || it->second.get() != holder)
            continue; // a listener removed it meanwhile
        // The holder goes with the entry here, which deletes an owned object after its listeners
        // have run.
        CoreUtilities::EraseWithKey(m_entries, it);
    }
}

void LogUnknownObject(Core::IMessageLog* log, const char* id)
{
    if (log == nullptr)
        return;
    std::string text(id != nullptr ? id : "");
    text += ": Unknown identifier (object does not exist).";
    log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
}

// For identifier "gain" and type name "param" the text is "gain: Unknown param identifier (wrong
// object type)."; null texts count as empty.
void LogWrongObjectType(Core::IMessageLog* log, const char* id, const char* typeName)
{
    if (log == nullptr)
        return;
    std::string text(id != nullptr ? id : "");
    text += ": Unknown ";
    text += typeName != nullptr ? typeName : "";
    text += " identifier (wrong object type).";
    log->LogMessage(Core::IMessageLog::Error, text.c_str(), 0);
}

} // namespace Tessik::Runtime
