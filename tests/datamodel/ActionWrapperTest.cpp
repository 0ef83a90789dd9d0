/*
 * Checks the wrappers that present an owner's member functions as an action: TActionWrapper calls
 * them at once, TConstAsyncActionWrapper through an invoker's queue. COwner supplies the method to
 * run and, where a test passes them, the getter, setter and event behind the enabled state.
 * CQueueInvoker keeps queued runs until RunAll, so the state between Execute and the real run can
 * be inspected. CCountingCapture shows how many gesture levels are open, which the async wrapper
 * raises for its queued runs. The last two tests cover the plain commands that queue a call or
 * carry an argument.
 */
#include "datamodel/ActionWrapper.h"
#include "core/AsyncCommand.h"
#include "core/CStringUtils.h"

#include "QueueInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessik;
using DataModel::Objects::TActionWrapper;
using DataModel::Objects::TConstAsyncActionWrapper;

namespace {

struct CCounter : Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

class COwner
{
public:
    void Run() { ++runs; }
    bool IsOn() const { return on; }
    // Fires even when the value stays the same. The value is stored first, so a listener that asks
    // IsOn gets the new one.
    void SetOn(bool value)
    {
        on = value;
        if (firesOnSet)
            changed.Notify();
    }
    Core::IEventProvider& GetChangedEvent() { return changed; }

    int runs = 0;
    bool on = true;
    bool firesOnSet = true;
    Core::CEventProvider changed;
};

// The skin's counting capture: begins when the count leaves 0, ends when it returns to 0.
class CCountingCapture : public Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() const override { return begin; }
    Core::IEventProvider& GetEndCaptureEvent() const override { return end; }
    bool IsCaptured() const override { return count > 0; }
    // Levels nest: going from 0 to 1 fires begin, while going from 1 to 2 is silent.
    void BeginCapture() override
    {
        if (++count == 1)
            begin.Notify();
    }
    void EndCapture() override
    {
        // At 0 the first condition stops the decrement, so an unmatched end neither makes the
        // count negative nor fires. From 2 to 1 is silent and from 1 to 0 fires end.
        if (count > 0 && --count == 0)
            end.Notify();
    }

    int count = 0;
    // Mutable because the const getters hand out non-const references to these events.
    mutable Core::CEventProvider begin, end;
};

} // namespace

TEST(ActionWrapper, EnabledStateWithoutGetterIsTheWrappersOwn)
{
    COwner owner;
    TActionWrapper<COwner> action(&owner, &COwner::Run);
    CCounter enableChanged;
    action.GetEnableChangedEvent().AddListener(enableChanged);
    EXPECT_TRUE(action.IsEnabled());
    action.Enable(false);
    action.Enable(false);
    EXPECT_FALSE(action.IsEnabled());
    // The second Enable(false) equals the stored state, so only the first one notifies.
    EXPECT_EQ(enableChanged.count, 1);
}

TEST(ActionWrapper, GetterIsAskedEachTimeAndEnableComparesWithTheLastAnswer)
{
    COwner owner;
    TActionWrapper<COwner> action(&owner, &COwner::Run, &COwner::IsOn);
    CCounter enableChanged;
    action.GetEnableChangedEvent().AddListener(enableChanged);
    // Written directly, without the owner's event, so the wrapper can learn of it only by calling
    // the getter. IsEnabled does that and remembers false, which makes the following Enable(false)
    // no change.
    owner.on = false;
    EXPECT_FALSE(action.IsEnabled());
    action.Enable(false);
    EXPECT_EQ(enableChanged.count, 0) << "equal to the value last read";
    owner.on = true;
    EXPECT_TRUE(action.IsEnabled());
}

TEST(ActionWrapper, SetterWithOwnerEventNotifiesOnlyThroughTheOwner)
{
    COwner owner;
    CCounter enableChanged;
    {
        TActionWrapper<COwner> action(&owner, &COwner::Run, &COwner::IsOn, &COwner::GetChangedEvent, &COwner::SetOn);
        action.GetEnableChangedEvent().AddListener(enableChanged);
        // The notice takes a detour: Enable calls SetOn, SetOn fires the owner's event, and the
        // wrapper relays it. The count of 1 shows that the wrapper adds no notice of its own.
        action.Enable(false);
        EXPECT_FALSE(owner.on);
        EXPECT_EQ(enableChanged.count, 1);

        owner.firesOnSet = false;
        action.Enable(true);
        EXPECT_TRUE(owner.on);
        EXPECT_EQ(enableChanged.count, 1) << "an owner that does not fire leaves the wrapper silent";

        owner.changed.Notify();
        EXPECT_EQ(enableChanged.count, 2) << "changes made by the owner itself reach the wrapper's listeners";
    }
    owner.changed.Notify();
    EXPECT_EQ(enableChanged.count, 2) << "the destroyed wrapper left the owner's event";

    // A setter without the owner's event: the wrapper notifies by itself.
    TActionWrapper<COwner> action(&owner, &COwner::Run, nullptr, nullptr, &COwner::SetOn);
    CCounter own;
    action.GetEnableChangedEvent().AddListener(own);
    action.Enable(false);
    EXPECT_FALSE(owner.on);
    // SetOn fires the owner's event here too, but this wrapper was not given that event, so the
    // one notice is its own.
    EXPECT_EQ(own.count, 1);
}

TEST(ActionWrapper, ExecuteRunsWhenDisabledAndNestsWithoutExtraEvents)
{
    struct CReentrant
    {
        void Run()
        {
            ++runs;
            executingInside = action->IsExecuting();
            if (runs == 1)
                action->Execute();
        }
        int runs = 0;
        bool executingInside = false;
        TActionWrapper<CReentrant>* action = nullptr;
    } owner;
    TActionWrapper<CReentrant> action(&owner, &CReentrant::Run);
    // Owner and wrapper need each other's address, so this pointer is filled in once both exist.
    // It must happen before the first Execute, because Run uses it unchecked.
    owner.action = &action;
    CCounter executing;
    action.GetExecutingChangedEvent().AddListener(executing);
    action.Enable(false);
    // The disabled flag does not stop this wrapper, unlike CAction: the call runs, and the run
    // inside it makes the total 2.
    action.Execute();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_TRUE(owner.executingInside);
    EXPECT_FALSE(action.IsExecuting());
    // One event for the start of the outer run and one for its end; the nested run happens while
    // the state is already executing and adds none.
    EXPECT_EQ(executing.count, 2);
}

TEST(ConstAsyncActionWrapper, RunsFromTheQueueAndReportsExecutingUntilTheLastRun)
{
    CQueueInvoker invoker;
    COwner owner;
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run);
    CCounter executing;
    action.GetExecutingChangedEvent().AddListener(executing);
    EXPECT_TRUE(action.IsEnabled());

    action.Execute();
    action.Execute();
    EXPECT_EQ(owner.runs, 0);
    EXPECT_TRUE(action.IsExecuting());
    EXPECT_EQ(invoker.Pending(), 2);
    // Both queued runs count as one execution. The first Execute fires the start, the second is
    // silent, and the end comes only when RunAll has finished the last run.
    EXPECT_EQ(executing.count, 1);

    invoker.RunAll();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_FALSE(action.IsExecuting());
    EXPECT_EQ(executing.count, 2);
}

TEST(ConstAsyncActionWrapper, EnabledStateFollowsTheOwnerEvent)
{
    CQueueInvoker invoker;
    COwner owner;
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, &COwner::IsOn, &COwner::GetChangedEvent);
    CCounter enableChanged;
    action.GetEnableChangedEvent().AddListener(enableChanged);
    // SetOn fires the owner's event, which the wrapper relays; the getter then answers false.
    owner.SetOn(false);
    EXPECT_FALSE(action.IsEnabled());
    EXPECT_EQ(enableChanged.count, 1);
}

TEST(ConstAsyncActionWrapper, HoldsOneGestureLevelPerQueuedRun)
{
    CQueueInvoker invoker;
    COwner owner;
    CCountingCapture capture;
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, nullptr, nullptr, &capture);

    // With the count at 0 the wrapper takes no level, so after the run there is none to give back.
    action.Execute();
    invoker.RunAll();
    EXPECT_EQ(capture.count, 0) << "no gesture in progress: the capture is left alone";

    CCounter ended;
    capture.end.AddListener(ended);
    capture.BeginCapture();
    action.Execute();
    action.Execute();
    // One level from the test plus one for each of the two queued runs. The test's EndCapture
    // leaves 2, and RunAll brings them to 0, where end fires once.
    EXPECT_EQ(capture.count, 3);
    capture.EndCapture();
    EXPECT_EQ(ended.count, 0) << "the queued runs keep the gesture open";
    invoker.RunAll();
    EXPECT_EQ(capture.count, 0);
    EXPECT_EQ(ended.count, 1);
}

TEST(ConstAsyncActionWrapper, QueuedRunsOfADeletedWrapperDoNothingAndItsLevelsAreClosed)
{
    CQueueInvoker invoker;
    COwner owner;
    CCountingCapture capture;
    capture.BeginCapture();
    auto action =
        std::make_unique<TConstAsyncActionWrapper<COwner>>(&invoker, &owner, &COwner::Run, nullptr, nullptr, &capture);
    action->Execute();
    action->Execute();
    // The count goes from 3 to 2, so from here only the wrapper's own levels keep the gesture
    // open. Deleting the wrapper must close both, as its queued runs will no longer do so.
    capture.EndCapture();
    EXPECT_TRUE(capture.IsCaptured());
    action.reset();
    EXPECT_FALSE(capture.IsCaptured()) << "levels still held are closed";
    // The queue still holds both entries after the wrapper is gone, so each must notice that
    // before it touches the wrapper or calls the owner.
    invoker.RunAll();
    EXPECT_EQ(owner.runs, 0);
    EXPECT_EQ(capture.count, 0);
}

TEST(ConstAsyncActionWrapper, ARunThatDeletesItsWrapperIsSafe)
{
    struct CSelfDeleting
    {
        // Destroys the wrapper in the middle of its own call, so the wrapper must not use its
        // members once Run returns.
        void Run() { action.reset(); }
        std::unique_ptr<TConstAsyncActionWrapper<CSelfDeleting>> action;
    } owner;
    CQueueInvoker invoker;
    owner.action = std::make_unique<TConstAsyncActionWrapper<CSelfDeleting>>(&invoker, &owner, &CSelfDeleting::Run);
    owner.action->Execute();
    // The second run is still queued when the first deletes the wrapper, so RunAll also covers an
    // entry left without one.
    owner.action->Execute();
    invoker.RunAll();
    EXPECT_EQ(owner.action, nullptr);
}

TEST(ConstAsyncActionWrapper, ARefusedRunEndsTheExecutionWithoutRunning)
{
    CQueueInvoker invoker;
    invoker.accepting = false;
    COwner owner;
    CCountingCapture capture;
    capture.BeginCapture();
    TConstAsyncActionWrapper<COwner> action(&invoker, &owner, &COwner::Run, nullptr, nullptr, &capture);
    CCounter executing;
    action.GetExecutingChangedEvent().AddListener(executing);
    action.Execute();
    EXPECT_FALSE(action.IsExecuting());
    // Start and end are both reported within the Execute call, since a refused run will never come
    // back to end the execution. The capture is left with just the test's own level.
    EXPECT_EQ(executing.count, 2);
    EXPECT_EQ(capture.count, 1);
    EXPECT_EQ(owner.runs, 0);
}

TEST(AsyncCommand, QueuesTheInnerCommandWithoutHandingItOver)
{
    CQueueInvoker invoker;
    COwner owner;
    System::TAsyncCommand<COwner> command(&owner, &COwner::Run, &invoker);
    command.Execute();
    // Two runs from one command show that the first does not use up or free the inner command.
    command.Execute();
    EXPECT_EQ(owner.runs, 0);
    invoker.RunAll();
    EXPECT_EQ(owner.runs, 2);
}

TEST(ArgCommandWrapper, RunsWithItsArgumentAndFreesOnlyAnOwnedOne)
{
    struct CTarget
    {
        void Take(const char* text) { last = text; }
        void TakeObject(COwner* object) { ++object->runs; }
        // A std::string copy, so the text can still be compared after the wrapper has freed its
        // argument.
        std::string last;
    } target;

    // The wrapper takes this text over through the true flag, so the test must not free it.
    char* owned = Core::StrDuplicate("owned");
    std::unique_ptr<Core::ICommand> first(Core::NewArgCommandWrapper(&target, &CTarget::Take, owned, true));
    first->Execute();
    EXPECT_EQ(target.last, "owned");
    first.reset(); // the sanitizer reports the text if it stayed

    // An array on the stack, so it is passed with false; freeing it would be undefined behaviour.
    const char borrowed[] = "borrowed";
    std::unique_ptr<Core::ICommand> second(Core::NewArgCommandWrapper(&target, &CTarget::Take, borrowed, false));
    second->Execute();
    second.reset();
    EXPECT_EQ(target.last, "borrowed");

    auto* object = new COwner;
    std::unique_ptr<Core::ICommand> third(Core::NewArgCommandWrapper(&target, &CTarget::TakeObject, object, true));
    third->Execute();
    // Has to be read before the reset below, which deletes the object along with its wrapper.
    EXPECT_EQ(object->runs, 1);
    third.reset();
}
