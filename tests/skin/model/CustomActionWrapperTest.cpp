// The model action around a custom action whose work goes on after Execute returns: busy until every
// execution has reported its end, and deaf to reports once disconnected.
#include "skin/model/CustomAction.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace Tessik::AppEngine {
namespace {

// Starts a run on Execute; the test ends runs by notifying the completion event. With a null event it
// finishes inside Execute, as most actions do.
class CBackgroundAction : public CBaseCustomAction
{
public:
    explicit CBackgroundAction(bool background) : m_background(background) {}
    void Execute() override { ++executed; }
    bool Bind(IAppModelConnect&) override { return true; }
    void Unbind() override { ++unbound; }
    Core::IEventProvider* GetCompletionEvent() override
    {
        if (!m_background)
            return nullptr;
        return &completion;
    }

    Core::CEventProvider completion;
    int executed = 0;
    int unbound = 0;

private:
    bool m_background;
};

struct CStateRecorder : Core::INotify
{
    explicit CStateRecorder(const DataModel::Objects::CAction& watched) : action(watched) {}
    void Notify() override { states += action.IsExecuting() ? '1' : '0'; }
    const DataModel::Objects::CAction& action;
    std::string states;
};

// One letter a step: 'x' executes the wrapper, 'c' notifies the completion event, 'd' disconnects.
struct CCase
{
    const char* name;
    bool background;
    const char* steps;
    // The executing state after each step.
    const char* executing;
    // What the executing-changed event saw, one letter a notification.
    const char* notified;
};

const CCase kCases[] = {
    {"busy until the completion", true, "xc", "10", "10"},
    {"two runs need two completions", true, "xxcc", "1110", "10"},
    {"a completion without a run changes nothing", true, "cxcc", "0100", "10"},
    {"a completion after Disconnect changes nothing", true, "xdc", "111", "1"},
    {"an action without completion ends inside Execute", false, "xcx", "000", "1010"},
};

class CustomActionWrapperTest : public ::testing::TestWithParam<CCase>
{};

TEST_P(CustomActionWrapperTest, StaysExecutingUntilEveryRunHasEnded)
{
    const CCase& c = GetParam();
    auto* action = new CBackgroundAction(c.background);
    CCustomActionWrapper wrapper(action);
    CStateRecorder recorder(wrapper);
    wrapper.GetExecutingChangedEvent().AddListener(recorder);
    std::string executing;
    int executions = 0;
    for (const char* step = c.steps; *step != 0; ++step) {
        if (*step == 'x') {
            wrapper.Execute();
            ++executions;
        } else if (*step == 'c') {
            action->completion.Notify();
        } else {
            wrapper.Disconnect();
        }
        executing += wrapper.IsExecuting() ? '1' : '0';
    }
    EXPECT_EQ(executing, c.executing);
    EXPECT_EQ(recorder.states, c.notified);
    EXPECT_EQ(action->executed, executions);
    wrapper.GetExecutingChangedEvent().RemoveListener(&recorder);
    wrapper.Disconnect();
    // The listener went with the first Disconnect: the event is free of it before the wrapper goes.
    EXPECT_FALSE(action->completion.HasListeners());
}

INSTANTIATE_TEST_SUITE_P(Runs, CustomActionWrapperTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p != 0; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
} // namespace Tessik::AppEngine
