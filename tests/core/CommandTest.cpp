#include "core/Command.h"
#include "core/Ownership.h"
#include "core/RefCountItem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik::Core;

namespace {

struct Target
{
    void Run() { ++runs; }
    void Take(int value) { values.push_back(value); }
    bool Check(int value) { return value > 0; }
    int runs = 0;
    std::vector<int> values;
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
    dynamic_cast<INotify*>(command)->Notify(); // a command is also a listener
    delete command;
    EXPECT_EQ(target.runs, 2);

    TArgCommand<Target, int> take(&target, &Target::Take);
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
    EXPECT_EQ(deaths, 0);
    {
        TOwnership<Tracked> holder(first, true);
        holder.Set(new Tracked(deaths), true); // another object: the first is deleted
        EXPECT_EQ(deaths, 1);
        IVoid& erased = holder;
        EXPECT_NE(erased.Get(), nullptr);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(RefCountItemTest, LastReleaseDeletesTheObject)
{
    int deaths = 0;
    auto* item = new MTRefCountItem<const Tracked&, Tracked>(new Tracked(deaths));
    {
        RefCountItemPtr<const Tracked&> a(item); // takes the creator's reference
        RefCountItemPtr<const Tracked&> b(a);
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
