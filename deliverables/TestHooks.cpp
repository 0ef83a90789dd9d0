// Linked only into the test copies of the plug-ins, never into the deliverables: what a test host needs to
// pace its blocks by the analysis and to count the waits the plug-in's own locks begin.
#include "core/FutexWord.h"
#include "core/ObjectsFactory.h"
#include "core/WorkerThreadsPool.h"

extern "C" {
// Returns 1 once the analysis has finished every run that the blocks processed so far started, 0 after
// timeoutMs.
__attribute__((visibility("default"))) int VarnoluxTestWaitForAnalysis(int timeoutMs)
{
    return Tessik::System::CWorkerThreadsPool::GetSharedPool().WaitUntilIdle(timeoutMs) ? 1 : 0;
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
}
