// Counts, on the thread that holds a CAudioThreadProbe, the heap allocations made through operator new and
// the blocking lock calls, whether or not another thread held the lock (uncontended in a test, any of them
// may wait in a host): pthread_mutex_lock, and the plug-in's own locks and waits, which the test copy of the
// plug-in reports to the observer that ObserveOwnWaits installs. The test executable replaces operator new
// and pthread_mutex_lock for the whole process, the loaded plug-in included.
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
    // Both kinds of blocking lock.
    int GetBlockingLocks() const;
    // The plug-in's own alone.
    int GetOwnWaits() const;
    // Installs the counting observer into a loaded test copy of the plug-in (null: none); false when the
    // library has no such hook.
    static bool ObserveOwnWaits(const char* libraryPath, bool observe);
    // For the test host's callback scope: what the host does is not the plug-in's.
    static void HostCallbackScope(bool entering);
};
