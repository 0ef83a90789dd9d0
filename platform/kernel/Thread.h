// Native threads for the framework: creation with an entry and user data, timed joins, joins by thread
// id, priorities mapped onto what Linux offers, processor count. Callers above see only these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessik::Platform {

// Results of WaitForThread.
constexpr int kWaitEnded = 0;
constexpr int kWaitTimeout = 258;
constexpr int kWaitFailed = -1;

// Platform thread priority levels, the values the framework's priority table names.
constexpr int kPriorityIdle = -15;
constexpr int kPriorityLowest = -2;
constexpr int kPriorityBelowNormal = -1;
constexpr int kPriorityNormal = 0;
constexpr int kPriorityAboveNormal = 1;
constexpr int kPriorityHighest = 2;
constexpr int kPriorityTimeCritical = 15;

using ThreadEntry = unsigned (*)(void* userData);

struct ThreadControl;
// A started native thread. Dropping the last handle of a thread that was not joined detaches it.
using ThreadHandle = std::shared_ptr<ThreadControl>;

// Starts a thread that runs entry(userData). The thread does not run its entry before the priority has
// been applied (applyPriority), so the caller sees it created as if suspended. Null on failure. A stack size
// of 0 takes the system's default.
ThreadHandle CreateThread(ThreadEntry entry, void* userData, int priorityLevel, bool applyPriority,
                          bool* priorityApplied, std::size_t stackBytes = 0);
// Waits until the thread has ended or timeoutMs has passed (-1: no limit, 0: only polls).
int WaitForThread(const ThreadHandle& handle, int timeoutMs);
// Requests cancellation of the thread at its next cancellation point.
bool TerminateThread(const ThreadHandle& handle);
std::uint32_t GetThreadIdOf(const ThreadHandle& handle);
bool GetExitCode(const ThreadHandle& handle, unsigned* exitCode);
// Joins a thread known only by its id; returns at once for an id that no running thread of ours has.
void WaitForThreadId(std::uint32_t threadId);
bool SetThreadPriority(const ThreadHandle& handle, int priorityLevel);

std::uint32_t GetCurrentThreadId();
int GetProcessorsCount();

// The table from a priority in [0, 1] (clamped) to a platform level.
int MapThreadPriority(float priority);

} // namespace Tessik::Platform
