/*
 * Checks how an action trigger turns events into runs of its action. The first tests drive a
 * trigger built by hand, with an event, a posting queue and a capture counter that the test
 * controls directly. The later ones load ACTION_TRIGGER elements from model text and fire them
 * with timer ticks, which brings in conditions, scripts and the messages logged for bad
 * attributes. In between, an event mux is checked for forwarding two sources to one listener until
 * it is destroyed.
 */
#include "tests/skin/model/ActionFixture.h"

#include "datamodel/CaptureObjectIds.h"
#include "skin/model/ActionTrigger.h"
#include "skin/model/EventProviderMux.h"

namespace Tessik::AppEngine::ActionTesting {

using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureParam;

class ActionTriggerUnitTest : public ::testing::Test
{
protected:
    ActionTriggerUnitTest() : action(&counter, false), trigger(&invoker, &capture)
    {
        trigger.SetAction(&action);
        trigger.ConnectEvent(&event);
    }

    CCounter counter;
    CAction action;
    CQueueInvoker invoker;
    CCountingCapture capture;
    Core::CEventProvider event;
    // Declared last so that it is destroyed first, while the action, invoker, capture and event it
    // points to still exist.
    CActionTrigger trigger;
};

TEST_F(ActionTriggerUnitTest, FiringsWhilePausedRunOnceOnResume)
{
    trigger.Pause(true);
    for (int i = 0; i < 3; ++i)
        event.Notify();
    EXPECT_EQ(counter.runs, 0);
    trigger.Pause(false);
    EXPECT_EQ(counter.runs, 1);
    // The first resume used up the one pending run that the three firings left behind, so this one
    // adds nothing.
    trigger.Pause(false);
    EXPECT_EQ(counter.runs, 1);
}

TEST_F(ActionTriggerUnitTest, AsynchronousRunHoldsTheUserCaptureUntilItRan)
{
    trigger.SetAsynchronous(true);
    capture.BeginCapture();
    event.Notify();
    EXPECT_EQ(counter.runs, 0);
    // One level is the capture the test opened itself, the other belongs to the posted run.
    EXPECT_EQ(capture.depth, 2);
    invoker.RunAll();
    EXPECT_EQ(counter.runs, 1);
    EXPECT_EQ(capture.depth, 1);

    // When the invoker refuses the call, the trigger must give its capture back at once: the depth
    // returns to 1, and the action is not run directly instead.
    invoker.accepting = false;
    event.Notify();
    EXPECT_EQ(counter.runs, 1);
    EXPECT_EQ(capture.depth, 1);
}

TEST_F(ActionTriggerUnitTest, DisconnectLeavesTheEventAndEndsOpenCaptures)
{
    trigger.SetAsynchronous(true);
    capture.BeginCapture();
    event.Notify();
    event.Notify();
    // The test's own capture plus one for each of the two posted runs.
    EXPECT_EQ(capture.depth, 3);
    trigger.Disconnect();
    EXPECT_EQ(capture.depth, 1);
    // The two posted calls are still in the queue; after the disconnect they neither run the
    // action nor end a capture a second time.
    invoker.RunAll();
    EXPECT_EQ(counter.runs, 0);
    EXPECT_EQ(capture.depth, 1);
    event.Notify();
    EXPECT_EQ(invoker.Pending(), 0);
}

TEST_F(ActionTriggerUnitTest, ARunPostedBeforeTheTriggerWentDoesNothing)
{
    // Lives outside the block so that the posted call outlasts the trigger that posted it.
    CQueueInvoker later;
    {
        CActionTrigger gone(&later, nullptr);
        gone.SetAction(&action);
        gone.SetAsynchronous(true);
        gone.Execute();
        EXPECT_EQ(later.Pending(), 1);
    }
    later.RunAll();
    EXPECT_EQ(counter.runs, 0);
}

TEST_F(ActionTriggerUnitTest, ReconnectingListensToTheNewEventOnly)
{
    Core::CEventProvider other;
    trigger.ConnectEvent(&other);
    event.Notify();
    other.Notify();
    // If the first connection were kept beside the second, the two notifications would give 2
    // runs.
    EXPECT_EQ(counter.runs, 1);
}

TEST(EventProviderMuxTest, FiresForEitherSourceUntilDestroyed)
{
    Core::CEventProvider first;
    Core::CEventProvider second;
    CCounter counter;
    Core::TCommand<CCounter> listener(&counter, &CCounter::Execute);
    {
        CoreUtilities::CEventProviderMux mux(first, second);
        mux.AddListener(listener);
        first.Notify();
        second.Notify();
        EXPECT_EQ(counter.runs, 2);
    }
    // Both sources outlive the mux, so a listener left registered on either would raise the count
    // above 2.
    first.Notify();
    second.Notify();
    EXPECT_EQ(counter.runs, 2);
}

class ActionTriggerTest : public ActionModelFixture
{
protected:
    ActionTriggerTest()
    {
        probe = new CProbeActionFactory();
        factory.AddCustomActionFactory("Probe", probe, true);
        gate = new CCaptureParam();
        // Lets the parameter take the value 1, which later makes the condition hold.
        gate->GetWritableInfo().SetMax(1);
        model.ExposeParam("gate", gate, nullptr, 1);
    }

    CProbeActionFactory* probe;
    CCaptureParam* gate;
    CFakeScriptEngineFactory scripts;
};

TEST_F(ActionTriggerTest, EveryListedEventRunsTheActionWhileTheSharedConditionHolds)
{
    // The list in event_ids takes precedence over event_id: "none" names no object here, and
    // looking it up would fail the load. One tick fires both timers, hence two runs once the gate
    // is 1.
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t1"/><TIMER id="t2"/>
                              <ACTION id="go" type="Probe" target_id="gate"/>
                              <ACTION_TRIGGER action_id="go" event_ids="t1.elapsed;t2.elapsed" event_id="none"
                                              condition_formula="gate"/>)")));
    timers.Tick();
    EXPECT_EQ(probe->runs, 0);
    gate->SetValue(1);
    timers.Tick();
    EXPECT_EQ(probe->runs, 2);
}

TEST_F(ActionTriggerTest, FiringDuringTheBuildRunsOnceTheModelIsEnabled)
{
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t"/><ACTION id="go" type="Probe" target_id="gate"/>
                              <ACTION_TRIGGER action_id="go" event_id="t.elapsed"/>)")));
    model.Enable(false);
    timers.Tick();
    timers.Tick();
    EXPECT_EQ(probe->runs, 0);
    model.Enable(true);
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(ActionTriggerTest, AsynchronousTriggerRunsThroughTheModelsInvoker)
{
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t"/><ACTION id="go" type="Probe" target_id="gate"/>
                              <ACTION_TRIGGER action_id="go" event_id="t.elapsed" async="1"/>)")));
    timers.Tick();
    EXPECT_EQ(probe->runs, 0);
    invoker.RunAll();
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(ActionTriggerTest, ScriptTriggerRunsItsScript)
{
    // Must come before the load; without an engine the script is passed over, as the next test
    // shows.
    factory.SetScriptEngineFactory(&scripts);
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t"/><ACTION_TRIGGER script="Tick();" event_id="t.elapsed"/>)")));
    timers.Tick();
    ASSERT_NE(scripts.engine, nullptr);
    EXPECT_EQ(scripts.engine->runs, (std::vector<std::string>{"Tick();"}));
    EXPECT_EQ(scripts.engine->requests[0].ownerId, "");
}

TEST_F(ActionTriggerTest, ScriptTriggerWithoutEngineFallsBackToTheAction)
{
    ASSERT_TRUE(Load(Model(R"(<TIMER id="t"/><ACTION id="go" type="Probe" target_id="gate"/>
                              <ACTION_TRIGGER script="Tick();" action_id="go" event_id="t.elapsed"/>)")));
    EXPECT_TRUE(Logged("no script engine available, cannot use script actions."));
    timers.Tick();
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(ActionTriggerTest, InvalidConditionFailsButTheTriggerStillRuns)
{
    EXPECT_FALSE(Load(Model(R"(<TIMER id="t"/><ACTION id="go" type="Probe" target_id="gate"/>
                               <ACTION_TRIGGER action_id="go" event_id="t.elapsed" condition_formula="1+"/>)"),
                      false));
    EXPECT_TRUE(Logged("Cannot create action trigger, invalid condition formula."));
    timers.Tick();
    EXPECT_EQ(probe->runs, 1);
}

TEST_F(ActionTriggerTest, Failures)
{
    // The text at the end supplies the timer and the action that the elements refer to. "gate"
    // does exist, but as a parameter, so it fails on its type and not on the lookup.
    ExpectFailures(
        {
            {R"(<ACTION_TRIGGER event_id="t.elapsed"/>)",
             "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
            {R"(<ACTION_TRIGGER action_id="go" event_ids=""/>)",
             "Cannot create action trigger: 'event_id' field is empty."},
            {R"(<ACTION_TRIGGER action_id="gate" event_id="t.elapsed"/>)",
             "gate: Unknown action identifier (wrong object type)."},
            {R"(<ACTION_TRIGGER action_id="go" event_id="missing"/>)",
             "missing: Unknown identifier (object does not exist)."},
        },
        R"(<TIMER id="t"/><ACTION id="go" type="Probe" target_id="t.elapsed"/>)");
}

} // namespace Tessik::AppEngine::ActionTesting
