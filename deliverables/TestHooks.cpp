// Linked only into the test copies of the plug-ins, never into the deliverables: what a test host needs to
// pace its blocks by the analysis and to count the waits the plug-in's own locks begin.
#include "core/FutexWord.h"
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
}
