// The string and action bindings: a string viewer fires only for a real change of text and never for
// unbinding, ignores the string's own captures, the string control writes and frames one gesture, and an
// action control reports the action, its enabled state and its description in order.
#include "widgets/ActionControl.h"
#include "widgets/StringControl.h"

#include "tests/datamodel/Listeners.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using DataModel::Controls::CActionControl;
using DataModel::Controls::CStringControl;
using DataModel::Controls::CStringViewer;
using DataModel::Objects::CAction;
using DataModel::Objects::CCaptureString;

TEST(ModelBindingsTest, StringViewerFiresOnlyForADifferentText)
{
    CCaptureString empty(""), same(""), other("level");
    CStringViewer viewer;
    std::string log;
    Tests::CScopedListener changed(viewer.GetValueChangedEvent(), [&] { log += 'c'; });
    EXPECT_EQ(viewer.GetValue(), nullptr);
    EXPECT_STREQ(viewer.GetInfo().GetName(), "");

    viewer.Connect(&empty); // empty equals the unbound text
    viewer.Connect(&same);
    EXPECT_EQ(log, "");
    viewer.Connect(&other);
    EXPECT_EQ(log, "c");
    other.SetValue("gain");
    EXPECT_EQ(log, "cc");
    EXPECT_STREQ(viewer.GetValue(), "gain");

    other.BeginCapture();
    EXPECT_FALSE(viewer.IsCaptured());
    other.EndCapture();

    viewer.Disconnect();
    other.SetValue("pan");
    EXPECT_EQ(log, "cc");
    EXPECT_EQ(viewer.GetValue(), nullptr);
}

TEST(ModelBindingsTest, StringControlWritesAndFramesOneGesture)
{
    CCaptureString string("a");
    CStringControl control(&string);
    std::string log;
    Tests::CScopedListener ownBegin(control.GetBeginCaptureEvent(), [&] { log += 'B'; });
    Tests::CScopedListener ownEnd(control.GetEndCaptureEvent(), [&] { log += 'E'; });
    Tests::CScopedListener stringBegin(string.GetBeginCaptureEvent(), [&] { log += 'b'; });
    Tests::CScopedListener stringEnd(string.GetEndCaptureEvent(), [&] { log += 'e'; });

    control.EndCapture();
    control.BeginCapture();
    control.BeginCapture();
    control.SetValue("typed");
    EXPECT_TRUE(control.SetValueAsText("text"));
    control.EndCapture();
    control.EndCapture();
    EXPECT_EQ(log, "BbeE");
    EXPECT_STREQ(string.GetValue(), "text");

    // A gesture in progress moves with the control to another string.
    CCaptureString next("b");
    control.BeginCapture();
    control.Connect(&next);
    EXPECT_FALSE(string.IsCaptured());
    EXPECT_TRUE(next.IsCaptured());
    control.EndCapture();
    EXPECT_FALSE(next.IsCaptured());
    control.Connect(&string);

    // Unconnected: only the control's own flag and events.
    control.Disconnect();
    log.clear();
    control.SetValue("lost");
    EXPECT_FALSE(control.SetValueAsText("lost"));
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    control.EndCapture();
    EXPECT_EQ(log, "BE");
    EXPECT_STREQ(string.GetValue(), "text");
}

TEST(ModelBindingsTest, ActionControlReportsActionEnableAndInfoInOrder)
{
    CAction enabled, alsoEnabled, disabled;
    disabled.Enable(false);
    CActionControl control;
    std::string log;
    Tests::CScopedListener action(control.GetActionChangedEvent(), [&] { log += 'a'; });
    Tests::CScopedListener enable(control.GetEnableChangedEvent(), [&] { log += 'e'; });
    Tests::CScopedListener info(control.GetInfoChangedEvent(), [&] { log += 'i'; });

    const struct
    {
        CAction* action;
        const char* log;
        bool enabled;
    } steps[] = {{&enabled, "aei", true}, {&alsoEnabled, "ai", true}, {&disabled, "aei", false},
                 {nullptr, "ai", false},  {&disabled, "ai", false},   {&enabled, "aei", true},
                 {nullptr, "aei", false}, {nullptr, "", false}};
    for (const auto& step : steps) {
        log.clear();
        control.Connect(step.action);
        EXPECT_EQ(log, step.log);
        EXPECT_EQ(control.IsEnabled(), step.enabled);
    }

    control.Connect(&enabled);
    log.clear();
    enabled.Enable(false);
    enabled.GetWritableInfo().SetName("Run");
    EXPECT_EQ(log, "ei");
    // The pressed state is the control's own.
    control.BeginCapture();
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_FALSE(enabled.IsExecuting());
}
