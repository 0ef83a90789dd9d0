/*
 * Drives skin collections through a factory that logs what it is asked to do, and compares the
 * exact order of the calls. The collection asks the factory to grow, create, detach and shrink
 * between a begin and an end call; the factory, its items and the event listeners write into one
 * shared list. The FOREACH tests attach a collection to source collections whose counts it
 * follows, so the same list shows how the calls of both interleave. The pre-compilation tests
 * build a single generic item, with empty brackets in its identifier, and remove it again.
 */
#include "skin/parser/SkinCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessik::AppEngine {
namespace {

using Strings = std::vector<std::string>;

// Writes every call a collection makes into one trace shared with the collection's listeners.
class CTraceItem : public virtual DataModel::ICollectionItem
{
public:
    CTraceItem(Strings& trace, std::string itemId, std::string itemAttributes)
        : m_trace(trace), id(std::move(itemId)), attributes(std::move(itemAttributes))
    {
    }
    // Logs the moment of deletion, which lets a test tell disconnecting from destroying.
    ~CTraceItem() override { m_trace.push_back("destroy " + id); }
    Runtime::IDynamicObject* GetObject(const char*) override { return nullptr; }
    void Disconnect() override { m_trace.push_back("disconnect " + id); }

    Strings& m_trace;
    std::string id;
    std::string attributes;
};

// Holds one slot per item. A slot is null after growing, until an item is created in it, and again
// after its item was detached. The factory deletes what is still in its slots; a detached item
// belongs to the caller.
class CTraceFactory : public virtual ICollectionItemFactory
{
public:
    explicit CTraceFactory(Strings& trace) : m_trace(trace) {}
    ~CTraceFactory() override
    {
        for (CTraceItem* item : items)
            delete item;
    }

    int GetCount() const override { return static_cast<int>(items.size()); }
    void BeginUpdate() override { m_trace.push_back("begin"); }
    void GrowItems(int n) override
    {
        if (n > 0)
            items.resize(items.size() + n, nullptr);
    }
    bool CreateItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override
    {
        return Create("create", index, id, attributes);
    }
    bool CreatePrecompileItem(int index, const char* id, const Containers::IConstNamedAttributes* attributes) override
    {
        return Create("precompile", index, id, attributes);
    }
    // Leaves the slot in place as null, so the other indices do not move until ShrinkItems cuts
    // the tail.
    DataModel::ICollectionItem* DetachItem(int index) override
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        CTraceItem* item = items[index];
        items[index] = nullptr;
        return item;
    }
    // Needs an index from 0 to GetCount() - 1; the null for an index outside that range, which the
    // tests expect, comes from the collection.
    DataModel::ICollectionItem* GetItem(int index) const override { return items[index]; }
    // Takes a negative number: five slots and -3 leave two. A positive number, or more than there
    // are slots, is ignored. The resize drops pointers without deleting their items, so these must
    // have been detached before.
    void ShrinkItems(int n) override
    {
        if (n < 0 && GetCount() + n >= 0)
            items.resize(items.size() + n);
    }
    void EndUpdate(bool notify) override { m_trace.push_back(notify ? "end notify" : "end"); }
    ISkinModel* GetOwnerModel() const override { return nullptr; }

    std::vector<CTraceItem*> items;
    bool fail = false;

private:
    // Stores the new item even when fail is set and only then reports failure, so a test can see
    // what the collection does with an item that failed. The slot must already exist through
    // GrowItems.
    bool Create(const char* kind, int index, const char* id, const Containers::IConstNamedAttributes* attributes)
    {
        // Sorted by name, whatever order the set keeps.
        std::set<std::string> names;
        // The caller owns the iterator it gets here, hence the unique_ptr.
        const std::unique_ptr<Containers::IConstValueIterator<const char*>> it(attributes->CreateNamesIterator());
        for (it->GoToFirst(); !it->IsEnd(); it->GoToNext())
            names.insert(it->GetValue());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name + "=" + attributes->GetValue(name.c_str());
        // The trace line leaves the attributes out; tests read them from the item, as in
        // "item_id=v[0] item_index=0".
        m_trace.push_back(std::string(kind) + " " + std::to_string(index) + " " + id);
        items[index] = new CTraceItem(m_trace, id, text);
        return !fail;
    }

    Strings& m_trace;
};

// Traces a collection's two events.
class CEventsTrace
{
public:
    CEventsTrace(Strings& trace, CSkinCollectionBase& collection)
        : m_trace(trace), m_collection(collection), m_changing(this, &CEventsTrace::OnChanging),
          m_changed(this, &CEventsTrace::OnChanged)
    {
        collection.GetItemsChangingEvent().AddListener(&m_changing);
        collection.GetChangedEvent().AddListener(&m_changed);
    }
    // The collection keeps pointers to the two member commands, so they are removed before they
    // die. This object must therefore be destroyed before its collection, which declaring it later
    // in the same scope ensures.
    ~CEventsTrace()
    {
        m_collection.GetItemsChangingEvent().RemoveListener(&m_changing);
        m_collection.GetChangedEvent().RemoveListener(&m_changed);
    }

private:
    // The count passed is the one the collection is about to have, not the present one.
    void OnChanging(int count) { m_trace.push_back("changing " + std::to_string(count)); }
    void OnChanged() { m_trace.push_back("changed"); }

    Strings& m_trace;
    CSkinCollectionBase& m_collection;
    Core::TArgCommand<CEventsTrace, int> m_changing;
    Core::TCommand<CEventsTrace> m_changed;
};

class SkinCollectionTest : public ::testing::Test
{
protected:
    // The factory stays reachable; the collection owns it.
    CTraceFactory* Attach(CSkinCollectionBase& collection)
    {
        // The pointer returned is valid only as long as the collection lives.
        auto* factory = new CTraceFactory(trace);
        collection.SetItemFactory(factory);
        return factory;
    }

    // As a fixture member it outlives the collections local to a test body, whose items still
    // write to it while being destroyed.
    Strings trace;
};

TEST_F(SkinCollectionTest, ItemsAreBuiltInOrderWithTheirIdentifierAndIndex)
{
    CSkinCollection voices("voices");
    EXPECT_FALSE(voices.UpdateItems());
    EXPECT_EQ(voices.GetItem(0), nullptr);
    // Without a factory the count is merely remembered; attaching one then builds the three items
    // in a single update.
    voices.SetCount(3);
    EXPECT_EQ(voices.GetCount(), 3);

    CTraceFactory* factory = Attach(voices);
    EXPECT_EQ(trace,
              (Strings{"begin", "create 0 voices[0]", "create 1 voices[1]", "create 2 voices[2]", "end notify"}));
    ASSERT_EQ(factory->GetCount(), 3);
    EXPECT_EQ(factory->items[1]->attributes, "item_id=voices[1] item_index=1");
    EXPECT_EQ(voices.GetItem(2), factory->items[2]);
    EXPECT_EQ(voices.GetItem(3), nullptr);
    EXPECT_EQ(voices.GetItem(-1), nullptr);

    // The item name renames both attributes.
    CSkinCollection named("v");
    // Only the attribute names follow the item name; the identifier is still formed from the
    // collection's name, giving v[0].
    named.SetItemName("voice");
    named.SetCount(1);
    EXPECT_EQ(Attach(named)->items[0]->attributes, "voice_id=v[0] voice_index=0");
}

TEST_F(SkinCollectionTest, CountIsLimitedAndAFailedItemKeepsItsPlace)
{
    CSkinCollection voices("voices");
    voices.SetCountLimits(1, 4);
    CTraceFactory* factory = Attach(voices);
    // Setting limits does not apply them yet: the count stays 0, below the minimum of 1, until a
    // count is set.
    EXPECT_EQ(factory->GetCount(), 0);

    struct Case
    {
        int asked;
        int expected;
    };
    // With limits 1 and 4, asking for 10 gives 4, 0 and -5 give 1, and 3 stays 3.
    for (const Case& c : {Case{10, 4}, Case{0, 1}, Case{-5, 1}, Case{3, 3}}) {
        voices.SetCount(c.asked);
        EXPECT_EQ(voices.GetCount(), c.expected) << c.asked;
        EXPECT_EQ(factory->GetCount(), c.expected) << c.asked;
    }

    // Negative limits are no limits.
    CSkinCollection free("free");
    free.SetCountLimits(-1, -1);
    free.SetCount(7);
    EXPECT_EQ(free.GetCount(), 7);
    // Without a minimum a negative count still leaves no item.
    CTraceFactory* freeFactory = Attach(free);
    free.SetCount(-3);
    EXPECT_EQ(free.GetCount(), 0);
    EXPECT_EQ(freeFactory->GetCount(), 0);

    // Growing from 3 to 4 creates one item that reports failure; it keeps slot 3 and is still
    // handed out.
    factory->fail = true;
    voices.SetCount(4);
    EXPECT_EQ(factory->GetCount(), 4);
    EXPECT_NE(voices.GetItem(3), nullptr);
}

TEST_F(SkinCollectionTest, ShrinkingAnnouncesDisconnectsEveryLeavingItemThenDestroysThem)
{
    CSkinCollection voices("v");
    voices.SetCount(5);
    Attach(voices);
    CEventsTrace events(trace, voices);
    trace.clear();

    // Listeners hear the new count while all five items are still there. The three leaving items
    // are all disconnected before the first is destroyed, and the changed event follows the end of
    // the update.
    voices.SetCount(2);
    EXPECT_EQ(trace, (Strings{"changing 2", "begin", "disconnect v[2]", "disconnect v[3]", "disconnect v[4]",
                              "destroy v[2]", "destroy v[3]", "destroy v[4]", "end notify", "changed"}));

    // An unchanged count changes nothing.
    trace.clear();
    voices.SetCount(2);
    EXPECT_TRUE(trace.empty());
}

TEST_F(SkinCollectionTest, DisconnectReachesEveryItemAndDestructionDestroysThem)
{
    auto voices = std::make_unique<CSkinCollection>("v");
    voices->SetCount(2);
    Attach(*voices);
    trace.clear();
    voices->Disconnect();
    EXPECT_EQ(trace, (Strings{"begin", "disconnect v[0]", "disconnect v[1]", "end notify"}));

    trace.clear();
    // The items are disconnected a second time here, so an item has to accept repeated Disconnect
    // calls.
    voices.reset();
    EXPECT_EQ(trace,
              (Strings{"begin", "disconnect v[0]", "disconnect v[1]", "destroy v[0]", "destroy v[1]", "end notify"}));
}

TEST_F(SkinCollectionTest, ForEachFollowsItsSmallestSourceWithTheSourcesItemIdentifiers)
{
    CSkinCollection a("a");
    CSkinCollection b("b");
    a.SetCount(3);
    b.SetCount(5);
    Attach(a);
    Attach(b);

    // Declared after its sources and thus destroyed before them.
    CForEachSkinCollection each("each");
    CTraceFactory* factory = Attach(each);
    EXPECT_EQ(each.GetCount(), 0);
    each.AddSource("a", &a);
    each.AddSourceCollection("b", b);
    EXPECT_EQ(each.GetCount(), 3);
    ASSERT_EQ(factory->GetCount(), 3);
    // A source adds the identifier of its own item at the same index, under its source name
    // followed by _item_id.
    EXPECT_EQ(factory->items[1]->attributes, "a_item_id=a[1] b_item_id=b[1] item_id=each[1] item_index=1");

    // The count is the minimum over the sources: 3 and 0 give 0, then 3 and 4 give 3 again.
    b.SetCount(0);
    EXPECT_EQ(each.GetCount(), 0);
    b.SetCount(4);
    EXPECT_EQ(each.GetCount(), 3);

    // Once disconnected, the sources' changes no longer reach it.
    each.Disconnect();
    // A connected FOREACH would drop to 1 here.
    a.SetCount(1);
    EXPECT_EQ(each.GetCount(), 3);
}

TEST_F(SkinCollectionTest, ForEachLetsGoOfItsItemsBeforeTheSourceItemsGo)
{
    CSkinCollection notes("n");
    notes.SetCount(3);
    Attach(notes);
    CForEachSkinCollection each("e");
    Attach(each);
    each.AddSource("n", &notes);
    trace.clear();

    // The source's announcement makes the FOREACH disconnect e[1] and e[2] but keep them. Then the
    // source disconnects and destroys its own items, and after that the FOREACH disconnects its
    // two again and destroys them. So e[1] has already let go when n[1] dies.
    notes.SetCount(1);
    EXPECT_EQ(trace, (Strings{"begin", "disconnect e[1]", "disconnect e[2]", "end",          // the FOREACH
                              "begin", "disconnect n[1]", "disconnect n[2]",                 // the source
                              "destroy n[1]", "destroy n[2]", "end notify",                  //
                              "begin", "disconnect e[1]", "disconnect e[2]", "destroy e[1]", // the FOREACH
                              "destroy e[2]", "end notify"}));
    EXPECT_EQ(each.GetCount(), 1);
}

TEST_F(SkinCollectionTest, PrecompileBuildsTheGenericItemOnceAndRemovesIt)
{
    CSkinCollection notes("n");
    CTraceFactory* notesFactory = Attach(notes);
    CForEachSkinCollection each("e");
    CTraceFactory* factory = Attach(each);
    each.AddSource("n", &notes);
    trace.clear();

    // The FOREACH has its source build a generic item first, because its own refers to n[]. The
    // two later calls find the items built and add nothing to the trace.
    EXPECT_TRUE(each.PreCompile());
    EXPECT_TRUE(each.Precompile());
    EXPECT_TRUE(notes.Precompile());
    EXPECT_EQ(trace, (Strings{"begin", "precompile 0 n[]", "end", "begin", "precompile 0 e[]", "end"}));
    ASSERT_EQ(factory->GetCount(), 1);
    EXPECT_EQ(factory->items[0]->attributes, "item_id=e[] item_index=0 n_item_id=n[]");
    EXPECT_EQ(notesFactory->items[0]->attributes, "item_id=n[] item_index=0");

    trace.clear();
    // Together the two calls disconnect the generic item and then destroy it within an update. The
    // source's n[] does not appear in the trace and stays.
    each.ApplyPreCompilation();
    each.EndPreCompilation();
    EXPECT_EQ(trace, (Strings{"disconnect e[]", "begin", "destroy e[]", "end notify"}));
    EXPECT_EQ(factory->GetCount(), 0);
    EXPECT_FALSE(each.IsTemplateItemBuilt());

    // A failing generic item fails the pre-compilation; without a factory there is nothing to build.
    CSkinCollection failing("f");
    Attach(failing)->fail = true;
    EXPECT_FALSE(failing.Precompile());
    CSkinCollection bare("x");
    EXPECT_FALSE(bare.Precompile());
}

TEST_F(SkinCollectionTest, ForEachWithoutSourcesHasNoItem)
{
    CForEachSkinCollection each("e");
    CTraceFactory* factory = Attach(each);
    EXPECT_EQ(each.GetCount(), 0);
    EXPECT_EQ(factory->GetCount(), 0);
    // A null source is ignored rather than counted.
    each.AddSource("none", nullptr);
    EXPECT_EQ(each.GetSourceCount(), 0);
}

} // namespace
} // namespace Tessik::AppEngine
