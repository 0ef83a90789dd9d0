// Threads of the framework: a thread object with a start routine and a priority, and a thread that runs
// one command. Owners stop and join their threads; destroying a thread object never joins it.
#pragma once

#include "core/Command.h"
#include "core/Ownership.h"
#include "platform/kernel/Thread.h"

#include <atomic>

namespace Tessik::System {

class CThread
{
public:
    using StartRoutine = bool (*)(void* userData);

    CThread(StartRoutine startRoutine, void* userData, bool startNow);
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // A priority of 0 or more is applied by the framework's priority table; the result then tells
    // whether the platform accepted it. A negative priority keeps the platform default.
    virtual bool Start(float priority);
    // Cancels the thread; the thread's own code is not given a chance to finish its work.
    virtual void Terminate();
    // 0 when the thread has ended (or was never started), otherwise the platform's time-out code.
    virtual int Wait(int timeoutMs);
    virtual unsigned GetThreadId() const;
    virtual bool IsCurrentThread() const;
    virtual ~CThread();

    static unsigned GetCurrentThreadId();
    static int GetProcessorsCount();
    static bool IsSameThread(unsigned a, unsigned b) { return a == b; }
    static void WaitForThreadEnd(unsigned threadId);
    static bool SetPriority(const Platform::ThreadHandle& handle, float priority);

private:
    static unsigned Entry(void* self);

    Platform::ThreadHandle m_handle;
    void* m_userData;
    StartRoutine m_startRoutine;
    // Also written by the new thread itself, so that it knows its id before Start has returned.
    std::atomic<unsigned> m_threadId{0};
};

class CCommandThread : public CThread
{
public:
    CCommandThread(Core::ICommand* command, bool owned, bool startNow);
    ~CCommandThread() override;

private:
    static bool Run(void* self);

    Core::TOwnership<Core::ICommand> m_command;
};

} // namespace Tessik::System
