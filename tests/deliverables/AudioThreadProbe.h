// Counts, on the thread that holds a CAudioThreadProbe, the heap allocations made through operator new and
// the lock acquisitions that had to wait because another thread held the mutex. The test executable
// replaces operator new and pthread_mutex_lock for the whole process, the loaded plug-in included.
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
    int GetLockWaits() const;
};
