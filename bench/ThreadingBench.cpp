// Cross-thread latencies: a synchronous Invoke onto the message-loop thread and the wake-up of a pool
// task, each against the same round trip made with a bare thread and a condition variable.
#include "core/MessageLoop.h"
#include "core/WorkerThreadsPool.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Tessik::System;

namespace {

class CNoop : public Tessik::Core::ICommand
{
public:
    void Execute() override { benchmark::ClobberMemory(); }
};

// A thread that answers each request: the least a cross-thread round trip costs.
class CPingPong
{
public:
    CPingPong()
        : m_thread([this] {
              std::unique_lock<std::mutex> lock(m_mutex);
              for (;;) {
                  m_changed.wait(lock, [this] { return m_requests != m_answers || m_stop; });
                  if (m_stop)
                      return;
                  ++m_answers;
                  m_changed.notify_all();
              }
          })
    {
    }
    ~CPingPong()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void RoundTrip()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_requests;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_answers == m_requests; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_requests = 0;
    long m_answers = 0;
    bool m_stop = false;
    std::thread m_thread;
};

void BM_InvokeRoundTrip(benchmark::State& state)
{
    CMessageLoopThread loop;
    CNoop command;
    for (auto _ : state)
        loop.Invoke(&command, false);
}
BENCHMARK(BM_InvokeRoundTrip)->UseRealTime();

// Trigger to the end of the run, as the caller of a waitable task sees it.
void BM_PoolTaskWakeUp(benchmark::State& state)
{
    CWorkerThreadsPool pool(1, -1.0f);
    CNoop command;
    const std::unique_ptr<IWaitablePoolWorkerTask> task(pool.CreateWaitableTask(&command, false));
    for (auto _ : state) {
        task->Trigger();
        task->Wait();
    }
}
BENCHMARK(BM_PoolTaskWakeUp)->UseRealTime();

// The reference of both: the same round trip with a bare thread and a condition variable.
void BM_PingPong(benchmark::State& state)
{
    CPingPong partner;
    for (auto _ : state)
        partner.RoundTrip();
}
BENCHMARK(BM_PingPong)->Name("BM_InvokeRoundTrip_Reference")->UseRealTime();
BENCHMARK(BM_PingPong)->Name("BM_PoolTaskWakeUp_Reference")->UseRealTime();

} // namespace
