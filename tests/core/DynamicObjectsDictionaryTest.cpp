/*
 * Checks the identifier-to-object dictionary: who deletes an object, when events fire around a
 * removal, and how lookups, iterators and log messages behave. The fixture attaches one listener
 * to the added event and one to the removed event, and a test can give a listener an action that
 * changes the dictionary in the middle of an event. Objects bump a shared counter as they die,
 * which makes leaks and double deletions visible as wrong totals. Later tests cover typed lookup,
 * the logging wrapper, chained iterators and scoped listener registration.
 */
#include "core/DynamicObjectsDictionary.h"
#include "core/AppObjectsDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessik::Runtime;
using Tessik::AppEngine::CAppObjectsDictionary;
using Entry = IConstDynamicObjectsDictionary::Entry;

namespace {

// The counter may be null, for objects whose lifetime a test does not follow.
struct CObject : CDynamicObject
{
    explicit CObject(int* counter = nullptr) : deaths(counter) {}
    ~CObject() override
    {
        if (deaths != nullptr)
            ++*deaths;
    }
    int* deaths;
};

// Besides keeping a copy of each text, the log fails the running test when a message arrives with
// a type or level other than 0.
struct CLog : Tessik::Core::IMessageLog
{
    void LogMessage(int type, const char* text, int level) override
    {
        EXPECT_EQ(type, 0);
        EXPECT_EQ(level, 0);
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

struct CEntryListener : Tessik::Core::TIArgNotify<const Entry&>
{
    void Notify(const Entry& entry) override
    {
        // The identifier is copied before the action runs, since the action may remove the entry
        // it is told about.
        ids.push_back(entry.id);
        if (action)
            action(entry);
    }
    std::vector<std::string> ids;
    std::function<void(const Entry&)> action;
};

struct DictionaryTest : ::testing::Test
{
    // Listeners outlive the dictionary, whose destruction still notifies them.
    CEntryListener added, removed;
    // Must also be declared before the dictionary: members are destroyed in reverse order, and
    // owned objects still stored at that point increment it from their destructors.
    int deaths = 0;
    CDynamicObjectsDictionary dictionary;

    void SetUp() override
    {
        dictionary.GetObjectAddedEvent().AddListener(added);
        dictionary.GetObjectRemovedEvent().AddListener(removed);
    }
};

TEST_F(DictionaryTest, DuplicateNullAndEmptyIdentifiersAreRefusedWithoutEvents)
{
    CObject* first = new CObject(&deaths);
    ASSERT_TRUE(dictionary.AddObject("gain", first, true));
    EXPECT_FALSE(dictionary.AddObject("gain", new CObject(&deaths), true));
    EXPECT_EQ(deaths, 1); // the refused owned object is deleted at once
    // Null and empty identifiers follow the same rule as duplicates: the owned object is consumed
    // although the call fails, taking the count from 1 to 3.
    EXPECT_FALSE(dictionary.AddObject(nullptr, new CObject(&deaths), true));
    EXPECT_FALSE(dictionary.AddObject("", new CObject(&deaths), true));
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(added.ids, (std::vector<std::string>{"gain"}));
    EXPECT_EQ(dictionary.GetObject("gain"), first);
    EXPECT_EQ(dictionary.GetObject(nullptr), nullptr);
}

TEST_F(DictionaryTest, UnownedObjectsSurviveRemovalClearAndDestruction)
{
    // These live on the stack, so a delete from the dictionary would be undefined behaviour as
    // well as a wrong count.
    CObject a(&deaths), b(&deaths), c(&deaths);
    {
        CDynamicObjectsDictionary local;
        local.AddObject("a", &a, false);
        local.AddObject("b", &b, false);
        local.AddObject("c", &c, false);
        local.RemoveObject("a");
        local.Clear();
        // Clear has just emptied the dictionary; adding c again gives the destructor an unowned
        // entry to deal with.
        local.AddObject("c", &c, false);
    }
    EXPECT_EQ(deaths, 0);
}

TEST_F(DictionaryTest, RemovalEventSeesTheEntryThenOwnedObjectIsDeleted)
{
    dictionary.AddObject("x", new CObject(&deaths), true);
    IDynamicObject* during = nullptr;
    // The event comes first, while the entry can still be looked up and its object is alive.
    // Deletion follows once the listeners have returned.
    removed.action = [&](const Entry& entry) {
        during = dictionary.GetObject(entry.id);
        EXPECT_EQ(deaths, 0);
    };
    dictionary.RemoveObject("x");
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(dictionary.GetObject("x"), nullptr);
    dictionary.RemoveObject("x"); // missing: nothing fires
    EXPECT_EQ(removed.ids.size(), 1u);
}

TEST_F(DictionaryTest, DetachHandsOverOwnership)
{
    CObject* object = new CObject(&deaths);
    dictionary.AddObject("x", object, true);
    bool owned = false;
    // The flag is an output: true means the caller must now delete the object, which the
    // unique_ptr does here.
    std::unique_ptr<IDynamicObject> detached(dictionary.DetachObject("x", owned));
    EXPECT_EQ(detached.get(), object);
    EXPECT_TRUE(owned);
    EXPECT_EQ(deaths, 0);
    // Starts as true so that a failed detach writing false into it would be noticed.
    bool untouched = true;
    EXPECT_EQ(dictionary.DetachObject("x", untouched), nullptr);
    EXPECT_TRUE(untouched);
}

TEST_F(DictionaryTest, ListenersMayRemoveEntriesDuringRemovalEvents)
{
    for (const char* id : {"a", "b", "c", "d"})
        dictionary.AddObject(id, new CObject(&deaths), true);
    // Every removal of one entry removes another as well, nested inside the event.
    removed.action = [&](const Entry& entry) {
        // A string copy compares by content and stays usable whatever a nested removal does to the
        // entry.
        const std::string id = entry.id;
        if (id == "a")
            dictionary.RemoveObject("b");
        if (id == "c")
            dictionary.RemoveObject("c"); // its own entry, from inside its own event
    };
    // Removing a also removes b from inside the event, so two objects are dead when the call
    // returns.
    dictionary.RemoveObject("a");
    EXPECT_EQ(deaths, 2);
    // Clear meets c and d. The event for c removes c again while its removal is in progress, yet
    // the total must be 4, not 5: each object dies once.
    dictionary.Clear();
    EXPECT_EQ(deaths, 4);
    // A multiset would expose a second event for c, and it leaves the order in which Clear visits
    // entries open.
    std::multiset<std::string> ids(removed.ids.begin(), removed.ids.end());
    // The listener is still being notified when the nested removals fire, so it does not hear them.
    EXPECT_EQ(ids, (std::multiset<std::string>{"a", "c", "d"}));
}

TEST_F(DictionaryTest, DestructionRemovesEveryEntryWithAnEvent)
{
    auto local = std::make_unique<CDynamicObjectsDictionary>();
    CEntryListener listener;
    local->GetObjectRemovedEvent().AddListener(listener);
    local->AddObject("a", new CObject(&deaths), true);
    local->AddObject("b", new CObject(&deaths), true);
    // Destroyed by hand while listener is still alive; listener is declared later and would
    // otherwise go first at the end of the scope.
    local.reset();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(std::set<std::string>(listener.ids.begin(), listener.ids.end()), (std::set<std::string>{"a", "b"}));
}

TEST_F(DictionaryTest, IteratorsWalkEveryEntryOnce)
{
    CObject a, b;
    dictionary.AddObject("a", &a, false);
    dictionary.AddObject("b", &b, false);
    // Both iterators are handed over to the caller, who deletes them through the unique_ptr.
    std::unique_ptr<Tessik::Containers::IConstValueIterator<const char*>> ids(dictionary.CreateIdsIterator());
    std::unique_ptr<Tessik::Containers::IIterator<IDynamicObject>> objects(dictionary.CreateObjectsIterator());
    // A new iterator stands at its end until GoToFirst is called.
    EXPECT_TRUE(ids->IsEnd());
    std::set<std::string> seen;
    std::set<IDynamicObject*> seenObjects;
    // The two iterators advance in step, and the lookup inside the loop proves that they visit
    // entries in the same order.
    for (ids->GoToFirst(), objects->GoToFirst(); !ids->IsEnd(); ids->GoToNext(), objects->GoToNext()) {
        seen.insert(ids->GetValue());
        seenObjects.insert(&objects->GetCurrent());
        EXPECT_EQ(dictionary.GetObject(ids->GetValue()), &objects->GetCurrent());
    }
    EXPECT_TRUE(objects->IsEnd());
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(seenObjects.size(), 2u);
}

struct IValue
{
    virtual ~IValue() = default;
};

} // namespace

// An explicit specialisation has to stand in a namespace that encloses the template, so the
// unnamed namespace is closed before it and reopened after. It must also come before the first
// typed call that uses IValue.
template <>
struct Tessik::Runtime::TTypeId<IValue>
{
    static constexpr char Id[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
    static constexpr char Name[] = "IConstCaptureString";
};

namespace {

TEST(TypedLookupTest, LogsMissingObjectsAndWrongTypes)
{
    CDynamicObjectsDictionary dictionary;
    CObject param;
    struct : IValue
    {
    } value;
    CObject text;
    text.AddTypedInterface<IValue>(&value, false);
    dictionary.AddObject("dsp.input1", &param, false);
    dictionary.AddObject("label", &text, false);
    CLog log;

    EXPECT_EQ(FindTypedObject<IValue>(dictionary, "label", &log, "string"), &value);
    // Asking for IDynamicObject yields the stored object itself, although param had no interface
    // added.
    EXPECT_EQ(FindTypedObject<IDynamicObject>(dictionary, "dsp.input1", &log, "object"), &param);
    EXPECT_TRUE(log.texts.empty());

    EXPECT_EQ(FindTypedObject<IValue>(dictionary, "missing", &log, "string"), nullptr);
    EXPECT_EQ(FindTypedObject<IValue>(dictionary, "dsp.input1", &log, "string"), nullptr);
    // Without a log the lookup fails in the same way but silently, so three failures leave two
    // messages.
    EXPECT_EQ(FindTypedObject<IValue>(dictionary, "dsp.input1", nullptr, "string"), nullptr);
    EXPECT_EQ(log.texts, (std::vector<std::string>{
                             "missing: Unknown identifier (object does not exist).",
                             "dsp.input1: Unknown string identifier (wrong object type).",
                         }));
}

TEST(AppObjectsDictionaryTest, DuplicateIsLoggedAndForwardingWorks)
{
    CLog log;
    CAppObjectsDictionary dictionary(&log);
    CObject a, b;
    EXPECT_TRUE(dictionary.AddObject("gain", &a, false));
    EXPECT_FALSE(dictionary.AddObject("gain", &b, false));
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{"'gain' : this object identifier already exists, use another identifier."}));
    EXPECT_EQ(dictionary.GetObject("gain"), &a);
    // Setting a log returns the previous one, and null turns logging off: the next duplicate is
    // still refused, but the text count stays at 1.
    EXPECT_EQ(dictionary.SetMessageLog(nullptr), &log);
    EXPECT_FALSE(dictionary.AddObject("gain", &b, false)); // no log any more
    EXPECT_EQ(log.texts.size(), 1u);
    dictionary.RemoveObject("gain");
    EXPECT_EQ(dictionary.GetObject("gain"), nullptr);
}

} // namespace

namespace {

// Copies each value into a string, so the results do not depend on the iterator or its dictionary
// afterwards.
std::vector<std::string> Walk(Tessik::Containers::IConstValueIterator<const char*>& it)
{
    std::vector<std::string> values;
    for (it.GoToFirst(); !it.IsEnd(); it.GoToNext())
        values.push_back(it.GetValue());
    return values;
}

TEST(ValueIteratorMuxTest, YieldsFirstThenSecondAndSkipsAnEmptyFirst)
{
    CDynamicObjectsDictionary first, second, empty;
    CObject a, b, c;
    first.AddObject("a", &a, false);
    second.AddObject("b", &b, false);
    second.AddObject("c", &c, false);
    second.AddObject("a", &a, false); // duplicates are not removed
    Tessik::Containers::TConstValueIteratorMux<const char*> mux(first.CreateIdsIterator(), second.CreateIdsIterator());
    std::vector<std::string> ids = Walk(mux);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], "a");
    // The first dictionary has one entry, which fixes position 0. The order within the second is
    // unspecified, so its three identifiers are compared as a multiset.
    EXPECT_EQ(std::multiset<std::string>(ids.begin() + 1, ids.end()), (std::multiset<std::string>{"a", "b", "c"}));
    mux.GoToEnd();
    EXPECT_TRUE(mux.IsEnd());

    // With nothing in the first part, GoToFirst has to move on to the second; stopping at the
    // first end would make the whole walk look empty.
    Tessik::Containers::TConstValueIteratorMux<const char*> skip(empty.CreateIdsIterator(), first.CreateIdsIterator());
    EXPECT_EQ(Walk(skip), (std::vector<std::string>{"a"}));
    Tessik::Containers::TConstValueIteratorMux<const char*> none(empty.CreateIdsIterator(), empty.CreateIdsIterator());
    EXPECT_TRUE(Walk(none).empty());
}

TEST(CallbackHelperTest, RegistrationLastsAsLongAsTheHelper)
{
    Tessik::Core::CEventProvider provider;
    struct : Tessik::Core::INotify
    {
        void Notify() override { ++calls; }
        int calls = 0;
    } listener;
    {
        // The helper's destructor unregisters the listener at the closing brace, so of the two
        // notifications just the one inside the block is counted.
        Tessik::CoreUtilities::CCallbackHelper helper(provider, listener);
        provider.Notify();
    }
    provider.Notify();
    EXPECT_EQ(listener.calls, 1);
}

} // namespace
