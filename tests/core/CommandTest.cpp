/*
 * Checks the small building blocks that call, notify and own other objects. Commands bind a target
 * to a member function and also act as listeners, which is how the enable flag reports its
 * changes. The holder, ownership and reference count tests follow object lifetimes, by a trace of
 * constructor and destructor calls or by a counter that each destructor raises. Targets and
 * counters are locals declared before the objects that refer to them, so they outlive them.
 */
#include "core/Command.h"
#include "core/Enable.h"
#include "core/Holder.h"
#include "core/Ownership.h"
#include "core/RefCountItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik::Core;

namespace {

struct Target
{
    void Run() { ++runs; }
    void Take(int value) { values.push_back(value); }
    void Peek(int value) const { peeked.push_back(value); }
    bool Check(int value) { return value > 0; }
    int runs = 0;
    std::vector<int> values;
    // Mutable so that the const method Peek can still record its calls.
    mutable std::vector<int> peeked;
};

struct Tracked
{
    explicit Tracked(int& counter) : deaths(counter) {}
    ~Tracked() { ++deaths; }
    int& deaths;
};

TEST(CommandTest, CommandsRunTheirTargetsMethod)
{
    Target target;
    ICommand* command = NewCommand(&target, &Target::Run);
    command->Execute();
    // The cast goes sideways from one interface to another, so it needs the object's runtime type
    // and would give null if the command were no listener.
    dynamic_cast<INotify*>(command)->Notify(); // a command is also a listener
    delete command;
    EXPECT_EQ(target.runs, 2);

    TArgCommand<Target, int> take(&target, &Target::Take);
    // Binds -1 to the command, so a caller that knows only the argumentless Execute can run it.
    // Each call passes the same value.
    TArgCommandWrapper<Target, int> wrapper(take, -1);
    wrapper.Execute();
    wrapper.Execute();
    EXPECT_EQ(target.values, (std::vector<int>{-1, -1}));

    TArgReturnCommand<Target, bool, int> check(&target, &Target::Check);
    EXPECT_TRUE(check.Execute(3));
    EXPECT_FALSE(check.Execute(-3));
}

TEST(CommandTest, ArgCommandRunsOnlyWithBothATargetAndAMethod)
{
    Target target;
    TArgCommand<Target, int> noMethod(&target, nullptr);
    noMethod.Execute(5);
    noMethod.Notify(6);
    EXPECT_TRUE(target.values.empty());

    // A call through the null target would be a member call on null, which UBSan stops the test for.
    TArgCommand<Target, int> noTarget(nullptr, &Target::Take);
    noTarget.Execute(5);
    noTarget.Notify(6);

    TArgCommand<Target, int> both(&target, &Target::Take);
    both.Notify(7);
    EXPECT_EQ(target.values, (std::vector<int>{7})) << "the same command with both runs as a listener too";

    const Target& constant = target;
    TConstArgCommand<Target, int> reader(&constant, &Target::Peek);
    reader.Execute(8);
    reader.Notify(9);
    EXPECT_EQ(target.peeked, (std::vector<int>{8, 9}));
}

TEST(EnableTest, NotifiesOnlyWhenTheFlagChanges)
{
    CEnable enable;
    EXPECT_TRUE(enable.IsEnabled());
    Target counter;
    TCommand<Target> listener(&counter, &Target::Run);
    enable.GetEnableChangedEvent().AddListener(listener);
    // The flag starts out true, so this call changes nothing and must stay silent. Of the three
    // calls only the first Enable(false) notifies, which makes one run.
    enable.Enable(true);
    enable.Enable(false);
    enable.Enable(false);
    EXPECT_EQ(counter.runs, 1);
    EXPECT_FALSE(enable.IsEnabled());
    EXPECT_FALSE(CEnable(false).IsEnabled());
    // The listener is destroyed before enable, being declared after it, so it is removed first and
    // the event never holds a dangling pointer.
    enable.GetEnableChangedEvent().RemoveListener(&listener);
}

TEST(HolderTest, TheHeldObjectIsBuiltBeforeTheBasesAfterItAndOutlivesThem)
{
    using Trace = std::vector<std::string>;
    struct Held
    {
        explicit Held(Trace& trace) : t(trace) { t.push_back("held+"); }
        ~Held() { t.push_back("held-"); }
        Trace& t;
    };
    struct Base
    {
        explicit Base(Held& held) : t(held.t) { t.push_back("base+"); }
        ~Base() { t.push_back("base-"); }
        Trace& t;
    };
    // Bases are built in the order they are listed, not in the order of the initializer list.
    // THolder must stay first, or Base would receive a reference to an object that does not exist
    // yet.
    struct Widget : THolder<Held>, Base
    {
        explicit Widget(Trace& trace) : THolder<Held>(trace), Base(GetHeldObject()) {}
    };
    Trace trace;
    {
        Widget widget(trace);
    }
    EXPECT_EQ(trace, (Trace{"held+", "base+", "base-", "held-"}));
}

TEST(OwnershipTest, DeletesOnlyWhatItOwns)
{
    int deaths = 0;
    Tracked* first = new Tracked(deaths);
    {
        TOwnership<Tracked> holder(first, true);
        holder.Set(first, false); // same object: only the flag changes
        EXPECT_EQ(deaths, 0);
    }
    // The flag was cleared before the holder died, so first is still alive and can be handed to
    // the next holder.
    EXPECT_EQ(deaths, 0);
    {
        TOwnership<Tracked> holder(first, true);
        holder.Set(new Tracked(deaths), true); // another object: the first is deleted
        EXPECT_EQ(deaths, 1);
        IVoid& erased = holder;
        EXPECT_NE(erased.Get(), nullptr);
    }
    // One death for the replaced object and one for its successor, which the holder deleted at the
    // end of its scope.
    EXPECT_EQ(deaths, 2);
}

TEST(RefCountItemTest, LastReleaseDeletesTheObject)
{
    int deaths = 0;
    auto* item = new MTRefCountItem<const Tracked&, Tracked>(new Tracked(deaths));
    {
        RefCountItemPtr<const Tracked&> a(item); // takes the creator's reference
        RefCountItemPtr<const Tracked&> b(a);
        // The new item already counts its creator's reference. a takes that one over without
        // adding to it, and copying to b makes 2.
        EXPECT_EQ(a.Get()->GetRefCount(), 2);
        b.Set(b.Get()); // setting the held item is safe
        EXPECT_EQ(a.Get()->GetRefCount(), 2);
        b.Clear();
        EXPECT_EQ(a.Get()->GetRefCount(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

} // namespace
