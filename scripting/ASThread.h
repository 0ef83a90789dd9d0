// The script type "Thread": a script function run on a system thread of its own, talking to its creator
// through two message queues of "any" handles. The engine wrapper keeps a registry of live threads so that
// none outlives its engine.
#pragma once

#include <angelscript.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace AngelScript {
class CScriptAny;
}

namespace Tessik::AngelScriptEngine {

// User data of a context running a thread function: its thread object.
constexpr AngelScript::asPWORD kThreadContextUserData = 550;
// User data of an engine: the address of its std::shared_ptr<CASThreadRegistry>.
constexpr AngelScript::asPWORD kThreadRegistryUserData = 0x54735468;

class ASThread;

class CASThreadRegistry
{
public:
    void Add(ASThread* thread);
    void Remove(ASThread* thread);
    // Aborts every thread's script, wakes its queues, makes further runs fail and joins it, waiting at most
    // the given time for each.
    void StopAll(std::chrono::milliseconds boundPerThread = std::chrono::seconds(10));
    std::size_t GetCount();

private:
    std::mutex m_mutex;
    std::set<ASThread*> m_threads;
};

class ASThread
{
public:
    ASThread(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptFunction* function,
             std::shared_ptr<CASThreadRegistry> registry);
    ASThread(const ASThread&) = delete;
    ASThread& operator=(const ASThread&) = delete;

    void AddRef();
    void Release();
    // An added reference unless the object is already being destroyed.
    bool TryAddRef();
    void SetGCFlag() { m_gcFlag = true; }
    bool GetGCFlag() const { return m_gcFlag; }
    int GetRefCount() const { return m_refs.load(); }
    void EnumReferences(AngelScript::asIScriptEngine* engine);
    void ReleaseAllReferences(AngelScript::asIScriptEngine* engine);

    bool Run();
    bool IsRunning();
    void Send(AngelScript::CScriptAny* message);
    AngelScript::CScriptAny* ReceiveForever();
    AngelScript::CScriptAny* Receive(std::int64_t timeout);
    // -1 when there is nothing to join, 0 when the time-out passed, 1 once joined.
    int Wait(std::int64_t timeout);

    // Used from the thread function's side.
    void PostFromThread(AngelScript::CScriptAny* message) { m_outbox.Push(message); }
    AngelScript::CScriptAny* ReceiveInThread(std::int64_t timeout) { return m_inbox.Pull(timeout); }
    AngelScript::CScriptAny* ReceiveForeverInThread() { return m_inbox.PullForever(); }

    bool IsStopped();
    // Registry side: stop and join, bounded.
    void Stop();
    void Join(std::chrono::milliseconds bound);

private:
    class CQueue
    {
    public:
        void Push(AngelScript::CScriptAny* message);
        AngelScript::CScriptAny* Pull(std::int64_t timeout);
        AngelScript::CScriptAny* PullForever();
        void Enumerate(AngelScript::asIScriptEngine* engine);
        void Clear();
        void Stop();

    private:
        std::mutex m_mutex;
        std::condition_variable m_condition;
        std::deque<AngelScript::CScriptAny*> m_items;
        bool m_stopped = false;
    };

    ~ASThread();
    void Body();
    void JoinSystemThread();

    AngelScript::asIScriptEngine* m_engine;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptFunction* m_function;
    std::thread m_thread;
    std::mutex m_stateMutex;
    bool m_running = false;
    bool m_stopped = false;
    std::condition_variable m_finished;
    std::atomic<int> m_refs{1};
    std::atomic<bool> m_gcFlag{false};
    CQueue m_inbox;
    CQueue m_outbox;
    std::shared_ptr<CASThreadRegistry> m_registry;
};

void RegisterThreadScriptAPI(AngelScript::asIScriptEngine* engine);

} // namespace Tessik::AngelScriptEngine
