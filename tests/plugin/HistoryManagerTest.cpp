/*
 * Checks undo and redo over a target that serialises itself. PushState records the target's
 * current state, and StepBack and StepForward write a neighbouring one back through DeSerialize,
 * either as a whole or as the difference alone. The target notes how it was restored, and three
 * listeners count the events, so tests can check values, stream kind and notifications together.
 */
#include "plugin/HistoryManager.h"

#include "core/Command.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik::Serialization;

namespace {

// The target: a few values, and what it saw while restoring.
struct CTarget : ISerializable
{
    int a = 0;
    int b = 0;
    std::string name = "n";
    CIncrementalHistoryManager* history = nullptr;
    bool sawApplying = false;
    bool lastIncremental = false;
    std::string lastContext;

    bool Serialize(IWriteDataStream& s) const override
    {
        return s.WriteInt("a", a) && s.WriteInt("b", b) && s.WriteString("name", name.c_str());
    }
    bool DeSerialize(IReadDataStream& s) override
    {
        // Asked during the restore, because the flag is false again once the step returns.
        sawApplying = history != nullptr && history->IsApplyingState();
        lastIncremental = s.IsIncremental();
        // A stream may come without attributes, and an attribute may be missing; both end up as an
        // empty context.
        const char* context = s.GetAttributes() ? s.GetAttributes()->GetValue("ApplicativeContext") : nullptr;
        lastContext = context != nullptr ? context : "";
        // The results are ignored on purpose: a difference omits unchanged entries, and a failed
        // read then leaves the member at its present, correct value.
        s.ReadInt("a", &a);
        s.ReadInt("b", &b);
        char* text = nullptr;
        if (s.ReadString("name", text)) {
            name = text;
            // The stream allocated the text for the caller, so it is released after the copy.
            delete[] text;
        }
        return true;
    }
};

struct CHistoryCounter : Tessik::Core::INotify
{
    int count = 0;
    void Notify() override { ++count; }
};

struct HistoryManager : ::testing::Test
{
    // The counters outlive the history, whose destruction still notifies them.
    CHistoryCounter undo, redo, pushed;
    // Declared before history, which holds its address, and therefore destroyed after it.
    CTarget target;
    CIncrementalHistoryManager history{&target};
    void SetUp() override
    {
        target.history = &history;
        history.SetApplyDifferences(true);
        history.GetCanStepBackChangedEvent().AddListener(undo);
        history.GetCanStepForwardChangedEvent().AddListener(redo);
        history.GetStatePushedEvent().AddListener(pushed);
    }
    void Push(int a)
    {
        target.a = a;
        history.PushState();
    }
};

} // namespace

TEST_F(HistoryManager, UndoAndRedoRestoreNeighbouringSteps)
{
    Push(1);
    // One recorded state is just the present one; going back needs a second.
    EXPECT_FALSE(history.CanStepBack());
    // Changes together with a in the second step, so a single undo has to restore both.
    target.b = 7;
    Push(2);
    EXPECT_TRUE(history.CanStepBack());
    EXPECT_EQ(1, undo.count);

    history.StepBack();
    EXPECT_EQ(1, target.a);
    EXPECT_EQ(0, target.b);
    EXPECT_TRUE(target.sawApplying);
    EXPECT_FALSE(history.IsApplyingState());
    EXPECT_TRUE(target.lastIncremental) << "the unchanged name is left out of the difference";
    EXPECT_EQ("Undo", target.lastContext);
    EXPECT_TRUE(history.CanStepForward());
    // The event fires when the answer changes: once when undo became possible, again now that the
    // first step is reached, and a third time after the redo.
    EXPECT_EQ(2, undo.count);
    EXPECT_EQ(1, redo.count);

    history.StepForward();
    EXPECT_EQ(2, target.a);
    EXPECT_EQ(7, target.b);
    EXPECT_FALSE(history.CanStepForward());
    EXPECT_EQ(2, redo.count);
    EXPECT_EQ(3, undo.count);
}

TEST_F(HistoryManager, PushAfterUndoDropsTheRedoBranch)
{
    Push(1);
    Push(2);
    Push(3);
    history.StepBack();
    history.StepBack();
    redo.count = 0;
    // The history was 1, 2, 3 and stood at 1. Pushing 4 discards 2 and 3, leaving 1 and 4, and
    // redo ceases to be possible, which is reported once.
    Push(4);
    EXPECT_FALSE(history.CanStepForward());
    EXPECT_EQ(2, history.GetCount());
    EXPECT_EQ(1, redo.count);
    history.StepBack();
    EXPECT_EQ(1, target.a);
}

TEST_F(HistoryManager, AnUnchangedStateRecordsNothing)
{
    Push(1);
    Push(1);
    EXPECT_EQ(1, history.GetCount());
    EXPECT_EQ(1, pushed.count);
}

TEST_F(HistoryManager, DepthLimitDropsTheOldestStep)
{
    struct Case
    {
        int depth;
        int pushes;
        int kept;
        int oldest;
    };
    // Depth 2 with pushes 1, 2, 3 keeps 2 and 3, so the oldest is 2. Exactly 128 pushes still fit
    // into a depth of 128, and one more drops the first. A depth of zero records nothing.
    for (const Case c : {Case{2, 3, 2, 2}, Case{128, 129, 128, 2}, Case{128, 128, 128, 1}, Case{0, 5, 0, 0}}) {
        CTarget t;
        CIncrementalHistoryManager h(&t);
        h.SetApplyDifferences(true);
        h.SetMaxDepth(c.depth);
        for (int i = 1; i <= c.pushes; ++i) {
            t.a = i;
            h.PushState();
        }
        EXPECT_EQ(c.kept, h.GetCount()) << c.depth;
        // Walks to the far end, where the target shows the oldest state that was kept.
        while (h.CanStepBack())
            h.StepBack();
        if (c.kept > 0)
            EXPECT_EQ(c.oldest, t.a) << c.depth;
        else
            EXPECT_FALSE(h.CanStepBack());
    }
}

TEST_F(HistoryManager, WholeSnapshotsWithoutDifferences)
{
    history.SetApplyDifferences(false);
    Push(1);
    Push(2);
    history.StepBack();
    EXPECT_FALSE(target.lastIncremental);
    EXPECT_EQ(1, target.a);
}

TEST_F(HistoryManager, UpdateCurrentStateRewritesTheStepWithoutEvents)
{
    history.UpdateCurrentState();
    EXPECT_EQ(1, history.GetCount()) << "an empty history records the first step";
    Push(1);
    Push(2);
    history.StepBack();
    const int events = undo.count + redo.count + pushed.count;
    target.b = 5;
    // The steps are a = 0, 1, 2 and the history stands at 1. Rewriting it with b = 5 must keep the
    // step after it reachable, so the test goes forward to 2 and back again to find the 5.
    history.UpdateCurrentState();
    EXPECT_EQ(events, undo.count + redo.count + pushed.count);
    EXPECT_TRUE(history.CanStepForward());
    history.StepForward();
    EXPECT_EQ(2, target.a);
    history.StepBack();
    EXPECT_EQ(1, target.a);
    EXPECT_EQ(5, target.b);
}

TEST_F(HistoryManager, ClearReportsWhatWasPossible)
{
    Push(1);
    Push(2);
    history.StepBack();
    // At the first of two steps, redo was possible and undo was not. Clear therefore announces the
    // loss of redo alone.
    undo.count = redo.count = 0;
    history.Clear();
    EXPECT_EQ(1, redo.count);
    EXPECT_EQ(0, undo.count);
    EXPECT_FALSE(history.CanStepBack());
    EXPECT_FALSE(history.CanStepForward());
}

TEST(HistoryManagerWithoutTarget, DoesNothing)
{
    // With no target there is nothing to record or restore, so each call must return without
    // effect.
    CIncrementalHistoryManager history(nullptr);
    history.PushState();
    history.UpdateCurrentState();
    history.StepBack();
    EXPECT_EQ(0, history.GetCount());
}
