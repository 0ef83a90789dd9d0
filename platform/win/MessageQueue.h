// The message queue of each thread: synchronous SendMessage (a direct call on the owning thread;
// from another thread it blocks until that thread handles it, and while it waits the sender still
// handles messages sent to its own windows), posted messages, peek/get/dispatch/wait and WM_TIMER timers.
#pragma once

#include "platform/win/Types.h"

namespace Tessik::Win {

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD QS_ALLINPUT = 0x04FF;

// A window handle of -1 as filter selects thread messages only.
inline const HWND HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(-1);

// Returns the procedure's result, or 0 when the message could not be delivered.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A null window posts to the calling thread's queue.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// 0 for WM_QUIT, -1 for an invalid filter window, otherwise non-zero.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
// Blocks until a message newer than the last peek arrives, a timer is due or a sent message was
// handled (sent messages are handled while waiting).
BOOL WaitMessage();
// Only the form without objects: waits as WaitMessage, up to the time-out (WAIT_OBJECT_0 or WAIT_TIMEOUT).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// Timers of the calling thread; the period is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM.
// WM_TIMER comes when nothing is posted; a late timer is not made up.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

DWORD GetCurrentThreadId();
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Milliseconds of the layer's clock; SetTickSource replaces it (null restores the steady clock) so
// that timers can be driven deterministically.
ULONGLONG GetTickCount64();
DWORD GetTickCount();
void SetTickSource(ULONGLONG (*source)());

// The calling thread's wake descriptor (an eventfd): readable when the queue may have something, so a
// back end can poll it together with its own sources.
int GetQueueWakeDescriptor();

} // namespace Tessik::Win
