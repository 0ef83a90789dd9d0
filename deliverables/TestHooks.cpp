// Linked only into the test copies of the plug-ins, never into the deliverables: what a test host needs to
// pace its blocks by the analysis, to give the analysers a clock of its own for the pace of its blocks, to
// count the waits the plug-in's own locks begin, to count the state changes the internals relay from the
// editor and to shorten the script budgets.
#include "core/Command.h"
#include "core/FutexWord.h"
#include "core/ObjectsFactory.h"
#include "core/WorkerThreadsPool.h"
#include "dsp/VarnoluxPro.h"
#include "plugin/vst2/VSTPlug.h"
#include "scripting/ASEngine.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// Adds one to the count at each change of the state that the internals relay.
struct CStateChangeCounter
{
    Tessik::Core::IEventProvider* event = nullptr;
    std::atomic<int>* count = nullptr;
    void Count() { count->fetch_add(1); }
    Tessik::Core::TCommand<CStateChangeCounter> command{this, &CStateChangeCounter::Count};
};

std::unique_ptr<CStateChangeCounter> g_stateChanges;

// A test host's clock, in nanoseconds.
class CHostClock final : public Tessik::System::IPerformanceCounter
{
public:
    std::int64_t GetCount() const override { return now(); }
    int GetFrequency(std::int64_t* frequency) const override
    {
        if (frequency != nullptr)
            *frequency = 1000000000;
        return 1;
    }
    long long (*now)() = nullptr;
};

CHostClock g_hostClock;

} // namespace

extern "C" {
// Returns 1 once the analysis has finished every run that the blocks processed so far started, 0 after
// timeoutMs.
__attribute__((visibility("default"))) int VarnoluxTestWaitForAnalysis(int timeoutMs)
{
    return Tessik::System::CWorkerThreadsPool::GetSharedPool().WaitUntilIdle(timeoutMs) ? 1 : 0;
}
// From now on the analysers read the pace of the blocks on now (nanoseconds), a test host's clock that it
// advances as a host's blocks would arrive; null gives them the system's clock again. Called while no block
// is processed.
__attribute__((visibility("default"))) void VarnoluxTestSetPaceClock(long long (*now)())
{
    g_hostClock.now = now;
    PluginsFilters::CVarnoluxPro::SetPaceClock(now != nullptr ? &g_hostClock : nullptr);
}
// Every blocking lock or wait of the plug-in's own primitives calls observer (null: none) on its thread.
__attribute__((visibility("default"))) void VarnoluxTestObserveBlockingWaits(void (*observer)())
{
    Tessik::System::SetBlockingWaitObserver(observer);
}
// The class and interface pairs the plug-in registered at load; in created, how many of them make an object
// (deleted again at once).
__attribute__((visibility("default"))) int VarnoluxTestCheckRegistrations(int* created)
{
    int made = 0;
    const int registered = Tessik::Runtime::CObjectsFactory::GetInstance().CheckRegistrations(made);
    if (created != nullptr)
        *created = made;
    return registered;
}
// The run budgets (ms) of the script engines made from now on, the models' and the user interface's, exchanged
// with those in force: a test runs its hostile scripts to short budgets and reads the product's own back.
__attribute__((visibility("default"))) void VarnoluxTestExchangeScriptBudgets(int* modelMs, int* userInterfaceMs)
{
    using Tessik::AngelScriptEngine::CASEngine;
    const CASEngine::CRunBudgets previous = CASEngine::GetRunBudgets();
    CASEngine::SetRunBudgets({std::chrono::milliseconds(*modelMs), std::chrono::milliseconds(*userInterfaceMs)});
    *modelMs = static_cast<int>(previous.model.count());
    *userInterfaceMs = static_cast<int>(previous.userInterface.count());
}
// From now on every state change that the internals of effect's plug-in relay from its editor (what they
// tell the host of) adds one to *count, until the next call; a null effect or count stops counting. Called on
// the thread that owns the plug-in, before the plug-in goes.
__attribute__((visibility("default"))) void VarnoluxTestCountStateChanges(Tessik::VST2::AEffect* effect,
                                                                          std::atomic<int>* count)
{
    if (g_stateChanges != nullptr)
        g_stateChanges->event->RemoveListener(&g_stateChanges->command);
    g_stateChanges.reset();
    auto* plug = effect != nullptr
                     ? dynamic_cast<TessikExt::VSTPlugin::CVSTPlug*>(Tessik::VST2::AudioEffect::FromAEffect(effect))
                     : nullptr;
    if (plug == nullptr || count == nullptr)
        return;
    g_stateChanges = std::make_unique<CStateChangeCounter>();
    g_stateChanges->count = count;
    g_stateChanges->event = &plug->GetInternals().GetEditorLink().GetChangedEvent();
    g_stateChanges->event->AddListener(&g_stateChanges->command);
}
}
