// The modified tracking of the editor on its shared state alone, without a skin widget or a window: which
// changes mark the preset, what its preset-load frames give back, what a state load or an undo step ignores,
// and whom a change tells.
#include "plugin-ui/AudioPluginSkinGUIContext.h"
#include "plugin-ui/AudioPluginSkinGUIModified.h"
#include "plugin/HistoryManager.h"

#include <gtest/gtest.h>

namespace {

namespace Plugin = Tessik::Audio::Plugin;
namespace Core = Tessik::Core;

// pushes counts the undo states handed over, and a test sets applying to make it look as if an
// undo step were under way. Stepping itself does nothing.
class CTrackingHistory : public Tessik::Serialization::IHistoryManager
{
public:
    bool CanStepForward() const override { return false; }
    bool CanStepBack() const override { return false; }
    void StepForward() override {}
    void StepBack() override {}
    void PushState() override { ++pushes; }
    void UpdateCurrentState() override {}
    void Clear() override {}
    bool IsApplyingState() const override { return applying; }
    Core::IEventProvider& GetCanStepForwardChangedEvent() override { return m_forward; }
    Core::IEventProvider& GetCanStepBackChangedEvent() override { return m_back; }
    int pushes = 0;
    bool applying = false;

private:
    Core::CEventProvider m_forward;
    Core::CEventProvider m_back;
};

// One counter type serves three events through separate instances, so a test can tell which event
// was raised and how often.
struct CTrackingEvents : public virtual Core::INotify
{
    void Notify() override { ++count; }
    int count = 0;
};

// Counts only the written states; the interface's other callback is ignored.
struct CTrackingWrites : public virtual Plugin::IStateWriteListener
{
    void OnStateWritten() override { ++written; }
    void OnSkinValuesChanged() override {}
    int written = 0;
};

class ModifiedTrackingTest : public ::testing::Test
{
protected:
    ModifiedTrackingTest()
    {
        context.GetConnections().history = &history;
        context.SetWriteListener(&writes);
        tracking.GetModifiedChangedEvent().AddListener(&modifiedEvents);
        context.GetActionsChangedEvent().AddListener(&actionEvents);
        context.GetChangedEvent().AddListener(&changedEvents);
    }
    // The listeners are taken off while the context and the tracking still exist. After this body
    // the members go in reverse order, the tracking first and the counters later.
    ~ModifiedTrackingTest() override
    {
        tracking.GetModifiedChangedEvent().RemoveListener(&modifiedEvents);
        context.GetActionsChangedEvent().RemoveListener(&actionEvents);
        context.GetChangedEvent().RemoveListener(&changedEvents);
        context.SetWriteListener(nullptr);
    }

    CTrackingHistory history;
    CTrackingWrites writes;
    CTrackingEvents modifiedEvents;
    CTrackingEvents actionEvents;
    CTrackingEvents changedEvents;
    Plugin::CSkinGUIContext context;
    // Declared after the context it is built on, so it is made later and destroyed sooner.
    Plugin::CModifiedTracking tracking{context};
};

TEST_F(ModifiedTrackingTest, OnlyAChangeOfTheFlagTellsItsListenersAndTheStateCopies)
{
    tracking.SetModified(true);
    // The flag is already set, so this call adds nothing: the three counters below stand at 1
    // after two calls.
    tracking.SetModified(true);
    EXPECT_TRUE(tracking.IsModified());
    EXPECT_EQ(tracking.GetModifiedValue(), 1.0);
    EXPECT_EQ(modifiedEvents.count, 1);
    EXPECT_EQ(actionEvents.count, 1);
    EXPECT_EQ(writes.written, 1);

    tracking.SetModified(false);
    EXPECT_FALSE(tracking.IsModified());
    EXPECT_EQ(modifiedEvents.count, 2);
    EXPECT_EQ(actionEvents.count, 2);
    EXPECT_EQ(writes.written, 2);
    // Neither is an edit of the plug-in's state.
    EXPECT_EQ(changedEvents.count, 0);
}

TEST_F(ModifiedTrackingTest, APresetLoadClearsTheFlagOnlyWhenItLoaded)
{
    // A successful load always ends unmodified, and a failed one gives back the flag from before
    // the frame. Modified and failed is therefore the one row that ends modified.
    const struct
    {
        bool before;
        bool loaded;
        bool after;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "modified " << c.before << ", loaded " << c.loaded);
        // Sets the start of the row whatever the previous row left behind.
        tracking.SetModified(c.before);
        tracking.BeginPresetLoad();
        // The load's own undo step holds the preset unmarked; nothing inside the frame counts as an edit.
        EXPECT_FALSE(tracking.IsModified());
        tracking.NotifyStateEdited();
        tracking.GetHostChangeCommand().Execute();
        EXPECT_FALSE(tracking.IsModified());
        tracking.EndPresetLoad(c.loaded);
        EXPECT_EQ(tracking.IsModified(), c.after);
    }
    EXPECT_EQ(changedEvents.count, 0);
}

TEST_F(ModifiedTrackingTest, EditsOutsideTheSkinMarkThePresetUnlessAStateLoadsOrAnUndoStepApplies)
{
    tracking.NotifyStateEdited();
    EXPECT_TRUE(tracking.IsModified());
    EXPECT_EQ(changedEvents.count, 1);

    tracking.SetModified(false);
    // Two reasons to ignore an edit are tried in turn, a state load in progress and an undo step
    // being applied. The load's frame is closed before the second begins, so each is active alone.
    // The event count stays at the 1 from the edit above.
    tracking.BeginStateLoad();
    tracking.NotifyStateEdited();
    tracking.GetMIDISettingChangeCommand().Execute();
    tracking.EndStateLoad();
    history.applying = true;
    tracking.NotifyStateEdited();
    tracking.GetHostChangeCommand().Execute();
    EXPECT_FALSE(tracking.IsModified());
    EXPECT_EQ(changedEvents.count, 1);

    history.applying = false;
    // The same command that was ignored above marks the preset again as soon as the history has
    // finished applying.
    tracking.GetHostChangeCommand().Execute();
    EXPECT_TRUE(tracking.IsModified());
    tracking.SetModified(false);
    tracking.GetMIDISettingChangeCommand().Execute();
    EXPECT_TRUE(tracking.IsModified());
    // A hosted plug-in's or a control's MIDI change reaches the host through the skin's model, not this event.
    EXPECT_EQ(changedEvents.count, 1);
}

TEST_F(ModifiedTrackingTest, UndoStatesGoToTheHistoryExceptWhileItApplies)
{
    tracking.RecordUndoState();
    EXPECT_EQ(history.pushes, 1);
    // Applying a step must not record a further state, so the count stays at 1.
    history.applying = true;
    tracking.RecordUndoState();
    EXPECT_EQ(history.pushes, 1);
    // No window's thread to post to: nothing is recorded later either.
    history.applying = false;
    tracking.PostUndoState();
    EXPECT_EQ(history.pushes, 1);

    // A missing history is allowed: recording then does nothing, and an edit still marks the
    // preset.
    context.GetConnections().history = nullptr;
    tracking.RecordUndoState();
    tracking.NotifyStateEdited();
    EXPECT_TRUE(tracking.IsModified());
}

} // namespace
