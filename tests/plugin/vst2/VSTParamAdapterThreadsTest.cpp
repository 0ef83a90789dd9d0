#include "plugin/vst2/VSTParamAdapter.h"

#include "TestPlug.h"
#include "core/Collections.h"
#include "core/MessageLoop.h"
#include "core/WaitableEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace TessikExt::VSTPlugin;
using namespace TessikExt::VSTPlugin::Testing;
using Tessik::Audio::Plugin::CMIDICCSetting;
using Tessik::DataModel::Objects::CParamInfo;

namespace {

class CFunctionCommand : public Tessik::Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> body) : m_body(std::move(body)) {}
    void Execute() override { m_body(); }

private:
    std::function<void()> m_body;
};

// One 0-to-10 parameter whose invoker is a message loop: the loop's thread plays the plug-in's creating
// thread, the test's thread the audio thread.
class VSTParamAdapterThreads : public ::testing::Test
{
protected:
    VSTParamAdapterThreads()
    {
        parameters.Resize(1);
        parameters.SetAt(0, CParamInfo(2, 0.0, 10.0, 0.0, "Level"));
        settings.Resize(1);
        settings.GetElement(0).SetMax(10.0);
        CFunctionCommand whoAmI([this] { loopThread = std::this_thread::get_id(); });
        loop.Invoke(&whoAmI, false);
    }

    // Every command posted before this has run once it returns: the loop runs its queue in order.
    void Flush()
    {
        CFunctionCommand nothing([] {});
        ASSERT_TRUE(loop.Invoke(&nothing, false));
    }

    Tessik::CoreUtilities::TCollection<CParamInfo, IConstParamInfo, Tessik::Containers::IConstVector<IConstParamInfo>>
        parameters;
    Tessik::CoreUtilities::TCollection<CMIDICCSetting, IMIDICCSetting, Tessik::Containers::IConstVector<IMIDICCSetting>>
        settings;
    CTestPlug plug;
    Tessik::System::CMessageLoopThread loop;
    std::thread::id loopThread;
};

} // namespace

TEST_F(VSTParamAdapterThreads, GestureFromAnotherThreadReachesTheHostOnTheInvokerThread)
{
    CConstVSTParamsAdapter outputs(&plug, parameters, settings, 4, &loop);
    CVSTParamAdapter& level = outputs.GetElement(0);

    level.SetValue(1.0); // no gesture: at once, on this thread
    level.BeginCapture();
    level.SetValue(2.0);
    level.SetValue(3.0);
    level.EndCapture();
    Flush();

    const std::vector<RecordedCall> calls = plug.Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), (RecordedCall{PlugCall::SetParameter, 4, 0.1f, {}}));
    EXPECT_EQ(calls.front().thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].kind, PlugCall::BeginEdit);
    EXPECT_EQ(calls.back().kind, PlugCall::EndEdit);
    // Either value may still be pending when the first automation command runs; the last one always arrives.
    EXPECT_EQ(calls[calls.size() - 2], (RecordedCall{PlugCall::SetParameterAutomated, 4, 0.3f, {}}));
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].thread, loopThread) << i;
}

TEST_F(VSTParamAdapterThreads, AudioThreadBurstArrivesInOrderEndingWithTheLastValue)
{
    CConstVSTParamsAdapter outputs(&plug, parameters, settings, 0, &loop);
    CVSTParamAdapter& level = outputs.GetElement(0);
    constexpr int kValues = 2000;
    std::atomic<bool> done{false};

    std::thread audio([&] {
        level.BeginCapture();
        for (int i = 1; i <= kValues; ++i)
            level.SetValue(10.0 * i / kValues);
        done.store(true);
    });
    // The editor's thread reads while the audio thread writes.
    double seen = 0.0;
    while (!done.load()) {
        const double value = level.GetValue();
        EXPECT_GE(value, seen);
        seen = value;
        EXPECT_GE(level.GetNormalised(), 0.0f);
    }
    audio.join();
    Flush();

    float previous = -1.0f;
    int automation = 0;
    for (const RecordedCall& call : plug.Calls()) {
        EXPECT_EQ(call.thread, loopThread);
        if (call.kind != PlugCall::SetParameterAutomated)
            continue;
        ++automation;
        EXPECT_GE(call.value, previous);
        previous = call.value;
    }
    EXPECT_EQ(plug.Calls().front().kind, PlugCall::BeginEdit);
    EXPECT_GE(automation, 1);
    EXPECT_LE(automation, kValues);
    EXPECT_EQ(previous, 1.0f);
}

TEST_F(VSTParamAdapterThreads, CommandsQueuedBeforeDetachDoNothing)
{
    Tessik::System::CEvent release(false);
    CFunctionCommand blocker([&] { release.Wait(-1); });
    CVSTParamsAdapter inputs(&plug, parameters, settings, 0, &loop);
    CVSTParamAdapter& level = inputs.GetElement(0);

    // The loop is held up, so everything below waits behind the blocker.
    ASSERT_TRUE(loop.InvokeAsync(&blocker, false));
    level.BeginCapture();
    level.SetValue(5.0);
    level.EndCapture();
    inputs.Detach();
    release.Set();
    Flush();

    EXPECT_TRUE(plug.Calls().empty());
    EXPECT_DOUBLE_EQ(level.GetValue(), 5.0);
}
