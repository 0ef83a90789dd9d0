// Counts, item numbering and the update bracket of skin collections; the items come from the item factory.
#include "skin/parser/SkinCollection.h"

#include <algorithm>
#include <string>

namespace Tessik::AppEngine {

namespace {

// "[index]" of an item, "[]" of the generic one (-1).
std::string Brackets(int index)
{
    // Any negative index counts as the generic item, not only -1.
    if (index < 0)
        return "[]";
    // Appended, not "[" + string: g++ 12 takes that form's insert for an overflow once inlined.
    std::string brackets("[");
    brackets += std::to_string(index);
    brackets += ']';
    return brackets;
}

} // namespace

CSkinCollectionBase::CSkinCollectionBase(const char* id) : m_id(id), m_itemName("item")
{
}

CSkinCollectionBase::~CSkinCollectionBase()
{
    // The subclass part is already gone here, so virtual calls reach the base versions. After a
    // subclass has called DestroyItems itself, this call finds no factory and returns.
    DestroyItems();
}

CSkinCollectionBase::ItemsChangingEvent& CSkinCollectionBase::GetItemsChangingEvent() const
{
    return m_itemsChangingEvent;
}

Core::IEventProvider& CSkinCollectionBase::GetChangedEvent() const
{
    return m_changedEvent;
}

DataModel::ICollectionItem* CSkinCollectionBase::GetItem(int index) const
{
    // The factory accepts only indexes within its places, so the range is checked against its own
    // count, which can differ from m_count during an update.
    if (m_factory == nullptr || index < 0 || index >= m_factory->GetCount())
        return nullptr;
    return m_factory->GetItem(index);
}

void CSkinCollectionBase::AddItemAttributes(Containers::INamedAttributes&, int)
{
}

bool CSkinCollectionBase::PrecompileSources()
{
    return true;
}

void CSkinCollectionBase::SetItemName(const char* name)
{
    m_itemName = name != nullptr ? name : "";
}

void CSkinCollectionBase::SetCountLimits(int minimum, int maximum)
{
    m_minCount = minimum;
    m_maxCount = maximum;
}

// DestroyItems sets the count to 0, so it is saved and put back. With a count of 3 the old items
// go, and the new factory builds items 0 to 2.
void CSkinCollectionBase::SetItemFactory(ICollectionItemFactory* factory)
{
    const int count = m_count;
    DestroyItems();
    m_count = count;
    m_factory.reset(factory);
    UpdateItems();
}

// The maximum is applied last and wins a conflict: with minimum 5 and maximum 3, a count of 4
// becomes 5, then 3.
int CSkinCollectionBase::LimitCount(int count) const
{
    if (m_minCount >= 0 && m_minCount > count)
        count = m_minCount;
    if (m_maxCount >= 0 && m_maxCount < count)
        count = m_maxCount;
    // Without a minimum a negative count would reach the item places below zero.
    return std::max(count, 0);
}

Core::CCharString CSkinCollectionBase::GetItemId(int index) const
{
    return Core::CCharString((GetId() + Brackets(index)).c_str());
}

// For collection "list" with item name "item", index 2 gives item_id "list[2]" and item_index "2";
// the generic item gives "list[]" and "0".
void CSkinCollectionBase::BuildItemAttributes(Containers::CNamedAttributes& attributes, int index)
{
    const std::string name(GetItemName());
    attributes.SetValue((name + "_id").c_str(), GetItemId(index).GetCString());
    attributes.SetValue((name + "_index").c_str(), std::to_string(std::max(index, 0)).c_str());
    AddItemAttributes(attributes, index);
}

// A nested call gets false and passes it on to CloseUpdate, so only the call that opened the
// bracket closes it.
bool CSkinCollectionBase::OpenUpdate()
{
    if (m_updating || m_factory == nullptr)
        return false;
    m_updating = true;
    m_factory->BeginUpdate();
    return true;
}

void CSkinCollectionBase::CloseUpdate(bool opened, bool notify)
{
    if (!opened)
        return;
    // The flag stays set during EndUpdate, so a call back from there cannot open a second bracket.
    m_factory->EndUpdate(notify);
    m_updating = false;
}

// Moves the number of places to m_count; one of the two directions does the work. From 2 to 5,
// places 2 to 4 are added and filled; from 5 to 2, items 2 to 4 are disconnected, destroyed and
// their places removed.
bool CSkinCollectionBase::UpdateItems()
{
    if (m_factory == nullptr)
        return false;
    const int current = m_factory->GetCount();
    const int target = m_count;
    if (current == target)
        return true;

    // Sent while the leaving items still exist, so that a dependent FOREACH can disconnect its own
    // items from them first.
    m_itemsChangingEvent.Notify(target);
    const bool opened = OpenUpdate();
    m_factory->GrowItems(target - current);
    for (int i = current; i < target; ++i) {
        Containers::CNamedAttributes attributes;
        BuildItemAttributes(attributes, i);
        // A failed item keeps its place: the count stays what was asked for.
        m_factory->CreateItem(i, GetItemId(i).GetCString(), &attributes);
    }
    // Every leaving item lets go first, so that none of them observes one already destroyed.
    for (int i = target; i < current; ++i)
        if (DataModel::ICollectionItem* item = m_factory->GetItem(i))
            item->Disconnect();
    for (int i = target; i < current; ++i) {
        // Destroys the detached item at the end of each pass; ShrinkItems only removes places. An
        // empty place gives null, which is harmless here.
        const std::unique_ptr<DataModel::ICollectionItem> leaving(m_factory->DetachItem(i));
    }
    m_factory->ShrinkItems(target - current);
    CloseUpdate(opened, true);
    // Sent after the bracket is closed, so listeners that recount find the finished items.
    m_changedEvent.Notify();
    return true;
}

bool CSkinCollectionBase::Precompile()
{
    if (m_templateItem)
        return true;
    // Sources come first, even without a factory here, because this collection's generic item
    // refers to theirs by "<source>[]".
    const bool sources = PrecompileSources();
    if (m_factory == nullptr)
        return false;
    // The generic item takes place 0; real items already there serve the compilation themselves.
    if (m_factory->GetCount() > 0)
        return sources;
    // Marks place 0 as the generic item's until RemoveTemplateItem. m_count is left alone, so
    // GetCount does not include it.
    m_templateItem = true;

    Containers::CNamedAttributes attributes;
    BuildItemAttributes(attributes, -1);
    m_factory->BeginUpdate();
    m_factory->GrowItems(1);
    const bool created = m_factory->CreatePrecompileItem(0, GetItemId(-1).GetCString(), &attributes);
    m_factory->ShrinkItems(1);
    m_factory->EndUpdate(false);
    return sources && created;
}

void CSkinCollectionBase::DisconnectTemplateItem()
{
    // The item keeps its place and the flag stays set, so that RemoveTemplateItem can still
    // destroy it.
    if (!m_templateItem || m_factory == nullptr || m_factory->GetCount() < 1)
        return;
    if (DataModel::ICollectionItem* item = m_factory->GetItem(0))
        item->Disconnect();
}

void CSkinCollectionBase::RemoveTemplateItem()
{
    if (!m_templateItem)
        return;
    if (m_factory != nullptr && m_factory->GetCount() > 0) {
        m_factory->BeginUpdate();
        m_factory->GrowItems(-1);
        {
            // The inner block ends the item's life before its place is removed.
            const std::unique_ptr<DataModel::ICollectionItem> leaving(m_factory->DetachItem(0));
        }
        m_factory->ShrinkItems(-1);
        m_factory->EndUpdate(true);
    }
    m_templateItem = false;
}

void CSkinCollectionBase::Disconnect()
{
    if (m_factory == nullptr)
        return;
    const bool opened = OpenUpdate();
    for (int i = 0; i < m_factory->GetCount(); ++i)
        if (DataModel::ICollectionItem* item = m_factory->GetItem(i))
            item->Disconnect();
    CloseUpdate(opened, true);
}

void CSkinCollectionBase::DestroyItems()
{
    if (m_factory == nullptr)
        return;
    // The generic item goes first; otherwise UpdateItems would treat it as a real item and notify
    // the listeners of its removal.
    RemoveTemplateItem();
    m_count = 0;
    UpdateItems();
    m_factory.reset();
}

CSkinCollection::CSkinCollection(const char* id) : CSkinCollectionBase(id)
{
}

CSkinCollection::~CSkinCollection() = default;

void CSkinCollection::SetCount(int count)
{
    // Stored before the update, which builds towards it. Without a factory the count is only
    // remembered, and SetItemFactory builds it later.
    StoreCount(LimitCount(count));
    UpdateItems();
}

CForEachSkinCollection::CForEachSkinCollection(const char* id)
    : CSkinCollectionBase(id), m_itemsChangingCommand(this, &CForEachSkinCollection::OnSourceItemsChanging),
      m_changedCommand(this, &CForEachSkinCollection::OnSourceChanged)
{
}

// The listeners are removed before the items go, so no source can call into a collection being
// destroyed. DestroyItems runs here while the overrides of this class still apply.
CForEachSkinCollection::~CForEachSkinCollection()
{
    Disconnect();
    DestroyItems();
}

void CForEachSkinCollection::Disconnect()
{
    // Items let go before the sources are forgotten; afterwards no source pointer is kept.
    CSkinCollectionBase::Disconnect();
    DisconnectSources();
}

void CForEachSkinCollection::DisconnectSources()
{
    for (const Source& source : m_sources)
        if (source.skinCollection != nullptr) {
            source.skinCollection->GetItemsChangingEvent().RemoveListener(&m_itemsChangingCommand);
            source.skinCollection->GetChangedEvent().RemoveListener(&m_changedCommand);
        }
    m_sources.clear();
}

// For source "tracks" and item name "item", index 2 adds tracks_item_id with the value
// "tracks[2]"; the generic item gets "tracks[]".
void CForEachSkinCollection::AddItemAttributes(Containers::INamedAttributes& attributes, int index)
{
    const std::string suffix = std::string("_") + GetItemName() + "_id";
    const std::string brackets = Brackets(index);
    for (const Source& source : m_sources) {
        const std::string id(source.id.GetCString());
        attributes.SetValue((id + suffix).c_str(), (id + brackets).c_str());
    }
}

bool CForEachSkinCollection::PrecompileSources()
{
    bool result = true;
    // The result is combined with &=, which does not stop early, so later sources are still
    // precompiled after one fails.
    for (const Source& source : m_sources)
        if (source.skinCollection != nullptr)
            result &= source.skinCollection->Precompile();
    return result;
}

void CForEachSkinCollection::AddSource(const char* id, DataModel::IConstCollection* source)
{
    if (source == nullptr)
        return;
    // Null for other kinds of collection, which then take part in the count only.
    auto* skinCollection = dynamic_cast<CSkinCollectionBase*>(source);
    // Items built before this source was known lack its item identifier: they are built again.
    if (ICollectionItemFactory* factory = GetItemFactory();
        factory != nullptr && factory->GetCount() > 0 && !IsTemplateItemBuilt()) {
        // Drops the existing items; Recount below builds them with the full source list. If a
        // source of 2 joins one of 5, all 5 items go and 2 new ones are built.
        StoreCount(0);
        UpdateItems();
    }
    m_sources.push_back(Source{Core::CCharString(id), source, skinCollection});
    if (skinCollection != nullptr) {
        skinCollection->GetItemsChangingEvent().AddListener(&m_itemsChangingCommand);
        skinCollection->GetChangedEvent().AddListener(&m_changedCommand);
    }
    Recount();
}

// Counts of 5 and 3 give 3. The early return for no sources keeps the INT_MAX start value from
// becoming the count.
int CForEachSkinCollection::ComputeCount() const
{
    if (m_sources.empty())
        return 0;
    int count = INT_MAX;
    for (const Source& source : m_sources)
        count = std::min(count, source.collection->GetCount());
    return count < 1 ? 0 : count;
}

void CForEachSkinCollection::Recount()
{
    // A minimum limit can raise the count above the smallest source: 3 items with a minimum of 4
    // give 4.
    StoreCount(LimitCount(ComputeCount()));
    UpdateItems();
}

// The count is the source's new one. When a source goes from 5 to 2, items 2 to 4 are disconnected
// here but keep their places, so the bracket closes without notifying.
void CForEachSkinCollection::OnSourceItemsChanging(int count)
{
    ICollectionItemFactory* factory = GetItemFactory();
    if (factory == nullptr)
        return;
    // Items that refer to disappearing source items let go of them before those go; they are destroyed when
    // the source reports the change.
    const int end = factory->GetCount();
    const bool opened = OpenUpdate();
    for (int i = std::max(count, 0); i < end; ++i)
        if (DataModel::ICollectionItem* item = factory->GetItem(i))
            item->Disconnect();
    CloseUpdate(opened, false);
}

void CForEachSkinCollection::OnSourceChanged()
{
    Recount();
}

} // namespace Tessik::AppEngine
