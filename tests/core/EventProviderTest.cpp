/*
 * Checks which listeners a provider calls, and in what order, when the list changes or another
 * event is raised during a notification. Probes write their names into a shared trace, and an
 * optional action lets one of them add, remove or re-raise from inside its call. Most tests then
 * compare the trace with the exact expected sequence. The same rules are tried on the plain
 * provider, the one that passes an argument and the multithreaded one.
 */
#include "core/EventProvider.h"
#include "core/MTEventProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessik::Core;

namespace {

// A listener that records its name in a shared trace and runs an optional action inside its call.
struct Probe : INotify
{
    Probe(std::string probeName, std::vector<std::string>& log) : name(std::move(probeName)), trace(log) {}
    void Notify() override
    {
        // Recorded before the action runs, so calls made by a nested pass appear after the name of
        // the listener that raised it.
        trace.push_back(name);
        if (action)
            action();
    }
    std::string name;
    std::vector<std::string>& trace;
    std::function<void()> action;
};

struct EventProviderTest : ::testing::Test
{
    // Declared before the probes, which keep a reference to it.
    std::vector<std::string> trace;
    CEventProvider provider;
    Probe a{"a", trace}, b{"b", trace}, c{"c", trace};

    void AddAll()
    {
        provider.AddListener(a);
        // The pointer form is mixed with the reference form on purpose; both must append to the
        // same list.
        provider.AddListener(&b);
        provider.AddListener(c);
    }
    using Trace = std::vector<std::string>;
};

TEST_F(EventProviderTest, CallsInInsertionOrderAndDuplicatesTwice)
{
    AddAll();
    provider.AddListener(a);
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a", "b", "c", "a"}));

    INotify* pa = &a;
    trace.clear();
    // This form takes the pointer by reference and drops one entry: a, b, c, a becomes b, c, a.
    // With false nothing is deleted and pa keeps its value.
    provider.RemoveListener(pa, false); // first entry only
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"b", "c", "a"}));
    EXPECT_EQ(pa, &a);

    provider.AddListener(a);
    // The list is now b, c, a, a, and this form removes both entries for a.
    provider.RemoveListener(&a); // every entry
    trace.clear();
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"b", "c"}));
}

TEST_F(EventProviderTest, SelfRemovalByEitherFormKeepsTheOthers)
{
    // Form 0 removes all entries of the listener and form 1 a single one. Either way the running
    // pass must go on to b, and the second pass must leave self out.
    for (int form = 0; form < 2; ++form) {
        CEventProvider p;
        trace.clear();
        Probe self("self", trace);
        self.action = [&] {
            if (form == 0)
                p.RemoveListener(&self);
            else {
                INotify* me = &self;
                p.RemoveListener(me, false);
            }
        };
        p.AddListener(a);
        p.AddListener(self);
        p.AddListener(b);
        p.Notify();
        p.Notify();
        EXPECT_EQ(trace, (Trace{"a", "self", "b", "a", "b"})) << "form " << form;
    }
}

TEST_F(EventProviderTest, RemovingTheNextListenerSkipsIt)
{
    AddAll();
    // The removed entry is the one the pass would visit next, so the pass has to step on to c
    // rather than follow a stale position.
    a.action = [&] { provider.RemoveListener(&b); };
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a", "c"}));
}

TEST_F(EventProviderTest, ListenerAddedDuringPassRunsInSamePassUnlessAddedByTheLast)
{
    Probe late("late", trace), later("later", trace);
    provider.AddListener(a);
    provider.AddListener(b);
    a.action = [&] {
        provider.AddListener(late);
        a.action = nullptr;
    };
    late.action = [&] {
        provider.AddListener(later);
        late.action = nullptr;
    };
    provider.Notify();
    // "late" was appended while "a" ran and is reached; "later" was appended by the then-last entry, "late".
    EXPECT_EQ(trace, (Trace{"a", "b", "late"}));
    trace.clear();
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a", "b", "late", "later"}));
}

TEST_F(EventProviderTest, NestedPassRestartsSkipsNotifyingAndEndsOuterPass)
{
    AddAll();
    b.action = [&] {
        b.action = nullptr;
        provider.Notify();
    };
    provider.Notify();
    // The nested pass skips "b" (still notifying), calls a and c again, and the outer pass then ends.
    EXPECT_EQ(trace, (Trace{"a", "b", "a", "c"}));
}

TEST_F(EventProviderTest, ReRaisingFromOwnNotifyIsNotRecursive)
{
    provider.AddListener(a);
    int depth = 0;
    a.action = [&] {
        // If the provider called a again from inside its own call, this would fail at the second
        // entry instead of recursing until the stack runs out.
        ASSERT_LT(++depth, 2);
        provider.Notify();
    };
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a"}));
    trace.clear();
    depth = 0;
    provider.Notify(); // the flag was cleared after the first pass
    EXPECT_EQ(trace, (Trace{"a"}));
}

TEST_F(EventProviderTest, RemovingAnOuterPassListenerFromNestedPassKeepsBothValid)
{
    AddAll();
    Probe d("d", trace);
    provider.AddListener(d);
    // a raises a nested pass; inside it, c removes a (the outer pass's current entry) and d.
    a.action = [&] {
        // The nested pass skips a, which is still notifying, and calls b and then c. There c
        // removes the entry the outer pass stands on and the one after it. Both passes end without
        // calling d, leaving b and c for the next notification.
        a.action = nullptr;
        provider.Notify();
    };
    c.action = [&] {
        c.action = nullptr;
        provider.RemoveListener(&a);
        provider.RemoveListener(&d);
    };
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a", "b", "c"}));
    trace.clear();
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"b", "c"}));
}

TEST_F(EventProviderTest, DisabledProviderCallsNobody)
{
    AddAll();
    provider.EnableNotification(false);
    // An event raised while muted is lost, not stored: after enabling, the trace holds a single
    // pass.
    provider.Notify();
    EXPECT_TRUE(trace.empty());
    provider.AddListener(a); // registration still works while muted
    provider.EnableNotification(true);
    provider.Notify();
    EXPECT_EQ(trace, (Trace{"a", "b", "c", "a"}));
}

TEST_F(EventProviderTest, RemoveWithDestroyDeletesEvenWhenAbsentAndIgnoresNull)
{
    int deleted = 0;
    struct Counted : INotify
    {
        explicit Counted(int& count) : n(count) {}
        ~Counted() override { ++n; }
        void Notify() override {}
        int& n;
    };
    INotify* listed = new Counted(deleted);
    INotify* absent = new Counted(deleted);
    provider.AddListener(listed);
    provider.RemoveListener(listed, true);
    // The listener was not registered, but the destroy flag still deletes it and sets the caller's
    // pointer to null, giving two deletions in total.
    provider.RemoveListener(absent, true);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(listed, nullptr);
    EXPECT_EQ(absent, nullptr);
    INotify* none = nullptr;
    provider.RemoveListener(none, true);
    EXPECT_EQ(none, nullptr);
}

TEST_F(EventProviderTest, ChainedProviderSkippedWhileNotifying)
{
    CEventProvider inner;
    inner.AddListener(a);
    // A provider is itself a listener, so it can be registered with another one and passes the
    // event on to its own list.
    provider.AddListener(inner);
    provider.AddListener(b);
    // a re-raises the outer provider: inner is still notifying there and is skipped.
    a.action = [&] {
        a.action = nullptr;
        provider.Notify();
    };
    provider.Notify();
    // The outer pass calls inner, which calls a; the nested pass skips inner and calls b. The
    // outer pass then ends, so b appears once.
    EXPECT_EQ(trace, (Trace{"a", "b"}));
}

struct ArgProbe : TIArgNotify<int>
{
    ArgProbe(std::string probeName, std::vector<std::string>& log) : name(std::move(probeName)), trace(log) {}
    void Notify(int value) override
    {
        // The argument is part of the trace entry, so "a2" means that a was called with 2.
        trace.push_back(name + std::to_string(value));
        if (action)
            action(value);
    }
    std::string name;
    std::vector<std::string>& trace;
    std::function<void(int)> action;
};

TEST(ArgEventProviderTest, PassesArgumentAndSurvivesRemovalAndNesting)
{
    std::vector<std::string> trace;
    TArgEventProvider<int> provider;
    ArgProbe a("a", trace), b("b", trace), c("c", trace);
    provider.AddListener(a);
    provider.AddListener(b);
    provider.AddListener(c);
    // b removes itself and c, and raises a nested event: the outer pass still ends normally.
    b.action = [&](int v) {
        if (v != 1)
            return;
        // c is gone before the nested event starts, and b is skipped there because it is still
        // notifying, so the nested pass adds just a2. b then removes itself, leaving a alone for
        // the last event.
        provider.RemoveListener(&c);
        provider.Notify(2);
        TIArgNotify<int>* self = &b;
        provider.RemoveListener(self, false);
    };
    provider.Notify(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a1", "b1", "a2"}));
    trace.clear();
    provider.Notify(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"a3"}));
}

TEST(MTEventProviderTest, ListenersMayChangeTheListFromInsideANotification)
{
    std::vector<std::string> trace;
    Tessik::System::CMTEventProvider provider;
    Probe a("a", trace), b("b", trace);
    a.action = [&] {
        // RemoveListener waits for a notification running on another thread. Called from inside
        // the notification, on the same thread, it must not wait for itself or the test would
        // hang.
        provider.RemoveListener(&a);
        provider.AddListener(b);
    };
    provider.AddListener(a);
    provider.Notify();
    provider.Notify();
    // b is appended from within the last entry, so only the next pass reaches it.
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
}

} // namespace
