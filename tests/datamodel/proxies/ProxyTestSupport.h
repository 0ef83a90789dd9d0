// Fixtures of the proxy tests: a source invoker that runs commands at once (or refuses them), a listener
// that counts and may read back, and a source parameter with a description.
#pragma once

#include "core/Command.h"
#include "core/EventProvider.h"
#include "core/ThreadInvoker.h"
#include "core/ThreadTestSupport.h"

#include <functional>

namespace TessikTest {

// Runs synchronous invokes on the calling thread, as a source on the consumer's own thread would.
class CDirectInvoker : public virtual Tessik::System::IThreadInvoker
{
public:
    bool Invoke(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        if (refuse)
            return false;
        ++invokes;
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool InvokeAsync(Tessik::Core::ICommand* command, bool destroyAfter) override
    {
        return Invoke(command, destroyAfter);
    }
    bool IsInvokerThread() const override { return true; }

    bool refuse = false;
    int invokes = 0;
};

// Counts notifications; the optional action runs inside each one.
class CCountingListener : public virtual Tessik::Core::INotify
{
public:
    CCountingListener() = default;
    explicit CCountingListener(Tessik::Core::IEventProvider& event, std::function<void()> action = {})
        : m_action(std::move(action))
    {
        event.AddListener(this);
    }
    void Notify() override
    {
        ++count;
        if (m_action)
            m_action();
    }

    int count = 0;

private:
    std::function<void()> m_action;
};

} // namespace TessikTest
