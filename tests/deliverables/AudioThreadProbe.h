// Counts, on the thread that holds a CAudioThreadProbe, the heap allocations made through operator new and
// the blocking lock calls, whether or not another thread held the lock (uncontended in a test, any of them
// may wait in a host): pthread_mutex_lock, and the plug-in's own locks and waits, which the test copy of the
// plug-in reports to the observer that ObserveOwnWaits installs. The test executable replaces operator new
// and pthread_mutex_lock for the whole process, the loaded plug-in included.
#pragma once

#include <atomic>
#include <string>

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

// The clock on which a loaded test copy of the plug-in reads the pace of the blocks, for as long as it lives:
// the test advances it as a host's blocks would arrive, so that the analysers see a host that plays in real
// time (or in bursts) however fast the test runs.
class CHostPaceClock
{
public:
    // Installs the clock into the loaded test copy at libraryPath; IsInstalled() says whether it has the hook.
    // The plug-in's own clock comes back at the end, unless the library was unloaded first.
    explicit CHostPaceClock(const char* libraryPath);
    ~CHostPaceClock();
    CHostPaceClock(const CHostPaceClock&) = delete;
    CHostPaceClock& operator=(const CHostPaceClock&) = delete;

    bool IsInstalled() const { return m_install != nullptr; }
    // The time that sampleCount samples last at sampleRate passes.
    static void Advance(int sampleCount, double sampleRate);
    static void AdvanceBy(long long nanoseconds);

private:
    static long long Now();
    // The hook of the library at path, null when it is not loaded or has none.
    static void (*Hook(const std::string& path))(long long (*)());
    static std::atomic<long long> s_now;
    const std::string m_path;
    void (*m_install)(long long (*)()) = nullptr;
};
