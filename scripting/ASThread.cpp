/*
 * Runs a script function on a system thread of its own, passes messages through two queues and
 * cuts waits at the time budget of the calling run. Run starts Body, which borrows a context from
 * the engine, executes the function with the state mutex released and hands the context back
 * before waking waiters. The holder's Send fills the inbox and its Receive empties the outbox,
 * while Stop aborts the context and wakes both queues. Scripts, a running Body and StopAll each
 * hold counted references, and whoever drops the last one tears the object down.
 */
#include "scripting/ASThread.h"

#include "scripting/ASEngine.h"

#include <angelscript/scriptany.h>

#include <algorithm>
#include <vector>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

constexpr char kMainThreadMessage[] = "Cannot call global thread messaging in the main thread";

using Clock = std::chrono::steady_clock;

// The end of a wait a script asked for (negative: none), cut at the budget of the run it is part of.
struct CWaitEnd
{
    explicit CWaitEnd(std::int64_t timeout)
    {
        const Clock::time_point budget = CASEngine::CurrentRunDeadline();
        const Clock::time_point asked =
            timeout < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout);
        // On a tie the script's own timeout wins and the wait just returns. With 2 s of budget
        // left, a timeout of 5000 ms ends after 2 s with byBudget set, and one of 500 ms keeps its
        // own end.
        byBudget = budget < asked;
        at = byBudget ? budget : asked;
    }
    // True when neither the script nor the budget sets an end; Pull and Wait then use a wait
    // without a time limit.
    bool IsForever() const { return at == Clock::time_point::max(); }
    // A wait that the budget ended aborts its script.
    void Expired() const
    {
        if (byBudget)
            CASEngine::AbortAtDeadline("it was waiting for a script thread");
    }

    Clock::time_point at;
    bool byBudget = false;
};

} // namespace

// ---- registry ----------------------------------------------------------------------------------------------

void CASThreadRegistry::Add(ASThread* thread)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The set holds plain pointers and no reference, so being listed does not keep a thread alive;
    // Release takes the entry out before deleting the object.
    m_threads.insert(thread);
}

void CASThreadRegistry::Remove(ASThread* thread)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.erase(thread);
}

std::size_t CASThreadRegistry::GetCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

void CASThreadRegistry::StopAll(std::chrono::milliseconds boundPerThread)
{
    std::vector<ASThread*> live;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (ASThread* thread : m_threads) {
            // A thread whose count has already reached zero is skipped. Its memory is still valid
            // here, because its Release must get this same mutex in Remove before it can delete
            // the object.
            if (thread->TryAddRef())
                live.push_back(thread);
        }
    }
    // All threads are told to stop before the first is joined, so they wind down side by side. The
    // registry mutex is free by now, since the Release below may end in Remove, which locks it.
    for (ASThread* thread : live)
        thread->Stop();
    for (ASThread* thread : live) {
        // The bound counts per thread: three threads that do not end, at 100 ms each, hold the
        // caller for about 300 ms.
        thread->Join(boundPerThread);
        thread->Release();
    }
}

// ---- queues ------------------------------------------------------------------------------------------------

void ASThread::CQueue::Push(CScriptAny* message)
{
    if (message == nullptr)
        return;
    // The queue owns one reference per message; Pull and PullForever pass it on to their caller,
    // and Clear releases it.
    message->AddRef();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(message);
    }
    m_condition.notify_one();
}

CScriptAny* ASThread::CQueue::Pull(std::int64_t timeout)
{
    // The end is fixed before the mutex is taken, so time spent waiting for the lock counts too. A
    // timeout of 0 still delivers a message that is already queued.
    const CWaitEnd end(timeout);
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_stopped || !m_items.empty(); };
    if (end.IsForever()) {
        m_condition.wait(lock, ready);
    } else if (!m_condition.wait_until(lock, end.at, ready)) {
        lock.unlock();
        end.Expired();
        return nullptr;
    }
    // A stopped queue hands nothing out: its engine is going away.
    if (m_stopped)
        return nullptr;
    CScriptAny* message = m_items.front();
    m_items.pop_front();
    return message;
}

CScriptAny* ASThread::CQueue::PullForever()
{
    const CWaitEnd end(-1);
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits in turns of ten seconds until a message, a stop or the budget ends it. With 25 s
        // of budget, the turns end at 10 s and 20 s and the loop goes round; the third would end
        // at 30 s, so it is cut at 25 s and the script is aborted.
        const Clock::time_point turn = Clock::now() + std::chrono::seconds(10);
        if (!m_condition.wait_until(lock, std::min(turn, end.at), [this] { return m_stopped || !m_items.empty(); }) &&
            end.at <= turn) {
            lock.unlock();
            end.Expired();
            return nullptr;
        }
        if (m_stopped)
            return nullptr;
        if (!m_items.empty()) {
            CScriptAny* message = m_items.front();
            m_items.pop_front();
            return message;
        }
    }
}

void ASThread::CQueue::Enumerate(asIScriptEngine* engine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CScriptAny* message : m_items)
        engine->GCEnumCallback(message);
}

void ASThread::CQueue::Clear()
{
    std::deque<CScriptAny*> items;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The messages are moved out under the lock and released after it, because a release can
        // destroy what the message holds and run code that should not find this mutex locked.
        items.swap(m_items);
    }
    for (CScriptAny* message : items)
        message->Release();
}

void ASThread::CQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a waiter between its check and its sleep cannot miss the
        // wake-up. Messages still queued stay there until Clear.
        m_stopped = true;
    }
    m_condition.notify_all();
}

// ---- the thread object -------------------------------------------------------------------------------------

ASThread::ASThread(asIScriptEngine* engine, asIScriptFunction* function, std::shared_ptr<CASThreadRegistry> registry)
    : m_engine(engine), m_function(function), m_registry(std::move(registry))
{
    // The function's reference is taken over from the caller, not added to; ReleaseAllReferences
    // gives it back.
    if (m_registry)
        m_registry->Add(this);
}

ASThread::~ASThread() = default;

void ASThread::AddRef()
{
    // Clearing the flag tells the garbage collector that the object was touched since it was
    // marked, so it is not taken for garbage in this round.
    m_gcFlag = false;
    m_refs.fetch_add(1);
}

bool ASThread::TryAddRef()
{
    // Raises the count only from a value above zero, so an object already being torn down is not
    // revived. A failed exchange reloads count, and the loop checks it again.
    int count = m_refs.load();
    while (count > 0) {
        if (m_refs.compare_exchange_weak(count, count + 1))
            return true;
    }
    return false;
}

void ASThread::Release()
{
    m_gcFlag = false;
    // fetch_sub returns the count before the decrement: 2 means another holder remains, 1 means
    // this was the last and the teardown follows.
    if (m_refs.fetch_sub(1) > 1)
        return;
    // Leaving the registry comes first, so StopAll cannot reach the object while its parts are
    // released.
    if (m_registry)
        m_registry->Remove(this);
    ReleaseAllReferences(nullptr);
    JoinSystemThread();
    delete this;
}

void ASThread::JoinSystemThread()
{
    if (!m_thread.joinable())
        return;
    // The last reference may go on the thread itself, which cannot join itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void ASThread::EnumReferences(asIScriptEngine* engine)
{
    // Reports the references held by the queues, the context and the function, so the collector
    // can find cycles such as a thread handle queued in its own inbox.
    m_outbox.Enumerate(engine);
    m_inbox.Enumerate(engine);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_context != nullptr)
        engine->GCEnumCallback(m_context);
    if (m_function != nullptr)
        engine->GCEnumCallback(m_function);
}

void ASThread::ReleaseAllReferences(asIScriptEngine*)
{
    m_outbox.Clear();
    m_inbox.Clear();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_function != nullptr)
        m_function->Release();
    if (m_context != nullptr && m_engine != nullptr)
        m_engine->ReturnContext(m_context);
    // Cleared because this can run twice, once for the collector and again from the last Release.
    // Without a function, Run refuses from then on.
    m_function = nullptr;
    m_context = nullptr;
    m_engine = nullptr;
}

bool ASThread::Run()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_function == nullptr || m_running || m_stopped)
        return false;
    // A run that ended without a wait leaves its system thread to join first.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the system thread exists, so a second run() is refused at once. Body waits for
    // the state mutex until this method returns.
    m_running = true;
    m_gcFlag = false;
    // This reference belongs to Body, which releases it at its end, so the object outlives a
    // script that drops its handle. EnumReferences does not report it, so the collector sees an
    // outside holder during the run.
    m_refs.fetch_add(1);
    m_thread = std::thread([this] { Body(); });
    return true;
}

void ASThread::Body()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (m_function != nullptr && m_engine != nullptr) {
        if (m_context == nullptr)
            m_context = m_engine->RequestContext();
        if (m_context != nullptr) {
            asIScriptContext* context = m_context;
            context->Prepare(m_function);
            context->SetUserData(this, kThreadContextUserData);
            // A Stop that came before Body got the mutex found no context to abort; it is noticed
            // here and the function is not executed.
            const bool stopped = m_stopped;
            // The function runs unlocked, otherwise Stop, IsRunning and Wait would block until it
            // ended.
            lock.unlock();
            if (!stopped)
                context->Execute();
            lock.lock();
            m_running = false;
            context->SetUserData(nullptr, kThreadContextUserData);
            asIScriptEngine* engine = m_engine;
            // Checked again because ReleaseAllReferences may have emptied these fields while the
            // mutex was free.
            if (engine != nullptr && m_context != nullptr)
                engine->ReturnContext(m_context);
            m_context = nullptr;
            m_finished.notify_all();
            lock.unlock();
            // This may delete the object, so the lock is let go first and no member is touched
            // afterwards. The library's per-thread data is freed last, as the release may still
            // call into the engine.
            Release();
            asThreadCleanup();
            return;
        }
        // run() has already returned true by now, so the failure shows as this engine message and
        // a run that ends at once.
        m_engine->WriteMessage("", 0, 0, asMSGTYPE_ERROR, "Failed to start thread: no available context");
    }
    m_running = false;
    m_finished.notify_all();
    lock.unlock();
    Release();
}

bool ASThread::IsStopped()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_stopped;
}

bool ASThread::IsRunning()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_running;
}

void ASThread::Send(CScriptAny* message)
{
    m_inbox.Push(message);
}

CScriptAny* ASThread::ReceiveForever()
{
    return m_outbox.PullForever();
}

CScriptAny* ASThread::Receive(std::int64_t timeout)
{
    return m_outbox.Pull(timeout);
}

int ASThread::Wait(std::int64_t timeout)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // Returns -1 if there is no system thread to wait for, 0 on timeout and 1 once the run has
    // ended and been joined. A further wait() after a 1 therefore gives -1, until run() is called
    // again.
    if (!m_thread.joinable())
        return -1;
    auto ended = [this] { return !m_running; };
    const CWaitEnd end(timeout);
    if (end.IsForever()) {
        m_finished.wait(lock, ended);
    } else if (!m_finished.wait_until(lock, end.at, ended)) {
        lock.unlock();
        end.Expired();
        return 0;
    }
    m_thread.join();
    return 1;
}

void ASThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stopped = true;
        // Aborting under the state mutex keeps Body from returning the context to the engine at
        // the same moment. Stop does not wait for the end; Join does that.
        if (m_context != nullptr)
            m_context->Abort();
    }
    m_inbox.Stop();
    m_outbox.Stop();
}

void ASThread::Join(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // A thread that was never run passes at once. After the bound the system thread is left
    // running, kept valid by Body's own reference.
    if (!m_finished.wait_for(lock, bound, [this] { return !m_running; }))
        return;
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// ---- registration ------------------------------------------------------------------------------------------

namespace {

ASThread* CurrentThreadObject()
{
    asIScriptContext* context = asGetActiveContext();
    // Body stores the object in its context for the length of the run, so a context started any
    // other way finds null and gets the exception.
    ASThread* thread =
        context != nullptr ? static_cast<ASThread*>(context->GetUserData(kThreadContextUserData)) : nullptr;
    if (thread == nullptr && context != nullptr)
        context->SetException(kMainThreadMessage);
    return thread;
}

// A thread function that keeps polling a stopped thread's queues is ended at its next call.
CScriptAny* EndIfStopped(ASThread& thread, CScriptAny* message)
{
    // A null message alone may be a plain timeout, which goes back to the script as null; the stop
    // flag tells the two apart.
    if (message == nullptr && thread.IsStopped())
        asGetActiveContext()->Abort();
    return message;
}

CScriptAny* GlobalReceive(std::int64_t timeout)
{
    ASThread* thread = CurrentThreadObject();
    return thread != nullptr ? EndIfStopped(*thread, thread->ReceiveInThread(timeout)) : nullptr;
}

CScriptAny* GlobalReceiveForever()
{
    ASThread* thread = CurrentThreadObject();
    return thread != nullptr ? EndIfStopped(*thread, thread->ReceiveForeverInThread()) : nullptr;
}

void GlobalSend(CScriptAny* message)
{
    if (ASThread* thread = CurrentThreadObject()) {
        thread->PostFromThread(message);
        // Sending yields no message, so null is passed to force the stop check; a loop that only
        // sends is ended as well.
        EndIfStopped(*thread, nullptr);
    }
}

ASThread* CreateThread(asIScriptFunction* function)
{
    asIScriptContext* context = asGetActiveContext();
    asIScriptEngine* engine = context != nullptr ? context->GetEngine() : nullptr;
    // The handle argument arrives with a reference this function must dispose of: released here,
    // or handed to the new ASThread below.
    if (engine == nullptr) {
        if (function != nullptr)
            function->Release();
        return nullptr;
    }
    std::shared_ptr<CASThreadRegistry> registry;
    // The slot holds a shared pointer, and copying it keeps the registry alive as long as the
    // thread object. With no slot the thread is unlisted and StopAll does not reach it.
    if (auto* slot = static_cast<std::shared_ptr<CASThreadRegistry>*>(engine->GetUserData(kThreadRegistryUserData)))
        registry = *slot;
    auto* thread = new ASThread(engine, function, std::move(registry));
    // Reference counting alone cannot free a thread that is part of a cycle, so the collector has
    // to know of it.
    engine->NotifyGarbageCollectorOfNewObject(thread, engine->GetTypeInfoByName("Thread"));
    return thread;
}

} // namespace

void RegisterThreadScriptAPI(asIScriptEngine* engine)
{
    // Declared first because the CreateThread declaration below names it. The "any" type must
    // already be registered, as several declarations use it.
    engine->RegisterFuncdef("void ThreadFunction()");
    // asOBJ_GC obliges the type to supply the flag, count, enumerate and release behaviours
    // registered below.
    engine->RegisterObjectType("Thread", 0, asOBJ_REF | asOBJ_GC);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_ADDREF, "void f()", asMETHOD(ASThread, AddRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_RELEASE, "void f()", asMETHOD(ASThread, Release),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_SETGCFLAG, "void f()", asMETHOD(ASThread, SetGCFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(ASThread, GetGCFlag),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(ASThread, GetRefCount),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(ASThread, EnumReferences),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("Thread", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                    asMETHOD(ASThread, ReleaseAllReferences), asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "bool run()", asMETHOD(ASThread, Run), asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "bool isRunning()", asMETHOD(ASThread, IsRunning), asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "void send(any &in)", asMETHOD(ASThread, Send), asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "any@ receiveForever()", asMETHOD(ASThread, ReceiveForever),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "any@ receive(int64 timeout=-1)", asMETHOD(ASThread, Receive),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("Thread", "int wait(int64 timeout=-1)", asMETHOD(ASThread, Wait), asCALL_THISCALL);

    // These functions are called as Thread::Receive() and the like. Receive and Send serve the
    // running thread function, whereas the lower-case methods above serve whoever holds the Thread
    // handle.
    engine->SetDefaultNamespace("Thread");
    engine->RegisterGlobalFunction("any@ Receive(int64 timeout=-1)", asFUNCTION(GlobalReceive), asCALL_CDECL);
    engine->RegisterGlobalFunction("any@ ReceiveForever()", asFUNCTION(GlobalReceiveForever), asCALL_CDECL);
    engine->RegisterGlobalFunction("void Send(any& in)", asFUNCTION(GlobalSend), asCALL_CDECL);
    engine->RegisterGlobalFunction("Thread@ CreateThread(ThreadFunction @func)", asFUNCTION(CreateThread),
                                   asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace Tessik::AngelScriptEngine
