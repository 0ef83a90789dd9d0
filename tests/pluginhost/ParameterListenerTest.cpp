// Listeners of hosted parameters: gestures made on another thread reach the model thread in order, a mapped
// control follows the hosted position over its range, and disposal lands behind the posts already made.
#include "pluginhost/ParameterListener.h"

#include "tests/datamodel/ParamFixture.h"
#include "tests/datamodel/QueueInvoker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using Tessik::Audio::PluginHost::CMappedParameter;
using Tessik::Audio::PluginHost::CParameterListener;
using Tessik::Audio::PluginHost::CParamLearner;
using Tessik::Tests::MakeParam;

class CHandOverRecorder : public CParameterListener
{
public:
    CHandOverRecorder(Tessik::System::IThreadInvoker* invoker, TParam* parameter, std::string& log)
        : CParameterListener(invoker, parameter), m_log(log)
    {
    }
    ~CHandOverRecorder() override { m_log += "~"; }
    void HandleBeginCapture() override { m_log += "b"; }
    void HandleValueChanged() override { m_log += "v"; }
    void HandleEndCapture() override { m_log += "e"; }

private:
    std::string& m_log;
};

// Refuses every command and, as the window invokers do, deletes a refused owned one.
class CDeletingRefusalInvoker : public Tessik::System::IThreadInvoker
{
public:
    bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override { return Refuse(command, destroyAfter); }
    bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        return Refuse(command, destroyAfter);
    }
    bool IsInvokerThread() const override { return false; }

private:
    static bool Refuse(Tessik::Core::ICommand* command, bool destroyAfter)
    {
        if (destroyAfter)
            delete command;
        return false;
    }
};

void RunGestureOn(CParameterListener::TParam& param, double value)
{
    param.BeginCapture();
    param.SetValue(value);
    param.EndCapture();
}

TEST(ParameterListenerTest, GesturesFromAnotherThreadAreHandledLaterInOrderWhileEnabled)
{
    CQueueInvoker invoker;
    auto param = MakeParam(0, 10, 1);
    std::string log;
    CHandOverRecorder listener(&invoker, param.get(), log);

    std::thread editor([&] { RunGestureOn(*param, 4); });
    editor.join();
    EXPECT_EQ(log, "");
    invoker.RunAll();
    EXPECT_EQ(log, "bve");

    listener.SetEnabled(false);
    RunGestureOn(*param, 5);
    EXPECT_EQ(invoker.Pending(), 0);

    listener.SetEnabled(true);
    listener.Disconnect();
    RunGestureOn(*param, 6);
    EXPECT_EQ(invoker.Pending(), 0);
    EXPECT_EQ(listener.GetObservedParameter(), nullptr);
}

TEST(ParameterListenerTest, DisposalRunsBehindPendingHandOversOrAtOnceWithoutInvoker)
{
    CQueueInvoker invoker;
    auto param = MakeParam(0, 10, 1);
    std::string log;
    auto listener = std::make_unique<CHandOverRecorder>(&invoker, param.get(), log);
    RunGestureOn(*param, 3);
    CParameterListener::Dispose(std::move(listener));
    RunGestureOn(*param, 4);
    EXPECT_EQ(log, "");
    invoker.RunAll();
    EXPECT_EQ(log, "bve~");

    log.clear();
    CParameterListener::Dispose(std::make_unique<CHandOverRecorder>(nullptr, param.get(), log));
    EXPECT_EQ(log, "~");

    // A refusing invoker (shutting down) leaves nothing behind, whether it deletes what it refuses or not.
    log.clear();
    invoker.accepting = false;
    CParameterListener::Dispose(std::make_unique<CHandOverRecorder>(&invoker, param.get(), log));
    EXPECT_EQ(log, "~");
    log.clear();
    CDeletingRefusalInvoker deleting;
    CParameterListener::Dispose(std::make_unique<CHandOverRecorder>(&deleting, param.get(), log));
    EXPECT_EQ(log, "~");
}

TEST(ParameterListenerTest, MappedControlFollowsTheHostedPositionOverItsRange)
{
    struct Case
    {
        double min, max, hosted, expected;
    } cases[] = {
        {0.0, 1.0, 75, 5.0},    // position 0.75 on a -10..10 control
        {0.5, 1.0, 75, 0.0},    // (0.75 - 0.5) / 0.5
        {0.8, 1.0, 75, -10.0},  // below the range: clamped to 0
        {0.0, 0.5, 75, 10.0},   // above the range: clamped to 1
        {0.25, 0.25, 75, -5.0}, // an empty range stands at min
        {1.0, 0.0, 75, -5.0},   // a reversed range inverts
    };
    for (const auto& c : cases) {
        CQueueInvoker invoker;
        auto hosted = MakeParam(0, 100, 0);
        auto control = MakeParam(-10, 10, 1);
        CMappedParameter mapped(&invoker, hosted.get(), control.get(), c.min, c.max);
        hosted->BeginCapture();
        hosted->SetValue(c.hosted);
        invoker.RunAll();
        EXPECT_TRUE(control->IsCaptured());
        EXPECT_DOUBLE_EQ(control->GetValue(), c.expected) << c.min << ".." << c.max;
        hosted->EndCapture();
        invoker.RunAll();
        EXPECT_FALSE(control->IsCaptured());
    }
}

TEST(ParameterListenerTest, MappedControlIgnoresChangesOutsideGesturesAndClosesOpenOnes)
{
    CQueueInvoker invoker;
    auto hosted = MakeParam(0, 100, 0);
    auto control = MakeParam(0, 1, 0.5);
    {
        CMappedParameter mapped(&invoker, hosted.get(), control.get(), 0, 1);
        hosted->SetValue(20);
        invoker.RunAll();
        EXPECT_DOUBLE_EQ(control->GetValue(), 0.5);
    }

    // Linked during a gesture: the control joins it, and a disconnection ends it.
    hosted->BeginCapture();
    auto mapped = std::make_unique<CMappedParameter>(&invoker, hosted.get(), control.get(), 0, 1);
    EXPECT_TRUE(control->IsCaptured());
    hosted->SetValue(40);
    CParameterListener::Dispose(std::move(mapped));
    EXPECT_FALSE(control->IsCaptured());
    invoker.RunAll();
    hosted->EndCapture();
    EXPECT_DOUBLE_EQ(control->GetValue(), 0.5);
    EXPECT_FALSE(control->IsCaptured());
}

TEST(ParameterListenerTest, LearnerAsksToMapUntilAControlIsFree)
{
    CQueueInvoker invoker;
    auto hosted = MakeParam(0, 1, 0);
    std::vector<int> requests;
    bool controlFree = false;
    CParamLearner learner(
        &invoker, hosted.get(),
        [&](int index) {
            requests.push_back(index);
            return controlFree;
        },
        4, true);

    RunGestureOn(*hosted, 0.5); // all three events ask while every control is taken
    invoker.RunAll();
    EXPECT_EQ(requests, (std::vector<int>{4, 4, 4}));
    EXPECT_TRUE(learner.IsLearnable());

    controlFree = true;
    RunGestureOn(*hosted, 0.6); // mapped at the first event; the rest of the gesture asks nothing
    invoker.RunAll();
    EXPECT_EQ(requests.size(), 4U);
    EXPECT_FALSE(learner.IsLearnable());
}

} // namespace
