// Counts, on the thread that holds a CAudioThreadProbe, the heap allocations made through operator new and
// the blocking lock calls (pthread_mutex_lock, whether or not another thread held the mutex: uncontended in
// a test, any of them may wait in a host). The test executable replaces operator new and
// pthread_mutex_lock for the whole process, the loaded plug-in included.
#pragma once

class CAudioThreadProbe
{
public:
    CAudioThreadProbe();
    ~CAudioThreadProbe();
    CAudioThreadProbe(const CAudioThreadProbe&) = delete;
    CAudioThreadProbe& operator=(const CAudioThreadProbe&) = delete;

    // Ends the counting (the test's own checks allocate).
    void Stop();
    int GetAllocations() const;
    int GetBlockingLocks() const;
    // For the test host's callback scope: what the host does is not the plug-in's.
    static void HostCallbackScope(bool entering);
};
