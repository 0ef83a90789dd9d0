/*
 * Tests selectors, which stand in for one object out of a list of targets picked by index. Reads,
 * writes, gestures and the description go to the selected target, and its events are relayed under
 * the selector's own. CEventLog turns these events into letters in one string, so a test can
 * compare their order as well as their number. Indexes run from -1 to the number of targets, and
 * at both ends nothing is selected. The targets are held by pointer and must outlive the selector.
 */
#include "datamodel/CaptureObjectSelector.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/NamedObjectsFactoryAggregate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using namespace Tessik;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureString;
using DataModel::Objects::CConstParamSelector;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamSelector;
using DataModel::Objects::CStringSelector;
using DataModel::Objects::IConstParamInfo;

namespace {

// Records the order of the selector's notifications.
struct CEventLog
{
    // Each entry writes its own letter into the shared text, which keeps the order across separate
    // events.
    struct CEntry : Core::INotify
    {
        CEntry(CEventLog* owner, char t) : log(owner), tag(t) {}
        CEventLog* log;
        char tag;
        void Notify() override { log->text += tag; }
    };
    std::string text;
    // The entries point back to this log, so a copied log would have entries that still write into
    // the first one.
    CEntry value{this, 'v'}, begin{this, 'b'}, end{this, 'e'};

    template <class S>
    void Listen(S& selector)
    {
        selector.GetValueChangedEvent().AddListener(value);
        selector.GetBeginCaptureEvent().AddListener(begin);
        selector.GetEndCaptureEvent().AddListener(end);
    }
    // Empties the log as it returns it, so each check covers only what happened since the previous
    // one.
    std::string Take() { return std::exchange(text, std::string()); }
};

struct CParams
{
    CCaptureParam params[3];
    CParams()
    {
        for (int i = 0; i < 3; ++i) {
            // The range 0..100 is set before the value, as values are held to it. The three end up
            // as p0 to p2 with 10, 20 and 30.
            params[i].GetWritableInfo().CopyFrom(CParamInfo(2, 0, 100, 0, ("p" + std::to_string(i)).c_str()));
            params[i].SetValue(10.0 * (i + 1));
        }
    }
};

} // namespace

TEST(CaptureObjectSelector, IndexIsLimitedAndAnUnchangedIndexSendsNothing)
{
    CEventLog log; // outlives the selector, which notifies when it goes
    CParams targets;
    CParamSelector selector;
    for (auto& p : targets.params)
        selector.AddTarget(&p);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    log.Listen(selector);

    selector.SetSelectedIndex(1);
    EXPECT_EQ(selector.GetValue(), 20);
    EXPECT_STREQ(selector.GetInfo().GetName(), "p1");
    selector.SetSelectedIndex(5);
    // An index that is too high is limited to the number of targets, 3, one past the last. A low
    // one such as -7 becomes -1.
    EXPECT_EQ(selector.GetSelectedIndex(), 3);
    EXPECT_FALSE(selector.IsTargetValid());
    EXPECT_EQ(selector.GetValue(), 0.0) << "the reset description's default";
    EXPECT_STREQ(selector.GetInfo().GetName(), "");
    EXPECT_EQ(selector.GetValueAsText(), nullptr);
    selector.SetSelectedIndex(-7);
    EXPECT_EQ(selector.GetSelectedIndex(), -1);
    // Drops the letters of the moves above, so the next check sees only the repeated -1.
    log.Take();
    selector.SetSelectedIndex(-1);
    EXPECT_EQ(log.Take(), "");
}

TEST(CaptureObjectSelector, SwitchingSendsCaptureAndValueNoticesInOrder)
{
    CEventLog log; // outlives the selector, which notifies when it goes
    CParams targets;
    CParamSelector selector;
    for (auto& p : targets.params)
        selector.AddTarget(&p);
    log.Listen(selector);
    selector.SetSelectedIndex(0);
    EXPECT_EQ(log.Take(), "v");
    selector.SetSelectedIndex(1);
    EXPECT_EQ(log.Take(), "v") << "uncaptured to uncaptured";

    targets.params[2].BeginCapture();
    selector.SetSelectedIndex(2);
    // Begin comes before the value here, and end comes after it in the opposite switch below. In
    // both cases the value changes inside an open gesture.
    EXPECT_EQ(log.Take(), "bv") << "uncaptured to captured";
    EXPECT_TRUE(selector.IsCaptured());
    selector.SetSelectedIndex(0);
    EXPECT_EQ(log.Take(), "ve") << "captured to uncaptured";
}

TEST(CaptureObjectSelector, RelaysOnlyTheSelectedTarget)
{
    CEventLog log; // outlives the selector, which notifies when it goes
    CEventLog::CEntry info{&log, 'i'};
    CParams targets;
    CParamSelector selector;
    for (auto& p : targets.params)
        selector.AddTarget(&p);
    selector.SetSelectedIndex(0);
    log.Listen(selector);
    selector.GetInfo().GetInfoChangedEvent().AddListener(info);

    targets.params[0].SetValue(55);
    targets.params[1].SetValue(56);
    targets.params[0].GetWritableInfo().SetName("renamed");
    targets.params[1].GetWritableInfo().SetName("other");
    // The first two letters are the value and the description of target 0. A relayed value of
    // target 1 would have made the text start with "vv".
    EXPECT_EQ(log.Take().substr(0, 2), "vi");
    EXPECT_STREQ(selector.GetInfo().GetName(), "renamed");

    // Writes and gestures go to the target; text goes through its converter and range.
    selector.SetValue(70);
    EXPECT_EQ(targets.params[0].GetValue(), 70);
    EXPECT_TRUE(selector.SetValueAsText("250"));
    EXPECT_EQ(targets.params[0].GetValue(), 100);
    std::unique_ptr<char[]> text(selector.GetValueAsText());
    EXPECT_STREQ(text.get(), "100.00");
    selector.BeginCapture();
    EXPECT_TRUE(targets.params[0].IsCaptured());
    // One v for writing 70, one for the text cut from 250 to 100, then the begin that came back
    // from the target.
    EXPECT_EQ(log.Take(), "vvb");
    selector.EndCapture();
    EXPECT_EQ(log.Take(), "e");
}

TEST(CaptureObjectSelector, NullEntriesAndAnIndexAtTheEnd)
{
    CEventLog log; // outlives the selector, which notifies when it goes
    CParams targets;
    CParamSelector selector;
    selector.AddTarget(&targets.params[0]);
    selector.AddTarget(nullptr);
    selector.SetSelectedIndex(1);
    // A null entry keeps its place, so the index stays at 1 without a valid target. Writes and
    // gestures are then dropped, and setting a text returns false.
    EXPECT_EQ(selector.GetSelectedIndex(), 1);
    EXPECT_FALSE(selector.IsTargetValid());
    selector.SetValue(3);
    selector.BeginCapture();
    EXPECT_FALSE(selector.SetValueAsText("4"));
    EXPECT_FALSE(selector.IsCaptured());

    selector.SetSelectedIndex(2);
    // With two entries, 2 is the end position. The next AddTarget puts its target exactly there,
    // so it becomes the selected one without any index change.
    EXPECT_EQ(selector.GetSelectedIndex(), 2);
    selector.AddTarget(&targets.params[2]);
    EXPECT_TRUE(selector.IsTargetValid());
    EXPECT_EQ(selector.GetValue(), 30) << "reads reach a target added at the stored index at once";
    log.Listen(selector);
    targets.params[2].SetValue(31);
    EXPECT_EQ(log.Take(), "") << "the relays stay detached until the index changes";
    // The description is also refreshed only by an index change, so it stays empty although the
    // value is already readable.
    EXPECT_STREQ(selector.GetInfo().GetName(), "");
}

TEST(CaptureObjectSelector, DisconnectIsSilentDestructionIsNot)
{
    // Any metadata object: the selector only passes its target's pointer on.
    DataModel::Objects::CNamedObjectsFactoryAggregate metadata;
    CParams targets;
    CEventLog log;
    targets.params[0].GetWritableInfo().SetMetadata(&metadata);
    {
        CParamSelector selector;
        selector.AddTarget(&targets.params[0]);
        selector.SetSelectedIndex(0);
        EXPECT_EQ(selector.GetInfo().GetMetadata(), targets.params[0].GetInfo().GetMetadata()) << "its own, not a copy";
        log.Listen(selector);
        selector.Disconnect();
        EXPECT_EQ(selector.GetSelectedIndex(), -1);
        EXPECT_EQ(selector.GetTargetsCount(), 0);
        EXPECT_STREQ(selector.GetInfo().GetName(), "p0") << "the description keeps its last content";
        EXPECT_EQ(selector.GetInfo().GetMetadata(), nullptr) << "but not the metadata, which goes with its target";
        targets.params[0].SetValue(1);
        // Covers both steps: Disconnect itself sent nothing, and the former target's change is no
        // longer relayed.
        EXPECT_EQ(log.Take(), "");

        selector.AddTarget(&targets.params[1]);
        // Opened before the target is selected, so the selector is captured when it is destroyed
        // and has a gesture to end.
        targets.params[1].BeginCapture();
        selector.SetSelectedIndex(0);
        log.Take();
    }
    EXPECT_EQ(log.Take(), "ve") << "destruction deselects first";
    // The target lives on after the selector. Had the destructor left a relay attached, these two
    // calls would reach a destroyed object.
    targets.params[1].SetValue(2);
    targets.params[1].EndCapture();
}

TEST(CaptureObjectSelector, ReadOnlyAndStringKinds)
{
    CParams targets;
    CConstParamSelector readOnly;
    readOnly.AddTarget(&targets.params[2]);
    readOnly.SetSelectedIndex(0);
    EXPECT_EQ(readOnly.GetValue(), 30);

    CCaptureString a("alpha"), b("beta");
    b.GetWritableInfo().SetDefault("fallback");
    CStringSelector strings;
    strings.AddTarget(&a);
    strings.AddTarget(&b);
    strings.SetSelectedIndex(1);
    strings.SetValue("gamma");
    EXPECT_STREQ(b.GetValue(), "gamma");
    // The description of the selected string, including its default, comes through the selector.
    // With nothing selected the value is an empty text and not a null pointer.
    EXPECT_STREQ(strings.GetInfo().GetDefault(), "fallback");
    strings.SetSelectedIndex(-1);
    EXPECT_STREQ(strings.GetValue(), "");
}

// The "selected_index" and "is_target_valid" objects that a selector element publishes.
TEST(CaptureObjectSelector, IndexAndValidityWrappers)
{
    CEventLog log; // outlives the selector, which notifies when it goes
    CParams targets;
    CConstParamSelector selector;
    for (auto& p : targets.params)
        selector.AddTarget(&p);
    DataModel::TCaptureValueWrapper<CConstParamSelector, IConstParamInfo, CParamInfo, int> index(
        &selector, &CConstParamSelector::GetSelectedIndex, &CConstParamSelector::SetSelectedIndex);
    // The range runs from -1, nothing selected, to 2, the last of the three targets.
    index.GetWritableInfo().CopyFrom(CParamInfo(1, -1, 2, 0));
    // Validity depends on the index, so this wrapper borrows the index wrapper's changed event and
    // its capture and has no source of its own for them.
    DataModel::TConstCaptureValueWrapper<CConstParamSelector, IConstParamInfo, CParamInfo, bool> valid(
        &selector, &CConstParamSelector::IsTargetValid, &index.GetValueChangedEvent(), &index);
    valid.GetValueChangedEvent().AddListener(log.value);

    // The wrapper converts to int, which drops the fraction: -0.7 becomes 0 and selects the first
    // target, where rounding would give -1.
    index.SetValue(-0.7);
    EXPECT_EQ(selector.GetSelectedIndex(), 0) << "cut toward zero";
    EXPECT_EQ(valid.GetValue(), 1.0);
    index.SetValue(-1);
    EXPECT_EQ(valid.GetValue(), 0.0);
    // One v for the step from -1 to 0 and one for the step back, both sent by the index wrapper's
    // event.
    EXPECT_EQ(log.Take(), "vv");
    index.BeginCapture();
    EXPECT_TRUE(valid.IsCaptured());
}
