// Skin collections: a COLLECTION holds a variable number of copies of a recorded skin fragment, a FOREACH one
// copy per item of other collections. The collection keeps the count, numbers its items and tells listeners
// before and after they change; an item factory builds and destroys the items themselves.
#pragma once

#include "core/CharString.h"
#include "core/Command.h"
#include "core/Containers.h"
#include "core/DynamicObject.h"
#include "core/EventProvider.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/Collection.h"
#include "serialization/NamedAttributes.h"
#include "skin/parser/SkinModelCollections.h"

#include <climits>
#include <memory>
#include <vector>

namespace Tessik::AppEngine {
class ISkinModel;
} // namespace Tessik::AppEngine

namespace Tessik::DataModel {

// One built copy of a collection's fragment; disconnecting it lets go of everything it observes.
class ICollectionItem : public virtual Core::IDisconnect
{
public:
    // The object the item published under its own identifier, "." and the local name; null when none.
    virtual Runtime::IDynamicObject* GetObject(const char* localName) = 0;
    virtual ~ICollectionItem() = default;
};

} // namespace Tessik::DataModel

namespace Tessik::AppEngine {

// Builds, keeps and hands out the items of one collection; its count is the number of item places.
class ICollectionItemFactory : public virtual Containers::IConstCount
{
public:
    virtual void BeginUpdate() = 0;
    // Appends n empty places; n below 1 does nothing.
    virtual void GrowItems(int n) = 0;
    virtual bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) = 0;
    // The same in pre-compilation mode.
    virtual bool CreatePrecompileItem(int index, const char* id,
                                      const Containers::IConstNamedAttributes* attributes) = 0;
    // Hands the item over and empties its place; null outside the places or for an empty place.
    virtual DataModel::ICollectionItem* DetachItem(int index) = 0;
    // Not handed over; the index must lie within the places.
    virtual DataModel::ICollectionItem* GetItem(int index) const = 0;
    // Removes -n places from the end; n of 0 or more does nothing. The items are not destroyed.
    virtual void ShrinkItems(int n) = 0;
    virtual void EndUpdate(bool notify) = 0;
    virtual ISkinModel* GetOwnerModel() const = 0;
};

using ISkinCollectionItemFactory = ICollectionItemFactory;

class CSkinCollectionBase : public virtual DataModel::IConstCollection, public virtual ICollectionChangedEventProvider
{
public:
    using ItemsChangingEvent = Core::TIArgEventProvider<int>;

    explicit CSkinCollectionBase(const char* id);
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
    // Destroys every item, then the factory.
    ~CSkinCollectionBase() override;

    int GetCount() const override { return m_count; }

    // Fired before the items change, with the new count.
    virtual ItemsChangingEvent& GetItemsChangingEvent() const;
    // Fired after the items changed.
    Core::IEventProvider& GetChangedEvent() const override;
    // Null without a factory or outside 0 .. count - 1.
    virtual DataModel::ICollectionItem* GetItem(int index) const;
    // Builds the generic item (identifier followed by "[]") once, so that scripts can be compiled against the
    // objects of an item before any real item exists.
    virtual bool Precompile();

    void Disconnect() override;

    // Adds the attributes of a subclass for the item of the index (-1 for the generic item).
    virtual void AddItemAttributes(Containers::INamedAttributes& attributes, int index);
    virtual bool PrecompileSources();

    const char* GetId() const { return m_id.GetCString(); }
    const char* GetItemName() const { return m_itemName.GetCString(); }
    void SetItemName(const char* name);
    // A negative limit is no limit.
    void SetCountLimits(int minimum, int maximum);
    void SetCountRange(int minimum, int maximum) { SetCountLimits(minimum, maximum); }
    int GetMinCount() const { return m_minCount; }
    int GetMaxCount() const { return m_maxCount; }
    // Takes the factory over (a previous one and its items are destroyed) and builds the current count.
    void SetItemFactory(ICollectionItemFactory* factory);
    ICollectionItemFactory* GetItemFactory() const { return m_factory.get(); }
    // Builds or destroys items until their number is the count; false without a factory.
    bool UpdateItems();

    // The generic item's two exits: first let it go of what it observes, then destroy it.
    void DisconnectTemplateItem();
    void RemoveTemplateItem();
    bool IsTemplateItemBuilt() const { return m_templateItem; }
    // The names the model factory's build uses for the three steps above.
    bool PreCompile() { return Precompile(); }
    void ApplyPreCompilation() { DisconnectTemplateItem(); }
    void EndPreCompilation() { RemoveTemplateItem(); }

    // The "<id>.count" parameter when the skin uses it (the model owns it).
    void SetCountParam(DataModel::Objects::TICaptureParam* param) { m_countParam = param; }
    DataModel::Objects::TICaptureParam* GetCountParam() const { return m_countParam; }

    // The identifier of item index: the collection's identifier, "[", the index and "]"; "[]" for -1.
    Core::CCharString GetItemId(int index) const;

protected:
    // The count limited by the minimum, then by the maximum (each when not negative), and never below 0.
    int LimitCount(int count) const;
    void StoreCount(int count) { m_count = count; }
    // Opens the factory's bracket unless an update is running; true when this call opened it.
    bool OpenUpdate();
    void CloseUpdate(bool opened, bool notify);
    // Destroys every item and the factory; the subclasses' destructors call it while they still exist.
    void DestroyItems();

private:
    void BuildItemAttributes(Containers::CNamedAttributes& attributes, int index);

    Core::CCharString m_id;
    Core::CCharString m_itemName;
    std::unique_ptr<ICollectionItemFactory> m_factory;
    bool m_templateItem = false;
    bool m_updating = false;
    mutable Core::TArgEventProvider<int> m_itemsChangingEvent;
    mutable Core::CEventProvider m_changedEvent;
    int m_count = 0;
    int m_minCount = 0;
    int m_maxCount = -1;
    DataModel::Objects::TICaptureParam* m_countParam = nullptr;
};

// The COLLECTION object: its count is set from outside.
class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
    explicit CSkinCollection(const char* id);
    ~CSkinCollection() override;

    int GetCount() const override { return CSkinCollectionBase::GetCount(); }
    // Limited to the count limits.
    void SetCount(int count) override;
};

// The FOREACH object: as many items as its smallest source has.
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
    explicit CForEachSkinCollection(const char* id);
    // Disconnected first, then every item destroyed.
    ~CForEachSkinCollection() override;

    void Disconnect() override;
    void AddItemAttributes(Containers::INamedAttributes& attributes, int index) override;
    bool PrecompileSources() override;

    // A source that is not a skin collection gives its count but no change events.
    void AddSource(const char* id, DataModel::IConstCollection* source);
    // The form the deferred lookup calls.
    void AddSourceCollection(const char* id, DataModel::IConstCollection& source) { AddSource(id, &source); }
    int GetSourceCount() const { return static_cast<int>(m_sources.size()); }

private:
    struct Source
    {
        Core::CCharString id;
        DataModel::IConstCollection* collection;
        CSkinCollectionBase* skinCollection;
    };

    int ComputeCount() const;
    void Recount();
    void OnSourceItemsChanging(int count);
    void OnSourceChanged();
    void DisconnectSources();

    std::vector<Source> m_sources;
    Core::TArgCommand<CForEachSkinCollection, int> m_itemsChangingCommand;
    Core::TCommand<CForEachSkinCollection> m_changedCommand;
};

} // namespace Tessik::AppEngine
